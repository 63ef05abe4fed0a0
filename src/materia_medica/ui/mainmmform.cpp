#include "materia_medica/ui/mainmmform.h"

#include <QAction>
#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/messages/messages.h"
#include "app/messages/prompt.h"
#include "materia_medica/ui/mmdialogs.h"
#include "materia_medica/ui/mmfinddialog.h"
#include "materia_medica/ui/mmhitmarks.h"
#include "materia_medica/ui/mmoptionsform.h"
#include "materia_medica/ui/mmrender.h"
#include "materia_medica/ui/mmtabstrip.h"
#include "storage/base/codepage.h"
#include "workspace/desktop/rubricclipboard.h"
#include "workspace/windows/waitcursor.h"

namespace galv::mm {

namespace {

QString U(const std::string& cp) { return cp1250::toUnicode(cp); }

constexpr int kNodeRole = Qt::UserRole + 1;

// Asks the browser's hooks what the engine wants of the user during a search.
struct TBrowserHost : TMMSearchHost {
    TMainMMForm* Form = nullptr;
    TMMBrowserHooks* Hooks = nullptr;
    std::string PickRemedy(const std::string& name) override { return Hooks->PickRemedy ? Hooks->PickRemedy(name) : std::string(); }
    bool SaveResultsFileName(QString& name) override { return Hooks->ChooseResultsFile && Hooks->ChooseResultsFile(name, true); }
    bool OpenResultsFileName(QString& name) override { return Hooks->ChooseResultsFile && Hooks->ChooseResultsFile(name, false); }
    void ShowError(const QString& text) override {
        if (Hooks->ShowError) Hooks->ShowError(text);
        else Prompt().Error(text);
    }
    bool ChooseSuggestion(const std::string& word, const std::vector<std::string>& suggestions, std::string& chosen) override {
        // Under a scripted prompt (window tests) no modal dialog may wait for a user.
        if (dynamic_cast<TScriptedPrompt*>(&Prompt())) return false;
        QStringList list;
        for (const std::string& s : suggestions) list << U(s);
        QString picked;
        if (!TSuggestionsForm::Choose(Form, U(word), list, picked)) return false;
        chosen = cp1250::fromUnicode(picked);
        return true;
    }
    void ReplaceInQuery(const std::string& oldWord, const std::string& newWord) override {
        Form->SearchEdit->setText(U(ReplaceQueryWord(cp1250::fromUnicode(Form->SearchEdit->text()), oldWord, newWord)));
    }
};

// The grouped list's count column: a bar as long as the count's share of the largest, the count over it.
class TBarDelegate : public QStyledItemDelegate {
public:
    TBarDelegate(QObject* parent, const bool& ungrouped, const int& maxHits)
        : QStyledItemDelegate(parent), FUngrouped(ungrouped), FMax(maxHits) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (FUngrouped || index.column() != 1) return QStyledItemDelegate::paint(p, option, index);
        const bool current = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, current ? option.palette.highlight() : option.palette.base());
        const int count = index.data().toString().toInt();
        QRect bar = option.rect;
        bar.setWidth(BarWidth(count, FMax, option.rect.width()));
        if (bar.width() > 0) p->fillRect(bar, WindowsColor(current ? 0xF0CAA6 : 0xC0DCC0));
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(option.rect, Qt::AlignCenter, index.data().toString());
    }

private:
    const bool& FUngrouped;
    const int& FMax;
};

}  // namespace

// The tree's model: drags the selected remedies as catalogue numbers.
class TMainMMForm::TreeModel : public QStandardItemModel {
public:
    explicit TreeModel(TMainMMForm* form) : QStandardItemModel(form), FForm(form) {}
    QStringList mimeTypes() const override { return {QString::fromLatin1(kBrowserRemediesMimeType)}; }
    QMimeData* mimeData(const QModelIndexList&) const override {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kBrowserRemediesMimeType), EncodeRemedyList(FForm->SelectedRemedyIds()));
        return data;
    }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    TMainMMForm* FForm;
};

