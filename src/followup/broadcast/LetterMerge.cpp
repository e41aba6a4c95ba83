#include "followup/broadcast/LetterMerge.h"

#include <QStringList>

namespace tivra::followup {

namespace {

void replaceField(QString& text, const char* field, const QString& value)
{
    text.replace(QLatin1String(field), value, Qt::CaseInsensitive);
}

int wholeMinutes(const QVariant& v)
{
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

QString graphImageElement(const QString& graphic)
{
    return QStringLiteral("<img src=\"cid:%1\" border=\"0\">").arg(graphic.toHtmlEscaped());
}

QString mergeLetter(LetterKind kind, const QString& templateHtml, const QString& graphCaption,
                    const LetterValues& v)
{
    QString text = templateHtml;
    const QString groupStart = v.groupStart.toHtmlEscaped();
    replaceField(text, "#FirstName#", v.firstName.toHtmlEscaped());
    replaceField(text, "#LastName#", v.lastName.toHtmlEscaped());
    replaceField(text, "#FieldDate#", v.fieldDate.toHtmlEscaped());
    replaceField(text, "#GroupStart#", groupStart);
    if (kind == LetterKind::Gap) {
        replaceField(text, "#GapMinutes#", v.gap.isNull() ? QString() : QString::number(v.gap.toInt()));
        replaceField(text, "#AllowMinutes#", QString::number(wholeMinutes(v.gap) - wholeMinutes(v.teeGap)));
    }
    replaceField(text, "#Graphic#", v.graphExists ? graphImageElement(v.graphic) : QString());
    QString caption;
    if (v.graphExists) {
        caption = graphCaption;
        replaceField(caption, "#GroupStart#", groupStart);
    } else {
        caption = kind == LetterKind::Gap ? QStringLiteral("No Graph has been supplied")
                                          : QStringLiteral("No Graph has been supplied.");
    }
    replaceField(text, "#GraphCaption#", caption);
    replaceField(text, "#AddNotes#", QStringLiteral("<font color=blue>") + v.addNotes.toHtmlEscaped()
                                         + QStringLiteral("</font>"));
    return text;
}

QString latin1References(const QString& html)
{
    QString out;
    out.reserve(html.size());
    const auto ucs4 = html.toUcs4();
    for (char32_t c : ucs4) {
        if (c > 0xFF)
            out += QStringLiteral("&#%1;").arg(uint(c));
        else
            out += QChar(char16_t(c));
    }
    return out;
}

QString mailHtml(const QString& mergedLetter, const QString& senderName, const QString& senderTitle,
                 const QString& senderContact)
{
    QString contact = senderContact;
    contact.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    // Preferences typed on this system keep bare line ends.
    contact.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    contact.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    const QStringList lines = {
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "),
        QStringLiteral("charset=iso-8859-1\">"),
        QStringLiteral("<title>TivraManager Emailer</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        mergedLetter,
        QStringLiteral("<p><font face=\"Tahoma\" size=\"2\"><b>") + senderName + QStringLiteral("</b><br>"),
        QStringLiteral("<b>") + senderTitle + QStringLiteral("</b><br>"),
        contact,
        QStringLiteral("</font></body>"),
        QStringLiteral("</html>"),
    };
    return latin1References(lines.join(QLatin1String("\r\n")));
}

} // namespace tivra::followup
