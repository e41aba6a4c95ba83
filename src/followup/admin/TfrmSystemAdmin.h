#pragma once
// The system administration window ("System Administration"): the member
// list with the current member's details, the outstanding letters and the
// gap statistics, hosted in the main window's client area. It only binds
// widgets to SystemAdminService; errors of its commands go to the
// application's error handler.
#include "followup/admin/SystemAdminService.h"

#include "ui/ColumnEditors.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStyledItemDelegate;

namespace tivra::ui { class TvexoGrid; }

namespace tivra::followup {

class SystemAdminHost;

class TfrmSystemAdmin : public QWidget
{
    Q_OBJECT
public:
    // Opens the lists (FormCreate). `host` outlives the window.
    TfrmSystemAdmin(std::unique_ptr<SystemAdminService> service, SystemAdminHost &host, QWidget *parent = nullptr);
    ~TfrmSystemAdmin() override;

    SystemAdminService &service() { return *m_service; }
    // The window's command by its name (Delete1, Save1, ShowUnProcessed1, ...).
    QAction *action(const QString &name) const { return m_actions.value(name); }

    // The main window's messages.
    void deleteCurrentLetter(); // UM_DELETE
    void save();                // UM_SAVE: commits the window's transaction
    void broadcast();           // UM_BROADCAST: mails the letters, rereads the lists
    // Close: writes pending edits, commits, goes and shows the register.
    void closeWindow();
    // UM_CANCEL, and Esc in a member box: typing on a member another
    // workstation deleted meanwhile is dropped, so the user can move on.
    // Other typing stays. Whether typing was dropped.
    bool cancelGoneMemberEdit();
    // Writes what a cell editor of the window's grids still holds into its row.
    void commitEditors();

    ui::TvexoGrid *vexoGridOfficers = nullptr; // members / duplicates
    ui::TvexoGrid *vexoGrid2 = nullptr;        // letters
    ui::TvexoGrid *vexoGrid1 = nullptr;        // statistics
    QMenuBar *menuBar = nullptr;
    QMenu *memberMenu = nullptr, *letterMenu = nullptr, *statisticsMenu = nullptr;
    QSplitter *splitterMain = nullptr, *splitterRight = nullptr;
    QPushButton *btnEmailMember = nullptr, *btnPlayingHistory = nullptr;
    QCheckBox *chkHomeClub = nullptr;
    ui::ColumnTextEdit *memoNotes = nullptr;
    // The detail panel's fields by column of the member list.
    QHash<QString, QLineEdit *> memberFields;
    QLabel *lblAudit = nullptr, *lblCreated = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildMemberPanel();
    QWidget *buildDetailPanel();
    void buildMenus();
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption, std::function<void()> run);
    void showMembers();
    void loadDetails();
    void writeMember(const QString &column, const QVariant &value);
    void syncChecks();

    std::unique_ptr<SystemAdminService> m_service;
    SystemAdminHost &m_host;
    QHash<QString, QAction *> m_actions;
    QStyledItemDelegate *m_memberCells = nullptr, *m_plainCells = nullptr;
    // The panel and the member row are being brought together, either way.
    bool m_syncing = false;
    bool m_closed = false;
};

} // namespace tivra::followup
