#include "app/processing/WorkingCopy.h"

#include "data/fb/WindowsText.h"
#include "import/FieldList.h"
#include "import/ImportTypes.h"
#include "import/RecordParser.h"
#include "import/TextReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <functional>

namespace tivra::app {

bool isSameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

namespace {

// Each line of the file as raw bytes, line end included, with its number.
void forEachLine(QFile &in, const QString &source, const std::function<void(int, const QByteArray &)> &take)
{
    if (!in.seek(0))
        throw ImportFileError(QStringLiteral("Read error on \"%1\". %2").arg(source, in.errorString()).toStdString());
    int number = 0;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        if (line.isEmpty() && in.error() != QFileDevice::NoError)
            throw ImportFileError(
                QStringLiteral("Read error on \"%1\". %2").arg(source, in.errorString()).toStdString());
        take(++number, line);
    }
}

// Whether the file is UTF-8 and not plain ASCII. A line end never falls
// inside a UTF-8 sequence, so each line can be checked on its own.
bool readsAsUtf8(QFile &in, const QString &source)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    bool multiByte = false;
    bool valid = true;
    forEachLine(in, source, [&](int, const QByteArray &line) {
        if (!valid || std::none_of(line.cbegin(), line.cend(), [](char c) { return uchar(c) >= 0x80; }))
            return;
        multiByte = true;
        const QString decoded = utf8.decode(line);
        valid = !utf8.hasError();
    });
    return multiByte && valid;
}

// The lines the copy takes, as text: line ends, empty lines and header
// lines gone.
void forEachKeptLine(QFile &in, const QString &source, bool utf8, const QByteArray &headerText,
                     const std::function<void(int, const QString &)> &take)
{
    const QLatin1String header(headerText);
    forEachLine(in, source, [&](int number, QByteArray line) {
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        QString text = utf8 ? QString::fromUtf8(line) : data::fromWindows1252(line);
        if (number == 1 && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        if (text.isEmpty() || text.contains(header))
            return;
        take(number, text);
    });
}

// The line in Windows text, each character no Windows byte holds left out as '?'.
QByteArray windowsLine(const QString &text, bool *leftOut)
{
    if (data::firstNotWindows1252(text).isEmpty())
        return data::toWindows1252(text);
    *leftOut = true;
    QString storable;
    for (const uint c : text.toUcs4())
        storable += data::isWindows1252(c) ? QChar(char16_t(c)) : QChar(u'?');
    return data::toWindows1252(storable);
}

char32_t firstCodePoint(const QString &character) { return char32_t(character.toUcs4().value(0)); }

// Throws the import's mistake for the first character of the kept text that
// the import would store though no Windows byte holds it: read as the
// import reads the copy, record by record against the field list. A record
// that the import refuses for its shape (a field count, a quote left open)
// ends the search: the import names that mistake first, before any row is kept.
void refuseStoredCharacters(const QString &keptText, const WorkingCopyLines &lines, const QStringList &fieldList)
{
    const QList<import::TImportFields> fields =
        import::parseFieldList(fieldList, QStringLiteral("SKIP"), false);
    QByteArray bytes = keptText.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    import::TextReader reader(buffer, import::ifUTF8);
    import::RecordParser parser(reader, import::ParserOptions{});
    import::ParsedRecord record;
    try {
        while (parser.parseDelimited(record)) {
            if (record.comment)
                continue;
            if (record.values.size() != fields.size()) {
                const bool empty = record.values.isEmpty() || (record.values.size() == 1 && record.values[0].isEmpty());
                if (empty)
                    continue;
                return;
            }
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (fields[i].ifSkip)
                    continue;
                const QString value = record.quoted[i] ? import::fromLiteral(record.values[i]) : record.values[i];
                const QString character = data::firstNotWindows1252(value);
                if (!character.isEmpty())
                    throw import::EIB_ImportContent::notWindows1252(lines.sourceLine(record.line),
                                                                    fields[i].ifFieldName, value,
                                                                    firstCodePoint(character));
            }
        }
    } catch (const import::UnclosedQuote &) {
    }
}

} // namespace

WorkingCopyLines writeWorkingCopy(const QString &source, const QString &copy, const QByteArray &headerText,
                                  const QStringList &fields)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw ImportFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(source, in.errorString()).toStdString());
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ImportFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(copy, out.errorString()).toStdString());

    WorkingCopyLines result;
    result.utf8 = readsAsUtf8(in, source);
    bool leftOut = false;
    forEachKeptLine(in, source, result.utf8, headerText, [&](int number, const QString &text) {
        const bool before = leftOut;
        const QByteArray line = windowsLine(text, &leftOut) + '\n';
        if (leftOut && !before && fields.isEmpty()) {
            const QString character = data::firstNotWindows1252(text);
            throw import::EIB_ImportContent::notWindows1252(number, QString(), text, firstCodePoint(character));
        }
        if (out.write(line) != line.size())
            throw ImportFileError(QStringLiteral("Write error on \"%1\". %2").arg(copy, out.errorString()).toStdString());
        result.sourceLines << number;
    });
    if (!out.flush())
        throw ImportFileError(QStringLiteral("Write error on \"%1\". %2").arg(copy, out.errorString()).toStdString());

    if (leftOut) {
        QString kept;
        forEachKeptLine(in, source, result.utf8, headerText, [&kept](int, const QString &text) {
            kept += text;
            kept += QLatin1Char('\n');
        });
        refuseStoredCharacters(kept, result, fields);
    }
    return result;
}

} // namespace tivra::app
