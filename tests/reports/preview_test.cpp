/*
 * Drives the report preview window through its named actions, keys and wheel events, with fakes in
 * place of its prompts and mail program. FakePrompts records each save request and returns a
 * scripted file choice, page number or PDF printer target, and FakeMail records each message. The
 * fixture prepares a history report of three pages from roundsOf({30, 45, 25, 12}) and points the
 * data folder at a temporary directory. Written files are checked by their leading bytes ("%PDF",
 * "{\rtf1", "PK") or with pdfinfo, pdftotext and unzip. File types are numbered 1 PDF, 2 RTF, 3
 * Excel. ScriptedPresenter answers the replace questions, and FakeXdgEmail captures what is handed
 * to xdg-email.
 */
#include "reports/ReportFixtures.h"

#include "reports/preview/MailClient.h"
#include "reports/preview/ReportPreview.h"
#include "reports/preview/ReportPrompts.h"

#include "support/ScriptedPresenter.h"
#include "ui/AppException.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tivra::reports;
using namespace tivra::reports::test;

namespace {

struct FakePrompts : ReportPrompts {
    // Every request is kept so tests can check the caption, folder, name, type and suffix the
    // preview proposed. An empty choice plays the user cancelling.
    std::optional<SaveFileChoice> chooseSaveFile(QWidget *, const SaveFileRequest &request) override
    {
        requests << request;
        return choice;
    }
    // An empty answer plays a cancelled prompt, and the page stays where it was.
    std::optional<int> askPageNumber(QWidget *, int, int) override { return pageAnswer; }
    bool setUpPrinter(QWidget *, QPrinter &) override
    {
        ++setups;
        return true;
    }
    // An empty printTo declines the printer choice. Otherwise the printer writes a PDF file so the
    // pages can be counted. A fromPage above 0 selects a range, so 2 to 3 prints 2 of the 3 pages.
    bool choosePrinter(QWidget *, QPrinter &printer, int) override
    {
        if (printTo.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        if (fromPage > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(fromPage, toPage);
        } else {
            printer.setPrintRange(QPrinter::AllPages);
        }
        return true;
    }
    // Messages meant for the user are collected here, and successful cases expect none.
    void showMessage(QWidget *, const QString &text) override { messages << text; }

    QList<SaveFileRequest> requests;
    std::optional<SaveFileChoice> choice;
    std::optional<int> pageAnswer;
    int setups = 0;
    QString printTo;
    int fromPage = 0;
    int toPage = 0;
    QStringList messages;
};

struct FakeMail : MailClient {
    // Reports success and leaves the error text untouched.
    bool compose(const MailMessage &message, QString *) override
    {
        sent << message;
        return true;
    }
    QList<MailMessage> sent;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives empty bytes, so the startsWith checks fail instead of
    // throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReportPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An invalid temporary directory would send every save into a path that does not exist.
        ASSERT_TRUE(dir.isValid());
        rows = roundsOf({30, 45, 25, 12});
        Report report = historyReport(rows.get());
        // The data folder is the first folder the save dialog offers, and reportName is the name
        // it proposes.
        settings.dataFolder = dir.path();
        settings.reportName = QStringLiteral("Slow Play Listing");
        settings.reportSubject = QStringLiteral("Slow Play Listing - Gap/Late Swipe Outstanding Letters");
        settings.userFirstName = QStringLiteral("Jane");
        settings.userLastName = QStringLiteral("Doe");
        preview = std::make_unique<ReportPreview>(report.prepare(), settings, prompts, mail);
        // The paging, page-range and status tests all rest on exactly three pages.
        ASSERT_EQ(preview->pageCount(), 3);
    }
    // Scroll bar and size checks need the window actually exposed, not only shown.
    void showAt(QSize size)
    {
        preview->resize(size);
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to the scroll area, where the preview handles paging and scrolling.
        QTest::keyClick(preview->scrollArea(), Qt::Key(k), modifiers);
    }

