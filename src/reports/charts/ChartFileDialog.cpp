/*
 * Provides the on-screen save dialog used by the chart windows, plus a settable replacement.
 * chartFileDialog() returns the replacement while one is set.
 */
#include "reports/charts/ChartFileDialog.h"

#include <QDir>
#include <QFileDialog>

namespace tivra::reports {

namespace {

class QtChartFileDialog : public ChartFileDialog
{
public:
    QString chooseSaveFile(QWidget *parent, const ChartSaveRequest &request) override
    {
        QFileDialog dialog(parent, request.title, request.folder, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(request.defaultSuffix);
        dialog.selectFile(QDir(request.folder).filePath(request.fileName));
        // Cancelling and accepting with no selected file both give an empty string.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
};

// Not owned; reset to nullptr to return to the on-screen dialog.
ChartFileDialog *g_dialog = nullptr;

} // namespace

ChartFileDialog &chartFileDialog()
{
    static QtChartFileDialog onScreen;
    return g_dialog ? *g_dialog : onScreen;
}

void setChartFileDialog(ChartFileDialog *dialog)
{
    g_dialog = dialog;
}

} // namespace tivra::reports
