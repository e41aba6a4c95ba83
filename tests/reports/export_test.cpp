/*
 * Checks saving a rendered report as PDF, RTF and XLSX, joining PDFs, and choosing a format. The
 * fixture writes a logo into a temporary folder, prepares the three-page history report from it,
 * and every test then exports that same RenderedReport with exportReport. The files are read back
 * with the command-line tools pdfinfo, pdftotext and unzip, through runTool, or with a small RTF
 * reader written here. Beyond content, the tests pin down how saving treats the target: a file
 * locked by another process is reported InUse and left alone, and a failed write keeps the old
 * file. Neither case may leave a dot-file in the folder.
 */
#include "reports/ReportFixtures.h"

#include "data/fb/WindowsText.h"
#include "reports/output/PdfOutput.h"
#include "reports/output/ReportExport.h"
#include "reports/output/RtfOutput.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace tivra::reports;
using namespace tivra::reports::test;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens with Truncate, so earlier content is replaced. A failed open stops the calling test.
void writeText(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QString pdfInfo(const QString &path, const QString &key)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    // pdfinfo prints one "Key: value" per line. The multiline anchors match a single line, and a
    // missing key gives an empty string.
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(key), QRegularExpression::MultilineOption);
    const auto m = re.match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The plain text of an RTF document: fails the test unless its groups balance
// and it is one group starting with \rtf1.
QString rtfText(const QByteArray &rtf)
{
    // A document must begin with the RTF group.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    QString text;
    int depth = 0;
    int skipDepth = 0; // inside a destination whose text is not document text
    // The text of these destinations (fonts, colours, document info, pictures, shapes, and any \*
    // group) is not document text, so it is skipped along with every nested group inside it.
    const QList<QByteArray> skipped{"fonttbl", "colortbl", "info", "pict", "*", "shp"};
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // Closing the group that started skipping ends it. Groups nested deeper close without
            // effect, because their depth differs.
            if (skipDepth == depth)
                skipDepth = 0;
            --depth;
            EXPECT_GE(depth, 0);
            // Reaching depth 0 must happen at the last non-blank byte, so the whole document is
            // one group.
            if (depth == 0)
                EXPECT_EQ(i, rtf.trimmed().size() - 1) << "text after the document's group";
        } else if (c == '\\') {
            qsizetype j = i + 1;
            // A \'hh escape decodes two hex digits as one code page byte. Setting i to the second
            // digit lets the loop's ++i step past it.
            if (j < rtf.size() && rtf[j] == '\'') {
                // A character of the document's code page, Windows-1252.
                if (!skipDepth)
                    text += tivra::data::fromWindows1252(QByteArray::fromHex(rtf.mid(j + 1, 2)));
                i = j + 2;
                continue;
            }
            if (j < rtf.size() && !std::isalpha(uchar(rtf[j]))) {
                if (rtf[j] == '*' && !skipDepth)
                    skipDepth = depth;
                else if (!skipDepth && (rtf[j] == '\\' || rtf[j] == '{' || rtf[j] == '}'))
                    text += QChar(rtf[j]);
                i = j;
                continue;
            }
            // A control word is letters followed by an optional signed number. One space after it
            // belongs to the word and is eaten.
            while (j < rtf.size() && std::isalpha(uchar(rtf[j])))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            while (k < rtf.size() && (rtf[k] == '-' || std::isdigit(uchar(rtf[k]))))
                ++k;
            const int number = rtf.mid(j, k - j).toInt();
            if (k < rtf.size() && rtf[k] == ' ')
                ++k;
            // Skipping starts at the depth of the group in which the destination word appears, so
            // the group's end stops it.
            if (skipped.contains(word) && !skipDepth)
                skipDepth = depth;
            if (!skipDepth) {
                if (word == "par" || word == "line")
                    text += '\n';
                if (word == "u") {
                    // One fallback character follows (\uc1): a plain one or
                    // a code page character.
                    text += QChar(ushort(short(number)));
                    if (k + 1 < rtf.size() && rtf[k] == '\\' && rtf[k + 1] == '\'')
                        k += 4;
                    else if (k < rtf.size())
                        ++k;
                }
            }
            // k is already past the word, its number and its delimiter, and the loop's ++i
            // continues from there.
            i = k - 1;
        } else if (!skipDepth && c != '\n' && c != '\r') {
            text += QChar(c);
        }
    }
    // Every opened group must close by the end of the document.
    EXPECT_EQ(depth, 0);
    return text;
}