    QTemporaryDir dir;
    tivra::test::ScriptedPresenter presenter;
    std::unique_ptr<ListRowSource> rows;
    PreviewSettings settings;
    FakePrompts prompts;
    FakeMail mail;
    // Declared last, so it is destroyed before the prompts and mail client it was given.
    std::unique_ptr<ReportPreview> preview;
};

} // namespace

TEST_F(ReportPreviewTest, ShowsTitleStatusAndTheToolbarHints)
{
    // The window title is "Report Preview : " followed by the report title.
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Report Preview : Playing History"));
    EXPECT_EQ(preview->pageStatusText(), QStringLiteral("Page 1 of 3"));
    EXPECT_EQ(preview->titleStatusText(), QStringLiteral("Playing History"));
    QStringList labels;
    for (const QLabel *label : preview->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Page 1 of 3")));
    EXPECT_TRUE(labels.contains(QStringLiteral("100%")));
    // Maps each action's object name, spelled as the preview names it, to the tooltip it must
    // carry.
    const QList<std::pair<const char *, const char *>> hints{
        {"ZoomFit", "Zoom to fit"},         {"ZoomToWidth", "Zoom to width"},  {"Zoom100", "100% Size"},
        {"FirstPage", "First page"},        {"PreviousPage", "Previous page"}, {"nextPage", "Next page"},
        {"LastPage", "Last page"},          {"GotoPageButton", "Select a Page"}, {"ToolButton1", "Email this Report"},
        {"PrintSetup", "Printer setup"},    {"Print", "Print"},                {"SaveReport", "Save report"},
        {"CancelButton", "Cancel the report"}, {"ExitButton", "Close Preview"}};
    for (const auto &[name, hint] : hints) {
        QAction *a = preview->action(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(hint)) << name;
    }
    EXPECT_EQ(preview->action(QStringLiteral("ExitButton"))->text(), QStringLiteral("&Close"));
    EXPECT_FALSE(preview->action(QStringLiteral("CancelButton"))->isEnabled());
    // A new preview starts at 100% on page 1, so First is disabled and Next is enabled.
    EXPECT_TRUE(preview->action(QStringLiteral("Zoom100"))->isChecked());
    EXPECT_EQ(preview->zoomMode(), ReportPreview::ZoomMode::Percent100);
    EXPECT_FALSE(preview->action(QStringLiteral("FirstPage"))->isEnabled());
    EXPECT_TRUE(preview->action(QStringLiteral("nextPage"))->isEnabled());
    EXPECT_TRUE(preview->windowFlags() & Qt::WindowStaysOnTopHint);
    // Setting TIVRA_SCREENSHOTS saves an image of the window into that folder.
    if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty())
        preview->grab().save(QDir(dir).filePath(QStringLiteral("preview.png")));
}

TEST_F(ReportPreviewTest, PagesByKeysButtonsAndPrompt)
{
    showAt(QSize(800, 600));
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        int page;
    };
    // PageDown on the last page stays at 3. Ctrl with PageUp or PageDown jumps to the first or
    // last page, as Home and End do.
    const QList<Step> steps{{Qt::Key_PageDown, Qt::NoModifier, 2},       {Qt::Key_PageDown, Qt::NoModifier, 3},
                            {Qt::Key_PageDown, Qt::NoModifier, 3},       {Qt::Key_PageUp, Qt::NoModifier, 2},
                            {Qt::Key_PageUp, Qt::ControlModifier, 1},    {Qt::Key_PageDown, Qt::ControlModifier, 3},
                            {Qt::Key_Home, Qt::NoModifier, 1},           {Qt::Key_End, Qt::NoModifier, 3}};
    for (const Step &step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(preview->currentPage(), step.page) << "key " << step.key;
    }
    EXPECT_EQ(preview->pageStatusText(), QStringLiteral("Page 3 of 3"));
    EXPECT_FALSE(preview->action(QStringLiteral("nextPage"))->isEnabled());

    const QList<std::pair<const char *, int>> buttons{{"FirstPage", 1}, {"nextPage", 2}, {"LastPage", 3}, {"PreviousPage", 2}};
    for (const auto &[name, page] : buttons) {
        preview->action(QString::fromLatin1(name))->trigger();
        EXPECT_EQ(preview->currentPage(), page) << name;
    }
    prompts.pageAnswer = 3;
    // The page prompt's answer of 3 becomes the current page.
    preview->action(QStringLiteral("GotoPageButton"))->trigger();
    EXPECT_EQ(preview->currentPage(), 3);
    prompts.pageAnswer.reset();
    preview->action(QStringLiteral("GotoPageButton"))->trigger();
    EXPECT_EQ(preview->currentPage(), 3);
}

