#pragma once
// The user manager's message texts by text id, in the program's language
// (English).
#include <QString>

namespace tivra::admin {

// The text of IDS_<id>; empty for an id the table does not have.
QString IDS(int id);

} // namespace tivra::admin
