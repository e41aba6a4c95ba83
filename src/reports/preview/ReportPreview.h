#pragma once
// The report preview: one prepared report shown page by page, with zoom,
// navigation, printing, saving as PDF/RTF/XLSX and e-mail through the user's
// mail program.
#include "reports/engine/RenderedReport.h"
#include "reports/output/ReportExport.h"

#include <QDialog>

#include <memory>
#include <optional>

#include "reports/preview/ReportPrompts.h"

class QAction;
class QActionGroup;
class QLabel;
class QPrinter;
class QScrollArea;
class QStatusBar;
class QToolBar;

namespace tivra::reports {

class MailClient;
class ReportPrompts;

// Settings the preview reads; the launcher fills them from the workstation settings.
struct PreviewSettings {
    QString dataFolder;    // where the save dialog opens
    QString reportName;    // proposed file name and the saved document's title
    QString reportSubject; // the saved document's subject
    QString userFirstName;
    QString userLastName;
    QString documentTitle; // the saved document's title where it is not the report name

    // From the workstation settings of this run.
    static PreviewSettings fromWorkstation();
};

class PageView;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    enum class ZoomMode { Fit, Width, Percent100 };

    ReportPreview(RenderedReport report, PreviewSettings settings, ReportPrompts &prompts, MailClient &mail,
                  QWidget *parent = nullptr);
    // With the program's prompts and mail program (reportPrompts(), mailClient()).
    explicit ReportPreview(RenderedReport report, PreviewSettings settings, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Opens maximized and on top, and returns when the preview is closed.
    int run();

    const RenderedReport &report() const { return m_report; }
    int currentPage() const { return m_page + 1; }
    int pageCount() const { return m_report.pageCount(); }
    ZoomMode zoomMode() const { return m_zoomMode; }
    double zoomFactor() const { return m_zoom; } // 1.0 is 100 %
    QString pageStatusText() const;
    QString titleStatusText() const;
    QAction *action(const QString &name) const; // by the toolbar button's name, e.g. "nextPage"
    QScrollArea *scrollArea() const { return m_scroll; }
    PageView *pageView() const { return m_view; }
    QPrinter &printer();

    static QString emailBody(const QString &firstName, const QString &lastName);
    static QString emailSubject(const QString &title);

public slots:
    void zoomToFit();
    void zoomToWidth();
    void zoom100();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void goToPage(int page);
    void selectPage();
    void printSetup();
    void print();
    void save();
    void emailReport();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QAction *addButton(const QString &name, const QString &text, const QString &hint, void (ReportPreview::*slot)(),
                       const QIcon &icon = QIcon());
    bool handleKey(QKeyEvent *event);
    void scrollUp();
    void scrollDown();
    void applyZoom();
    void updateState();
    std::optional<SaveFileChoice> askFile(const QString &fileName);
    bool exportTo(const SaveFileChoice &choice);

    RenderedReport m_report;
    PreviewSettings m_settings;
    ReportPrompts &m_prompts;
    MailClient &m_mail;

    QToolBar *m_toolBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QActionGroup *m_zoomGroup = nullptr;
    std::unique_ptr<QPrinter> m_printer;

    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::Percent100;
    double m_zoom = 1.0;

    // The save dialog's state carries over from one use to the next.
    int m_fileType = 1;
    QString m_defaultSuffix = QStringLiteral("pdf");
    QString m_dialogFileName;
    DocumentInfo m_documentInfo;
};

// The page on screen.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr) : QWidget(parent) {}
    void setPage(const RenderedPage *page, QSizeF pageSizeMm, double pixelsPerMm);
    double pixelsPerMm() const { return m_pixelsPerMm; }
    static constexpr int kMargin = 12;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const RenderedPage *m_page = nullptr;
    QSizeF m_pageSize{210, 297};
    double m_pixelsPerMm = 1;
};

} // namespace tivra::reports