TEST_F(ReportPreviewTest, UpAndDownScrollThenTurnThePage)
{
    showAt(QSize(800, 600));
    QScrollBar *bar = preview->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    key(Qt::Key_Down);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(preview->currentPage(), 1);
    // Down is pressed up to 1000 times so that a page of any height is scrolled through until the
    // page turns.
    for (int i = 0; i < 1000 && preview->currentPage() == 1; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(preview->currentPage(), 2);
    // Turning forward starts the next page at its top, and Up from that top goes back to the
    // bottom of the previous page.
    EXPECT_EQ(bar->value(), bar->minimum());
    key(Qt::Key_Up);
    EXPECT_EQ(preview->currentPage(), 1);
    EXPECT_EQ(bar->value(), bar->maximum());

    // The wheel acts as Up and Down.
    QWidget *viewport = preview->scrollArea()->viewport();
    const QPointF at(50, 50);
    // An angle delta of +120 is one wheel notch up. From the bottom of page 1 it scrolls a step
    // without leaving the page.
    QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &up);
    EXPECT_LT(bar->value(), bar->maximum());
    QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &down);
    // Two notches down, starting one step above the bottom, pass the end of page 1 and turn to
    // page 2.
    QCoreApplication::sendEvent(viewport, &down);
    EXPECT_EQ(preview->currentPage(), 2);
}

