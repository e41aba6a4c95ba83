// The merge of one letter: each field's value, as a table of cases.
#include "followup/broadcast/LetterMerge.h"

#include <gtest/gtest.h>

using namespace tivra::followup;

namespace {

// Baseline values that every merge case starts from; gap 18 and tee gap 8 are the numbers behind
// the allowance cases, where #AllowMinutes# is gap minus tee gap (18 - 8 = 10).
LetterValues jo()
{
    LetterValues v;
    v.firstName = QStringLiteral("Jo");
    v.lastName = QStringLiteral("Player");
    v.fieldDate = QStringLiteral("Saturday, December 12, 2026");
    v.groupStart = QStringLiteral("09:10 AM");
    // gap and teeGap are QVariants, so a case can null them with QVariant() to test the empty and
    // zero rules.
    v.gap = 18;
    v.teeGap = 8;
    v.addNotes = QStringLiteral("slow on 7");
    v.graphic = QStringLiteral("Event-7-2.jpg");
    // With graphExists true, #Graphic# becomes an img element whose src is "cid:" plus this name;
    // false empties it and puts a "No Graph" sentence into #GraphCaption#.
    v.graphExists = true;
    return v;
}

// One row of the merge table: the letter kind and template go to mergeLetter, and change, when
// set, edits a fresh copy of the baseline before the merge.
struct MergeCase {
    const char* what;
    LetterKind kind;
    QString templ;
    std::function<void(LetterValues&)> change;
    QString expected;
};

TEST(LetterMerge, EachFieldGetsItsValue)
{
    // The caption stands in for #GraphCaption# and is merged in turn, so its own #GroupStart# gets
    // the baseline's start time.
    const QString caption = QStringLiteral("<i>Group at #GroupStart#</i>");
    // Rows show that field names match in any letter case and that gap fields are filled only for
    // LateSwipe's counterpart, Gap. A null gap merges as empty but counts as 0 in the allowance (0
    // - 8 = -8). The no-graph sentence ends with a period only in the late-swipe letter. Values
    // are HTML-escaped, notes are wrapped in a blue font, and a field name broken by a tag is not
    // recognised.
    const std::vector<MergeCase> cases = {
        {"names in any letter case", LetterKind::Gap, "#firstname# #LASTNAME#", {}, "Jo Player"},
        {"date and start", LetterKind::Gap, "#FieldDate# #GroupStart#", {}, "Saturday, December 12, 2026 09:10 AM"},
        {"18 and 8 give 10", LetterKind::Gap, "#GapMinutes#/#AllowMinutes#", {}, "18/10"},
        {"NULL gap: empty, allowance minus the tee gap", LetterKind::Gap, "[#GapMinutes#]/#AllowMinutes#",
         [](LetterValues& v) { v.gap = QVariant(); }, "[]/-8"},
        {"NULL tee gap counts as 0", LetterKind::Gap, "#AllowMinutes#", [](LetterValues& v) { v.teeGap = QVariant(); },
         "18"},
        {"late swipe leaves the gap fields", LetterKind::LateSwipe, "#GapMinutes# #AllowMinutes#", {},
         "#GapMinutes# #AllowMinutes#"},
        {"graph element", LetterKind::Gap, "#Graphic#", {}, "<img src=\"cid:Event-7-2.jpg\" border=\"0\">"},
        {"caption with its group start", LetterKind::Gap, "#GraphCaption#", {}, "<i>Group at 09:10 AM</i>"},
        {"no graph, gap letter", LetterKind::Gap, "[#Graphic#]#GraphCaption#",
         [](LetterValues& v) { v.graphExists = false; }, "[]No Graph has been supplied"},
        {"no graph, late-swipe letter", LetterKind::LateSwipe, "[#Graphic#]#GraphCaption#",
         [](LetterValues& v) { v.graphExists = false; }, "[]No Graph has been supplied."},
        {"notes in blue", LetterKind::LateSwipe, "#AddNotes#", {}, "<font color=blue>slow on 7</font>"},
        {"a field split by markup stays", LetterKind::Gap, "#First<b>Name#</b>", {}, "#First<b>Name#</b>"},
        {"markup in a name is shown, not obeyed", LetterKind::Gap, "#FirstName# #AddNotes#",
         [](LetterValues& v) {
             // Each of <, > and & in a value is turned into its entity, and this holds inside the
             // blue notes wrapper too.
             v.firstName = QStringLiteral("<b>&");
             v.addNotes = QStringLiteral("a<b");
         },
         "&lt;b&gt;&amp; <font color=blue>a&lt;b</font>"},
    };
    for (const auto& c : cases) {
        // A fresh copy per row keeps one row's change from leaking into the next.
        LetterValues v = jo();
        // An empty std::function would throw if called, so rows without a change skip this.
        if (c.change)
            c.change(v);
        // The row's description is streamed into the failure message, naming the row that failed.
        EXPECT_EQ(mergeLetter(c.kind, c.templ, caption, v), c.expected) << c.what;
    }
}

TEST(LetterMerge, MailHtmlHasItsFourteenLines)
{
    // The euro sign (U+20AC) has no Latin-1 byte, so it is written as the decimal reference
    // &#8364;.
    const QString html = mailHtml(QStringLiteral("<p>Dear Jo \u20ac</p>"), QStringLiteral("Pat Captain"),
                                  QStringLiteral("Captain"), QStringLiteral("Club House\r\nPhone 1"));
    // Splitting on CRLF only works as a line count if no argument adds CRLFs of its own, which is
    // why the contact's breaks must become <br>.
    const QStringList lines = html.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("text/html; ")));
    EXPECT_EQ(lines[4], QStringLiteral("charset=iso-8859-1\">"));
    EXPECT_EQ(lines[5], QStringLiteral("<title>TivraManager Emailer</title>"));
    EXPECT_EQ(lines[8], QStringLiteral("<p>Dear Jo &#8364;</p>")) << "outside Latin-1 goes as a reference";
    EXPECT_EQ(lines[9], QStringLiteral("<p><font face=\"Tahoma\" size=\"2\"><b>Pat Captain</b><br>"));
    EXPECT_EQ(lines[10], QStringLiteral("<b>Captain</b><br>"));
    // The contact's CRLF is turned into <br>, so the two contact lines take one mail line.
    EXPECT_EQ(lines[11], QStringLiteral("Club House<br>Phone 1"));
    EXPECT_EQ(lines[12], QStringLiteral("</font></body>"));
    EXPECT_EQ(lines[13], QStringLiteral("</html>"));

    // A contact typed here with bare line feeds still keeps its 14 lines.
    const QStringList bare = mailHtml({}, {}, {}, QStringLiteral("A\nB")).split(QStringLiteral("\r\n"));
    // A bare LF is turned into <br> as well; if it were left in place, the split would still give
    // 14 lines but the break would be lost.
    ASSERT_EQ(bare.size(), 14);
    EXPECT_EQ(bare[11], QStringLiteral("A<br>B"));
}

