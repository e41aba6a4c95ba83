#include "data/fb/FbError.h"

#include "data/fb/WindowsText.h"

#include <QStringDecoder>

#include <cstring>

#include <firebird/Interface.h>

namespace tivra::data {

namespace {

QString composeMessage(const QString &serverText, const QVector<long> &codes)
{
    if (codes.isEmpty())
        return serverText;
    return serverText + QStringLiteral("\nISC ERROR CODE:") + QString::number(codes.first());
}

} // namespace

FbError::FbError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message), m_serverText(message)
{
}

FbError::FbError(const QString &serverText, QVector<long> codes, QString sqlState)
    : std::runtime_error(composeMessage(serverText, codes).toStdString()),
      m_message(composeMessage(serverText, codes)), m_serverText(serverText),
      m_codes(std::move(codes)), m_sqlState(std::move(sqlState))
{
}

FbError FbError::fromStatus(const Firebird::IStatus *status)
{
    auto *st = const_cast<Firebird::IStatus *>(status);
    QVector<long> codes;
    const intptr_t *v = st->getErrors();
    // The vector is a list of (argument kind, value) pairs; gds codes follow isc_arg_gds.
    while (v && *v != isc_arg_end) {
        const intptr_t kind = v[0];
        if (kind == isc_arg_gds)
            codes.append(static_cast<long>(v[1]));
        if (kind == isc_arg_cstring)
            v += 3;
        else
            v += 2;
    }

    char buffer[4096] = {};
    Firebird::IMaster *master = Firebird::fb_get_master_interface();
    master->getUtilInterface()->formatStatus(buffer, sizeof buffer - 1, st);
    // Values quoted from the data come in the connection's character set,
    // Windows text (see WindowsText.h); file and user names come back as
    // sent, in UTF-8. Windows text with accents or typographic characters is
    // never valid UTF-8, so a valid one is read as such.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(buffer, qsizetype(std::strlen(buffer))));
    if (utf8.hasError())
        text = fromWindows1252(buffer, qsizetype(std::strlen(buffer)));
    text = text.trimmed();

    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, st->getErrors());
    return FbError(text, std::move(codes), QString::fromLatin1(state));
}

bool FbError::isConflictWithOtherWork() const
{
    for (long code : {isc::lock_conflict, isc::deadlock, isc::update_conflict, isc::read_conflict})
        if (hasCode(code))
            return true;
    return false;
}

} // namespace tivra::data
