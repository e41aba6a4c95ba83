// Settings file, field descriptions and the import's own value conversion.
#include "import/FieldList.h"
#include "import/ImportProperties.h"
#include "import/IniFile.h"
#include "import/ValueConverter.h"

#include <gtest/gtest.h>

using namespace tivra::import;

namespace {

TEST(SettingsFile, ValuesKeepSemicolonsAndCommas)
{
    // Key names match in any case, as asciifile shows, and values are trimmed, as the blank after
    // the path shows. A semicolon after '=' stays part of the value.
    const IniFile ini = IniFile::parse("; a comment\r\n"
                                       "[setup]\r\n"
                                       "asciifile = /tmp/in.txt \r\n"
                                       "FieldDelimiter=;\r\n"
                                       "StringSeparat='\"'\r\n"
                                       "DateFormat=dfymd\r\n"
                                       "ImportMode=mCopy\r\n"
                                       "EndOfRec=13\r\n"
                                       "EndOfRecord=10\r\n"
                                       "FixedWidth=1\r\n"
                                       "CommitTransaction=0\r\n"
                                       "[FIELDLIST]\r\n"
                                       "1=NAME;20\r\n"
                                       "2=AMOUNT;8;2\r\n"
                                       "3=skip;4\r\n");
    // These fields are set to values other than what the file leads to, so the checks below show
    // what applySettingsFile overrides and what it leaves.
    ImportProperties p;
    p.importFormat = ifUTF8;
    p.skipEmptyLines = false;
    p.fieldsFirst = true;
    applySettingsFile(ini, p);
    EXPECT_EQ(p.inputFile, QStringLiteral("/tmp/in.txt"));
    EXPECT_EQ(p.importFormat, ifASCII); // AsciiFile without InputFile
    EXPECT_EQ(p.fieldDelimiter, QChar(u';'));
    // The quote character is given wrapped in apostrophes, and only the inner character is kept.
    EXPECT_EQ(p.stringSeparat, QChar(u'"'));
    EXPECT_EQ(p.dateFormat, dfYMD);
    EXPECT_EQ(p.importMode, mCopy);
    EXPECT_EQ(p.endOfRecord, QChar(u'\n')); // the second key wins
    EXPECT_TRUE(p.fixedWidth);
    EXPECT_FALSE(p.commitTransaction);
    EXPECT_TRUE(p.skipEmptyLines); // absent: true, whatever the property said
    EXPECT_FALSE(p.fieldsFirst);   // absent: false
    // FIELDLIST values come back in key order with their semicolons intact.
    EXPECT_EQ(p.fieldList, (QStringList{"NAME;20", "AMOUNT;8;2", "skip;4"}));
    EXPECT_EQ(p.comments, QChar(u';')); // absent: unchanged
}

TEST(SettingsFile, WithoutFieldListTheListStays)
{
    ImportProperties p;
    p.fieldList = QStringList{"A", "B"};
    p.importFormat = ifUnicode;
    // Here the section name is in capitals and both file keys are present; InputFile is used and
    // the unknown ImportFormat leaves the format unchanged.
    applySettingsFile(IniFile::parse("[SETUP]\nInputFile=x.csv\nAsciiFile=y.csv\nImportFormat=bogus\n"), p);
    EXPECT_EQ(p.fieldList, (QStringList{"A", "B"}));
    EXPECT_EQ(p.inputFile, QStringLiteral("x.csv"));
    EXPECT_EQ(p.importFormat, ifUnicode);
}

// Written by hand on either system: UTF-8 when it is valid, else the
// Windows text a club's workstation writes.
TEST(SettingsFile, ReadsUtf8OrWindowsText)
{
    // All three cases must yield the same path, whichever of the two encodings the bytes are in.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", "[SETUP]\nInputFile=/club/O\xE2\x80\x99" "Brien \xE2\x80\x93 list.csv\n"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF[SETUP]\nInputFile=/club/O\xE2\x80\x99" "Brien \xE2\x80\x93 list.csv\n"},
        {"Windows text", "[SETUP]\r\nInputFile=/club/O\x92" "Brien \x96 list.csv\r\n"},
    };
    for (const auto &c : cases) {
        ImportProperties p;
        applySettingsFile(IniFile::parse(c.bytes), p);
        EXPECT_EQ(p.inputFile, QStringLiteral("/club/O\u2019Brien \u2013 list.csv")) << c.name;
    }
}

