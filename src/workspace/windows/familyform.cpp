/*
 * Shows the remedy families as a tree beside the remedies of the focused family, and lets the user
 * search them, drag them and make desktop filters of them. BuildFamilies reads the rows into
 * FIndex, FillTree makes the tree from it, and a change of the current row calls FillRemedies.
 * Rows and index meet in the node index stored under kNodeRole, so the tree has to be refilled
 * whenever FIndex is rebuilt. Bind has to come first, as without a workspace nothing is read from
 * the database. Searches and jumps both end in FocusNode.
 */
#include "workspace/windows/familyform.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/formfont.h"
#include "storage/gui/windowplace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/desktop/desktops.h"
#include "workspace/desktop/rubricclipboard.h"
#include "workspace/repertory/index_chars.h"
#include "toolkit/application.h"
#include "toolkit/icons.h"
#include "toolkit/prompt.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {

constexpr int kNodeRole = Qt::UserRole + 1;   // family node index, or remedy number in the remedy list
constexpr int kMaxHistory = 10;

// Both lists drag remedy numbers: the families window's drop adds them to the desktop rubric.
class TRemedyDragModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    std::function<std::vector<int32_t>(const QModelIndexList&)> Remedies;

    QStringList mimeTypes() const override { return {QString::fromLatin1(kRemedyListMimeType)}; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    // The caller takes over the returned data. For an empty list it gets null, on which Qt starts
    // no drag, so a family without remedies cannot be dropped as an empty list.
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        const std::vector<int32_t> ids = Remedies ? Remedies(indexes) : std::vector<int32_t>{};
        if (ids.empty()) return nullptr;
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kRemedyListMimeType), EncodeRemedyList(ids));
        return data;
    }
};

// Incremental search over the visible nodes, forward from the focused one: the typed letters of
// the last second, compared with the start of each node's text in the key's form.
class TIncrementalTree : public QTreeView {
public:
    using QTreeView::QTreeView;
    std::function<QString(const QString&)> Key;

    // The focused node is tested first, so further letters can keep it: with "ca" typed and the
    // focus on "Carbon", a following "r" leaves it there. The walk goes down the visible rows,
    // wraps from the last to the first and gives up when it is back at its start.
    void keyboardSearch(const QString& search) override {
        if (search.isEmpty() || !model() || model()->rowCount() == 0) return;
        // A timer never started counts as a pause. A key after 1000 ms still continues the word,
        // one after 1001 ms begins a new one.
        if (!FTimer.isValid() || FTimer.elapsed() > 1000) FTyped.clear();
        FTimer.restart();
        FTyped += search;
        const QString key = Key ? Key(FTyped) : FTyped.toLower();
        // Taken in column 0 because the wrap below goes to column 0: from a start in the second
        // column the walk would never meet its start again, and a search without a match would not
        // end.
        const QModelIndex start = currentIndex().isValid() ? currentIndex().siblingAtColumn(0) : model()->index(0, 0);
        QModelIndex i = start;
        do {
            const QString text = i.data().toString();
            if ((Key ? Key(text) : text.toLower()).startsWith(key)) {
                selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                scrollTo(i);
                return;
            }
            i = indexBelow(i);
            if (!i.isValid()) i = model()->index(0, 0);
        } while (i != start);
    }

private:
    QElapsedTimer FTimer;
    QString FTyped;
};

}  // namespace

