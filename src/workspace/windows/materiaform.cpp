/*
 * Builds a window that compares the rubrics of several remedies. The remedies selected in
 * RemedyTree become FList.Chosen, ReportButtonClick generates the nodes of FList from the
 * workspace's data, and later filter clicks only re-filter these nodes by grade, keywords and the
 * same, different and unique modes. MMModel shows FList through a pointer, so a change of the
 * nodes or their Visible marks must be followed by Reset. Bind has to come before use, as it
 * supplies FMain and FWs; the commands that need them do nothing without them.
 */
#include "workspace/windows/materiaform.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <set>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/formfont.h"
#include "storage/gui/plaintext.h"
#include "storage/gui/windowplace.h"
#include "workspace/core/rubricdetails.h"
#include "workspace/core/workspace.h"
#include "workspace/desktop/desktops.h"
#include "workspace/desktop/rubricclipboard.h"
#include "workspace/repertory/index_chars.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/wordsearch.h"
#include "toolkit/application.h"
#include "toolkit/balloon.h"
#include "workspace/windows/browse_wiring.h"
#include "workspace/windows/familyform.h"
#include "workspace/windows/grid_views.h"
#include "toolkit/icons.h"
#include "toolkit/menukeys.h"
#include "workspace/windows/mainform.h"
#include "workspace/windows/search_panel.h"
#include "workspace/windows/remedypopup.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {

constexpr int kRubricColumnWidth = 400;
constexpr int kGradeColumnWidth = 60;
const QColor kDisabledRemedy(0xC0, 0xC0, 0xC0);

QFont BoldFont() {
    QFont f;
    f.setBold(true);
    return f;
}

// The entries run in step with kUniqueLimits: the constructor takes the caption and the limit of
// menu entry i from the same index, so both arrays must keep the same order and cover the same 8
// entries.
const MsgId kUniqueCaptions[8] = {MsgId::SynMMUnique1,  MsgId::SynMMUnique2,  MsgId::SynMMUnique3,
                                  MsgId::SynMMUnique4,  MsgId::SynMMUnique5,  MsgId::SynMMUnique10,
                                  MsgId::SynMMUnique20, MsgId::SynMMUnique30};

// Column 0: the rubric text, then " *" in bold for a rubric with a note.
class TMMRubricDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base class draws the text first; the star is then placed after it by repeating the
        // style's own layout. initStyleOption must be called on the copy, because the option
        // passed in holds no text to measure.
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(TMMListModel::NoteRole).toBool()) return;
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        // Styles inset item text by the focus frame margin plus 1, so the star is offset by the
        // same amount. With a frame margin of 2 and a text 120 pixels wide, drawing starts 2 + 1 +
        // 120 = 123 pixels from the left of the text rectangle.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        QFont bold = opt.font;
        bold.setBold(true);
        painter->save();
        painter->setFont(bold);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(text.adjusted(margin + opt.fontMetrics.horizontalAdvance(opt.text), 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(" *"));
        painter->restore();
    }
};

}  // namespace

// ---- remedy list ----

int TMMRemedyModel::RowOf(int32_t remId) const {
    // A linear search; -1 stands for a remedy not in the list as well as for an unbound model.
    if (!FWs) return -1;
    for (size_t i = 0; i < FWs->FRemedyNodes.size(); ++i)
        if (FWs->FRemedyNodes[i].RemId == remId) return static_cast<int>(i);
    return -1;
}

int TMMRemedyModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant TMMRemedyModel::data(const QModelIndex& index, int role) const {
    const int32_t remId = index.isValid() ? RemIdAt(index.row()) : -1;
    // The row is used as an index right after this test, so RemIdAt has to give a negative number
    // for a row outside FRemedyNodes and for an unbound model. Nodes are indexed by row, but names
    // and the enabled marks by RemId.
    if (remId < 0) return {};
    const bool poly = FWs->FRemedyNodes[static_cast<size_t>(index.row())].Polychrest;
    switch (role) {
        case Qt::DisplayRole: return remId < FWs->FRemedyNames.size() ? FWs->FRemedyNames[remId] : QString();
        case Qt::DecorationRole: return RemedyNodeIcon(poly);
        case Qt::FontRole: return poly ? QVariant(BoldFont()) : QVariant();
        case Qt::ForegroundRole:
            if (static_cast<size_t>(remId) < FWs->FRemedyEnabled.size() && FWs->FRemedyEnabled[static_cast<size_t>(remId)] == 0)
                return kDisabledRemedy;
            return {};
        default: return {};
    }
}

