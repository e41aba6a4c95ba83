#pragma once
// The web addresses, the remote-support program and the link colours an
// installation sets in the settings file (section "Links"). Nothing here is
// built in but the two component makers' sites and the colours' defaults;
// an address left empty leaves its command disabled.
#include <QString>

namespace tivra::app {

struct InstallationLinks
{
    QString makerSite;       // the maker's web site (About's logo and update link)
    QString updatePath;      // path and query of the software-update page
    QString helpSite;        // "Tivra Help - Weblink"
    QString trackerSite;     // "vexoTracker Website"
    QString supportProgram;  // "TeamViewer Support": an absolute path
    QString qtSite = QStringLiteral("https://www.qt.io/");
    QString firebirdSite = QStringLiteral("https://firebirdsql.org/");
    QString anchorColor = QStringLiteral("128, 0, 128");        // hover
    QString anchorColorVisited = QStringLiteral("0, 0, 255");   // visited

    // Read from the settings file; missing keys keep the defaults above.
    static InstallationLinks load();
};

} // namespace tivra::app
