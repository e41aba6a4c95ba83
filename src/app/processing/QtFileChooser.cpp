/*
 * Shows a modal Qt dialog for opening one existing file, after converting "Description|pattern"
 * filters into Qt's filter syntax.
 */
#include "app/processing/QtFileChooser.h"

#include <QFileDialog>

namespace tivra::app {

QString QtFileChooser::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read in pairs, and an unpaired last part is dropped: "Text|*.csv;*.txt" gives
    // "Text (*.csv *.txt)". Several pairs are joined with ";;".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                   + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

QString QtFileChooser::chooseOpenFile(const QString &startFolder, const QString &filter, const QString &defaultExt)
{
    QFileDialog dialog(m_parent, QString(), startFolder, qtFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(defaultExt);
    // A cancel, or no selection, returns an empty string, which callers treat as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace tivra::app
