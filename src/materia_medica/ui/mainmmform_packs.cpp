// The browser's custom packs (registered in galv.cfg, the installer's hand-over, the registration
// dialog), the preview of hit-list rows, the found-words window and the single materia medica mode.
#include <QComboBox>
#include <QKeyEvent>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

#include "ground/messages/messages.h"
#include "toolkit/icons.h"
#include "ground/messages/prompt.h"
#include "materia_medica/browser/mmpacks.h"
#include "materia_medica/ui/mainmmform.h"
#include "materia_medica/ui/mmdialogs.h"
#include "materia_medica/ui/mmoptionsform.h"
#include "materia_medica/ui/mmpackforms.h"
#include "materia_medica/ui/mmpreviewform.h"
#include "storage/base/codepage.h"
#include "toolkit/waitcursor.h"

namespace galv::mm {

namespace {

// Runs an action for the keys given pressed in a widget; the key goes no further.
class TKeyFilter : public QObject {
public:
    TKeyFilter(QObject* parent, std::vector<int> keys, std::function<void()> action)
        : QObject(parent), FKeys(std::move(keys)), FAction(std::move(action)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress &&
            std::find(FKeys.begin(), FKeys.end(), static_cast<QKeyEvent*>(e)->key()) != FKeys.end()) {
            FAction();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::vector<int> FKeys;
    std::function<void()> FAction;
};

}  // namespace

void TMainMMForm::CreatePackControls() {
    connect(SelectRemediesButton, &QToolButton::clicked, this, [this] { SelectRemedies(); });
    // In the query box Enter searches (the box itself would hand the key on to its list) and F5 picks
    // remedies for a list. The keys reach the box, which holds the focus for its edit and hands them on
    // to the edit's own handler, past any filter of the edit.
    QComboBox* box = SearchComboBox;
    box->installEventFilter(new TKeyFilter(box, {Qt::Key_Return, Qt::Key_Enter}, [this] { SearchMMtButtonClick(); }));
    box->installEventFilter(new TKeyFilter(box, {Qt::Key_F5}, [this] { SelectRemedies(); }));
    connect(DisplaySingleMMButton, &QToolButton::clicked, this, [this] { DisplaySingleMMButtonClick(); });
    connect(FoundWordsButton, &QToolButton::clicked, this, [this] { FoundWordsButtonClick(); });
    RunAddRemoveDialog = [](TAddRemoveMMForm& f) { f.exec(); };
    // A click or arrow key on a hit row follows in the preview only while it is shown.
    if (!FHooks.RefreshPreview)
        FHooks.RefreshPreview = [this](const std::string&, int, int) {
            if (!FPreview || !FPreview->isVisible()) return false;
            OpenPreview(CurrentGridRow());
            return true;
        };
    if (!FHooks.OpenPreview)
        FHooks.OpenPreview = [this](const std::string& remedy, int packIndex, int sourceId) {
            // The row the hit list asked for: the current one when it shows that remedy and source.
            const int current = CurrentGridRow();
            auto matches = [&](int row) {
                if (row < 1 || row >= FVisible.RowCount() || FVisible.Cells(0, row) != remedy) return false;
                return !FUngrouped || (FindGroupRow(FVisible, true, row) == packIndex &&
                                       FindSourceOfRow(FVisible, true, row) == sourceId);
            };
            if (matches(current)) return OpenPreview(current);
            for (int row = 1; row < FVisible.RowCount(); ++row)
                if (matches(row)) return OpenPreview(row);
        };
}

// ---- custom packs ----

void TMainMMForm::SyncCustomPacks() { FState.UserPackRegistered = !FPacks.Custom.empty(); }

int TMainMMForm::RunHandOver() {
    const size_t before = FPacks.Custom.size();
    const int registered = FSession.RunHandOver([this] { Error(Msg(MsgId::MMPackInvalid)); });
    SyncCustomPacks();
    // The new packs' short names join the unique ones; the tree is built after this at the first showing.
    if (FPacks.Custom.size() != before) {
        std::vector<std::vector<TSourcesInfo>*> sources;
        for (TDatabase* p : FPacks.All()) sources.push_back(&p->SourcesForEdit());
        MakeSourceNamesUnique(sources);
    }
    return registered;
}

bool TMainMMForm::RegisterCustomPack(const QString& name, const QString& path) {
    const bool ok = FSession.RegisterCustomPack(name, path);
    if (!ok) {
        Error(Msg(MsgId::MMPackInvalid));
        return false;
    }
    SyncCustomPacks();
    if (FOptions.DisplaySingle) DisplaySingleMMButton->setChecked(true);
    return true;
}

void TMainMMForm::RemoveCustomPack(int index) {
    // A preview may show the pack's text; it is refilled or hidden by the refresh that follows.
    if (FPreview) FPreview->hide();
    FSession.RemoveCustomPack(index);
    SyncCustomPacks();
    if (FOptions.SingleMMPack == index) LeaveSingleMode();
    else if (FOptions.SingleMMPack > index) --FOptions.SingleMMPack;
}

bool TMainMMForm::AddRemovePacks() {
    TAddRemoveMMForm::THost host;
    host.Data = &FSettings.CustomPacks;
    host.Register = [this](const QString& name, const QString& path) { return RegisterCustomPack(name, path); };
    host.Remove = [this](int index) { RemoveCustomPack(index); };
    host.ConfirmRemove = [] {
        return Prompt().Ask(TPromptKind::Warning, Msg(MsgId::MmdRemovePackAsk), TPromptButtons::YesNo) == TPromptAnswer::Yes;
    };
    TAddRemoveMMForm form(std::move(host), this);
    RunAddRemoveDialog(form);
    return form.Changed();
}

void TMainMMForm::DropResults() {
    FResults.clear();
    FResultsShown = false;
    ResultsHideListButton->setChecked(false);
    ResultsHideListButton->setEnabled(false);
    SaveResultsButton->setEnabled(false);
    FillResultGrids(FPacks, FResults, FSortColumn, FSortAscending, FGrids);
    ShowResultGrid();
    if (FPreview) FPreview->hide();
}

void TMainMMForm::ShowChangedSources() {
    MMMemo->clear();
    FillRemedyTree();
    UpdateCountLabel();
    // The tabs anew even when the same remedy stays selected: the sources shown have changed.
    if (!FTree.Nodes.empty()) {
        SelectRemedyByAbbrev(FCurrentRemedy);  // else the first remedy
        BuildRemedyTabs(FCurrentRemedy);
    }
}

void TMainMMForm::ApplyOptions() {
    TWaitCursor wait;
    LeaveSingleMode();
    DropResults();
    ShowChangedSources();
}

// ---- options dialog ----

TMMOptionsForm::THost TMainMMForm::OptionsHost() {
    TMMOptionsForm::THost host;
    host.Packs = [this] {
        std::vector<TOptionsPack> packs;
        for (TDatabase* p : FPacks.All()) {
            const int i = p->PackIndex();
            const QString name = i >= 0 && static_cast<size_t>(i) < FSettings.CustomPacks.size()
                                     ? FSettings.CustomPacks[static_cast<size_t>(i)].Name
                                     : QString();
            packs.push_back({i, name, p->SourcesForEdit()});
        }
        return packs;
    };
    host.UsedSources = &FOptions.UsedSources;
    host.SetSourceLabel = [this](int packIndex, int sourceId, const QString& label) {
        TDatabase* p = FPacks.Pack(packIndex);
        if (!p) return;
        for (TSourcesInfo& s : p->SourcesForEdit())
            if (s.SourceId == sourceId) s.Label = cp1250::fromUnicode(label);
    };
    host.Settings = &FSettings;
    host.AddRemovePacks = [this] { return AddRemovePacks(); };
    host.SingleSourceId = FOptions.SingleSourceId;
    host.SingleMMPack = FOptions.SingleMMPack;
    return host;
}

bool TMainMMForm::OptionsButtonClick() {
    if (!FPacks.Main) return false;
    TMMOptionsForm form(OptionsHost(), this);
    const bool confirmed = RunOptionsDialog(form);
    // With packs added or removed the dialog applied its list however it closed; no row may point
    // at a pack that is gone, so the browser refreshes as on OK.
    if (confirmed || form.PacksChanged()) ApplyOptions();
    return confirmed;
}

// ---- preview ----

int TMainMMForm::CurrentGridRow() const { return StringGrid1->currentIndex().isValid() ? StringGrid1->currentIndex().row() + 1 : 0; }

void TMainMMForm::OpenPreview(int row) {
    if (!FPacks.Main || row < 1 || row >= FVisible.RowCount()) return;
    TWaitCursor wait;
    if (!FPreview) {
        TPreviewForm::THost host;
        host.Pack = [this](int i) { return FPacks.Pack(i); };
        host.UsedSources = &FOptions.UsedSources;
        host.Settings = &FSettings;
        host.IsFirstRow = [this] { return CurrentGridRow() <= 1; };
        host.IsLastRow = [this] { return CurrentGridRow() >= FVisible.RowCount() - 1; };
        host.GotoPreviousHitRemedy = [this] { GotoPreviousHitRemedy(); };
        host.GotoNextHitRemedy = [this] { GotoNextHitRemedy(); };
        host.DeleteResult = [this](int packIndex, int sourceId) {
            FCurrentPack = packIndex;
            FCurrentSource = sourceId;
            if (TDatabase* p = FPacks.Pack(packIndex)) {
                FCurrentShortName = p->GetSourceShortName(sourceId);
                FCurrentTitle = p->GetSourceTitle(sourceId);
            }
            DeleteResult();
        };
        host.Highlight = [this](QTextEdit* memo, const std::string& upper, int sourceId, int variant, int packIndex) {
            if (!FState.FoundWords.empty()) MarkHitsIn(memo, upper, variant, packIndex, sourceId);
        };
        host.ShowMessage = [this](const QString& text) { Error(text); };
        host.ApplyMemoFont = [this](QTextEdit* memo) { ApplyMemoFont(memo); };
        FPreview = new TPreviewForm(std::move(host), this);
    }
    const TPreviewRow r = PreviewRowOf(FVisible, FUngrouped, FResults, row);
    // The previewed row is the current one: stepping and removing start from it.
    if (CurrentGridRow() != row) {
        FBuilding = true;
        StringGrid1->selectRow(row - 1);
        FBuilding = false;
    }
    FCurrentRemedy = r.Remedy;
    FCurrentPack = FUngrouped ? r.PackIndex : -2;
    FCurrentSource = FUngrouped ? FindSourceOfRow(FVisible, true, row) : -1;
    FCurrentTitle = r.SourceTitle;
    FCurrentShortName = r.ShortName;
    // The preview's text search starts with the query's first word.
    FPreview->SetFindText(GetSearchText(false));
    FPreview->OpenPreview(r);
}

void TMainMMForm::RefreshVisiblePreview(int row) {
    if (FPreview && FPreview->isVisible()) OpenPreview(row);
    else StringGrid1->setFocus();
}

void TMainMMForm::GotoPreviousHitRemedy() {
    const int row = CurrentGridRow();
    if (!StringGrid1->isVisible() || row <= 1) return;
    SelectResult(row - 1);
    if (FPreview && !FPreview->isVisible()) OpenPreview(row - 1);
}

void TMainMMForm::GotoNextHitRemedy() {
    const int row = CurrentGridRow();
    if (!StringGrid1->isVisible() || row < 1 || row >= FVisible.RowCount() - 1) return;
    SelectResult(row + 1);
    if (FPreview && !FPreview->isVisible()) OpenPreview(row + 1);
}

// ---- found words, single mode, history ----

TFoundWordsForm* TMainMMForm::FoundWords() {
    if (!FFoundWords) {
        FFoundWords = new TFoundWordsForm(this);
        FFoundWords->GetWholeSearchText = [this] { return GetWholeSearchText(); };
        FFoundWords->SetSearchText = [this](const QString& text) { SetSearchText(text); };
    }
    return FFoundWords;
}

void TMainMMForm::FoundWordsButtonClick() {
    QStringList words;
    for (const std::string& w : FState.FoundWords) words << cp1250::toUnicode(w);
    FoundWords()->SetWords(words);
    FoundWords()->show();
    FoundWords()->raise();
}

void TMainMMForm::ResultsReplaced() {
    if (FResults.empty() && FPreview) FPreview->hide();
    if (FFoundWords && FFoundWords->isVisible()) FoundWordsButtonClick();
}

void TMainMMForm::DisplaySingleMMButtonClick() {
    if (!FPacks.Main) return;
    if (DisplaySingleMMButton->isChecked()) {
        TMMOptionsForm form(OptionsHost(), this);
        form.SetSingleChoice();
        if (!RunOptionsDialog(form) || form.ChosenSourceId() < 0) {
            DisplaySingleMMButton->setChecked(false);
            return;
        }
        TWaitCursor wait;
        FOptions.SingleSourceId = form.ChosenSourceId();
        FOptions.SingleMMPack = form.ChosenPackIndex();
        FOptions.DisplaySingle = true;
        DropResults();
    } else {
        FOptions.DisplaySingle = false;
    }
    TWaitCursor wait;
    ShowChangedSources();
}

void TMainMMForm::FillRemedyPicker(TSelectRemedyForm& picker, bool withGroups) {
    // Built anew for every picker from the packs as they are now: a pack registered or removed, or a
    // source switched on or off since, shows in the list.
    std::vector<TSelectRemedyForm::TPickerNode> nodes;
    for (const TMMRemedyNode& n : BuildFullRemedyTree(FPacks, FHooks.Catalogue).Nodes)
        if (withGroups || !n.IsGroup()) nodes.push_back({cp1250::toUnicode(n.Text), GetRemedyIdOfNode(n)});
    picker.Fill(nodes);
}

void TMainMMForm::SelectRemedies() {
    if (!FPacks.Main) return;
    TSelectRemedyForm picker(this);
    FillRemedyPicker(picker, true);
    picker.SetMultiSelect();
    RunRemedyPicker(picker);
    if (picker.Confirmed())
        SearchComboBox->setEditText(AppendRemedyList(SearchComboBox->currentText(), picker.SelectedNames()));
}

void TMainMMForm::AddCurrentSearchToHistory() {
    if (FHooks.AddToSearchHistory) FHooks.AddToSearchHistory(SearchComboBox->currentText());
}

}  // namespace galv::mm
