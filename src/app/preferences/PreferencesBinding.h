#pragma once
// Puts "Preferences" into the main window: the dialog is made for one modal
// showing, on the program's data store, with the window's Save, register,
// cell drawing and reconnection as its hooks.
#include "app/preferences/TPreferences.h"

#include <functional>

namespace tivra::app {

class TMain;

// The hooks the dialog gets from the window.
PreferencesService::Hooks preferencesHooks(TMain &window);

// prepare (optional) sees each dialog before it is shown (tests answer it
// there). Nothing is installed without a data store.
void installPreferences(TMain &window, data::TdmLocalStore *store,
                        std::function<void(TPreferences &)> prepare = {});

} // namespace tivra::app
