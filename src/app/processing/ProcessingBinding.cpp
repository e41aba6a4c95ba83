/*
 * Binds the main window's import and competition actions to handlers. The constructor builds a
 * Workspace on the given connection and transactions, falls back to an on-screen file chooser, and
 * routes the workspace's save to the window's Save action before binding. The competition handlers
 * read the current competition ID from the window's data store and pass it to the processing
 * service. installProcessing finds the connection through the Groups dataset's transaction, and
 * the window owns the resulting object as its QObject parent.
 */
#include "app/processing/ProcessingBinding.h"

#include "app/main/DatasetMainData.h"
#include "app/main/TMain.h"
#include "app/processing/CompetitionImportService.h"
#include "app/processing/MemberImportService.h"
#include "app/processing/QtFileChooser.h"
#include "data/fb/Connection.h"
#include "data/fb/Transaction.h"
#include "data/model/Dataset.h"
#include "settings/vexoConst.h"

#include <QProgressBar>

namespace tivra::app {

namespace {

// Converts an action name, read as Latin-1, for the handler lookup.
QString S(const char *text) { return QString::fromLatin1(text); }

} // namespace

// m_processing is built from m_ws, which works only because m_ws is declared before it.
ProcessingCommands::ProcessingCommands(TMain &window, data::Connection &connection,
                                       data::Transaction &defaultTransaction, data::Transaction &workTransaction,
                                       std::unique_ptr<FileChooser> files, QObject *parent)
    : QObject(parent),
      m_window(window),
      m_ws(connection, defaultTransaction, workTransaction),
      m_files(files ? std::move(files) : std::make_unique<QtFileChooser>(&window)),
      m_processing(m_ws)
{
    TMain *w = &window;
    // The window pointer is captured because the commands live no longer than their parent window.
    m_ws.setSave([w] { w->acnSaveExecute(); });
    bind();
}

ProcessingCommands::~ProcessingCommands() = default;

qint64 ProcessingCommands::currentCompetition() const
{
    MainDataStore *store = m_window.dataStore();
    // Returning 0 stands for "no competition": the handlers skip an ID of 0, so a competition
    // whose ID is 0 can never be acted on.
    if (!store || store->currentRow(RegisterList::Competitions) < 0)
        return 0;
    return store->currentValue(RegisterList::Competitions, S("ID")).toLongLong();
}

void ProcessingCommands::bind()
{
    MainActions &a = m_window.commands();
    TMain *w = &m_window;

    // Only a Refused outcome leaves the competitions list where it was; every other outcome moves
    // it to its first row.
    a.setHandler(S("acnImportComp"), [this, w] {
        CompetitionImportService service(m_ws, *m_files);
        if (service.run() == CompetitionImportService::Outcome::Refused)
            return;
        if (auto *store = dynamic_cast<DatasetMainData *>(w->dataStore()))
            if (data::Dataset *competitions = store->dataset(RegisterList::Competitions))
                competitions->first();
    });
    // The outcome is ignored because the service shows its own boxes.
    a.setHandler(S("acnImportMembers"), [this] {
        MemberImportService service(m_ws, *m_files);
        service.run();
    });

    // Each operation on the current competition; with none there is nothing to do.
    const auto onCompetition = [this](auto &&op) {
        return [this, op] {
            if (const qint64 id = currentCompetition())
                op(id);
        };
    };
    a.setHandler(S("acnProcessComp"), onCompetition([this](qint64 id) {
        m_processing.process(id, settings::IssuesOnly, processHooks);
    }));
    a.setHandler(S("acnUnProcessComp"), onCompetition([this](qint64 id) {
        m_processing.unprocess(id, processHooks.refreshExpansionChart);
    }));
    a.setHandler(S("acnReprocessMemberGaps"), onCompetition([this](qint64 id) { m_processing.reprocessMemberGaps(id); }));
    a.setHandler(S("IgnorethisComp1"), onCompetition([this](qint64 id) { m_processing.toggleIgnore(id); }));
    a.setHandler(S("acnToggleStrokeFlag"), onCompetition([this](qint64 id) { m_processing.toggleStroke(id); }));
    a.setHandler(S("MarkEventas1"), onCompetition([this](qint64 id) { m_processing.toggleEmailsProcessed(id); }));
    // With the register showing, the command deletes the current competition; otherwise the active
    // child window gets UM_DELETE and the window saves.
    a.setHandler(S("acnDelete"), [this, w] {
        if (w->registerShowing()) {
            if (const qint64 id = currentCompetition())
                m_processing.deleteCompetition(id);
            return;
        }
        // The administration window deletes its selected letter.
        w->sendToActiveChild(UM_DELETE);
        w->acnSaveExecute();
    });
    a.setHandler(S("UpdateMembersTouchRating1"), [this, w] {
        QProgressBar *bar = w->ProgressBar1;
        // A negative percent ends the run: it hides the bar and resets it to 0. Any other value
        // shows the bar at that value. Without a bar, updates are ignored.
        m_processing.updateTouchRating([bar](int percent) {
            if (!bar)
                return;
            if (percent < 0) {
                bar->hide();
                bar->setValue(0);
                return;
            }
            bar->setValue(percent);
            bar->show();
        });
    });
}

// Returns nullptr when the store is not a DatasetMainData or when the Groups dataset lacks a
// transaction or connection. The work transaction is the one Groups uses.
ProcessingCommands *installProcessing(TMain &window, std::unique_ptr<FileChooser> files)
{
    auto *store = dynamic_cast<DatasetMainData *>(window.dataStore());
    if (!store)
        return nullptr;
    data::Dataset *groups = store->dataset(RegisterList::Groups);
    if (!groups || !groups->transaction() || !groups->transaction()->connection())
        return nullptr;
    data::Transaction &work = *groups->transaction();
    data::Connection &connection = *work.connection();
    return new ProcessingCommands(window, connection, connection.defaultTransaction(), work, std::move(files),
                                  &window);
}

} // namespace tivra::app