// It stays on top like the other tool windows of the main window: a window manager keeps windows that
// stay on top in a layer above all others, where a window left out of it could never come to the
// front of them, not even by its own command.
TFamilyForm::TFamilyForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FamilyForm"));
    SetDesktopFont(this);
    setWindowTitle(Msg(MsgId::FamFormCaption));
    resize(720, 480);
    CentreOnOwnerWhenFirstShown(this);

    SearchRemedyCombo = new QComboBox(this);
    SearchRemedyCombo->setObjectName(QStringLiteral("SearchRemedyCombo"));
    SearchRemedyCombo->setEditable(true);
    // The box must not add entries itself on Return; AddToHistory decides on order, duplicates and
    // length.
    SearchRemedyCombo->setInsertPolicy(QComboBox::NoInsert);
    SearchRemedyCombo->setMinimumWidth(200);
    AcceptCp1250Only(SearchRemedyCombo);
    FindRemedyButton = new QPushButton(Msg(MsgId::FamFindRemedy), this);
    FindRemedyButton->setObjectName(QStringLiteral("FindRemedyButton"));
    FindNextButton = new QPushButton(Msg(MsgId::FamFindNext), this);
    FindNextButton->setObjectName(QStringLiteral("FindNextButton"));
    FilterButton = new QPushButton(Msg(MsgId::FamPositiveFilter), this);
    FilterButton->setObjectName(QStringLiteral("FilterButton"));
    NegativeButton = new QPushButton(Msg(MsgId::FamNegativeFilter), this);
    NegativeButton->setObjectName(QStringLiteral("NegativeButton"));
    MMButton = new QPushButton(Msg(MsgId::FamMateriaMedica), this);
    MMButton->setObjectName(QStringLiteral("MMButton"));

    auto* families = new TIncrementalTree(this);
    FamiliesTree = families;
    FamiliesTree->setObjectName(QStringLiteral("FamiliesTree"));
    auto* familyModel = new TRemedyDragModel(this);
    // The dragged families' remedies are joined, each number once at its first place: families
    // with {3, 7} and {7, 9} give {3, 7, 9}.
    familyModel->Remedies = [this](const QModelIndexList& indexes) {
        std::vector<int32_t> ids;
        for (const QModelIndex& i : indexes) {
            const int32_t node = NodeOfIndex(i);
            if (i.column() != 0 || node < 0) continue;
            for (int32_t r : FIndex.Nodes()[node].Remedies)
                if (std::find(ids.begin(), ids.end(), r) == ids.end()) ids.push_back(r);
        }
        return ids;
    };
    FFamilyModel = familyModel;
    FamiliesTree->setModel(FFamilyModel);
    FamiliesTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FamiliesTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FamiliesTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FamiliesTree->setDragEnabled(true);
    FamiliesTree->setDragDropMode(QAbstractItemView::DragOnly);
    FamiliesTree->setUniformRowHeights(true);
    FamiliesTree->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont headerFont = FamiliesTree->header()->font();
    headerFont.setBold(true);
    FamiliesTree->header()->setFont(headerFont);
    FamiliesTree->header()->setSectionsMovable(true);
    // Used on the typed letters and the node texts alike, so both are compared in one form. FWs is
    // looked up at each search, since Bind can only run after this constructor.
    families->Key = [this](const QString& text) {
        const QString lower = text.toLower();
        if (!FWs || !FWs->FGeneralInfo.NonASCIITexts) return lower;
        return cp1250::toUnicode(FoldedCopy(cp1250::fromUnicode(lower)));
    };

    auto* remedies = new TIncrementalTree(this);
    RemedyTree = remedies;
    RemedyTree->setObjectName(QStringLiteral("RemedyTree"));
    auto* remedyModel = new TRemedyDragModel(this);
    remedyModel->Remedies = [](const QModelIndexList& indexes) {
        std::vector<int32_t> ids;
        for (const QModelIndex& i : indexes)
            if (i.column() == 0) ids.push_back(i.data(kNodeRole).toInt());
        return ids;
    };
    FRemedyModel = remedyModel;
    RemedyTree->setModel(FRemedyModel);
    RemedyTree->setHeaderHidden(true);
    RemedyTree->setRootIsDecorated(false);
    RemedyTree->setItemsExpandable(false);
    RemedyTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    RemedyTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RemedyTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RemedyTree->setDragEnabled(true);
    RemedyTree->setDragDropMode(QAbstractItemView::DragOnly);
    RemedyTree->setUniformRowHeights(true);
    RemedyTree->setContextMenuPolicy(Qt::CustomContextMenu);
    RemedyTree->installEventFilter(this);

    FamiliesPopupMenu = new QMenu(this);
    FamiliesPopupMenu->setObjectName(QStringLiteral("FamiliesPopupMenu"));
    QAction* addPositive = FamiliesPopupMenu->addAction(Msg(MsgId::FamAddPositiveFilter));
    QAction* addNegative = FamiliesPopupMenu->addAction(Msg(MsgId::FamAddNegativeFilter));
    QAction* materia = FamiliesPopupMenu->addAction(Msg(MsgId::FamMateriaMedicaItem));

    auto* esc = new QAction(this);
    esc->setObjectName(QStringLiteral("EscAction1"));
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    esc->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(esc);
    connect(esc, &QAction::triggered, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->addWidget(SearchRemedyCombo, 1);
    top->addWidget(FindRemedyButton);
    top->addWidget(FindNextButton);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(FamiliesTree);
    split->addWidget(RemedyTree);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FilterButton);
    bottom->addWidget(NegativeButton);
    bottom->addStretch(1);
    bottom->addWidget(MMButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    connect(FindRemedyButton, &QPushButton::clicked, this, [this] { Guarded([&] { FindRemedy(false); }); });
    connect(FindNextButton, &QPushButton::clicked, this, [this] { Guarded([&] { FindRemedy(true); }); });
    connect(SearchRemedyCombo->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { Guarded([&] { FindRemedy(false); }); });
    connect(FilterButton, &QPushButton::clicked, this, [this] { Guarded([&] { AddFamilyFilter(true); }); });
    connect(NegativeButton, &QPushButton::clicked, this, [this] { Guarded([&] { AddFamilyFilter(false); }); });
    connect(addPositive, &QAction::triggered, this, [this] { Guarded([&] { AddFamilyFilter(true); }); });
    connect(addNegative, &QAction::triggered, this, [this] { Guarded([&] { AddFamilyFilter(false); }); });
    connect(MMButton, &QPushButton::clicked, this, [this] { Guarded([&] { MateriaMedicaCommand(); }); });
    connect(materia, &QAction::triggered, this, [this] { Guarded([&] { MateriaMedicaCommand(); }); });
    FindRemedyButton->setIcon(TIcons::Icon(TIcon::Search));
    FilterButton->setIcon(TIcons::Icon(TIcon::FilterPositive));
    NegativeButton->setIcon(TIcons::Icon(TIcon::FilterNegative));
    MMButton->setIcon(TIcons::Icon(TIcon::MateriaSynthetic));
    addPositive->setIcon(TIcons::Icon(TIcon::FilterPositive));
    addNegative->setIcon(TIcons::Icon(TIcon::FilterNegative));
    materia->setIcon(TIcons::Icon(TIcon::MateriaSynthetic));
    connect(FamiliesTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        FamiliesPopupMenu->popup(FamiliesTree->viewport()->mapToGlobal(pos));
    });
    // setModel gives the view its selection model, so this has to come after it. Refilling with
    // clear() keeps the same selection model, and the connection with it.
    connect(FamiliesTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { FillRemedies(NodeOfIndex(current)); });
    connect(RemedyTree, &QWidget::customContextMenuRequested, this, &TFamilyForm::ShowRemedyMenu);
    connect(RemedyTree->verticalScrollBar(), &QScrollBar::valueChanged, this, &TFamilyForm::HideBalloonRequested);
    connect(RemedyTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFamilyForm::HideBalloonRequested);
}

