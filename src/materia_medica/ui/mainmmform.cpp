#include "materia_medica/ui/mainmmform.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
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
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/messages/messages.h"
#include "app/messages/prompt.h"
#include "materia_medica/browser/mmpacks.h"
#include "materia_medica/browser/mmsourcesettings.h"
#include "materia_medica/ui/mmdialogs.h"
#include "materia_medica/ui/mmoptionsform.h"
#include "materia_medica/ui/mmrender.h"
#include "storage/base/codepage.h"
#include "workspace/desktop/rubricclipboard.h"

namespace galv::mm {

namespace {

QString U(const std::string& cp) { return cp1250::toUnicode(cp); }

// Restores the cursor on every way out.
struct TBusy {
    TBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusy() { QApplication::restoreOverrideCursor(); }
};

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

TMainMMForm::TMainMMForm(const QString& folder, TMMBrowserHooks hooks, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), FHooks(std::move(hooks)), FFolder(folder) {
    setObjectName(QStringLiteral("MainMMForm"));
    setWindowTitle(QStringLiteral("Materia Medica browser"));
    resize(804, 604);
    auto* host = new TBrowserHost;
    host->Form = this;
    host->Hooks = &FHooks;
    FHost = host;
    FState.Host = FHost;
    FSettings.Load(TIniFile(QDir(FFolder).filePath(QStringLiteral("galv.cfg"))));
    FOptions = FSettings.Options;
    FOptions.UsedSources.clear();  // the packs' own settings fill it
    if (!FHooks.AddToSearchHistory)
        FHooks.AddToSearchHistory = [this](const QString& text) {
            if (AddToSearchHistory(FSettings.History, text)) SearchEdit->setText(text);
        };

    auto tool = [this](const char* name, const QString& text, bool checkable) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        return b;
    };
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchMMtButton = tool("SearchMMtButton", QStringLiteral("Hľadať"), false);
    ResultsHideListButton = tool("ResultsHideListButton", QStringLiteral("Výsledky"), true);
    GroupByRemediesToolBar = tool("GroupByRemediesToolBar", QStringLiteral("Zoskupiť"), true);
    SaveResultsButton = tool("SaveResultsButton", QStringLiteral("Uložiť"), false);
    LoadResultsButton = tool("LoadResultsButton", QStringLiteral("Otvoriť"), false);
    DCButton = tool("DCButton", QStringLiteral("Diakritika"), true);
    FirstUpperButton = tool("FirstUpperButton", QStringLiteral("Aa"), true);
    AllUpperButton = tool("AllUpperButton", QStringLiteral("AA"), true);
    OptionsButton = tool("OptionsButton", QStringLiteral("Nastavenia"), false);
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
                           GroupByRemediesToolBar, SaveResultsButton, LoadResultsButton, OptionsButton})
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

    MainPageControl = new QTabBar(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    MainPageControl->setExpanding(false);
    MMMemo = new QTextEdit(this);
    MMMemo->setObjectName(QStringLiteral("MMMemo"));
    MMMemo->setReadOnly(true);
    MMMemo->installEventFilter(this);
    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    FGridModel = new QStandardItemModel(this);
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
    FSplitter->addWidget(RemedyTree);
    FSplitter->addWidget(FPage);
    FSplitter->setSizes({200, 600});

    MMInfoLabel = new QLabel(this);
    MMInfoLabel->setObjectName(QStringLiteral("MMInfoLabel"));
    SearchInfoLabel = new QLabel(this);
    SearchInfoLabel->setObjectName(QStringLiteral("SearchInfoLabel"));
    SearchTimeLabel = new QLabel(this);
    SearchTimeLabel->setObjectName(QStringLiteral("SearchTimeLabel"));
    auto* status = new QHBoxLayout;
    status->addWidget(MMInfoLabel, 1);
    status->addWidget(SearchInfoLabel);
    status->addWidget(SearchTimeLabel);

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
    connect(MainPageControl, &QTabBar::currentChanged, this, [this] {
        if (!FBuilding) MainPageControlChange();
    });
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
    connect(StringGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) { SelectResult(i.row() + 1); });
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) { SortList(col); });
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (!FBuilding && i.isValid() && StringGrid1->hasFocus()) SelectResult(i.row() + 1);
            });
    CreatePackControls();
    ReloadPacks();
}

TMainMMForm::~TMainMMForm() {
    SaveAtExit();
    delete FHost;
}

void TMainMMForm::SaveAtExit() {
    FSettings.Options = FOptions;
    FSettings.Options.UsedSources.clear();
    const QStringList failed = SaveBrowserAtExit(FSettings, QDir(FFolder).filePath(QStringLiteral("galv.cfg")), FPacks.All());
    // One message for every file that could not be written, not one per file.
    if (!failed.isEmpty()) Prompt().Error(MsgFmt(MsgId::MmdSettingsSaveFailed, {failed.join(QStringLiteral(", "))}));
}

void TMainMMForm::Error(const QString& text) {
    if (FHooks.ShowError) FHooks.ShowError(text);
    else Prompt().Error(text);
}

