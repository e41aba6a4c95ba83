#pragma once
// What the user manager asks of the main program: the daily activity marker,
// new passwords and the alert e-mail that tells a database user about his
// account. The marker records that something happened on a day, never what:
// the descriptions carry passwords and go nowhere.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace tivra::app {

// "2018-2-22-": year, month and day without leading zeros, each followed by "-".
QString MarkerFileName(const QDate &day);

// Makes sure the marker file of `day` exists in `folder` (empty: the current
// folder), empty. A folder that cannot be written to is left alone.
void HandleError(const QString &ErrorMsg, int Error, const QDate &day = QDate::currentDate(),
                 const QString &folder = {});

// 0-9 -> '0'-'9', 10-35 -> 'A'-'Z', 36-61 -> 'a'-'z'.
QChar PasswordChar(int value);

// Random whole number in [0, bound).
using RandomSource = std::function<int(int bound)>;
// The system's secure generator.
RandomSource systemRandomSource();

// Passwords of the run: each one digests a counter with a random text, so two
// in a row differ even when the random text repeats.
class PasswordMaker
{
public:
    explicit PasswordMaker(RandomSource random = systemRandomSource()) : m_random(std::move(random)) {}
    // N lower-case hexadecimal digits: digest digits 32-N .. 31 (counted from 1).
    QString CreatePassword(int PasswordLength);
    int PasswordCounter() const { return m_counter; }

private:
    RandomSource m_random;
    int m_counter = 0;
};

// The random text the digest is taken of: odd positions a digit 0-8, even
// positions any of the 62 password characters.
QString passwordSeedText(int length, const RandomSource &random);
// The slice of MD5(counter + seed) a password of `length` is.
QString passwordFromDigest(int counter, const QString &seed, int length);

struct AlertSettings
{
    QString smtpHost;             // SMTPHost; empty: "localhost"
    int smtpPort = 25;
    QString smtpLogin;            // used when useAuthentication
    QString smtpPassword;
    bool useAuthentication = false;
    bool emailAlerts = false;     // off: the message is built, not sent
    QString senderName;           // AlertSenderName
    QString senderDomain;         // EmailFromAddress
    QString logoSource;           // AlertLogoSource
    QString tileImage;            // the header cells' background
    QString caFile;               // certificate authorities for STARTTLS
};

// Settings as the workstation holds them. An empty EmailFromAddress takes the
// installation's alert sender domain first (and keeps it).
AlertSettings alertSettingsFromWorkstation();

// The HTML lines of an alert, `sentAt` in the program's date and time format.
QStringList alertBodyLines(const AlertSettings &settings, const QString &mBody, const QDateTime &sentAt);

enum class AlertOutcome {
    Sent,
    NoAddress,   // no recipient or no sender address: nothing tried
    AlertsOff,   // connected, built, not sent
    Failed,      // connection or send failed
};

// Sends the alert; every outcome ends with the activity marker, and nothing
// is shown to the user.
AlertOutcome EmailAlertUser(const AlertSettings &settings, const QString &userEmail, const QString &FirstName,
                            const QString &LastName, const QString &UserName, const QString &mBody,
                            const std::function<void()> &marker = [] { HandleError({}, 1); });

} // namespace tivra::app