// The visible hit list straight over its string matrix: texts are converted only for the rows drawn,
// so a list of tens of thousands of rows shows and re-sorts at once.
class TMainMMForm::GridModel : public QAbstractTableModel {
public:
    GridModel(QObject* parent, const TStringMatrix& cells) : QAbstractTableModel(parent), FCells(cells) {}
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : std::max(0, static_cast<int>(FCells.RowCount()) - 1);
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FCells.ColCount(); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return U(FCells.Cells(index.column(), index.row() + 1));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Vertical) return section + 1;
        return section >= 0 && section < FCells.ColCount() && FCells.RowCount() > 0 ? U(FCells.Cells(section, 0)) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

private:
    const TStringMatrix& FCells;
};

TMainMMForm::TMainMMForm(const QString& folder, TMMBrowserHooks hooks, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), FHooks(std::move(hooks)), FSession(folder) {
    setObjectName(QStringLiteral("MainMMForm"));
    setWindowTitle(QStringLiteral("Materia Medica browser"));
    resize(804, 604);
    auto* host = new TBrowserHost;
    host->Form = this;
    host->Hooks = &FHooks;
    FHost = host;
    FState.Host = FHost;
    if (!FHooks.AddToSearchHistory)
        FHooks.AddToSearchHistory = [this](const QString& text) {
            if (AddToSearchHistory(FSettings.History, text)) SearchEdit->setText(text);
        };

    auto tool = [this](const char* name, const QString& text, bool checkable, MsgId hint = MsgId::MMSearchHint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(Msg(hint));
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        return b;
    };
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchMMtButton = tool("SearchMMtButton", Msg(MsgId::MMSearchCaption), false);
    ResultsHideListButton = tool("ResultsHideListButton", Msg(MsgId::MMResultsCaption), true, MsgId::MMResultsHint);
    GroupByRemediesToolBar = tool("GroupByRemediesToolBar", Msg(MsgId::MMGroupCaption), true, MsgId::MMGroupHint);
    SaveResultsButton = tool("SaveResultsButton", Msg(MsgId::MMSaveCaption), false, MsgId::MMSaveResultsHint);
    LoadResultsButton = tool("LoadResultsButton", Msg(MsgId::MMLoadCaption), false, MsgId::MMLoadResultsHint);
    DCButton = tool("DCButton", QStringLiteral("ô"), true);
    DCButton->setToolTip({});
    FirstUpperButton = tool("FirstUpperButton", QStringLiteral("Tt"), true, MsgId::MMFirstUpperHint);
    AllUpperButton = tool("AllUpperButton", QStringLiteral("TT"), true, MsgId::MMAllUpperHint);
    OptionsButton = tool("OptionsButton", Msg(MsgId::MMOptionsCaption), false, MsgId::MMOptionsHint);
    SearchTextButton = tool("SearchTextButton", Msg(MsgId::MMFindCaption), false, MsgId::MMFindTextHint);
    SearchAgainTextButton = tool("SearchAgainTextButton", Msg(MsgId::MMFindAgainCaption), false, MsgId::MMFindAgainHint);
    ResultsHideListButton->setEnabled(false);
    SaveResultsButton->setEnabled(false);
    RunOptionsDialog = [](TMMOptionsForm& f) { return f.exec() == QDialog::Accepted; };
    if (!FHooks.ShowOptions) FHooks.ShowOptions = [this] { return OptionsButtonClick(); };
    if (!FHooks.PickRemedy)
        FHooks.PickRemedy = [this](const std::string& name) -> std::string {
            if (dynamic_cast<TScriptedPrompt*>(&Prompt())) return {};  // window tests: no modal wait
            std::vector<TSelectRemedyForm::TPickerNode> nodes;
            for (const TMMRemedyNode& n : FTree.Nodes)
                if (!n.IsGroup()) nodes.push_back({U(n.Text), GetRemedyIdOfNode(n)});
            TSelectRemedyForm picker(this);
            picker.Fill(nodes);
            picker.SetUnrecognisedName(U(name));
            picker.exec();
            const QStringList chosen = picker.SelectedNames();
            return picker.Confirmed() && !chosen.isEmpty() ? cp1250::fromUnicode(chosen.front()) : std::string();
        };
    DCButton->hide();

    auto* bar = new QHBoxLayout;
    bar->addWidget(SearchEdit, 1);
    for (QToolButton* b : {SearchMMtButton, FirstUpperButton, AllUpperButton, DCButton, ResultsHideListButton,
                           GroupByRemediesToolBar, SaveResultsButton, LoadResultsButton, OptionsButton,
                           SearchTextButton, SearchAgainTextButton})
        bar->addWidget(b);

    RemedyTree = new QTreeView(this);
    RemedyTree->setObjectName(QStringLiteral("RemedyTree"));
    FTreeModel = new TreeModel(this);
    RemedyTree->setModel(FTreeModel);
    RemedyTree->setHeaderHidden(true);
    RemedyTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RemedyTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RemedyTree->setDragEnabled(true);
    RemedyTree->setDragDropMode(QAbstractItemView::DragOnly);
    RemedyTree->installEventFilter(this);

    MainPageControl = new TMMTabStrip(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    MMMemo = new QTextEdit(this);
    MMMemo->setObjectName(QStringLiteral("MMMemo"));
    MMMemo->setReadOnly(true);
    MMMemo->installEventFilter(this);
    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    FGridModel = new GridModel(this, FVisible);
    StringGrid1->setModel(FGridModel);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setItemDelegate(new TBarDelegate(StringGrid1, FUngrouped, FGrids.MaxHitCount));
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->hide();

    FPage = new QWidget(this);
    auto* page = new QVBoxLayout(FPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(MainPageControl);
    page->addWidget(StringGrid1, 1);
    page->addWidget(MMMemo, 1);
    FSplitter = new QSplitter(this);
    // The tree keeps 5 pixels of its panel free beside the splitter.
    auto* treePanel = new QWidget(this);
    auto* treeLayout = new QHBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 5, 0);
    treeLayout->addWidget(RemedyTree);
    FSplitter->addWidget(treePanel);
    FSplitter->addWidget(FPage);
    FSplitter->setSizes({200, 600});

    MMInfoLabel = new QLabel(this);
    MMInfoLabel->setObjectName(QStringLiteral("MMInfoLabel"));
    SearchInfoLabel = new QLabel(this);
    SearchInfoLabel->setObjectName(QStringLiteral("SearchInfoLabel"));
    SearchTimeLabel = new QLabel(this);
    SearchTimeLabel->setObjectName(QStringLiteral("SearchTimeLabel"));
    // Blank runs give the labels their width until the first counts arrive; the info panel takes the
    // rest of the line up to 10 pixels from the window's right edge.
    SearchTimeLabel->setText(QString(27, ' '));
    SearchInfoLabel->setText(QString(24, ' '));
    MMInfoLabel->setText(QString(33, ' '));
    auto* status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 10, 0);
    status->addWidget(SearchTimeLabel);
    status->addWidget(SearchInfoLabel);
    status->addWidget(MMInfoLabel, 1);

    auto* root = new QVBoxLayout(this);
    root->addLayout(bar);
    root->addWidget(FSplitter, 1);
    root->addLayout(status);

    connect(SearchMMtButton, &QToolButton::clicked, this, [this] { SearchMMtButtonClick(); });
    connect(SearchEdit, &QLineEdit::returnPressed, this, [this] { SearchMMtButtonClick(); });
    connect(ResultsHideListButton, &QToolButton::clicked, this, [this](bool on) { ToggleResultList(on); });
    connect(GroupByRemediesToolBar, &QToolButton::clicked, this, [this] { GroupByRemediesToolBarClick(); });
    connect(SaveResultsButton, &QToolButton::clicked, this, [this] { SaveResultsButtonClick(); });
    connect(LoadResultsButton, &QToolButton::clicked, this, [this] { LoadResultsButtonClick(); });
    connect(OptionsButton, &QToolButton::clicked, this, [this] { FHooks.ShowOptions(); });
    connect(DCButton, &QToolButton::clicked, this, [this](bool on) {
        for (TDatabase* p : FPacks.All()) SetUseDiacritics(*p, on);
    });
    connect(FirstUpperButton, &QToolButton::clicked, this, [this](bool on) {
        FOptions.FirstUpperCase = on;
        if (on) AllUpperButton->setChecked(FOptions.AllUpperCase = false);
    });
    connect(AllUpperButton, &QToolButton::clicked, this, [this](bool on) {
        FOptions.AllUpperCase = on;
        if (on) FirstUpperButton->setChecked(FOptions.FirstUpperCase = false);
    });
    MainPageControl->CurrentChanged = [this](int) {
        if (!FBuilding) MainPageControlChange();
    };
    connect(RemedyTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (FBuilding || !index.isValid()) return;
        const int node = index.data(kNodeRole).toInt();
        if (node == FLastFocusedNode || node < 0 || node >= static_cast<int>(FTree.Nodes.size())) return;
        FLastFocusedNode = node;
        FCurrentShortName.clear();
        FCurrentTitle.clear();
        FCurrentPack = -2;
        const TMMRemedyNode& n = FTree.Nodes[static_cast<size_t>(node)];
        FCurrentRemedy = n.Abbrev;
        if (n.RemedyId != -1) BuildRemedyTabs({});
    });
    SetupHitList();
    SetupKeys();
    SetupPageControl();
    CreatePackControls();
    SyncCustomPacks();
    ApplyMemoFont(MMMemo);
}

