#pragma once
// A mail message as the program's callers fill it: addresses, subject, body
// lines and an ordered list of parts. MimeBuilder turns it into the bytes sent.
#include <QList>
#include <QString>
#include <QStringList>

namespace tivra::followup {

struct MailAddress {
    QString name;
    QString address;
    bool isEmpty() const { return address.trimmed().isEmpty(); }
};

struct MailPart {
    enum class Kind { Text, Attachment };
    Kind kind = Kind::Text;
    // "text/plain", "text/html", "multipart/alternative" (a container without
    // body), "image/jpeg", "application/x-zip-compressed", ...
    QString contentType;
    QString body;          // text parts
    int parentPart = -1;   // index of the container part; -1 = top level
    QString filePath;      // attachments: the file whose bytes are sent
    QByteArray data;       // attachments without a file: the bytes sent
    QString contentId;     // with or without the angle brackets
    QString displayName;   // the content type's name parameter
    QString fileName;      // the disposition's file name
};

class MailMessage {
public:
    MailAddress sender;    // empty: the From address is the sender
    MailAddress from;
    QList<MailAddress> replyTo;
    QList<MailAddress> recipients;
    QList<MailAddress> ccList;
    QList<MailAddress> bccList;   // envelope only, never a header
    QString subject;
    QString organization;
    // Without parts, the message text. With parts, the MIME preamble that
    // readers without MIME show.
    QStringList body;
    // Without parts, the body's type. With parts, a "multipart/..." type,
    // parameters included (e.g. multipart/related; type="multipart/alternative").
    QString contentType = QStringLiteral("text/plain");
    // Wanted character set of the texts; text a set cannot carry goes as UTF-8.
    QString charSet = QStringLiteral("iso-8859-1");
    QList<MailPart> parts;

    // Adds a part and returns its index (the parent index of its children).
    int addText(const QString& contentType, const QString& body = {}, int parentPart = -1);
    int addAttachment(const QString& filePath, const QString& contentType,
                      const QString& contentId = {}, const QString& displayName = {},
                      const QString& fileName = {});
    // An attachment of bytes held in memory (a picture of a letter).
    int addAttachmentData(const QByteArray& data, const QString& contentType, const QString& contentId,
                          const QString& fileName);
    void removePart(int index);   // children of a removed container go with it
    void clearParts() { parts.clear(); }
    // Every address the server has to deliver to: recipients, copies, blind copies.
    QStringList envelopeRecipients() const;
    // The envelope sender: the Sender address, else the From address.
    QString envelopeSender() const;
};

} // namespace tivra::followup
