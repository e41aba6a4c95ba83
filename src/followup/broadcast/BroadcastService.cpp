#include "followup/broadcast/BroadcastService.h"

#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "followup/broadcast/BroadcastSql.h"
#include "followup/broadcast/LetterGraphMaker.h"
#include "followup/broadcast/MailInFlight.h"
#include "followup/letters/LetterTemplates.h"
#include "followup/mail/MailError.h"
#include "followup/mail/MailMessage.h"
#include "followup/mail/MailTrafficLog.h"
#include "followup/mail/MimeBuilder.h"
#include "followup/mail/Pop3Client.h"
#include "followup/mail/SmtpClient.h"
#include "ui/MessageDialog.h"
#include "ui/Utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cmath>
#include <future>
#include <memory>
#include <optional>

namespace tivra::followup {

using data::Statement;
using data::Transaction;

namespace {

const QString logFileName = QStringLiteral("TivraSMTPLogBroadcast.txt");

// Hides the bar and restores the pointer however a phase ends.
class BusyScope {
public:
    explicit BusyScope(const std::function<void(bool)>& busy) : m_busy(busy)
    {
        if (m_busy)
            m_busy(true);
    }
    ~BusyScope()
    {
        if (m_busy)
            m_busy(false);
    }

private:
    const std::function<void(bool)>& m_busy;
};

// Switches the traffic log off at every end.
class LogScope {
public:
    explicit LogScope(MailTrafficLog& log) : m_log(log) {}
    ~LogScope() { m_log.setActive(false); }

private:
    MailTrafficLog& m_log;
};

void configure(MailConnection& c, const BroadcastSettings& s, int port, MailTrafficLog* log)
{
    c.setHost(s.smtpHost);
    c.setPort(port);
    c.setTimeouts(s.timeouts);
    if (!s.caFile.isEmpty())
        c.setCaFile(s.caFile);
    c.setTrafficLog(log);
}

// The template's body; its pictures move out of it into parts of the mail.
QString exportedTemplate(const QString& html, QList<InlinePicture>& pictures)
{
    if (html.isEmpty())
        return {};
    CarriedPictures carried = carryPictures(LetterTemplates::exportBody(html));
    pictures = std::move(carried.pictures);
    return carried.html;
}

QString graphPathOf(const BroadcastSettings& s, const LetterValues& v)
{
    return QDir(s.exportFolder).filePath(v.graphic);
}

// The merge values of a cursor row; its letter graph is drawn first when
// missing.
LetterValues valuesWithGraph(const data::Row& row, const BroadcastSettings& s, LetterGraphMaker& graphs)
{
    LetterValues v;
    v.firstName = row.value(QStringLiteral("FIRSTNAME")).toString();
    v.lastName = row.value(QStringLiteral("LASTNAME")).toString();
    v.fieldDate = row.value(QStringLiteral("FIELDDATE")).toString();
    v.groupStart = row.value(QStringLiteral("GROUPSTART")).toString();
    v.gap = row.value(QStringLiteral("GAP"));
    v.teeGap = row.value(QStringLiteral("TEEGAP"));
    v.addNotes = row.value(QStringLiteral("ADDNOTES")).toString();
    v.graphic = row.value(QStringLiteral("GRAPHIC")).toString();

    const QString graphPath = graphPathOf(s, v);
    if (!QFileInfo::exists(graphPath)) {
        LetterGraphRequest r;
        r.teeBlock = row.value(QStringLiteral("TEEBLOCK")).toInt();
        r.description = row.value(QStringLiteral("DESCRIPTION")).toString();
        r.graphic = v.graphic;
        r.stroke = row.value(QStringLiteral("STROKE"));
        r.groupTee = row.value(QStringLiteral("GROUPTEE")).toString();
        r.fieldDate = v.fieldDate;
        r.batchId = row.value(QStringLiteral("BATCHID")).toLongLong();
        r.filePath = graphPath;
        graphs.makeLetterGraph(r);
    }
    v.graphExists = QFileInfo::exists(graphPath);
    return v;
}

// One row of the letter cursor on its way: checked, merged and built.
struct Letter {
    qint64 id = 0;
    qint64 competition = 0;
    bool endsCompetition = false;    // the last letter of its competition
    bool skip = false;               // marked meanwhile by another broadcast
    std::optional<QString> failure;  // could not be merged: its box text
    QString sender;
    QStringList recipients;
    QByteArray data;  // the message as sent
};

// The marks of one phase: one read-committed transaction, committed after
// each letter and each competition, its two statements prepared once.
class LetterMarks {
public:
    explicit LetterMarks(data::Connection& connection)
        : m_tx(connection, Transaction::Isolation::ReadCommitted), m_check(m_tx, sql::letterMarked),
          m_letter(m_tx, sql::markLetter), m_competition(m_tx, sql::markCompetition)
    {
    }