// closeOpenElements appends end tags for elements the letter leaves open, innermost first. It
// skips void elements, closed comments and end tags that match nothing.
TEST(LetterMerge, WhatALetterLeavesOpenIsClosedBeforeTheSignature)
{
    struct Case {
        const char* what;
        QString letter;
        QString closed;
    };
    // Traces: in the div row, </div> also ends the b and i it skipped, so only p is closed. A tag
    // cut inside a quoted attribute gets its quote and > before its end tag. A < followed by a
    // space or digit is plain text. html and body are left open because the mail's own document
    // closes them.
    const std::vector<Case> cases = {
        {"a whole letter stays as it is", "<p>Dear <b>Jo</b><br>see<br/>you</p><img src=\"cid:x\">",
         "<p>Dear <b>Jo</b><br>see<br/>you</p><img src=\"cid:x\">"},
        {"open elements, innermost first", "<table><tr><td><font color=\"#ffffff\"><s>Dear Jo",
         "<table><tr><td><font color=\"#ffffff\"><s>Dear Jo</s></font></td></tr></table>"},
        {"an end tag closes what it skipped", "<div><b><i>x</div><p>y", "<div><b><i>x</div><p>y</p>"},
        {"a stray end tag is left alone", "x</b><p>y", "x</b><p>y</p>"},
        {"an unclosed comment", "<p>x</p><!-- note", "<p>x</p><!-- note-->"},
        {"a closed comment hides its tags", "<!-- <table> --><p>x</p>", "<!-- <table> --><p>x</p>"},
        {"a tag cut short in its attribute", "<p>x</p><font color=\"red", "<p>x</p><font color=\"red\"></font>"},
        {"a > inside quotes is no tag end", "<a title=\"1 > 0\">x", "<a title=\"1 > 0\">x</a>"},
        {"an open style element", "<style>p { color: white }", "<style>p { color: white }</style>"},
        {"text with a <", "1 < 2 <3", "1 < 2 <3"},
        {"document elements are the mail's", "<html><body><p>x", "<html><body><p>x</p>"},
    };
    // The description goes with each failure, as in the merge table.
    for (const Case& c : cases)
        EXPECT_EQ(closeOpenElements(c.letter), c.closed) << c.what;

    // In the mail, the signature follows the closed letter.
    const QStringList lines = mailHtml(QStringLiteral("<table><tr><td>Dear Jo"), QStringLiteral("Pat Captain"),
                                       QStringLiteral("Captain"), {})
                                  .split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[8], QStringLiteral("<table><tr><td>Dear Jo</td></tr></table>"));
}

} // namespace
