#pragma once
// The e-mail broadcast of the unsent letters: gap letters first, then
// late-swipe letters, each phase after its own confirmation. One mail per
// letter, merged from the club's template, the group's letter graph inline.
//
// The promise: a letter is marked sent (PROCESSED) as soon as the server has
// accepted its mail, in a transaction of its own that is committed at once,
// and a competition is marked (EMAILPROCESSED) as the phase passes it. A run
// that dies half way therefore leaves exactly the mailed letters marked, and
// the next run mails only the rest. Test mode sends everything to the test
// address and writes nothing.
//
// For speed each mail goes out on a thread of its own while the letter before
// it is marked and the next one merged; its last byte waits until that mark is
// committed, so a mark that fails still ends the run with nothing mailed after
// it. All database work, the hooks and every box stay on the calling thread,
// in the letters' order.
//
// No widgets: boxes go through the presenter, the progress bar and pointer
// through the hooks, the graph through LetterGraphMaker.
#include "followup/broadcast/BroadcastSettings.h"
#include "followup/broadcast/LetterMerge.h"
#include "followup/letters/LetterPictures.h"
#include "followup/letters/LetterTemplates.h"
#include "followup/mail/MailMessage.h"

#include <QString>
#include <functional>

namespace tivra::data { class Connection; }

namespace tivra::followup {

class LetterGraphMaker;
class MailMessage;
class MailTrafficLog;

// Where a run spends its time (for the benchmark); nanoseconds. Each mail
// is sent while the letter before it is marked and the one after it merged,
// so the shares overlap.
struct BroadcastTimings {
    qint64 logins = 0;       // POP3 and SMTP log-ins
    qint64 merge = 0;        // merge, HTML and message bytes
    qint64 marks = 0;        // marks and the check before each letter, all of it
    qint64 marksWaited = 0;  // what the marks added to the run: a mail waiting for the mark before
                             // it, or a mark with no mail in flight
    qint64 sending = 0;      // SMTP sends, start to the server's answer
};

struct BroadcastHooks {
    // The caller's Save, run first (so no edit of the register holds a row
    // the marks need) and again at every end after the first confirmation.
    std::function<void()> save;
    // true: show the progress bar and the hourglass; false: hide and restore.
    std::function<void(bool busy)> busy;
    // 0..100.
    std::function<void(int percent)> progress;
    BroadcastTimings* timings = nullptr;
};

class BroadcastService {
public:
    BroadcastService(data::Connection& connection, BroadcastSettings settings, LetterGraphMaker& graphs,
                     BroadcastHooks hooks = {});

    // The whole broadcast. A failed POP3 log-in, a graph that cannot be drawn
    // or a competition mark that fails ends it by raising, after the bar is
    // hidden and the caller's Save has run.
    void run();

    // "Name <address>" checks: one plain address, nothing a header could
    // break on.
    static bool isPlainAddress(const QString& address);

    // The message of one letter, as sent (public for its own tests). The
    // template's pictures follow the graph as inline parts.
    MailMessage message(LetterKind kind, const LetterValues& values, const QString& email,
                        const QString& html, const QString& graphPath,
                        const QList<InlinePicture>& pictures = {}) const;

private:
    int count(LetterKind kind);
    bool confirm(LetterKind kind, int count);
    // A box naming each template that letters wait for and that is no HTML.
    bool templatesUsable(bool gapWaiting, bool lateSwipeWaiting);
    void runPhase(LetterKind kind, int count, bool pop3First);
    void failure(const QString& message);

    data::Connection& m_connection;
    BroadcastSettings m_settings;
    LetterGraphMaker& m_graphs;
    BroadcastHooks m_hooks;
    QString m_gapText, m_lateSwipeText, m_caption;
    QList<InlinePicture> m_gapPictures, m_lateSwipePictures;
    TemplateForm m_gapForm = TemplateForm::Empty, m_lateSwipeForm = TemplateForm::Empty;
    MailTrafficLog* m_log = nullptr;
};

} // namespace tivra::followup