TFamilyForm::~TFamilyForm() = default;

// The workspace is kept by pointer and has to outlive its use here. The desktops come through a
// function that AddFamilyFilter calls each time, so another set may be in place by then.
void TFamilyForm::Bind(TWorkspace& ws, std::function<TDesktops*()> desktops) {
    FWs = &ws;
    FDesktops = std::move(desktops);
}

// The two failures leave different views: when reading fails, index and tree are emptied; when
// building fails, the tree shows what FIndex took in before the fault. Both are reported through
// the prompt and give false; without a workspace it is false with no message.
bool TFamilyForm::BuildFamilies() {
    if (!FWs) return false;
    TWaitCursor wait;
    std::vector<TFamilyRow> rows;
    std::vector<TFamilyRemedyRow> remedies;
    try {
        LoadFamilyRows(FWs->BaseQuery, rows, remedies);
    } catch (const std::exception& e) {
        // The fault may have left the workspace's query open in the middle of its rows.
        if (FWs->BaseQuery.Active()) FWs->BaseQuery.Close();
        FIndex.Clear();
        FillTree();
        Prompt().Error(QString::fromUtf8(e.what()));
        return false;
    }
    try {
        BuildFamilies(rows, remedies);
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Also works without a workspace, then with no abbreviation ranks. Unlike the overload without
// arguments, it passes a fault on to the caller, after the tree was brought in line with FIndex.
void TFamilyForm::BuildFamilies(const std::vector<TFamilyRow>& families, const std::vector<TFamilyRemedyRow>& remedies) {
    static const std::vector<int> kNoRanks;
    try {
        FIndex.Build(families, remedies, FWs ? FWs->FAbbrevRank : kNoRanks);
    } catch (...) {
        FillTree();  // the families read before the fault stay visible
        throw;
    }
    FillTree();
}

void TFamilyForm::FillTree() {
    // Reset by hand, since a model reset drops the current row without a currentChanged signal.
    // With an old value of 4 kept, focusing the new node 4 would make FillRemedies return at once
    // and leave the remedy list empty.
    FShownNode = -1;
    FRemedyModel->clear();
    // Deletes the items FItems points to, and the column titles as well, so both are set anew
    // right after.
    FFamilyModel->clear();
    // One slot per node, null until its row is in the tree. Parents have to come before their
    // children in Nodes(), because a child finds its parent's item here.
    FItems.assign(FIndex.Nodes().size(), nullptr);
    FFamilyModel->setHorizontalHeaderLabels({Msg(MsgId::EvalColFamily), Msg(MsgId::EvalColRemedies)});
    const QIcon icon = TIcons::FamilyImages().Image(0);
    QFont bold = FamiliesTree->font();
    bold.setBold(true);
    const std::vector<TFamilyNode>& nodes = FIndex.Nodes();
    for (size_t n = 0; n < nodes.size(); ++n) {
        const TFamilyNode& node = nodes[n];
        auto* name = new QStandardItem(icon, cp1250::toUnicode(node.FamilyName));
        name->setData(static_cast<int>(n), kNodeRole);
        name->setEditable(false);
        QStringList abbrevs;
        abbrevs.reserve(static_cast<qsizetype>(node.Remedies.size()));
        for (int32_t r : node.Remedies)
            if (FWs && r >= 0 && r < FWs->FRemedyAbbrevs.size()) abbrevs << FWs->FRemedyAbbrevs[r];
        auto* list = new QStandardItem(abbrevs.join(QStringLiteral(", ")));
        list->setFont(bold);
        list->setEditable(false);
        list->setData(static_cast<int>(n), kNodeRole);
        QStandardItem* parent = node.Parent >= 0 ? FItems[node.Parent] : nullptr;
        if (node.Parent >= 0 && !parent) continue;  // a parent that did not make it
        (parent ? parent : FFamilyModel->invisibleRootItem())->appendRow({name, list});
        FItems[n] = name;
    }
    // Fitted to the names shown at first (the top level only), the column would cut the deeper ones.
    FamiliesTree->setColumnWidth(0, 200);
    FamiliesTree->setColumnWidth(1, 400);
}

QStandardItem* TFamilyForm::ItemOfNode(int32_t node) const {
    return node >= 0 && static_cast<size_t>(node) < FItems.size() ? FItems[node] : nullptr;
}

// Goes through column 0, so a cell in the remedies column gives its family too. A row without the
// role is told apart by isValid(): toInt() alone would make it 0, which is a real node.
int32_t TFamilyForm::NodeOfIndex(const QModelIndex& index) const {
    if (!index.isValid()) return -1;
    const QVariant v = index.siblingAtColumn(0).data(kNodeRole);
    return v.isValid() ? v.toInt() : -1;
}

// The same node twice keeps the list as it is, with its selection. Any other value clears it
// before the checks, so node -1, no current family, leaves an empty list instead of the old
// remedies.
void TFamilyForm::FillRemedies(int32_t node) {
    if (node == FShownNode) return;
    FShownNode = node;
    FRemedyModel->clear();
    // Asked for here because clear() resets the list without a currentChanged signal.
    emit HideBalloonRequested();
    if (node < 0 || static_cast<size_t>(node) >= FIndex.Nodes().size() || !FWs) return;
    // A copy: the list is sorted by name here, while FIndex keeps its own order for the
    // abbreviations column and for dragging.
    std::vector<int32_t> ids = FIndex.Nodes()[node].Remedies;
    // Remedies without a name rank go last, and in the order FIndex has them because the sort is
    // stable: ranks 5, none, 2 come out as 2, 5, none.
    auto rank = [this](int32_t r) {
        return r >= 0 && static_cast<size_t>(r) < FWs->FNameRank.size() ? FWs->FNameRank[r] : INT32_MAX;
    };
    std::stable_sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) { return rank(a) < rank(b); });
    const QIcon plain = TIcons::RemedyImages().Image(0);
    const QIcon polychrest = TIcons::RemedyImages().Image(1);
    QFont bold = RemedyTree->font();
    bold.setBold(true);
    for (int32_t r : ids) {
        const bool poly = FWs->IsPolychrest(r);
        const QString name = r >= 0 && r < FWs->FRemedyNames.size() ? FWs->FRemedyNames[r] : QString();
        auto* item = new QStandardItem(poly ? polychrest : plain, name);
        item->setData(r, kNodeRole);
        item->setEditable(false);
        if (poly) item->setFont(bold);
        FRemedyModel->appendRow(item);
    }
}

