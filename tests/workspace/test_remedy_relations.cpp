// Relations between remedies and the texts of the remedy popup and its balloons.
#include <gtest/gtest.h>

#include "ground/messages/messages.h"
#include "browse_fixture.h"
#include "workspace/core/remedyrelations.h"

using namespace galv;
using galv::test::NumberedRemedies;
using galv::test::TBrowseFixture;

// Checks the remedy numbers GetRemedyRelations finds for each kind, then the markup, balloon and
// caption texts. Kinds 0 and 1 read the antidote pairs from either end, and 2 and 3 do the same
// for the "follows well" pairs; 4 and 5 find a pair from both ends, whichever way it was stored.
// The lists come back ascending although the first one is stored from 13 down to 2, and the list
// functions turn the numbers into abbreviations through a list indexed by remedy number.
TEST(RemedyRelations, SixKindsOnTheBaseDatabase) {
    TBrowseFixture f(NumberedRemedies(16));
    for (int r = 13; r >= 2; --r) f.Relation("RemFilters_AntidotedBy", 1, r);   // twelve antidotes
    for (int r = 2; r <= 11; ++r) f.Relation("RemFilters_AntidotedBy", 14, r);  // exactly ten
    f.Relation("RemFilters_FollowsWell", 5, 6);
    f.Relation("RemFilters_Complementary", 4, 3);  // stored one way only
    f.Relation("RemFilters_Incompatible", 7, 8);
    f.Relation("RemFilters_Incompatible", 8, 7);  // both ways: listed once

    std::vector<int32_t> twelve;
    for (int r = 2; r <= 13; ++r) twelve.push_back(r);
    struct Case {
        int remId, kind;
        std::vector<int32_t> expected;
    };
    // Remedy 2 is in both antidote lists, 13 only in that of remedy 1. Kind 6 is past the last
    // kind and gives an empty list.
    for (const Case& c : {Case{1, 0, twelve}, Case{2, 1, {1, 14}}, Case{13, 1, {1}}, Case{5, 2, {6}},
                          Case{6, 3, {5}}, Case{6, 2, {}}, Case{3, 4, {4}}, Case{4, 4, {3}}, Case{7, 5, {8}},
                          Case{15, 0, {}}, Case{1, 6, {}}}) {
        SCOPED_TRACE(std::to_string(c.remId) + " kind " + std::to_string(c.kind));
        EXPECT_EQ(GetRemedyRelations(f.Ws, c.remId, c.kind), c.expected);
    }

    // A break follows the tenth remedy only if more come: twelve break after R11, the tenth from
    // R02, while exactly ten end without one.
    const QString twelveText = RemedyListToHtml(GetRemedyRelations(f.Ws, 1, 0), f.Ws.FRemedyAbbrevs);
    EXPECT_EQ(twelveText, QStringLiteral("R02., R03., R04., R05., R06., R07., R08., R09., R10., R11., <br>R12., R13."));
    const QString tenText = RemedyListToHtml(GetRemedyRelations(f.Ws, 14, 0), f.Ws.FRemedyAbbrevs);
    EXPECT_EQ(tenText, QStringLiteral("R02., R03., R04., R05., R06., R07., R08., R09., R10., R11."));
    EXPECT_EQ(RemedyListToHtml({}, f.Ws.FRemedyAbbrevs), QString());
    // Numbers the catalogue lacks are left out and do not count toward the line.
    EXPECT_EQ(RemedyListToHtml({2, 77, -1, 3}, f.Ws.FRemedyAbbrevs), QStringLiteral("R02., R03."));
}

TEST(RemedyRelations, AllRelationsOfARemedyWithoutAny) {
    // Index 0 is a filler, so that number 1 finds "Acon.".
    const QStringList abbrevs{QString(), QStringLiteral("Acon.")};
    const QString html = AllRelationsHtml({{}, {}, {}, {}, {}, {}}, QStringLiteral("Aconitum"), abbrevs);
    EXPECT_EQ(html.count(Msg(MsgId::NoKnownRemedies)), 6);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<b>Aconitum je antidotovaný...</b><br>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<br><br><b>Po Aconitum dobre nasleduje...</b><br>")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("<b>Aconitum je nekompatibilný s...</b><br>") + Msg(MsgId::NoKnownRemedies)));
    EXPECT_EQ(RelationBalloonText({1}, abbrevs), QStringLiteral("Acon."));
}

TEST(RemedyRelations, NamesAreEscapedInMarkupAndKeptInCaptions) {
    // The name and the abbreviations are both escaped. Only the first relation list is supplied,
    // so just the start of the markup is compared.
    const QString html = AllRelationsHtml({{1}}, QStringLiteral("Sal & <Ac>"), {QString(), QStringLiteral("S&A")});
    EXPECT_TRUE(html.startsWith(QStringLiteral("<b>Sal &amp; &lt;Ac&gt; je antidotovaný...</b><br>S&amp;A")));
    // In a Qt menu text a single & marks the shortcut letter, so it is doubled here instead of
    // becoming an HTML entity.
    const QStringList captions = RemedyPopupCaptions(QStringLiteral("Sal & Ac"));
    // Stops the test on a wrong size, since the lines below index into the list.
    ASSERT_EQ(captions.size(), 11);
    EXPECT_EQ(captions[0], QStringLiteral("Odstrániť Sal && Ac (pridať do negatívneho filtra)"));
    EXPECT_EQ(captions[3], QStringLiteral("Vzťahy medzi liekmi"));
    EXPECT_EQ(captions[4], QStringLiteral("Sal && Ac - všetky vzťahy"));
    EXPECT_EQ(captions[8], QStringLiteral("Po Sal && Ac dobre nasleduje..."));
}