TMainMMForm::~TMainMMForm() {
    // The views outlive this object's members while QWidget tears them down: none may read them then.
    StringGrid1->setModel(nullptr);
    StringGrid1->setItemDelegate(nullptr);
    SaveAtExit();
    delete FHost;
}

void TMainMMForm::SaveAtExit() {
    const QStringList failed = FSession.Save();
    // One message for every file that could not be written, not one per file.
    if (!failed.isEmpty()) Prompt().Error(MsgFmt(MsgId::MmdSettingsSaveFailed, {failed.join(QStringLiteral(", "))}));
}

void TMainMMForm::Error(const QString& text) {
    if (FHooks.ShowError) FHooks.ShowError(text);
    else Prompt().Error(text);
}

void TMainMMForm::FormShow() {
    if (!FShown) {
        FShown = true;
        // A main pack that failed to open is told now, not at the program's start.
        if (!FPacks.Main) Error(Msg(MsgId::MMCannotOpenIndex));
        RunHandOver();
        FillRemedyTree();
    }
    // Shown for the main window's remedy, the window keeps that remedy rather than the first one.
    if (!FPreparedByRequest) {
        ApplyMemoFont(MMMemo);
        if (!RemedyTree->selectionModel()->hasSelection() && !FTree.Nodes.empty()) SelectFirstRemedy();
    }
    // The remembered rectangle of the browser's slot, else centred on the main window.
    const TWindowRectRec r = FSettings.GetWindowRect(kRectBrowser);
    if (r.Stored()) {
        if (r.Maximized) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            move(r.Left, r.Top);
            resize(r.Width, r.Height);
        }
    } else if (QWidget* owner = parentWidget(); owner && !isVisible()) {
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void TMainMMForm::ApplyMemoFont(QTextEdit* memo) {
    if (!memo) return;
    const TMMMemoFont want = FHooks.MemoFont ? FHooks.MemoFont() : TMMMemoFont{};
    QFont f = memo->font();
    if (f.fixedPitch() == want.FixedPitch && f.family() == want.Name && f.pointSize() == want.Size) return;
    f.setFixedPitch(want.FixedPitch);
    f.setFamily(want.Name);
    if (want.Size > 0) f.setPointSize(want.Size);
    memo->setFont(f);
    memo->viewport()->update();
}

void TMainMMForm::SetupKeys() {
    FindDialog = new TMMFindDialog(MMMemo, this);
    auto key = [this](const QKeySequence& keys, const char* name, auto run) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, run);
        addAction(a);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_F), "FindAction", [this] { FindDialog->Open(); });
    key(QKeySequence(Qt::Key_F3), "FindAgainAction", [this] { FindDialog->FindNext(); });
    key(QKeySequence(Qt::Key_F6), "ResultsAction", [this] { ToggleResultsByKey(); });
    key(QKeySequence(Qt::Key_Escape), "CloseAction", [this] { close(); });
    connect(SearchTextButton, &QToolButton::clicked, this, [this] { FindDialog->Open(); });
    connect(SearchAgainTextButton, &QToolButton::clicked, this, [this] { FindDialog->FindNext(); });
}