// The cells of the first worksheet of an XLSX file, as "A1" -> text.
QMap<QString, QString> xlsxCells(const QString &path)
{
    const QString strings = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml")});
    const QString sheet = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    QStringList table;
    // Only shared strings that are a single plain <t> run are read, and only &amp; is unescaped.
    // The list index is the string's number in the table.
    const QRegularExpression si(QStringLiteral("<si><t[^>]*>([^<]*)</t></si>"));
    for (auto it = si.globalMatch(strings); it.hasNext();)
        table << it.next().captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QMap<QString, QString> cells;
    // Only cells of shared-string type are collected. An index outside the table yields an empty
    // string through value().
    const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"[^>]*t=\"s\"[^>]*><v>([0-9]+)</v></c>"));
    for (auto it = cell.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        cells.insert(m.captured(1), table.value(m.captured(2).toInt()));
    }
    return cells;
}

// Splits a cell reference such as "AB12" into row "12" and column "AB". Rows stay strings, so
// callers use toInt for ordering.
QString rowOf(const QString &ref) { return QString(ref).remove(QRegularExpression(QStringLiteral("^[A-Z]+"))); }
QString columnOf(const QString &ref) { return QString(ref).remove(QRegularExpression(QStringLiteral("[0-9]+$"))); }

class ReportExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The logo is written into the same folder that is passed to historyReport, so the report
        // finds its picture there.
        ASSERT_TRUE(writePicture(dir.filePath(QStringLiteral("rptLogo.png"))));
        rows = roundsOf({30, 45, 25, 12});
        Report report = historyReport(rows.get(), dir.path());
        // rendered is prepared once per test. rows stays a member because the report reads from it
        // through a pointer.
        rendered = report.prepare();
        ASSERT_EQ(rendered.pageCount(), 3);
    }
    // Lists the dot-files in the folder, meaning anything an export left behind next to its
    // target. Tests expect none.
    QStringList hiddenFiles() const
    {
        QStringList out;
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name.startsWith('.'))
                out << name;
        }
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<ListRowSource> rows;
    RenderedReport rendered;
    const DocumentInfo info{QStringLiteral("Slow Play Listing"),
                            QStringLiteral("Slow Play Listing - Gap/Late Swipe Outstanding Letters")};
};

} // namespace