TEST_F(ReportPreviewTest, ZoomsToFitToWidthAndTo100Percent)
{
    showAt(QSize(900, 700));
    const QWidget *view = reinterpret_cast<QWidget *>(preview->pageView());
    const QWidget *viewport = preview->scrollArea()->viewport();

    preview->action(QStringLiteral("ZoomFit"))->trigger();
    EXPECT_EQ(preview->zoomMode(), ReportPreview::ZoomMode::Fit);
    // Fit scales the whole page into the viewport, and its height comes within 2 pixels of the
    // viewport's, so it is bound by height.
    EXPECT_LE(view->width(), viewport->width());
    EXPECT_LE(view->height(), viewport->height());
    EXPECT_GE(view->height(), viewport->height() - 2);
    // Scroll bar visibility updates only after pending layout events are run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(preview->scrollArea()->verticalScrollBar()->isVisible()) << view->width() << "x" << view->height() << " in " << viewport->width() << "x" << viewport->height() << " max " << preview->scrollArea()->verticalScrollBar()->maximum();

    if (qEnvironmentVariableIsSet("TIVRA_KEEP_REPORT_OUTPUT"))
        preview->grab().save(qEnvironmentVariable("TIVRA_KEEP_REPORT_OUTPUT") + QStringLiteral("/preview.png"));

    preview->action(QStringLiteral("ZoomToWidth"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview->action(QStringLiteral("ZoomToWidth"))->isChecked());
    EXPECT_TRUE(preview->scrollArea()->verticalScrollBar()->isVisible());
    EXPECT_LE(view->width(), viewport->width());
    // To width fills the viewport width within 3 pixels, and the page is then taller than the
    // viewport, so the vertical bar shows.
    EXPECT_GE(view->width(), viewport->width() - 3);
    EXPECT_GT(view->height(), viewport->height());

    preview->action(QStringLiteral("Zoom100"))->trigger();
    EXPECT_DOUBLE_EQ(preview->zoomFactor(), 1.0);
    // At 100% the view is 210 mm at the logical DPI plus a margin on each side. At 96 DPI,
    // 210*96/25.4 = 793.7, truncated to 793, plus 2*kMargin.
    EXPECT_EQ(view->width(), int(210 * preview->logicalDpiX() / 25.4) + 2 * PageView::kMargin);
}

TEST_F(ReportPreviewTest, EscapeCloses)
{
    showAt(QSize(800, 600));
    key(Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(ReportPreviewTest, SaveWritesTheTypeChosenNotTheTypeTyped)
{
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));
    // The path ends in .pdf but type 2 is chosen, and the test expects RTF bytes in that file.
    prompts.choice = SaveFileChoice{path, 2};
    preview->action(QStringLiteral("SaveReport"))->trigger();
    ASSERT_EQ(prompts.requests.size(), 1);
    const SaveFileRequest &first = prompts.requests[0];
    EXPECT_EQ(first.caption, QStringLiteral("Application Save as"));
    EXPECT_EQ(first.folder, dir.path());
    EXPECT_EQ(first.fileName, QStringLiteral("Slow Play Listing"));
    EXPECT_EQ(first.filters, exportFilters());
    // On first use the dialog offers type 1 with suffix "pdf" and the report name without an
    // extension.
    EXPECT_EQ(first.fileType, 1);
    EXPECT_EQ(first.defaultSuffix, QStringLiteral("pdf"));
    const QByteArray rtf = readAll(path);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // The RTF document information carries the settings' report name and subject.
    EXPECT_TRUE(rtf.contains("{\\title Slow Play Listing}{\\subject Slow Play Listing - Gap/Late Swipe Outstanding Letters}"));
    EXPECT_TRUE(prompts.messages.isEmpty());

    // The dialog remembers the type for its next use; cancelling writes nothing.
    prompts.choice.reset();
    // The second request opens on type 2 with suffix "rtf", the type of the last save. Since the
    // choice is cancelled, the earlier file keeps its bytes.
    preview->save();
    ASSERT_EQ(prompts.requests.size(), 2);
    EXPECT_EQ(prompts.requests[1].fileType, 2);
    EXPECT_EQ(prompts.requests[1].defaultSuffix, QStringLiteral("rtf"));
    EXPECT_EQ(readAll(path), rtf);
}

TEST_F(ReportPreviewTest, ABareNameTakesTheExtensionOfTheTypeChosen)
{
    struct Case {
        const char *typed;
        int fileType;
        const char *written;
        const char *startsWith;
    };
    const Case cases[] = {
        {"listing", 2, "listing.rtf", "{\\rtf1"},
        {"outstanding", 2, "outstanding.rtf", "{\\rtf1"},
        // Excel after an RTF save: the RTF file of the same name stays as it was.
        {"outstanding", 3, "outstanding.xlsx", "PK"},
        {"J. Smith", 1, "J. Smith.pdf", "%PDF"},
        // An export extension typed is the file named, whatever the type.
        {"named.PDF", 2, "named.PDF", "{\\rtf1"},
    };
    for (const Case &c : cases) {
        // A typed name without an export extension takes the chosen type's extension. For example,
        // "listing" with type 2 is written as "listing.rtf".
        prompts.choice = SaveFileChoice{dir.filePath(QString::fromUtf8(c.typed)), c.fileType};
        preview->save();
        const QString written = dir.filePath(QString::fromUtf8(c.written));
        EXPECT_TRUE(readAll(written).startsWith(c.startsWith)) << c.typed << " as type " << c.fileType;
    }
    // Saving "outstanding" as Excel wrote outstanding.xlsx and left outstanding.rtf as it was.
    EXPECT_TRUE(readAll(dir.filePath(QStringLiteral("outstanding.rtf"))).startsWith("{\\rtf1"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("outstanding"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("listing"))));
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('\n').toStdString();

    // Email saves the same way.
    prompts.choice = SaveFileChoice{dir.filePath(QStringLiteral("mailed")), 3};
    // Email goes through the same save prompt. The bare name "mailed" with type 3 is attached as
    // mailed.xlsx.
    preview->emailReport();
    ASSERT_EQ(mail.sent.size(), 1);
    EXPECT_EQ(mail.sent[0].attachments, QStringList{dir.filePath(QStringLiteral("mailed.xlsx"))});
    EXPECT_TRUE(readAll(dir.filePath(QStringLiteral("mailed.xlsx"))).startsWith("PK"));
}

TEST_F(ReportPreviewTest, SavingOverAFileAsksFirstAndNoWritesNothing)
{
    // Last month's report, and the same path saved twice.
    const QString lastMonth = dir.filePath(QStringLiteral("outstanding.xlsx"));
    {
        QFile f(lastMonth);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("last month");
    }
    struct Case {
        const char *name;
        const char *typed;
        int fileType;
        int answer; // tivra::ui::mrNone: no question expected
        const char *question;
        const char *startsWith; // what the file holds afterwards
    };
    // Traced in order: "outstanding" as type 3 resolves to the existing outstanding.xlsx, so No
    // keeps "last month". "listing" as type 1 is new and is written as PDF without a question. The
    // same listing.pdf as type 2 with Yes becomes RTF, and as type 1 with No stays RTF. Esc and
    // Cancel keep the old file. A final Yes replaces it with Excel.
    const Case cases[] = {
        {"a bare name whose full name exists, No", "outstanding", 3, tivra::ui::mrNo, "Replace outstanding.xlsx?",
         "last month"},
        {"the full name typed, No", "outstanding.xlsx", 3, tivra::ui::mrNo, "Replace outstanding.xlsx?", "last month"},
        {"a new file is written without a question", "listing", 1, tivra::ui::mrNone, nullptr, "%PDF"},
        {"the same path again, Yes replaces it", "listing.pdf", 2, tivra::ui::mrYes, "Replace listing.pdf?",
         "{\\rtf1"},
        {"and a third time, No keeps it", "listing.pdf", 1, tivra::ui::mrNo, "Replace listing.pdf?", "{\\rtf1"},
        // Esc and the window's close button answer neither Yes nor No.
        {"closed with Esc", "outstanding", 3, tivra::test::ScriptedPresenter::Escape, "Replace outstanding.xlsx?",
         "last month"},
        {"closed with its close button", "outstanding.xlsx", 3, tivra::ui::mrCancel, "Replace outstanding.xlsx?",
         "last month"},
        {"a bare name whose full name exists, Yes", "outstanding", 3, tivra::ui::mrYes, "Replace outstanding.xlsx?",
         "PK"},
    };
    for (const Case &c : cases) {
        presenter.shown.clear();
        // mrNone scripts no answer, because no question is expected.
        if (c.answer != tivra::ui::mrNone)
            presenter.answer(c.answer);
        prompts.choice = SaveFileChoice{dir.filePath(QString::fromUtf8(c.typed)), c.fileType};
        preview->save();
        // The check resolves the typed name the same way the save does, so "outstanding" with type
        // 3 gives outstanding.xlsx.
        const QString written = exportPathFor(dir.filePath(QString::fromUtf8(c.typed)), c.fileType);
        EXPECT_TRUE(readAll(written).startsWith(c.startsWith)) << c.name << ": " << readAll(written).left(10).data();
        if (!c.question) {
            EXPECT_TRUE(presenter.shown.empty()) << c.name << ": " << presenter.shown.front().text().toStdString();
            continue;
        }
        ASSERT_EQ(presenter.shown.size(), 1u) << c.name;
        const tivra::ui::MessageRequest &box = presenter.shown.front();
        EXPECT_EQ(box.text(), QString::fromUtf8(c.question)) << c.name;
        EXPECT_EQ(box.type, tivra::ui::mtConfirmation) << c.name;
        ASSERT_EQ(box.buttons.size(), 2) << c.name;
        // The question is a confirmation with exactly Yes then No.
        EXPECT_EQ(box.buttons[0].modalResult, tivra::ui::mrYes) << c.name;
        EXPECT_EQ(box.buttons[1].modalResult, tivra::ui::mrNo) << c.name;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("outstanding")))) << "nothing written by the bare name";
    // Every scripted answer was used, so each expected question was asked.
    EXPECT_EQ(presenter.unanswered, 0);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('\n').toStdString();
}

