#pragma once
// The "Round Time Trend Chart" window: the trend chart of the week day and
// stroke flag of the main window's current competition, following it while
// open; also rendered unseen and saved for each week day by the monthly
// compilation.
#include "reports/charts/TrendChart.h"

#include <QWidget>
#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QChartView;
class QPushButton;
QT_END_NAMESPACE

namespace tivra::reports {

// What the trend chart reads of the current competition.
struct TrendCompetition
{
    QString fieldDay; // "Sun"
    QString stroke;   // "Y" / "N"
    QString longDay;  // "Sunday"
};
using TrendCompetitionSource = std::function<std::optional<TrendCompetition>()>;

class TfrmGrphTimeTrends : public QWidget
{
    Q_OBJECT
public:
    TfrmGrphTimeTrends(data::Transaction &equipment, TrendCompetitionSource competition, QWidget *owner);
    ~TfrmGrphTimeTrends() override;

    // Loads the chart for a day (a longer name keeps its first three
    // letters), a stroke flag and titles; the start is TrendCycle days ago.
    void Load(const QString &day, const QString &stroke, const QString &title, const QString &subtitle);
    // Follows the current competition.
    void Refresh1Click();
    void SaveGraphtoFile1Click();
    // Bitmap at the current size and JPEG, named with sDay, in the export folder.
    void AutoSaveGraphtoFile(const QString &sDay);
    QImage ChartToJpeg(int width, int height, QRectF *plotArea = nullptr) const;

    const TrendChartContent &content() const { return m_chart.content(); }

    QChartView *DBChart1 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn3 = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void redraw();
    TrendChart m_chart;
    TrendCompetitionSource m_competition;
};

// The one trend window; cleared by the window itself when it goes.
inline TfrmGrphTimeTrends *frmGrphTimeTrends = nullptr;

// Shows the trend window for the current competition (made when there is
// none), or, with autoSave and a day name, renders that day's non-stroke
// trend unseen, saves it and frees the window (an open one included).
// Without a current competition and a day name nothing happens.
void ShowTrendChart(bool autoSave, const QString &dayName, data::Transaction &equipment,
                    const TrendCompetitionSource &competition, QWidget *owner);

} // namespace tivra::reports
