// Rubrics on a desktop: adding, custom and filter rubrics, merging, drops, editing, deleting, sorting.
#include <gtest/gtest.h>

#include <QLocale>

#include "workspace/desktop_fixture.h"

using namespace galv;
using namespace galv::test;

TEST(DesktopRubrics, AddingARubricBringsItsRemediesAndGrades) {
    TCaseFixture f;
    // In the dump an S line is a rubric with its id, category, weight and filter flags, and the R
    // lines below it are its remedies with their grades. A new rubric starts with weight 10 and no
    // filter.
    EXPECT_EQ(f.D.AddRubricToDesktop("R200", 200), TAddRubricResult::Added);
    // Remedies in abbreviation order (Bell., Calc., Sulph.), each once.
    EXPECT_EQ(Dump(f.D), "D Základná\n S R200 sid=200 cid=2 w=10 f=00 fw=0\n  R 2 g=2\n  R 3 g=4\n  R 5 g=1\n");
    TDesktopNode* r = f.Current()->Rubric(0);
    // A remedy node repeats the id of its rubric. The count of -1 means that nothing has been
    // looked up yet; a compensated evaluation later puts a value of 0 or more there.
    EXPECT_EQ(r->Child(0)->Data.SymId, 200);
    EXPECT_EQ(r->Child(0)->Data.FilterWeight, 1);
    EXPECT_EQ(r->Child(0)->Data.CatRemSymCount, -1);
    // The newest rubric takes the focus and becomes the whole selection, so commands that work on
    // the selection apply to it next.
    EXPECT_EQ(f.Current()->FocusedNode, r);
    EXPECT_EQ(f.Current()->SelectedNodes(), std::vector<TDesktopNode*>{r});
    EXPECT_TRUE(f.CaseModified);

    // A repeated bridge row gives one remedy with the higher grade.
    f.Add(400);
    TDesktopNode* r400 = f.FindRubric(f.Current(), "R400");
    ASSERT_EQ(r400->ChildCount(), 2);
    EXPECT_EQ(r400->Child(1)->Data.RemId, 6);
    EXPECT_EQ(r400->Child(1)->Data.Weight, 3);
}

TEST(DesktopRubrics, ASecondCopyOfARubricIsRefusedButCustomRubricsAreNot) {
    TCaseFixture f;
    f.Add(100);
    // The first add set the flag. It is cleared so that the check below shows that a refused copy
    // leaves the case unmodified.
    f.CaseModified = false;
    EXPECT_EQ(f.D.AddRubricToDesktop("R100", 100), TAddRubricResult::AlreadyOnDesktop);
    EXPECT_EQ(f.Errors, QStringList{QStringLiteral("Rubrika \"R100\" už existuje.")});
    EXPECT_FALSE(f.CaseModified);

    // A custom rubric has id 0, and that id is exempt from the check for copies. Two of them can
    // stand side by side under the same name.
    TDesktopNode* c1 = f.D.AddCustomRubric();
    TDesktopNode* c2 = f.D.AddCustomRubric();
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(f.Current()->RubricCount(), 3);
    EXPECT_EQ(c2->Data.SymName, cp1250::fromUnicode(QStringLiteral(" Vlastná rubrika")));
    EXPECT_EQ(c2->Data.SymId, 0);
    EXPECT_EQ(c2->Data.Weight, 10);
    EXPECT_EQ(f.Editing.back(), std::make_pair(c2, 0)) << "the name of a custom rubric is edited at once";
    EXPECT_TRUE(f.CaseModified);
}

TEST(DesktopRubrics, RubricsWithoutRemediesAreNotAddedAndCrossReferencesAreListed) {
    TCaseFixture f;
    // Both refusals leave the desktop and the case untouched, but they have separate results: only
    // the cross reference goes on to have its list shown, here for id 900.
    EXPECT_EQ(f.D.AddRubricToDesktop("nothing", 555), TAddRubricResult::NoRemedies);
    EXPECT_EQ(f.D.AddRubricToDesktop("see also", 900), TAddRubricResult::CrossReference);
    EXPECT_EQ(f.CrossReferencesShown, std::vector<int32_t>{900});
    EXPECT_EQ(f.Current()->RubricCount(), 0);
    EXPECT_FALSE(f.CaseModified);
}