TEST_F(ReportExportTest, PdfCarriesTitleSubjectPagesAndTexts)
{
    const QString path = dir.filePath(QStringLiteral("history.pdf"));
    // ok() is checked before inspecting the file, so a failed export stops the test rather than
    // reading a missing file.
    ASSERT_TRUE(exportReport(rendered, ExportFormat::Pdf, path, info).ok());
    EXPECT_EQ(pdfInfo(path, QStringLiteral("Title")), info.title);
    EXPECT_EQ(pdfInfo(path, QStringLiteral("Subject")), info.subject);
    EXPECT_EQ(pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_TRUE(pdfInfo(path, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")));
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (const char *expected : {"Playing History", "Golf Link:", "Member 2", "Event 4-12", "of 3", "Printed:",
                                 "12.12.2026 10:30", "Test Golf Club"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // "of 3" appears once per page, three times in all, which also shows that no page is
    // duplicated.
    EXPECT_EQ(text.count(QStringLiteral("of 3")), 3);
    // The environment variable only names a folder to copy the output into for inspection.
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(' ').toStdString();
    if (qEnvironmentVariableIsSet("TIVRA_KEEP_REPORT_OUTPUT"))
        QFile::copy(path, qEnvironmentVariable("TIVRA_KEEP_REPORT_OUTPUT") + QStringLiteral("/history.pdf"));
}

TEST_F(ReportExportTest, RtfPlacesEveryTextInAFrameOnItsPage)
{
    const QString path = dir.filePath(QStringLiteral("history.rtf"));
    ASSERT_TRUE(exportReport(rendered, ExportFormat::Rtf, path, info).ok());
    const QByteArray rtf = readAll(path);
    const QString text = rtfText(rtf);
    for (const char *expected : {"Playing History", "Golf Link:", "Member 2", "Event 4-12", "of 3", "Test Golf Club"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // Pages are separate sections: three pages need two \sect breaks, with none after the last.
    EXPECT_EQ(rtf.count("\\sect\n"), 2); // three pages, one section each
    // The picture is saved in the PDF fixture as a PNG but embedded in the RTF as JPEG, once for
    // each page it appears on.
    EXPECT_EQ(rtf.count("\\pict\\jpegblip"), 3); // the logo on every page
    EXPECT_TRUE(rtf.contains("{\\title Slow Play Listing}"));
    EXPECT_TRUE(rtf.contains("\\posx567\\posy")); // left margin 10 mm
    EXPECT_TRUE(rtf.contains("{\\sn fillColor}{\\sv 12632256}")); // the silver heading bar
    if (qEnvironmentVariableIsSet("TIVRA_KEEP_REPORT_OUTPUT"))
        QFile::copy(path, qEnvironmentVariable("TIVRA_KEEP_REPORT_OUTPUT") + QStringLiteral("/history.rtf"));
}

TEST(RtfOutput, EscapesSpecialAndNonAsciiCharacters)
{
    // A one-item report built by hand, to test only the escaping of the RTF writer.
    RenderedReport report;
    PageItem item;
    item.text = QStringLiteral("a\\b {c} Müller – 5€");
    item.rect = QRectF(10, 10, 50, 5);
    item.font = reportFont();
    report.pages.append(RenderedPage{{item}});
    // Backslash, braces and characters outside ASCII must round-trip through rtfDocument and
    // rtfText unchanged.
    EXPECT_TRUE(rtfText(rtfDocument(report, {})).contains(item.text));
}

TEST_F(ReportExportTest, XlsxIsAWorkbookWithTextsInRowsAndColumns)
{
    const QString path = dir.filePath(QStringLiteral("history.xlsx"));
    ASSERT_TRUE(exportReport(rendered, ExportFormat::Xlsx, path, info).ok());
    int code = -1;
    // unzip -l lists the archive; a zero exit code shows that the file is a valid zip.
    const QString listing = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), path}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(listing.contains(QStringLiteral("xl/workbook.xml")));
    EXPECT_TRUE(listing.contains(QStringLiteral("xl/media/image1.png")));
    const QString core = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("docProps/core.xml")});
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:title>Slow Play Listing</dc:title>")));
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:subject>") + info.subject));

    const QMap<QString, QString> cells = xlsxCells(path);
    // key() returns the first cell holding the text, so each of these names a cell reference such
    // as "B4".
    const QString date = cells.key(QStringLiteral("Date"));
    const QString event = cells.key(QStringLiteral("Event"));
    const QString firstRound = cells.key(QStringLiteral("Event 1-1"));
    const QString lastRound = cells.key(QStringLiteral("Event 4-12"));
    ASSERT_FALSE(date.isEmpty());
    ASSERT_FALSE(firstRound.isEmpty());
    ASSERT_FALSE(lastRound.isEmpty());
    EXPECT_EQ(rowOf(date), rowOf(event));             // one heading row
    EXPECT_NE(columnOf(date), columnOf(event));       // in separate columns
    EXPECT_EQ(columnOf(event), columnOf(firstRound)); // values under their heading
    EXPECT_EQ(columnOf(firstRound), columnOf(lastRound));
    EXPECT_LT(rowOf(firstRound).toInt(), rowOf(lastRound).toInt());
    // The page-count text shows up three times, once for each page's footer as laid into the
    // sheet.
    EXPECT_EQ(std::count(cells.cbegin(), cells.cend(), QStringLiteral("of 3")), 3);
    if (qEnvironmentVariableIsSet("TIVRA_KEEP_REPORT_OUTPUT"))
        QFile::copy(path, qEnvironmentVariable("TIVRA_KEEP_REPORT_OUTPUT") + QStringLiteral("/history.xlsx"));
}

// The club's text is Windows text: a member's name, an event and the
// document's title typed with a typographic apostrophe, a dash and the euro
// sign come out as typed in every format a report is saved in.
TEST(ReportExport, WindowsTextComesOutAsTypedInEveryFormat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writePicture(dir.filePath(QStringLiteral("rptLogo.png"))));
    // The apostrophe, dash, euro sign and curly quotes used here all lie outside Latin-1 but have
    // Windows-1252 bytes.
    const QString name = QStringLiteral("O\u2019Brien");
    const QString event = QStringLiteral("Sat \u2013 \u20ac5 \u201cStableford\u201d");
    ListRowSource rows({QStringLiteral("GOLFLINK"), QStringLiteral("FIRSTNAME"), QStringLiteral("EVENTDATE"),
                        QStringLiteral("IEVENT"), QStringLiteral("GROUPGAP")},
                       {{QStringLiteral("1001"), name, QDate(2026, 11, 28), event, 7}});
    Report report = historyReport(&rows, dir.path());
    const RenderedReport rendered = report.prepare();
    // The title carries the same characters, so document properties are tested as well as page
    // text.
    const DocumentInfo info{QStringLiteral("O\u2019Brien\u2019s rounds \u2013 \u20ac5"), QStringLiteral("Playing History")};

    const struct
    {
        const char *name;
        ExportFormat format;
        const char *file;
    } cases[] = {
        {"PDF", ExportFormat::Pdf, "club.pdf"},
        {"RTF", ExportFormat::Rtf, "club.rtf"},
        {"XLSX", ExportFormat::Xlsx, "club.xlsx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(exportReport(rendered, c.format, path, info).ok());
        QString text;
        QString title;
        switch (c.format) {
        case ExportFormat::Pdf:
            text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
            title = pdfInfo(path, QStringLiteral("Title"));
            break;
        case ExportFormat::Rtf: {
            const QByteArray rtf = readAll(path);
            text = rtfText(rtf);
            // A reader that skips the Unicode escapes reads the code page's character, not '?'.
            EXPECT_TRUE(rtf.contains("O\\u8217\\'92Brien")) << rtf.toStdString();
            EXPECT_TRUE(rtf.contains("Sat \\u8211\\'96 \\u8364\\'80" "5"));
            const qsizetype at = rtf.indexOf("{\\title ");
            // "{\title " is 8 bytes long. The text up to the next brace is wrapped in a fresh RTF
            // group so that rtfText decodes its escapes; inside info it would be skipped.
            title = rtfText("{\\rtf1 " + rtf.mid(at + 8, rtf.indexOf('}', at) - at - 8) + "}");
            break;
        }
        default:
            // For XLSX, all cell texts are joined with line breaks, so a name or event must be
            // found in some single cell.
            text = QStringList(xlsxCells(path).values()).join(QLatin1Char('\n'));
            // The title is taken from between the dc:title tags of the package's core properties.
            title = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("docProps/core.xml")})
                        .section(QStringLiteral("<dc:title>"), 1)
                        .section(QStringLiteral("</dc:title>"), 0, 0);
            break;
        }
        EXPECT_TRUE(text.contains(name)) << text.toStdString();
        EXPECT_TRUE(text.contains(event)) << text.toStdString();
        EXPECT_EQ(title.toStdString(), info.title.toStdString());
        if (qEnvironmentVariableIsSet("TIVRA_KEEP_REPORT_OUTPUT"))
            QFile::copy(path, qEnvironmentVariable("TIVRA_KEEP_REPORT_OUTPUT") + QLatin1Char('/') + QString::fromLatin1(c.file));
    }
}

TEST(XlsxOutput, TextsFallingInOneCellAreJoinedNotLost)
{
    // Texts whose left edges and tops lie within the writer's tolerances
    // share a cell: the cell holds them all, in the order they were drawn.
    auto text = [](const QString &s, double left, double top) {
        PageItem item;
        item.text = s;
        item.rect = QRectF(left, top, 30, 5);
        item.font = reportFont();
        return item;
    };
    RenderedReport report;
    // SMITH and John differ by 1 mm across and 0.5 mm down, and Late Swipe and Warned by 1.5 mm
    // and 0.8 mm. Gap is 50 mm right of SMITH, and Late Swipe 20 mm lower.
    report.pages.append(RenderedPage{{text(QStringLiteral("SMITH"), 10, 10), text(QStringLiteral("John"), 11, 10.5),
                                      text(QStringLiteral("Gap"), 60, 10), text(QStringLiteral("Late Swipe"), 60, 30),
                                      text(QStringLiteral("Warned"), 61.5, 30.8)}});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("joined.xlsx"));
    ASSERT_TRUE(exportReport(report, ExportFormat::Xlsx, path, {}).ok());

    const QMap<QString, QString> cells = xlsxCells(path);
    // Texts in one cell are joined with a space, in the order they were drawn.
    EXPECT_EQ(cells.value(QStringLiteral("A1")).toStdString(), "SMITH John");
    EXPECT_EQ(cells.value(QStringLiteral("B1")).toStdString(), "Gap");
    EXPECT_EQ(cells.value(QStringLiteral("B2")).toStdString(), "Late Swipe Warned");
    // Exactly three cells: nothing was dropped, and no joined text also kept a cell of its own.
    EXPECT_EQ(cells.size(), 3) << QStringList(cells.keys()).join(' ').toStdString();
}

