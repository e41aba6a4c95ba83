/*
 * Launches one report form: the shared report transaction is restarted, the form's fixed items,
 * query and parameters are filled, the data is opened, and the report is laid out twice so the
 * page count is known. The result then goes either to the current ReportViewer or to a PDF file
 * through exportReport. PreviewViewer is the default viewer. setReportViewer installs another,
 * which viewer() prefers while the pointer is non-null. The settings globals ReportName and
 * ReportSubject are overwritten on every launch and stay set after it returns.
 */
#include "reports/LaunchReport.h"

#include "data/fb/Transaction.h"
#include "reports/forms/ReportForm.h"
#include "reports/output/ReportExport.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QSysInfo>

namespace tivra::reports {

namespace {

// Turns the Latin-1 literals used for item names and messages into QString.
QString S(const char *text) { return QString::fromLatin1(text); }

class PreviewViewer : public ReportViewer {
public:
    // Returns only after the preview's run() returns, so the caller's launch ends when the preview
    // ends.
    void show(RenderedReport report, const PreviewSettings &settings, QWidget *parent) override
    {
        ReportPreview preview(std::move(report), settings, parent);
        preview.run();
    }
};

// Not owned: whoever sets it must keep the viewer alive until it is reset to nullptr.
ReportViewer *g_viewer = nullptr;

ReportViewer &viewer()
{
    // Built on first use and kept for the program's life, so viewer() can always return a
    // reference.
    static PreviewViewer preview;
    return g_viewer ? *g_viewer : preview;
}

void setText(ReportForm &form, const char *name, const QString &text)
{
    // A form without an item of that name is left as it is, so one helper serves forms that lack
    // some labels.
    if (ReportItem *item = form.frameItem(S(name)))
        item->text = text;
}

} // namespace

void setReportViewer(ReportViewer *v) { g_viewer = v; }

QString computerName() { return QSysInfo::machineHostName(); }

bool LaunchReport(ReportForm &form, const LaunchValues &values, data::Transaction &reportTransaction, QWidget *parent)
{
    // Committing an active transaction before start() makes each launch begin a fresh transaction
    // rather than reuse the previous report's.
    if (reportTransaction.isActive())
        reportTransaction.commit();
    reportTransaction.start();

    if (ReportItem *logo = form.frameItem(S("QRImage1"))) {
        const QImage image = QImageReader(QDir(settings::AppFolder).filePath(S("rptLogo.png"))).read();
        // When the logo file is missing or unreadable, the form's own image and size are kept.
        if (!image.isNull()) {
            logo->image = image;
            logo->rect.setSize({px(40), px(40)});
        }
    }
    setText(form, "QRLabel11", settings::RptTitle);
    setText(form, "QRLabel12", settings::RptSubTitle);
    settings::ReportName = values.reportName;
    settings::ReportSubject = values.reportSubject;
    form.report.margins.setTop(12.7);
    form.report.margins.setBottom(12.7);
    setText(form, "QRLabel40", computerName());
    if (values.heading)
        setText(form, "QRLabel7", *values.heading);

    if (values.statement)
        form.statement = *values.statement;
    // insert replaces any parameter of the same name already on the form.
    for (auto it = values.params.begin(); it != values.params.end(); ++it)
        form.params.insert(it.key(), it.value());
    form.open(reportTransaction);
    QCoreApplication::processEvents();

    // Checked only after open, when the rows are known; nothing is shown or written in this case,
    // and the caller gets false.
    if (values.refuseEmpty && form.isEmpty()) {
        ui::ShowMessage(S("No Activity in last ") + QString::number(settings::DaysExpansion) + S(" days"));
        return false;
    }

    form.report.printedAt = QDateTime::currentDateTime();
    // The first pass only counts pages. For example, 3 pages puts "of 3" in QRLabelPCount, and the
    // second pass, told 3, renders the pages that are kept.
    const RenderedReport first = form.report.prepareOnce(0);
    setText(form, "QRLabelPCount", S("of ") + QString::number(first.pageCount()));
    RenderedReport rendered = form.report.prepareOnce(first.pageCount());

    // An empty pdfFile always means preview, and the launch counts as shown once the viewer
    // returns.
    if (values.pdfFile.isEmpty()) {
        PreviewSettings preview = PreviewSettings::fromWorkstation();
        preview.documentTitle = values.documentTitle;
        viewer().show(std::move(rendered), preview, parent);
        return true;
    }
    // The PDF title falls back to the report name when no separate document title is given.
    const ExportResult written =
        exportReport(rendered, ExportFormat::Pdf, values.pdfFile,
                     {values.documentTitle.isEmpty() ? values.reportName : values.documentTitle, values.reportSubject});
    if (!written.ok()) {
        ui::ShowMessage(S("File must be open"));
        return false;
    }
    return true;
}

} // namespace tivra::reports
