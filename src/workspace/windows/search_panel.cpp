/*
 * Runs word searches over the repertory's index and lists the rubrics found, each of which can
 * open to show its other phrases. A query goes from the keyword box through the history to
 * SearchRubrics, the engine and the model, and then the first hit is focused. The model holds hits
 * that refer to rows of the index and decodes their texts when asked, so it must be emptied before
 * another index is attached, which EnsureAttached sees to. Back and forward replay stored entries
 * along the same way without recording them again.
 */
#include "workspace/windows/search_panel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>
#include <unordered_set>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/gui/cp1250input.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/index_chars.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/history.h"
#include "workspace/search/query.h"
#include "toolkit/application.h"
#include "toolkit/icons.h"
#include "toolkit/prompt.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {

// Child rows keep their parent's row + 1 as internal id; top-level rows have 0.
constexpr quintptr kTopLevel = 0;

// The order of the list: a rubric, then its phrases.
bool ListOrderLess(const QModelIndex& a, const QModelIndex& b) {
    // Both kinds of row are reduced to the row of their rubric. A phrase under rubric 4 has
    // internal id 5 and gives 4, and rubric 4 itself gives 4 as well. On such a tie the rubric
    // comes before its phrases, and phrases follow their own row order.
    const int pa = a.internalId() == kTopLevel ? a.row() : static_cast<int>(a.internalId() - 1);
    const int pb = b.internalId() == kTopLevel ? b.row() : static_cast<int>(b.internalId() - 1);
    if (pa != pb) return pa < pb;
    if ((a.internalId() == kTopLevel) != (b.internalId() == kTopLevel)) return a.internalId() == kTopLevel;
    return a.row() < b.row();
}

}  // namespace

// Reads the phrases of a rubric except the one already listed as its main row, sorted by text.
// With no symptom table named there is nothing to query and the result is empty.
std::vector<TSymptomNodeRec> LoadPhraseChildren(TWorkspace& ws, int32_t symId, int32_t phraseId) {
    std::vector<TSymptomNodeRec> out;
    const TGeneralInfo& g = ws.FGeneralInfo;
    if (g.SymptomTable.empty()) return out;
    TDISqlite3UniDirQuery& q = ws.ReadQuery;
    // The read query belongs to the workspace and is shared, so whatever it still had open is
    // closed first, and it is closed again after the last row.
    q.Close();
    q.Open("SELECT SymId,PhraseId,SymName FROM " + g.SymptomTable + " " + "WHERE" + " " + "SymId=" +
           std::to_string(symId) + " " + "AND PhraseId<>" + std::to_string(phraseId) + " " + "ORDER BY SymName");
    while (!q.Eof()) {
        out.push_back({q.AsInteger(0), q.AsInteger(1), q.AsString(2)});
        q.Next();
    }
    q.Close();
    return out;
}

// ---------------------------------------------------------------------------------------------------
// The list model

TSearchListModel::TSearchListModel(TWorkspace& ws, TWordSearchEngine& engine, QObject* parent)
    : QAbstractItemModel(parent), FWs(ws), FEngine(engine) {}

void TSearchListModel::SetHits(std::vector<TRubricHit> hits) {
    beginResetModel();
    // The index is remembered together with the hits, because their row numbers mean something in
    // that index alone; Current compares against it later.
    FIndex = FEngine.Index();
    FTop.clear();
    FTop.reserve(hits.size());
    for (const TRubricHit& h : hits) FTop.push_back({h, false, {}});
    // Texts and flags run parallel to FTop by row and start out empty. TextOf fills them one by
    // one, so a long result costs no decoding until its rows are shown.
    FTexts.assign(FTop.size(), std::string());
    FDecoded.assign(FTop.size(), false);
    endResetModel();
}

void TSearchListModel::Clear() { SetHits({}); }

// Compares addresses and reads nothing through them, so it can be asked even after the remembered
// index is gone. Both the engine and the workspace must still hold the index.
bool TSearchListModel::Current() const {
    // Nothing is read from an index that was freed or replaced since the hits were listed.
    return FIndex != nullptr && FIndex == FEngine.Index() && FIndex == FWs.FSearchData.get();
}