QMimeData* TMMRemedyModel::mimeData(const QModelIndexList& indexes) const {
    // The set drops repeats and sorts the rows, so remedies are dragged in list order whatever the
    // order of picking. Rows with a RemId of 0 or less are left out, and with none left the null
    // result means no drag begins.
    std::set<int> rows;
    for (const QModelIndex& i : indexes) rows.insert(i.row());
    std::vector<int32_t> remIds;
    for (int r : rows)
        if (RemIdAt(r) > 0) remIds.push_back(RemIdAt(r));
    if (remIds.empty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRemedyListMimeType), EncodeRemedyList(remIds));
    return data;
}

// ---- rubric list ----

void TMMListModel::Reset(const TSynMMList* list) {
    // FRows maps shown rows to nodes: with Visible marks yes, no, yes it becomes {0, 2}, so row 1
    // shows node 2. The list is kept by pointer, not copied, which is why the form's destructor
    // resets to null: its FList member dies before the child model does.
    beginResetModel();
    FList = list;
    FRows.clear();
    if (list)
        for (size_t i = 0; i < list->Nodes.size(); ++i)
            if (list->Nodes[i].Visible) FRows.push_back(static_cast<int>(i));
    endResetModel();
}

const TMMNode* TMMListModel::NodeAt(int row) const {
    // Null for a row of -1, which an invalid index gives, so callers can pass currentIndex().row()
    // without a test of their own.
    if (!FList || row < 0 || row >= static_cast<int>(FRows.size())) return nullptr;
    return &FList->Nodes[static_cast<size_t>(FRows[static_cast<size_t>(row)])];
}

int TMMListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TMMListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1 + (FList ? static_cast<int>(FList->Chosen.size()) : 0);
}

QVariant TMMListModel::data(const QModelIndex& index, int role) const {
    const TMMNode* node = index.isValid() ? NodeAt(index.row()) : nullptr;
    if (!node) return {};
    const int col = index.column();
    // Column c takes character c - 1 of Grades, and a missing one counts as '0'. Grades of "302"
    // show 3 in column 1, nothing in column 2 and 2 in column 3.
    const char grade = col >= 1 && static_cast<size_t>(col) <= node->Grades.size() ? node->Grades[static_cast<size_t>(col - 1)] : '0';
    switch (role) {
        case Qt::DisplayRole:
            if (col == 0) return cp1250::toUnicode(node->Text);
            return grade == '0' ? QString() : QString(QChar::fromLatin1(grade));
        case Qt::DecorationRole: return col == 0 ? QVariant(TIcons::TreeImages().Image(0)) : QVariant();
        case Qt::BackgroundRole:
            // The digit character minus '0' is the index into GradeColor, so '3' reads entry 3. A
            // character outside 1 to 4 gets no colour.
            if (col >= 1 && grade >= '1' && grade <= '4' && FWs) return WinColor(FWs->FGeneralInfo.GradeColor[grade - '0']);
            return {};
        case Qt::FontRole: return col >= 1 ? QVariant(BoldFont()) : QVariant();
        case Qt::TextAlignmentRole: return col >= 1 ? QVariant(Qt::AlignCenter) : QVariant();
        case NoteRole: return col == 0 && FWs && HasNote(*FWs, node->SymId);
        default: return {};
    }
}

QVariant TMMListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::FontRole) return BoldFont();
    if (section == 0) return role == Qt::DisplayRole ? QVariant(Msg(MsgId::SynMMRubricColumn)) : QVariant();
    // Section 1 belongs to Chosen[0], so a section equal to the size is still valid. The RemId is
    // checked against the abbreviations before use; the name is fetched with value(), which gives
    // an empty text for a number out of range.
    if (!FList || !FWs || section > static_cast<int>(FList->Chosen.size())) return {};
    const int32_t remId = FList->Chosen[static_cast<size_t>(section - 1)];
    if (remId < 0 || remId >= FWs->FRemedyAbbrevs.size()) return {};
    if (role == Qt::DisplayRole) return FWs->FRemedyAbbrevs[remId];
    if (role == Qt::ToolTipRole) return PlainToolTip(FWs->FRemedyNames.value(remId));
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TMMListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

QStringList TMMListModel::mimeTypes() const { return {QString::fromLatin1(kRubricListMimeType)}; }

QMimeData* TMMListModel::mimeData(const QModelIndexList& indexes) const {
    std::set<int> rows;
    for (const QModelIndex& i : indexes) rows.insert(i.row());
    std::vector<TDraggedRubric> rubrics;
    for (int r : rows)
        if (const TMMNode* n = NodeAt(r)) rubrics.push_back({n->SymId, n->Text});
    if (rubrics.empty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRubricListMimeType), EncodeRubricList(rubrics));
    return data;
}

Qt::DropActions TMMListModel::supportedDragActions() const { return Qt::CopyAction; }

// ---- the window ----