TEST_F(ReportPreviewTest, AReportWithATitleOfItsOwnTitlesItsDocumentAndKeepsTheProposedName)
{
    // The users and roles report keeps the last report's name for its file.
    settings.documentTitle = QStringLiteral("System Users and DB Roles");
    // A second preview over the same prepared report, built with settings that now carry a
    // document title.
    ReportPreview users(preview->report(), settings, prompts, mail);
    const QString path = dir.filePath(QStringLiteral("users.pdf"));
    prompts.choice = SaveFileChoice{path, 1};
    users.save();
    ASSERT_EQ(prompts.requests.size(), 1);
    // The proposed file name stays the report name, while the PDF title comes from documentTitle
    // and the subject still comes from reportSubject.
    EXPECT_EQ(prompts.requests[0].fileName, QStringLiteral("Slow Play Listing"));
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+System Users and DB Roles\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral("Subject:\\s+Slow Play Listing - Gap/Late Swipe Outstanding Letters\\n"))))
        << info.toStdString();
}

TEST(ReportSaveDialog, ABareNameTakesTheTypeChosenLastInTheDialog)
{
    // The program's own dialog, as a user drives it: the dialog opened for
    // RTF (the last save's type), Excel chosen, a bare name typed.
    QTemporaryDir dir;
    SaveFileRequest request;
    request.folder = dir.path();
    request.fileName = QStringLiteral("outstanding.rtf");
    request.filters = exportFilters();
    // Type 2 should show as combo index 1, one below the type number, which the lambda asserts.
    request.fileType = 2;
    request.defaultSuffix = QStringLiteral("rtf");
    bool driven = false;
    // A zero-delay timer fires once the modal dialog's event loop runs, and drives the dialog from
    // inside it. An ASSERT in the lambda returns only from the lambda, so the driven flag shows
    // whether it got to the end.
    QTimer::singleShot(0, [&driven] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(types, nullptr);
        ASSERT_NE(name, nullptr);
        ASSERT_EQ(types->currentIndex(), 1);
        // Down moves the type list from RTF at index 1 to Excel at index 2.
        QTest::keyClick(types, Qt::Key_Down); // Excel Document
        ASSERT_EQ(types->currentIndex(), 2);
        name->setText(QStringLiteral("outstanding"));
        driven = true;
        QMetaObject::invokeMethod(dialog, "accept"); // as the Save button does
    });
    QtReportPrompts prompts;
    const auto choice = prompts.chooseSaveFile(nullptr, request);
    ASSERT_TRUE(driven);
    ASSERT_TRUE(choice);
    // The dialog's current type, not the type it opened on, decides both the returned type and the
    // extension added to the bare name.
    EXPECT_EQ(choice->fileType, 3);
    EXPECT_EQ(QFileInfo(choice->path).fileName(), QStringLiteral("outstanding.xlsx"));
}

