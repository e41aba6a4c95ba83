/*
 * Shows a rendered report page by page in a dialog and offers printing, saving and e-mailing it.
 * ReportPreview owns the report and shows one page at a time through PageView, which paints a
 * white sheet and hands the items to paintPage at the current scale. The zoom mode decides the
 * scale in applyZoom, which runs again on resizes unless the zoom is 100%. Page moves all go
 * through goToPage, which also refreshes button states and the status text. Save and e-mail share
 * askFile and exportTo, and every question or message goes through the ReportPrompts given.
 */
#include "reports/preview/ReportPreview.h"

#include "reports/output/PagePainter.h"
#include "reports/preview/MailClient.h"
#include "reports/preview/ReportPrompts.h"
#include "settings/vexoConst.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tivra::reports {

PreviewSettings PreviewSettings::fromWorkstation()
{
    // Fills the settings from the workstation's folder, report name, subject and user names. The
    // last field is left empty, so saving falls back to the report name for the title.
    return {settings::DataFolder, settings::ReportName, settings::ReportSubject, settings::UserFirstName,
            settings::UserLastName, QString()};
}

void PageView::setPage(const RenderedPage *page, QSizeF pageSizeMm, double pixelsPerMm)
{
    m_page = page;
    m_pageSize = pageSizeMm;
    m_pixelsPerMm = pixelsPerMm;
    // The widget is fixed to the page at this scale plus a margin on each side, so the scroll bars
    // follow the zoom: 210 mm at 4 px/mm gives 840 + 2·kMargin pixels wide.
    setFixedSize(int(pageSizeMm.width() * pixelsPerMm) + 2 * kMargin,
                 int(pageSizeMm.height() * pixelsPerMm) + 2 * kMargin);
    update();
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Paints the dark surround first, then a shadow offset by 3 pixels, then the white sheet; with
    // no page only the blank sheet shows.
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const QRectF sheet(kMargin, kMargin, m_pageSize.width() * m_pixelsPerMm, m_pageSize.height() * m_pixelsPerMm);
    p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 90));
    p.fillRect(sheet, Qt::white);
    if (m_page) {
        // Moving the painter to the sheet's corner lets paintPage draw in page coordinates from
        // (0,0).
        p.translate(sheet.topLeft());
        paintPage(p, *m_page, m_pixelsPerMm);
    }
}