TEST(FieldList, Descriptions)
{
    // Empty and blank lines are dropped, and names are trimmed and upper-cased. A name equal to
    // the skip name in any case marks the field as skipped, so Skip matches skip; a missing
    // decimal count is allowed here.
    const auto f = parseFieldList({" NAME ; 10 ", "", "  ", "Skip", "AMT;8;2"}, QStringLiteral("skip"), false);
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[0].ifFieldName, QStringLiteral("NAME"));
    EXPECT_EQ(f[0].ifFieldWidth, 10);
    EXPECT_EQ(f[1].ifFieldName, QStringLiteral("SKIP"));
    EXPECT_TRUE(f[1].ifSkip);
    EXPECT_FALSE(f[2].ifSkip);
    EXPECT_EQ(f[2].ifFieldDecimals, 2);
}

TEST(FieldList, Errors)
{
    // The lambda returns the error message, or an empty string when parseFieldList throws nothing.
    auto message = [](const QStringList &lines, bool fixed) {
        try {
            parseFieldList(lines, QStringLiteral("SKIP"), fixed);
        } catch (const EIB_Import &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message({"A;x"}, false), QStringLiteral("Error in field description"));
    EXPECT_EQ(message({"A;5;y"}, false), QStringLiteral("Error in field description"));
    // In fixed-width mode both AMOUNT;2;2 and a bare NAME fail with the decimal-count message, yet
    // a bare NAME passes when fixed is false.
    EXPECT_EQ(message({"AMOUNT;2;2"}, true), QStringLiteral("Wrong decimal count in fieldlist (AMOUNT)"));
    EXPECT_EQ(message({"NAME"}, true), QStringLiteral("Wrong decimal count in fieldlist (NAME)"));
    EXPECT_EQ(message({"NAME"}, false), QString());
}

TEST(ValueConverter, DatesFollowTheImportsOrder)
{
    ConversionSettings s; // day first
    ValueConverter dmy(s);
    // Day-first parsing takes one- or two-digit parts, a two-digit year (18 gives 2018) and
    // surrounding blanks. It rejects an impossible day and separators other than '/'.
    EXPECT_EQ(dmy.toDate("05/03/2018"), QDate(2018, 3, 5));
    EXPECT_EQ(dmy.toDate(" 5/3/18 "), QDate(2018, 3, 5));
    EXPECT_FALSE(dmy.toDate("31/02/2018"));
    EXPECT_FALSE(dmy.toDate("2018-03-05"));
    EXPECT_FALSE(dmy.toDate("05.03.2018"));
    // Only the order of the parts changes: 05/03/2018 reads as 3 May under dfMDY.
    s.dateFormat = dfMDY;
    EXPECT_EQ(ValueConverter(s).toDate("05/03/2018"), QDate(2018, 5, 3));
    s.dateFormat = dfYMD;
    s.dateSeparat = u'-';
    EXPECT_EQ(ValueConverter(s).toDate("2018-03-05"), QDate(2018, 3, 5));
}

TEST(ValueConverter, TimesAndTimestamps)
{
    ValueConverter c({});
    EXPECT_EQ(c.toTime("07:30"), QTime(7, 30));
    EXPECT_EQ(c.toTime("7:05:09"), QTime(7, 5, 9));
    // A 12-hour suffix is accepted in either case: 2:15 PM gives 14:15 and 12:00 am gives
    // midnight.
    EXPECT_EQ(c.toTime("2:15 PM"), QTime(14, 15));
    EXPECT_EQ(c.toTime("12:00 am"), QTime(0, 0));
    EXPECT_FALSE(c.toTime("25:00"));
    EXPECT_FALSE(c.toTime("7"));
    EXPECT_EQ(c.toDateTime("05/03/2018 07:30"), QDateTime(QDate(2018, 3, 5), QTime(7, 30)));
    // A timestamp without a time gets midnight.
    EXPECT_EQ(c.toDateTime("05/03/2018"), QDateTime(QDate(2018, 3, 5), QTime(0, 0)));
}

TEST(ValueConverter, NumbersUseTheImportsDecimalSeparator)
{
    ValueConverter comma({});
    // The default settings use a comma as decimal separator; toNumberText rewrites it as '.' and
    // refuses a '.' in the value.
    EXPECT_EQ(comma.toNumberText("-12,50"), QStringLiteral("-12.50"));
    EXPECT_EQ(comma.toDouble(" 1,5 "), 1.5);
    EXPECT_FALSE(comma.toNumberText("1.234"));
    EXPECT_FALSE(comma.toNumberText("abc"));
    EXPECT_EQ(comma.toInteger(" 42 "), 42);
    // toInteger refuses any decimal separator.
    EXPECT_FALSE(comma.toInteger("4,2"));
    ConversionSettings s;
    s.decimalSeparat = u'.';
    EXPECT_EQ(ValueConverter(s).toNumberText("3.25"), QStringLiteral("3.25"));
}

} // namespace
