/*
 * Fills InstallationLinks from the "Links" group of the program's INI settings file, one key per
 * field. A key that is absent leaves its field at the declared default, so only the first five
 * fields can end up empty.
 */
#include "app/links/InstallationLinks.h"

#include "settings/vexoConst.h"

#include <QSettings>
#include <QStringList>

namespace tivra::app {

namespace {

// An unquoted text with commas comes back from the file as a list.
void read(QSettings &file, const char *key, QString &target)
{
    const QVariant v = file.value(QString::fromLatin1(key));
    if (!v.isValid())
        return;
    // QSettings reads an unquoted value with commas, such as 128, 0, 128, as a string list.
    // Joining it with ", " gives back the text "128, 0, 128", so colour triples survive the read.
    target = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
}

} // namespace

InstallationLinks InstallationLinks::load()
{
    InstallationLinks l;
    QSettings file(settings::settingsFilePath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Links"));
    read(file, "MakerSite", l.makerSite);
    read(file, "UpdatePath", l.updatePath);
    read(file, "HelpSite", l.helpSite);
    read(file, "TrackerSite", l.trackerSite);
    read(file, "SupportProgram", l.supportProgram);
    read(file, "QtSite", l.qtSite);
    read(file, "FirebirdSite", l.firebirdSite);
    read(file, "AnchorColor", l.anchorColor);
    read(file, "AnchorColorVisited", l.anchorColorVisited);
    file.endGroup();
    return l;
}

} // namespace tivra::app
