/*
 * Turns field-list lines into TImportFields. Each non-blank line is split on semicolons into a
 * name, an optional width and optional decimals, and a name equal to the skip marker marks the
 * field as skipped. A malformed number or an out-of-range decimal count throws EIB_Import.
 */
#include "import/FieldList.h"

namespace tivra::import {

namespace {

// Trims the part before converting it, so " 10 " reads as 10; text that is not a whole number,
// such as "8a", throws the field-description error.
int toInt(const QString &part)
{
    bool ok = false;
    const int value = part.trimmed().toInt(&ok);
    if (!ok)
        throw EIB_Import(QString::fromLatin1(msg::FieldDescription));
    return value;
}

} // namespace

QList<TImportFields> parseFieldList(const QStringList &lines, const QString &skipMarker,
                                    bool fixedWidth)
{
    const QString marker = skipMarker.trimmed().toUpper();
    QList<TImportFields> fields;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(u';');
        TImportFields f;
        f.ifFieldName = parts.value(0).trimmed();
        // The match ignores case, and the name is then kept in upper case: with marker "SKIP", the
        // line "skip;3" becomes "SKIP" with ifSkip set and a width of 3.
        if (f.ifFieldName.toUpper() == marker) {
            f.ifFieldName = f.ifFieldName.toUpper();
            f.ifSkip = true;
        }
        // Parts beyond the third are ignored, and a missing width or decimal count stays 0.
        if (parts.size() > 1)
            f.ifFieldWidth = toInt(parts[1]);
        if (parts.size() > 2) {
            f.ifFieldDecimals = toInt(parts[2]);
            if (f.ifFieldDecimals < 0 || f.ifFieldDecimals > 255)
                throw EIB_Import(QString::fromLatin1(msg::FieldDescription));
        }
        // Fixed width needs the width to exceed the decimals: "AMOUNT;5;2" passes, but
        // "AMOUNT;2;2" throws, and so does a bare "AMOUNT" (width 0, decimals 0).
        if (fixedWidth && f.ifFieldWidth <= f.ifFieldDecimals)
            throw EIB_Import(QString::fromLatin1(msg::WrongDecimalCount).arg(f.ifFieldName));
        fields << f;
    }
    return fields;
}

} // namespace tivra::import