// Sets the current row as well as the selection, so for a new node the currentChanged signal fills
// the remedy list before this returns. A node without a row changes nothing.
void TFamilyForm::FocusNode(int32_t node) {
    QStandardItem* item = ItemOfNode(node);
    if (!item) return;
    for (QStandardItem* p = item->parent(); p; p = p->parent()) FamiliesTree->expand(p->index());
    const QModelIndex index = item->index();
    FamiliesTree->selectionModel()->setCurrentIndex(index,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FamiliesTree->scrollTo(index);
}

// The id is looked up before anything changes: when FamilyNode throws, selection and focus are as
// they were.
void TFamilyForm::GotoFamily(int32_t famId) {
    const int32_t node = FIndex.FamilyNode(famId);  // throws for an unknown id
    FamiliesTree->clearSelection();
    FocusNode(node);
    FamiliesTree->setFocus();
}

// A current row already there is kept, so calling this again does not lose the user's place.
void TFamilyForm::FocusFirstFamily() {
    if (FamiliesTree->currentIndex().isValid() || FFamilyModel->rowCount() == 0) return;
    FamiliesTree->clearSelection();
    FocusNode(NodeOfIndex(FFamilyModel->index(0, 0)));
    if (FamiliesTree->isVisible() && FamiliesTree->isEnabled()) FamiliesTree->setFocus();
}

int32_t TFamilyForm::FocusedFamily() const {
    const int32_t node = NodeOfIndex(FamiliesTree->currentIndex());
    return node < 0 ? -1 : FIndex.Nodes()[node].FamId;
}

std::vector<int32_t> TFamilyForm::SelectedFamilies() const {
    std::vector<int32_t> nodes;
    for (const QModelIndex& i : FamiliesTree->selectionModel()->selectedRows(0)) {
        const int32_t n = NodeOfIndex(i);
        if (n >= 0) nodes.push_back(n);
    }
    // In the order the tree shows them, whatever order they were selected in.
    const std::vector<int32_t> order = FIndex.PreOrder();
    std::vector<int32_t> position(FIndex.Nodes().size(), 0);
    // Turns the list of nodes into a place per node: with order {0, 2, 1}, node 2 gets place 1 and
    // node 1 place 2, so a selection of nodes 1 and 2 comes out as 2, 1.
    for (size_t k = 0; k < order.size(); ++k) position[order[k]] = static_cast<int32_t>(k);
    std::sort(nodes.begin(), nodes.end(), [&](int32_t a, int32_t b) { return position[a] < position[b]; });
    std::vector<int32_t> ids;
    for (int32_t n : nodes) ids.push_back(FIndex.Nodes()[n].FamId);
    return ids;
}

// Sorted by row, as the selection model need not list the rows from top to bottom.
std::vector<int32_t> TFamilyForm::SelectedRemedies() const {
    std::vector<int32_t> ids;
    QModelIndexList rows = RemedyTree->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& i : rows) ids.push_back(i.data(kNodeRole).toInt());
    return ids;
}

