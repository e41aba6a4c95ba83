#pragma once
// The program's full descriptive name: the About box shows it and the
// monthly report names it as its author.
#include <QString>

namespace tivra::ui {

inline QString programDescriptiveName()
{
    return QStringLiteral("Tivra Manager - Slow Play Management for Golf Clubs");
}

} // namespace tivra::ui
