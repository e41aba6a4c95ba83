/*
 * Copies the SETUP section of a settings file onto an ImportProperties, and replaces the field
 * list when a FIELDLIST section exists. Keys are looked up through IniFile without regard to case.
 * Text, character, enum and number settings keep their current value when their key is absent or
 * unreadable. Boolean settings instead fall back to fixed defaults. Enum words compare after
 * upper-casing, and an unknown word leaves the property unchanged.
 */
#include "import/ImportProperties.h"

#include "import/IniFile.h"

namespace tivra::import {

namespace {

const QString Setup = QStringLiteral("SETUP");

// Only the first character of the value is used, so ";;" gives ';'. A missing or empty value
// leaves the target as it was.
void readChar(const IniFile &ini, const char *key, QChar &target)
{
    const QString v = ini.value(Setup, QString::fromLatin1(key));
    if (!v.isEmpty())
        target = v.front();
}

// Any integer other than 0 counts as true, so "2" is true. A missing key, or a value that is not
// an integer such as "yes", gives the fallback, not the property's current value.
bool readBool(const IniFile &ini, const char *key, bool fallback)
{
    const QString k = QString::fromLatin1(key);
    if (!ini.hasKey(Setup, k))
        return fallback;
    bool ok = false;
    const int v = ini.value(Setup, k).toInt(&ok);
    return ok ? v != 0 : fallback;
}

} // namespace

void applySettingsFile(const IniFile &ini, ImportProperties &p)
{
    auto has = [&](const char *key) { return ini.hasKey(Setup, QString::fromLatin1(key)); };
    auto text = [&](const char *key) { return ini.value(Setup, QString::fromLatin1(key)); };

    // AsciiFile sets the input file and switches the format to ASCII only when no InputFile key
    // exists. InputFile is read next and replaces the name, and a later ImportFormat key still
    // overrides the format.
    if (has("AsciiFile")) {
        p.inputFile = text("AsciiFile").trimmed();
        if (!has("InputFile"))
            p.importFormat = ifASCII;
    }
    if (has("InputFile"))
        p.inputFile = text("InputFile").trimmed();
    if (has("DestTable"))
        p.destTable = text("DestTable").trimmed();
    if (has("DestProc"))
        p.destProc = text("DestProc").trimmed();
    if (has("SkipFieldMarker"))
        p.skipFieldMarker = text("SkipFieldMarker");
    p.skipEmptyLines = readBool(ini, "SkipEmptyLines", true);

    if (has("DateFormat")) {
        const QString v = text("DateFormat").toUpper();
        if (v == u"DFWINDOWS") p.dateFormat = dfWindows;
        else if (v == u"DFMDY") p.dateFormat = dfMDY;
        else if (v == u"DFDMY") p.dateFormat = dfDMY;
        else if (v == u"DFYMD") p.dateFormat = dfYMD;
    }
    readChar(ini, "Comments", p.comments);
    readChar(ini, "FieldDelimiter", p.fieldDelimiter);
    readChar(ini, "StringSeparat", p.stringSeparat);
    readChar(ini, "DateSeparat", p.dateSeparat);
    readChar(ini, "TimeSeparat", p.timeSeparat);
    readChar(ini, "DecimalSeparat", p.decimalSeparat);

    if (has("ImportMode")) {
        const QString v = text("ImportMode").toUpper();
        if (v == u"MAPPEND") p.importMode = mAppend;
        else if (v == u"MCOPY") p.importMode = mCopy;
    }
    if (has("ImportFormat")) {
        const QString v = text("ImportFormat").toUpper();
        if (v == u"ASCII") p.importFormat = ifASCII;
        else if (v == u"UNICODE") p.importFormat = ifUnicode;
        else if (v == u"UTF8") p.importFormat = ifUTF8;
    }
    // Both keys take a decimal character code from 0 to 65535, so "13" sets '\r'. When both keys
    // are valid, EndOfRecord wins because it is read second.
    for (const char *key : {"EndOfRec", "EndOfRecord"}) {
        bool ok = false;
        const int code = text(key).toInt(&ok);
        if (has(key) && ok && code >= 0 && code <= 0xFFFF)
            p.endOfRecord = QChar(char16_t(code));
    }
    // A value that is not an integer is ignored. Zero or a negative count is accepted and makes
    // notify() return without reporting.
    if (has("NotifyCount")) {
        bool ok = false;
        const int v = text("NotifyCount").toInt(&ok);
        if (ok)
            p.notifyCount = v;
    }
    p.fieldsFirst = readBool(ini, "FieldsFirst", false);
    p.lastFieldDelimited = readBool(ini, "LastFieldDelimited", false);
    p.fixedWidth = readBool(ini, "FixedWidth", false);
    p.processMessages = readBool(ini, "ProcessMessages", false);
    p.commitTransaction = readBool(ini, "CommitTransaction", true);

    const QString fieldList = QStringLiteral("FIELDLIST");
    if (ini.hasSection(fieldList)) {
        // Every line stands for its key; a repeated key reads the first line's value.
        p.fieldList.clear();
        // The list takes each entry's value, not its key. IniFile::parse has already dropped lines
        // without '=', and keys compare without regard to case, so "a" and "A" count as a repeat.
        for (const auto &entry : ini.entries(fieldList))
            p.fieldList << ini.value(fieldList, entry.first);
    }
}

} // namespace tivra::import