TEST(DesktopRubrics, CategoriesAndAutomaticWeightsOfNewRubrics) {
    TCaseFixture f;
    f.Rep.NoCompensation = true;
    f.Rep.UseAutoWeights = true;
    TDesktopNode* r = f.Add(200);
    // The same rubric gets category 2 when compensation is allowed, as the first test of this
    // group shows.
    EXPECT_EQ(r->Data.CatId, 0) << "no category where the repertory allows no compensation";
    // In this fixture the automatic weight is 100 plus the number of remedies, so three remedies
    // give 103 in place of the usual 10.
    EXPECT_EQ(r->Data.Weight, 103) << "the automatic weight of three remedies";

    // Assigned on request to the selected rubrics only; remedies keep their grades.
    f.Rep.UseAutoWeights = false;
    TDesktopNode* a = f.Add(100);
    TDesktopNode* b = f.Add(300);
    // Weight 5 is neither the default 10 nor a possible automatic weight, so a rubric that was
    // passed over can be told from one that was assigned.
    a->Data.Weight = b->Data.Weight = 5;
    f.CaseModified = false;
    f.Current()->ClearSelection();
    a->Selected = true;
    // A remedy is selected along with its rubric to show that it is skipped. The rubric comes
    // first in the selection, which the command needs in order to do anything.
    a->Child(0)->Selected = true;
    const int grade = a->Child(0)->Data.Weight;
    const int clears = f.GridClears;
    f.D.AssignAutoWeights();
    EXPECT_EQ(a->Data.Weight, 100 + a->ChildCount());
    EXPECT_EQ(a->Child(0)->Data.Weight, grade);
    EXPECT_EQ(b->Data.Weight, 5);
    EXPECT_TRUE(f.CaseModified);
    EXPECT_EQ(f.GridClears, clears) << "the result stays";

    // A remedy first in the selection: nothing.
    f.Current()->ClearSelection();
    // Only a remedy of b is selected now. The command does not climb to the rubric above it, so b
    // keeps its 5.
    b->Child(0)->Selected = true;
    f.D.AssignAutoWeights();
    EXPECT_EQ(b->Data.Weight, 5);
}

TEST(DesktopRubrics, FiltersFlipAndExcludeEachOther) {
    TCaseFixture f;
    TDesktopNode* a = f.Add(100);
    TDesktopNode* b = f.Add(200);
    f.Select({a, b});
    f.CaseModified = false;
    // The argument chooses the filter: false is the negative one, true the positive one. Each call
    // flips that flag on the selected rubrics, here from off to on for both.
    f.D.ToggleFilter(false);
    EXPECT_TRUE(a->Data.SymNegFilter && b->Data.SymNegFilter);
    EXPECT_TRUE(f.CaseModified);
    f.Select({a});
    f.D.ToggleFilter(true);
    EXPECT_TRUE(a->Data.SymFilter);
    EXPECT_FALSE(a->Data.SymNegFilter) << "switching the positive filter on clears the negative one";
    // The second positive toggle switches the filter off and does not bring back the negative one
    // that the first toggle cleared, so a ends with no filter at all.
    f.D.ToggleFilter(true);
    EXPECT_FALSE(a->Data.SymFilter || a->Data.SymNegFilter);

    // Nothing happens when the first selected node is a remedy.
    f.Select({b->Child(0)});
    f.D.ToggleFilter(true);
    EXPECT_FALSE(b->Data.SymFilter);
}

TEST(DesktopRubrics, FamilyAndNegativeFilterRubricsHoldEachRemedyOnceAndChangeTheCase) {
    TCaseFixture f;
    // Two families sharing Bell. (2).
    TDesktopNode* fam = f.D.AddFamilyFilterRubric(false, "Solanaceae", {{2, 4}, {2, 1}});
    ASSERT_TRUE(fam);
    EXPECT_TRUE(f.CaseModified);
    EXPECT_EQ(Dump(f.D), "D Základná\n S Solanaceae sid=0 cid=-1 w=0 f=01 fw=0\n  R 1 g=1\n  R 2 g=1\n  R 4 g=1\n");
    EXPECT_EQ(f.D.AddFamilyFilterRubric(true, "x", {}), nullptr) << "no family selected";

    // A second fixture starts without the family filter, so the dump below holds only what
    // AddNegativeFilterRemedy makes.
    TCaseFixture g;
    g.D.AddNegativeFilterRemedy(3);
    EXPECT_TRUE(g.CaseModified);
    g.CaseModified = false;
    g.D.AddNegativeFilterRemedy(3);
    EXPECT_FALSE(g.CaseModified) << "a remedy already filtered changes nothing";
    // The first call created the filter rubric, and this one extends it, so the dump still shows a
    // single rubric. Remedy 1 is listed before 3 although it was added later, because the children
    // are kept sorted.
    g.D.AddNegativeFilterRemedy(1);
    EXPECT_TRUE(g.CaseModified);
    EXPECT_EQ(Dump(g.D), "D Základná\n S Negatívny filter sid=0 cid=-1 w=0 f=01 fw=0\n  R 1 g=1\n  R 3 g=1\n");
    // A remedy is taken out of the grids in the order of the calls, and the repeated 3 is not
    // reported a second time.
    EXPECT_EQ(g.RemovedFromGrids, (std::vector<int32_t>{3, 1}));
}

