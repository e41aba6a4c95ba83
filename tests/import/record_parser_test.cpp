// The record parser on its own: bytes in, values out.
#include "import/MemoryCap.h"
#include "import/RecordParser.h"
#include "import/TextReader.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tivra::import;

// Readable failure output for Qt texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Values of each non-comment record, quoted ones decoded; comments show as "#comment".
QList<QStringList> parse(const QByteArray &bytes, const ParserOptions &options = {},
                         TImportFormat format = ifASCII)
{
    // Each record comes back as a list of strings so a whole input can be compared against one
    // table row.
    QList<QStringList> out;
    // parseDelimitedAll reads the whole byte array in the given format and returns the records in
    // order, each with its values, a parallel list of quoted flags, a comment flag and the line it
    // begins on.
    for (const ParsedRecord &r : parseDelimitedAll(bytes, format, options)) {
        // A comment record collapses to one marker entry, so a row can check where comments fall
        // without checking their text.
        if (r.comment) {
            out << QStringList{QStringLiteral("#comment")};
            continue;
        }
        QStringList values;
        // Quoted values reach the record in literal form, so fromLiteral decodes them, and the Q:
        // prefix tells a quoted empty value from an unquoted one: a,"",c yields a, Q:, c.
        for (int i = 0; i < r.values.size(); ++i)
            values << (r.quoted[i] ? QStringLiteral("Q:") + fromLiteral(r.values[i]) : r.values[i]);
        out << values;
    }
    return out;
}

// One row of the table; its name also becomes the gtest parameter name through the lambda at the
// end of the instantiation.
struct ParseCase
{
    const char *name;
    QByteArray input;
    QList<QStringList> expected;
};

class DelimitedRecords : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DelimitedRecords, SplitsAsExpected)
{
    const ParseCase &c = GetParam();
    // Streaming the name after the comparison makes a failure say which row broke.
    EXPECT_EQ(parse(c.input), c.expected) << c.name;
}

using L = QList<QStringList>;
using S = QStringList;

// The rows pin down these rules: blanks around unquoted and quoted values are trimmed, and a
// semicolon starts a comment only at the start of a line. An empty or blank line yields one empty
// value, a trailing delimiter adds an empty value, and empty input yields no records.
INSTANTIATE_TEST_SUITE_P(
    Table, DelimitedRecords,
    ::testing::Values(
        ParseCase{"plain", "a,b,c\n", L{S{"a", "b", "c"}}},
        ParseCase{"blanks trimmed", "  a ,\tb\t, c  \n", L{S{"a", "b", "c"}}},
        ParseCase{"empty unquoted", "a,,c\n", L{S{"a", "", "c"}}},
        ParseCase{"quoted empty is text", "a,\"\",c\n", L{S{"a", "Q:", "c"}}},
        ParseCase{"delimiter inside quotes", "\"O'BRIEN, SEAN\",x\n", L{S{"Q:O'BRIEN, SEAN", "x"}}},
        ParseCase{"doubled quotes", "\"say \"\"hi\"\"\",2\n", L{S{"Q:say \"hi\"", "2"}}},
        ParseCase{"blanks around quotes", "  \"a b\"  ,c\n", L{S{"Q:a b", "c"}}},
        ParseCase{"text after closing quote keeps all", "\"ab\"x,c\n", L{S{"Q:\"ab\"x", "c"}}},
        ParseCase{"line end inside quotes", "\"one\ntwo\",3\n", L{S{"Q:one\ntwo", "3"}}},
        ParseCase{"CRLF", "a,b\r\nc,d\r\n", L{S{"a", "b"}, S{"c", "d"}}},
        ParseCase{"CRLF after quoted value", "a,\"b\"\r\nc,d\r\n", L{S{"a", "Q:b"}, S{"c", "d"}}},
        ParseCase{"LF", "a,b\nc,d\n", L{S{"a", "b"}, S{"c", "d"}}},
        ParseCase{"last line without end", "a,b\nc,d", L{S{"a", "b"}, S{"c", "d"}}},
        ParseCase{"comment line", ";note, here\na,b\n", L{S{"#comment"}, S{"a", "b"}}},
        ParseCase{"semicolon later is data", "a;b,c\n", L{S{"a;b", "c"}}},
        ParseCase{"empty line", "a,b\n\nc,d\n", L{S{"a", "b"}, S{""}, S{"c", "d"}}},
        ParseCase{"blank line", "a,b\n   \r\nc,d\n", L{S{"a", "b"}, S{""}, S{"c", "d"}}},
        ParseCase{"trailing delimiter", "a,b,\n", L{S{"a", "b", ""}}},
        ParseCase{"nothing", "", L{}},
        ParseCase{"name as exported",
                  "24/02/2018,Saturday Stableford,\"O'BRIEN, SEAN\",1st Tee,07:30,11:40,04:10,04:12\r\n",
                  L{S{"24/02/2018", "Saturday Stableford", "Q:O'BRIEN, SEAN", "1st Tee", "07:30",
                      "11:40", "04:10", "04:12"}}}),
    [](const auto &info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character becomes '_': "blanks trimmed" turns into blanks_trimmed. Two rows whose names
        // differ only in such characters would then clash.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(RecordParser, QuotedValuesReachTheHandlerInLiteralForm)
{
    // Read without the parse helper, quoted values show their literal form: an apostrophe is
    // doubled and a tab stands outside the apostrophes as #9.
    const auto records = parseDelimitedAll("\"O'BRIEN, SEAN\",\"a\tb\"\n", ifASCII);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].values[0], QStringLiteral("'O''BRIEN, SEAN'"));
    EXPECT_EQ(records[0].values[1], QStringLiteral("'a'#9'b'"));
}

