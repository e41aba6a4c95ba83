/*
 * Binds the main window's help and link commands: the help items open topics, search opens the
 * search page, and configured links and a support program get handlers, alongside About, the SQL
 * monitor and a test exception. Defaults fill any function missing from the environment.
 * activeHelpContext picks the topic from the active modal dialog or window and from the active
 * child window.
 */
#include "app/links/HelpLinksBinding.h"

#include "app/about/TAboutBox.h"
#include "app/help/HelpRouter.h"
#include "app/help/HelpWindow.h"
#include "app/links/SqlMonitor.h"
#include "app/main/TMain.h"
#include "ui/HelpHook.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <stdexcept>

namespace tivra::app {

namespace {

// Contexts and keywords come from the helpContext and helpKeyword properties. A null widget or a
// missing property gives 0 or an empty string.
int contextOf(const QWidget *w) { return w ? w->property("helpContext").toInt() : 0; }
QString keywordOf(const QWidget *w) { return w ? w->property("helpKeyword").toString() : QString(); }

// F1 inside a modal dialog, where the main window's shortcut does not reach.
class ModalF1 : public QObject
{
public:
    // Parented to the main window, so this object and its application-wide filter go when that
    // window is destroyed.
    ModalF1(TMain &window, std::function<void(int)> show) : QObject(&window), m_window(window), m_show(std::move(show))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a bare F1 counts, and only for a widget inside the active modal dialog. The event
        // is consumed so it does not also reach the dialog.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 &&
            static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier && QApplication::activeModalWidget() &&
            watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == QApplication::activeModalWidget()) {
            m_show(activeHelpContext(m_window));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMain &m_window;
    std::function<void(int)> m_show;
};

} // namespace

int activeHelpContext(TMain &window)
{
    const QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    int childContext = 0;
    // The only child window is the administration window, whose help is topic 100.
    if (ChildWindow *child = window.childWindows().activeChild())
        childContext = child->widget() && child->widget()->property("helpContext").isValid()
                           ? contextOf(child->widget())
                           : 100;
    // For example, with no modal dialog, an active window without helpContext, and an active child
    // lacking the property, this is helpContentsContext(0, "", 100), which gives 100.
    return helpContentsContext(contextOf(active), keywordOf(active), childContext);
}

bool supportProgramUsable(const QString &program)
{
    // An empty or relative path is refused before any file check. The file must also exist and be
    // executable.
    if (program.isEmpty() || !QFileInfo(program).isAbsolute())
        return false;
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}

void installHelpLinks(TMain &window, HelpLinksEnvironment env)
{
    // Each missing function gets a default, so the handlers below never call an empty
    // std::function.
    if (!env.openUrl)
        env.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!env.startProgram)
        env.startProgram = [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        };
    if (!env.showTopic)
        env.showTopic = [](int context) { ShowHelpTopic(context); };
    if (!env.showSearch)
        env.showSearch = [] { helpWindow().showSearch(); };

    MainActions &a = window.commands();
    TMain *w = &window;
    const auto show = env.showTopic;
    a.setHandler(QStringLiteral("acnHelp"), [w, show] { show(activeHelpContext(*w)); });
    a.setHandler(QStringLiteral("ImplementationPlan1"), [show] { show(help::implementationPlan); });
    a.setHandler(QStringLiteral("ProcessingChecklist1"), [show] { show(help::processingChecklist); });
    a.setHandler(QStringLiteral("HelpwithBackup1"), [show] { show(help::databaseBackup); });
    a.setHandler(QStringLiteral("acnSearchHelp"), env.showSearch);
    new ModalF1(window, show);
    // The Help buttons of the windows outside the program's own layer open
    // their pages the same way, for as long as this window runs.
    ui::setHelpHook(show);
    // The hook is cleared when the window is destroyed, so later Help buttons do not call into a
    // window that is gone.
    QObject::connect(&window, &QObject::destroyed, [] { ui::setHelpHook({}); });

    // A failed opening shows nothing.
    const auto openUrl = env.openUrl;
    // a is captured by reference, which holds only while installHelpLinks runs; the lambda is
    // called just below. An empty address registers no handler for its command.
    auto link = [&a, openUrl](const char *command, const QString &address) {
        if (address.isEmpty())
            return;
        // fromUserInput accepts an address typed without a scheme as well as a full URL.
        const QUrl url = QUrl::fromUserInput(address);
        a.setHandler(QString::fromLatin1(command), [openUrl, url] { openUrl(url); });
    };
    link("TivraHelpWeblink1", env.links.helpSite);
    link("acnvexoTracker", env.links.trackerSite);
    // Never a bare name looked up in the current folder, where a planted file would run.
    if (supportProgramUsable(env.links.supportProgram)) {
        const QString program = env.links.supportProgram;
        const auto start = env.startProgram;
        a.setHandler(QStringLiteral("EamViewerSupport1"), [program, start] { start(program, {}); });
    }

    a.setHandler(QStringLiteral("acnMonitor"), [w] { showSqlMonitor(w); });
    // Throws a std::runtime_error from the command on purpose.
    a.setHandler(QStringLiteral("RaiseException1"),
                 [] { throw std::runtime_error("Nonsense exception to test silent email sending"); });
    a.setHandler(QStringLiteral("acnAbout"), [openUrl] {
        // The About box gets the same URL opener as the links.
        TAboutBox box(nullptr, openUrl);
        box.exec();
    });
}

} // namespace tivra::app
