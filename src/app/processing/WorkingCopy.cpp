#include "app/processing/WorkingCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace tivra::app {

bool isSameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

WorkingCopyLines writeWorkingCopy(const QString &source, const QString &copy, const QByteArray &headerText)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw ImportFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(source, in.errorString()).toStdString());
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ImportFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(copy, out.errorString()).toStdString());

    WorkingCopyLines result;
    // A line end never falls inside a UTF-8 sequence, so each line can be
    // checked on its own.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    bool multiByte = false;
    bool validUtf8 = true;
    int sourceLine = 0;
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        if (line.isEmpty() && in.error() != QFileDevice::NoError)
            throw ImportFileError(QStringLiteral("Read error on \"%1\". %2").arg(source, in.errorString()).toStdString());
        ++sourceLine;
        if (validUtf8 && std::any_of(line.cbegin(), line.cend(), [](char c) { return uchar(c) >= 0x80; })) {
            multiByte = true;
            const QString decoded = utf8.decode(line);
            validUtf8 = !utf8.hasError();
        }
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.contains(headerText))
            continue;
        line.append('\n');
        if (out.write(line) != line.size())
            throw ImportFileError(QStringLiteral("Write error on \"%1\". %2").arg(copy, out.errorString()).toStdString());
        result.sourceLines << sourceLine;
    }
    if (!out.flush())
        throw ImportFileError(QStringLiteral("Write error on \"%1\". %2").arg(copy, out.errorString()).toStdString());
    result.utf8 = multiByte && validUtf8;
    return result;
}

} // namespace tivra::app
