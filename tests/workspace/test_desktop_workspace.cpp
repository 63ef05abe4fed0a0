// The desktops on a real repertory: the demo program folder's repertory 1000 and remedy catalogue.
#include <gtest/gtest.h>

#include "demo_folder.h"

#include <QTemporaryDir>

#include "storage/base/codepage.h"
#include "workspace/core/desktop_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repdb_demo.h"
#include "workspace/repertory/repertory_open.h"

using namespace galv;

namespace {

// Every test gets its own copy of the demo folder, so writing a case file or changing the
// workspace cannot reach the other tests.
class DesktopWorkspace : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use desktops
        // without checking it.
        ASSERT_TRUE(dir.isValid());
        galvtest::CopyDemoTo(dir.path());
        ASSERT_TRUE(galvtest::OpenWorkspaceAt(ws, dir.path()));
        desktops = std::make_unique<TDesktops>(rep, ws.FGeneralInfo, ws.FCaseFileName, ws.FCaseModified);
        desktops->AppFolder = dir.path();
        // Errors are collected in a list, so a test can check that there were none.
        desktops->Hooks.ShowError = [this](const QString& t) { errors << t; };
    }

    // Rubric ids of the repertory that have remedies, in id order.
    std::vector<int32_t> RubricsWithRemedies(int limit) {
        std::vector<int32_t> ids;
        // The bridge table has a row for each remedy of a rubric, hence DISTINCT. Rubrics without
        // remedies have no row and cannot turn up here, which matters because adding one would be
        // refused.
        ws.ReadQuery.Open("SELECT DISTINCT SymId FROM " + ws.FRepInfo->BridgeTable + " ORDER BY SymId LIMIT " +
                          std::to_string(limit));
        for (; !ws.ReadQuery.Eof(); ws.ReadQuery.Next()) ids.push_back(ws.ReadQuery.AsInteger(0));
        // The query belongs to the workspace and is shared, so it is closed before the caller goes
        // on to use the workspace.
        ws.ReadQuery.Close();
        return ids;
    }

    // The order of these members matters. They are destroyed from the bottom up: the desktops go
    // before the repertory and the workspace they were built on, and the folder is removed last,
    // once the workspace has let go of its files.
    QTemporaryDir dir;
    TWorkspace ws;
    TWorkspaceDesktopRepertory rep{ws};
    std::unique_ptr<TDesktops> desktops;
    QStringList errors;
};

}  // namespace

TEST_F(DesktopWorkspace, RubricsComeWithTheirBridgeRowsAndReadBackFromTheCaseFile) {
    const std::vector<int32_t> ids = RubricsWithRemedies(3);
    ASSERT_EQ(ids.size(), 3u);
    for (int32_t id : ids)
        ASSERT_EQ(desktops->AddRubricToDesktop("Rubrika " + std::to_string(id), id), TAddRubricResult::Added);
    const TDesktop* d = desktops->CurrentDesktop();
    for (const auto& r : d->Rubrics) {
        EXPECT_EQ(r->ChildCount(), rep.RubricRemedyCount(r->Data.SymId));
        for (const auto& c : r->Children) {
            EXPECT_FALSE(rep.RemedyAbbrev(c->Data.RemId).empty());
            EXPECT_GE(c->Data.Weight, 1);
            EXPECT_LE(c->Data.Weight, 4);
        }
        // Remedy sort mode 1: higher grades first, then abbreviation order.
        ASSERT_EQ(ws.FGeneralInfo.RemedySortMode, 1);
        for (int i = 1; i < r->ChildCount(); ++i) {
            const TDesktopNodeRec& a = r->Child(i - 1)->Data;
            const TDesktopNodeRec& b = r->Child(i)->Data;
            // The comparison is strict, so two neighbours with equal grade and equal rank fail it.
            // A remedy listed twice with the same grade would be noticed here too.
            EXPECT_TRUE(a.Weight > b.Weight || (a.Weight == b.Weight && rep.AbbrevRank(a.RemId) < rep.AbbrevRank(b.RemId)));
        }
    }
    const QString file = dir.filePath("case.gvc");
    desktops->SaveCaseFile(file, nullptr, false);

    // The second set of desktops has its own repertory object, file name and modified flag. What
    // it holds after loading can then only come from the file, and comparing the two case texts
    // covers the whole content at once.
    TWorkspaceDesktopRepertory rep2{ws};
    QString name2;
    bool modified2 = false;
    TDesktops other(rep2, ws.FGeneralInfo, name2, modified2);
    ASSERT_TRUE(other.LoadCaseFile(file, nullptr, false, false));
    EXPECT_EQ(other.SaveCaseText(nullptr), desktops->SaveCaseText(nullptr));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DesktopWorkspace, RemediesAreFoundByAbbreviationWithoutRegardToCase) {
    const std::string abbrev = rep.RemedyAbbrev(1);
    ASSERT_FALSE(abbrev.empty());
    // The abbreviation is put in upper case with the code page 1250 rules, since it is held as
    // bytes of that code page and not as UTF-8.
    EXPECT_EQ(rep.FindRemedyByAbbrev(cp1250::toUpper(abbrev)), 1);
    EXPECT_EQ(rep.FindRemedyByAbbrev("No such remedy."), -1);
    // The catalogue size is the first number past the end. It gives an empty text and not a
    // failure.
    EXPECT_EQ(rep.RemedyAbbrev(rep.RemedyCatalogueSize()), "");
}

TEST_F(DesktopWorkspace, TheEvaluationSeesTheDesktopAndHandsItsLookupsBack) {
    const std::vector<int32_t> ids = RubricsWithRemedies(2);
    for (int32_t id : ids) desktops->AddRubricToDesktop("R" + std::to_string(id), id);
    TDesktop& d = *desktops->CurrentDesktop();
    // The flag is set straight on the node, without ToggleFilter, because only its way into the
    // evaluation is of interest here.
    d.Rubric(0)->Data.SymFilter = true;
    TEvalDesktop eval = ToEvalDesktop(d);
    ASSERT_EQ(eval.size(), 2u);
    EXPECT_TRUE(eval[0].SymFilter);
    EXPECT_EQ(eval[1].Remedies.size(), static_cast<size_t>(d.Rubric(1)->ChildCount()));
    // These three values stand in for what an evaluation looks up. They are set on the
    // evaluation's own structure and reach the desktop through StoreEvalDesktop.
    eval[1].CatId = 3;
    eval[1].Remedies[0].CatRemSymCount = 7;
    eval[1].Remedies[0].CompWeight = 2.5;
    // Rubrics and remedies are matched by position, so the desktop must not be sorted, extended or
    // cut between ToEvalDesktop and this call.
    StoreEvalDesktop(eval, d);
    EXPECT_EQ(d.Rubric(1)->Data.CatId, 3);
    EXPECT_EQ(d.Rubric(1)->Child(0)->Data.CatRemSymCount, 7);
    EXPECT_DOUBLE_EQ(d.Rubric(1)->Child(0)->Data.CompWeight, 2.5);
}