TEST_F(ReportPreviewTest, SaveRefusesAFileInUse)
{
    const QString path = dir.filePath(QStringLiteral("open elsewhere.pdf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QProcess holder;
    // A Python child takes an exclusive flock on the file and holds it for 60 seconds.
    holder.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import fcntl,sys,time\nf=open(sys.argv[1],'r')\nfcntl.flock(f,fcntl.LOCK_EX)\ntime.sleep(60)"),
                  path});
    ASSERT_TRUE(holder.waitForStarted());
    // Waits up to 100 times 50 ms, five seconds, for the lock to be seen.
    for (int i = 0; i < 100 && !isFileInUse(path); ++i)
        QThread::msleep(50);
    prompts.choice = SaveFileChoice{path, 1};
    preview->save();
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("File In Use - nothing saved")});
    // A refused save leaves the old bytes in place and shows the one message.
    EXPECT_EQ(readAll(path), QByteArray("old"));
}

TEST_F(ReportPreviewTest, PrintsToTheChosenPrinterAndPageRange)
{
    prompts.printTo = dir.filePath(QStringLiteral("printed.pdf"));
    preview->action(QStringLiteral("Print"))->trigger();
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {prompts.printTo}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3"))));
    EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {prompts.printTo, QStringLiteral("-")}).contains(QStringLiteral("Event 4-12")));
    // The print job's document name is the report title.
    EXPECT_EQ(preview->printer().docName(), QStringLiteral("Playing History"));

    prompts.printTo = dir.filePath(QStringLiteral("pages2-3.pdf"));
    prompts.fromPage = 2;
    prompts.toPage = 3;
    preview->print();
    // A page range of 2 to 3 yields a 2-page PDF.
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {prompts.printTo}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));

    preview->action(QStringLiteral("PrintSetup"))->trigger();
    EXPECT_EQ(prompts.setups, 1);
}