// Answers from the index without a database query by looking at the row after the hit. For a hit
// in row 10, row 11 with the same rubric id means there is at least one more phrase. The last row
// of the index has no successor and gives false.
bool TSearchListModel::HasOtherPhrases(const TTop& top) const {
    if (!FWs.FGeneralInfo.MultiPhrase || !Current()) return false;
    // The rows of a rubric lie together in the index, the first one in the hit.
    const int32_t next = top.Hit.Row + 1;
    return top.Hit.Row >= 0 && next < FIndex->RowCount && FIndex->Rows[static_cast<size_t>(next)].SymId == top.Hit.SymId;
}

bool TSearchListModel::IsRubric(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.internalId() == kTopLevel;
}

// An index of another model or an invalid one gives -1. For a phrase the internal id less 1 is the
// row of its rubric: id 5 and row 2 mean the third phrase of the rubric in row 4.
int32_t TSearchListModel::SymIdOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return -1;
    if (index.internalId() == kTopLevel) return FTop[static_cast<size_t>(index.row())].Hit.SymId;
    const TTop& top = FTop[static_cast<size_t>(index.internalId() - 1)];
    return top.Phrases[static_cast<size_t>(index.row())].SymId;
}

// Phrase texts were read from the database and are returned as they are. A rubric's text is
// decoded at the first request and then kept. Once the index has been replaced the result is empty
// even for a text decoded before, as that test comes first.
std::string TSearchListModel::TextOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return {};
    if (index.internalId() != kTopLevel) {
        const TTop& top = FTop[static_cast<size_t>(index.internalId() - 1)];
        return top.Phrases[static_cast<size_t>(index.row())].Text;
    }
    const size_t row = static_cast<size_t>(index.row());
    if (!Current()) return {};
    if (!FDecoded[row]) {
        FTexts[row] = FEngine.HitText(FTop[row].Hit);
        FDecoded[row] = true;
    }
    return FTexts[row];
}

// Only rubrics have this text, not their phrases. A count of 0 is left out, so 12 remedies and a
// note give "( 12 ) *", and a note without remedies gives " *".
QString TSearchListModel::StaticTextOf(const QModelIndex& index) const {
    if (!IsRubric(index)) return {};
    const int32_t symId = SymIdOf(index);
    const TGeneralInfo& g = FWs.FGeneralInfo;
    QString text;
    if (g.ShowRemedyCount) {
        const int count = GetRemedyCount(g.RemedyCountImage, symId);
        if (count != 0) text = QStringLiteral("( %1 )").arg(count);
    }
    if (FWs.FRepInfo && FWs.FRepInfo->NotesAvailable && HasNotes(g.NotesImage, symId)) text += QStringLiteral(" *");
    return text;
}

// Phrases take picture 1. A rubric that is no cross-reference source takes 0; a source takes 2
// when it has remedies of its own and 1 when it has none.
int TSearchListModel::ImageIndex(const QModelIndex& index) const {
    if (!IsRubric(index)) return 1;
    const int32_t symId = SymIdOf(index);
    const TGeneralInfo& g = FWs.FGeneralInfo;
    if (!g.IsXRefSource(symId)) return 0;
    return GetRemedyCount(g.RemedyCountImage, symId) != 0 ? 2 : 1;
}

QModelIndex TSearchListModel::FindRubric(int32_t symId) const {
    for (size_t i = 0; i < FTop.size(); ++i)
        if (FTop[i].Hit.SymId == symId) return createIndex(static_cast<int>(i), 0, kTopLevel);
    return {};
}

// A phrase carries the id of its rubric, so a rubric selected together with its phrases gives a
// single entry. The first index wins and supplies the text, which is why callers sort into list
// order first: the rubric's own text then comes before that of a phrase. A phrase selected alone
// is passed on with its own text.
std::vector<TDraggedRubric> TSearchListModel::RubricsOf(const QModelIndexList& indexes) const {
    std::vector<TDraggedRubric> out;
    std::unordered_set<int32_t> seen;
    for (const QModelIndex& i : indexes) {
        if (!i.isValid() || i.column() != 0) continue;
        const int32_t symId = SymIdOf(i);
        if (symId < 0 || !seen.insert(symId).second) continue;
        out.push_back({symId, TextOf(i)});
    }
    return out;
}

