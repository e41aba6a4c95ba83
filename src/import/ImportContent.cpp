/*
 * Builds EIB_ImportContent errors. Each factory passes the rule, the message (the msg text filled
 * in with the line and details) and the line to the private constructor. It then stores the parts
 * a caller needs to show the mistake on its own. Only the parts a rule uses are set; the rest keep
 * 0 or empty.
 */
#include "import/ImportTypes.h"

namespace tivra::import {

EIB_ImportContent EIB_ImportContent::fieldCount(int line, int count, int limit)
{
    EIB_ImportContent e(Rule::FieldCount, QString::fromLatin1(msg::WrongFieldCount).arg(line), line);
    e.m_count = count;
    e.m_limit = limit;
    return e;
}

// This message names no line; the line is kept only in line().
EIB_ImportContent EIB_ImportContent::fieldWidth(int line)
{
    return EIB_ImportContent(Rule::FieldWidth, QString::fromLatin1(msg::WrongFieldWidth), line);
}

EIB_ImportContent EIB_ImportContent::unclosedQuote(int line)
{
    return EIB_ImportContent(Rule::UnclosedQuote, QString::fromLatin1(msg::UnclosedQuote).arg(line), line);
}

EIB_ImportContent EIB_ImportContent::notWindows1252(int line, const QString &field, const QString &value,
                                                   char32_t character)
{
    EIB_ImportContent e(Rule::NotWindows1252, QString::fromLatin1(msg::NotWindows1252).arg(line), line);
    e.m_field = field;
    e.m_value = value;
    e.m_character = character;
    return e;
}

EIB_ImportContent EIB_ImportContent::badValue(int line, const QString &field, const QString &value,
                                              const QString &word, const QString &expected)
{
    // The two-argument arg() fills %1 and %2 with value and word in one pass, and the next arg()
    // fills %3 with the line. The expected form goes only into expected(), not into the message.
    EIB_ImportContent e(Rule::BadValue, QString::fromLatin1(msg::BadValue).arg(value, word).arg(line), line);
    e.m_field = field;
    e.m_value = value;
    e.m_expected = expected;
    return e;
}

EIB_ImportContent EIB_ImportContent::tooLong(int line, const QString &field, const QString &value, int limit)
{
    EIB_ImportContent e(Rule::TooLong, QString::fromLatin1(msg::TooLong).arg(field).arg(limit).arg(line), line);
    e.m_field = field;
    e.m_value = value;
    e.m_limit = limit;
    return e;
}

} // namespace tivra::import