TEST_F(ReportExportTest, SavingTwiceReplacesTheFile)
{
    const QString path = dir.filePath(QStringLiteral("again.pdf"));
    ASSERT_TRUE(exportReport(rendered, ExportFormat::Pdf, path, info).ok());
    // A second export to the same path, in another format, replaces the first file's bytes
    // entirely.
    ASSERT_TRUE(exportReport(rendered, ExportFormat::Rtf, path, info).ok());
    EXPECT_TRUE(readAll(path).startsWith("{\\rtf1"));
    EXPECT_TRUE(hiddenFiles().isEmpty());
}

TEST_F(ReportExportTest, AFileHeldOpenElsewhereIsLeftUntouched)
{
    struct Holder {
        const char *how;
        QString program;
        QStringList args;
    };
    const QString path = dir.filePath(QStringLiteral("held.pdf"));
    // Two kinds of lock, each held for 60 seconds by a child process: a whole-file flock and a
    // POSIX record lock taken through lockf.
    const QList<Holder> holders{
        {"flock", QStringLiteral("/usr/bin/python3"),
         {QStringLiteral("-c"),
          QStringLiteral("import fcntl,sys,time\nf=open(sys.argv[1],'r')\nfcntl.flock(f,fcntl.LOCK_EX)\ntime.sleep(60)"),
          path}},
        {"fcntl", QStringLiteral("/usr/bin/python3"),
         {QStringLiteral("-c"),
          QStringLiteral("import fcntl,sys,time\nf=open(sys.argv[1],'r+')\nfcntl.lockf(f,fcntl.LOCK_EX)\ntime.sleep(60)"),
          path}},
    };
    for (const Holder &holder : holders) {
        // The file is rewritten before each holder, so the content check below starts from the
        // same known bytes.
        writeText(path, "someone else's");
        EXPECT_FALSE(isFileInUse(path)) << holder.how;
        QProcess other;
        other.start(holder.program, holder.args);
        ASSERT_TRUE(other.waitForStarted()) << holder.how;
        // Polls for up to 100 × 50 ms = 5 s until the child holds its lock, since starting the
        // process does not mean the lock is taken yet.
        for (int i = 0; i < 100 && !isFileInUse(path); ++i)
            QThread::msleep(50);
        EXPECT_TRUE(isFileInUse(path)) << holder.how;
        // Each of the three formats must refuse the locked path with InUse instead of Failed or a
        // success.
        for (const ExportFormat format : {ExportFormat::Pdf, ExportFormat::Rtf, ExportFormat::Xlsx}) {
            const ExportResult result = exportReport(rendered, format, path, info);
            EXPECT_EQ(result.status, ExportResult::Status::InUse) << holder.how;
        }
        EXPECT_EQ(readAll(path), QByteArray("someone else's")) << holder.how;
        other.kill();
        other.waitForFinished();
        // Once the holder is killed and reaped, its lock is gone and the path reads as free again.
        EXPECT_FALSE(isFileInUse(path)) << holder.how;
    }
    // A path that does not exist is not in use, so saving to a new file is allowed.
    EXPECT_FALSE(isFileInUse(dir.filePath(QStringLiteral("no such file.pdf"))));
    // A folder cannot be replaced by a file, so isFileInUse reports it as in use.
    EXPECT_TRUE(isFileInUse(dir.path())) << "a folder cannot be written as a file";
    EXPECT_TRUE(hiddenFiles().isEmpty());
}