TEST(DesktopRubrics, MergingKeepsEachRemedyOnceWithItsHighestGradeAndUngroupingBringsTheRubricsBack) {
    TCaseFixture f;
    f.Rep.Rubrics[10] = {{4, 2}};          // A: Nux-v. 2
    f.Rep.Rubrics[20] = {{4, 3}, {1, 1}};  // B: Nux-v. 3, Acon. 1
    TDesktopNode* a = f.Add(10);
    TDesktopNode* b = f.Add(20);
    // The changed weight shows where the merged rubric gets its own weight: from the first
    // selected rubric, 7, and not from the default 10 of the second.
    a->Data.Weight = 7;
    f.Select({a, b});

    // GroupRubrics asks first. With No as the reply it returns false and both rubrics stay apart.
    f.Answers = {TCaseAnswer::No};
    EXPECT_FALSE(f.D.GroupRubrics());
    EXPECT_EQ(f.Current()->RubricCount(), 2);

    f.CaseModified = false;
    f.Answers = {TCaseAnswer::Yes};
    ASSERT_TRUE(f.D.GroupRubrics());
    // Remedy 4 has grade 2 in A and 3 in B, so the merged rubric keeps 3; remedy 1 comes from B
    // alone. Name and weight are those of A, while the id becomes 0 since the content no longer
    // matches one repertory rubric.
    EXPECT_EQ(Dump(f.D), "D Základná\n S R10 sid=0 cid=-1 w=7 f=00 fw=0 grouped\n  R 1 g=1\n  R 4 g=3\n");
    EXPECT_TRUE(f.CaseModified);
    TDesktopNode* merged = f.Current()->Rubric(0);
    EXPECT_EQ(f.Current()->FocusedNode, merged);
    EXPECT_EQ(f.Editing.back(), std::make_pair(merged, 0));

    // The merged rubric stays; A and B come back selected (their ids are free again).
    f.CaseModified = false;
    // Ungrouping works on the focused node, which the merge left on the merged rubric. A returns
    // with the weight 7 it had when it was merged, so the history keeps edited values and not
    // those of the repertory.
    ASSERT_TRUE(f.D.UngroupRubrics());
    EXPECT_TRUE(f.CaseModified);
    EXPECT_EQ(Dump(f.D), "D Základná\n"
                         " S R10 sid=0 cid=-1 w=7 f=00 fw=0 grouped\n  R 1 g=1\n  R 4 g=3\n"
                         " S R10 sid=10 cid=0 w=7 f=00 fw=0\n  R 4 g=2\n"
                         " S R20 sid=20 cid=0 w=10 f=00 fw=0\n  R 1 g=1\n  R 4 g=3\n");
    // Two rubrics, one remedy of A and two of B make 5. The merged rubric is not part of the
    // selection.
    EXPECT_EQ(f.Current()->SelectedCount(), 5) << "the loaded rubrics and their remedies";

    // Ungrouping again adds nothing: both rubrics are on the desktop.
    f.Current()->FocusedNode = merged;
    ASSERT_TRUE(f.D.UngroupRubrics());
    EXPECT_EQ(f.Current()->RubricCount(), 3);

    f.Current()->FocusedNode = f.Current()->Rubric(2);
    EXPECT_FALSE(f.D.UngroupRubrics()) << "not a merged rubric";
}

