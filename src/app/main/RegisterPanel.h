#pragma once
// The import register (PanelEquipReg): the competition list on the left, the
// splitter, the "Playing Group" page control with the players, their buttons
// and the tee-block expansion list, and the group list "Import Summary -
// Order of play" with the letter-notes memo. Only widgets: the main window
// binds them to the data store.
#include "ui/ColumnEditors.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTimeEdit;

namespace tivra::ui { class TvexoGrid; }

namespace tivra::app {

class RegisterPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RegisterPanel(QWidget *parent = nullptr);

    // The expansion list and the upper right panel grow with the club's
    // number of tee starts (36 pixels each).
    void setTeeStarts(int teeStarts);
    void setEventPanelWidth(int width);
    int eventPanelWidth() const;

    // Column widths and visibility from the model's header, one column stretched.
    static void applyColumnLayout(ui::TvexoGrid *grid, const QString &stretchColumn);

    QWidget *pnlEquipment = nullptr;
    ui::TvexoGrid *vexoGrid10 = nullptr; // competitions
    QSplitter *splitter1 = nullptr;
    QWidget *panel7 = nullptr;
    QTabWidget *pageControl1 = nullptr;
    QWidget *tabDetails = nullptr, *tabExpansions = nullptr, *tabNotes = nullptr, *tabSettings = nullptr;
    ui::TvexoGrid *vexoGrid1 = nullptr;  // players
    ui::TvexoGrid *vexoGrid3 = nullptr;  // tee-block expansion rates
    QHash<QString, QPushButton *> detailButtons; // by command name
    QLabel *lblFieldSize = nullptr;      // the competition's FCOUNT
    QWidget *dbChart1 = nullptr;         // the expansion chart's place
    QPushButton *btnSaveChart = nullptr;
    ui::ColumnTextEdit *ibMemo2 = nullptr;   // competition COMMENTS
    QTimeEdit *dtpStrokeLimit = nullptr;
    QTimeEdit *dtpParLimit = nullptr;
    QSpinBox *spnTeeGap = nullptr;
    QCheckBox *chkStroke = nullptr;
    QWidget *panel8 = nullptr;
    ui::TvexoGrid *vexoGrid2 = nullptr;  // groups
    ui::ColumnTextEdit *ibMemo1 = nullptr;   // group ADDNOTES

signals:
    void eventPanelWidthChanged(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyPanelWidth();
    int m_pendingWidth = -1; // applied once the panel has its real size
};

} // namespace tivra::app
