/*
 * Imports a round-time CSV into the competition register. run may first warn that tee-block
 * simulation is off, then asks for a file and writes a working copy whose header is checked
 * against HeaderText and whose columns follow fieldList. It then loads the rows into POPIMPORT
 * inside a single transaction, asks before importing competitions the register already holds, runs
 * one of two processing procedures and commits. Every exit is reported as an Outcome. Content
 * errors are rolled back and reported, and any other exception is rolled back and rethrown.
 */
#include "app/processing/CompetitionImportService.h"

#include "app/processing/ImportRun.h"
#include "app/processing/WorkingCopy.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "import/ImportTypes.h"
#include "data/model/DisplayFormat.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"

#include <QDir>
#include <optional>

namespace tivra::app {

// Handed to prepareWorkingCopy as the header the chosen file must carry.
const char *const CompetitionImportService::HeaderText = "Date,Event,Participant";
// A "description|pattern" filter for the open-file chooser.
const char *const CompetitionImportService::FileFilter = "Round Time Report|*.csv";
const char *const CompetitionImportService::WorkingCopyName = "ImportFieldFile.csv";

QStringList CompetitionImportService::fieldList()
{
    // The same list goes to prepareWorkingCopy and to loadFile, so the working copy and the
    // POPIMPORT load see the same columns in the same order.
    return {QStringLiteral("EVENTDATE"), QStringLiteral("EVENT"),      QStringLiteral("PLAYER"),
            QStringLiteral("TEE"),       QStringLiteral("TEETIME"),    QStringLiteral("FINISHTIME"),
            QStringLiteral("ROUNDTIME"), QStringLiteral("ROUNDTIMERAW")};
}

namespace {

// The competitions of the rows just loaded (those without a competition yet)
// that the register already holds under the same date and event name, as
// "Sat, 24.02.2018 - Saturday Stableford". The waiting rows are read once
// and each of their few pairs looked up: a file of many competitions must not
// be read again for every competition of the register.
QStringList competitionsAlreadyImported(data::Transaction &tx)
{
    // DISTINCT yields each date and event pair once, so 300 rows of two competitions need only two
    // lookups.
    data::Statement pairs(tx, QStringLiteral("SELECT DISTINCT EVENTDATE, EVENT FROM POPIMPORT\n"
                                             "WHERE BATCHID IS NULL\n"
                                             "ORDER BY EVENTDATE, EVENT"));
    // Prepared once and rebound for each pair; FIRST 1 is enough, because a single match marks the
    // competition as present.
    data::Statement present(tx, QStringLiteral("SELECT FIRST 1 FIELDDATE, FIELDDAY, DESCRIPTION\n"
                                               "FROM POPIMPORTBATCH\n"
                                               "WHERE FIELDDATE = :EVENTDATE AND DESCRIPTION = :EVENT"));
    QStringList names;
    for (pairs.open(); !pairs.eof(); pairs.next()) {
        present.setParam(QStringLiteral("EVENTDATE"), pairs.row().value(QStringLiteral("EVENTDATE")));
        present.setParam(QStringLiteral("EVENT"), pairs.row().value(QStringLiteral("EVENT")));
        if (const std::optional<data::Row> c = present.selectOne())
            names << c->text(QStringLiteral("FIELDDAY")) + QStringLiteral(", ")
                         + data::formatDisplayValue(c->value(QStringLiteral("FIELDDATE"))) + QStringLiteral(" - ")
                         + c->text(QStringLiteral("DESCRIPTION"));
    }
    pairs.close();
    return names;
}

// A second copy of a competition would have its slow players written to
// again for the same round, so only a clear Yes imports it.
bool confirmImportAgain(const QStringList &competitions)
{
    using namespace tivra::ui;
    // The wording switches between singular and plural on the count of competitions found.
    const bool one = competitions.size() == 1;
    QStringList lines;
    lines << (one ? QStringLiteral("This competition of the file is already in the register:")
                  : QStringLiteral("These competitions of the file are already in the register:"));
    lines << competitions;
    lines << QString()
          << (one ? QStringLiteral("Importing it again makes a second competition of the same rounds,")
                  : QStringLiteral("Importing them again makes second competitions of the same rounds,"))
          << QStringLiteral("and processing that writes the same letters again.")
          << QStringLiteral("Import the file all the same?");
    MessageRequest request;
    request.kind = BoxKind::Message;
    request.caption = QStringLiteral("Competition Already Imported");
    request.type = mtConfirmation;
    request.lines = lines;
    request.buttons = resolveButtons(mbYes | mbNo, {QStringLiteral("Yes"), QStringLiteral("No")});
    // Escape and the default button both give No, so only a deliberate Yes returns true.
    request.escapeResult = mrNo;
    request.defaultResult = mrNo;
    return messagePresenter().present(request) == mrYes;
}

} // namespace

CompetitionImportService::CompetitionImportService(Workspace &workspace, FileChooser &files)
    : m_ws(workspace), m_files(files)
{
}

QString CompetitionImportService::workingCopyPath()
{
    // DataFolder is read on each call, so the path follows the current setting.
    return QDir(settings::DataFolder).filePath(QString::fromLatin1(WorkingCopyName));
}

CompetitionImportService::Outcome CompetitionImportService::run()
{
    using namespace tivra::ui;
    // The warning appears only when simulation is "N" and prompting is enabled; OK carries on
    // without simulation. Any other value skips the prompt.
    if (settings::SimulatedTeeBlocks == QLatin1String("N") && settings::PromptForTBSimulation) {
        const int answer = ExecuteMessageDlg(
            QStringLiteral("Tee Block Simulation"), {QStringLiteral("OK"), QStringLiteral("Cancel")},
            mbOK | mbCancel, mtConfirmation,
            {QStringLiteral("Tee Block Simulation is not set. Turn on simulation "),
             QStringLiteral("in the Preferences for this import if required.")});
        if (answer == mrCancel)
            return Outcome::Refused;
    }

    const QString file = m_files.chooseOpenFile(settings::ImportFolder, QString::fromLatin1(FileFilter),
                                                QStringLiteral("csv"));
    // An empty name means the chooser was cancelled; the workspace is still saved before
    // returning.
    if (file.isEmpty()) {
        m_ws.save();
        return Outcome::Cancelled;
    }
    const QString copy = workingCopyPath();
    if (refuseWorkingCopy(file, copy))
        return Outcome::WorkingCopy;

    const std::optional<WorkingCopyLines> written =
        prepareWorkingCopy(QStringLiteral("Import Competition"), file, copy, QByteArray(HeaderText), fieldList());
    // No value back means the file could not be turned into a working copy.
    if (!written)
        return Outcome::FileMistake;
    const WorkingCopyLines &lines = *written;

    // Only an exact "Y" picks the simulated procedure below.
    const bool simulated = settings::SimulatedTeeBlocks == QLatin1String("Y");
    // Loading, the duplicate check and processing share this transaction, so a rollback at any
    // step leaves no rows behind.
    data::Transaction tx(m_ws.connection());
    try {
        if (loadFile(tx, copy, lines, QStringLiteral("POPIMPORT"), fieldList()) == 0) {
            tx.rollback();
            // The report names the user's file, not the working copy.
            reportNoRows(file);
            return Outcome::NoRows;
        }
        // Asked while the rows are loaded but neither processed nor committed,
        // so that No leaves nothing behind.
        const QStringList already = competitionsAlreadyImported(tx);
        if (!already.isEmpty() && !confirmImportAgain(already)) {
            tx.rollback();
            return Outcome::AlreadyImported;
        }
        data::Statement proc(tx, simulated ? QStringLiteral("EXECUTE PROCEDURE POPPROCESSIMPORTSIMULATED")
                                           : QStringLiteral("EXECUTE PROCEDURE POPPROCESSIMPORT"));
        proc.execute();
        proc.close();
        // The commit comes only after the procedure has run without throwing.
        tx.commit();
    } catch (const import::EIB_ImportContent &e) {
        tx.rollback();
        reportFileMistake(QStringLiteral("Import Competition"), file, e);
        return Outcome::FileMistake;
    } catch (...) {
        tx.rollback();
        throw;
    }
    // The workspace is saved only after a successful commit.
    m_ws.save();
    return Outcome::Imported;
}

} // namespace tivra::app