TMateriaForm::~TMateriaForm() { MMModel->Reset(nullptr); }

TMateriaForm::TMateriaForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("MateriaForm"));
    SetDesktopFont(this);
    setWindowTitle(Msg(MsgId::SynMMTitle));
    resize(820, 560);

    auto tool = [this](const char* name, const QString& text, const QString& hint, bool checkable) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        return b;
    };
    ReportButton = tool("ReportButton", Msg(MsgId::SynMMHintGenerate), Msg(MsgId::SynMMHintGenerate), false);
    ReportButton->setIcon(TIcons::Icon(TIcon::MateriaSynthetic));
    ReportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    HideListButton = tool("HideListButton", QString(), Msg(MsgId::SynMMHintHideList), false);
    HideListButton->setIcon(TIcons::Icon(TIcon::RemedyList));
    // The button ids 1 to 4 are the grades themselves: idClicked hands the id to
    // WeightFilterButton1Click, which stores it as MinGrade. The setChecked below sends no
    // idClicked, so no filter runs yet.
    WeightGroup = new QButtonGroup(this);
    WeightGroup->setExclusive(true);
    for (int g = 1; g <= 4; ++g) {
        const QByteArray name = "WeightFilterButton" + QByteArray::number(g);
        WeightFilterButton[g - 1] = tool(name.constData(), QString::number(g), QString(), true);
        WeightGroup->addButton(WeightFilterButton[g - 1], g);
    }
    WeightFilterButton[0]->setChecked(true);
    // An exclusive button group keeps one button down, whereas these three may all be up at once,
    // so their click handlers release the others instead.
    SameSymptomsButton = tool("SameSymptomsButton", QStringLiteral("="), Msg(MsgId::SynMMHintSame), true);
    DiffSymptomsButton = tool("DiffSymptomsButton", QStringLiteral("≠"), Msg(MsgId::SynMMHintDiff), true);
    UniqueSymptomsButton = tool("UniqueSymptomsButton", QStringLiteral("1"), Msg(MsgId::SynMMHintUnique), true);
    DCButton = tool("DCButton", QStringLiteral("ô"), QString(), true);
    KeywordEdit = new QComboBox(this);
    KeywordEdit->setObjectName(QStringLiteral("KeywordEdit"));
    KeywordEdit->setEditable(true);
    // Enter must not add an entry by itself; FilterSympButtonClick adds the text to the history
    // after filtering.
    KeywordEdit->setInsertPolicy(QComboBox::NoInsert);
    KeywordEdit->setMinimumWidth(200);
    AcceptCp1250Only(KeywordEdit);  // the keywords are looked for in the rubric texts, code page 1250
    FilterSympButton = tool("FilterSympButton", QString(), QString(), false);
    FilterSympButton->setIcon(TIcons::Icon(TIcon::Search));

    UniquePopupMenu = new QMenu(this);
    UniquePopupMenu->setObjectName(QStringLiteral("UniquePopupMenu"));
    auto* uniqueGroup = new QActionGroup(this);
    // The limit travels in the action's data, so UniqueMenuItem1Click can find the entry again by
    // that number. triggered comes from a user's choice and not from setChecked, so the checks set
    // in code start no filtering.
    for (int i = 0; i < 8; ++i) {
        QAction* a = UniquePopupMenu->addAction(Msg(kUniqueCaptions[i]));
        a->setObjectName(QStringLiteral("UniqueMenuItem%1").arg(i + 1));
        a->setCheckable(true);
        a->setData(kUniqueLimits[i]);
        uniqueGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { Guarded([&] { UniqueMenuItem1Click(a->data().toInt()); }); });
    }
    UniquePopupMenu->actions().front()->setChecked(true);

    RemedyModel = new TMMRemedyModel(this);
    RemedyTree = new QTreeView(this);
    RemedyTree->setObjectName(QStringLiteral("RemedyTree"));
    RemedyTree->setModel(RemedyModel);
    RemedyTree->setHeaderHidden(true);
    RemedyTree->setRootIsDecorated(false);
    RemedyTree->setUniformRowHeights(true);
    RemedyTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RemedyTree->setDragEnabled(true);
    RemedyTree->setDragDropMode(QAbstractItemView::DragOnly);
    RemedyTree->setContextMenuPolicy(Qt::CustomContextMenu);
    RemedyTree->installEventFilter(this);
    RemedyTree->setMinimumWidth(180);

    MMModel = new TMMListModel(this);
    MMTree = new QTableView(this);
    MMTree->setObjectName(QStringLiteral("MMTree"));
    MMTree->setModel(MMModel);
    MMTree->setItemDelegateForColumn(0, new TMMRubricDelegate(MMTree));
    MMTree->verticalHeader()->hide();
    MMTree->verticalHeader()->setDefaultSectionSize(MMTree->fontMetrics().height() + 4);
    MMTree->setShowGrid(true);
    MMTree->setWordWrap(false);
    MMTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    MMTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MMTree->setDragEnabled(true);
    MMTree->setDragDropMode(QAbstractItemView::DragOnly);
    MMTree->setContextMenuPolicy(Qt::CustomContextMenu);
    MMTree->horizontalHeader()->setFont(BoldFont());
    MMTree->installEventFilter(this);

    MMPopupMenu = new QMenu(this);
    MMPopupMenu->setObjectName(QStringLiteral("MMPopupMenu"));
    auto item = [this](const char* name, MsgId caption, QKeySequence key, void (TMateriaForm::*handler)()) {
        QAction* a = MMPopupMenu->addAction(Msg(caption));
        a->setObjectName(QString::fromLatin1(name));
        // With WidgetShortcut and the action added to MMTree, the key works only while the rubric
        // list itself has the focus, so Return in the keyword box stays a filter command.
        // EnglishMenuItem passes an empty sequence and has no key.
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetShortcut);
            MMTree->addAction(a);
        }
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
        return a;
    };
    ShowRemediesMenuItem = item("ShowRemediesMenuItem", MsgId::SynMMShowRemedies, QKeySequence(Qt::Key_F1),
                                &TMateriaForm::ShowRemediesMenuItemClick);
    ShowNoteMenuItem =
        item("ShowNoteMenuItem", MsgId::SynMMShowNote, QKeySequence(Qt::Key_F4), &TMateriaForm::ShowNoteMenuItemClick);
    AddToDesktopMenuItem = item("AddToDesktopMenuItem", MsgId::SynMMAddToDesktop, QKeySequence(Qt::Key_Return),
                                &TMateriaForm::AddToDesktopMenuItemClick);
    EnglishMenuItem = item("EnglishMenuItem", MsgId::SynMMEnglish, QKeySequence(), &TMateriaForm::EnglishMenuItemClick);
    connect(MMPopupMenu, &QMenu::aboutToShow, this, &TMateriaForm::MMPopupMenuPopup);
    KeepMenuShortcutsLive(MMPopupMenu);

    auto* esc = new QAction(this);
    esc->setObjectName(QStringLiteral("EscAction1"));
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    // Window-wide, so Escape closes the form from whichever of its widgets has the focus, except
    // when eventFilter claims it to hide the balloon first.
    esc->setShortcutContext(Qt::WindowShortcut);
    addAction(esc);
    connect(esc, &QAction::triggered, this, [this] { Guarded([&] { EscAction1Execute(); }); });

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    bar->addWidget(HideListButton);
    bar->addWidget(ReportButton);
    bar->addSpacing(8);
    for (QToolButton* b : WeightFilterButton) bar->addWidget(b);
    bar->addSpacing(8);
    bar->addWidget(SameSymptomsButton);
    bar->addWidget(DiffSymptomsButton);
    bar->addWidget(UniqueSymptomsButton);
    bar->addSpacing(8);
    bar->addWidget(DCButton);
    bar->addWidget(KeywordEdit, 1);
    bar->addWidget(FilterSympButton);

    auto* split = new QSplitter(this);
    split->addWidget(RemedyTree);
    split->addWidget(MMTree);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 600});

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        StatusPanel[i] = new QLabel(this);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setFixedWidth(i == 0 ? 210 : 100);
        status->addWidget(StatusPanel[i]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    layout->addWidget(status);

    connect(ReportButton, &QToolButton::clicked, this, [this] { Guarded([&] { ReportButtonClick(); }); });
    connect(HideListButton, &QToolButton::clicked, this, [this] { Guarded([&] { HideListButtonClick(); }); });
    connect(WeightGroup, &QButtonGroup::idClicked, this, [this](int id) { Guarded([&] { WeightFilterButton1Click(id); }); });
    for (QToolButton* b : {SameSymptomsButton, DiffSymptomsButton})
        connect(b, &QToolButton::clicked, this, [this, b] { Guarded([&] { SameSymptomsButtonClick(b); }); });
    connect(UniqueSymptomsButton, &QToolButton::clicked, this, [this] { Guarded([&] { UniqueSymptomsButtonClick(); }); });
    connect(FilterSympButton, &QToolButton::clicked, this, [this] { Guarded([&] { FilterSympButtonClick(); }); });
    // Enter in the keyword box filters: the box hands the key to its edit, which says so. (No shortcut of
    // the window takes Enter there; the list's Enter belongs to the list alone.)
    connect(KeywordEdit->lineEdit(), &QLineEdit::returnPressed, this, [this] { Guarded([&] { FilterSympButtonClick(); }); });
    connect(MMTree, &QAbstractItemView::doubleClicked, this, [this] { Guarded([&] { AddToDesktopMenuItemClick(); }); });
    connect(MMTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { MMPopupMenu->popup(MMTree->viewport()->mapToGlobal(pos)); });
    connect(RemedyTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        Guarded([&] {
            const int32_t remId = RemedyModel->RemIdAt(RemedyTree->indexAt(pos).row());
            // A click below the last row gives an invalid index with row -1; the popup opens only
            // for a RemId above 0 and when the main window has its browser.
            TRemedyPopup* popup = FMain && FMain->Browse() ? FMain->Browse()->RemedyPopup() : nullptr;
            if (remId <= 0 || !popup) return;
            const QPoint global = RemedyTree->viewport()->mapToGlobal(pos);
            popup->Popup(this, mapFromGlobal(global), remId, global);
        });
    });
    // Scrolling and changing the remedy list hide the balloon.
    connect(RemedyTree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { HideBalloon(); });
    connect(MMTree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { HideBalloon(); });
    // Has to come after the set-up: it uses MMModel, MMTree and StatusPanel[1], all made above.
    ClearMateriaMedica();
}

