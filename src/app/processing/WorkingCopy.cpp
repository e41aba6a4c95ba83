#include "app/processing/WorkingCopy.h"

#include <QFile>
#include <QFileInfo>

namespace tivra::app {

bool isSameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

int writeWorkingCopy(const QString &source, const QString &copy, const QByteArray &headerText)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw ImportFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(source, in.errorString()).toStdString());
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ImportFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(copy, out.errorString()).toStdString());

    int written = 0;
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        if (line.isEmpty() && in.error() != QFileDevice::NoError)
            throw ImportFileError(QStringLiteral("Read error on \"%1\". %2").arg(source, in.errorString()).toStdString());
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.contains(headerText))
            continue;
        line.append('\n');
        if (out.write(line) != line.size())
            throw ImportFileError(QStringLiteral("Write error on \"%1\". %2").arg(copy, out.errorString()).toStdString());
        ++written;
    }
    if (!out.flush())
        throw ImportFileError(QStringLiteral("Write error on \"%1\". %2").arg(copy, out.errorString()).toStdString());
    return written;
}

} // namespace tivra::app