TEST_F(ReportExportTest, AFailedWriteLeavesTheOldFileAndNoPartialOne)
{
    const QString path = dir.filePath(QStringLiteral("kept.out"));
    // Files may grow to 8 KiB only: every format needs more for three pages with pictures.
    struct rlimit old {};
    // The current limits are saved so they can be restored right after each export.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, writing past the limit makes the write fail with an error instead of
    // ending the test process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    for (const ExportFormat format : {ExportFormat::Pdf, ExportFormat::Rtf, ExportFormat::Xlsx}) {
        writeText(path, "the old report");
        struct rlimit small = old;
        // Only the soft limit is lowered, to 8192 bytes, so it can be raised back to the saved
        // value without privilege.
        small.rlim_cur = 8192;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const ExportResult result = exportReport(rendered, format, path, info);
        // The limit is lifted before any assertion, so test output and the next writeText are not
        // cut short.
        setrlimit(RLIMIT_FSIZE, &old);
        // A write that runs out of room must end as Failed with a message, not as InUse or
        // success.
        EXPECT_EQ(result.status, ExportResult::Status::Failed) << exportSuffix(format).toStdString();
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(readAll(path), QByteArray("the old report")) << exportSuffix(format).toStdString();
        EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(' ').toStdString();
    }
    // Puts back whatever SIGXFSZ handler was set before the test.
    std::signal(SIGXFSZ, oldSignal);
}