TEST(RecordParser, HashSelectsApostropheLiterals)
{
    ParserOptions o;
    // With '#' as the string separator, apostrophe literals joined by #-codes count as one quoted
    // value.
    o.stringSeparat = u'#';
    const auto records = parseDelimitedAll("'line one'#13#10'line two',x\n", ifASCII, o);
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].quoted[0]);
    EXPECT_EQ(fromLiteral(records[0].values[0]), QStringLiteral("line one\r\nline two"));
    EXPECT_FALSE(records[0].quoted[1]);
}

TEST(RecordParser, OtherDelimiterAndCarriageReturnRecords)
{
    ParserOptions o;
    o.fieldDelimiter = u';';
    o.comments = u'!';
    o.endOfRecord = u'\r';
    // Records end at the carriage return; the expected values show that the LF following the first
    // \r does not reach the second record's first value.
    EXPECT_EQ(parse("a;b\r\nc;d\r", o), (L{S{"a", "b"}, S{"c", "d"}}));
}

TEST(RecordParser, RecordsKnowTheLineTheyBeginOn)
{
    // Line ends inside quoted values count; quotes in a comment open nothing.
    const auto records = parseDelimitedAll("a\n\"x\r\ny\",b\n;say \"hi\ncomment\n\n\"z\"", ifASCII);
    QList<int> lines;
    for (const ParsedRecord &r : records)
        lines << r.line;
    EXPECT_EQ(lines, (QList<int>{1, 2, 4, 5, 6, 7}));
}

