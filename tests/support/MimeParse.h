#pragma once
// A small MIME reader for tests: parses a received message back into its
// tree, decoding base64 and quoted-printable bodies and encoded words.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace tivra::test {

struct MimeEntity {
    QList<QPair<QByteArray, QByteArray>> headers;   // names lower-case, values unfolded
    QByteArray mediaType;                           // lower-case, e.g. "multipart/related"
    QMap<QByteArray, QString> params;               // lower-case names, decoded values
    QByteArray preamble;                            // multiparts: text before the first part
    QByteArray body;                                // leaves: decoded bytes
    QList<MimeEntity> children;

    QByteArray header(const QByteArray& name) const;   // first one, raw; empty when missing
    int headerCount(const QByteArray& name) const;
    QString param(const QByteArray& name) const { return params.value(name.toLower()); }
};

MimeEntity parseMime(const QByteArray& raw);
// Decodes RFC 2047 encoded words (B and Q, UTF-8 and ISO-8859-1).
QString decodeWords(const QByteArray& text);
// Length of the longest line, CRLF not counted.
int longestLine(const QByteArray& raw);

} // namespace tivra::test
