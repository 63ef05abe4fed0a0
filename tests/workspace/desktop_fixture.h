/*
 * Runs a real TDesktops against an in-memory repertory and records what it asks of its
 * surroundings. TCaseFixture hands TDesktops the fake repertory and sets its hooks, which store
 * errors, questions and requests in plain fields and answer questions from a prepared queue. A
 * test queues its answers first, then acts through Add(), Select() or D, and then reads the
 * recorded fields. Dump() turns the resulting desktops into text for comparison.
 */
#pragma once
// A small repertory and remedy catalogue for the desktop and case-file tests, and a case with its
// hooks recorded.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "storage/base/codepage.h"
#include "workspace/desktop/desktops.h"
#include "workspace/types/repinfo.h"

namespace galv::test {

class TFakeRepertory : public TDesktopRepertory {
public:
    bool Open = true;
    bool NoCompensation = false;
    bool UseAutoWeights = false;
    int32_t Categories = 5;
    // Entry 0 is empty, as in the real catalogue.
    std::vector<std::string> Abbrevs{"", "Acon.", "Bell.", "Calc.", "Nux-v.", "Sulph.", "Ars."};
    // Remedy numbers index Abbrevs. Rubric 400 lists remedy 6 twice, so its RubricRemedyCount() is
    // 3 although it has only two different remedies.
    std::map<int32_t, std::vector<TRubricRemedy>> Rubrics{
        {100, {{1, 3}, {2, 1}}},
        {200, {{2, 2}, {3, 4}, {5, 1}}},
        {300, {{4, 2}}},
        {400, {{6, 1}, {6, 3}, {1, 2}}},  // a repeated bridge row
    };
    // 900 has no entry in Rubrics, so it reports no remedies.
    std::set<int32_t> CrossReferences{900};
    // Raised by RubricRemedies() only; RubricRemedyCount() leaves it alone, so a test can tell how
    // often the remedies themselves were fetched.
    int RemedyQueries = 0;

    bool IsOpen() const override { return Open; }
    int RubricRemedyCount(int32_t symId) const override {
        auto it = Rubrics.find(symId);
        return it == Rubrics.end() ? 0 : static_cast<int>(it->second.size());
    }
    std::vector<TRubricRemedy> RubricRemedies(int32_t symId) override {
        ++RemedyQueries;
        auto it = Rubrics.find(symId);
        return it == Rubrics.end() ? std::vector<TRubricRemedy>{} : it->second;
    }
    bool IsCrossReference(int32_t symId) const override { return CrossReferences.count(symId) > 0; }
    bool CompensationNotAllowed() const override { return NoCompensation; }
    // Whole-number division: rubric 200 falls in category 2, and so would 250.
    int32_t RubricCategory(int32_t symId, const std::string&) override { return symId / 100; }
    int32_t CategoryCount() const override { return Categories; }
    bool AutoWeights() const override { return UseAutoWeights; }
    // The offset makes the source of a weight visible: 103 comes from n = 3.
    int32_t AutoWeight(int n) const override { return 100 + n; }
    int32_t RemedyCatalogueSize() const override { return static_cast<int32_t>(Abbrevs.size()); }
    std::string RemedyAbbrev(int32_t remId) const override {
        // An id outside the catalogue gives the same empty text as entry 0.
        return remId >= 0 && remId < RemedyCatalogueSize() ? Abbrevs[remId] : std::string();
    }
    int32_t FindRemedyByAbbrev(std::string_view abbrev) const override {
        // The match is exact, including case and the full stop. An empty abbreviation finds entry
        // 0, not -1.
        for (size_t i = 0; i < Abbrevs.size(); ++i)
            if (Abbrevs[i] == abbrev) return static_cast<int32_t>(i);
        return -1;
    }
    // The rank is the number of abbreviations that sort before this one. "Ars." (6) gets 2, after
    // the empty entry and "Acon."; an unknown id counts as empty and gets 0.
    int32_t AbbrevRank(int32_t remId) const override {
        const std::string a = RemedyAbbrev(remId);
        int32_t rank = 0;
        for (const auto& other : Abbrevs)
            if (other < a) ++rank;
        return rank;
    }
};

// A case on the fake repertory, with every box and question recorded.
struct TCaseFixture {
    QTemporaryDir Dir;
    TFakeRepertory Rep;
    TGeneralInfo Info;
    QString CaseFileName;
    bool CaseModified = false;
    // Takes the four members above, which must stay declared before it, since members are
    // initialised in order of declaration.
    TDesktops D{Rep, Info, CaseFileName, CaseModified};

