#pragma once
// Import Member Records: the member list into MEMBERSTAGING, a check for
// repeated member numbers, then UPDATEMEMBERSIMPORT merges it into the
// members. Emptying the staging table, loading and merging are one
// transaction: a file that fails, or holds no member at all, leaves the
// staging table and the members as they were. A mistake in the file's
// content (a value longer than its column or that does not convert, names too
// long together for the members' link name, a line with the wrong number of
// fields) is named in a box before anything is merged.
#include "app/processing/Workspace.h"

#include <QStringList>

namespace tivra::app {

class MemberImportService
{
public:
    enum class Outcome {
        Cancelled,     // file dialog cancelled: "Import Complete" shown, saved
        WorkingCopy,   // the working copy itself was chosen: refused with a box
        NoRows,        // the file held no member: a box, nothing changed, nothing saved
        FileMistake,   // a mistake in the file's content (a value too long or that does not
                       // convert, a wrong field count...): a box naming it, nothing changed, nothing saved
        Duplicates,    // "Duplicate Members": loaded into staging, not merged
        Merged,        // merged, "Import Complete" shown, saved
    };

    static const char *const HeaderText;      // "Surname,First Name,Gender,Age,Member No"
    static const char *const FileFilter;      // "Member Records|*.csv"
    static const char *const WorkingCopyName; // "ImportMemberFile.csv"
    // The 29 entries, "SKIP" where a field is read and dropped.
    static QStringList fieldList();

    MemberImportService(Workspace &workspace, FileChooser &files);

    // Reads ImportFolder and DataFolder. Errors are thrown after the work
    // is rolled back; nothing is saved then.
    Outcome run();

    static QString workingCopyPath();

private:
    Workspace &m_ws;
    FileChooser &m_files;
};

} // namespace tivra::app
