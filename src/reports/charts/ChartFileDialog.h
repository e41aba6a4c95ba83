#pragma once
// The save dialog of the chart windows, so that tests can answer it.
#include <QString>

class QWidget;

namespace tivra::reports {

struct ChartSaveRequest
{
    QString title;
    QString folder;
    QString fileName;                             // proposed
    QString defaultSuffix = QStringLiteral("bmp");
    QString filter = QStringLiteral("*.bmp");
};

class ChartFileDialog
{
public:
    virtual ~ChartFileDialog() = default;
    // The chosen file; empty when cancelled.
    virtual QString chooseSaveFile(QWidget *parent, const ChartSaveRequest &request) = 0;
};

// The dialog the chart windows use; by default the one on screen.
ChartFileDialog &chartFileDialog();
// nullptr restores the one on screen.
void setChartFileDialog(ChartFileDialog *dialog);

} // namespace tivra::reports
