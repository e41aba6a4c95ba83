#pragma once
// The program's full descriptive name: the About box shows it and the
// monthly report names it as its author. It stands in bold beside the
// program's icon in the About box, left of the club's logo, so it stays short
// enough to fit there.
#include <QString>

namespace tivra::ui {

inline QString programDescriptiveName()
{
    return QStringLiteral("TivraManager Pace of Play");
}

} // namespace tivra::ui
