/*
 * Builds a mail message as a flat list of parts. Each add method appends a part and returns its
 * index, and parentPart nests a part under the part at another index. removePart deletes a part
 * with all its descendants and renumbers the remaining links. The envelope methods give the
 * addresses the SMTP transfer uses.
 */
#include "followup/mail/MailMessage.h"

#include <QFileInfo>

namespace tivra::followup {

// parentPart is the index of the containing part; the result is the new part's index.
int MailMessage::addText(const QString& type, const QString& text, int parentPart)
{
    MailPart p;
    p.kind = MailPart::Kind::Text;
    p.contentType = type;
    p.body = text;
    p.parentPart = parentPart;
    parts.append(p);
    return int(parts.size()) - 1;
}

int MailMessage::addAttachment(const QString& filePath, const QString& type, const QString& contentId,
                               const QString& displayName, const QString& fileName)
{
    MailPart p;
    p.kind = MailPart::Kind::Attachment;
    p.contentType = type;
    p.filePath = filePath;
    p.contentId = contentId;
    // Both names default to the file name without its directory: "/tmp/a/report.pdf" gives
    // "report.pdf".
    const QString bare = QFileInfo(filePath).fileName();
    p.displayName = displayName.isEmpty() ? bare : displayName;
    p.fileName = fileName.isEmpty() ? bare : fileName;
    parts.append(p);
    return int(parts.size()) - 1;
}

int MailMessage::addAttachmentData(const QByteArray& data, const QString& type, const QString& contentId,
                                   const QString& fileName)
{
    MailPart p;
    p.kind = MailPart::Kind::Attachment;
    p.contentType = type;
    p.data = data;
    p.contentId = contentId;
    // In-memory data has no path to fall back on, so fileName serves as both names, empty or not.
    p.displayName = fileName;
    p.fileName = fileName;
    parts.append(p);
    return int(parts.size()) - 1;
}

void MailMessage::removePart(int index)
{
    if (index < 0 || index >= parts.size())
        return;
    // Children first, from the back, so indices ahead of them stay valid.
    for (int i = int(parts.size()) - 1; i > index; --i)
        if (parts[i].parentPart == index)
            removePart(i);
    parts.removeAt(index);
    // Parts after the removed one move down one place, so their parent links are lowered too: a
    // child of part 3 points to 2 after part 1 is removed.
    for (MailPart& p : parts)
        if (p.parentPart > index)
            --p.parentPart;
}

QStringList MailMessage::envelopeRecipients() const
{
    QStringList out;
    // To, Cc, then Bcc, skipping empty addresses; duplicates are kept.
    for (const auto* list : {&recipients, &ccList, &bccList})
        for (const MailAddress& a : *list)
            if (!a.isEmpty())
                out << a.address.trimmed();
    return out;
}

QString MailMessage::envelopeSender() const
{
    // The Sender address, when set, takes the place of From on the envelope.
    return (sender.isEmpty() ? from.address : sender.address).trimmed();
}

} // namespace tivra::followup