QModelIndex TSearchListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) return row < RubricCount() ? createIndex(row, 0, kTopLevel) : QModelIndex();
    if (!IsRubric(parent)) return {};
    const TTop& top = FTop[static_cast<size_t>(parent.row())];
    if (row >= static_cast<int>(top.Phrases.size())) return {};
    // The added 1 keeps the children of the first rubric apart from top-level rows, whose id is 0.
    // The parent method takes it off again.
    return createIndex(row, 0, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex TSearchListModel::parent(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kTopLevel) return {};
    return createIndex(static_cast<int>(index.internalId() - 1), 0, kTopLevel);
}

int TSearchListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return RubricCount();
    if (!IsRubric(parent) || parent.column() != 0) return 0;
    return static_cast<int>(FTop[static_cast<size_t>(parent.row())].Phrases.size());
}

int TSearchListModel::columnCount(const QModelIndex&) const { return 1; }

bool TSearchListModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return !FTop.empty();
    if (!IsRubric(parent)) return false;
    const TTop& top = FTop[static_cast<size_t>(parent.row())];
    // Before loading, the index tells whether there is anything to expand, so the arrow appears
    // without a query. After loading, the phrases actually read decide.
    return top.Loaded ? !top.Phrases.empty() : HasOtherPhrases(top);
}

bool TSearchListModel::canFetchMore(const QModelIndex& parent) const {
    if (!IsRubric(parent)) return false;
    const TTop& top = FTop[static_cast<size_t>(parent.row())];
    return !top.Loaded && HasOtherPhrases(top);
}

void TSearchListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    TTop& top = FTop[static_cast<size_t>(parent.row())];
    // Set before the query, so that a rubric for which nothing comes back is not queried again
    // each time the view asks.
    top.Loaded = true;
    std::vector<TSymptomNodeRec> phrases;
    Guarded([&] {
        TWaitCursor wait;
        phrases = LoadPhraseChildren(FWs, top.Hit.SymId, top.Hit.PhraseId);
    });
    if (phrases.empty()) {
        // The arrow was shown on the word of the index; the signal makes the view ask hasChildren
        // again, which now answers false.
        emit dataChanged(parent, parent);
        return;
    }
    // Four phrases are announced as rows 0 to 3. The phrases are moved in only after this call, so
    // the row count does not change before the view knows of it.
    beginInsertRows(parent, 0, static_cast<int>(phrases.size()) - 1);
    top.Phrases = std::move(phrases);
    endInsertRows();
}

QVariant TSearchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.model() != this) return {};
    switch (role) {
        case Qt::DisplayRole: return cp1250::toUnicode(TextOf(index));
        case SymIdRole: return SymIdOf(index);
        case StaticTextRole: return StaticTextOf(index);
        case Qt::DecorationRole: return TIcons::SearchListImages().Image(ImageIndex(index));
        default: return {};
    }
}

Qt::ItemFlags TSearchListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TSearchListModel::mimeTypes() const { return {QString::fromLatin1(kRubricListMimeType)}; }

QMimeData* TSearchListModel::mimeData(const QModelIndexList& indexes) const {
    QModelIndexList sorted = indexes;
    // The view hands the selection in selection order; the drop takes the list's order.
    std::sort(sorted.begin(), sorted.end(), ListOrderLess);
    const std::vector<TDraggedRubric> rubrics = RubricsOf(sorted);
    // Without rubrics the null result keeps the view from starting a drag. Otherwise the new
    // object belongs to the caller.
    if (rubrics.empty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRubricListMimeType), EncodeRubricList(rubrics));
    return data;
}

Qt::DropActions TSearchListModel::supportedDragActions() const { return Qt::CopyAction; }

// ---------------------------------------------------------------------------------------------------
// Painting: the rubric's text, then its static text in bold.

