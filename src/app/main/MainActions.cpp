/*
 * Builds one disabled QAction for each command definition and adds it to the owner window.
 * Triggering an action looks up the handler registered under its name at that moment and runs it
 * guarded. For commands that post register edits, the before-operation hook runs first. update
 * recomputes enabled and visible from the command's rule, the current CommandFacts and whether a
 * handler exists; setHandler and applyRules are the two paths that call it.
 */
#include "app/main/MainActions.h"

#include "ui/AppException.h"

#include <QAction>
#include <QWidget>

namespace tivra::app {

MainActions::MainActions(QWidget *owner) : QObject(owner)
{
    for (const CommandDef &def : commandDefs()) {
        auto *a = new QAction(def.caption, owner);
        a->setObjectName(def.name);
        a->setShortcut(def.shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setStatusTip(def.hint);
        a->setCheckable(def.checkable);
        a->setEnabled(false);
        owner->addAction(a); // shortcuts work whether or not the item is shown
        const QString name = def.name;
        const bool postsFirst = def.postsRegisterEdits;
        // The name is captured rather than the handler, so a handler set or removed later takes
        // effect without reconnecting.
        connect(a, &QAction::triggered, this, [this, name, postsFirst] {
            const auto it = m_handlers.constFind(name);
            if (it != m_handlers.constEnd()) {
                // Copied before the call, so a handler that replaces or removes itself through
                // setHandler does not destroy the function that is still running.
                const auto handler = it.value(); // the handler may replace itself
                const auto before = postsFirst ? m_beforeOperation : std::function<void()>();
                // The before hook and the handler run in one guarded call, so if the before hook
                // throws, the handler is skipped.
                ui::guarded([&] {
                    if (before)
                        before();
                    handler();
                });
            }
        });
        m_actions.insert(def.name, a);
    }
    // Runs once with the default facts, so each action starts in its rule's state.
    applyRules(m_facts);
}

QAction *MainActions::action(const QString &name) const
{
    return m_actions.value(name, nullptr);
}

QList<QAction *> MainActions::actions() const
{
    QList<QAction *> list;
    // Follows definition order, not the hash order of m_actions.
    for (const CommandDef &def : commandDefs())
        list << m_actions.value(def.name);
    return list;
}

void MainActions::setHandler(const QString &name, std::function<void()> handler)
{
    // Names without an action are ignored, so no handler is stored for a command that does not
    // exist.
    if (!m_actions.contains(name))
        return;
    if (handler)
        m_handlers.insert(name, std::move(handler));
    else
        m_handlers.remove(name);
    update(name);
}

void MainActions::applyRules(const CommandFacts &facts)
{
    m_facts = facts;
    for (const CommandDef &def : commandDefs())
        update(def.name);
}

void MainActions::update(const QString &name)
{
    QAction *a = m_actions.value(name);
    const CommandDef *def = findCommand(name);
    if (!a || !def)
        return;
    bool allowed = true;
    bool visible = true;
    switch (def->rule) {
    case CommandRule::Always:
        break;
    case CommandRule::NotEmbedded:
        allowed = !m_facts.embeddedSetting;
        break;
    case CommandRule::LocalProtocol:
        allowed = m_facts.localProtocol;
        break;
    case CommandRule::AdminRoleVisible:
        // This rule only hides the action; allowed stays true, so a hidden action is still enabled
        // once a handler is set.
        visible = m_facts.sqlRole == QLatin1String("RDB$ADMIN");
        break;
    }
    // Example: a LocalProtocol command on a non-local connection stays disabled even with a
    // handler. A command with no handler is disabled under every rule.
    a->setEnabled(allowed && m_handlers.contains(name));
    a->setVisible(visible);
}

void MainActions::trigger(const QString &name)
{
    // Disabled actions are skipped, so triggering by name obeys the same rules as the menu.
    if (QAction *a = action(name); a && a->isEnabled())
        a->trigger();
}

} // namespace tivra::app
