#pragma once
// Puts the user and role manager behind the main window's "User List": only
// SYSDBA or a login under the role RDB$ADMIN may open it; one window, which
// takes the data store's connection parameters at each opening.
namespace tivra::data { class TdmLocalStore; }

namespace tivra::app {

class TMain;

void installUserList(TMain &window, data::TdmLocalStore &store);

} // namespace tivra::app