// One rubric comes of the whole selection, with one remedy list per family rather than a joined
// one, and the topmost selected family gives the name. False when no family is selected, there is
// no current desktop, or AddFamilyFilterRubric gives null.
bool TFamilyForm::AddFamilyFilter(bool positive) {
    const std::vector<int32_t> famIds = SelectedFamilies();
    if (famIds.empty()) return false;
    TDesktops* desktops = FDesktops ? FDesktops() : nullptr;
    if (!desktops || !desktops->CurrentDesktop()) return false;
    std::vector<std::vector<int32_t>> remedies;
    for (int32_t id : famIds) remedies.push_back(FIndex.Nodes()[FIndex.FamilyNode(id)].Remedies);
    const std::string& name = FIndex.Nodes()[FIndex.FamilyNode(famIds.front())].FamilyName;
    return desktops->AddFamilyFilterRubric(positive, name, remedies) != nullptr;
}

// Keeps the searched texts newest first, each once: with ten stored, a new eleventh drops the
// last, while a repeated one only moves up. Upper and lower case make different entries, and blank
// text is ignored.
void TFamilyForm::AddToHistory(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return;
    const int at = SearchRemedyCombo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at != 0) {
        if (at > 0) SearchRemedyCombo->removeItem(at);
        SearchRemedyCombo->insertItem(0, text);
    }
    while (SearchRemedyCombo->count() > kMaxHistory) SearchRemedyCombo->removeItem(SearchRemedyCombo->count() - 1);
    SearchRemedyCombo->setCurrentIndex(0);
    SearchRemedyCombo->setEditText(text);
}