TEST(DesktopRubrics, AMergedRubricMergedAgainKeepsItsNewestHistory) {
    TCaseFixture f;
    TDesktopNode* a = f.Add(100);
    TDesktopNode* b = f.Add(200);
    TDesktopNode* c = f.Add(300);
    f.Select({a, b});
    // One reply for each of the two merges below.
    f.Answers = {TCaseAnswer::Yes, TCaseAnswer::Yes};
    ASSERT_TRUE(f.D.GroupRubrics());
    // The merge keeps the first selected node and turns it into the merged rubric, so the pointer
    // a is still valid and now stands for A+B. The node b is gone from the desktop and must not be
    // used again.
    f.Select({a, c});
    ASSERT_TRUE(f.D.GroupRubrics());
    ASSERT_EQ(f.Current()->RubricCount(), 1);
    // Splitting gives the merged A+B (with its own history) and C.
    f.Current()->FocusedNode = a;
    ASSERT_TRUE(f.D.UngroupRubrics());
    // The outer merged rubric stays, and A+B and C are added beside it, which makes three.
    ASSERT_EQ(f.Current()->RubricCount(), 3);
    int grouped = 0;
    for (auto& r : f.Current()->Rubrics) grouped += f.D.IsGroupedRubric(r.get());
    // The two are the outer rubric and the restored A+B, which can be split again in its turn. C
    // comes back as a plain rubric.
    EXPECT_EQ(grouped, 2);
}

TEST(DesktopRubrics, DroppingRemediesOntoARubricMakesItTheUsersAndChangesTheCase) {
    TCaseFixture f;
    TDesktopNode* r = f.Add(100);  // Acon. 3, Bell. 1
    f.CaseModified = false;
    // The target may be a remedy; the drop then goes to the rubric that holds it. Remedies 1 and 2
    // are both there already, so the result is false and nothing changes.
    EXPECT_FALSE(f.D.DropRemediesOnNode(r->Child(0), {1, 2}));
    EXPECT_FALSE(f.CaseModified) << "nothing new";
    // Of {5, 5, 1} only one 5 is new, so the rubric grows from two remedies to three. It also
    // loses its repertory id, because its content now differs from rubric 100.
    EXPECT_TRUE(f.D.DropRemediesOnNode(r->Child(0), {5, 5, 1}));
    EXPECT_TRUE(f.CaseModified);
    EXPECT_EQ(r->Data.SymId, 0);
    EXPECT_EQ(r->ChildCount(), 3);
    // The repertory's rubric can now be added again.
    EXPECT_EQ(f.D.AddRubricToDesktop("R100", 100), TAddRubricResult::Added);

    // The -1 is skipped and the second 3 is dropped, which leaves remedies 3 and 6 in a new custom
    // rubric.
    TDesktopNode* custom = f.D.DropBrowserRemedies({3, -1, 3, 6});
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->ChildCount(), 2);
    EXPECT_EQ(custom->Data.SymId, 0);
}

TEST(DesktopRubrics, EditingNamesAndWeights) {
    TCaseFixture f;
    TDesktopNode* a = f.Add(100);
    f.Add(200);
    f.Current()->FocusedNode = a;
    f.CaseModified = false;
    // Column 0 is the name and column 1 the weight. BeginEdit acts on the focused rubric and marks
    // the case as modified at once, before any text has been set.
    EXPECT_EQ(f.D.BeginEdit(1), a);
    EXPECT_TRUE(f.CaseModified);
    f.D.SetNodeText(a, 1, QStringLiteral("25"));
    EXPECT_EQ(a->Data.Weight, 25);
    // Text that is not a number throws before the weight is written, so the 25 set above survives.
    EXPECT_THROW(f.D.SetNodeText(a, 1, QStringLiteral("vela")), EDesktopConvertError);
    EXPECT_EQ(a->Data.Weight, 25);
    // Names are stored as code page 1250 bytes, so the text is converted on its way in. Renaming
    // also sorts the rubrics again: the node moves from index 0 to 1, behind R200, and the pointer
    // a stays good.
    f.D.SetNodeText(a, 0, QStringLiteral("Žalúdok"));
    EXPECT_EQ(a->Data.SymName, cp1250::fromUnicode(QStringLiteral("Žalúdok")));
    EXPECT_EQ(f.Current()->Rubric(1), a) << "re-sorted by name after renaming";

    f.Current()->FocusedNode = a->Child(0);
    EXPECT_EQ(f.D.BeginEdit(0), nullptr) << "remedies are not edited";
}

