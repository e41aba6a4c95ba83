#pragma once
// Every printed report is launched here: the report transaction refreshed so
// the report reads the latest committed data, the logo, club titles, report
// name and subject, margins and computer name put on the form, the data
// read, the report laid out twice so that every page says "of N", then the
// modal preview, or a PDF file written whole (or not at all).
#include "reports/engine/RenderedReport.h"
#include "reports/preview/ReportPreview.h"

#include <QString>
#include <QVariantMap>

#include <optional>

class QWidget;

namespace tivra::data { class Transaction; }

namespace tivra::reports {

class ReportForm;

struct LaunchValues {
    QString reportName;    // ReportName: the preview's file name and document title
    QString reportSubject; // ReportSubject: the document's subject
    QString documentTitle; // the document's title where it is not the report name
    std::optional<QString> heading;   // QRLabel7, where the launcher sets one
    std::optional<QString> statement; // IBOQuery1 replaced
    QVariantMap params;               // IBOQuery1's parameters
    QString pdfFile;                  // written there instead of previewed
    // Shows "No Activity in last <DaysExpansion> days" instead of an empty report.
    bool refuseEmpty = false;
};

// Shows a prepared report and returns when it is closed; the program's shows
// the report preview. Tests put their own in place.
class ReportViewer {
public:
    virtual ~ReportViewer() = default;
    virtual void show(RenderedReport report, const PreviewSettings &settings, QWidget *parent) = 0;
};
// nullptr restores the preview.
void setReportViewer(ReportViewer *viewer);

// True when a report was shown or written.
bool LaunchReport(ReportForm &form, const LaunchValues &values, data::Transaction &reportTransaction,
                  QWidget *parent = nullptr);

// The computer's name as the users form prints it.
QString computerName();

} // namespace tivra::reports