    // Another broadcast may have mailed the letter since the cursor opened.
    bool alreadyMarked(qint64 letterId)
    {
        m_check.setParam(QStringLiteral("ID"), letterId);
        const auto row = m_check.selectOne();
        return !row || row->value(0).toString() == QLatin1String("Y");
    }
    void markLetter(qint64 id) { write(m_letter, id); }
    void markCompetition(qint64 id) { write(m_competition, id); }
    void end() { m_tx.commit(); }

private:
    void write(Statement& statement, qint64 id)
    {
        try {
            statement.setParam(QStringLiteral("ID"), id);
            statement.execute();
            m_tx.commit();
        } catch (const data::FbError& e) {
            m_tx.rollback();
            throw m_tx.describeConflict(e);
        }
    }

    Transaction m_tx;
    Statement m_check, m_letter, m_competition;
};

} // namespace

BroadcastService::BroadcastService(data::Connection& connection, BroadcastSettings settings,
                                   LetterGraphMaker& graphs, BroadcastHooks hooks)
    : m_connection(connection), m_settings(std::move(settings)), m_graphs(graphs), m_hooks(std::move(hooks))
{
}

bool BroadcastService::isPlainAddress(const QString& address)
{
    static const QRegularExpression plain(QStringLiteral("^[^\\s<>\"(),;:@\\[\\]\\\\]+@[^\\s<>\"(),;:@\\[\\]\\\\]+$"));
    return plain.match(address).hasMatch();
}

void BroadcastService::run()
{
    if (m_hooks.save)
        m_hooks.save();

    if (m_settings.aEmail.trimmed().isEmpty()) {
        ui::ExecuteMessageDlg(QStringLiteral("Broadcast Letters"), {QStringLiteral("Ok")}, ui::mbYes,
                              ui::mtError,
                              {QStringLiteral("The sender's e-mail address is not set: fill in \"Email Address for Alerts\" "
                                              "on the \"Performance\" tab of Preferences."),
                               QStringLiteral("No emails have been sent.")});
        return;
    }

    MailTrafficLog log;
    LogScope logScope(log);
    if (m_settings.detailedLog) {
        log.setFileName(QDir(m_settings.dataFolder).filePath(logFileName));
        log.setActive(true);
    }
    m_log = &log;

    const LoadedTemplates templates = LetterTemplates(m_connection).load();
    m_lateSwipeText = exportedTemplate(templates.texts.lateSwipeLetter, m_lateSwipePictures);
    m_gapText = exportedTemplate(templates.texts.gapLetter, m_gapPictures);
    m_caption = templates.texts.graphCaption;
    m_gapForm = templates.gapForm;
    m_lateSwipeForm = templates.lateSwipeForm;

    const int lateSwipeCount = count(LetterKind::LateSwipe);
    const int gapCount = count(LetterKind::Gap);
    if (lateSwipeCount < 1 && gapCount < 1) {
        ui::ExecuteMessageDlg(QStringLiteral("No Gap Emails"), {QStringLiteral("Ok")}, ui::mbYes, ui::mtInformation,
                              {QStringLiteral("No GAP emails to send.")});
        return;
    }
    if (!templatesUsable(gapCount > 0, lateSwipeCount > 0))
        return;
    if (!confirm(LetterKind::Gap, gapCount))
        return;

    // From here on every end commits what was done and refreshes the caller.
    struct SaveAtEnd {
        const std::function<void()>& save;
        ~SaveAtEnd()
        {
            if (save) {
                try {
                    save();
                } catch (...) {
                    // The marks are committed already; a failed refresh must not hide the run's own error.
                }
            }
        }
    } saveAtEnd{m_hooks.save};

    runPhase(LetterKind::Gap, gapCount, true);

    const int lsCount = count(LetterKind::LateSwipe);
    if (lsCount < 1) {
        ui::ExecuteMessageDlg(QStringLiteral("No Late Swipe Emails"), {QStringLiteral("Ok")}, ui::mbYes,
                              ui::mtInformation, {QStringLiteral("No Late Swipe emails to send.")});
        return;
    }
    // Late-swipe letters made meanwhile meet a template not checked at the start.
    if (lateSwipeCount < 1 && !templatesUsable(false, true))
        return;
    if (!confirm(LetterKind::LateSwipe, lsCount))
        return;
    runPhase(LetterKind::LateSwipe, lsCount, false);
}

bool BroadcastService::templatesUsable(bool gapWaiting, bool lateSwipeWaiting)
{
    // A letter merged from a template that is no HTML would hold nothing but
    // the signature, and every such mail would be marked sent.
    QStringList problems;
    if (gapWaiting && m_gapForm != TemplateForm::Html)
        problems << QStringLiteral("The gap letter template cannot be used: %1.")
                        .arg(LetterTemplates::formProblem(m_gapForm));
    if (lateSwipeWaiting && m_lateSwipeForm != TemplateForm::Html)
        problems << QStringLiteral("The late swipe letter template cannot be used: %1.")
                        .arg(LetterTemplates::formProblem(m_lateSwipeForm));
    if (problems.isEmpty())
        return true;
    ui::ExecuteMessageDlg(QStringLiteral("Broadcast Letters"), {QStringLiteral("OK")}, ui::mbOK, ui::mtError,
                          problems
                              + QStringList{QStringLiteral("Open \"Edit Broadcast Letters\" to write the letter again."),
                                            QStringLiteral("No emails have been sent.")});
    return false;
}

int BroadcastService::count(LetterKind kind)
{
    Transaction tx(m_connection, Transaction::Isolation::ReadCommitted, true);
    Statement q(tx, sql::letterCount);
    q.setParam(QStringLiteral("LETTERTYPE"), int(kind));
    const auto row = q.selectOne();
    tx.commit();
    return row ? row->value(0).toInt() : 0;
}

bool BroadcastService::confirm(LetterKind kind, int count)
{
    QStringList lines;
    lines << (kind == LetterKind::Gap
                  ? QStringLiteral("There are %1 GAP emails to broadcast.").arg(count)
                  : QStringLiteral("There are %1 Late Swipe emails to broadcast.").arg(count))
          << QStringLiteral("OK to continue.");
    if (m_settings.testSend)
        lines << QString() << QStringLiteral("Testing is ON - emails will not be sent to recipient.");
    return ui::ExecuteMessageDlg(QStringLiteral("Emails ready to Send"),
                                 {QStringLiteral("OK"), QStringLiteral("Cancel")}, ui::mbOK | ui::mbCancel,
                                 ui::mtConfirmation, lines)
           == ui::mrOk;
}

void BroadcastService::failure(const QString& message)
{
    ui::ExecuteMessageDlg(QStringLiteral("SMTP Email Failure"), {QStringLiteral("OK")}, ui::mbOK, ui::mtError,
                          {QStringLiteral("Server settings appear incorrect..."),
                           QStringLiteral("Email process has failed with message:"), message});
}

MailMessage BroadcastService::message(LetterKind kind, const LetterValues& v, const QString& email,
                                      const QString& html, const QString& graphPath,
                                      const QList<InlinePicture>& pictures) const
{
    const BroadcastSettings& s = m_settings;
    MailMessage m;
    m.sender = {s.aName, s.aEmail};
    m.from = m.sender;
    m.replyTo = {m.sender};
    const bool test = s.testSend;
    const auto to = [&](const QString& address) { return test ? s.testEmail : address; };
    m.recipients = {test ? MailAddress{QStringLiteral("Test Recipient"), s.testEmail}
                         : MailAddress{v.firstName + QLatin1Char(' ') + v.lastName, email}};
    // Copies without an address (a new workstation has none) are left out.
    const QList<MailAddress> copies = {{s.ccName, s.ccEmail}, {s.aName, s.aEmail}, {s.cc2Name, s.cc2Email}};
    for (const MailAddress& c : copies)
        if (!c.address.trimmed().isEmpty())
            m.ccList.append({c.name, to(c.address)});

    for (const MailAddress& a : m.recipients + m.ccList)
        if (!isPlainAddress(a.address))
            throw MailError(QStringLiteral("Not a plain e-mail address: \"%1\"").arg(a.address));

    m.subject = (kind == LetterKind::Gap ? QStringLiteral("Pace of Play - ")
                                         : QStringLiteral("Card Swiping Request - "))
                + v.fieldDate;
    m.contentType = QStringLiteral("multipart/related; type=\"multipart/alternative\"");
    m.charSet = QStringLiteral("iso-8859-1");
    m.body = {QStringLiteral("If all you see is this text, then your email client is not capable of HTML email.")};
    const int alternative = m.addText(QStringLiteral("multipart/alternative"));
    m.addText(QStringLiteral("text/plain"), ui::HtmlToText(html), alternative);
    m.addText(QStringLiteral("text/html"), html, alternative);
    if (!graphPath.isEmpty())
        m.addAttachment(graphPath, QStringLiteral("image/jpeg"), QLatin1Char('<') + v.graphic + QLatin1Char('>'),
                        v.graphic, v.graphic);
    for (const InlinePicture& p : pictures)
        m.addAttachmentData(p.picture.bytes, p.picture.mimeType, QLatin1Char('<') + p.name + QLatin1Char('>'), p.name);
    return m;
}

void BroadcastService::runPhase(LetterKind kind, int count, bool pop3First)
{
    BusyScope busy(m_hooks.busy);
    if (m_hooks.progress)
        m_hooks.progress(0);
    BroadcastTimings* const timings = m_hooks.timings;
    const auto spend = [timings](qint64 BroadcastTimings::*what, qint64 ns) {
        if (timings)
            timings->*what += ns;
    };

    SmtpClient smtp;
    configure(smtp, m_settings, m_settings.smtpPort, m_log);
    if (!m_settings.smtpLogin.isEmpty()) {
        smtp.setUsername(m_settings.smtpLogin);
        smtp.setPassword(m_settings.smtpPassword);
    }
    // The log-ins wait mostly on the servers: they run on a thread of their
    // own while the cursor opens and the first letter is merged.
    std::future<void> opening = std::async(std::launch::async, [&] {
        QElapsedTimer clock;
        clock.start();
        const auto spent = qScopeGuard([&] { spend(&BroadcastTimings::logins, clock.nsecsElapsed()); });
        if (pop3First) {
            // The mail account is opened by POP3 before SMTP is used; a
            // failure here ends the broadcast before any mail.
            Pop3Client pop3;
            configure(pop3, m_settings, m_settings.pop3Port, m_log);
            pop3.setUsername(m_settings.smtpLogin);
            pop3.setPassword(m_settings.smtpPassword);
            pop3.connect();
            pop3.disconnect();
        }
        smtp.connect();
    });

    const QString& templ = kind == LetterKind::Gap ? m_gapText : m_lateSwipeText;
    LetterMarks marks(m_connection);
    Transaction cursorTx(m_connection, Transaction::Isolation::ReadCommitted, true);
    Statement cursor(cursorTx, sql::letterCursor);
    cursor.setParam(QStringLiteral("LETTERTYPE"), int(kind));
    cursor.open();

    // The next row of the cursor, checked and merged.
    const auto nextLetter = [&]() -> std::optional<Letter> {
        if (cursor.eof())
            return std::nullopt;
        const data::Row row = cursor.row();
        Letter letter;
        letter.id = row.value(QStringLiteral("ID")).toLongLong();
        letter.competition = row.value(QStringLiteral("BATCHID")).toLongLong();
        const LetterValues v = valuesWithGraph(row, m_settings, m_graphs);

        QElapsedTimer clock;
        clock.start();
        // Another broadcast may have mailed it since the cursor opened.
        letter.skip = marks.alreadyMarked(letter.id);
        spend(&BroadcastTimings::marks, clock.nsecsElapsed());
        clock.restart();
        if (!letter.skip) {
            try {
                const QString html = mailHtml(mergeLetter(kind, templ, m_caption, v), m_settings.aName,
                                              m_settings.aTitle, m_settings.aContact);
                const MailMessage mail =
                    message(kind, v, row.value(QStringLiteral("EMAIL")).toString().trimmed(), html,
                            v.graphExists ? graphPathOf(m_settings, v) : QString(),
                            kind == LetterKind::Gap ? m_gapPictures : m_lateSwipePictures);
                letter.sender = mail.envelopeSender();
                letter.recipients = mail.envelopeRecipients();
                letter.data = MimeBuilder::build(mail);
            } catch (const std::exception& e) {
                letter.failure = QString::fromUtf8(e.what());
            }
        }
        spend(&BroadcastTimings::merge, clock.nsecsElapsed());

        cursor.next();
        letter.endsCompetition =
            cursor.eof() || cursor.value(QStringLiteral("BATCHID")).toLongLong() != letter.competition;
        return letter;
    };

    // One mail is with the server while the letter before it is settled and
    // the one after it merged; the next mail is queued behind it, held.
    std::optional<MailInFlight> mails;

    // Everything after a letter's mail: its marks, the progress and its
    // failure box, in the cursor's order. The mail queued after it is released
    // only when the marks are committed: a mark that fails ends the run with
    // nothing mailed after it.
    int handled = 0;
    const auto settle = [&](const Letter& letter, const std::optional<QString>& failure, bool mailQueued) {
        QElapsedTimer clock;
        clock.start();
        try {
            // A mailed letter that cannot be marked would be mailed again by
            // every later run: that ends the broadcast.
            if (!letter.skip && !failure && !m_settings.testSend)
                marks.markLetter(letter.id);
            if (letter.endsCompetition && !m_settings.testSend)
                marks.markCompetition(letter.competition);
        } catch (...) {
            if (mailQueued)
                mails->release(false);
            if (failure)
                this->failure(*failure);
            throw;
        }
        spend(&BroadcastTimings::marks, clock.nsecsElapsed());
        if (!mailQueued)
            spend(&BroadcastTimings::marksWaited, clock.nsecsElapsed());
        ++handled;
        if (m_hooks.progress && count > 0)
            m_hooks.progress(std::min(100, int(std::lround((handled + 1) * 100.0 / count))));
        if (mailQueued)
            mails->release(true);
        if (failure)
            this->failure(*failure);
    };

    std::optional<Letter> letter = nextLetter();
    try {
        opening.get();
    } catch (const SmtpConnectError& e) {
        // The phase goes on: each letter fails at once with its own box.
        ui::ShowMessage(e.message());
    }

    mails.emplace(smtp);
    std::optional<Letter> sending;  // its mail released
    const auto settleSending = [&](bool mailQueued) {
        const MailInFlight::Outcome o = mails->wait();
        spend(&BroadcastTimings::sending, o.sendingNs);
        spend(&BroadcastTimings::marksWaited, o.heldNs);
        const Letter done = std::move(*sending);
        sending.reset();
        settle(done, o.accepted ? std::nullopt : std::optional<QString>(o.error), mailQueued);
    };
    while (letter) {
        const bool mail = !letter->skip && !letter->failure;
        if (mail)
            mails->queue(letter->sender, letter->recipients, std::move(letter->data));
        if (sending)
            settleSending(mail);
        else if (mail)
            mails->release(true);
        if (mail)
            sending = std::move(letter);
        else
            settle(*letter, letter->failure, false);
        try {
            letter = nextLetter();
        } catch (...) {
            // The mail on its way is settled before the run ends.
            if (sending)
                settleSending(false);
            throw;
        }
    }
    if (sending)
        settleSending(false);
    cursor.close();
    cursorTx.commit();
    marks.end();
    smtp.disconnect();
}

} // namespace tivra::followup