ReportPreview::ReportPreview(RenderedReport report, PreviewSettings settings, ReportPrompts &prompts,
                             MailClient &mail, QWidget *parent)
    : QDialog(parent), m_report(std::move(report)), m_settings(std::move(settings)), m_prompts(prompts), m_mail(mail)
{
    setObjectName(QStringLiteral("QRStandardPreview"));
    setWindowTitle(QStringLiteral("Report Preview : ") + m_report.title);
    // The stays-on-top hint keeps the preview above other windows.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(753, 499);

    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle *st = style();

    m_zoomGroup = new QActionGroup(this);
    m_zoomGroup->setExclusive(true);
    QAction *fit = addButton(QStringLiteral("ZoomFit"), QStringLiteral("Fit"), QStringLiteral("Zoom to fit"),
                             &ReportPreview::zoomToFit);
    QAction *width = addButton(QStringLiteral("ZoomToWidth"), QStringLiteral("Width"),
                               QStringLiteral("Zoom to width"), &ReportPreview::zoomToWidth);
    QAction *full = addButton(QStringLiteral("Zoom100"), QStringLiteral("100%"), QStringLiteral("100% Size"),
                              &ReportPreview::zoom100);
    // The three zoom actions are checkable and exclusive. applyZoom re-checks whichever one
    // matches the current mode.
    for (QAction *a : {fit, width, full}) {
        a->setCheckable(true);
        m_zoomGroup->addAction(a);
    }
    full->setChecked(true);
    m_toolBar->addSeparator();
    // updateState looks up these navigation actions by object name, so a renamed action must be
    // renamed there as well.
    addButton(QStringLiteral("FirstPage"), QStringLiteral("First"), QStringLiteral("First page"),
              &ReportPreview::firstPage, st->standardIcon(QStyle::SP_MediaSkipBackward));
    addButton(QStringLiteral("PreviousPage"), QStringLiteral("Previous"), QStringLiteral("Previous page"),
              &ReportPreview::previousPage, st->standardIcon(QStyle::SP_ArrowBack));
    addButton(QStringLiteral("nextPage"), QStringLiteral("Next"), QStringLiteral("Next page"),
              &ReportPreview::nextPage, st->standardIcon(QStyle::SP_ArrowForward));
    addButton(QStringLiteral("LastPage"), QStringLiteral("Last"), QStringLiteral("Last page"),
              &ReportPreview::lastPage, st->standardIcon(QStyle::SP_MediaSkipForward));
    addButton(QStringLiteral("GotoPageButton"), QStringLiteral("Page..."), QStringLiteral("Select a Page"),
              &ReportPreview::selectPage);
    m_toolBar->addSeparator();
    addButton(QStringLiteral("ToolButton1"), QStringLiteral("Email"), QStringLiteral("Email this Report"),
              &ReportPreview::emailReport);
    addButton(QStringLiteral("PrintSetup"), QStringLiteral("Setup"), QStringLiteral("Printer setup"),
              &ReportPreview::printSetup);
    addButton(QStringLiteral("Print"), QStringLiteral("Print"), QStringLiteral("Print"), &ReportPreview::print,
              QIcon::fromTheme(QStringLiteral("document-print")));
    addButton(QStringLiteral("SaveReport"), QStringLiteral("Save"), QStringLiteral("Save report"),
              &ReportPreview::save, st->standardIcon(QStyle::SP_DialogSaveButton));
    m_toolBar->addSeparator();
    // The report is complete before the preview opens: nothing left to cancel.
    QAction *cancel = addButton(QStringLiteral("CancelButton"), QStringLiteral("Cancel"),
                                QStringLiteral("Cancel the report"), nullptr,
                                st->standardIcon(QStyle::SP_BrowserStop));
    cancel->setEnabled(false);
    QAction *close = addButton(QStringLiteral("ExitButton"), QStringLiteral("&Close"), QStringLiteral("Close Preview"),
                               nullptr, st->standardIcon(QStyle::SP_DialogCloseButton));
    // Close accepts the dialog, so run() returns Accepted.
    connect(close, &QAction::triggered, this, &QDialog::accept);

    // The view gets no parent here; setWidget hands it to the scroll area.
    m_view = new PageView;
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_scroll->verticalScrollBar()->setSingleStep(40);
    // Filtering the scroll area, its viewport and the view lets page keys and the wheel move
    // through the report wherever focus or the pointer is.
    m_scroll->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_progressLabel = new QLabel(QStringLiteral("100%"));
    m_pageLabel = new QLabel;
    m_titleLabel = new QLabel(m_report.title);
    m_statusBar->addWidget(m_progressLabel);
    m_statusBar->addWidget(m_pageLabel);
    m_statusBar->addWidget(m_titleLabel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_statusBar);

    // Zoom and button states are set before the dialog shows. The viewport is not yet at its final
    // size, so later resizes recompute the Fit and Width zooms.
    applyZoom();
    updateState();
    m_scroll->setFocus();
}

ReportPreview::ReportPreview(RenderedReport report, PreviewSettings settings, QWidget *parent)
    : ReportPreview(std::move(report), std::move(settings), reportPrompts(), mailClient(), parent)
{
}

ReportPreview::~ReportPreview() = default;

QAction *ReportPreview::addButton(const QString &name, const QString &text, const QString &hint,
                                  void (ReportPreview::*slot)(), const QIcon &icon)
{
    QAction *action = m_toolBar->addAction(icon, text);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    return action;
}

QAction *ReportPreview::action(const QString &name) const
{
    // Returns null when no child action has this name; updateState uses the result unchecked, so
    // the names it asks for must exist.
    return findChild<QAction *>(name);
}