namespace {

// Draws rows that have a static text in two steps: the style paints background and picture with
// the text emptied, then text and static text follow in their own fonts. Rows without one are left
// to the standard painting.
class TSearchListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString extra = index.data(TSearchListModel::StaticTextRole).toString();
        if (extra.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(2, 0, -2, 0);
        const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        painter->save();
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                    : QPalette::Text));
        QFont bold = opt.font;
        bold.setBold(true);
        // Room for the static text is set aside first, so a long rubric is shortened and its count
        // stays in view. In a text area of 200 with a static text of 40, 46 are reserved and the
        // rubric gets 154.
        const int extraWidth = QFontMetrics(bold).horizontalAdvance(extra) + 6;
        const QString shown = opt.fontMetrics.elidedText(text, opt.textElideMode, std::max(0, r.width() - extraWidth));
        painter->setFont(opt.font);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, shown);
        // Measured on the text as shortened, so the static text follows directly on what is seen.
        QRect rest = r.adjusted(opt.fontMetrics.horizontalAdvance(shown) + 6, 0, 0, 0);
        painter->setFont(bold);
        painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter, extra);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString extra = index.data(TSearchListModel::StaticTextRole).toString();
        if (!extra.isEmpty()) {
            QFont bold = option.font;
            bold.setBold(true);
            // The same 6 pixels that paint reserves; with less, a row at its preferred width would
            // already have its text shortened.
            size.rwidth() += QFontMetrics(bold).horizontalAdvance(extra) + 6;
        }
        return size;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The panel

TSearchPanel::TSearchPanel(TWorkspace& ws, TWordSearchEngine& engine, TSearchHistory& history,
                           const TSearchWidgets& widgets, QObject* parent)
    : QObject(parent), FWs(ws), FEngine(engine), FHistory(history), FW(widgets) {
    // The model is made even when there is no list widget, because the other methods use it
    // without asking. The widgets are optional and are each tested before use.
    FModel = new TSearchListModel(ws, engine, this);
    if (QTreeView* tree = FW.ListSymptomTree) {
        tree->setModel(FModel);
        tree->setItemDelegate(new TSearchListDelegate(tree));
        tree->setHeaderHidden(true);
        // The rows hold a single line of text, so the view may measure one and apply its height to
        // the others, which keeps long results quick to lay out.
        tree->setUniformRowHeights(true);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->setExpandsOnDoubleClick(false);  // a double-click adds the rubric
        tree->setAllColumnsShowFocus(true);
        tree->setDragEnabled(true);
        tree->setDragDropMode(QAbstractItemView::DragOnly);
        tree->setDefaultDropAction(Qt::CopyAction);
        // The focused selection in light yellow with black text.
        QPalette p = tree->palette();
        p.setColor(QPalette::Highlight, QColor(0xFF, 0xFF, 0xA4));
        p.setColor(QPalette::HighlightedText, Qt::black);
        tree->setPalette(p);
        // Lets eventFilter take Enter and typed letters before the tree handles them itself.
        tree->installEventFilter(this);
        connect(tree, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) {
            if (i.isValid()) AddToSympButtonClick();
        });
        // Has to follow setModel, which gives the tree the selection model that is connected here.
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) { CurrentNodeChanged(current); });
    }
    if (QComboBox* box = FW.KeywordEdit) {
        box->setEditable(true);
        // The box must not add the typed text itself on Enter; AddKeywordHistory maintains the
        // items.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxCount(kMaxKeywordItems);
        AcceptCp1250Only(box);  // the query is searched, and kept in galv.cfg, in code page 1250
        // Leaving the box picks the drop-down item equal to its text; only an exact one, so that a query
        // typed in other capitals stays as typed.
        if (box->completer()) box->completer()->setCaseSensitivity(Qt::CaseSensitive);
        // Enter is taken where the keyboard sends it: to the box, which holds the focus for its edit.
        box->installEventFilter(this);
    }
    if (FW.ListSympButton)
        connect(FW.ListSympButton, &QAbstractButton::clicked, this, [this] { ListSympButtonClick(); });
    if (FW.AddToSympButton)
        connect(FW.AddToSympButton, &QAbstractButton::clicked, this, [this] { AddToSympButtonClick(); });
    // The button and the menu item may each be missing, and both lead to the same handler.
    for (QAction* a : {FW.BackButton, FW.GoBackMenuItem})
        if (a) connect(a, &QAction::triggered, this, [this] { BackButtonClick(); });
    for (QAction* a : {FW.ForwardButton, FW.GoForwardMenuItem})
        if (a) connect(a, &QAction::triggered, this, [this] { ForwardButtonClick(); });
    // A repertory may already be open when the panel is made; its index is then attached at once
    // instead of at the first search.
    if (FWs.FRepInfo && FWs.FRepInfo->Opened) Guarded([&] { EnsureAttached(); });
    UpdateHistoryButtons();
}

