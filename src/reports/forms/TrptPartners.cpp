/*
 * Builds the player-partners report: a title band with the member's name and four figures, a
 * column header, one detail line per partner, and a summary explaining the touch rating. open()
 * runs up to three queries: the member by GOLFLINK, the partner list by the member's PLAYER name,
 * and the member's round count. The member's row is kept in m_member for the title band's hook,
 * while the partners become the main rows.
 */
#include "reports/forms/TrptPartners.h"

#include "reports/forms/SqlLines.h"

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

} // namespace

QString TrptPartners::memberStatement()
{
    // Returns one row per imported round that matches the member by link name, ignoring case, and
    // is newer than CURRENT_TIMESTAMP less DAYSCYCLE; open uses only the first row. FIRSTNAME
    // holds first and last name joined, and is null if either part is null.
    return sqlLines({
        "SELECT I.PLAYER, M.FIRSTNAME||' '||M.LASTNAME FIRSTNAME, M.GOLFLINK, M.UNIQUES, M.TOUCH",
        "FROM POPIMPORT I JOIN POPPROCESSED P",
        "ON I.BATCHID=P.BATCHID AND I.TEETIME=P.GROUPSTART AND I.TEE=P.GROUPTEE",
        "JOIN MEMBERSIMPORT M ON UPPER(M.LINKNAME)=UPPER(I.PLAYER)",
        "WHERE M.GOLFLINK=:GOLFLINK",
        "AND I.EVENTDATE>CURRENT_TIMESTAMP-(SELECT DAYSCYCLE FROM CUSTID WHERE ID=1)",
        "ORDER BY I.PLAYER DESC",
    });
}

QString TrptPartners::partnersStatement()
{
    // PARTNERLIST gives one row per partner appearance, so OCOUNT counts the rounds they shared.
    // ROUNDS counts the partner's imports by exact name with no date limit, and UNIQUES and RATING
    // come from the first member with that link name.
    return sqlLines({
        "SELECT OPARTNER, COUNT(*) OCOUNT",
        ", (SELECT COUNT(*) FROM POPIMPORT I WHERE I.PLAYER=OPARTNER) ROUNDS",
        ", (SELECT FIRST 1 M.UNIQUES FROM MEMBERSIMPORT M WHERE M.LINKNAME=OPARTNER) UNIQUES",
        ", (SELECT FIRST 1 M.TOUCH FROM MEMBERSIMPORT M WHERE M.LINKNAME=OPARTNER) RATING",
        "FROM PARTNERLIST(:PLAYER)",
        "GROUP BY OPARTNER",
        "ORDER BY OCOUNT DESC, OPARTNER",
    });
}

QString TrptPartners::roundsStatement()
{
    // Uses the same date window and the same case-insensitive match as the member statement; its
    // count becomes MEMBERROUNDS.
    return sqlLines({
        "SELECT COUNT(*) ROUNDS FROM POPIMPORT WHERE",
        "UPPER(PLAYER)=UPPER(:PLAYER)",
        "AND EVENTDATE>CURRENT_TIMESTAMP-(SELECT DAYSCYCLE FROM CUSTID WHERE ID=1)",
    });
}