int ReportPreview::run()
{
    // Opens maximised and modal, and returns exec()'s result.
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

QPrinter &ReportPreview::printer()
{
    // The printer is created on first use, at high resolution with the report's page size and
    // full-page painting, then kept, so setup choices carry over to printing. Its document name
    // follows the current title on every call.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageSize(QPageSize(m_report.pageSize, QPageSize::Millimeter));
        m_printer->setPageOrientation(QPageLayout::Portrait);
        m_printer->setFullPage(true);
    }
    m_printer->setDocName(m_report.title);
    return *m_printer;
}

QString ReportPreview::pageStatusText() const
{
    return QStringLiteral("Page %1 of %2").arg(currentPage()).arg(pageCount());
}

QString ReportPreview::titleStatusText() const { return m_titleLabel->text(); }

QString ReportPreview::emailBody(const QString &firstName, const QString &lastName)
{
    return QStringLiteral("Please find enclosed report for ") + QStringLiteral("\n\n") + QStringLiteral("Regards ") +
           QStringLiteral("\n") + firstName + QStringLiteral(" ") + lastName;
}

QString ReportPreview::emailSubject(const QString &title) { return QStringLiteral("TivraManager Report: ") + title; }

void ReportPreview::zoomToFit()
{
    m_zoomMode = ZoomMode::Fit;
    applyZoom();
}

void ReportPreview::zoomToWidth()
{
    m_zoomMode = ZoomMode::Width;
    applyZoom();
}

void ReportPreview::zoom100()
{
    m_zoomMode = ZoomMode::Percent100;
    applyZoom();
}

void ReportPreview::applyZoom()
{
    // m_zoom is a factor of true size, using screen pixels per millimetre from the logical DPI
    // (3.78 at 96 dpi). With an area of 760×500 and A4 paper, Fit takes the smaller of 760/793.7 ≈
    // 0.96 and 500/1122.5 ≈ 0.45.
    const double screenPixelsPerMm = logicalDpiX() / 25.4;
    const QSizeF page = m_report.pageSize;
    const QSize area = m_scroll->viewport()->size() - QSize(2 * PageView::kMargin, 2 * PageView::kMargin);
    const int scrollBar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    switch (m_zoomMode) {
    case ZoomMode::Fit:
        m_zoom = std::min(area.width() / (page.width() * screenPixelsPerMm),
                          area.height() / (page.height() * screenPixelsPerMm));
        break;
    case ZoomMode::Width: {
        // The vertical scroll bar will show: leave room for it.
        const int w = m_scroll->verticalScrollBar()->isVisible() ? area.width() : area.width() - scrollBar;
        m_zoom = w / (page.width() * screenPixelsPerMm);
        break;
    }
    case ZoomMode::Percent100:
        m_zoom = 1.0;
        break;
    }
    // Holds the zoom between 5% and 800%, which also covers a viewport smaller than the margins
    // giving zero or a negative factor.
    m_zoom = std::clamp(m_zoom, 0.05, 8.0);
    const char *name = m_zoomMode == ZoomMode::Fit     ? "ZoomFit"
                       : m_zoomMode == ZoomMode::Width ? "ZoomToWidth"
                                                       : "Zoom100";
    if (QAction *a = action(QString::fromLatin1(name)))
        a->setChecked(true);
    // Shows the current page again at the new scale; with no pages the view shows a blank sheet.
    m_view->setPage(m_report.pages.isEmpty() ? nullptr : &m_report.pages[m_page], page, m_zoom * screenPixelsPerMm);
}

void ReportPreview::updateState()
{
    // First and Previous are enabled on any page after the first, Next and Last before the last,
    // and Page... only when there are two or more pages.
    const bool hasPrevious = m_page > 0;
    const bool hasNext = m_page + 1 < pageCount();
    action(QStringLiteral("FirstPage"))->setEnabled(hasPrevious);
    action(QStringLiteral("PreviousPage"))->setEnabled(hasPrevious);
    action(QStringLiteral("nextPage"))->setEnabled(hasNext);
    action(QStringLiteral("LastPage"))->setEnabled(hasNext);
    action(QStringLiteral("GotoPageButton"))->setEnabled(pageCount() > 1);
    m_pageLabel->setText(pageStatusText());
}