TSearchPanel::~TSearchPanel() = default;

bool TSearchPanel::Checked(QAction* action) const { return action && action->isChecked(); }

// With both buttons checked, the first-letter mode wins because it is asked first.
int TSearchPanel::CaseMode() const {
    if (Checked(FW.FirstUpperCaseButton)) return kCaseFirstUpper;
    if (Checked(FW.AllUpperCaseButton)) return kCaseAllUpper;
    return kCaseAsTyped;
}

// Brings the engine in line with the index the workspace holds now and tells whether there is one.
// Called before searching or listing, it notices a replaced index or a changed uppercase setting,
// and returns at once when neither changed.
bool TSearchPanel::EnsureAttached() {
    const TRepSearchData* index = FWs.FSearchData.get();
    const bool upper = FWs.FRepInfo && FWs.FRepInfo->DisplayUppercase;
    if (FEngine.Index() == index && FEngine.DisplayUppercase() == upper) return index != nullptr;
    TWaitCursor wait;
    // The listed hits point into the old index, so they go before the engine changes over. The
    // synonyms are loaded again after each attaching.
    FModel->Clear();
    FEngine.Attach(index, upper);
    FEngine.LoadSynonyms(FWs.AppFolder);
    return index != nullptr;
}

void TSearchPanel::RepertoryOpened() {
    Guarded([&] {
        FModel->Clear();
        FHistory.Clear();
        // Detaching first makes EnsureAttached see a difference. A new index could lie at the
        // address of the old one and would then be taken for the same.
        FEngine.Attach(nullptr);
        EnsureAttached();
        UpdateHistoryButtons();
    });
}

// The list is emptied and the engine detached before the index goes away, so neither keeps a
// pointer to it. The history goes too, since its entries hold rubric ids of this repertory.
void TSearchPanel::RepertoryClosing() {
    FModel->Clear();
    FHistory.Clear();
    FEngine.Attach(nullptr);
    FSearchBuffer.clear();
    UpdateHistoryButtons();
}

// The letters typed so far belong to the old list, so they are dropped with it and the next key
// starts a new incremental search.
void TSearchPanel::ClearResults() {
    FModel->Clear();
    FSearchBuffer.clear();
}

void TSearchPanel::ReloadSynonyms() {
    Guarded([&] { FEngine.LoadSynonyms(FWs.AppFolder); });
}

void TSearchPanel::ListSympButtonClick() {
    Guarded([&] {
        QComboBox* box = FW.KeywordEdit;
        if (!box) return;
        const int mode = CaseMode();
        // The box shows what is searched: the case mode applied, trimmed, punctuation removed.
        const QString text = QueryToText(PrepareQueryText(QueryFromText(box->currentText()), mode));
        box->setEditText(text);
        // The button works the other way round: checked means diacritics count, so folding is on
        // while it is not checked.
        const bool fold = !Checked(FW.DCButton);
        const bool synonyms = Checked(FW.SynonymButton);
        // Recorded before the search runs, so a query that finds nothing can also be reached again
        // through the history.
        AddSearchHistory(text, synonyms, fold);
        const int count = SearchRubrics(text, fold, synonyms);
        // The keyboard moves to the list only when there are hits; after an empty result it stays
        // where it was, ready for another query.
        FocusFirstNode(count > 0);
    });
}

