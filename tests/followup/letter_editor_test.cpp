// The letter template editor on a real club database: what each way of
// closing leaves in the club row, and what the broadcast gets back out.
#include "app/StoreTestSupport.h"
#include "followup/letters/LetterPictures.h"
#include "followup/letters/LetterTemplates.h"
#include "followup/letters/TfrmLetterEdit.h"
#include "support/PictureFixtures.h"
#include "support/ScriptedPresenter.h"

#include <QBuffer>
#include <QLabel>
#include <QRandomGenerator>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <QGuiApplication>
#include <QMimeData>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tivra;
using followup::LetterTemplates;
using followup::TfrmLetterEdit;
using test::store::ClubDatabase;

namespace {

struct Stored {
    QByteArray gap, ls;
    QString caption;
};

Stored stored(const ClubDatabase& db)
{
    return {db.scalar(QStringLiteral("SELECT GAPLETTER FROM CUSTID WHERE ID=1")).toByteArray(),
            db.scalar(QStringLiteral("SELECT LSLETTER FROM CUSTID WHERE ID=1")).toByteArray(),
            db.scalar(QStringLiteral("SELECT GRAPHCAPTION FROM CUSTID WHERE ID=1")).toString()};
}

class LetterEditor : public ::testing::Test {
protected:
    // Making a club database takes seconds: one for the suite, its letter
    // columns emptied before each test.
    static void SetUpTestSuite() { shared = new ClubDatabase; }
    static void TearDownTestSuite() { delete shared; }

    void SetUp() override
    {
        db.exec(QStringLiteral("UPDATE CUSTID SET GAPLETTER=NULL, LSLETTER=NULL, GRAPHCAPTION=NULL WHERE ID=1"));
        db.configure(connection);
        connection.connect();
    }
    void TearDown() override { connection.disconnect(); }

