/*
 * A modeless dialog that writes one line for each statement the shared StatementLog reports after
 * the dialog is made. showSqlMonitor keeps a single instance through a QPointer and makes a new
 * one only when the last was destroyed. A Clear button empties the text.
 */
#include "app/links/SqlMonitor.h"

#include "data/fb/StatementLog.h"
#include "settings/vexoConst.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tivra::app {

SqlMonitor::SqlMonitor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("md"));
    setWindowTitle(QStringLiteral("Quov Monitor"));
    setModal(false);
    resize(640, 420);
    Log = new QPlainTextEdit;
    Log->setReadOnly(true);
    Log->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *clear = new QPushButton(QStringLiteral("Clear"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Log);
    layout->addWidget(clear, 0, Qt::AlignRight);
    connect(clear, &QPushButton::clicked, Log, &QPlainTextEdit::clear);
    // Connected when the dialog is built, so entries appended before then never appear.
    connect(&data::StatementLog::instance(), &data::StatementLog::appended, this, &SqlMonitor::add);
    settings::LoadFormPosition(this);
}

void SqlMonitor::add(const data::StatementLogEntry &e)
{
    // A line reads "<time> <operation>: <sql> [<param names>] -- <error>", and each part after the
    // operation is left out when it is empty. simplified() folds the statement's line breaks and
    // runs of spaces into single spaces, so each entry stays on one line.
    QString line = e.when.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') + e.operation;
    if (!e.sql.isEmpty())
        line += QStringLiteral(": ") + e.sql.simplified();
    if (!e.paramNames.isEmpty())
        line += QStringLiteral(" [") + e.paramNames.join(QStringLiteral(", ")) + QLatin1Char(']');
    if (!e.error.isEmpty())
        line += QStringLiteral(" -- ") + e.error;
    Log->appendPlainText(line);
}

QStringList SqlMonitor::lines() const
{
    // SkipEmptyParts makes an empty log give an empty list rather than a list holding one empty
    // string.
    return Log->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

SqlMonitor &showSqlMonitor(QWidget *parent)
{
    // The QPointer turns null when the dialog is deleted, so the next call builds a new one. While
    // one exists, the parent passed on later calls is ignored.
    static QPointer<SqlMonitor> monitor;
    if (!monitor)
        monitor = new SqlMonitor(parent);
    monitor->show();
    monitor->raise();
    return *monitor;
}

} // namespace tivra::app
