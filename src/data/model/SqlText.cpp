#include "data/model/SqlText.h"

#include <QVector>

namespace tivra::data::sqltext {

namespace {

struct Word
{
    QString upper;
    int start = 0;
    int end = 0;   // one past the last character
    int depth = 0; // parenthesis depth
};

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Words and parameters outside literals and comments. Parameters are kept as
// words beginning with ':'.
QVector<Word> scan(const QString &sql, QVector<int> *lineCommentEnds = nullptr)
{
    QVector<Word> words;
    int depth = 0;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // Doubled quotes stay inside the literal.
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            if (lineCommentEnds)
                lineCommentEnds->append(i);
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const int close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (c == u':' && i + 1 < n && isWordStart(sql.at(i + 1))
                   && !(i > 0 && sql.at(i - 1) == u':')) {
            int j = i + 1;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            words.append({sql.mid(i, j - i).toUpper(), i, j, depth});
            i = j;
        } else if (isWordStart(c)) {
            int j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            words.append({sql.mid(i, j - i).toUpper(), i, j, depth});
            i = j;
        } else {
            ++i;
        }
    }
    return words;
}

// Start of the top-level clause keyword at word index k ("GROUP BY", "ORDER BY", ...),
// or an empty string when the word starts none.
QString clauseAt(const QVector<Word> &w, int k)
{
    if (w[k].depth != 0)
        return {};
    const QString &u = w[k].upper;
    const auto next = [&](const char *s) {
        return k + 1 < w.size() && w[k + 1].depth == 0 && w[k + 1].upper == QLatin1String(s);
    };
    if (u == QLatin1String("WHERE") || u == QLatin1String("HAVING") || u == QLatin1String("PLAN")
        || u == QLatin1String("ROWS") || u == QLatin1String("UNION") || u == QLatin1String("OFFSET")
        || u == QLatin1String("FETCH"))
        return u;
    if ((u == QLatin1String("GROUP") || u == QLatin1String("ORDER")) && next("BY"))
        return u;
    if (u == QLatin1String("FOR") && next("UPDATE"))
        return u;
    if (u == QLatin1String("WITH") && next("LOCK"))
        return u;
    return {};
}

struct Clauses
{
    int whereWord = -1;
    int wherePos = -1;   // position right after "WHERE"
    int whereEnd = -1;   // end of the where condition
    int groupPos = -1;   // first clause that must come after WHERE
    int orderPos = -1;   // start of "ORDER BY"
    int orderEnd = -1;   // end of the order list
    int afterOrderPos = -1;
};

Clauses findClauses(const QString &sql, const QVector<Word> &w)
{
    Clauses c;
    const int n = sql.size();
    // Text after a UNION belongs to another select: stop there.
    QVector<QPair<QString, int>> found; // clause, word index
    for (int k = 0; k < w.size(); ++k) {
        const QString cl = clauseAt(w, k);
        if (cl.isEmpty())
            continue;
        found.append({cl, k});
        if (cl == QLatin1String("UNION"))
            break;
    }
    const auto endOfClause = [&](int idx) {
        return idx + 1 < found.size() ? w[found[idx + 1].second].start : n;
    };
    for (int idx = 0; idx < found.size(); ++idx) {
        const QString &cl = found[idx].first;
        const Word &word = w[found[idx].second];
        if (cl == QLatin1String("WHERE") && c.whereWord < 0) {
            c.whereWord = found[idx].second;
            c.wherePos = word.end;
            c.whereEnd = endOfClause(idx);
        } else if (cl == QLatin1String("ORDER")) {
            c.orderPos = word.start;
            c.orderEnd = endOfClause(idx);
            if (idx + 1 < found.size())
                c.afterOrderPos = w[found[idx + 1].second].start;
        }
        if (cl != QLatin1String("WHERE") && c.groupPos < 0)
            c.groupPos = word.start;
    }
    return c;
}

// Where text can be added before `limit`: after the last non-blank character
// (a closing ';' dropped when it ends the text). The flag tells that a line
// comment ends there, so what follows must start on a new line.
QPair<int, bool> insertPoint(const QString &sql, int limit, bool atEnd)
{
    QVector<int> commentEnds;
    scan(sql, &commentEnds);
    int end = limit;
    while (end > 0 && (sql.at(end - 1).isSpace() || (atEnd && sql.at(end - 1) == u';')))
        --end;
    return {end, commentEnds.contains(end)};
}

} // namespace

