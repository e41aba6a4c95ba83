// The About box: the colours of its update link (parsed from text, hover,
// visited, and fresh at each opening), its version and logo, and the
// addresses its links hand to the desktop.
#include "app/Version.h"
#include "app/about/LinkColours.h"
#include "app/about/TAboutBox.h"
#include "settings/vexoConst.h"
#include "ui/ProgramName.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace tivra;
using namespace tivra::app;

namespace {

// Drives the About box through its public members with a recording URL opener in place of the
// desktop, so each link click adds its address to a list instead of launching anything. Each test
// builds a fresh box from a settings file written to a temporary folder, so link addresses and
// colours come from that file, and the logo appears only when an image is placed in the
// application folder. Hover, visited and normal colours are read back through accessors after
// synthetic enter and leave events sent to the link label or the surrounding panel.
QString S(const char *text) { return QString::fromUtf8(text); }

struct RgbCase
{
    const char *text;
    unsigned bgr;
};

class AboutBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings file and application folder both point into the temporary directory, so
        // every box reads the links written below and looks for its logo there; TearDown clears
        // both so later tests do not see this folder.
        settings::setSettingsFilePath(m_dir.filePath(S("TivraManager.ini")));
        settings::AppFolder = m_dir.path() + QLatin1Char('/');
        QSettings file(settings::settingsFilePath(), QSettings::IniFormat);
        file.setValue(S("Links/MakerSite"), S("https://maker.example/"));
        file.setValue(S("Links/UpdatePath"), S("updates?product=tivra"));
    }
    void TearDown() override
    {
        settings::setSettingsFilePath(QString());
        settings::AppFolder.clear();
    }
    std::unique_ptr<TAboutBox> box()
    {
        // The opener records the address and reports success, so clicks never reach the desktop
        // and the order of the calls can be checked.
        return std::make_unique<TAboutBox>(nullptr, [this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }
    static void enter(QWidget *w)
    {
        // Local, window and screen positions are all (1, 1); the tests check colours, not
        // coordinates, so any point inside the widget serves.
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &e);
    }
    static void leave(QWidget *w)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }

    QTemporaryDir m_dir;
    QStringList opened;
};

} // namespace

TEST(ParseRgbTriple, TextGivesRedInTheLowByte)
{
    // Each text is red, green, blue; the expected value holds red in the low byte, so "1,2,3"
    // gives 0x030201 and "0, 0, 255" gives 0xFF0000. A component of 256 is expected to yield 0
    // rather than an error, and leading, trailing or doubled spaces are accepted.
    const RgbCase cases[] = {
        {"0, 0, 255", 0xFF0000u},     {"128, 0, 128", 0x800080u}, {"255, 255, 255", 0xFFFFFFu},
        {"1,2,3", 0x030201u},         {"256, 0, 0", 0x000000u},   {"  10,  20,  30 ", 0x1E140Au},
    };
    for (const RgbCase &c : cases)
        EXPECT_EQ(ParseRgbTriple(S(c.text)), c.bgr) << c.text;
    // Empty text, a word, two components, a non-number and a decimal must all throw
    // std::invalid_argument.
    for (const char *bad : {"", "red", "1, 2", "1, x, 3", "1.5, 2, 3"})
        EXPECT_THROW(ParseRgbTriple(S(bad)), std::invalid_argument) << bad;
    EXPECT_EQ(colourOfBgr(0xFF0000u), QColor(0, 0, 255));
}

TEST_F(AboutBoxTest, LayoutVersionAndNoLogoWithoutTheFile)
{
    auto b = box();
    EXPECT_EQ(b->windowTitle(), "About TivraManager");
    EXPECT_EQ(b->size(), QSize(352, 379));
    EXPECT_EQ(b->VersionNumber->text(), programVersion());
    EXPECT_FALSE(b->VersionNumber->text().isEmpty());
    EXPECT_TRUE(b->Image2->pixmap().isNull());
    EXPECT_EQ(b->Image6->toolTip(), "click for Firebird Website");
    EXPECT_TRUE(b->OKButton->isDefault());
}

TEST_F(AboutBoxTest, TheDescriptiveNameIsTheMonthlyReportsAuthorAndFitsBesideTheLogo)
{
    auto b = box();
    EXPECT_EQ(b->StaticText2->text(), tivra::ui::programDescriptiveName());
    const int width = QFontMetrics(b->StaticText2->font()).horizontalAdvance(b->StaticText2->text());
    EXPECT_LE(b->StaticText2->x() + width, b->Image2->x()) << "the name runs under the club's logo";
    EXPECT_GE(b->StaticText2->width(), width) << "the label cuts the name";
}

TEST_F(AboutBoxTest, TheClubLogoShowsWhenInstalled)
{
    QImage logo(20, 20, QImage::Format_RGB32);
    logo.fill(Qt::green);
    // Saved before the box is built; the first test shows no logo when this file is absent.
    ASSERT_TRUE(logo.save(m_dir.filePath(S("rptLogo.png"))));
    auto b = box();
    EXPECT_FALSE(b->Image2->pixmap().isNull());
}

TEST_F(AboutBoxTest, HoverVisitedAndReopenedColours)
{
    auto b = box();
    // A new box starts in the normal colour; the pointer over the link turns it purple, and
    // entering the surrounding panel restores normal.
    EXPECT_EQ(b->linkColour(), b->normalColour());
    enter(b->InternetLinkLabel);
    EXPECT_EQ(b->linkColour(), QColor(128, 0, 128)) << "purple under the pointer";
    enter(b->MainPanel);
    EXPECT_EQ(b->linkColour(), b->normalColour());

    // Following any link marks the box visited: from then on the link stays blue, and hovering
    // then leaving does not change it.
    b->Image6Click();
    EXPECT_EQ(b->linkColour(), QColor(0, 0, 255)) << "blue once a link was followed";
    enter(b->InternetLinkLabel);
    leave(b->InternetLinkLabel);
    EXPECT_EQ(b->linkColour(), QColor(0, 0, 255));

    // A second box built in the same test starts normal again, so the visited state does not carry
    // over between openings.
    auto again = box();
    EXPECT_EQ(again->linkColour(), again->normalColour()) << "a new opening starts normal";
}

TEST_F(AboutBoxTest, ColoursFromTheSettings)
{
    {
        // Written in its own scope so the QSettings object is destroyed, and its values written to
        // the file, before the box reads it.
        QSettings file(settings::settingsFilePath(), QSettings::IniFormat);
        file.setValue(S("Links/AnchorColor"), S("0, 128, 0"));
        file.setValue(S("Links/AnchorColorVisited"), S("255, 0, 0"));
    }
    auto b = box();
    EXPECT_EQ(b->hoverColour(), QColor(0, 128, 0));
    EXPECT_EQ(b->visitedColour(), QColor(255, 0, 0));
}

TEST_F(AboutBoxTest, TheLinksOpenTheirAddresses)
{
    auto b = box();
    b->InternetLinkLabelClick();
    b->Image4Click();
    b->Image5Click();
    b->Image6Click();
    // The update link's address is the maker site with the update path appended; the others are
    // fixed addresses, checked in click order.
    EXPECT_EQ(opened, (QStringList{S("https://maker.example/updates?product=tivra"), S("https://maker.example/"),
                                   S("https://www.qt.io/"), S("https://firebirdsql.org/")}));
}
