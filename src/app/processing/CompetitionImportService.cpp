#include "app/processing/CompetitionImportService.h"

#include "app/processing/ImportRun.h"
#include "app/processing/WorkingCopy.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"

#include <QDir>

namespace tivra::app {

const char *const CompetitionImportService::HeaderText = "Date,Event,Participant";
const char *const CompetitionImportService::FileFilter = "Round Time Report|*.csv";
const char *const CompetitionImportService::WorkingCopyName = "ImportFieldFile.csv";

QStringList CompetitionImportService::fieldList()
{
    return {QStringLiteral("EVENTDATE"), QStringLiteral("EVENT"),      QStringLiteral("PLAYER"),
            QStringLiteral("TEE"),       QStringLiteral("TEETIME"),    QStringLiteral("FINISHTIME"),
            QStringLiteral("ROUNDTIME"), QStringLiteral("ROUNDTIMERAW")};
}

CompetitionImportService::CompetitionImportService(Workspace &workspace, FileChooser &files)
    : m_ws(workspace), m_files(files)
{
}

QString CompetitionImportService::workingCopyPath()
{
    return QDir(settings::DataFolder).filePath(QString::fromLatin1(WorkingCopyName));
}

CompetitionImportService::Outcome CompetitionImportService::run()
{
    using namespace tivra::ui;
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
    if (file.isEmpty()) {
        m_ws.save();
        return Outcome::Cancelled;
    }
    const QString copy = workingCopyPath();
    if (refuseWorkingCopy(file, copy))
        return Outcome::WorkingCopy;

    writeWorkingCopy(file, copy, QByteArray(HeaderText));

    const bool simulated = settings::SimulatedTeeBlocks == QLatin1String("Y");
    data::Transaction tx(m_ws.connection());
    try {
        loadFile(tx, copy, QStringLiteral("POPIMPORT"), fieldList());
        data::Statement proc(tx, simulated ? QStringLiteral("EXECUTE PROCEDURE POPPROCESSIMPORTSIMULATED")
                                           : QStringLiteral("EXECUTE PROCEDURE POPPROCESSIMPORT"));
        proc.execute();
        proc.close();
        tx.commit();
    } catch (...) {
        tx.rollback();
        throw;
    }
    m_ws.save();
    return Outcome::Imported;
}

} // namespace tivra::app
