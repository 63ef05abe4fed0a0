// The desktop list: the basic desktop, added strategies, renaming, deleting and stepping.
#include <gtest/gtest.h>

#include "workspace/desktop_fixture.h"

using namespace galv;
using namespace galv::test;

TEST(DesktopList, StartsWithTheBasicDesktopAndNumbersAddedOnesByCount) {
    TCaseFixture f;
    // A fatal assertion, because the next lines reach into Desktop(0) and would have nothing to
    // read if the list were empty.
    ASSERT_EQ(f.D.Count(), 1);
    EXPECT_EQ(f.D.CurrentIndex(), 0);
    EXPECT_EQ(f.D.Desktop(0)->Caption, QStringLiteral("Základná"));
    EXPECT_FALSE(f.CaseModified);

    f.D.AddDesktop();
    f.D.AddDesktop();
    EXPECT_EQ(f.D.Desktop(1)->Caption, QStringLiteral("Stratégia 2"));
    EXPECT_EQ(f.D.Desktop(2)->Caption, QStringLiteral("Stratégia 3"));
    EXPECT_TRUE(f.CaseModified);
    EXPECT_EQ(f.D.CurrentIndex(), 0) << "a new desktop is not selected";

    // The number is the count after adding, so a deleted strategy's number comes again.
    f.D.DeleteDesktop(1);
    // The count goes 3, 2, 3 here, so the new desktop gets number 3 while the earlier "Stratégia
    // 3" is still in the list. Captions are therefore not unique, and a desktop has to be
    // addressed by its index.
    EXPECT_EQ(f.D.AddDesktop()->Caption, QStringLiteral("Stratégia 3"));
    EXPECT_EQ(f.D.AddDesktop(QStringLiteral("Moja"))->Caption, QStringLiteral("Moja"));
}

TEST(DesktopList, TheBasicDesktopCannotBeRenamedOrDeleted) {
    TCaseFixture f;
    f.D.AddDesktop();
    // AddDesktop has just set the flag. Clearing it lets the last check speak for the two refused
    // commands alone.
    f.CaseModified = false;
    EXPECT_FALSE(f.D.RenameDesktop(0, QStringLiteral("X")));
    EXPECT_FALSE(f.D.DeleteDesktopCommand(0));
    EXPECT_EQ(f.Errors, (QStringList{QStringLiteral("Základnú pracovnú plochu nie je možné premenovať."),
                                     QStringLiteral("Základnú pracovnú plochu nie je možné vymazať.")}));
    EXPECT_EQ(f.D.Desktop(0)->Caption, QStringLiteral("Základná"));
    EXPECT_EQ(f.D.Count(), 2);
    EXPECT_FALSE(f.CaseModified);
}

TEST(DesktopList, RenamingAndDeletingAStrategyChangeTheCase) {
    TCaseFixture f;
    f.D.AddDesktop();
    f.D.AddDesktop();
    f.CaseModified = false;
    EXPECT_TRUE(f.D.RenameDesktop(1, QStringLiteral("Akútne")));
    EXPECT_EQ(f.D.Desktop(1)->Caption, QStringLiteral("Akútne"));
    EXPECT_TRUE(f.CaseModified);

    f.CaseModified = false;
    // The desktop to be deleted is made the current one, so that the later deletion also has to
    // move the current index.
    f.D.SelectDesktop(2);
    // DeleteDesktopCommand asks before it deletes, and the fixture takes the reply from Answers. A
    // No leaves both the list and the modified flag as they were.
    f.Answers = {TCaseAnswer::No};
    EXPECT_FALSE(f.D.DeleteDesktopCommand(2));
    EXPECT_EQ(f.D.Count(), 3);
    EXPECT_FALSE(f.CaseModified);
    EXPECT_EQ(f.Questions.last(), QStringLiteral("Vymazať pracovnú plochu?"));

    f.Answers = {TCaseAnswer::Yes};
    EXPECT_TRUE(f.D.DeleteDesktopCommand(2));
    EXPECT_EQ(f.D.Count(), 2);
    // The index falls from 2 to 0, not to the neighbour at 1, which still exists.
    EXPECT_EQ(f.D.CurrentIndex(), 0) << "deleting the current desktop makes the basic one current";
    EXPECT_TRUE(f.CaseModified);
}

TEST(DesktopList, SteppingStopsAtBothEnds) {
    TCaseFixture f;
    f.D.AddDesktop();
    f.D.SelectPreviousDesktop();
    EXPECT_EQ(f.D.CurrentIndex(), 0);
    f.D.SelectNextDesktop();
    EXPECT_EQ(f.D.CurrentIndex(), 1);
    // The index alone cannot tell a refused step from a desktop selected a second time. The number
    // of grid clears can, since it must stay the same at the end of the list.
    const int clears = f.GridClears;
    f.D.SelectNextDesktop();
    EXPECT_EQ(f.D.CurrentIndex(), 1);
    EXPECT_EQ(f.GridClears, clears) << "selecting the current desktop again does nothing";
    f.D.SelectPreviousDesktop();
    EXPECT_EQ(f.D.CurrentIndex(), 0);
}

TEST(DesktopList, ResetLeavesOneEmptyBasicDesktopAndForgetsMergeHistories) {
    TCaseFixture f;
    f.Add(100);
    f.Add(200);
    f.Select({f.FindRubric(f.Current(), "R100"), f.FindRubric(f.Current(), "R200")});
    f.Answers = {TCaseAnswer::Yes};
    ASSERT_TRUE(f.D.GroupRubrics());
    TDesktopNode* merged = f.Current()->Rubric(0);
    ASSERT_TRUE(f.D.IsGroupedRubric(merged));
    f.D.AddDesktop();
    // With index 1 current, the reset has to remove the added desktop and also bring the current
    // index back to 0.
    f.D.SelectDesktop(1);
    f.D.ResetDesktops();
    EXPECT_EQ(Dump(f.D), "D Základná\n");
    EXPECT_EQ(f.D.CurrentIndex(), 0);
}
