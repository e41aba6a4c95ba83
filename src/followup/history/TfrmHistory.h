#pragma once
// The "Player History" window: binds the history service to its grids,
// menus and buttons, and keeps its own tee block chart (source 2). One at a
// time: frmHistory is cleared when the window goes.
#include "followup/history/PlayerHistoryService.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QMenu;
class QPushButton;

namespace tivra::ui { class TvexoGrid; }

namespace tivra::followup {

// What the window calls in the main window.
struct HistoryHost
{
    data::Transaction *equipment = nullptr; // the chart's transaction
    data::Transaction *report = nullptr;    // the prints' transaction
    std::function<void()> refreshTeeBlock;  // TMain::RefreshTeeBlock
};

class TfrmHistory : public QWidget
{
    Q_OBJECT
public:
    TfrmHistory(std::unique_ptr<PlayerHistoryService> service, HistoryHost host, QWidget *owner = nullptr);
    ~TfrmHistory() override;

    PlayerHistoryService &service() { return *m_service; }
    // OpenData, then shown.
    void OpenData();

    void BitBtn1Click();  // Print
    void BitBtn2Click();  // Partners
    void BitBtn3Click();  // Save
    void TeeGraph1Click(); // Graph Tee Block
    void BlockEmail1Click();

    QLineEdit *edFirstName = nullptr, *edLastName = nullptr, *edGolfLink = nullptr, *edEmail = nullptr;
    ui::TvexoGrid *vexoGrid1 = nullptr, *vexoGrid2 = nullptr;
    QMenu *PopupActionBar1 = nullptr, *PopupActionBar2 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *CancelBtn = nullptr,
                *HelpBtn = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showRound();
    std::unique_ptr<PlayerHistoryService> m_service;
    HistoryHost m_host;
    bool m_closed = false;
};

inline TfrmHistory *frmHistory = nullptr;

} // namespace tivra::followup
