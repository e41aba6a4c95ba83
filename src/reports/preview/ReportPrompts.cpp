/*
 * Shows the Qt dialogs behind the report preview's prompts and holds the process-wide choice of
 * prompt object. chooseSaveFile translates between the request's 1-based file types and the
 * dialog's name filters in both directions, and keeps the default suffix in step with the filter
 * the user picks. The page-number, page-setup and printer prompts return nothing or false when the
 * user cancels. reportPrompts() hands out the object installed with setReportPrompts, or a single
 * static QtReportPrompts when none is installed.
 */
#include "reports/preview/ReportPrompts.h"

#include "reports/output/ReportExport.h"
#include "ui/MessageDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace tivra::reports {

std::optional<SaveFileChoice> QtReportPrompts::chooseSaveFile(QWidget *parent, const SaveFileRequest &request)
{
    QFileDialog dialog(parent, request.caption, request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog itself never asks before writing over a file; that question is
    // ReportPrompts::confirmReplace, a separate step.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(request.filters);
    // A fileType of 0 or above the filter count leaves the dialog's own default filter selected.
    if (request.fileType >= 1 && request.fileType <= request.filters.size())
        dialog.selectNameFilter(request.filters[request.fileType - 1]);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A bare name takes the extension of the type chosen last in the dialog,
    // not the one the dialog opened with.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request](const QString &filter) {
        // indexOf gives -1 for a filter not in the list, so type becomes 0 and the previous suffix
        // stays; the second filter in the list gives type 2.
        const int type = int(request.filters.indexOf(filter)) + 1;
        if (type >= 1)
            dialog.setDefaultSuffix(exportSuffix(exportFormatForType(type)));
    });
    if (!request.fileName.isEmpty())
        dialog.selectFile(QDir(request.folder).filePath(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    SaveFileChoice choice;
    choice.path = dialog.selectedFiles().constFirst();
    // The same 1-based mapping as in the lambda; a filter that is not found falls back to type 1
    // just below.
    choice.fileType = int(request.filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (choice.fileType < 1)
        choice.fileType = 1;
    return choice;
}

std::optional<int> QtReportPrompts::askPageNumber(QWidget *parent, int currentPage, int pageCount)
{
    bool ok = false;
    // std::max keeps the upper bound at least 1, so a report with no pages still gives the valid
    // range 1..1.
    const int page = QInputDialog::getInt(parent, QStringLiteral("Select a Page"), QStringLiteral("Page number:"),
                                          currentPage, 1, std::max(1, pageCount), 1, &ok);
    if (!ok)
        return std::nullopt;
    return page;
}

bool QtReportPrompts::setUpPrinter(QWidget *parent, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtReportPrompts::choosePrinter(QWidget *parent, QPrinter &printer, int pageCount)
{
    QPrintDialog dialog(&printer, parent);
    // std::max gives the same lower limit as askPageNumber: a report with zero pages still offers
    // page 1.
    dialog.setMinMax(1, std::max(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

void QtReportPrompts::showMessage(QWidget *, const QString &text)
{
    // The program's standard message box, through its one presenter.
    ui::ShowMessage(text);
}

bool ReportPrompts::confirmReplace(QWidget *, const QString &fileName)
{
    return ui::MessageDlg(QStringLiteral("Replace %1?").arg(fileName), ui::mtConfirmation, ui::mbYes | ui::mbNo) ==
           ui::mrYes;
}

namespace {
ReportPrompts *g_prompts = nullptr;
}

ReportPrompts &reportPrompts()
{
    // Built on the first call and kept for the rest of the run.
    static QtReportPrompts qtPrompts;
    // An installed object is not owned here and must stay alive for as long as it is installed.
    return g_prompts ? *g_prompts : qtPrompts;
}

// Stores the pointer only; whoever installs an object keeps ownership of it.
void setReportPrompts(ReportPrompts *prompts) { g_prompts = prompts; }

} // namespace tivra::reports
