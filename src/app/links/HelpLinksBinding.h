#pragma once
// The main window's Help menu and the commands around it: help contents by
// the F1 rule, the fixed topics, "Search Help", the maker's web links, the
// remote-support program, the SQL monitor, the test error for the crash
// reporter and the About box. A link or program the installation left unset
// leaves its command disabled; a failed opening shows nothing. The Help
// buttons of the follow-up, report and administration windows show their
// topics the same way while the main window is there.
#include "app/links/InstallationLinks.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace tivra::app {

class TMain;

struct HelpLinksEnvironment
{
    InstallationLinks links = InstallationLinks::load();
    // Opens an address (the desktop's handler by default).
    std::function<bool(const QUrl &)> openUrl;
    // Starts a program detached, without a shell (QProcess by default).
    std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
    // Shows a help context / the search page (the help window by default).
    std::function<void(int context)> showTopic;
    std::function<void()> showSearch;
};

// The context "Help Contents" and F1 open from the active window: its
// "helpContext" and "helpKeyword" properties, else those of the main
// window's active child window.
int activeHelpContext(TMain &window);

// Whether the remote-support program may be started: an absolute path to a file.
bool supportProgramUsable(const QString &program);

void installHelpLinks(TMain &window, HelpLinksEnvironment environment = {});

} // namespace tivra::app