// Call this once, after the main window has made its FamilyForm: a missing FamilyForm leaves its
// request unconnected, and a second call would add the connections again.
void TMateriaForm::Bind(TMainForm* main) {
    FMain = main;
    FWs = main ? &main->Workspace() : nullptr;
    RemedyModel->Bind(FWs);
    MMModel->Bind(FWs);
    connect(RemedyTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { HideBalloon(); });
    if (main && main->FamilyForm)
        connect(main->FamilyForm, &TFamilyForm::MateriaMedicaRequested, this, [this](const QList<int>& ids) {
            Guarded([&] {
                ShowRemedies(std::vector<int32_t>(ids.begin(), ids.end()));
                BringForward(this);
            });
        });
}

void TMateriaForm::RefillRemedies() {
    RemedyModel->Refill();
    StatusPanel[0]->setText(MsgFmt(MsgId::SynMMRemedyCount, {QString::number(RemedyModel->rowCount())}));
}

bool TMateriaForm::HasRemedy(int remId) const { return RemedyModel->RowOf(remId) >= 0; }

void TMateriaForm::ShowRemedy(int remId) { ShowRemedies({remId}); }

// Ids not in the remedy list are skipped. With {5, 99, 7} and 99 unlisted, two rows are selected
// and that of 5 becomes current. If no id is found the old selection is gone, but the rubric list
// stays as it was.
void TMateriaForm::ShowRemedies(const std::vector<int32_t>& remIds) {
    RemedyTree->clearSelection();
    QItemSelection selection;
    QModelIndex first;
    for (int32_t id : remIds) {
        const int row = RemedyModel->RowOf(id);
        if (row < 0) continue;
        const QModelIndex i = RemedyModel->index(row, 0);
        selection.select(i, i);
        if (!first.isValid()) first = i;
    }
    if (!first.isValid()) return;
    // NoUpdate moves the current row without touching the selection; the collected rows are then
    // selected in one step, and ReportButtonClick reads them back through SelectedRemedies.
    RemedyTree->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    RemedyTree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    RemedyTree->scrollTo(first);
    ReportButtonClick();
}