TEST(ExportFormats, TheChosenFileTypeDecides)
{
    // File types 1, 2 and 3 choose PDF, RTF and XLSX, and any other number, 0 and 7 among them,
    // falls back to PDF.
    EXPECT_EQ(exportFormatForType(1), ExportFormat::Pdf);
    EXPECT_EQ(exportFormatForType(2), ExportFormat::Rtf);
    EXPECT_EQ(exportFormatForType(3), ExportFormat::Xlsx);
    EXPECT_EQ(exportFormatForType(0), ExportFormat::Pdf);
    EXPECT_EQ(exportFormatForType(7), ExportFormat::Pdf);
    // The filter lists the three formats in the same order as types 1 to 3.
    EXPECT_EQ(exportFilter(), QStringLiteral("Acrobat Documents (*.pdf);;Word Document (*.rtf);;Excel Document (*.xlsx)"));
}

TEST_F(ReportExportTest, PdfFilesJoinInOrder)
{
    const QString first = dir.filePath(QStringLiteral("a.pdf"));
    const QString second = dir.filePath(QStringLiteral("b.pdf"));
    ASSERT_TRUE(exportReport(rendered, ExportFormat::Pdf, first, info).ok());
    Report empty = historyReport(nullptr);
    // The page header's first item is relabelled so that the joined file's last page can be told
    // apart from the first report's pages.
    empty.pageHeader->items[0].text = QStringLiteral("Second Report");
    ASSERT_TRUE(exportReport(empty.prepare(), ExportFormat::Pdf, second, info).ok());

    const QString joined = dir.filePath(QStringLiteral("Monthly.pdf"));
    QString error;
    // The history report's three pages followed by the empty report's one page give four pages in
    // all.
    ASSERT_TRUE(joinPdfFiles({first, second}, joined, &error)) << error.toStdString();
    EXPECT_EQ(pdfInfo(joined, QStringLiteral("Pages")), QStringLiteral("4"));
    // -f 4 starts extraction at page four, so only the second report's page is read.
    const QString lastPage = runTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-f"), QStringLiteral("4"), joined, QStringLiteral("-")});
    EXPECT_TRUE(lastPage.contains(QStringLiteral("Second Report")));

    const QString broken = dir.filePath(QStringLiteral("broken.pdf"));
    writeText(broken, "not a pdf");
    const QString none = dir.filePath(QStringLiteral("none.pdf"));
    // One input that is not a PDF fails the whole join, with an error message set.
    EXPECT_FALSE(joinPdfFiles({first, broken}, none, &error));
    EXPECT_FALSE(error.isEmpty());
    // A failed join creates no output file and leaves no dot-file behind.
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_TRUE(hiddenFiles().isEmpty());
}
