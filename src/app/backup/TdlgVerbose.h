#pragma once
// The progress window of the services' backup and restore: one memo with
// the verbose output, on top of the other windows. One at a time; a later
// run reuses it with its caption and lines. It cannot be closed while a run
// still reads output into it.
#include "app/backup/BackupRestoreService.h"

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;

namespace tivra::app {

class TdlgVerbose : public QDialog
{
public:
    // Made under its design caption "Backup Progress", where its stored
    // position is read; callers re-caption it.
    explicit TdlgVerbose(QWidget *owner);

    QPlainTextEdit *Memo1 = nullptr;

    // The memo's lines, one per line, in the 8-bit code page, replacing the
    // file. Returns why it could not be written whole, empty when it was.
    QString WriteLog(const QString &fileName) const;
    QStringList lines() const;

    void setRunning(bool running) { m_running = running; }
    bool running() const { return m_running; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_running = false;
};

// The single progress window as the runs use it; it is made when a run
// needs it and forgotten when the user closes it.
class VerboseWindow : public VerboseLog
{
public:
    explicit VerboseWindow(QWidget *owner) : m_owner(owner) {}
    ~VerboseWindow() override;

    void open(const QString &caption) override;
    void add(const QString &line) override;
    QString writeLog(const QString &file) override;
    void setRunning(bool running) override;

    TdlgVerbose *dialog() const { return m_dialog; }

private:
    QWidget *m_owner;
    QPointer<TdlgVerbose> m_dialog;
    QString m_caption;
};

} // namespace tivra::app