void TMainMMForm::ReloadPacks() {
    FMainPackFailed = false;
    FPacks = {};
    FOwned.clear();
    FOptions.UsedSources.clear();
    try {
        FOwned.push_back(std::make_unique<TDatabase>(true, QString(), -1, QDir(FFolder).absolutePath() + "/", &FOptions));
        FPacks.Main = FOwned.back().get();
    } catch (const std::exception&) {
        FMainPackFailed = true;  // told when the window is first shown, not at the program's start
    }
    OpenCustomPacks();
    PreparePackSources(FPacks.All());
}

void TMainMMForm::FormShow() {
    if (!FShown) {
        FShown = true;
        if (FMainPackFailed) Error(Msg(MsgId::MMPackOpenFailed));
        RunHandOver();
        FillRemedyTree();
        SelectFirstRemedy();
    }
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
    TBusy busy;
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
    TBusy busy;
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
    QTextCharFormat mark;
    mark.setBackground(WindowsColor(255));
    mark.setForeground(WindowsColor(0xFFFFFF));
    mark.setFontWeight(QFont::Bold);
    QTextCursor cursor(memo->document());
    cursor.beginEditBlock();
    QTextDocument* doc = memo->document();
    FParser.HighlightVisible(0, [&](const TParserHit& h) {
        const QTextBlock block = doc->findBlockByNumber(h.Line);
        if (!block.isValid()) return;
        const int start = block.position() + h.Column;
        cursor.setPosition(start);
        cursor.setPosition(std::min(start + h.Length, block.position() + block.length() - 1), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mark);
    });
    cursor.endEditBlock();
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
    SearchTimeLabel->setText(Msg(MsgId::MMSearching));
    SearchInfoLabel->clear();
    FState.QueryData = FHooks.QueryData ? FHooks.QueryData() : nullptr;
    FParser.ClearCache();
    TSearchOutcome out;
    {
        TBusy busy;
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
    FVisible = VisibleGrid(FGrids, FUngrouped);
    FGridModel->clear();
    FGridModel->setColumnCount(FVisible.ColCount());
    QStringList headers;
    for (int c = 0; c < FVisible.ColCount(); ++c) headers << U(FVisible.Cells(c, 0));
    FGridModel->setHorizontalHeaderLabels(headers);
    for (int r = 1; r < FVisible.RowCount(); ++r) {
        QList<QStandardItem*> row;
        for (int c = 0; c < FVisible.ColCount(); ++c) row << new QStandardItem(U(FVisible.Cells(c, r)));
        FGridModel->appendRow(row);
    }
    const int widths[] = {170, FUngrouped ? 150 : 100, 320};
    for (int c = 0; c < FVisible.ColCount(); ++c) StringGrid1->setColumnWidth(c, widths[c]);
    StringGrid1->horizontalHeader()->setSortIndicatorShown(true);
    StringGrid1->horizontalHeader()->setSortIndicator(FSortColumn, FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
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

void TMainMMForm::SelectResult(int row) {
    if (row < 1 || row >= FVisible.RowCount()) return;
    const std::string remedy = FVisible.Cells(0, row);
    if (FUngrouped) {
        FCurrentTitle = FVisible.Cells(1, row);
        FCurrentShortName = FVisible.Cells(2, row);
        FCurrentPack = FindGroupRow(FGrids, true, FVisible, row);
        FCurrentSource = FindSourceOfRow(FGrids, true, FVisible, row);
    } else {
        FCurrentTitle.clear();
        FCurrentShortName.clear();
        FCurrentPack = -2;
        FCurrentSource = -1;
    }
    FCurrentRemedy = remedy;
    FBuilding = true;
    StringGrid1->selectRow(row - 1);
    FBuilding = false;
    BuildRemedyTabs(remedy);
    RefreshVisiblePreview(row);
}

void TMainMMForm::ToggleResultList(bool on) {
    TBusy busy;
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
    SelectResult(std::min(row, FVisible.RowCount() - 1));
}

void TMainMMForm::SaveResultsButtonClick() {
    if (!FPacks.Main) return;
    TBusy busy;
    SaveResults(*FPacks.Main, FState);
}

void TMainMMForm::LoadResultsButtonClick() {
    if (!FPacks.Main) return;
    bool loaded = false;
    {
        TBusy busy;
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
    TBusy busy;
    LeaveResultsAndSingleMode();
    if (!FPacks.Main) return false;
    if (FPacks.Main->HasRemedyText(remedyId)) return true;
    const std::string abbrev = FHooks.CatalogueAbbrev ? FHooks.CatalogueAbbrev(remedyId) : FPacks.Main->GetRemedyAbbrev(remedyId);
    return mm::HasMMText(FPacks, abbrev);
}

void TMainMMForm::ShowRemedy(int remedyId) {
    TBusy busy;
    LeaveResultsAndSingleMode();
    if (FTree.Nodes.empty()) {
        if (!FShown) RunHandOver();  // the first showing's steps, run for the main window's request
        FShown = true;
        FillRemedyTree();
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

void TMainMMForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F6 && ResultsHideListButton->isEnabled()) {
        ResultsHideListButton->toggle();
        ToggleResultList(ResultsHideListButton->isChecked());
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TMainMMForm::eventFilter(QObject* watched, QEvent* e) {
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
    return QWidget::eventFilter(watched, e);
}

}  // namespace galv::mm