    // Opens the window, types into all three texts, closes it as asked.
    QPointer<TfrmLetterEdit> typeAndClose(bool readOnly, const std::function<void(TfrmLetterEdit&)>& closeHow)
    {
        auto* w = new TfrmLetterEdit(connection, readOnly);
        w->show();
        QPointer<TfrmLetterEdit> guard(w);
        w->RichViewEditGap->setPlainText(QStringLiteral("Dear #FirstName#, you took #GapMinutes# minutes."));
        w->RichViewEditLS->setPlainText(QStringLiteral("Dear #firstname#, please swipe."));
        w->EditCaption->setText(QStringLiteral("Your group at <b>#GroupStart#</b>"));
        closeHow(*w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard;
    }

    // Opens the window, types "Dear #FirstName#, " into a letter (the gap
    // letter unless told) and pastes what the clipboard then holds after it.
    TfrmLetterEdit* pastedAfterTyping(QMimeData* clipboard,
                                      followup::LetterTextEdit* TfrmLetterEdit::*letter = &TfrmLetterEdit::RichViewEditGap)
    {
        auto* w = new TfrmLetterEdit(connection, false);
        w->show();
        followup::LetterTextEdit* editor = w->*letter;
        editor->setPlainText(QStringLiteral("Dear #FirstName#, "));
        editor->moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setMimeData(clipboard);
        editor->paste();
        return w;
    }

    static ClubDatabase* shared;
    ClubDatabase& db = *shared;
    data::Connection connection;
    test::ScriptedPresenter presenter;
};

ClubDatabase* LetterEditor::shared = nullptr;

TEST_F(LetterEditor, SaveStoresAllThreeAndTheBroadcastGetsTheFieldsBack)
{
    auto w = typeAndClose(false, [](TfrmLetterEdit& w) { w.BtnSave->click(); });
    EXPECT_TRUE(w.isNull()) << "the window closes";
    const Stored s = stored(db);
    EXPECT_TRUE(s.gap.startsWith("<!DOCTYPE")) << s.gap.left(40).constData();
    EXPECT_TRUE(s.ls.contains("#firstname#"));
    EXPECT_EQ(s.caption, QStringLiteral("Your group at <b>#GroupStart#</b>"));

    // Reopened, the letter reads as typed; exported, the fields are plain text
    // in the body, under the editor's default font.
    TfrmLetterEdit again(connection, false);
    EXPECT_EQ(again.RichViewEditGap->toPlainText(), QStringLiteral("Dear #FirstName#, you took #GapMinutes# minutes."));
    const QString body = LetterTemplates::exportBody(LetterTemplates::decode(s.gap));
    EXPECT_TRUE(body.contains(QStringLiteral("#FirstName#"))) << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("<body"), Qt::CaseInsensitive));
    EXPECT_FALSE(body.contains(QStringLiteral("<head"), Qt::CaseInsensitive));
    EXPECT_TRUE(body.contains(QStringLiteral("font-family:'Tahoma'"))) << body.toStdString();
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(LetterEditor, CancelEscapeAndCloseBoxStoreNothing)
{
    db.exec(QStringLiteral("UPDATE CUSTID SET GRAPHCAPTION='kept' WHERE ID=1"));
    const Stored before = stored(db);
    const std::vector<std::pair<const char*, std::function<void(TfrmLetterEdit&)>>> ways = {
        {"Cancel", [](TfrmLetterEdit& w) { w.BtnCancel->click(); }},
        {"Escape", [](TfrmLetterEdit& w) { QTest::keyClick(w.RichViewEditGap, Qt::Key_Escape); }},
        {"close box", [](TfrmLetterEdit& w) { w.close(); }},
    };
    for (const auto& [name, how] : ways) {
        auto w = typeAndClose(false, how);
        EXPECT_TRUE(w.isNull()) << name;
        const Stored after = stored(db);
        EXPECT_EQ(after.gap, before.gap) << name;
        EXPECT_EQ(after.ls, before.ls) << name;
        EXPECT_EQ(after.caption, QStringLiteral("kept")) << name;
    }
}

TEST_F(LetterEditor, SaveSucceedsAfterAnotherConnectionChangedTheClubRow)
{
    auto* w = new TfrmLetterEdit(connection, false);
    QPointer<TfrmLetterEdit> guard(w);
    w->RichViewEditGap->setPlainText(QStringLiteral("typed while the preferences saved"));
    db.exec(QStringLiteral("UPDATE CUSTID SET TEEGAP=9 WHERE ID=1"));
    w->BtnSave->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(stored(db).gap.contains("typed while the preferences saved"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TEEGAP FROM CUSTID WHERE ID=1")).toInt(), 9);
}

TEST_F(LetterEditor, AFailedSaveKeepsTheWindowAndItsEdits)
{
    // Another attachment holds the row: the save meets a lock conflict.
    data::Connection other;
    db.configure(other);
    other.connect();
    {
        data::Transaction holder(other);
        data::Statement(holder, QStringLiteral("UPDATE CUSTID SET TEEGAP=3 WHERE ID=1")).execute();

        auto* w = new TfrmLetterEdit(connection, false);
        QPointer<TfrmLetterEdit> guard(w);
        w->RichViewEditGap->setPlainText(QStringLiteral("not lost"));
        presenter.answer(ui::mrOk);
        w->BtnSave->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(guard.isNull());
        EXPECT_EQ(w->RichViewEditGap->toPlainText(), QStringLiteral("not lost"));
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].type, ui::mtError);
        holder.rollback();

        w->BtnSave->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    }
    other.disconnect();
    EXPECT_TRUE(stored(db).gap.contains("not lost"));
}

TEST_F(LetterEditor, ManagerSeesTheLettersAndWritesNothing)
{
    db.exec(QStringLiteral("UPDATE CUSTID SET GRAPHCAPTION='kept' WHERE ID=1"));
    auto w = typeAndClose(true, [](TfrmLetterEdit& w) {
        EXPECT_FALSE(w.BtnSave->isEnabled());
        EXPECT_TRUE(w.RichViewEditGap->isReadOnly());
        EXPECT_TRUE(w.EditCaption->isReadOnly());
        w.bSave = true;  // even asked to save
        w.close();
    });
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(stored(db).caption, QStringLiteral("kept"));
    EXPECT_TRUE(stored(db).gap.isEmpty());
}

// What the editor makes of a stored letter: HTML, even HTML that shows
// nothing, is opened as HTML; bytes that are no HTML (an older
// installation's document) open an empty letter with a note and stay as
// they are.
TEST_F(LetterEditor, AStoredLetterOpensAsHtmlOrEmptyWithANoteAndStaysUntouched)
{
    struct Case {
        const char* what;
        QByteArray stored;
        bool note;
    };
    const Case cases[] = {
        {"an older installation's document", QByteArray("-8 1 3\x01\x02\x00rvf", 12), true},
        {"HTML that shows nothing", "<html><body><p align=\"center\"><br /></p></body></html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("UPDATE CUSTID SET GAPLETTER=:B WHERE ID=1"), {{QStringLiteral("B"), c.stored}});
        {
            TfrmLetterEdit w(connection, false);
            EXPECT_EQ(!w.NoteGap->isHidden(), c.note);
            EXPECT_TRUE(w.NoteLS->isHidden());
            if (!c.note)
                EXPECT_EQ(w.RichViewEditGap->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter)
                    << "the stored paragraph, as stored";
        }
        auto w = typeAndClose(false, [](TfrmLetterEdit& w) { w.BtnCancel->click(); });
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(stored(db).gap, c.stored);
    }
}

// A test picture: red left half, blue right half, so a picture that comes
// back can be told from any other.
QImage testPicture()
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

bool samePixels(const QImage& a, const QImage& b)
{
    return !a.isNull() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// The data: URL pictures of a letter's HTML, decoded.
QList<followup::LetterPicture> picturesIn(const QString& html)
{
    QList<followup::LetterPicture> found;
    static const QRegularExpression src(QStringLiteral("src=\"(data:[^\"]*)\""));
    auto it = src.globalMatch(html);
    while (it.hasNext())
        if (const auto p = followup::pictureOfDataUrl(it.next().captured(1)))
            found << *p;
    return found;
}

// Each way a picture reaches the letter: kept in the stored letter (and back
// on the screen when the window opens again), or left out with a box that
// names it. Never dropped without a word.
TEST_F(LetterEditor, APastedPictureIsKeptWithTheLetterOrRefusedWithAWord)
{
    QTemporaryDir dir;
    const QString logoPath = QDir(dir.path()).filePath(QStringLiteral("club logo & crest.png"));
    ASSERT_TRUE(testPicture().save(logoPath, "PNG"));
    QFile logoFile(logoPath);
    ASSERT_TRUE(logoFile.open(QIODevice::ReadOnly));
    const QByteArray logoBytes = logoFile.readAll();
    const QString logoUrl = QUrl::fromLocalFile(logoPath).toString().toHtmlEscaped();
    const QString web = QStringLiteral("https://example.test/logo.png");
    const QString missing = QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("gone.png"))).toString();
    const QString notAPicture =
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("this is no picture").toBase64());

