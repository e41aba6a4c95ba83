#pragma once
// The import's settings as one value, so a run can put back what a settings
// file or the destination changed.
#include "import/ImportTypes.h"

#include <QStringList>

namespace tivra::import {

class IniFile;

struct ImportProperties
{
    QString iniFile;
    QString inputFile;
    QChar comments = u';';
    bool fieldsFirst = false;
    bool fixedWidth = false;
    QChar fieldDelimiter = u',';
    bool lastFieldDelimited = false;
    QChar endOfRecord = u'\n';
    TDateFormat dateFormat = dfWindows;
    QChar dateSeparat = u'/';
    QChar timeSeparat = u':';
    QChar decimalSeparat = u',';
    QChar stringSeparat = u'"';
    QString skipFieldMarker = QStringLiteral("SKIP");
    bool skipEmptyLines = true;
    bool commitTransaction = true;
    bool processMessages = false;
    TImportMode importMode = mAppend;
    TImportFormat importFormat = ifASCII;
    QString destTable;
    QString destProc;
    QStringList fieldList;
    int notifyCount = 100;
};

// Applies the "SETUP" and "FIELDLIST" sections of a settings file.
void applySettingsFile(const IniFile &ini, ImportProperties &p);

} // namespace tivra::import