// Searches and fills the list, but leaves the history and the keyword box alone, so that a
// replayed entry can use it as well. The result is 0 both when nothing matches and when no
// repertory is open.
int TSearchPanel::SearchRubrics(const QString& query, bool fold, bool useSynonyms) {
    int count = 0;
    Guarded([&] {
        TRepertoryHooks hooks;
        hooks.ShowMessage = [](TRepMessageKind kind, const QString& text) {
            if (kind == TRepMessageKind::Error) Prompt().Error(text);
            else Prompt().Information(text);
        };
        if (!CheckRepertoryOpen(FWs, hooks)) return;
        {
            TWaitCursor wait;
            // Must come before the search, as the engine may still hold an earlier index or none
            // at all.
            EnsureAttached();
            ClearResults();
            TWordSearchResult result = FEngine.Search(QueryFromText(query), fold, useSynonyms);
            // The count is taken before the rubrics are moved into the model.
            count = result.Count();
            FModel->SetHits(std::move(result.Rubrics));
            ShowRubricCount(count);
            ShowSearchTime(result.ElapsedMs);
        }
        // Asked outside the inner block, so the wait cursor is gone by the time the message waits
        // for an answer.
        if (count == 0)
            Prompt().Information(Msg(MsgId::SearchNothingFound) + QLatin1Char('\n') + Msg(MsgId::SearchNothingFoundHint));
    });
    return count;
}

// Lists given rubrics without a word search, sorted by the engine's collation. Ids without an
// entry in the index are skipped, so the count shown can be smaller than the number of ids passed
// in.
void TSearchPanel::ShowRubrics(const std::vector<int32_t>& symIds) {
    Guarded([&] {
        TWaitCursor wait;
        QElapsedTimer timer;
        timer.start();
        // Done before the test for an index, so the old list disappears even when nothing new can
        // be shown.
        ClearResults();
        if (!EnsureAttached()) return;
        const TRepSearchData& index = *FEngine.Index();
        std::vector<TRubricHit> hits;
        std::vector<std::string> texts;
        for (int32_t symId : symIds) {
            const int32_t row = index.GetFirstPhraseEntry(symId);
            if (row < 0) continue;
            hits.push_back({symId, 1, row});
            texts.push_back(FEngine.HitText(hits.back()));
        }
        std::vector<int32_t> ids;
        for (const TRubricHit& h : hits) ids.push_back(h.SymId);
        const std::vector<int32_t> ranks = FEngine.Collation().Ranks(texts, ids);
        std::vector<TRubricHit> sorted(hits.size());
        // A rank is the place a hit takes in the sorted list. Ranks 2, 0, 1 put the first hit
        // last, the second first and the third in the middle. The places are filled out of order,
        // which is why the vector gets its full size beforehand.
        for (size_t i = 0; i < hits.size(); ++i) sorted[static_cast<size_t>(ranks[i])] = hits[i];
        FModel->SetHits(std::move(sorted));
        FocusFirstNode(true);
        ShowRubricCount(FModel->RubricCount());
        ShowSearchTime(timer.elapsed());
    });
}

void TSearchPanel::ShowRubricCount(int count) {
    if (FW.CountPanel) FW.CountPanel->setText(MsgFmt(MsgId::SearchRubricCount, {QString::number(count)}));
}

// The time is shown in seconds with two decimals in the user's number format: 1234 ms become 1.23,
// or 1,23 where a comma is usual.
void TSearchPanel::ShowSearchTime(int64_t milliseconds) {
    if (FW.TimePanel)
        FW.TimePanel->setText(
            MsgFmt(MsgId::SearchSeconds, {QLocale().toString(static_cast<double>(milliseconds) / 1000.0, 'f', 2)}));
}

// The first row becomes current and selected in either case; takeFocus decides only about the
// keyboard, which a hidden or disabled tree does not get.
void TSearchPanel::FocusFirstNode(bool takeFocus) {
    QTreeView* tree = FW.ListSymptomTree;
    if (!tree) return;
    if (takeFocus && tree->isVisible() && tree->isEnabled()) tree->setFocus();
    const QModelIndex first = FModel->index(0, 0);
    if (!first.isValid()) return;
    tree->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->scrollTo(first);
}

