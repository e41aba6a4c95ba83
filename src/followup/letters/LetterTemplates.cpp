#include "followup/letters/LetterTemplates.h"

#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QRegularExpression>
#include <QStringList>

namespace tivra::followup {

using data::Statement;
using data::Transaction;

LoadedTemplates LetterTemplates::load()
{
    LoadedTemplates result;
    Transaction tx(m_connection, Transaction::Isolation::ReadCommitted, true);
    Statement q(tx, QStringLiteral("SELECT ID, LSLETTER, GAPLETTER, GRAPHCAPTION FROM CUSTID WHERE ID=1"));
    const auto row = q.selectOne();
    tx.commit();
    if (!row)
        return result;
    bool ok = true;
    result.texts.gapLetter = decode(row->value(QStringLiteral("GAPLETTER")).toByteArray(), &ok);
    if (!ok)
        result.unreadable << QStringLiteral("GAPLETTER");
    result.texts.lateSwipeLetter = decode(row->value(QStringLiteral("LSLETTER")).toByteArray(), &ok);
    if (!ok)
        result.unreadable << QStringLiteral("LSLETTER");
    result.texts.graphCaption = row->value(QStringLiteral("GRAPHCAPTION")).toString();
    return result;
}

void LetterTemplates::save(const LetterTemplateSet& texts)
{
    Transaction tx(m_connection, Transaction::Isolation::ReadCommitted);
    try {
        Statement u(tx, QStringLiteral("UPDATE CUSTID SET LSLETTER=:LSLETTER, GAPLETTER=:GAPLETTER, "
                                       "GRAPHCAPTION=:GRAPHCAPTION WHERE ID=1"));
        u.setParam(QStringLiteral("LSLETTER"), encode(texts.lateSwipeLetter));
        u.setParam(QStringLiteral("GAPLETTER"), encode(texts.gapLetter));
        u.setParam(QStringLiteral("GRAPHCAPTION"), texts.graphCaption.left(254));
        u.execute();
        tx.commit();
    } catch (const data::FbError& e) {
        tx.rollback();
        throw tx.describeConflict(e);
    }
}

QString LetterTemplates::decode(const QByteArray& stored, bool* ok)
{
    if (ok)
        *ok = true;
    if (stored.isEmpty())
        return {};
    // Anything else (an older binary document, say) would show as garbage
    // and be saved back as such.
    const QString text = QString::fromUtf8(stored);
    static const QRegularExpression html(QStringLiteral("^\\s*(<!DOCTYPE\\s+html|<html)"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (text.contains(QChar::ReplacementCharacter) || !html.match(text).hasMatch()) {
        if (ok)
            *ok = false;
        return {};
    }
    return text;
}

QByteArray LetterTemplates::encode(const QString& html)
{
    return html.isEmpty() ? QByteArray() : html.toUtf8();
}

QString LetterTemplates::exportBody(const QString& html)
{
    static const QRegularExpression bodyRe(QStringLiteral("<body([^>]*)>(.*)</body>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    const auto m = bodyRe.match(html);
    if (!m.hasMatch())
        return html;
    static const QRegularExpression styleRe(QStringLiteral("style\\s*=\\s*\"([^\"]*)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto s = styleRe.match(m.captured(1));
    const QString content = m.captured(2).trimmed();
    if (!s.hasMatch() || s.captured(1).trimmed().isEmpty())
        return content;
    return QStringLiteral("<div style=\"%1\">\n%2\n</div>").arg(s.captured(1).trimmed(), content);
}

} // namespace tivra::followup
