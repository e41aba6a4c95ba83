#pragma once
// Field descriptions: "name", "name;width" or "name;width;decimals".
#include "import/ImportTypes.h"

#include <QList>
#include <QStringList>

namespace tivra::import {

// Drops blank lines and builds one description per line. Throws EIB_Import
// ("Error in field description", "Wrong decimal count in fieldlist (%s)").
QList<TImportFields> parseFieldList(const QStringList &lines, const QString &skipMarker,
                                    bool fixedWidth);

} // namespace tivra::import