    // Pasted HTML whose one picture has that source.
    const auto htmlNaming = [](const QString& source) {
        return [source] {
            auto* m = new QMimeData;
            m->setHtml(QStringLiteral("<p><b>Dear #FirstName#</b><img src=\"%1\"></p>").arg(source));
            return m;
        };
    };
    struct Case {
        const char* what;
        std::function<QMimeData*()> pasted;
        bool kept;
        QByteArray bytes;  // kept: the stored bytes, when they are the file's own
        QString refused;   // not kept: what the box names
    };
    const std::vector<Case> cases = {
        {"a picture from the clipboard",
         [] {
             auto* m = new QMimeData;
             m->setImageData(testPicture());
             return m;
         },
         true, {}, {}},
        {"HTML naming a picture file on this computer",
         [&] {
             auto* m = new QMimeData;
             m->setHtml(QStringLiteral("<p><b>Dear #FirstName#</b> <img src=\"%1\"></p>").arg(logoUrl));
             return m;
         },
         true, logoBytes, {}},
        {"a picture file pasted",
         [&] {
             auto* m = new QMimeData;
             m->setUrls({QUrl::fromLocalFile(logoPath)});
             return m;
         },
         true, logoBytes, {}},
        {"a picture copied in a browser: the picture besides HTML naming it on the web",
         [&] {
             auto* m = new QMimeData;
             m->setHtml(QStringLiteral("<img src=\"%1\">").arg(web));
             m->setImageData(testPicture());
             return m;
         },
         true, {}, {}},
        {"HTML naming a picture on the web", htmlNaming(web), false, {}, web},
        {"HTML with a data: picture whose bytes are no picture", htmlNaming(notAPicture), false, {}, notAPicture},
        {"HTML naming a picture file that is not there", htmlNaming(missing), false, {}, missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        presenter.shown.clear();
        presenter.answer(ui::mrOk);
        TfrmLetterEdit* w = pastedAfterTyping(c.pasted());
        QPointer<TfrmLetterEdit> guard(w);
        w->BtnSave->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(guard.isNull());
        const QString storedHtml = QString::fromUtf8(stored(db).gap);
        EXPECT_TRUE(storedHtml.contains(QStringLiteral("#FirstName#")));

        const QList<followup::LetterPicture> pictures = picturesIn(storedHtml);
        if (!c.kept) {
            EXPECT_TRUE(pictures.isEmpty());
            EXPECT_FALSE(storedHtml.contains(QStringLiteral("<img"), Qt::CaseInsensitive));
            EXPECT_TRUE(storedHtml.contains(QStringLiteral("font-weight"))) << "the pasted text keeps its formatting";
            ASSERT_EQ(presenter.shown.size(), 1u) << "one word for the picture left out";
            EXPECT_EQ(presenter.shown[0].caption, QStringLiteral("Broadcast Letters"));
            EXPECT_EQ(presenter.shown[0].type, ui::mtWarning);
            EXPECT_TRUE(presenter.shown[0].lines.contains(c.refused)) << presenter.shown[0].text().toStdString();
            continue;
        }
        EXPECT_TRUE(presenter.shown.empty()) << presenter.shown[0].text().toStdString();
        ASSERT_EQ(pictures.size(), 1) << storedHtml.left(400).toStdString();
        EXPECT_TRUE(samePixels(QImage::fromData(pictures[0].bytes), testPicture()));
        if (!c.bytes.isEmpty()) {
            EXPECT_EQ(pictures[0].bytes, c.bytes) << "the file's own bytes";
            EXPECT_EQ(pictures[0].mimeType, QStringLiteral("image/png"));
        }

        // Opened again, the picture is on the screen: its red and blue halves.
        TfrmLetterEdit again(connection, false);
        again.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        const QImage shot = again.RichViewEditGap->viewport()->grab().toImage();
        int red = 0, blue = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb px = shot.pixel(x, y);
                red += px == qRgb(255, 0, 0);
                blue += px == qRgb(0, 0, 255);
            }
        EXPECT_GE(red, 600) << "the picture is shown";
        EXPECT_GE(blue, 600);
        EXPECT_EQ(picturesIn(again.texts().gapLetter).size(), 1) << "and saved again with the letter";
    }
}