TEST(DesktopRubrics, DeletingKeepsAPlaceForTheFocus) {
    // The indexes in select count before the deletion, those in focus after it.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> select;  // rubric index, child index (-1: the rubric)
        std::string left;
        std::pair<int, int> focus;  // -1, -1: nothing
    };
    // The focus stays at the same index if something has moved up into it: deleting R200 at index
    // 1 leaves R300 there. If the last one was deleted, it steps back, from 2 to 1. Remedies
    // follow the same rule inside their rubric, and R200 has three, so index 2 is its last. With
    // every rubric gone, nothing has the focus.
    const std::vector<Case> cases = {
        {"middle rubric", {{1, -1}}, "R100 R300", {1, -1}},
        {"last rubric", {{2, -1}}, "R100 R200", {1, -1}},
        {"two rubrics", {{0, -1}, {1, -1}}, "R300", {0, -1}},
        {"every rubric", {{0, -1}, {1, -1}, {2, -1}}, "", {-1, -1}},
        {"last remedy of a rubric", {{1, 2}}, "R100 R200 R300", {1, 1}},
        {"first remedy", {{1, 0}}, "R100 R200 R300", {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCaseFixture f;
        f.Add(100);
        f.Add(200);
        f.Add(300);
        f.Current()->ClearSelection();
        for (auto [ri, ci] : c.select) {
            TDesktopNode* n = f.Current()->Rubric(ri);
            (ci < 0 ? n : n->Child(ci))->Selected = true;
        }
        // Adding left the focus on R300. It is moved to the first node to be deleted, so that the
        // focus is really lost and has to find a new place.
        f.Current()->FocusedNode = f.Current()->FirstSelected();
        f.CaseModified = false;
        f.D.DeleteRubrics();
        EXPECT_TRUE(f.CaseModified);
        std::string left;
        for (auto& r : f.Current()->Rubrics) left += (left.empty() ? "" : " ") + r->Data.SymName;
        EXPECT_EQ(left, c.left);
        TDesktopNode* focus = f.Current()->FocusedNode;
        if (c.focus.first < 0) {
            EXPECT_EQ(focus, nullptr);
        } else {
            TDesktopNode* r = f.Current()->Rubric(c.focus.first);
            EXPECT_EQ(focus, c.focus.second < 0 ? r : r->Child(c.focus.second));
            // The node that receives the focus is also the only one selected, whatever was
            // selected before.
            EXPECT_EQ(f.Current()->SelectedNodes(), std::vector<TDesktopNode*>{focus});
        }
    }
}

TEST(DesktopRubrics, SortModes) {
    // Sorting by name follows the default locale, which holds for the whole process. It is set
    // before any rubric is added, so the expected order does not depend on the machine.
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    TCaseFixture f;
    f.Rep.Rubrics[1] = {{1, 1}};
    f.Rep.Rubrics[2] = {{1, 1}};
    f.Rep.Rubrics[3] = {{1, 1}};
    f.D.AddRubricToDesktop(cp1250::fromUnicode(QStringLiteral("čelo")), 1);
    f.D.AddRubricToDesktop("brucho", 2);
    f.D.AddRubricToDesktop("dych", 3);
    // Rubrics are sorted as they are added, so these indexes mean the sorted places and not the
    // order of the calls above. The rubric čelo at index 1 keeps the default 10.
    f.Current()->Rubric(0)->Data.Weight = 5;   // brucho
    f.Current()->Rubric(2)->Data.Weight = 30;  // dych
    auto names = [&] {
        std::string s;
        for (auto& r : f.Current()->Rubrics) s += cp1250::toUnicode(r->Data.SymName).toStdString() + ";";
        return s;
    };
    EXPECT_EQ(names(), "brucho;čelo;dych;") << "locale collation puts č between c and d";
    // Setting the mode sorts at once. Mode 1 puts the heavier rubrics first: 30, 10, 5.
    f.D.SetRubricSortMode(1);
    EXPECT_EQ(names(), "dych;čelo;brucho;");
    f.D.SetRubricSortMode(0);
    EXPECT_EQ(names(), "brucho;čelo;dych;");

    TDesktopNode* r = f.Add(200);  // Bell. 2, Calc. 4, Sulph. 1
    // Remedies have a sort mode of their own, and it also applies to rubrics already on the
    // desktop. By falling grade 4, 2, 1 the order becomes Calc., Bell., Sulph.
    f.D.SetRemedySortMode(1);
    EXPECT_EQ(r->Child(0)->Data.RemId, 3);
    EXPECT_EQ(r->Child(1)->Data.RemId, 2);
    EXPECT_EQ(r->Child(2)->Data.RemId, 5);
}