TEST(ReportPreviewMail, BodyOfAUserWithoutNamesEndsWithOneBlank)
{
    // With names "Jane" and "Doe", the body ends with first name, a space, then last name.
    EXPECT_EQ(ReportPreview::emailBody(QStringLiteral("Jane"), QStringLiteral("Doe")),
              QStringLiteral("Please find enclosed report for \n\nRegards \nJane Doe"));
    // Empty names still leave the space between them after the last newline.
    EXPECT_TRUE(ReportPreview::emailBody(QString(), QString()).endsWith(QStringLiteral("Regards \n ")));
}

namespace {

// An xdg-email stand-in on the PATH that records its arguments, one per line.
class FakeXdgEmail {
public:
    // `alone`: nothing else on the PATH, so that no real xdg-email is found either.
    explicit FakeXdgEmail(const QString &folder, int exitCode = 0, const QString &says = {}, bool alone = false)
        : m_record(folder + QStringLiteral("/args")), m_path(qgetenv("PATH"))
    {
        QDir(folder).mkpath(QStringLiteral("bin"));
        QFile script(folder + QStringLiteral("/bin/xdg-email"));
        script.open(QIODevice::WriteOnly);
        // Each argument is written followed by byte 0x1e (octal 036) into the record file, and
        // `says` is echoed when given. The two-argument arg fills %1 and %2, then the next arg
        // fills %3, and printf's %s is untouched.
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\036' \"$a\"; done > '%1'\n%2exit %3\n")
                         .arg(m_record, says.isEmpty() ? QString() : QStringLiteral("echo '%1'\n").arg(says))
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        // Only the owner may run it, which the shell needs to start it from the PATH.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The fake's bin folder goes first on the PATH. With `alone` it is the whole PATH.
        qputenv("PATH", (folder + QStringLiteral("/bin") + (alone ? QString() : ':' + QString::fromUtf8(m_path))).toUtf8());
    }
    // Restores the PATH saved at construction so later tests find the real programs.
    ~FakeXdgEmail() { qputenv("PATH", m_path); }
    QStringList arguments() const
    {
        QStringList args = QString::fromUtf8(readAll(m_record)).split(QChar(0x1e));
        // The separator after the last argument leaves an empty final piece. If no record was
        // written, splitting gives one empty piece and the result is an empty list.
        args.removeLast();
        return args;
    }

private:
    QString m_record;
    QByteArray m_path;
};

} // namespace