    QStringList Errors;
    QStringList Questions;
    std::vector<TCaseAnswer> Answers;  // answers to the questions, in order; then Cancel (No)
    QString Caption;
    std::vector<std::pair<TDesktopNode*, int>> Editing;
    std::vector<int32_t> RemovedFromGrids;
    std::vector<int32_t> CrossReferencesShown;
    int GridClears = 0;
    int CompensationRaised = 0;

    TCaseFixture() {
        Info.RubricSortMode = 0;
        Info.RemedySortMode = 0;
        D.AppFolder = Dir.path();
        // The hooks capture this, so the fixture has to stay where it was built for as long as D
        // may call them.
        D.Hooks.ShowError = [this](const QString& t) { Errors << t; };
        D.Hooks.AskYesNoCancel = [this](const QString& t) { return Next(t); };
        // Draws on the same queue as AskYesNoCancel, so answers are queued in the order of all
        // questions; No and Cancel both come out as false.
        D.Hooks.Confirm = [this](const QString& t) { return Next(t) == TCaseAnswer::Yes; };
        D.Hooks.CaptionChanged = [this](const QString& c) { Caption = c; };
        D.Hooks.StartEditing = [this](TDesktopNode* n, int col) { Editing.emplace_back(n, col); };
        D.Hooks.RemoveRemedyFromGrids = [this](int32_t r) { RemovedFromGrids.push_back(r); };
        D.Hooks.ShowCrossReference = [this](int32_t s, const QString&) { CrossReferencesShown.push_back(s); };
        D.Hooks.ClearResultGrid = [this] { ++GridClears; };
        D.Hooks.RaiseCompensationButton = [this] { ++CompensationRaised; };
    }

    TCaseAnswer Next(const QString& text) {
        // Recorded before the queue is looked at, so unanswered questions show up too. With only
        // Yes queued, two questions get Yes and then Cancel.
        Questions << text;
        if (Answers.empty()) return TCaseAnswer::Cancel;
        TCaseAnswer a = Answers.front();
        Answers.erase(Answers.begin());
        return a;
    }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    TDesktop* Current() { return D.CurrentDesktop(); }
    TDesktopNode* FindRubric(TDesktop* desktop, const std::string& name) {
        // The first rubric of that name wins; the pointer returned still belongs to the desktop.
        for (auto& r : desktop->Rubrics)
            if (r->Data.SymName == name) return r.get();
        return nullptr;
    }
    // Adds a repertory rubric to the current desktop under the name "R<id>".
    TDesktopNode* Add(int32_t symId) {
        D.AddRubricToDesktop("R" + std::to_string(symId), symId);
        // Looked up by name, so if the desktop already holds a rubric "R200", Add(200) may return
        // that earlier node.
        return FindRubric(Current(), "R" + std::to_string(symId));
    }
    // Replaces the earlier selection and focuses the first node given, so the list must not be
    // empty.
    void Select(std::initializer_list<TDesktopNode*> nodes) {
        Current()->ClearSelection();
        for (TDesktopNode* n : nodes) n->Selected = true;
        Current()->FocusedNode = *nodes.begin();
    }
};

// Every desktop as UTF-8 text, one line per desktop, rubric and remedy, so two cases compare at a glance.
inline std::string Dump(const TDesktops& d, bool withHistory = true) {
    std::string out;
    for (int i = 0; i < d.Count(); ++i) {
        const TDesktop* desktop = d.Desktop(i);
        out += "D " + desktop->Caption.toStdString() + "\n";
        for (const auto& r : desktop->Rubrics) {
            const TDesktopNodeRec& x = r->Data;
            // The two filter fields are written side by side: f=10 means SymFilter 1 and
            // SymNegFilter 0.
            out += " S " + cp1250::toUtf8(x.SymName) + " sid=" + std::to_string(x.SymId) + " cid=" + std::to_string(x.CatId) +
                   " w=" + std::to_string(x.Weight) + " f=" + std::to_string(x.SymFilter) +
                   std::to_string(x.SymNegFilter) + " fw=" + std::to_string(x.FilterWeight);
            // With withHistory false, cases that differ only in this mark give the same text.
            if (withHistory && d.IsGroupedRubric(r.get())) out += " grouped";
            out += "\n";
            for (const auto& c : r->Children)
                out += "  R " + std::to_string(c->Data.RemId) + " g=" + std::to_string(c->Data.Weight) + "\n";
        }
    }
    return out;
}

}  // namespace galv::test