void TMainMMForm::ToggleResultsByKey() {
    if (!ResultsHideListButton->isEnabled()) return;
    ResultsHideListButton->toggle();
    ToggleResultList(ResultsHideListButton->isChecked());
}

void TMainMMForm::closeEvent(QCloseEvent* e) {
    const bool maximized = isMaximized();
    const QRect normal = maximized ? normalGeometry() : QRect(pos(), size());
    FSettings.SetWindowRect(kRectBrowser, normal.left(), maximized, normal.height(), normal.width(), normal.top());
    // The caret goes to the first line shown, so the text opens there again.
    MMMemo->setTextCursor(MMMemo->cursorForPosition(QPoint(0, 0)));
    QWidget::closeEvent(e);
}

void TMainMMForm::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) ApplyMemoFont(MMMemo);
    QWidget::changeEvent(e);
}

void TMainMMForm::FillRemedyTree() {
    FBuilding = true;
    FTree = BuildRemedyTree(FPacks, FResultsShown, FResults, FHooks.Catalogue);
    FTreeModel->clear();
    std::vector<QStandardItem*> parents(3, nullptr);
    const QColor grey = WindowsColor(0xC0C0C0);
    for (size_t i = 0; i < FTree.Nodes.size(); ++i) {
        const TMMRemedyNode& n = FTree.Nodes[i];
        auto* item = new QStandardItem(U(ShownNodeText(n)));
        item->setData(static_cast<int>(i), kNodeRole);
        item->setEditable(false);
        item->setDragEnabled(!n.IsGroup());
        const int image = NodeImage(n, FHooks.IsPolychrest);
        if (image == niPolychrest) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        } else if (n.IsGroup()) {
            item->setForeground(grey);
        }
        const int depth = std::min(n.Depth, 2);
        if (depth == 0) FTreeModel->appendRow(item);
        else if (parents[static_cast<size_t>(depth - 1)]) parents[static_cast<size_t>(depth - 1)]->appendRow(item);
        parents[static_cast<size_t>(depth)] = item;
    }
    FLastFocusedNode = -1;
    FBuilding = false;
    UpdateCountLabel();
}

