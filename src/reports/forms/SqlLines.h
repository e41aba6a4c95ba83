#pragma once
// The report statements are kept line for line as the forms print them; this
// joins such lines into one statement text.
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace tivra::reports {

inline QString sqlLines(std::initializer_list<const char *> lines)
{
    QStringList l;
    for (const char *line : lines)
        l << QString::fromLatin1(line);
    return l.join(QLatin1Char('\n'));
}

} // namespace tivra::reports
