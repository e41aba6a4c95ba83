/*
 * A frameless, always-on-top splash window of fixed size that shows an optional picture from the
 * program folder and the program's version, centred on the primary screen. The constructor builds
 * the labels and a timer, FormCreate loads the picture and the version text, and the single-shot
 * timer then closes the window through Timer1Timer. The version text comes from
 * GetVersionInformation, which reads the application's metadata and programVersion.
 */
#include "app/Splash.h"

#include "app/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace tivra::app {

TSplash::TSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Splash"));
    setWindowTitle(QStringLiteral("Splash"));
    setFixedSize(312, 196);
    QFont f = font();
    f.setPointSize(8);
    f.setBold(true);
    setFont(f);

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 317, 200);

    QFont tahoma(QStringLiteral("Tahoma"), 8);
    tahoma.setBold(true);
    Label1 = new QLabel(QStringLiteral("Version"), this);
    Label1->setFont(tahoma);
    Label1->setAutoFillBackground(true);
    Label1->setStyleSheet(QStringLiteral("background-color: white;"));
    Label1->setGeometry(190, 174, 48, 16);
    VersionNumber = new QLabel(QStringLiteral("2.0.0"), this);
    VersionNumber->setFont(tahoma);
    VersionNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VersionNumber->setAutoFillBackground(true);
    VersionNumber->setStyleSheet(QStringLiteral("background-color: white;"));
    VersionNumber->setGeometry(238, 174, 66, 16);

    // Single-shot, 3000 ms and precise. It starts only after FormCreate has run, so loading the
    // picture does not count towards the three seconds.
    Timer1 = new QTimer(this);
    Timer1->setInterval(3000);
    Timer1->setSingleShot(true);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TSplash::Timer1Timer);

    FormCreate();
    Timer1->start();

    // Centres the window on the primary screen. On a 1920x1080 screen the centre is (959, 539) and
    // the window's own centre is (155, 97), so the window moves to (804, 442). Without a primary
    // screen it stays where Qt places it.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        move(r.center() - rect().center());
    }
}

void TSplash::FormCreate()
{
    // The picture is looked up next to the executable, not in the working directory. A missing or
    // unreadable file leaves Image1 empty.
    const QString picture = QDir(QCoreApplication::applicationDirPath()).filePath(pictureFileName());
    if (QFileInfo::exists(picture)) {
        QPixmap pixmap(picture);
        if (!pixmap.isNull())
            Image1->setPixmap(pixmap);
    }
    QString values[3];
    const char *keys[] = {"CompanyName", "ProductName", "FileVersion"};
    for (int i = 0; i < 3; ++i) {
        const QString v = GetVersionInformation(QString::fromLatin1(keys[i]));
        // A value of one character or less counts as absent. VersionNumber keeps its "2.0.0" text
        // unless FileVersion gives more.
        if (v.size() > 1)
            values[i] = v;
    }
    if (!values[2].isEmpty())
        VersionNumber->setText(values[2]);
}

QString TSplash::GetVersionInformation(const QString &key)
{
    if (key == QLatin1String("CompanyName"))
        return QCoreApplication::organizationName();
    if (key == QLatin1String("ProductName"))
        return QCoreApplication::applicationName();
    if (key == QLatin1String("FileVersion"))
        return programVersion();
    return {};
}

// close() only hides the window. The TSplash object stays owned by Program's unique_ptr and is
// deleted with it.
void TSplash::Timer1Timer()
{
    close();
}

} // namespace tivra::app