TEST(RecordParser, TextEndingInsideQuotesIsAnErrorNamingTheRecordsLine)
{
    // Read on, the rest of the text would become one value that never ends;
    // the cap turns such a loop into a failure here.
    tivra::test::MemoryCap cap(std::size_t(512) << 20);
    // Each case gives the line where the record holding the unclosed quote begins, which the error
    // must report.
    struct Case
    {
        const char *name;
        QByteArray input;
        ParserOptions options;
        int line;
    };
    ParserOptions apostrophes;
    apostrophes.stringSeparat = u'#';
    const Case cases[] = {
        {"quote opened on line 2", "a,b\nc,\"d,e\nf,g\n", {}, 2},
        {"quote opened in the last line, which has no end", "a\nb\n\"c", {}, 3},
        {"after a quoted value spanning lines", "\"one\r\ntwo\",x\r\n\"open,y\r\n", {}, 3},
        {"a lone quote at the very end", "a,b\n\"", {}, 2},
        {"apostrophe literals", "'a',b\n'c,d\n", apostrophes, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A normal return fails with "no error". UnclosedQuote is caught first, so any other
        // exception fails the case with its own text.
        try {
            parseDelimitedAll(c.input, ifASCII, c.options);
            ADD_FAILURE() << "no error";
        } catch (const UnclosedQuote &e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.message(),
                      QStringLiteral("Quote not closed before the end of the ascii file, line (%1)").arg(c.line));
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(Literal, RoundTrip)
{
    // The strings cover a null string, an apostrophe, control characters and doubled apostrophes,
    // each of which must survive toLiteral and then fromLiteral.
    for (const QString &s : {QString(), QStringLiteral("it's"), QStringLiteral("\r\nx\t"),
                             QStringLiteral("''")})
        EXPECT_EQ(fromLiteral(toLiteral(s)), s);
    // Text that is not in literal form passes through fromLiteral unchanged.
    EXPECT_EQ(fromLiteral(QStringLiteral("not a literal")), QStringLiteral("not a literal"));
}

TEST(Encodings, Latin1BytesAreCharacters)
{
    // With ifASCII each byte becomes one character, as the expected names show.
    const auto r = parse("Fran\xe7ois,M\xfcller\n");
    EXPECT_EQ(r, (L{S{QStringLiteral("François"), QStringLiteral("Müller")}}));
}

TEST(Encodings, Utf16WithByteOrderMark)
{
    const QString text = QStringLiteral("\"Łukasz, Ö\",2\r\nb,3");
    // The FF FE mark is followed by the QString's own UTF-16 code units, two bytes each.
    QByteArray bytes("\xFF\xFE", 2);
    bytes += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    EXPECT_EQ(parse(bytes, {}, ifUnicode), (L{S{QStringLiteral("Q:Łukasz, Ö"), "2"}, S{"b", "3"}}));
}

TEST(Encodings, Utf16WithoutByteOrderMarkIsRefused)
{
    const QString text = QStringLiteral("a,b\n");
    const QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // EIB_Import is caught first, so a missing mark reported as the import's own error fails the
    // test. Only a plain std::runtime_error with exactly this text passes.
    try {
        parse(bytes, {}, ifUnicode);
        FAIL() << "no error";
    } catch (const EIB_Import &) {
        FAIL() << "a general error is expected";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Missing Unicode header!");
    }
}

TEST(Encodings, Utf8WithAndWithoutMark)
{
    const L expected{S{QStringLiteral("Zoë"), QStringLiteral("Ærø")}};
    // The same text is parsed with and without the EF BB BF mark, and both must give the same
    // values.
    EXPECT_EQ(parse("\xEF\xBB\xBFZo\xC3\xAB,\xC3\x86r\xC3\xB8\n", {}, ifUTF8), expected);
    EXPECT_EQ(parse("Zo\xC3\xAB,\xC3\x86r\xC3\xB8\n", {}, ifUTF8), expected);
}

TEST(TextReader, CharactersSplitAcrossChunksSurvive)
{
    // A two-byte character straddling the 4096-byte chunk boundary.
    QByteArray bytes(4095, 'x');
    // The 4095 x's put the first byte of é at the last position of the first 4096-byte chunk and
    // its second byte at the start of the next chunk.
    bytes += "\xC3\xA9,end\n";
    const auto records = parseDelimitedAll(bytes, ifUTF8);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].values[0], QString(4095, u'x') + QStringLiteral("é"));
    EXPECT_EQ(records[0].values[1], QStringLiteral("end"));
}

QList<QStringList> parseFixed(const QByteArray &bytes, const QList<TImportFields> &fields,
                              ParserOptions o = {})
{
    // QBuffer needs a pointer to a non-const array, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TextReader reader(buffer, ifASCII);
    RecordParser parser(reader, o);
    ParsedRecord r;
    QList<QStringList> out;
    // Each call fills r with the next record; the loop ends when parseFixed returns false.
    while (parser.parseFixed(r, fields))
        out << r.values;
    return out;
}

TEST(FixedWidth, ImpliedDecimalsAndLineEnds)
{
    const QList<TImportFields> fields{{"A", 3, 0, false}, {"B", 5, 2, false}};
    // B is 5 wide with 2 implied decimals, so 12345 reads as 123,45 and 00001 as 000,01. The empty
    // line gives an empty record, and the last line needs no line end.
    EXPECT_EQ(parseFixed("ab 12345\r\nxyz00001\n\nqqq99999", fields),
              (L{S{"ab ", "123,45"}, S{"xyz", "000,01"}, S{}, S{"qqq", "999,99"}}));
}

TEST(FixedWidth, ExtraCharacterIsAnError)
{
    const QList<TImportFields> fields{{"A", 2, 0, false}};
    try {
        // With a width of 2, the c of abc is one character too many for the line.
        parseFixed("abc\n", fields);
        FAIL() << "no error";
    } catch (const EIB_Import &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Wrong field width in ascii file"));
    }
}

TEST(FixedWidth, CtrlZEndsTheText)
{
    const QList<TImportFields> fields{{"A", 2, 0, false}};
    // The literal is split so that the c and d after \x1a are not read as further hex digits of
    // the escape.
    EXPECT_EQ(parseFixed("ab\n\x1a" "cd\n", fields), (L{S{"ab"}}));
}

} // namespace
