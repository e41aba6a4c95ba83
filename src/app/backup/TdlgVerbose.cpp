#include "app/backup/TdlgVerbose.h"

#include "settings/vexoConst.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSaveFile>
#include <QVBoxLayout>

namespace tivra::app {

TdlgVerbose::TdlgVerbose(QWidget *owner) : QDialog(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("dlgVerbose"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Backup Progress"));
    resize(526, 280);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Memo1);
    settings::LoadFormPosition(this);
}

QStringList TdlgVerbose::lines() const
{
    const QString text = Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString TdlgVerbose::WriteLog(const QString &fileName) const
{
    // Unbuffered and checked: on a full disk the write comes up short, and
    // the file is then dropped rather than kept cut off.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    // The system's own 8-bit text, which holds every character of a folder's
    // name: Latin-1 would write '?' for a typographic apostrophe.
    QByteArray bytes;
    for (const QString &line : lines())
        bytes += line.toLocal8Bit() + '\n';
    // A write the disk takes only in part reports no error of its own; the
    // rest is written again, and that write names the cause.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return file.errorString();
        done += written;
    }
    return file.commit() ? QString() : file.errorString();
}

void TdlgVerbose::closeEvent(QCloseEvent *event)
{
    // The run adds its remaining lines and saves its log from this window.
    if (m_running) {
        event->ignore();
        return;
    }
    settings::SaveFormPosition(this);
    event->accept();
}

VerboseWindow::~VerboseWindow()
{
    if (m_dialog)
        m_dialog->setRunning(false);
}

void VerboseWindow::open(const QString &caption)
{
    if (!m_dialog) {
        m_dialog = new TdlgVerbose(m_owner);
        m_dialog->setWindowTitle(caption);
        m_dialog->Memo1->clear();
    }
    m_caption = m_dialog->windowTitle();
    m_dialog->show();
    m_dialog->raise();
}

void VerboseWindow::add(const QString &line)
{
    // Closed between the steps of a run: the run goes on in a new window.
    if (!m_dialog)
        open(m_caption.isEmpty() ? QStringLiteral("Backup Progress") : m_caption);
    m_dialog->Memo1->appendPlainText(line);
    m_dialog->Memo1->verticalScrollBar()->setValue(m_dialog->Memo1->verticalScrollBar()->maximum());
    m_dialog->Memo1->repaint();
}

QString VerboseWindow::writeLog(const QString &file)
{
    return m_dialog ? m_dialog->WriteLog(file) : QStringLiteral("the progress window is closed");
}

void VerboseWindow::setRunning(bool running)
{
    if (m_dialog)
        m_dialog->setRunning(running);
}

} // namespace tivra::app