void TSearchPanel::FocusResultNode(int32_t symId) {
    QTreeView* tree = FW.ListSymptomTree;
    const QModelIndex node = FModel->FindRubric(symId);
    // A rubric that is not in the list leaves the present selection as it is.
    if (!tree || !node.isValid()) return;
    tree->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->scrollTo(node);
}

std::vector<TDraggedRubric> TSearchPanel::SelectedRubrics() const {
    QTreeView* tree = FW.ListSymptomTree;
    if (!tree) return {};
    QModelIndexList nodes = tree->selectionModel()->selectedRows(0);
    std::sort(nodes.begin(), nodes.end(), ListOrderLess);
    // With nothing selected, the current row stands in, so adding works on the row that has the
    // focus frame.
    if (nodes.isEmpty() && tree->currentIndex().isValid()) nodes << tree->currentIndex().siblingAtColumn(0);
    return FModel->RubricsOf(nodes);
}

// A focused phrase gives -1 here, although SelectedRubrics accepts phrases.
int32_t TSearchPanel::FocusedSymId() const {
    if (!FW.ListSymptomTree) return -1;
    const QModelIndex current = FW.ListSymptomTree->currentIndex();
    return FModel->IsRubric(current) ? FModel->SymIdOf(current) : -1;
}

void TSearchPanel::AddToSympButtonClick() {
    Guarded([&] {
        const std::vector<TDraggedRubric> rubrics = SelectedRubrics();
        if (!rubrics.empty()) emit AddRubricsRequested(rubrics);
    });
}

void TSearchPanel::CurrentNodeChanged(const QModelIndex& current) {
    // A phrase below a rubric is no other rubric.
    if (FModel->IsRubric(current)) Guarded([&] { emit FocusedRubricChanged(FModel->SymIdOf(current)); });
}

// ---------------------------------------------------------------------------------------------------
// History

void AddKeywordHistory(QComboBox* box, const QString& query) {
    // Works on a copy of the items, which AddKeywordItem rearranges; when it returns false the box
    // is left untouched.
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    if (!AddKeywordItem(items, query)) return;
    // Clearing and refilling would send change signals from the box for states that last only a
    // moment.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    // No item is chosen, and the text is set afterwards because clearing the box emptied its edit
    // line as well.
    box->setCurrentIndex(-1);
    box->setEditText(query.trimmed());
}

// Blank queries are recorded nowhere. Both switches are stored with the query, so going back
// repeats the search as it was made and not with the buttons' present state.
void TSearchPanel::AddSearchHistory(const QString& query, bool useSynonyms, bool fold) {
    const QString q = query.trimmed();
    if (q.isEmpty()) return;
    if (QComboBox* box = FW.KeywordEdit) AddKeywordHistory(box, q);
    FHistory.AddSearch(q, useSynonyms, fold);
    UpdateHistoryButtons();
}

void TSearchPanel::AddXRefHistory(int32_t symId) {
    FHistory.AddXRef(symId);
    UpdateHistoryButtons();
}

void TSearchPanel::ClearSearchHistory() {
    FHistory.Clear();
    UpdateHistoryButtons();
}

// Has to be called after each change to the history, since the actions do not follow it by
// themselves.
void TSearchPanel::UpdateHistoryButtons() {
    for (QAction* a : {FW.BackButton, FW.GoBackMenuItem})
        if (a) a->setEnabled(FHistory.CanGoBack());
    for (QAction* a : {FW.ForwardButton, FW.GoForwardMenuItem})
        if (a) a->setEnabled(FHistory.CanGoForward());
}

void TSearchPanel::BackButtonClick() {
    Guarded([&] {
        if (FHistory.Back()) RepeatHistorySearch();
    });
    // Stands outside the guarded block because the position has moved by now, whatever the
    // repeated search found.
    UpdateHistoryButtons();
}

