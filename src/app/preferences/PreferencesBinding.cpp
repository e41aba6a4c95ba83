/*
 * Wires the window's Preferences command: each run builds a fresh TPreferences on the data store,
 * with hooks that call back into the window, and shows it modally.
 */
#include "app/preferences/PreferencesBinding.h"

#include "app/help/HelpWindow.h"
#include "app/main/TMain.h"
#include "data/store/LocalStore.h"

#include <QPointer>

namespace tivra::app {

PreferencesService::Hooks preferencesHooks(TMain &window)
{
    // The hooks hold a QPointer, which turns null once the window is destroyed, so a hook called
    // after that does nothing.
    QPointer<TMain> w(&window);
    PreferencesService::Hooks hooks;
    hooks.save = [w] {
        if (w)
            w->acnSaveExecute();
    };
    hooks.showRegister = [w] {
        if (w)
            w->acnHomeExecute();
    };
    hooks.detachDrawing = [w] {
        if (w)
            w->detachCellDrawing();
    };
    hooks.dataReconnected = [w] {
        if (w)
            w->dataReconnected();
    };
    hooks.endProgram = [w] {
        // Queued, so the close runs from an event loop rather than inside the connection test that
        // calls the hook.
        if (w)
            QMetaObject::invokeMethod(w.data(), &QWidget::close, Qt::QueuedConnection);
    };
    return hooks;
}

void installPreferences(TMain &window, data::TdmLocalStore *store, std::function<void(TPreferences &)> prepare)
{
    if (!store)
        return;
    TMain *w = &window;
    // The dialog lives on the stack for one exec and is destroyed, with its service and test
    // connection, when the handler returns.
    window.commands().setHandler(QStringLiteral("acnPreferences"), [w, store, prepare] {
        TPreferences dialog(*store, preferencesHooks(*w), w);
        dialog.setHelp([](int context) { ShowHelpTopic(context); });
        if (prepare)
            prepare(dialog);
        dialog.exec();
    });
}

} // namespace tivra::app