void ReportPreview::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    // Takes a 1-based number and clamps it to the report: 0 goes to page 1, and a number past the
    // end goes to the last page.
    const int index = std::clamp(page, 1, pageCount()) - 1;
    if (index != m_page) {
        m_page = index;
        // A new page keeps the current scale and opens at its top. The state is refreshed even
        // when the page stays the same.
        m_view->setPage(&m_report.pages[m_page], m_report.pageSize, m_view->pixelsPerMm());
        m_scroll->verticalScrollBar()->setValue(0);
    }
    updateState();
}

void ReportPreview::firstPage() { goToPage(1); }
void ReportPreview::previousPage() { goToPage(currentPage() - 1); }
void ReportPreview::nextPage() { goToPage(currentPage() + 1); }
void ReportPreview::lastPage() { goToPage(pageCount()); }

void ReportPreview::selectPage()
{
    // The prompt gives no value when the user cancels.
    if (const auto page = m_prompts.askPageNumber(this, currentPage(), pageCount()))
        goToPage(*page);
}

void ReportPreview::scrollUp()
{
    // Scrolls one step. At the top of a page it moves to the previous page and shows its bottom,
    // so scrolling runs on through the whole report.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->value() > bar->minimum()) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (m_page > 0) {
        previousPage();
        // goToPage has just scrolled to the top, so this moves to the bottom of the new page.
        bar->setValue(bar->maximum());
    }
}

void ReportPreview::scrollDown()
{
    // Works like scrollUp in the other direction: past the bottom of a page it moves to the next
    // page, starting at its top.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->value() < bar->maximum()) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    } else if (m_page + 1 < pageCount()) {
        nextPage();
        bar->setValue(bar->minimum());
    }
}

bool ReportPreview::handleKey(QKeyEvent *event)
{
    // Page Up and Page Down move one page, or to the first or last page with Ctrl. Home and End go
    // to the first and last page, and the arrows scroll. True means the key was used up.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        ctrl ? firstPage() : previousPage();
        return true;
    case Qt::Key_PageDown:
        ctrl ? lastPage() : nextPage();
        return true;
    case Qt::Key_Home:
        firstPage();
        return true;
    case Qt::Key_End:
        lastPage();
        return true;
    case Qt::Key_Up:
        scrollUp();
        return true;
    case Qt::Key_Down:
        scrollDown();
        return true;
    default:
        return false;
    }
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses reach the filter before the scroll area acts on them, so the arrows continue
    // onto the next page instead of stopping at the edge.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    // The wheel is taken over on the viewport and the view. Only the sign of the delta counts, so
    // each event scrolls one step.
    if (event->type() == QEvent::Wheel && (watched == m_scroll->viewport() || watched == m_view)) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->angleDelta().y() > 0)
            scrollUp();
        else if (wheel->angleDelta().y() < 0)
            scrollDown();
        return true;
    }
    // A viewport resize, such as a scroll bar appearing, refits the Fit and Width zooms.
    if (event->type() == QEvent::Resize && watched == m_scroll->viewport() && m_zoomMode != ZoomMode::Percent100)
        applyZoom();
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event); // Escape closes
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Fit and Width follow the dialog's size, while 100% keeps its scale.
    if (m_zoomMode != ZoomMode::Percent100)
        applyZoom();
}

// Setup changes the kept printer, so a later print uses those settings.
void ReportPreview::printSetup() { m_prompts.setUpPrinter(this, printer()); }

void ReportPreview::print()
{
    QPrinter &device = printer();
    if (!m_prompts.choosePrinter(this, device, pageCount()))
        return;
    // from and to stay 0 when the whole report was chosen. A range takes the dialog's pages, and
    // the current page uses the 1-based page on screen.
    int from = 0;
    int to = 0;
    if (device.printRange() == QPrinter::PageRange) {
        from = device.fromPage();
        to = device.toPage();
    } else if (device.printRange() == QPrinter::CurrentPage) {
        from = to = currentPage();
    }
    QPainter painter;
    // Nothing is printed when the printer cannot be opened.
    if (!painter.begin(&device)) {
        m_prompts.showMessage(this, QStringLiteral("The printer could not be started."));
        return;
    }
    paintReport(device, painter, m_report, from, to);
    painter.end();
}

