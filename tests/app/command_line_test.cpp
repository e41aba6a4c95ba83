// The command-line switches, as one table: parameters in, settings out.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>

using tivra::app::SwitchTarget;
using tivra::app::applyCommandLineSwitches;

namespace {

// Builds the baseline that every table case starts from, with each field set to a known value, so
// a case only has to state what it changes. The crash-report fields hold the same host, login and
// password as the SMTP fields, so a case that moves one of these pairs has to move both. The
// prefix is already "0P0", which is why the "/l=1" case expects no change here.
SwitchTarget saved()
{
    SwitchTarget t;
    t.password = "";
    t.loginPrompt = true;
    t.userPrefix = "0P0";
    t.DBRole = "OPERATOR";
    t.DBTarget = "clubserver";
    t.DBPath = "/data/club.fdb";
    t.DBUser = "0P0JONES";
    t.SMTPHost = "crash.example";
    t.SMTPLogin = "crashlogin";
    t.SMTPPWord = "crashpw";
    t.Eureka = 1;
    t.EmbeddedSwitch = 0;
    t.crashReport.sender = tivra::ui::CrashReportSender::MailClient;
    t.crashReport.smtpHost = "crash.example";
    t.crashReport.smtpLogin = "crashlogin";
    t.crashReport.smtpPassword = "crashpw";
    return t;
}

// One table row: the switches given, and a mutator that turns a copy of saved() into the expected
// result.
struct Case
{
    const char *name;
    QStringList parameters;
    std::function<void(SwitchTarget &)> expect; // changes from saved()
};

// Compares field by field, with the case name attached to any failure. A field added to
// SwitchTarget goes unchecked until it is listed here as well.
void expectSame(const SwitchTarget &a, const SwitchTarget &b, const char *name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(a.password, b.password);
    EXPECT_EQ(a.loginPrompt, b.loginPrompt);
    EXPECT_EQ(a.userPrefix, b.userPrefix);
    EXPECT_EQ(a.DBRole, b.DBRole);
    EXPECT_EQ(a.DBTarget, b.DBTarget);
    EXPECT_EQ(a.DBPath, b.DBPath);
    EXPECT_EQ(a.DBUser, b.DBUser);
    EXPECT_EQ(a.SMTPHost, b.SMTPHost);
    EXPECT_EQ(a.SMTPLogin, b.SMTPLogin);
    EXPECT_EQ(a.SMTPPWord, b.SMTPPWord);
    EXPECT_EQ(a.Eureka, b.Eureka);
    EXPECT_EQ(a.EmbeddedSwitch, b.EmbeddedSwitch);
    EXPECT_EQ(a.crashReport.sender, b.crashReport.sender);
    EXPECT_EQ(a.crashReport.smtpHost, b.crashReport.smtpHost);
    EXPECT_EQ(a.crashReport.smtpLogin, b.crashReport.smtpLogin);
    EXPECT_EQ(a.crashReport.smtpPassword, b.crashReport.smtpPassword);
}

TEST(CommandLineSwitches, Table)
{
    // This value is 300 characters long, so the truncation case can expect exactly its first 255.
    const QString longValue = QString(300, QLatin1Char('x'));
    // Switch names match in any case ("/P", "/DB", "/US", "/EM"). Role and user come back in
    // capitals, while a password keeps its case. Order matters: "/l=1" after a password turns the
    // prompt on, but a password after "/l=1" turns it off again. An empty "/p=" keeps the earlier
    // password and only turns the prompt on. Empty role, server, path and mail host are ignored,
    // while an empty mail login, mail password or user clears the field. "/em=" reads only its
    // first character, so "13" gives 1.
    const Case cases[] = {
        {"no switch at all", {"hello", "/x=1"}, [](SwitchTarget &) {}},
        {"password in capitals keeps its case", {"/P=SeCrEt"},
         [](SwitchTarget &t) { t.password = "SeCrEt"; t.loginPrompt = false; }},
        {"empty password turns the prompt on", {"/p=secret", "/p="},
         [](SwitchTarget &t) { t.password = "secret"; t.loginPrompt = true; }},
        {"password then /l=1 prompts", {"/p=secret", "/l=1"},
         [](SwitchTarget &t) { t.password = "secret"; t.loginPrompt = true; }},
        {"/l=1 then password does not", {"/l=1", "/p=secret"},
         [](SwitchTarget &t) { t.password = "secret"; t.loginPrompt = false; }},
        {"/l= other than 1 does nothing", {"/p=secret", "/l=2", "/L=yes"},
         [](SwitchTarget &t) { t.password = "secret"; t.loginPrompt = false; }},
        {"/l=1 puts the prefix back", {"/l=1"}, [](SwitchTarget &) {}},
        {"role in small letters", {"/r=manager"}, [](SwitchTarget &t) { t.DBRole = "MANAGER"; }},
        {"empty role ignored", {"/r="}, [](SwitchTarget &) {}},
        {"server", {"/S=Host/3051"}, [](SwitchTarget &t) { t.DBTarget = "Host/3051"; }},
        {"empty server ignored", {"/s="}, [](SwitchTarget &) {}},
        {"/d= path", {"/d=/tmp/A.fdb"}, [](SwitchTarget &t) { t.DBPath = "/tmp/A.fdb"; }},
        {"/db= same path", {"/DB=/tmp/A.fdb"}, [](SwitchTarget &t) { t.DBPath = "/tmp/A.fdb"; }},
        {"empty paths ignored", {"/d=", "/db="}, [](SwitchTarget &) {}},
        {"later path wins", {"/d=/one.fdb", "/db=/two.fdb", "/d=/three.fdb"},
         [](SwitchTarget &t) { t.DBPath = "/three.fdb"; }},
        {"mail host sends crash reports by SMTP", {"/es=smtp.club.example"},
         [](SwitchTarget &t) {
             // A mail host also switches crash reports to SMTP, and the value 2 goes into Eureka.
             t.SMTPHost = "smtp.club.example";
             t.Eureka = 2;
             t.crashReport.sender = tivra::ui::CrashReportSender::Smtp;
             t.crashReport.smtpHost = "smtp.club.example";
         }},
        {"empty mail host ignored", {"/es="}, [](SwitchTarget &) {}},
        {"empty mail login clears it", {"/us="},
         [](SwitchTarget &t) { t.SMTPLogin = ""; t.crashReport.smtpLogin = ""; }},
        {"mail login", {"/US=Club"}, [](SwitchTarget &t) { t.SMTPLogin = "Club"; t.crashReport.smtpLogin = "Club"; }},
        {"empty mail password clears it", {"/ps="},
         [](SwitchTarget &t) { t.SMTPPWord = ""; t.crashReport.smtpPassword = ""; }},
        {"embedded", {"/em=1"}, [](SwitchTarget &t) { t.EmbeddedSwitch = 1; }},
        {"embedded reads one character", {"/EM=13"}, [](SwitchTarget &t) { t.EmbeddedSwitch = 1; }},
        {"other digit is TCP/IP", {"/em=0"}, [](SwitchTarget &t) { t.EmbeddedSwitch = 0; }},
        {"/em= sets the crash password again", {"/ps=new", "/em=2"},
         [](SwitchTarget &t) { t.SMTPPWord = "new"; t.crashReport.smtpPassword = "new"; t.EmbeddedSwitch = 2; }},
        {"empty user clears it", {"/u="}, [](SwitchTarget &t) { t.DBUser = ""; }},
        {"sysdba in small letters", {"/u=sysdba"}, [](SwitchTarget &t) { t.DBUser = "SYSDBA"; }},
        {"user upper case", {"/u=Smith"}, [](SwitchTarget &t) { t.DBUser = "SMITH"; }},
        {"value cut to 255 characters", {"/d=" + longValue}, [&](SwitchTarget &t) { t.DBPath = longValue.left(255); }},
        {"several switches at once", {"/r=supervisor", "/u=brown", "/p=pw", "/em=1", "/db=/x.fdb"},
         [](SwitchTarget &t) {
             // Several switches in one list are independent of one another. Only the password also
             // changes the prompt.
             t.DBRole = "SUPERVISOR";
             t.DBUser = "BROWN";
             t.password = "pw";
             t.loginPrompt = false;
             t.EmbeddedSwitch = 1;
             t.DBPath = "/x.fdb";
         }},
    };
    // `got` and `want` both start as fresh copies of saved(), so no case sees what an earlier case
    // changed.
    for (const Case &c : cases) {
        SwitchTarget got = saved();
        SwitchTarget want = saved();
        c.expect(want);
        applyCommandLineSwitches(c.parameters, got);
        expectSame(got, want, c.name);
    }
}

// Starts from a default SwitchTarget with an empty prefix. "/l=1" has to write "0P0" back on its
// own, not just leave the value alone.
TEST(CommandLineSwitches, LoginSwitchRestoresThePrefix)
{
    SwitchTarget t;
    t.userPrefix.clear();
    applyCommandLineSwitches({"/l=1"}, t);
    EXPECT_EQ(t.userPrefix, "0P0");
}

// For each value that is not a digit (including an empty one), the switches before it stay applied
// and the ones after it are never reached. The role is already in capitals, but the user is still
// the baseline one.
TEST(CommandLineSwitches, EmbeddedValueNotADigitStopsAfterEarlierSwitches)
{
    for (const char *bad : {"/em=x", "/em="}) {
        SwitchTarget t = saved();
        EXPECT_THROW(applyCommandLineSwitches({"/r=manager", QString::fromLatin1(bad), "/u=late"}, t),
                     tivra::app::SwitchValueError)
            << bad;
        EXPECT_EQ(t.DBRole, "MANAGER");
        EXPECT_EQ(t.DBUser, "0P0JONES");
    }
}

} // namespace