std::vector<int32_t> TMateriaForm::SelectedRemedies() const {
    // Tree order, whatever order the user picked them in.
    std::set<int> rows;
    for (const QModelIndex& i : RemedyTree->selectionModel()->selectedIndexes()) rows.insert(i.row());
    std::vector<int32_t> ids;
    // This order becomes FList.Chosen and with it the order of the grade columns.
    for (int r : rows)
        if (RemedyModel->RemIdAt(r) > 0) ids.push_back(RemedyModel->RemIdAt(r));
    return ids;
}

TSynMMSource TMateriaForm::Source() const {
    if (!FWs) return {};
    TWordSearchEngine* engine = FMain ? &FMain->SearchEngine() : nullptr;
    // The source is given bare pointers to the search data and the collation, so it is made anew
    // for each run and not kept.
    return MakeSynMMSource(FWs->FGeneralInfo.SynMMImage, FWs->FGeneralInfo.RemedyCountImage, FWs->FSearchData.get(),
                           engine && engine->DisplayUppercase(), engine ? &engine->Collation() : nullptr);
}

bool TMateriaForm::Fold() const { return !DCButton->isChecked(); }

void TMateriaForm::ShowRubricCount(int count) {
    StatusPanel[1]->setText(MsgFmt(MsgId::SynMMRubricCount, {QString::number(count)}));
}