std::optional<SaveFileChoice> ReportPreview::askFile(const QString &fileName)
{
    // Opens in the data folder with the last chosen type and suffix. exportPathFor then gives the
    // path its extension, so "sales" saved as type 2 gets the RTF extension.
    SaveFileRequest request;
    request.folder = m_settings.dataFolder;
    request.fileName = fileName;
    request.filters = exportFilters();
    request.fileType = m_fileType;
    request.defaultSuffix = m_defaultSuffix;
    auto choice = m_prompts.chooseSaveFile(this, request);
    if (choice) {
        choice->path = exportPathFor(choice->path, choice->fileType);
        // The full name with its extension, offered again when e-mailing.
        m_dialogFileName = QFileInfo(choice->path).fileName();
        // The type chosen rules, whatever extension was typed; the dialog keeps it for next time.
        m_fileType = fileTypeFor(exportFormatForType(choice->fileType));
        m_defaultSuffix = exportSuffix(exportFormatForType(choice->fileType));
        // The name typed may lack the extension the file gets, so the dialog
        // cannot see what would be replaced: asked here, by the full name. A
        // file held open elsewhere is refused on writing instead.
        if (QFileInfo::exists(choice->path) && !isFileInUse(choice->path) &&
            !m_prompts.confirmReplace(this, m_dialogFileName))
            return std::nullopt;
    }
    // No value when the dialog was cancelled or the user declined to replace the file; the chosen
    // type is remembered either way.
    return choice;
}

bool ReportPreview::exportTo(const SaveFileChoice &choice)
{
    // Writes with m_documentInfo as it stands, so callers set the title and subject first.
    // Failures are shown to the user and return false.
    const ExportResult result =
        exportReport(m_report, exportFormatForType(choice.fileType), choice.path, m_documentInfo);
    switch (result.status) {
    case ExportResult::Status::Written:
        return true;
    case ExportResult::Status::InUse:
        m_prompts.showMessage(this, QStringLiteral("File In Use - nothing saved"));
        return false;
    case ExportResult::Status::Failed:
        m_prompts.showMessage(this, QStringLiteral("The report could not be saved to %1: %2 - nothing saved")
                                        .arg(QDir::toNativeSeparators(choice.path), result.error));
        return false;
    }
    // None of the three statuses reaches this line; it keeps a return on every path.
    return false;
}

void ReportPreview::save()
{
    const auto choice = askFile(m_settings.reportName);
    if (!choice)
        return;
    // The title is the configured document title, falling back to the report name. It is set only
    // after a file has been chosen.
    m_documentInfo.title = m_settings.documentTitle.isEmpty() ? m_settings.reportName : m_settings.documentTitle;
    m_documentInfo.subject = m_settings.reportSubject;
    exportTo(*choice);
}

void ReportPreview::emailReport()
{
    // Saves first, under the last name used in the dialog, then hands the saved file to the mail
    // program.
    const auto choice = askFile(m_dialogFileName);
    if (!choice)
        return;
    // Only the title is set here; the subject keeps whatever a previous save left in it.
    m_documentInfo.title = m_report.title;
    if (!exportTo(*choice))
        return;
    // The maximised, always-on-top preview is brought back to normal size before the compose
    // window opens.
    if (isMaximized())
        showNormal();
    MailMessage message;
    message.subject = emailSubject(m_report.title);
    message.body = emailBody(m_settings.userFirstName, m_settings.userLastName);
    // Attachments are passed as absolute paths, since the mail program runs as a separate process.
    message.attachments << QFileInfo(choice->path).absoluteFilePath();
    QString error;
    // When no mail program opens, the message still tells the user where the report was saved.
    if (!m_mail.compose(message, &error))
        m_prompts.showMessage(this, error + QStringLiteral("\nThe report was saved as ") +
                                        QDir::toNativeSeparators(message.attachments.constFirst()));
}

} // namespace tivra::reports