void TSearchPanel::ForwardButtonClick() {
    Guarded([&] {
        if (FHistory.Forward()) RepeatHistorySearch();
    });
    UpdateHistoryButtons();
}

// Repeats the entry the history now stands on. The stored query is used as it is, without applying
// the case mode again, and nothing is added to the history, so the way forward remains open.
void TSearchPanel::RepeatHistorySearch() {
    const THistorySearchRec* entry = FHistory.Current();
    if (!entry) return;
    // Copied: the handlers below may change the history.
    const THistorySearchRec e = *entry;
    // An id of -1 marks an ordinary word search; any other value is the rubric whose
    // cross-references were listed, and those are requested from the listener of the signal.
    if (e.XRefSymId == -1) {
        const int count = SearchRubrics(e.Query, e.Fold, e.UseSynonyms);
        FocusFirstNode(count > 0);
    } else {
        emit XRefRubricsRequested(e.XRefSymId);
    }
    if (FW.KeywordEdit) FW.KeywordEdit->setEditText(e.Query);
    // Comes last, because filling the list selects its first row and would undo the return to the
    // rubric focused at the time.
    if (e.FocusSymId != -1) FocusResultNode(e.FocusSymId);
}

// ---------------------------------------------------------------------------------------------------
// Keys

void TSearchPanel::IncrementalSearch(const QString& typed) {
    QTreeView* tree = FW.ListSymptomTree;
    // Letters typed within the timeout form one text, so "h" and a quick "e" look for "he"; after
    // a longer pause the "e" starts anew.
    if (!FSearchTyped.isValid() || FSearchTyped.elapsed() > kIncrementalSearchTimeoutMs) FSearchBuffer.clear();
    FSearchTyped.restart();
    FSearchBuffer += typed;
    const bool fold = FWs.FGeneralInfo.NonASCIITexts;
    std::string key = cp1250::toLower(QueryFromText(FSearchBuffer));
    // Folded on both sides, so a letter typed with or without its diacritic finds the same rubrics.
    if (fold) FoldDiacritics(key);
    const QModelIndex first = FModel->index(0, 0);
    // The current row is tested first, so typing on stays with a hit that still matches the longer
    // text. With no current row the search starts at the top, and an empty list ends it here.
    QModelIndex start = tree->currentIndex().siblingAtColumn(0);
    if (!start.isValid()) start = first;
    if (!start.isValid()) return;
    // Visible nodes from the focused one forward, round to it again.
    QModelIndex i = start;
    do {
        std::string text = cp1250::toLower(FModel->TextOf(i));
        if (fold) FoldDiacritics(text);
        // Compares the beginning only: the key "hea" matches "headache", and a text shorter than
        // the key cannot match.
        if (text.compare(0, key.size(), key) == 0) {
            tree->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            tree->scrollTo(i);
            return;
        }
        i = tree->indexBelow(i);
        // indexBelow follows the rows on view, so phrases take part only under an expanded rubric.
        // After the last row the search continues at the first.
        if (!i.isValid()) i = first;
    } while (i != start);
}

bool TSearchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    QComboBox* box = FW.KeywordEdit;
    if (box && watched == box) {
        // Other keys go on to the box, so editing works as usual.
        if (!enter) return false;
        ListSympButtonClick();
        return true;  // swallowed
    }
    if (watched == FW.ListSymptomTree) {
        if (enter) {
            AddToSympButtonClick();
            return true;
        }
        const QString text = key->text();
        // Shift is left out of the test, since capitals need it; combinations with the other
        // modifiers stay with the view.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // The buffer is tested too, because ClearResults empties it without touching the timer; a
        // blank right after a new result is then a selection key again.
        const bool searching = !FSearchBuffer.isEmpty() && FSearchTyped.isValid() &&
                               FSearchTyped.elapsed() <= kIncrementalSearchTimeoutMs;
        // A blank continues a typed text; alone it stays the view's (selection) key.
        if (plain && !text.isEmpty() && text.at(0).isPrint() && (text != QStringLiteral(" ") || searching)) {
            Guarded([&] { IncrementalSearch(text); });
            return true;
        }
    }
    return false;
}

}  // namespace galv
