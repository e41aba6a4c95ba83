#pragma once
// Import Competition: a round-time report into POPIMPORT, then the import
// procedure builds its competitions, playing groups, tee blocks and gaps.
// The whole file goes in one transaction with the procedure: a file that
// fails leaves no row behind, so importing it again once corrected
// duplicates nothing. A file whose competition (date and event name) is
// already in the register goes in only when the user says so.
#include "app/processing/Workspace.h"

#include <QStringList>

namespace tivra::app {

class CompetitionImportService
{
public:
    enum class Outcome {
        Refused,       // "Tee Block Simulation" cancelled: nothing done, nothing saved
        Cancelled,     // file dialog cancelled: saved only
        WorkingCopy,   // the working copy itself was chosen: refused with a box
        NoRows,        // the file held no round: a box, nothing changed, nothing saved
        FileMistake,   // a mistake in the file's content (a value too long or that does not
                       // convert, a wrong field count...): a box naming it, nothing changed, nothing saved
        AlreadyImported, // a competition of the file is in the register and the
                         // user answered No: nothing changed, nothing saved
        Imported,      // imported, processed and saved
    };

    static const char *const HeaderText;   // "Date,Event,Participant"
    static const char *const FileFilter;   // "Round Time Report|*.csv"
    static const char *const WorkingCopyName; // "ImportFieldFile.csv"
    static QStringList fieldList();

    CompetitionImportService(Workspace &workspace, FileChooser &files);

    // Reads ImportFolder, DataFolder, PromptForTBSimulation and
    // SimulatedTeeBlocks. A mistake in the file's content is named in a box
    // (FileMistake). Other errors (a file that cannot be read, a procedure's
    // or the database's error) are thrown after the work is rolled back;
    // nothing is saved then.
    // After any outcome but Refused the caller moves the competition list to
    // its first row.
    Outcome run();

    // The working copy's path in the data folder.
    static QString workingCopyPath();

private:
    Workspace &m_ws;
    FileChooser &m_files;
};

} // namespace tivra::app