namespace {
QModelIndex IndexOfNode(QStandardItemModel* model, int node) {
    const QModelIndexList found = model->match(model->index(0, 0), kNodeRole, node, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.front();
}
}  // namespace

bool TMainMMForm::SelectRemedyByAbbrev(const std::string& abbrev) {
    const int node = FindNodeByAbbrev(FTree, abbrev);
    if (node < 0) {
        SelectFirstRemedy();
        return false;
    }
    FBuilding = true;
    const QModelIndex index = IndexOfNode(FTreeModel, node);
    RemedyTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    RemedyTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    FLastFocusedNode = node;
    FBuilding = false;
    return StringGrid1->isVisible() && !StringGrid1->hasFocus();
}

void TMainMMForm::SelectFirstRemedy() {
    const int node = FirstRemedyNode(FTree);
    FCurrentShortName.clear();
    FCurrentTitle.clear();
    FCurrentPack = -2;
    if (node < 0) return;
    FCurrentRemedy = FTree.Nodes[static_cast<size_t>(node)].Abbrev;
    SelectRemedyByAbbrev(FCurrentRemedy);
    BuildRemedyTabs({});
}

void TMainMMForm::BuildRemedyTabs(const std::string& abbrev) {
    if (!FPacks.Main) return;
    TWaitCursor busy;
    MMMemo->clear();
    std::string remedy = abbrev;
    if (remedy.empty()) {
        const QModelIndexList sel = RemedyTree->selectionModel()->selectedIndexes();
        if (sel.isEmpty()) return;
        const int node = sel.front().data(kNodeRole).toInt();
        if (node < 0 || node >= static_cast<int>(FTree.Nodes.size())) return;
        remedy = FTree.Nodes[static_cast<size_t>(node)].Text;
    } else if (!RemedyTree->hasFocus()) {
        SelectRemedyByAbbrev(remedy);
    }
    FTabs = BuildTabList(FPacks, remedy, FResultsShown, FResults);
    ApplyMemoFont(MMMemo);
    FBuilding = true;
    while (MainPageControl->count() > 0) MainPageControl->removeTab(0);
    for (const TMMTab& t : FTabs) {
        const int i = MainPageControl->addTab(U(t.Caption));
        if (t.Tag > 0) MainPageControl->setTabTextColor(i, WindowsColor(t.Tag));
    }
    const int active = 0;  // the hit list stays in front; a row's own text is the preview's
    MainPageControl->setCurrentIndex(FTabs.empty() ? -1 : active);
    FBuilding = false;
    if (!FTabs.empty()) MainPageControlChange();
    UpdateMMInfoLabel();
}

void TMainMMForm::MainPageControlChange() {
    const int i = MainPageControl->currentIndex();
    if (i < 0 || i >= static_cast<int>(FTabs.size())) return;
    const TMMTab& tab = FTabs[static_cast<size_t>(i)];
    if (tab.HitList) {
        MMMemo->hide();
        StringGrid1->show();
        UpdateMMInfoLabel();
        return;
    }
    StringGrid1->hide();
    MMMemo->show();
    ApplyMemoFont(MMMemo);
    TWaitCursor busy;
    TDatabase* pack = FPacks.Pack(tab.PackIndex);
    try {
        if (pack) {
            const std::string text = pack->GetText(tab.PackAbbrev, tab.SourceId);
            RenderText(*pack, text, MMMemo, tab.SourceId, pack->GetRemedyId(tab.PackAbbrev));
            if (FResultsShown && !FState.FoundWords.empty()) MarkHits(tab);
        }
    } catch (const std::exception& e) {
        MMMemo->clear();
        Error(QString::fromUtf8(e.what()));
    }
    MMMemo->moveCursor(QTextCursor::Start);
    UpdateMMInfoLabel();
}

void TMainMMForm::MarkHits(const TMMTab& tab) {
    MarkHitsIn(MMMemo, cp1250::toUpper(tab.PackAbbrev), 0, tab.PackIndex, tab.SourceId);
}

void TMainMMForm::MarkHitsIn(QTextEdit* memo, const std::string& remedyUpper, int variant, int packIndex, int sourceId) {
    FParser.Reset();
    FParser.SetWords(FState.FoundWords);
    FParser.ResultExact = FOptions.ExactResults;
    FParser.ResultFolded = FOptions.QueryFolded;
    FParser.QueryText = FOptions.QueryText;
    FParser.FMaxHits = 1000000;
    FParser.FStep = memo->document()->blockCount();
    FParser.Parse(memo->toPlainText(), remedyUpper, variant, packIndex, sourceId);
    MarkParserHits(memo->document(), FParser);
    FParser.FStep = 80;
}

void TMainMMForm::UpdateMMInfoLabel() {
    const int i = MainPageControl->currentIndex();
    if (i < 0 || i >= static_cast<int>(FTabs.size()) || FTabs[static_cast<size_t>(i)].HitList) {
        MMInfoLabel->setText(FTabs.empty() ? QString() : Msg(MsgId::MMSearchResultsTab));
        return;
    }
    const TMMTab& t = FTabs[static_cast<size_t>(i)];
    const TDatabase* pack = FPacks.Pack(t.PackIndex);
    QString text;
    const QModelIndex current = RemedyTree->currentIndex();
    if (current.isValid()) text = current.data().toString() + QStringLiteral(" : ");
    if (pack) text += U(pack->GetSourceTitle(t.SourceId)) + QStringLiteral(" - ") + U(t.ShortName);
    MMInfoLabel->setText(text);
}

void TMainMMForm::UpdateCountLabel() {
    if (FTree.RemedyCount <= 0 || FTree.UsedSourceCount <= 0) return;
    SearchInfoLabel->setText(RemedyCountText(FTree.RemedyCount));
    SearchTimeLabel->setText(SourceCountText(FTree.UsedSourceCount));
}

void TMainMMForm::SearchMMtButtonClick() {
    if (!FPacks.Main) return;
    for (TDatabase* p : FPacks.All())
        if (!p->IndexReady() && !p->InitFailed()) p->InitIndex();
    UpdateDiacriticsAvailable(FPacks.All());
    DCButton->setVisible(FOptions.DiacriticsAvailable);
    DCButton->setChecked(FOptions.UseDiacritics);
    if (FHooks.AddToSearchHistory) FHooks.AddToSearchHistory(SearchEdit->text());
    FindDialog->SetFindText(SearchEdit->text());
    SearchTimeLabel->setText(Msg(MsgId::MMSearching));
    SearchInfoLabel->clear();
    FState.QueryData = FHooks.QueryData ? FHooks.QueryData() : nullptr;
    FParser.ClearCache();
    TSearchOutcome out;
    {
        TWaitCursor busy;
        try {
            out = RunSearch(FPacks, FState, cp1250::fromUnicode(SearchEdit->text()), FResults);
        } catch (const std::exception& e) {
            FResults.clear();
            Error(QString::fromUtf8(e.what()));
        }
    }
    SearchEdit->setText(U(out.Query));
    ResultsHideListButton->setEnabled(out.Found);
    ResultsHideListButton->setChecked(out.Found);
    SaveResultsButton->setEnabled(out.Found);
    FResultsShown = out.Found;
    if (out.Found) FOptions.DisplaySingle = false;
    FillResultGrids(FPacks, FResults, FSortColumn, FSortAscending, FGrids);
    FillRemedyTree();
    ShowResultGrid();
    SearchInfoLabel->setText(SearchTimeText(out.Days));
    ResultsReplaced();
    if (!out.Found) {
        if (FHooks.ShowInfo) FHooks.ShowInfo(Msg(MsgId::MMNothingFound));
        else Prompt().Information(Msg(MsgId::MMNothingFound));
    }
    if (!FTree.Nodes.empty()) {
        SelectRemedyByAbbrev(FCurrentRemedy);
        BuildRemedyTabs({});
    }
    if (FResultsShown) StringGrid1->setFocus();
}

void TMainMMForm::ShowResultGrid() {
    FBuilding = true;
    FGridModel->BeginReset();
    FVisible = VisibleGrid(FGrids, FUngrouped);
    FGridModel->EndReset();
    const int widths[] = {170, FUngrouped ? 150 : 100, 320};
    for (int c = 0; c < FVisible.ColCount(); ++c) StringGrid1->setColumnWidth(c, widths[c]);
    StringGrid1->horizontalHeader()->viewport()->update();  // the sort arrow
    FBuilding = false;
}

void TMainMMForm::SortList(int column) {
    if (column == FSortColumn) FSortAscending = !FSortAscending;
    else {
        FSortColumn = column;
        FSortAscending = true;
    }
    SortResultGrid(FGrids.Ungrouped, FUngrouped ? FSortColumn : 0, FSortAscending);
    SortResultGrid(FGrids.Grouped, FSortColumn >= 2 ? 0 : FSortColumn, FSortAscending);
    ShowResultGrid();
}

void TMainMMForm::ToggleResultList(bool on) {
    TWaitCursor busy;
    if (on) FOptions.DisplaySingle = false;
    FResultsShown = on && !FResults.empty();
    ResultsHideListButton->setChecked(FResultsShown);
    SaveResultsButton->setEnabled(FResultsShown);
    FillRemedyTree();
    MMMemo->clear();
    SelectRemedyByAbbrev(FCurrentRemedy);
    BuildRemedyTabs({});
}

void TMainMMForm::GroupByRemediesToolBarClick() {
    if (!FPacks.Main) return;
    FTypeAhead.clear();
    FOptions.GroupByRemedies = GroupByRemediesToolBar->isChecked();
    FUngrouped = !FOptions.GroupByRemedies;
    if (!FUngrouped && FSortColumn >= 2) FSortColumn = 0;
    ShowResultGrid();
}

void TMainMMForm::DeleteResult() {
    const int row = StringGrid1->currentIndex().row() + 1;
    if (row < 1 || row >= FVisible.RowCount()) return;
    const std::string remedy = FVisible.Cells(0, row);
    if (!mm::DeleteResult(FResults, remedy, !FUngrouped, FCurrentPack, FCurrentSource)) return;
    DeleteContainerHits(FPacks, remedy, !FUngrouped, FCurrentPack, FCurrentSource);
    for (TDatabase* p : FPacks.All()) p->ClearMarkedTextCache();
    FParser.ClearCache();
    FillResultGrids(FPacks, FResults, FSortColumn, FSortAscending, FGrids);
    FillRemedyTree();
    ShowResultGrid();
    if (FTree.Nodes.empty()) {
        DropResults();
        return;
    }
    SelectResult(std::min(row, FVisible.RowCount() - 1), Qt::RightButton);
}

void TMainMMForm::SaveResultsButtonClick() {
    if (!FPacks.Main) return;
    TWaitCursor busy;
    SaveResults(*FPacks.Main, FState);
}

void TMainMMForm::LoadResultsButtonClick() {
    if (!FPacks.Main) return;
    bool loaded = false;
    {
        TWaitCursor busy;
        loaded = LoadResults(*FPacks.Main, FState, FResults);
    }
    if (!loaded) return;  // the list, found words and options stay as they were
    ResultsReplaced();
    SearchEdit->setText(U(FOptions.QueryText));
    ResultsHideListButton->setEnabled(true);
    ResultsHideListButton->setChecked(true);
    SaveResultsButton->setEnabled(true);
    FResultsShown = true;
    FOptions.DisplaySingle = false;
    FParser.ClearCache();
    FillResultGrids(FPacks, FResults, FSortColumn, FSortAscending, FGrids);
    FillRemedyTree();
    ShowResultGrid();
    if (!FTree.Nodes.empty()) {
        SelectRemedyByAbbrev(FCurrentRemedy);
        BuildRemedyTabs({});
    }
}

// A remedy asked for by the main window is shown among all remedies of all used sources.
void TMainMMForm::LeaveResultsAndSingleMode() {
    if (!FResultsShown && !FOptions.DisplaySingle) return;
    FResultsShown = false;
    FOptions.DisplaySingle = false;
    ResultsHideListButton->setChecked(false);
    FillRemedyTree();
}

bool TMainMMForm::HasMMText(int remedyId) {
    TWaitCursor busy;
    LeaveResultsAndSingleMode();
    if (!FPacks.Main) return false;
    if (FPacks.Main->HasRemedyText(remedyId)) return true;
    const std::string abbrev = FHooks.CatalogueAbbrev ? FHooks.CatalogueAbbrev(remedyId) : FPacks.Main->GetRemedyAbbrev(remedyId);
    return mm::HasMMText(FPacks, abbrev);
}

void TMainMMForm::ShowRemedy(int remedyId) {
    TWaitCursor busy;
    LeaveResultsAndSingleMode();
    if (FTree.Nodes.empty()) {
        if (!FShown) FPreparedByRequest = true;
        FormShow();
    }
    const int node = FindNodeByCatalogueId(FTree, remedyId);
    if (node < 0) return;
    FCurrentRemedy = FTree.Nodes[static_cast<size_t>(node)].Abbrev;
    SelectRemedyByAbbrev(FCurrentRemedy);
    BuildRemedyTabs({});
}

std::vector<int32_t> TMainMMForm::SelectedRemedyIds() const {
    std::vector<int32_t> ids;
    for (const QModelIndex& i : RemedyTree->selectionModel()->selectedIndexes()) {
        const int node = i.data(kNodeRole).toInt();
        if (node < 0 || node >= static_cast<int>(FTree.Nodes.size())) continue;
        const int id = GetRemedyIdOfNode(FTree.Nodes[static_cast<size_t>(node)]);
        if (id >= 0) ids.push_back(id);
    }
    return ids;
}

bool TMainMMForm::eventFilter(QObject* watched, QEvent* e) {
    if (MainPageControl) FollowMouseForTabs(watched, e);
    if (StringGrid1 && (watched == StringGrid1 || watched == StringGrid1->viewport()) && HitListEvent(watched, e)) return true;
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (watched == RemedyTree && key->matches(QKeySequence::Copy)) {
        std::vector<const TMMRemedyNode*> nodes;
        for (const QModelIndex& i : RemedyTree->selectionModel()->selectedIndexes()) {
            const int node = i.data(kNodeRole).toInt();
            if (node >= 0 && node < static_cast<int>(FTree.Nodes.size())) nodes.push_back(&FTree.Nodes[static_cast<size_t>(node)]);
        }
        QApplication::clipboard()->setText(U(CopyRemedyList(nodes)));
        return true;
    }
    if (watched == MMMemo && key->matches(QKeySequence::Copy)) {
        if (MMMemo->textCursor().selectedText().size() > 1000) {
            Error(MsgFmt(MsgId::MMCopyLimit, {QStringLiteral("1000")}));
            return true;
        }
    }
    if (watched == MMMemo) {
        // The view is for reading: Enter finds again, typing and deleting go nowhere.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            FindDialog->FindNext();
            return true;
        }
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if (!command && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace || !key->text().isEmpty()))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace galv::mm