void TMateriaForm::HideBalloon() {
    if (FMain && FMain->Browse()) FMain->Browse()->Balloon()->CancelHint();
}

void TMateriaForm::ClearMateriaMedica() {
    // Only the nodes go; Chosen stays, as it determines the grade columns. Reset comes before the
    // widths because columnCount depends on the list: three chosen remedies give 400 + 3 * 60 =
    // 580 pixels in all.
    FList.Nodes.clear();
    MMModel->Reset(&FList);
    QHeaderView* h = MMTree->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->resizeSection(0, kRubricColumnWidth);
    for (int c = 1; c < MMModel->columnCount(); ++c) h->resizeSection(c, kGradeColumnWidth);
    ShowRubricCount(0);
}

void TMateriaForm::GenerateMateriaMedica(bool same, bool diff, bool unique) {
    TWaitCursor wait;
    int count = 0;
    try {
        const std::vector<int32_t> chosen = SelectedRemedies();
        // Chosen is set before clearing so that ClearMateriaMedica already lays out the new
        // columns.
        FList.Chosen = chosen;
        ClearMateriaMedica();
        // The galv:: prefix is needed: inside the class the plain name finds the member function,
        // not the free one.
        galv::GenerateMateriaMedica(FList, Source(), chosen, same, diff, unique, FState, Fold(), FKeywords);
        MMModel->Reset(&FList);
        count = FList.VisibleCount();
    } catch (...) {
        // A failure midway still shows how many visible nodes the list holds; the exception then
        // goes on to the caller.
        ShowRubricCount(FList.VisibleCount());
        throw;
    }
    ShowRubricCount(count);
}

void TMateriaForm::ApplyMMFilters(bool same, bool diff, bool fold, bool useKeywords, bool unique) {
    if (FList.Nodes.empty()) return;
    TWaitCursor wait;
    const int count = galv::ApplyMMFilters(FList, Source(), same, diff, fold, useKeywords, unique, FState, FKeywords);
    MMModel->Reset(&FList);
    ShowRubricCount(count);
}

void TMateriaForm::ApplyKeywordFilter(const QString& text, bool fold) {
    // Parsed before the test for an empty list, so the main window gets the words even when there
    // is nothing to filter. This is the one caller that passes useKeywords as true.
    ParseMMKeywords(text, fold, FKeywords);
    // The main window's variant lists hold the words, as the next word search rebuilds them.
    if (FMain) {
        TQueryData& q = FMain->SearchEngine().QueryData();
        q.VariantWords = FKeywords.Words;
        q.VariantExcludedWords = FKeywords.Excluded;
    }
    if (!FList.Nodes.empty())
        ApplyMMFilters(SameSymptomsButton->isChecked(), DiffSymptomsButton->isChecked(), fold, true,
                       UniqueSymptomsButton->isChecked());
}

QString TMateriaForm::RemoveAmpersand(const QString& caption) {
    QString s = caption;
    // Only the first ampersand goes: "&Unique" becomes "Unique", and "A && B" becomes "A & B".
    const int i = s.indexOf(QLatin1Char('&'));
    if (i >= 0) s.remove(i, 1);
    return s;
}