TEST_F(ReportPreviewTest, EmailExportsAndHandsTheFileToTheMailProgram)
{
    FakeXdgEmail fake(dir.filePath(QStringLiteral("mailer")));
    XdgEmailClient client;
    ReportPreview withMail(preview->report(), settings, prompts, client);
    withMail.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&withMail));
    const QString path = dir.filePath(QStringLiteral("mailed.xlsx"));
    prompts.choice = SaveFileChoice{path, 3};
    // ToolButton1 is the email action.
    withMail.action(QStringLiteral("ToolButton1"))->trigger();

    ASSERT_EQ(prompts.requests.size(), 1);
    EXPECT_EQ(prompts.requests[0].fileName, QString()); // nothing saved before in this preview
    EXPECT_EQ(prompts.requests[0].folder, dir.path());
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('\n').toStdString();
    EXPECT_TRUE(readAll(path).startsWith("PK"));
    // The xlsx core properties carry the report title.
    const QString core = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("docProps/core.xml")});
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:title>Playing History</dc:title>")));
    // The subject is "TivraManager Report: " plus the report title, and the body uses the
    // settings' first and last names.
    EXPECT_EQ(fake.arguments(),
              (QStringList{"--utf8", "--subject", "TivraManager Report: Playing History", "--body",
                           "Please find enclosed report for \n\nRegards \nJane Doe", "--attach", path}));
    // The window is expected to be out of its maximized state after emailing.
    EXPECT_FALSE(withMail.isMaximized());
}

TEST_F(ReportPreviewTest, EmailWithoutAMailProgramSaysSo)
{
    struct Case {
        const char *what;
        bool installed;
        const char *logged; // the opener's own words go to the log, not to the user
    };
    const QList<Case> cases{{"no xdg-email", false, "xdg-email was not found"},
                            {"no mail program set up", true, "no method available for opening"}};
    const QString log = dir.filePath(QStringLiteral("TivraManager.log"));
    tivra::ui::setAppLogFilePath(log);
    for (const Case &c : cases) {
        const QString folder = dir.filePath(QString::fromLatin1(c.what));
        FakeXdgEmail fake(folder, 3,
                          QStringLiteral("xdg-email: no method available for opening 'mailto:?subject=TivraManager'"), true);
        if (!c.installed)
            QFile::remove(folder + QStringLiteral("/bin/xdg-email"));
        XdgEmailClient client;
        ReportPreview withMail(preview->report(), settings, prompts, client);
        prompts.messages.clear();
        prompts.choice = SaveFileChoice{folder + QStringLiteral("/report.pdf"), 1};
        withMail.emailReport();
        ASSERT_EQ(prompts.messages.size(), 1) << c.what;
        // Either failure gives the user the same words and the saved path in native separators,
        // while the opener's own words go to the log.
        EXPECT_EQ(prompts.messages[0], QStringLiteral("No e-mail program could be opened on this computer.\n"
                                                      "The report was saved as ") +
                                           QDir::toNativeSeparators(folder + QStringLiteral("/report.pdf")))
            << c.what;
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/report.pdf")));
        EXPECT_TRUE(QString::fromUtf8(readAll(log)).contains(QString::fromLatin1(c.logged))) << c.what;
    }
    // Clears the log path so later tests do not write into this temporary folder.
    tivra::ui::setAppLogFilePath(QString());
}

TEST_F(ReportPreviewTest, UsesTheProgramsPromptsAndMailProgramByDefault)
{
    // Program-wide defaults that a preview built without prompts or a mail client uses. They are
    // cleared right after so other tests do not see them.
    setReportPrompts(&prompts);
    setMailClient(&mail);
    ReportPreview plain(preview->report(), settings);
    const QString path = dir.filePath(QStringLiteral("default.rtf"));
    prompts.choice = SaveFileChoice{path, 2};
    plain.emailReport();
    setReportPrompts(nullptr);
    setMailClient(nullptr);
    ASSERT_EQ(mail.sent.size(), 1);
    EXPECT_EQ(mail.sent[0].attachments, QStringList{path});
    EXPECT_TRUE(mail.sent[0].to.isEmpty());
    EXPECT_EQ(mail.sent[0].subject, QStringLiteral("TivraManager Report: Playing History"));
    // The emailed RTF carries the report's own title and an empty subject.
    EXPECT_TRUE(readAll(path).contains("{\\title Playing History}{\\subject }"));
}