TrptPartners::TrptPartners()
{
    statement = memberStatement();
    buildFrame(S("Player Partners"), {S("Player Partners"), {}});

    Band title(S("TitleBand1"), 16);
    title.add(ReportItem::label(S("PlayerCaption"), {1, 1, 14, 5}, S("Player:")));
    title.add(ReportItem::label(S("QRDBTextName"), {16, 1, 100, 5}, QString(), reportFont(9, true)));
    // The two arrays pair by index, placing each caption over its value in columns 40 apart (lefts
    // 1, 41, 81, 121); only the Golf Link value is bold. Each value item is named "Value_" plus
    // its column, the same name the hook rebuilds from its own list.
    const char *captions[] = {"Rounds", "Unique Partners", "Rating", "Golf Link"};
    const char *values[] = {"MEMBERROUNDS", "UNIQUES", "TOUCH", "GOLFLINK"};
    for (int i = 0; i < 4; ++i) {
        title.add(ReportItem::label(S("Caption%1").arg(i), {1 + i * 40.0, 7, 38, 4}, S(captions[i])));
        title.add(ReportItem::label(S("Value_") + S(values[i]), {1 + i * 40.0, 11, 38, 4}, QString(),
                                    reportFont(9, i == 3)));
    }
    // Reads m_member as open() left it; with no member, every text is empty.
    title.beforePrint = [this](BandContext &band) {
        band.item(S("QRDBTextName"))->text = m_member.value(S("FIRSTNAME")).toString();
        for (const char *v : {"MEMBERROUNDS", "UNIQUES", "TOUCH", "GOLFLINK"})
            band.item(S("Value_") + S(v))->text = defaultFieldText(m_member.value(S(v)));
    };
    report.titleBand = title;

    // Each heading's left and width match the detail field under it.
    report.columnHeader = columnHeadings({
        heading(S("H1"), 90, 22, S("Play Count"), false, Qt::AlignRight),
        heading(S("H2"), 114, 22, S("Rounds"), false, Qt::AlignRight),
        heading(S("H3"), 138, 22, S("Uniques"), false, Qt::AlignRight),
        heading(S("H4"), 162, 26, S("Rating"), false, Qt::AlignRight),
    });

    Band detail(S("DetailBand1"), 5);
    detail.add(field(S("QRDBText1"), 1, 88, S("OPARTNER")));
    detail.add(field(S("QRDBText2"), 90, 22, S("OCOUNT"), {}, false, Qt::AlignRight));
    detail.add(field(S("QRDBText3"), 114, 22, S("ROUNDS"), {}, false, Qt::AlignRight));
    detail.add(field(S("QRDBText4"), 138, 22, S("UNIQUES"), {}, false, Qt::AlignRight));
    detail.add(field(S("QRDBText5"), 162, 26, S("RATING"), S("##0.#0"), false, Qt::AlignRight));
    report.detail = detail;

    Band summary(S("SummaryBand1"), 48);
    // Captures summary by reference, so every line must be added before summary is copied into the
    // report.
    const auto line = [&summary](const char *name, double top, const char *text, bool bold = false,
                                 double left = 1, double width = 150) {
        summary.add(ReportItem::label(S(name), {left, top, width, 4}, S(text), reportFont(8, bold)));
    };
    line("TouchCaption", 2, "Touch Rating:", true);
    line("Touch1", 8, "A member's touch rating is a measure of that member's sensitivity to other members' views");
    line("RatingCaption", 13, "Rating", true, 160, 20);
    line("Touch2", 17, "If a member plays exclusively with the same 3 partners for 52 rounds in a year: (52 / 3)");
    line("Touch2Value", 17, "17.3", false, 160, 20);
    // 156 is the 52 rounds times 3 partners each, all of them different.
    line("Touch3", 22, "If a member plays with different, unique partners for those same 52 rounds in a year: (52 / 156)");
    line("Touch3Value", 22, "0.33", false, 160, 20);
    line("Touch4", 29, "The higher the touch rating, the higher the probability of a narrow appreciation of viewpoints");
    line("Touch5", 34, "The lower the touch rating, the higher the probability of a wide appreciation of viewpoints");
    line("Touch6", 39, "A touch rating is only calculated after a player has played 25 rounds");
    report.summary = summary;
}

void TrptPartners::open(data::Transaction &transaction)
{
    // m_member is replaced on each launch. An empty PLAYER, which happens when the member
    // statement returns no row, skips both follow-up queries and leaves MEMBERROUNDS unset. A
    // rounds query with no row stores a null.
    auto member = readRows(transaction, statement, params);
    m_member = member->first() ? Row::snapshot(*member) : Row();
    const QString player = m_member.value(S("PLAYER")).toString();
    // Without a round in the window there is no player: the partner list is empty.
    auto partners = player.isEmpty() ? std::make_unique<ListRowSource>()
                                     : readRows(transaction, partnersStatement(), {{S("PLAYER"), player}});
    if (!player.isEmpty()) {
        auto rounds = readRows(transaction, roundsStatement(), {{S("PLAYER"), player}});
        m_member.set(S("MEMBERROUNDS"), rounds->first() ? rounds->value(S("ROUNDS")) : QVariant());
    }
    setMainRows(std::move(partners));
}

} // namespace tivra::reports
