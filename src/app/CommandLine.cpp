/*
 * Applies the program's slash switches to a SwitchTarget, testing each parameter against every
 * switch name. No name equals the start of another up to its '=', so a parameter matches at most
 * one switch. Values are cut to 255 characters. The role, server, path and mail-host switches
 * ignore an empty value. The mail switches also feed the crash-report options.
 */
#include "app/CommandLine.h"

namespace tivra::app {

namespace {

constexpr int maxValueLength = 255;

// The value of the switch when the parameter starts with it.
bool matches(const QString &parameter, const char *name, QString &value)
{
    const QString sw = QString::fromLatin1(name);
    // Only the switch part is lowered, so "/P=Secret" matches and yields "Secret" as typed.
    if (parameter.left(sw.size()).toLower() != sw)
        return false;
    value = parameter.mid(sw.size(), maxValueLength);
    return true;
}

} // namespace

void applyCommandLineSwitches(const QStringList &parameters, SwitchTarget &t)
{
    for (const QString &p : parameters) {
        QString v;
        if (matches(p, "/p=", v)) {
            // An empty "/p=" asks for a login prompt instead of clearing the password.
            if (v.isEmpty()) {
                t.loginPrompt = true;
            } else {
                t.password = v;
                t.loginPrompt = false;
            }
        }
        if (matches(p, "/r=", v) && !v.isEmpty())
            t.DBRole = v.toUpper();
        if (matches(p, "/s=", v) && !v.isEmpty())
            t.DBTarget = v;
        if (matches(p, "/d=", v) && !v.isEmpty())
            t.DBPath = v;
        if (matches(p, "/db=", v) && !v.isEmpty())
            t.DBPath = v;
        if (matches(p, "/es=", v) && !v.isEmpty()) {
            t.SMTPHost = v;
            t.mailHost = v;
            t.Eureka = 2;
            t.crashReport.sender = ui::CrashReportSender::Smtp;
            t.crashReport.smtpHost = v;
        }
        if (matches(p, "/us=", v)) {
            t.SMTPLogin = v;
            t.mailLogin = v;
            t.crashReport.smtpLogin = v;
        }
        if (matches(p, "/ps=", v)) {
            t.SMTPPWord = v;
            t.mailPassword = v;
            t.crashReport.smtpPassword = v;
        }
        if (matches(p, "/em=", v)) {
            // Only the first character counts: "/em=12" gives 1, while "/em=" or "/em=x" throws.
            const QString digit = v.left(1);
            bool ok = false;
            const int n = digit.toInt(&ok);
            if (!ok)
                throw SwitchValueError(QStringLiteral("'%1' is not a valid integer value").arg(digit));
            t.EmbeddedSwitch = n;
            // Copies whatever password an earlier "/ps=" set. A later "/ps=" overwrites it.
            t.crashReport.smtpPassword = t.SMTPPWord;
        }
        if (matches(p, "/u=", v)) {
            // Any other spelling, "sysdba" included, is upper-cased.
            if (v == QLatin1String("SYSDBA"))
                t.DBUser = v;
            else
                t.DBUser = v.toUpper();
        }
        if (matches(p, "/l=", v) && v == QLatin1String("1")) {
            t.loginPrompt = true;
            t.userPrefix = switchUserPrefix;
        }
    }
}

} // namespace tivra::app
