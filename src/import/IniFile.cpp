/*
 * Reads an ini-style settings file into an ordered list of sections, each holding key/value pairs
 * in file order; repeated sections and keys are kept. The bytes are decoded as UTF-8, or as
 * Windows-1252 when they are not valid UTF-8, and then handled line by line. Lookups scan the
 * sections in order and match names without regard to case, so the first matching section and the
 * first matching key win.
 */
#include "import/IniFile.h"

#include "data/fb/WindowsText.h"

#include <QFile>
#include <QStringDecoder>
#include <stdexcept>

namespace tivra::import {

namespace {

// Windows ini values may be wrapped in matching quotes, which are not part of the value.
QString unwrap(QString value)
{
    // Only a matching pair of quotes at both ends is removed: "\"a;b\"" gives a;b, while "\"a" and
    // a single quote character stay as they are.
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open %1: %2")
                                     .arg(path, file.errorString()).toStdString());
    return parse(file.readAll());
}

IniFile IniFile::parse(const QByteArray &bytes)
{
    // Written by hand on either system: UTF-8 when it is valid, else Windows text.
    QStringDecoder utf8(QStringConverter::Utf8);
    // Any invalid UTF-8 sequence anywhere sets the error flag, and the whole file is then read as
    // Windows text.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = data::fromWindows1252(bytes);
    // A leading byte-order mark is not removed by trimmed(), so without this step a first line
    // "[SETUP]" would not start with '['.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    IniFile ini;
    Section *current = nullptr;
    // Splitting on '\n' alone also handles CRLF files, because trimming each line removes the
    // '\r'.
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without ']', such as "[SETUP", takes the rest of the line as its name.
            const QString name = line.mid(1, (close < 0 ? line.size() : close) - 1).trimmed();
            // A repeated section name gets its own Section, but find() only returns the first one.
            ini.m_sections.append(Section{name, {}});
            // The pointer is taken again after every append, because appending to the list can
            // move the Sections it holds.
            current = &ini.m_sections.last();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Pairs before any header, lines without '=', and lines that start with '=' are all
        // dropped.
        if (!current || eq <= 0)
            continue;
        current->entries.append({line.left(eq).trimmed(), unwrap(line.mid(eq + 1))});
    }
    return ini;
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    for (const Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

bool IniFile::hasSection(const QString &section) const { return find(section) != nullptr; }

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    if (const Section *s = find(section))
        for (const auto &e : s->entries)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    if (const Section *s = find(section))
        for (const auto &e : s->entries)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0)
                return e.second;
    return fallback;
}

QList<QPair<QString, QString>> IniFile::entries(const QString &section) const
{
    const Section *s = find(section);
    return s ? s->entries : QList<QPair<QString, QString>>{};
}

} // namespace tivra::import