void TMateriaForm::ReportButtonClick() {
    // A new report starts without keywords: the box and FKeywords are emptied before generating,
    // and the filter pass runs with useKeywords false.
    KeywordEdit->clearEditText();
    FKeywords = {};
    const bool same = SameSymptomsButton->isChecked(), diff = DiffSymptomsButton->isChecked(),
               unique = UniqueSymptomsButton->isChecked();
    GenerateMateriaMedica(same, diff, unique);
    ApplyMMFilters(same, diff, Fold(), false, unique);
    // Focus and a current row let the list's keys, such as F1 and Return, work at once on the
    // first rubric.
    MMTree->setFocus();
    if (MMModel->rowCount() > 0) {
        const QModelIndex first = MMModel->index(0, 0);
        MMTree->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TMateriaForm::SameSymptomsButtonClick(QAbstractButton* sender) {
    // At most one of the three is down.
    if (sender->isChecked())
        for (QToolButton* b : {SameSymptomsButton, DiffSymptomsButton, UniqueSymptomsButton})
            if (b != sender) b->setChecked(false);
    // Pressing a button that was down releases it, so all three may be up here. The setChecked
    // calls above emit no clicked signal and so cause no second pass.
    ApplyMMFilters(SameSymptomsButton->isChecked(), DiffSymptomsButton->isChecked(), Fold(), false,
                   UniqueSymptomsButton->isChecked());
}

void TMateriaForm::WeightFilterButton1Click(int tag) {
    // An exclusive group also reports a click on the button already down; that one needs no new
    // pass.
    if (tag == FState.MinGrade) return;
    FState.MinGrade = tag;
    ApplyMMFilters(SameSymptomsButton->isChecked(), DiffSymptomsButton->isChecked(), Fold(), false,
                   UniqueSymptomsButton->isChecked());
    // The pass above ran without keywords, so the box is emptied to match the list.
    KeywordEdit->clearEditText();
}

void TMateriaForm::UniqueSymptomsButtonClick() {
    QAction* first = UniquePopupMenu->actions().front();
    UniqueSymptomsButton->setToolTip(RemoveAmpersand(first->text()));
    if (UniqueSymptomsButton->isChecked()) {
        SameSymptomsButton->setChecked(false);
        DiffSymptomsButton->setChecked(false);
        // Pressing the button starts again from a limit of 1, paired with the first menu entry.
        FState.UniqueLimit = 1;
        first->setChecked(true);
        // popup() returns at once, so the pass below already filters with limit 1 while the menu
        // is open; a choice there calls UniqueMenuItem1Click, which filters again.
        UniquePopupMenu->popup(UniqueSymptomsButton->mapToGlobal(QPoint(0, UniqueSymptomsButton->height() + 2)));
    }
    ApplyMMFilters(SameSymptomsButton->isChecked(), DiffSymptomsButton->isChecked(), Fold(), false,
                   UniqueSymptomsButton->isChecked());
}

void TMateriaForm::UniqueMenuItem1Click(int tag) {
    FState.UniqueLimit = tag;
    for (QAction* a : UniquePopupMenu->actions())
        if (a->data().toInt() == tag) {
            a->setChecked(true);
            UniqueSymptomsButton->setToolTip(RemoveAmpersand(a->text()));
        }
    ApplyMMFilters(SameSymptomsButton->isChecked(), DiffSymptomsButton->isChecked(), Fold(), false,
                   UniqueSymptomsButton->isChecked());
}

void TMateriaForm::FilterSympButtonClick() {
    const QString text = KeywordEdit->currentText();
    ApplyKeywordFilter(text, Fold());
    // History comes last, so a text whose filter throws is not added.
    galv::AddKeywordHistory(KeywordEdit, text);
}

// The hiding lasts until the form is next opened, when showEvent makes the list visible again.
void TMateriaForm::HideListButtonClick() { RemedyTree->setVisible(!RemedyTree->isVisible()); }

void TMateriaForm::EscAction1Execute() {
    HideBalloon();
    close();
}

// Gives -1 when no row is current, which the menu handlers take as nothing to do.
int32_t TMateriaForm::FocusedRubric() const {
    const TMMNode* n = MMModel->NodeAt(MMTree->currentIndex().row());
    return n ? n->SymId : -1;
}

QPoint TMateriaForm::NodeAnchor() const {
    const QModelIndex current = MMTree->currentIndex();
    // Without a current row the empty rectangle has top 0, so the anchor falls at the top left of
    // the list. A row at 40 in the viewport gives (0, 40) mapped to the form, plus (5, 5).
    const QRect r = current.isValid() ? MMTree->visualRect(current.siblingAtColumn(0)) : QRect();
    return MMTree->viewport()->mapTo(const_cast<TMateriaForm*>(this), QPoint(0, r.top())) + QPoint(5, 5);
}

void TMateriaForm::ShowRemediesMenuItemClick() {
    const int32_t symId = FocusedRubric();
    if (symId < 0 || !FWs || !FMain || !FMain->Browse()) return;
    FMain->Browse()->ShowRubricRemedies(symId, this, NodeAnchor());
}

void TMateriaForm::ShowNoteMenuItemClick() {
    const int32_t symId = FocusedRubric();
    // F4 comes here without the menu being opened, so the test made in MMPopupMenuPopup is
    // repeated.
    if (symId < 0 || !FWs || !FMain || !FMain->Browse() || !HasNote(*FWs, symId)) return;
    FMain->Browse()->ShowRubricNote(symId, this, NodeAnchor());
}

void TMateriaForm::AddToDesktopMenuItemClick() {
    const TMMNode* n = MMModel->NodeAt(MMTree->currentIndex().row());
    if (!n || !FMain) return;
    FMain->Desktops().AddRubricToDesktop(n->Text, n->SymId);
}

void TMateriaForm::EnglishMenuItemClick() {
    const int32_t symId = FocusedRubric();
    if (symId < 0 || !FWs || !FMain || !FMain->Browse()) return;
    FMain->Browse()->ShowEnglishOriginal(symId, this, NodeAnchor());
}

void TMateriaForm::MMPopupMenuPopup() {
    const int32_t symId = FocusedRubric();
    // Hidden when the repertory has no notes at all, greyed when just this rubric has none.
    ShowNoteMenuItem->setVisible(FWs && !FWs->FGeneralInfo.NotesImage.empty());
    ShowNoteMenuItem->setEnabled(symId >= 0 && FWs && HasNote(*FWs, symId));
}

void TMateriaForm::MMTreeIncrementalSearch(const QString& typed) {
    const bool fold = FWs && FWs->FGeneralInfo.NonASCIITexts;
    std::string key = cp1250::toLower(cp1250::fromUnicode(FTypedRubric.Add(typed, kIncrementalSearchTimeoutMs)));
    // Key and rubric must be prepared alike, in lower case and both folded or neither, or the
    // prefix test would miss.
    if (fold) FoldDiacritics(key);
    const int n = MMModel->rowCount();
    const int start = std::max(0, MMTree->currentIndex().row());
    for (int k = 0; k < n; ++k) {
        // The search begins at the current row and wraps round: with 5 rows and row 3 current it
        // tests 3, 4, 0, 1, 2. Testing the current row first lets it stay put while a longer key
        // still fits. An empty list never enters the loop, so there is no remainder by 0.
        const int row = (start + k) % n;
        std::string text = cp1250::toLower(MMModel->NodeAt(row)->Text);
        if (fold) FoldDiacritics(text);
        // A rubric shorter than the key compares as unequal. Without a match the selection stays.
        if (text.compare(0, key.size(), key) == 0) {
            MMTree->selectionModel()->setCurrentIndex(MMModel->index(row, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            MMTree->scrollTo(MMModel->index(row, 0));
            return;
        }
    }
}

void TMateriaForm::RemedyTreeIncrementalSearch(const QString& typed) {
    if (!FWs) return;
    FocusRemedyByName(RemedyTree, *FWs, FTypedRemedy.Add(typed, kIncrementalSearchTimeoutMs),
                      [this](int row) { return RemedyModel->RemIdAt(row); });
}

void TMateriaForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // restored from the taskbar: it stays where the user left it
    if (QWidget* owner = parentWidget()) CentreOn(this, owner);
    // Each fresh opening undoes HideListButton and takes over the state of the main window's
    // DCButton; setChecked starts no filter pass, so a list from before stays as it was filtered.
    RemedyTree->setVisible(true);
    if (FMain)
        if (auto* dc = FMain->findChild<QAction*>(QStringLiteral("DCButton"))) DCButton->setChecked(dc->isChecked());
    // A current row from an earlier opening is kept; the first remedy is chosen only when there is
    // none.
    if (!RemedyTree->currentIndex().isValid() && RemedyModel->rowCount() > 0) {
        RemedyTree->selectionModel()->setCurrentIndex(RemedyModel->index(0, 0), QItemSelectionModel::ClearAndSelect);
        RemedyTree->setFocus();
    }
    StatusPanel[0]->setText(MsgFmt(MsgId::SynMMRemedyCount, {QString::number(RemedyModel->rowCount())}));
}

void TMateriaForm::closeEvent(QCloseEvent* event) {
    // Closing by the title bar does not pass through EscAction1Execute, so the balloon is hidden
    // here too.
    HideBalloon();
    QWidget::closeEvent(event);
}

bool TMateriaForm::eventFilter(QObject* watched, QEvent* event) {
    // Keys the lists handle themselves go to them before any shortcut of the window sees them.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool balloon = FMain && FMain->Browse() && FMain->Browse()->Balloon()->Showing();
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, which the
        // branches below then handle. So the first Escape hides the balloon and the next one
        // closes the window.
        if ((watched == RemedyTree && enter) || (watched == MMTree && key == Qt::Key_Escape && balloon)) {
            event->accept();
            return true;
        }
        return false;
    }
    if (watched == RemedyTree) {
        if (event->type() == QEvent::Leave) HideBalloon();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Guarded([&] { ReportButtonClick(); });
                return true;
            }
        }
        // Events of other types come here too; an empty result lets the event go on to the view.
        const QString text = TypedSearchText(event);
        if (text.isEmpty()) return false;
        Guarded([&] { RemedyTreeIncrementalSearch(text); });
        return true;
    }
    if (watched == MMTree) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape && FMain && FMain->Browse() && FMain->Browse()->Balloon()->Showing()) {
                HideBalloon();
                return true;
            }
            // Only the keypad Enter is handled here; Return is the shortcut of
            // AddToDesktopMenuItem, and a key sequence for one does not match the other.
            if (key == Qt::Key_Enter) {
                Guarded([&] { AddToDesktopMenuItemClick(); });
                return true;
            }
        }
        const QString text = TypedSearchText(event);
        if (text.isEmpty()) return false;
        Guarded([&] { MMTreeIncrementalSearch(text); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace galv