// Random pixels: a picture that compresses no better than a photo.
QImage noisePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(31);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

QString writtenFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(dir.path()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// The clipboard after "Copy" on files in the file manager.
QMimeData* copiedFiles(const QStringList& paths)
{
    auto* m = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    m->setUrls(urls);
    return m;
}

QMimeData* copiedFile(const QString& path)
{
    return copiedFiles({path});
}

// The clipboard after copying a picture in a program: its bytes in each
// format the program offers, and its pixels when offered.
QMimeData* copiedPicture(const QList<std::pair<const char*, QByteArray>>& formats, const QImage& pixels = {})
{
    auto* m = new QMimeData;
    for (const auto& [type, bytes] : formats)
        m->setData(QLatin1String(type), bytes);
    if (!pixels.isNull())
        m->setImageData(pixels);
    return m;
}

QMimeData* copiedBytes(const char* type, const QByteArray& bytes)
{
    return copiedPicture({{type, bytes}});
}

// The clipboard after copying a paragraph of a web page or a document: the
// text, then a picture that source names.
QMimeData* copiedHtml(const QString& text, const QString& source)
{
    auto* m = new QMimeData;
    m->setHtml(QStringLiteral("<p>%1 <img src=\"%2\"></p>").arg(text, source.toHtmlEscaped()));
    return m;
}

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

// A camera's photo, a phone's photo of 48 megapixels and a 20 MB picture,
// pasted each way a picture comes in: each keeps its own format, fitted to
// the letter's 545 pixels, and the letter stays far below what a mail may
// carry.
TEST_F(LetterEditor, APastedPhotoKeepsItsFormatAndFitsTheLetter)
{
    QTemporaryDir dir;
    const QByteArray photo = test::encodedPicture(noisePicture(2400, 1600), "JPEG", 90);
    ASSERT_GE(photo.size(), 3'000'000);
    const QString photoPath = writtenFile(dir, QStringLiteral("IMG_0412.JPG"), photo);
    const QByteArray poster = test::encodedPicture(noisePicture(2900, 2300), "PNG");
    ASSERT_GE(poster.size(), 20'000'000);
    const QString posterPath = writtenFile(dir, QStringLiteral("poster.png"), poster);
    // 8064 x 6048 takes 190 MB as pixels: more than the image reader reads whole.
    const QByteArray phone = test::encodedPicture(test::photoPicture(8064, 6048), "JPEG", 92);
    ASSERT_TRUE(QImage::fromData(phone).isNull()) << "the photo is beyond a plain read";
    const QString phonePath = writtenFile(dir, QStringLiteral("PXL_20250301_081512.jpg"), phone);

    struct Case {
        const char* what;
        std::function<QMimeData*()> pasted;
        QString mimeType;
        QSize original;
    };
    const std::vector<Case> cases = {
        {"the photo file pasted",
         [&] { return copiedFile(photoPath); },
         QStringLiteral("image/jpeg"), {2400, 1600}},
        {"the photo's JPEG bytes on the clipboard",
         [&] { return copiedBytes("image/jpeg", photo); },
         QStringLiteral("image/jpeg"), {2400, 1600}},
        {"the photo's pixels on the clipboard",
         [&] {
             auto* m = new QMimeData;
             m->setImageData(QImage::fromData(photo));
             return m;
         },
         QStringLiteral("image/jpeg"), {2400, 1600}},
        {"HTML naming the photo file",
         [&] { return copiedHtml(QStringLiteral("Our new green:"), fileUrl(photoPath)); },
         QStringLiteral("image/jpeg"), {2400, 1600}},
        {"a 20 MB picture file pasted",
         [&] { return copiedFile(posterPath); },
         QStringLiteral("image/png"), {2900, 2300}},
        {"a 48-megapixel phone photo file pasted",
         [&] { return copiedFile(phonePath); },
         QStringLiteral("image/jpeg"), {8064, 6048}},
        {"the 48-megapixel photo's JPEG bytes on the clipboard",
         [&] { return copiedBytes("image/jpeg", phone); },
         QStringLiteral("image/jpeg"), {8064, 6048}},
        {"HTML naming the 48-megapixel photo file",
         [&] { return copiedHtml(QStringLiteral("The new bunker:"), fileUrl(phonePath)); },
         QStringLiteral("image/jpeg"), {8064, 6048}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        presenter.shown.clear();
        TfrmLetterEdit* w = pastedAfterTyping(c.pasted());
        QPointer<TfrmLetterEdit> guard(w);
        if (const QString shots = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !shots.isEmpty()) {
            const auto name = [&] {
                if (&c == &cases[0])
                    return QStringLiteral("letter-editor-photo.png");
                if (c.original.width() == 8064)
                    return QStringLiteral("letter-editor-phone-photo-%1.png").arg(&c - &cases[0]);
                return QString();
            }();
            if (!name.isEmpty()) {
                QCoreApplication::processEvents();
                w->grab().save(QDir(shots).filePath(name));
            }
        }
        w->BtnSave->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(guard.isNull()) << "saved and closed";
        EXPECT_TRUE(presenter.shown.empty()) << presenter.shown[0].text().toStdString();

        const QByteArray storedBytes = stored(db).gap;
        EXPECT_LT(storedBytes.size(), 1'000'000);
        const QList<followup::LetterPicture> pictures = picturesIn(QString::fromUtf8(storedBytes));
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_EQ(pictures[0].mimeType, c.mimeType);
        const QImage kept = QImage::fromData(pictures[0].bytes);
        EXPECT_EQ(kept.width(), 545);
        EXPECT_NEAR(kept.height(), 545.0 * c.original.height() / c.original.width(), 1.0);
        if (c.original.width() == 8064)
            EXPECT_TRUE(test::showsPhotoPicture(kept)) << "the whole photo, in its colours";
    }
}

// A picture pasted as it is to be seen - no wider than the letter, upright -
// goes into the letter as its own bytes, however the clipboard offers it. A
// program that copies a picture from its file offers the file's bytes
// besides conversions to other formats: the bytes kept are the file's.
TEST_F(LetterEditor, APastedPictureKeepsItsOwnBytes)
{
    QTemporaryDir dir;
    const QImage photo = noisePicture(500, 375);
    const QByteArray photoJpeg = test::encodedPicture(photo, "JPEG", 88);
    // A drawing: flat colours and sharp edges, which a JPEG would blur.
    QImage drawing(300, 200, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    for (int y = 40; y < 160; ++y)
        for (int x = 30; x < 270; ++x)
            drawing.setPixel(x, y, (x / 20 + y / 20) % 2 ? qRgb(0, 100, 0) : qRgb(250, 210, 0));
    const QByteArray drawingPng = test::encodedPicture(drawing, "PNG");
    const QByteArray widest = test::encodedPicture(noisePicture(545, 300), "JPEG", 90);
    const QString widestPath = writtenFile(dir, QStringLiteral("clubhouse.jpg"), widest);
    const QByteArray widestPng = test::encodedPicture(noisePicture(545, 120), "PNG");

    // What a program offers for one picture: its own bytes and conversions.
    const auto offering = [](const QList<std::pair<const char*, QByteArray>>& formats, const QImage& pixels) {
        return [=] { return copiedPicture(formats, pixels); };
    };
    struct Case {
        const char* what;
        std::function<QMimeData*()> pasted;
        QByteArray own;
        QString mimeType;
    };
    const std::vector<Case> cases = {
        {"a JPEG exactly as wide as the letter, pasted as a file",
         [&] { return copiedFile(widestPath); }, widest, QStringLiteral("image/jpeg")},
        {"a PNG exactly as wide as the letter, its bytes on the clipboard",
         offering({{"image/png", widestPng}}, {}), widestPng, QStringLiteral("image/png")},
        {"a photo's JPEG besides a PNG and the pixels made from it",
         offering({{"image/png", test::encodedPicture(QImage::fromData(photoJpeg), "PNG")}, {"image/jpeg", photoJpeg}},
                  QImage::fromData(photoJpeg)),
         photoJpeg, QStringLiteral("image/jpeg")},
        {"a photo's JPEG besides the pixels made from it",
         offering({{"image/jpeg", photoJpeg}}, QImage::fromData(photoJpeg)), photoJpeg, QStringLiteral("image/jpeg")},
        {"a drawing's PNG besides a JPEG and the pixels made from it",
         offering({{"image/jpeg", test::encodedPicture(drawing, "JPEG", 90)}, {"image/png", drawingPng}}, drawing),
         drawingPng, QStringLiteral("image/png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        presenter.shown.clear();
        TfrmLetterEdit* w = pastedAfterTyping(c.pasted());
        QPointer<TfrmLetterEdit> guard(w);
        w->BtnSave->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(guard.isNull()) << "saved and closed";
        EXPECT_TRUE(presenter.shown.empty()) << presenter.shown[0].text().toStdString();
        const QList<followup::LetterPicture> pictures = picturesIn(QString::fromUtf8(stored(db).gap));
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_EQ(pictures[0].mimeType, c.mimeType);
        EXPECT_TRUE(pictures[0].bytes == c.own) << "its own bytes, not " << pictures[0].bytes.size() << " others";
    }
}

// A phone held upright stores its photo lying on its side with a tag that
// says so. However it is pasted, and whatever its width, the letter gets
// the photo standing upright, without a tag for a mail reader to ignore,
// and the editor shows it so; a letter saved with a tagged photo shows it
// upright too.
TEST_F(LetterEditor, APhoneHeldUprightGivesAnUprightPicture)
{
    QTemporaryDir dir;
    // Orientation 6: to be turned 90 degrees clockwise.
    const QByteArray turned = test::withOrientationTag(test::encodedPicture(test::sidewaysPicture({400, 300}), "JPEG", 95), 6);
    ASSERT_EQ(QImage::fromData(turned).size(), QSize(400, 300)) << "stored lying on its side";
    const QString turnedPath = writtenFile(dir, QStringLiteral("IMG_0500.JPG"), turned);
    const QByteArray wide = test::withOrientationTag(test::encodedPicture(test::sidewaysPicture({1200, 900}), "JPEG", 95), 6);
    const QString widePath = writtenFile(dir, QStringLiteral("IMG_0501.JPG"), wide);
    const QString turnedDataUrl = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(turned.toBase64());

    struct Case {
        const char* what;
        std::function<QMimeData*()> pasted;  // empty: the letter was saved with the tagged photo
        QSize upright;
    };
    const std::vector<Case> cases = {
        {"the photo file pasted", [&] { return copiedFile(turnedPath); }, {300, 400}},
        {"the photo's bytes on the clipboard", [&] { return copiedBytes("image/jpeg", turned); }, {300, 400}},
        {"HTML naming the photo file",
         [&] { return copiedHtml(QStringLiteral("On the 9th:"), fileUrl(turnedPath)); }, {300, 400}},
        {"HTML holding the photo in a data: URL",
         [&] { return copiedHtml(QStringLiteral("On the 9th:"), turnedDataUrl); }, {300, 400}},
        {"a photo wider than the letter pasted as a file", [&] { return copiedFile(widePath); }, {545, 727}},
        {"a letter saved with the tagged photo", {}, {400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        presenter.shown.clear();
        if (c.pasted) {
            TfrmLetterEdit* w = pastedAfterTyping(c.pasted());
            QPointer<TfrmLetterEdit> guard(w);
            w->BtnSave->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(guard.isNull()) << "saved and closed";
            EXPECT_TRUE(presenter.shown.empty()) << presenter.shown[0].text().toStdString();
            const QList<followup::LetterPicture> pictures = picturesIn(QString::fromUtf8(stored(db).gap));
            ASSERT_EQ(pictures.size(), 1);
            EXPECT_EQ(pictures[0].mimeType, QStringLiteral("image/jpeg"));
            // Read as any mail reader reads it, tag or no tag.
            const QImage kept = QImage::fromData(pictures[0].bytes);
            EXPECT_EQ(kept.size(), c.upright);
            EXPECT_TRUE(test::standsUpright(kept)) << "the stored pixels stand upright";
        } else {
            db.exec(QStringLiteral("UPDATE CUSTID SET GAPLETTER=:G WHERE ID=1"),
                    {{QStringLiteral("G"), LetterTemplates::encode(
                                               QStringLiteral("<html><body><p>Dear #FirstName#, <img src=\"%1\"></p>"
                                                              "</body></html>")
                                                   .arg(turnedDataUrl))}});
        }

        // Opened again, in a window that shows the whole letter.
        TfrmLetterEdit again(connection, false);
        again.resize(900, 1000);
        again.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        const QImage shot = again.RichViewEditGap->viewport()->grab().toImage();
        EXPECT_TRUE(test::standsUprightOnScreen(shot)) << "the editor shows it upright";
        if (const QString shots = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !shots.isEmpty())
            again.grab().save(QDir(shots).filePath(QStringLiteral("letter-editor-upright-%1.png").arg(&c - &cases[0])));
    }
}

// A paste whose picture cannot be read puts nothing of it into the letter -
// not the file's name either - and one box names the picture and says why;
// the other pictures of the same paste go in.
TEST_F(LetterEditor, APictureThatCannotBeReadIsNamedInABox)
{
    QTemporaryDir dir;
    const QByteArray good = test::encodedPicture(testPicture(), "PNG");
    const QString goodPath = writtenFile(dir, QStringLiteral("crest.png"), good);
    // A JPEG whose data after its header is lost.
    const QByteArray jpeg = test::encodedPicture(testPicture(), "JPEG", 90);
    const QByteArray damaged = jpeg.left(20) + QByteArray(jpeg.size() - 20, '\x55');
    const QString damagedPath = writtenFile(dir, QStringLiteral("IMG_0413.JPG"), damaged);
    const QString documentPath = writtenFile(dir, QStringLiteral("minutes.docx"), QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(200, 'x'));
    const QString gonePath = QDir(dir.path()).filePath(QStringLiteral("deleted since.png"));
    // A bitmap of 12000 x 9000 pixels (its header: a bitmap is read only
    // whole, so the reader refuses it before its data).
    QByteArray huge = test::encodedPicture(QImage(4, 4, QImage::Format_RGB32), "BMP");
    qToLittleEndian<qint32>(12000, huge.data() + 18);
    qToLittleEndian<qint32>(9000, huge.data() + 22);
    const QString hugePath = writtenFile(dir, QStringLiteral("aerial.bmp"), huge);

    const auto files = [](const QStringList& paths) { return [=] { return copiedFiles(paths); }; };
    struct Case {
        const char* what;
        std::function<QMimeData*()> pasted;
        QString named;
        QString reason;
        int kept;  // pictures in the letter
    };
    const QString damagedReason = QStringLiteral("    it is damaged or incomplete.");
    const std::vector<Case> cases = {
        {"a damaged photo file", files({damagedPath}), QDir::toNativeSeparators(damagedPath), damagedReason, 0},
        {"a file that is no picture", files({documentPath}), QDir::toNativeSeparators(documentPath),
         QStringLiteral("    it is not a picture this program reads."), 0},
        {"a picture file deleted since it was copied", files({gonePath}), QDir::toNativeSeparators(gonePath),
         QStringLiteral("    the file cannot be opened: No such file or directory."), 0},
        {"a bitmap too large to read whole", files({hugePath}), QDir::toNativeSeparators(hugePath),
         QStringLiteral("    at 12000 × 9000 pixels it is too large to read as BMP; save it as JPEG or PNG, then "
                        "paste it again."),
         0},
        {"a good picture and a damaged one", files({goodPath, damagedPath}), QDir::toNativeSeparators(damagedPath),
         damagedReason, 1},
        {"damaged JPEG bytes on the clipboard", [&] { return copiedBytes("image/jpeg", damaged); },
         QStringLiteral("The picture on the clipboard"), damagedReason, 0},
        {"PNG bytes on the clipboard that are no picture", [] { return copiedBytes("image/png", "no picture at all"); },
         QStringLiteral("The picture on the clipboard"), QStringLiteral("    it is not a picture this program reads."),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        presenter.shown.clear();
        presenter.answer(ui::mrOk);
        TfrmLetterEdit* w = pastedAfterTyping(c.pasted());
        QPointer<TfrmLetterEdit> guard(w);
        ASSERT_EQ(presenter.shown.size(), 1u) << "one box";
        const ui::MessageRequest& box = presenter.shown[0];
        EXPECT_EQ(box.caption, QStringLiteral("Broadcast Letters"));
        EXPECT_EQ(box.type, ui::mtWarning);
        const qsizetype at = box.lines.indexOf(c.named);
        ASSERT_GE(at, 0) << box.text().toStdString();
        EXPECT_EQ(box.lines.value(at + 1), c.reason) << box.text().toStdString();
        EXPECT_EQ(w->RichViewEditGap->toPlainText().remove(QChar::ObjectReplacementCharacter),
                  QStringLiteral("Dear #FirstName#, "))
            << "nothing but the pictures pasted";
        EXPECT_EQ(picturesIn(w->texts().gapLetter).size(), c.kept);
        w->BtnCancel->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    }
}

// A letter that would make mails too large for many mail servers is not
// saved, the late-swipe letter as the gap letter: one box names its size and
// the limit, and the window stays open with the letter as it was. Made
// smaller, it is saved.
TEST_F(LetterEditor, ALetterOverFiveMegabytesIsNotSaved)
{
    QTemporaryDir dir;
    // As wide as a letter takes, so kept as it is: over 5 MB on its own.
    const QString tall = writtenFile(dir, QStringLiteral("scorecards.png"), test::encodedPicture(noisePicture(545, 3300), "PNG"));
    struct Case {
        const char* name;  // as the box names the letter
        followup::LetterTextEdit* TfrmLetterEdit::*letter;
        const char* column;
    };
    const Case cases[] = {
        {"gap letter", &TfrmLetterEdit::RichViewEditGap, "GAPLETTER"},
        {"late swipe letter", &TfrmLetterEdit::RichViewEditLS, "LSLETTER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        presenter.shown.clear();
        const auto storedLetter = [&] {
            return db.scalar(QStringLiteral("SELECT %1 FROM CUSTID WHERE ID=1").arg(QLatin1String(c.column))).toByteArray();
        };
        TfrmLetterEdit* w = pastedAfterTyping(copiedFile(tall), c.letter);
        QPointer<TfrmLetterEdit> guard(w);
        followup::LetterTextEdit* editor = w->*c.letter;
        const qint64 bytes = editor->toHtml().toUtf8().size();
        ASSERT_GT(bytes, 5 * 1024 * 1024);

        presenter.answer(ui::mrOk);
        w->BtnSave->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(guard.isNull()) << "the window stays";
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].caption, QStringLiteral("Broadcast Letters"));
        const QRegularExpressionMatch said =
            QRegularExpression(QStringLiteral("^The %1 with its pictures is (\\d+\\.\\d) MB; "
                                              "a letter may hold at most 5 MB\\.$")
                                   .arg(QLatin1String(c.name)))
                .match(presenter.shown[0].lines.value(0));
        ASSERT_TRUE(said.hasMatch()) << presenter.shown[0].text().toStdString();
        EXPECT_NEAR(said.captured(1).toDouble(), bytes / 1048576.0, 0.1);
        EXPECT_TRUE(editor->toPlainText().startsWith(QStringLiteral("Dear #FirstName#, ")));
        EXPECT_EQ(picturesIn(editor->toHtml()).size(), 1) << "the picture is still there";
        EXPECT_TRUE(storedLetter().isEmpty()) << "nothing written";

        editor->setPlainText(QStringLiteral("Dear #FirstName#, see the notice board."));
        w->BtnSave->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        EXPECT_TRUE(storedLetter().contains("see the notice board"));
    }
}

// The gap letter keeps at least its 400 pixels (a narrow window scrolls it
// sideways), the late-swipe letter follows the window down to 29, and
// neither wraps wider than the window.
TEST_F(LetterEditor, LettersWrapWithinTheirWidths)
{
    TfrmLetterEdit w(connection, false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    struct Case {
        int windowWidth;
        bool gapAtItsMinimum;
    };
    for (const Case c : {Case{300, true}, Case{900, false}, Case{583, false}}) {
        SCOPED_TRACE(c.windowWidth);
        w.resize(c.windowWidth, 479);
        QCoreApplication::processEvents();
        for (int tab : {0, 1}) {
            w.PageControl1->setCurrentIndex(tab);
            QCoreApplication::processEvents();
        }
        followup::LetterTextEdit* gap = w.RichViewEditGap;
        followup::LetterTextEdit* ls = w.RichViewEditLS;
        if (c.gapAtItsMinimum)
            EXPECT_EQ(gap->textWidth(), 400);
        else
            EXPECT_EQ(gap->textWidth(), gap->viewport()->width());
        EXPECT_EQ(ls->textWidth(), ls->viewport()->width());
        EXPECT_LE(gap->textWidth(), qMax(400, w.width()));
    }
    // Straight through the editor: the window's width is the upper bound.
    w.RichViewEditLS->setMaximumTextWidth(100);
    EXPECT_EQ(w.RichViewEditLS->textWidth(), 100);
    w.resize(600, 479);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.RichViewEditLS->textWidth(), w.RichViewEditLS->viewport()->width());
}

TEST_F(LetterEditor, PopUpMenuFormatsTheSelection)
{
    TfrmLetterEdit w(connection, false);
    followup::LetterTextEdit* gap = w.RichViewEditGap;
    gap->setPlainText(QStringLiteral("Dear #FirstName#"));
    const auto trigger = [&](const QString& text) {
        std::unique_ptr<QMenu> menu(gap->createLetterMenu());
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                EXPECT_TRUE(a->isEnabled()) << text.toStdString();
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no action " << text.toStdString();
    };
    std::unique_ptr<QMenu> menu(gap->createLetterMenu());
    QStringList captions;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            captions << a->text();
    for (const char* expected : {"&Bold", "&Italic", "&Underline", "Align &Left", "&Center", "Align &Right",
                                 "&Justify"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_TRUE(captions.filter(QStringLiteral("Paste")).size() == 1);

    gap->selectAll();
    trigger(QStringLiteral("&Bold"));
    trigger(QStringLiteral("&Center"));
    QString html = w.texts().gapLetter;
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:700"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("align=\"center\""))) << html.toStdString();
    trigger(QStringLiteral("&Bold"));
    EXPECT_FALSE(w.texts().gapLetter.contains(QStringLiteral("font-weight:700")));

    TfrmLetterEdit readOnly(connection, true);
    std::unique_ptr<QMenu> shown(readOnly.RichViewEditGap->createLetterMenu());
    for (QAction* a : shown->actions())
        if (a->text() == QLatin1String("&Bold") || a->text() == QLatin1String("&Center"))
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(LetterEditor, WindowAsTheMainWindowOpensIt)
{
    TfrmLetterEdit w(connection, false);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Broadcast Letters"));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.size(), QSize(583, 479));
    EXPECT_TRUE(w.BtnHelp->isEnabled());
    EXPECT_EQ(w.BtnSave->text(), QStringLiteral("Save && Close"));
    ASSERT_EQ(w.PageControl1->count(), 3);
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("Gap Letter"));
    EXPECT_EQ(w.PageControl1->tabText(1), QStringLiteral("Late Swipe Letter"));
    EXPECT_EQ(w.PageControl1->tabText(2), QStringLiteral("Graph Caption"));
    EXPECT_EQ(w.EditCaption->maxLength(), 254);
    // Wrapped to the editor's width (within the letter's range: see above).
    EXPECT_EQ(w.RichViewEditGap->lineWrapMode(), QTextEdit::FixedPixelWidth);
    EXPECT_EQ(w.RichViewEditGap->document()->documentMargin(), 19);
}

} // namespace