// The place in the result is the remedy number, so no name may be left out, not even an empty one.
std::vector<QString> TFamilyForm::RemedyNames() const {
    std::vector<QString> names;
    if (!FWs) return names;
    names.reserve(static_cast<size_t>(FWs->FRemedyNames.size()));
    for (const QString& n : FWs->FRemedyNames) names.push_back(n);
    return names;
}

// A text that leaves no pattern gives false without a message, a search without a match gives
// false with one. A hit moves the focus to the family and through it refills the remedy list.
bool TFamilyForm::FindRemedy(bool next) {
    const QString text = SearchRemedyCombo->currentText();
    AddToHistory(text);
    const QString pattern = FamilySearchPattern(text);
    if (pattern.isEmpty()) return false;
    int32_t found = -1;
    {
        TWaitCursor wait;
        // Find next goes on from the focused family. With none focused, start is -1 and the last
        // argument false, so it runs like a first search.
        const int32_t start = next ? NodeOfIndex(FamiliesTree->currentIndex()) : -1;
        found = FindRemedyFamily(FIndex, RemedyNames(), pattern, start, next && start >= 0);
    }
    if (found < 0) {
        Prompt().Information(Msg(MsgId::FamRemedyNotFound));
        return false;
    }
    FamiliesTree->clearSelection();
    FocusNode(found);
    return true;
}

void TFamilyForm::MateriaMedicaCommand() {
    const std::vector<int32_t> ids = SelectedRemedies();
    if (ids.empty()) {
        Prompt().Information(Msg(MsgId::FamNoRemediesChosen));
        return;
    }
    emit MateriaMedicaRequested(QList<int>(ids.begin(), ids.end()));
}

// A right click below the last row opens nothing. The position goes out twice, in this window's
// coordinates and in the screen's.
void TFamilyForm::ShowRemedyMenu(const QPoint& pos) {
    const QModelIndex index = RemedyTree->indexAt(pos);
    if (!index.isValid()) return;
    const QPoint global = RemedyTree->viewport()->mapToGlobal(pos);
    emit RemedyPopupRequested(index.data(kNodeRole).toInt(), mapFromGlobal(global), global);
}

void TFamilyForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only looks on: the base class's answer is returned, so the list still gets its focus event.
bool TFamilyForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RemedyTree && event->type() == QEvent::FocusOut) emit HideBalloonRequested();
    return QWidget::eventFilter(watched, event);
}

}  // namespace galv
