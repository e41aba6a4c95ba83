#pragma once
// The window's commands as actions. A command is enabled only once a handler
// is set for it (its operation exists) and its rule allows it; until then it
// is shown and disabled.
#include "app/main/MainCommands.h"

#include <QHash>
#include <QObject>
#include <functional>

class QAction;
class QWidget;

namespace tivra::app {

// What the rules of the command table read.
struct CommandFacts
{
    bool embeddedSetting = true;  // the Embedded workstation setting
    bool localProtocol = false;   // the connection uses the embedded engine
    QString sqlRole;              // the connection's SQL role
};

class MainActions : public QObject
{
    Q_OBJECT
public:
    // The actions are made children of owner; their shortcuts work in it.
    explicit MainActions(QWidget *owner);

    QAction *action(const QString &name) const; // nullptr for an unknown name
    QList<QAction *> actions() const;

    // Makes the command work. Errors the handler raises go to the
    // application's error handling.
    void setHandler(const QString &name, std::function<void()> handler);
    // Runs before the handler of every command that posts the register's
    // pending edits first; when it raises, the command does not run.
    void setBeforeRegisterOperation(std::function<void()> before) { m_beforeOperation = std::move(before); }
    bool hasHandler(const QString &name) const { return m_handlers.contains(name); }

    void applyRules(const CommandFacts &facts);
    const CommandFacts &facts() const { return m_facts; }

    // Runs a command as if chosen by the user (nothing when it is disabled).
    void trigger(const QString &name);

private:
    void update(const QString &name);

    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    std::function<void()> m_beforeOperation;
    CommandFacts m_facts;
};

} // namespace tivra::app
