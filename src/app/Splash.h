#pragma once
// The splash window shown while the program starts (only when it was started
// without parameters). It hides itself 3 seconds after it was made, the first
// time the program handles events after that.
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace tivra::app {

class TSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TSplash(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;        // 'Version'
    QLabel *VersionNumber = nullptr; // the program's version (programVersion)
    QTimer *Timer1 = nullptr;

    // Picture shown when the program folder has one.
    static QString pictureFileName() { return QStringLiteral("splash-screen.BMP"); }

    void FormCreate();
    // A value of the program's version information ("CompanyName",
    // "ProductName", "FileVersion"); empty when there is none.
    static QString GetVersionInformation(const QString &key);

public slots:
    void Timer1Timer();
};

} // namespace tivra::app
