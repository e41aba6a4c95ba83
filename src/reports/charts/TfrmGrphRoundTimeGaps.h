#pragma once
// The "Tee Block Chart" window: the tee block chart of the round its source
// gives (1: the main window's current group, 2: the player history's selected
// round), following that source while it is open. Save writes the chart as a
// bitmap through the dialog and then, every time, the letter graph.
#include "reports/charts/TeeBlockChart.h"

#include <QWidget>
#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QChartView;
class QPushButton;
QT_END_NAMESPACE

namespace tivra::reports {

// Where the chart of a source finds its round; empty: no round.
using TeeBlockRoundSource = std::function<std::optional<TeeBlockRound>()>;
void setTeeBlockRoundSource(int nSource, TeeBlockRoundSource source);
std::optional<TeeBlockRound> teeBlockRound(int nSource);

class TfrmGrphRoundTimeGaps : public QWidget
{
    Q_OBJECT
public:
    TfrmGrphRoundTimeGaps(data::Transaction &equipment, int source, QWidget *owner);
    ~TfrmGrphRoundTimeGaps() override;

    int nSource;

    // The set-up for a round (steps 1-8); keepWidth leaves the bar width.
    void LoadTeeBlock(const TeeBlockRound &round, const QString &subtitle, bool keepWidth = false);
    // A launcher on the open window: groups only, the whole description.
    void ReloadGroups(const TeeBlockRound &round, const QString &subtitle);
    // Follows the window's own source; the bar width stays.
    void Refresh1Click();
    void SaveGraphtoFile1Click();
    // The letter graph to the export folder under `fileName`.
    void SaveGraphtoFile2(const QString &fileName);
    QImage ChartToJpeg(int width, int height, QRectF *plotArea = nullptr) const;

    const TeeBlockChartContent &content() const { return m_chart.content(); }

    QChartView *DBChart1 = nullptr;
    QPushButton *Refresh1 = nullptr, *SaveGraphtoFile1 = nullptr, *Close1 = nullptr, *HelpBtn = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void redraw();
    TeeBlockChart m_chart;
};

// The main window's chart (source 1) and the player history's (source 2);
// each window clears only its own reference.
inline TfrmGrphRoundTimeGaps *frmGrphRoundTimeGaps = nullptr;
inline TfrmGrphRoundTimeGaps *frmGrphRoundTimeGapsHistory = nullptr;

} // namespace tivra::reports
