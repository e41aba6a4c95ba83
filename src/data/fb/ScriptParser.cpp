/*
 * Turns script text into ScriptItem records in one forward pass. skipBlankAndComments finds where
 * each statement starts, an inner scan finds the current terminator outside quotes and comments,
 * and the trimmed text is then classified by anchored regexes matched on a whitespace-folded copy.
 * SET TERM changes the terminator for the rest of the scan and adds no item. COMMIT, ROLLBACK and
 * the three other SET forms become typed items. Any other text is Sql unless it matches the
 * unsupported pattern, which throws with the statement's line.
 */
#include "data/fb/ScriptParser.h"

#include "data/fb/FbError.h"

#include <QRegularExpression>

namespace tivra::data {

namespace {

// Skips blanks and comments from pos; returns the index of the first other character.
qsizetype skipBlankAndComments(const QString &s, qsizetype pos)
{
    const qsizetype n = s.size();
    while (pos < n) {
        if (s.at(pos).isSpace()) {
            ++pos;
        } else if (s.mid(pos, 2) == QLatin1String("--")) {
            const qsizetype e = s.indexOf(QLatin1Char('\n'), pos);
            // A line comment with no newline after it runs to the end of the script, so pos
            // becomes n; an unclosed block comment does the same below.
            pos = e < 0 ? n : e + 1;
        } else if (s.mid(pos, 2) == QLatin1String("/*")) {
            const qsizetype e = s.indexOf(QLatin1String("*/"), pos + 2);
            pos = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    return pos;
}

int lineAt(const QString &s, qsizetype pos)
{
    return int(s.left(pos).count(QLatin1Char('\n'))) + 1;
}

FbError scriptError(int line, const QString &what)
{
    return FbError(QStringLiteral("Script line %1: %2").arg(line).arg(what));
}

} // namespace

QVector<ScriptItem> parseScript(const QString &script)
{
    // The regexes are static, so they are built once and shared by every call; each is anchored at
    // both ends, so a command must be the whole statement.
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setDialect(QStringLiteral("^SET\\s+SQL\\s+DIALECT\\s+(\\d+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setNames(QStringLiteral("^SET\\s+NAMES\\s+(\\S+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setAutoDdl(QStringLiteral("^SET\\s+AUTODDL(?:\\s+(ON|OFF))?$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commit(QStringLiteral("^COMMIT(?:\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral("^ROLLBACK(?:\\s+WORK)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Reached only after the known SET forms failed to match. Any other SET is refused unless
    // GENERATOR or STATISTICS follows it: "SET TRANSACTION" throws, while "SET GENERATOR G TO 5"
    // passes as Sql. Because of \b, "CONNECTION" does not match CONNECT.
    static const QRegularExpression unsupported(
        QStringLiteral("^(CREATE\\s+DATABASE|CREATE\\s+SCHEMA|CONNECT|SET\\s+(?!GENERATOR|STATISTICS))\\b"),
        QRegularExpression::CaseInsensitiveOption);

    QVector<ScriptItem> items;
    QString term = QStringLiteral(";");
    const qsizetype n = script.size();
    qsizetype pos = 0;
    while (true) {
        // Starting after blanks and comments keeps leading comments out of the statement text and
        // out of its line number.
        const qsizetype start = skipBlankAndComments(script, pos);
        if (start >= n)
            break;
        // Find the terminator outside quotes and comments.
        qsizetype i = start;
        qsizetype end = -1;
        while (i < n) {
            const QChar c = script.at(i);
            // An unclosed quote leaves j at n, so i passes n and the rest of the script becomes
            // one statement.
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                // A doubled quote stays inside the literal.
                qsizetype j = i + 1;
                while (j < n) {
                    if (script.at(j) == c) {
                        // A doubled quote, as in 'it''s', is skipped as one escaped character, and
                        // the literal goes on.
                        if (j + 1 < n && script.at(j + 1) == c) {
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    ++j;
                }
                i = j + 1;
            } else if (script.mid(i, 2) == QLatin1String("--")) {
                const qsizetype e = script.indexOf(QLatin1Char('\n'), i);
                i = e < 0 ? n : e + 1;
            } else if (script.mid(i, 2) == QLatin1String("/*")) {
                const qsizetype e = script.indexOf(QLatin1String("*/"), i + 2);
                i = e < 0 ? n : e + 2;
            } else if (script.mid(i, term.size()) == term) {
                end = i;
                break;
            } else {
                ++i;
            }
        }
        // With no terminator found, everything up to the end of the script is the last statement.
        const qsizetype stop = end < 0 ? n : end;
        const QString text = script.mid(start, stop - start).trimmed();
        const int line = lineAt(script, start);
        // The next search starts just past the terminator, whose length may be more than one
        // character after SET TERM.
        pos = end < 0 ? n : end + term.size();
        // A lone terminator, as in ";;", gives empty text and no item.
        if (text.isEmpty())
            continue;

        // Commands are matched on the text with runs of blanks folded.
        const QString folded = text.simplified();
        QRegularExpressionMatch m;
        ScriptItem item;
        // item keeps the unfolded text, so line breaks inside PSQL bodies reach the server as
        // written.
        item.text = text;
        item.line = line;
        // "SET TERM ^ ;" must end with the old terminator; its text is "SET TERM ^", so '^' ends
        // each statement from here on. "SET TERM ; ^" switches back.
        if ((m = setTerm.match(folded)).hasMatch()) {
            term = m.captured(1);
            continue;
        } else if ((m = setDialect.match(folded)).hasMatch()) {
            item.kind = ScriptItem::Kind::SetDialect;
            item.value = m.captured(1);
        } else if ((m = setNames.match(folded)).hasMatch()) {
            item.kind = ScriptItem::Kind::SetNames;
            item.value = m.captured(1).toUpper();
        } else if ((m = setAutoDdl.match(folded)).hasMatch()) {
            item.kind = ScriptItem::Kind::SetAutoDdl;
            // A bare SET AUTODDL means ON; the value is always upper case, as ScriptRunner
            // compares it with "ON".
            item.value = m.captured(1).isEmpty() ? QStringLiteral("ON") : m.captured(1).toUpper();
        } else if (commit.match(folded).hasMatch()) {
            item.kind = ScriptItem::Kind::Commit;
        } else if (rollback.match(folded).hasMatch()) {
            item.kind = ScriptItem::Kind::Rollback;
        } else if (unsupported.match(folded).hasMatch()) {
            // At most 60 characters of the folded statement go into the message.
            throw scriptError(line, QStringLiteral("statement not supported in a script: %1").arg(folded.left(60)));
        }
        items.append(item);
    }
    return items;
}

} // namespace tivra::data
