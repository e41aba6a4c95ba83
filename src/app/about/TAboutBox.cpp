/*
 * Builds the About dialog with fixed geometry: the program name, the version, an optional logo
 * from AppFolder, the notices, a link label and three logo labels. The link targets and colours
 * come from InstallationLinks::load(). An event filter on the dialog and some children recolours
 * the link on enter and leave. It also turns mouse releases into opening an address through the
 * injected opener, or through QDesktopServices when there is none. After any click the link keeps
 * the visited colour.
 */
#include "app/about/TAboutBox.h"

#include "app/Version.h"
#include "app/about/LinkColours.h"
#include "settings/vexoConst.h"
#include "ui/ProgramName.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace tivra::app {

namespace {

// adjustSize fits the label to its text at creation. Labels whose font changes later call
// adjustSize again.
QLabel *label(QWidget *parent, int x, int y, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QLabel *picture(QWidget *parent, int x, int y, int w, int h, const QString &hint = {})
{
    auto *l = new QLabel(parent);
    l->setGeometry(x, y, w, h);
    l->setScaledContents(true);
    l->setToolTip(hint);
    return l;
}

// A logo link shows centred, unscaled text instead of a picture. Its clicks arrive through
// eventFilter.
QLabel *logoLink(QWidget *parent, int x, int y, int w, int h, const QString &text, const QString &hint)
{
    QLabel *l = picture(parent, x, y, w, h, hint);
    l->setScaledContents(false);
    l->setAlignment(Qt::AlignCenter);
    l->setText(text);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent, UrlOpener opener)
    : QDialog(parent, Qt::Tool), m_links(InstallationLinks::load()), m_opener(std::move(opener))
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About TivraManager"));
    setFixedSize(352, 379);
    setWindowIcon(QApplication::windowIcon());

    // The layout is made for a small font.
    QFont small8 = font();
    small8.setPointSize(8);
    setFont(small8);

    MainPanel = new QFrame(this);
    MainPanel->setGeometry(8, 8, 337, 321);
    MainPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    MainPanel->setAutoFillBackground(true);
    QPalette white = MainPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    MainPanel->setPalette(white);

    Image1 = picture(MainPanel, 16, 12, 32, 32);
    Image1->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    StaticText2 = label(MainPanel, 68, 9, ui::programDescriptiveName());
    QFont bold = StaticText2->font();
    bold.setBold(true);
    StaticText2->setFont(bold);
    StaticText2->adjustSize();
    Version = label(MainPanel, 69, 27, QStringLiteral("Version"));
    VersionNumber = label(MainPanel, 134, 27, programVersion());
    Image2 = picture(MainPanel, 266, 12, 55, 55);
    // The path is AppFolder followed directly by the file name. Without the file, Image2 stays
    // empty.
    const QString logo = settings::AppFolder + QStringLiteral("rptLogo.png");
    if (QFile::exists(logo))
        Image2->setPixmap(QPixmap(logo));
    Ownership = label(MainPanel, 12, 73, QStringLiteral("TivraManager is a product of vexo."));
    Ownership->setFont(bold);
    Ownership->adjustSize();
    StaticText1 = label(MainPanel, 12, 89, QStringLiteral("Check software updates at"));
    InternetLinkLabel = label(MainPanel, 149, 89, m_links.makerSite);
    QFont underlined = InternetLinkLabel->font();
    underlined.setUnderline(true);
    InternetLinkLabel->setFont(underlined);
    InternetLinkLabel->adjustSize();
    // Never over the text before it, whatever the font.
    InternetLinkLabel->move(qMax(149, StaticText1->geometry().right() + 4), 89);
    InternetLinkLabel->setCursor(Qt::PointingHandCursor);
    Label6 = label(MainPanel, 12, 117,
                   QStringLiteral("Use of this software is subject to the licence agreement and warranty supplied "
                                  "with it."));
    Label6->setFont(bold);
    Label6->setWordWrap(true);
    Label6->setFixedSize(311, 29);
    Label1 = label(MainPanel, 10, 150,
                   QStringLiteral("Warning: this program is protected by copyright law. Unauthorised reproduction or "
                                  "distribution of this program, or any part of it, may result in civil and "
                                  "criminal penalties."));
    QFont small(QStringLiteral("Arial"));
    small.setPointSize(7);
    Label1->setFont(small);
    Label1->setWordWrap(true);
    Label1->setFixedSize(314, 47);
    Image4 = logoLink(MainPanel, 9, 199, 312, 59, QStringLiteral("vexo"), QStringLiteral("click for vexo Website"));
    Image5 = logoLink(MainPanel, 17, 263, 120, 40, QStringLiteral("Built with Qt"), QStringLiteral("click for Qt Website"));
    Image6 = logoLink(MainPanel, 193, 263, 120, 40, QStringLiteral("Firebird"),
                      QStringLiteral("click for Firebird Website"));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(135, 347, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // The dialog, the panel and the ownership label are filtered so that entering them restores
    // the link's current colour. The link and the logos are filtered for their clicks.
    for (QObject *o : {static_cast<QObject *>(this), static_cast<QObject *>(MainPanel),
                       static_cast<QObject *>(Ownership), static_cast<QObject *>(InternetLinkLabel),
                       static_cast<QObject *>(Image4), static_cast<QObject *>(Image5), static_cast<QObject *>(Image6)})
        o->installEventFilter(this);

    // The design colour of the link is the normal one.
    m_normal = QColor(Qt::magenta);
    m_current = m_normal;
    // Malformed colour text makes ParseRgbTriple throw std::invalid_argument, which leaves the
    // constructor.
    m_visited = colourOfBgr(ParseRgbTriple(m_links.anchorColorVisited));
    m_hover = colourOfBgr(ParseRgbTriple(m_links.anchorColor));
    paintLink(m_current);
    // With no maker site, the link label is hidden.
    if (m_links.makerSite.isEmpty())
        InternetLinkLabel->hide();
}

QColor TAboutBox::linkColour() const
{
    // Reads back the colour that paintLink last set.
    return InternetLinkLabel->palette().color(QPalette::WindowText);
}

void TAboutBox::paintLink(const QColor &colour)
{
    QPalette p = InternetLinkLabel->palette();
    p.setColor(QPalette::WindowText, colour);
    InternetLinkLabel->setPalette(p);
    InternetLinkLabel->update();
}

void TAboutBox::open(const QString &address)
{
    // An empty address opens nothing, but the link still takes the visited colour.
    if (!address.isEmpty()) {
        const QUrl url = QUrl::fromUserInput(address);
        // A link the desktop cannot open shows nothing.
        if (m_opener)
            m_opener(url);
        else
            QDesktopServices::openUrl(url);
    }
    // m_current becomes the visited colour, so later Leave and Enter events repaint the link in
    // it.
    m_current = m_visited;
    paintLink(m_current);
}

// The update address is makerSite with updatePath appended directly.
void TAboutBox::InternetLinkLabelClick() { open(m_links.makerSite + m_links.updatePath); }
void TAboutBox::Image4Click() { open(m_links.makerSite); }
void TAboutBox::Image5Click() { open(m_links.qtSite); }
void TAboutBox::Image6Click() { open(m_links.firebirdSite); }

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        // Over the link it shows the hover colour. Over the dialog, the panel or the ownership
        // label it returns to the current colour.
        if (watched == InternetLinkLabel)
            paintLink(m_hover);
        else if (watched == this || watched == MainPanel || watched == Ownership)
            paintLink(m_current);
        break;
    case QEvent::Leave:
        if (watched == InternetLinkLabel)
            paintLink(m_current);
        break;
    // A click is acted on at button release, not at press.
    case QEvent::MouseButtonRelease:
        if (watched == InternetLinkLabel)
            InternetLinkLabelClick();
        else if (watched == Image4)
            Image4Click();
        else if (watched == Image5)
            Image5Click();
        else if (watched == Image6)
            Image6Click();
        break;
    default: break;
    }
    // Events are not consumed here; the result comes from QDialog's own filter.
    return QDialog::eventFilter(watched, event);
}

} // namespace tivra::app