QString addWhere(const QString &sql, const QStringList &conditions)
{
    QStringList items;
    for (const QString &c : conditions)
        if (!c.trimmed().isEmpty())
            items.append(QLatin1Char('(') + c.trimmed() + QLatin1Char(')'));
    if (items.isEmpty())
        return sql;
    const QString joined = items.join(QStringLiteral(" AND "));
    const QVector<Word> w = scan(sql);
    const Clauses c = findClauses(sql, w);
    const int n = sql.size();
    if (c.whereWord >= 0) {
        int start = c.wherePos;
        while (start < n && sql.at(start).isSpace())
            ++start;
        const bool atEnd = c.whereEnd == n;
        const auto [end, newline] = insertPoint(sql, c.whereEnd, atEnd);
        return sql.left(c.wherePos) + QStringLiteral(" (") + sql.mid(start, end - start)
               + (newline ? QStringLiteral("\n") : QString()) + QStringLiteral(") AND ") + joined
               + (atEnd ? QString() : sql.mid(end));
    }
    const bool atEnd = c.groupPos < 0;
    const auto [end, newline] = insertPoint(sql, atEnd ? n : c.groupPos, atEnd);
    return sql.left(end) + (newline ? QStringLiteral("\n") : QStringLiteral(" ")) + QStringLiteral("WHERE ")
           + joined + (atEnd ? QString() : sql.mid(end));
}

QString setOrderBy(const QString &sql, const QString &orderBy)
{
    if (orderBy.trimmed().isEmpty())
        return sql;
    const QString clause = QStringLiteral("ORDER BY ") + orderBy.trimmed();
    const QVector<Word> w = scan(sql);
    const Clauses c = findClauses(sql, w);
    const int n = sql.size();
    if (c.orderPos >= 0) {
        const bool atEnd = c.afterOrderPos < 0;
        const int end = insertPoint(sql, atEnd ? n : c.afterOrderPos, atEnd).first;
        return sql.left(c.orderPos) + clause + (atEnd ? QString() : sql.mid(end));
    }
    // Before ROWS / OFFSET / FETCH / FOR UPDATE / WITH LOCK if present, else at the end.
    int pos = -1;
    for (int k = 0; k < w.size(); ++k) {
        const QString cl = clauseAt(w, k);
        if (cl == QLatin1String("ROWS") || cl == QLatin1String("FOR") || cl == QLatin1String("WITH")
            || cl == QLatin1String("OFFSET") || cl == QLatin1String("FETCH")) {
            pos = w[k].start;
            break;
        }
        if (cl == QLatin1String("UNION"))
            break;
    }
    const bool atEnd = pos < 0;
    const auto [end, newline] = insertPoint(sql, atEnd ? n : pos, atEnd);
    return sql.left(end) + (newline ? QStringLiteral("\n") : QStringLiteral(" ")) + clause
           + (atEnd ? QString() : sql.mid(end));
}

QString mainTable(const QString &sql)
{
    const QVector<Word> w = scan(sql);
    for (int k = 0; k + 1 < w.size(); ++k) {
        if (w[k].depth == 0 && w[k].upper == QLatin1String("FROM")) {
            if (w[k + 1].depth != 0)
                return {};
            // A quoted name is not scanned as a word; accept plain names only.
            return sql.mid(w[k + 1].start, w[k + 1].end - w[k + 1].start);
        }
    }
    return {};
}

} // namespace tivra::data::sqltext
