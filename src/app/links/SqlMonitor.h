#pragma once
// The SQL monitor: the statements the program sends from the moment the
// window opens, live, as texts and parameter names (never values). Modeless;
// one window for the run.
#include <QDialog>

class QPlainTextEdit;

namespace tivra::data { struct StatementLogEntry; }

namespace tivra::app {

class SqlMonitor : public QDialog
{
    Q_OBJECT
public:
    explicit SqlMonitor(QWidget *parent = nullptr);
    QStringList lines() const;
    QPlainTextEdit *Log = nullptr;

private:
    void add(const data::StatementLogEntry &entry);
};

// Shows the run's monitor, made on first use with the window as parent.
SqlMonitor &showSqlMonitor(QWidget *parent);

} // namespace tivra::app
