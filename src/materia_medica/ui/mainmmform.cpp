/*
 * Runs the window in which remedies are picked in a tree and their texts, or the hits of a search,
 * are read in tabs. Picking a node rebuilds FTabs and the tab strip; the tab in front then shows
 * either the hit list or a text fetched from its pack and rendered, with the hits marked in
 * results mode. Searching, loading and deleting change FResults, after which the grids, the tree
 * and the visible matrix are rebuilt in that order. FBuilding mutes the change handlers while the
 * code itself fills or selects. Tree items carry indexes into FTree.Nodes, so the items and FTree
 * have to be renewed together.
 */
#include "materia_medica/ui/mainmmform.h"

#include <QAction>
#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "materia_medica/ui/mmdialogs.h"
#include "materia_medica/ui/mmfinddialog.h"
#include "materia_medica/ui/mmhitmarks.h"
#include "materia_medica/ui/mmoptionsform.h"
#include "materia_medica/ui/mmpreviewform.h"
#include "materia_medica/ui/mmrender.h"
#include "materia_medica/ui/mmtabstrip.h"
#include "storage/base/codepage.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/formfont.h"
#include "storage/gui/plaintext.h"
#include "storage/gui/windowplace.h"
#include "workspace/desktop/rubricclipboard.h"
#include "toolkit/icons.h"
#include "toolkit/waitcursor.h"

namespace galv::mm {

namespace {

// Engine strings are code page 1250 bytes while the widgets take Unicode, so text is converted
// here on its way to the screen; cp1250::fromUnicode is the way back.
QString U(const std::string& cp) { return cp1250::toUnicode(cp); }

// The item data under this role is the node's index in FTree.Nodes. A row number could not serve,
// because rows count from 0 again under each parent.
constexpr int kNodeRole = Qt::UserRole + 1;

// The tree's images: 0 remedy, 1 polychrest, 2 group of additional texts.
const TImageList& RemedyImageList() {
    static const TImageList list{{niRemedy, TIcon::Remedy}, {niPolychrest, TIcon::Polychrest}, {niGroup, TIcon::TreeFolder}};
    return list;
}

// Asks the browser's hooks and dialogs what the engine wants of the user during a search.
struct TBrowserHost : TMMSearchHost {
    // Both pointers are borrowed from the form, which sets them in its constructor before the host
    // can be used and deletes the host in its destructor while FHooks still exists.
    TMainMMForm* Form = nullptr;
    TMMBrowserHooks* Hooks = nullptr;
    // An empty string stands for "nothing picked", also when there is no hook. The form's
    // constructor puts its own picker dialog in place of an empty hook.
    std::string PickRemedy(const std::string& name) override { return Hooks->PickRemedy ? Hooks->PickRemedy(name) : std::string(); }
    // Without a hook the answer is false, as if the user had cancelled. The last argument passed
    // to the hook tells saving (true) from opening (false).
    bool SaveResultsFileName(QString& name) override { return Hooks->ChooseResultsFile && Hooks->ChooseResultsFile(name, true); }
    bool OpenResultsFileName(QString& name) override { return Hooks->ChooseResultsFile && Hooks->ChooseResultsFile(name, false); }
    void ShowError(const QString& text) override {
        if (Hooks->ShowError) Hooks->ShowError(text);
        else Prompt().Error(text);
    }
    // Converts the suggestions for the dialog and the pick back to code page 1250. The dialog is
    // run through Form->RunSuggestions, so whoever replaces that function also decides this
    // answer. chosen is written only when the result is true.
    bool ChooseSuggestion(const std::string& word, const std::vector<std::string>& suggestions, std::string& chosen) override {
        QStringList list;
        for (const std::string& s : suggestions) list << U(s);
        QString picked;
        if (!TSuggestionsForm::Choose(Form, U(word), list, picked, Form->RunSuggestions)) return false;
        chosen = cp1250::fromUnicode(picked);
        return true;
    }
    void ReplaceInQuery(const std::string& oldWord, const std::string& newWord) override { Form->ReplaceInQuery(oldWord, newWord); }
    void SetFirstQueryWord(const std::string& word) override { Form->SetFirstQueryWord(word); }
    void SetSearchText(const std::string& text) override { Form->SetSearchText(U(text)); }
};

// The remedy tree: typing looks for the next visible node beginning with the letters typed within a
// second, and a multiple selection stays within one level of the tree, whatever the nodes' parents.
class TRemedyTreeView : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Each key extends or restarts the typed prefix, then the visible nodes are tried in a circle
    // from the start position. When none matches, the current node stays but the letters are kept,
    // so the next quick key still extends them. A match is made current through the view, which
    // sets off the same handlers as a click.
    void keyboardSearch(const QString& search) override {
        if (search.isEmpty() || !model()) return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The pause is measured from the previous key, not from the first one, so a long name may
        // take many seconds in all. An "r" typed 400 ms after "a" gives "ar"; typed 1200 ms after
        // it, it starts a new search for "r".
        const bool goOn = now - FLastKey <= 1000 && !FTyped.isEmpty();
        FLastKey = now;
        FTyped = goOn ? FTyped + search : search;
        const QString wanted = FTyped.toLower();
        std::vector<QModelIndex> visible;
        // indexBelow walks the rows as displayed, so children of a collapsed node are not
        // candidates.
        for (QModelIndex i = model()->index(0, 0); i.isValid(); i = indexBelow(i)) visible.push_back(i);
        size_t start = 0;
        // A new word starts behind the current node, so repeating a letter moves on to the next
        // match; a continued word starts at the current node, which may still fit the longer
        // prefix. With 10 visible nodes and the last one current, start becomes 10 and the modulo
        // below wraps it to 0.
        for (size_t k = 0; k < visible.size(); ++k)
            if (visible[k] == currentIndex()) start = goOn ? k : k + 1;
        for (size_t n = 0; n < visible.size(); ++n) {
            const QModelIndex& i = visible[(start + n) % visible.size()];
            if (i.data().toString().toLower().startsWith(wanted)) {
                setCurrentIndex(i);
                scrollTo(i);
                return;
            }
        }
    }

protected:
    // After the view has handled the change, the selected nodes at another depth than the current
    // node are deselected again. That deselection calls this method once more; the second pass
    // finds nothing at another depth, which ends the recursion.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
        QTreeView::selectionChanged(selected, deselected);
        const QModelIndex anchor = currentIndex();
        if (!anchor.isValid() || !selectionModel()) return;
        const int level = Depth(anchor);
        QItemSelection elsewhere;
        for (const QModelIndex& i : selectionModel()->selectedIndexes())
            if (Depth(i) != level) elsewhere.select(i, i);
        if (!elsewhere.isEmpty()) selectionModel()->select(elsewhere, QItemSelectionModel::Deselect);
    }

private:
    // Counts the ancestors: 0 for a top-level node, 1 for its children.
    static int Depth(QModelIndex i) {
        int depth = 0;
        for (i = i.parent(); i.isValid(); i = i.parent()) ++depth;
        return depth;
    }
    // The letters typed so far, as typed; they are lowered only for the comparison.
    QString FTyped;
    // Time of the last key in milliseconds since the epoch.
    qint64 FLastKey = 0;
};

// The grouped list's count column: a bar as long as the count's share of the largest, the count over it.
class TBarDelegate : public QStyledItemDelegate {
public:
    // Keeps references, not copies, so a change of the layout or of the largest count shows at the
    // next painting without a call. Both referred values must therefore outlive the delegate's use
    // by the view; the form's destructor takes the delegate out of the view first.
    TBarDelegate(QObject* parent, const bool& ungrouped, const int& maxHits)
        : QStyledItemDelegate(parent), FUngrouped(ungrouped), FMax(maxHits) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Only the second column of the grouped layout holds a count; any other cell gets the
        // standard painting.
        if (FUngrouped || index.column() != 1) return QStyledItemDelegate::paint(p, option, index);
        const bool current = option.state & QStyle::State_Selected;
        // The background is filled here because the standard painting, which would draw the
        // selection, is bypassed for this cell.
        p->fillRect(option.rect, current ? option.palette.highlight() : option.palette.base());
        // toInt gives 0 for a cell that holds no number, while the cell's text is still drawn as
        // it stands.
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
    // Ignores the indexes handed in and asks the form for the selection, which leaves out nodes
    // without a catalogue number. The caller takes ownership of the returned object, as Qt's drag
    // code expects.
    QMimeData* mimeData(const QModelIndexList&) const override {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kBrowserRemediesMimeType), EncodeRemedyList(FForm->SelectedRemedyIds()));
        return data;
    }
    // With copying as the only action, a drop never makes the view remove the dragged nodes from
    // the tree.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    TMainMMForm* FForm;
};

// The visible hit list straight over its string matrix: texts are converted only for the rows drawn,
// so a list of tens of thousands of rows shows and re-sorts at once.
class TMainMMForm::GridModel : public QAbstractTableModel {
public:
    // The model reads the form's FVisible and FUngrouped through references and holds no cells of
    // its own. Whoever replaces the matrix has to do it between BeginReset and EndReset, or the
    // view keeps indexes into rows that are gone.
    GridModel(QObject* parent, const TStringMatrix& cells, const bool& ungrouped)
        : QAbstractTableModel(parent), FCells(cells), FUngrouped(ungrouped) {}
    // Public doors to Qt's protected reset calls, so that the form can exchange the matrix between
    // them.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    int rowCount(const QModelIndex& parent = {}) const override {
        // Row 0 of the matrix holds the headings, so view row r is matrix row r + 1: a matrix of 5
        // rows gives 4 view rows. A matrix without rows would give -1, which is raised to 0.
        return parent.isValid() ? 0 : std::max(0, static_cast<int>(FCells.RowCount()) - 1);
    }
    // The ungrouped rows carry their pack and source beyond the columns shown.
    int columnCount(const QModelIndex& parent = {}) const override {
        // The minimum covers a matrix with fewer columns than the layout shows, such as one not
        // filled yet.
        return parent.isValid() ? 0 : std::min(FCells.ColCount(), ShownColumns(FUngrouped));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return U(FCells.Cells(index.column(), index.row() + 1));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Vertical) return section + 1;
        // The headings come from matrix row 0; without rows there is no cell to read, so an empty
        // value is returned.
        return section >= 0 && section < FCells.ColCount() && FCells.RowCount() > 0 ? U(FCells.Cells(section, 0)) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

private:
    const TStringMatrix& FCells;
    const bool& FUngrouped;
};

// FSession is built from a hook inside FHooks, so FHooks has to be declared before FSession in the
// class, whatever the order written here. The body fills in missing hooks, builds toolbar and
// views, connects them, and only then sets the buttons from the options, because each later step
// uses widgets made by the earlier ones.
TMainMMForm::TMainMMForm(const QString& folder, TMMBrowserHooks hooks, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), FHooks(std::move(hooks)), FSession(folder, FHooks.OpenMainPack) {
    setObjectName(QStringLiteral("MainMMForm"));
    setWindowTitle(QStringLiteral("Materia Medica browser"));
    SetDesktopFont(this);
    resize(804, 604);
    // Owned by the form through FHost and deleted in the destructor; FState.Host is only a second
    // pointer to the same object.
    auto* host = new TBrowserHost;
    host->Form = this;
    host->Hooks = &FHooks;
    FHost = host;
    FState.Host = FHost;
    // Stands in when the caller keeps no history of its own. The box is refilled first and the
    // text set last, because ShowHistory puts back whatever the edit line held before.
    if (!FHooks.AddToSearchHistory)
        FHooks.AddToSearchHistory = [this](const QString& text) {
            const bool putIntoBox = AddToSearchHistory(FSettings.History, text);
            ShowHistory();
            if (putIntoBox) SearchComboBox->setEditText(text);
        };
    // The dialogs are run through replaceable functions. These defaults open them modally, so the
    // code behind the call goes on only after the dialog is closed.
    RunOptionsDialog = [](TMMOptionsForm& f) { return f.exec() == QDialog::Accepted; };
    RunSuggestions = [](TSuggestionsForm& f) { f.exec(); };
    RunRemedyPicker = [](TSelectRemedyForm& f) { f.exec(); };
    if (!FHooks.ShowOptions) FHooks.ShowOptions = [this] { return OptionsButtonClick(); };
    // Returns the first of the chosen names, or an empty string when the dialog was not confirmed
    // or nothing was chosen.
    if (!FHooks.PickRemedy)
        FHooks.PickRemedy = [this](const std::string& name) -> std::string {
            TSelectRemedyForm picker(this);
            FillRemedyPicker(picker, false);
            picker.SetUnrecognisedName(U(name));
            RunRemedyPicker(picker);
            const QStringList chosen = picker.SelectedNames();
            return picker.Confirmed() && !chosen.isEmpty() ? cp1250::fromUnicode(chosen.front()) : std::string();
        };
    CreateToolbar();

    RemedyTree = new TRemedyTreeView(this);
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
    // The model refers to the members FVisible and FUngrouped themselves, so they are changed in
    // place and the model is never replaced while the form lives.
    FGridModel = new GridModel(this, FVisible, FUngrouped);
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
    // The list and the text view share the same place with equal stretch; MainPageControlChange
    // shows one and hides the other.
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
    // The labels name remedies, sources and queries as the packs and the user spelled them.
    for (QLabel* l : {MMInfoLabel, SearchInfoLabel, SearchTimeLabel}) ShowPlainText(l);
    LoadProgressBar = new QProgressBar(this);
    LoadProgressBar->setObjectName(QStringLiteral("LoadProgressBar"));
    LoadProgressBar->setRange(0, 100);
    LoadProgressBar->setMaximumWidth(150);
    LoadProgressBar->hide();
    // Blank runs give the labels their width until the first counts arrive; the info panel takes the
    // rest of the line up to 10 pixels from the window's right edge.
    SearchTimeLabel->setText(QString(27, ' '));
    SearchInfoLabel->setText(QString(24, ' '));
    MMInfoLabel->setText(QString(33, ' '));
    auto* status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 10, 0);
    status->addWidget(SearchTimeLabel);
    status->addWidget(SearchInfoLabel);
    status->addWidget(LoadProgressBar);
    status->addWidget(MMInfoLabel, 1);

    // The toolbar spans the window's width as in a dock; the panels below keep the usual margins.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(MMToolbar);
    auto* body = new QVBoxLayout;
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    body->setContentsMargins(margin, 0, margin, margin);
    body->addWidget(FSplitter, 1);
    body->addLayout(status);
    root->addLayout(body, 1);

    // Tabs are also removed, added and selected by BuildRemedyTabs; FBuilding keeps those steps
    // from loading a text each.
    MainPageControl->CurrentChanged = [this](int) {
        if (!FBuilding) MainPageControlChange();
    };
    // The selection model exists only since setModel above, and another setModel would bring a new
    // one without these connections. FillRemedyTree therefore clears and refills the same model.
    connect(RemedyTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { RemedyTreeChange(index); });
    connect(RemedyTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndex current = RemedyTree->currentIndex();
        // A Ctrl+click can deselect the node that stays current; such a change must not load its
        // texts.
        if (current.isValid() && RemedyTree->selectionModel()->isSelected(current)) RemedyTreeChange(current);
    });
    // SetupKeys makes the find dialog on MMMemo and connects toolbar buttons, so it has to come
    // after both exist. ShowOptionButtons comes late because setting the buttons ends in reading
    // the options back from them.
    SetupHitList();
    SetupKeys();
    SetupPageControl();
    CreatePackControls();
    SyncCustomPacks();
    ApplyMemoFont(MMMemo);
    ShowHistory();
    ShowOptionButtons();
    // With a main pack the blank runs that held the labels' width are removed. The emergency
    // notice appears when that pack's primary index is not held in memory.
    if (FPacks.Main) {
        SearchTimeLabel->clear();
        SearchInfoLabel->clear();
        if (!FPacks.Main->PrimaryIndexInMemory()) SearchTimeLabel->setText(Msg(MsgId::MMEmergencyMode));
    }
    // Told once, when the browser is made at the program's start; it then works without a main pack.
    if (FSession.MainPackFailed) Error(Msg(MsgId::MMCannotOpenIndex));
}

void TMainMMForm::CreateToolbar() {
    MMToolbar = new QToolBar(Msg(MsgId::MMToolbarCaption), this);
    MMToolbar->setObjectName(QStringLiteral("MMToolbar"));
    MMToolbar->setMovable(false);
    MMToolbar->setFloatable(false);
    MMToolbar->setIconSize(QSize(16, 16));
    // Three helpers build on each other: this one makes the bare button, image adds an icon, and
    // caption adds a text instead. The order on screen comes from the addWidget calls further
    // down, not from the order of creation.
    auto tool = [this](const char* name, const QString& hint, bool checkable) {
        auto* b = new QToolButton(MMToolbar);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        return b;
    };
    auto image = [&](const char* name, TIcon icon, MsgId hint, bool checkable) {
        QToolButton* b = tool(name, Msg(hint), checkable);
        b->setIcon(TIcons::Icon(icon));
        return b;
    };
    auto caption = [&](const char* name, MsgId text, const QString& hint, bool checkable) {
        QToolButton* b = tool(name, hint, checkable);
        b->setText(Msg(text));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    SearchComboBox = new QComboBox(MMToolbar);
    SearchComboBox->setObjectName(QStringLiteral("SearchComboBox"));
    SearchComboBox->setEditable(true);
    // The history is the list; what is searched enters it by the history's own rule, not by Enter.
    SearchComboBox->setInsertPolicy(QComboBox::NoInsert);
    // No completion while typing: it would change what is typed (the case of an older query, or the
    // rest of one accepted with Enter); the history is the box's list.
    SearchComboBox->setCompleter(nullptr);
    SearchComboBox->setMaxVisibleItems(20);
    SearchComboBox->setFixedWidth(289);
    AcceptCp1250Only(SearchComboBox);  // the query and its history are kept in code page 1250
    SearchMMtButton = image("SearchMMtButton", TIcon::Search, MsgId::MMSearchHint, false);
    MatchesOnAllToolBar = image("MatchesOnAllToolBar", TIcon::MatchAll, MsgId::MMMatchAllHint, true);
    SameParagraphToolBar = image("SameParagraphToolBar", TIcon::SameParagraph, MsgId::MMSameParagraphHint, true);
    SameSentenceToolBar = image("SameSentenceToolBar", TIcon::SameSentence, MsgId::MMSameSentenceHint, true);
    ExactMatchButton = image("ExactMatchButton", TIcon::ExactMatch, MsgId::MMExactMatchHint, true);
    SelectRemediesButton = image("SelectRemediesButton", TIcon::Remedy, MsgId::MmdSelectRemediesHint, false);
    GroupByRemediesToolBar = image("GroupByRemediesToolBar", TIcon::Group, MsgId::MMGroupHint, true);
    SaveResultsButton = image("SaveResultsButton", TIcon::Save, MsgId::MMSaveResultsHint, false);
    LoadResultsButton = image("LoadResultsButton", TIcon::Open, MsgId::MMLoadResultsHint, false);
    SynonymButton = caption("SynonymButton", MsgId::MMSynonymCaption, Msg(MsgId::MMSynonymHint), true);
    DCButton = caption("DCButton", MsgId::MMDiacriticsCaption, QString(), true);  // no hint of its own
    MMFirstUpperCaseButton =
        caption("MMFirstUpperCaseButton", MsgId::MMFirstUpperCaption, Msg(MsgId::MMFirstUpperHint), true);
    MMAllUpperCaseButton = caption("MMAllUpperCaseButton", MsgId::MMAllUpperCaption, Msg(MsgId::MMAllUpperHint), true);
    ResultsHideListButton = image("ResultsHideListButton", TIcon::HitList, MsgId::MMResultsHint, true);
    DisplaySingleMMButton = image("DisplaySingleMMButton", TIcon::Source, MsgId::MmdDisplaySingleHint, true);
    OptionsButton = image("OptionsButton", TIcon::Options, MsgId::MMOptionsHint, false);
    SearchTextButton = image("SearchTextButton", TIcon::FindText, MsgId::MMFindTextHint, false);
    SearchAgainTextButton = image("SearchAgainTextButton", TIcon::FindNext, MsgId::MMFindAgainHint, false);
    FoundWordsButton = image("FoundWordsButton", TIcon::Text, MsgId::MmdFoundWordsHint, false);
    MMToolbar->addWidget(SearchComboBox);
    for (QToolButton* b : {SearchMMtButton, MatchesOnAllToolBar, SameParagraphToolBar, SameSentenceToolBar,
                           ExactMatchButton, SelectRemediesButton, GroupByRemediesToolBar, SaveResultsButton,
                           LoadResultsButton, SynonymButton}) {
        MMToolbar->addWidget(b);
    }
    // A widget inside a QToolBar is shown and hidden through its action, not by its own
    // setVisible, so the action is kept for ShowDCButton.
    FDCAction = MMToolbar->addWidget(DCButton);
    for (QToolButton* b : {MMFirstUpperCaseButton, MMAllUpperCaseButton, ResultsHideListButton, DisplaySingleMMButton,
                           OptionsButton, SearchTextButton, SearchAgainTextButton, FoundWordsButton})
        MMToolbar->addWidget(b);
    LoadResultsButton->setEnabled(true);
    // Saving and showing results make no sense before there are any; a successful search or load
    // turns both buttons on.
    SaveResultsButton->setEnabled(false);
    ResultsHideListButton->setEnabled(false);

    // Buttons of one group exclude each other and may all be up.
    auto group = [](std::initializer_list<QToolButton*> buttons) {
        // The array behind an initializer_list ends with the call, while the lambdas below run at
        // later clicks, so the pointers are copied into a vector that each lambda keeps.
        const std::vector<QToolButton*> all(buttons);
        for (QToolButton* b : all)
            connect(b, &QToolButton::toggled, b, [b, all](bool on) {
                // Releasing the other buttons raises their toggled signal with false; returning
                // here ends that chain and also lets the last pressed button be released.
                if (!on) return;
                for (QToolButton* other : all)
                    if (other != b) other->setChecked(false);
            });
    };
    group({SameParagraphToolBar, SameSentenceToolBar, ExactMatchButton});
    group({MMFirstUpperCaseButton, MMAllUpperCaseButton});

    // The handlers hang on clicked, which setChecked does not raise, so setting buttons from code
    // starts no action. The groups above use toggled, so their exclusion also holds for code. Qt
    // raises toggled before clicked, hence a handler finds the other buttons of its group already
    // released.
    connect(SearchMMtButton, &QToolButton::clicked, this, [this] { SearchMMtButtonClick(); });
    for (QToolButton* b : {MatchesOnAllToolBar, SameParagraphToolBar, SameSentenceToolBar, ExactMatchButton})
        connect(b, &QToolButton::clicked, this, [this] { MatchesOnAllToolBarClick(); });
    connect(SynonymButton, &QToolButton::clicked, this, [this] { SynonymButtonClick(); });
    connect(DCButton, &QToolButton::clicked, this, [this] { DCButtonClick(); });
    for (QToolButton* b : {MMFirstUpperCaseButton, MMAllUpperCaseButton})
        connect(b, &QToolButton::clicked, this, [this] { MMFirstUpperCaseButtonClick(); });
    connect(ResultsHideListButton, &QToolButton::clicked, this, [this](bool on) { ToggleResultList(on); });
    connect(GroupByRemediesToolBar, &QToolButton::clicked, this, [this] { GroupByRemediesToolBarClick(); });
    connect(SaveResultsButton, &QToolButton::clicked, this, [this] { SaveResultsButtonClick(); });
    connect(LoadResultsButton, &QToolButton::clicked, this, [this] { LoadResultsButtonClick(); });
    connect(OptionsButton, &QToolButton::clicked, this, [this] { FHooks.ShowOptions(); });
}

// Brings the stored options onto the buttons. With ExactMatch set, SameSentence is usually set
// too: pressing ExactMatchButton releases SameSentenceToolBar again, and MatchesOnAllToolBarClick
// at the end sets the SameSentence option back to true, so the record survives the round trip.
void TMainMMForm::ShowOptionButtons() {
    const TMMSearchOptions& o = FOptions;
    // In the order of the toolbar: of two buttons of one group the later one wins, as the record allows.
    const std::pair<QToolButton*, bool> states[] = {
        {MatchesOnAllToolBar, o.MatchAllWords},   {SameParagraphToolBar, o.SameParagraph},
        {SameSentenceToolBar, o.SameSentence},    {ExactMatchButton, o.ExactMatch},
        {GroupByRemediesToolBar, o.GroupByRemedies}, {SynonymButton, o.UseSynonyms},
        {MMAllUpperCaseButton, o.AllUpperCase},   {MMFirstUpperCaseButton, o.FirstUpperCase},
        {DisplaySingleMMButton, o.DisplaySingle}};
    for (const auto& [button, down] : states) button->setChecked(down);
    ShowDCButton(o.DiacriticsAvailable);
    DCButton->setChecked(!o.DiacriticsAvailable || o.UseDiacritics);
    FUngrouped = !GroupByRemediesToolBar->isChecked();
    // Also enables or disables the buttons that depend on matching all words. Without a main pack
    // it returns at once and the options stay as they were.
    MatchesOnAllToolBarClick();
}

void TMainMMForm::ShowDCButton(bool shown) {
    if (FDCAction) FDCAction->setVisible(shown);
}

// Reads the matching buttons back into FOptions. Paragraph, sentence and exact matching apply only
// when all words must match, so without that they are released and disabled before they are read.
// Turning match-all off while ExactMatchButton is down thus leaves ExactMatch and SameSentence
// both false.
void TMainMMForm::MatchesOnAllToolBarClick() {
    if (!FPacks.Main) return;
    const bool all = MatchesOnAllToolBar->isChecked();
    for (QToolButton* b : {SameParagraphToolBar, SameSentenceToolBar, ExactMatchButton}) {
        if (!all) b->setChecked(false);
        b->setEnabled(all);
    }
    FOptions.MatchAllWords = all;
    FOptions.SameParagraph = SameParagraphToolBar->isChecked();
    FOptions.GroupByRemedies = GroupByRemediesToolBar->isChecked();
    FOptions.SameSentence = SameSentenceToolBar->isChecked();
    FOptions.ExactMatch = ExactMatchButton->isChecked();
    // An exact phrase lies within one sentence; its own button stays up.
    if (FOptions.ExactMatch) FOptions.SameSentence = true;
}

void TMainMMForm::SynonymButtonClick() { FOptions.UseSynonyms = SynonymButton->isChecked(); }

void TMainMMForm::MMFirstUpperCaseButtonClick() {
    FOptions.FirstUpperCase = MMFirstUpperCaseButton->isChecked();
    FOptions.AllUpperCase = MMAllUpperCaseButton->isChecked();
}

// Switches all packs at once and changes the typed query to fit. Switching off remembers the query
// and puts its folded form into the box; switching on brings the remembered query back only if
// both still fold to the same text, so a query edited in between is kept.
void TMainMMForm::DCButtonClick() {
    const bool on = DCButton->isChecked();
    for (TDatabase* p : FPacks.All()) SetUseDiacritics(*p, on);
    const QString text = SearchComboBox->currentText();
    if (on) {
        // The typed text comes back when the box still holds its folded form.
        if (FoldDiacritics(text) == FoldDiacritics(FQueryWithDiacritics)) SearchComboBox->setEditText(FQueryWithDiacritics);
    } else {
        FQueryWithDiacritics = text;
        SearchComboBox->setEditText(FoldDiacritics(text));
    }
}

// Returns the box's text, selecting the equal history entry if there is one, with case taken into
// account. With wholeText false only the part before the first blank is returned: "fear of death"
// gives "fear", and a text that begins with a blank gives an empty string.
QString TMainMMForm::GetSearchText(bool wholeText) {
    QString text = SearchComboBox->currentText();
    const int i = SearchComboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) {
        SearchComboBox->setCurrentIndex(i);
        text = SearchComboBox->itemText(i);
    }
    if (!wholeText) {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank >= 0) text = text.left(blank);
    }
    return text;
}

void TMainMMForm::SetSearchText(const QString& text) {
    // Leaving the current entry sets the edit line to that of no entry, so it has to come before
    // the new text is set.
    SearchComboBox->setCurrentIndex(-1);
    SearchComboBox->setEditText(text);
}

void TMainMMForm::ReplaceInQuery(const std::string& oldWord, const std::string& newWord) {
    SearchComboBox->setEditText(U(ReplaceQueryWord(cp1250::fromUnicode(SearchComboBox->currentText()), oldWord, newWord)));
}

void TMainMMForm::ShowHistory() {
    // Clearing the list also empties the edit line, so the text being typed is saved here and put
    // back at the end. The blocker keeps the box's signals quiet until the function returns.
    const QString text = SearchComboBox->currentText();
    const QSignalBlocker block(SearchComboBox);
    SearchComboBox->clear();
    SearchComboBox->addItems(FSettings.History);
    SearchComboBox->setCurrentIndex(-1);
    SearchComboBox->setEditText(text);
}

TMainMMForm::~TMainMMForm() {
    // The views outlive this object's members while QWidget tears them down: none may read them then.
    StringGrid1->setModel(nullptr);
    StringGrid1->setItemDelegate(nullptr);
    // Runs in the destructor's body because the session, settings and hooks it uses are members,
    // which are destroyed only after the body.
    SaveAtExit();
    delete FHost;
}

void TMainMMForm::SaveAtExit() {
    if (FHooks.ReadOnlySettings) return;
    const QStringList failed = FSession.Save();
    // One message for every file that could not be written, not one per file.
    if (!failed.isEmpty()) Prompt().Error(MsgFmt(MsgId::MmdSettingsSaveFailed, {failed.join(QStringLiteral(", "))}));
}

void TMainMMForm::Error(const QString& text) {
    if (FHooks.ShowError) FHooks.ShowError(text);
    else Prompt().Error(text);
}

// The first showing fills the tree without selecting anything, so that a remedy asked for by
// ShowRemedy is not overruled; later calls skip that part. ReloadPacks(true) then selects the
// first remedy only if nothing is selected, so showing the window again keeps the remedy being
// read.
void TMainMMForm::FormShow() {
    if (!FShown) {
        FShown = true;
        RunHandOver();
        ReloadPacks(false);
    }
    // Shown for the main window's remedy, the window keeps that remedy rather than the first one.
    if (!FPreparedByRequest) ReloadPacks(true);
    // The remembered rectangle of the browser's slot, else centred on the main window.
    const TWindowRectRec r = FSettings.GetWindowRect(kRectBrowser);
    if (r.Stored()) {
        // For a maximised window only the state is set; the stored size and place are applied in
        // the other branch.
        if (r.Maximized) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            resize(r.Width, r.Height);
            MoveFrameTo(this, QPoint(r.Left, r.Top));
        }
    } else if (QWidget* owner = parentWidget(); owner && !isVisible()) {
        CentreOn(this, owner);
    }
}

// Fills the tree once for each time FSetupPending is set, then brings font, selection and tab
// layout up to date. The tree has to be filled before the first remedy can be looked up in it.
void TMainMMForm::ReloadPacks(bool selectFirst) {
    if (!FPacks.Main) return;
    if (FSetupPending) {
        FSetupPending = false;
        FillRemedyTree();
        UpdateCountLabel();
    }
    ApplyMemoFont(MMMemo);
    if (selectFirst && !RemedyTree->selectionModel()->hasSelection() && !FTree.Nodes.empty()) {
        SelectFirstRemedy();
        RemedyTree->setFocus();
    }
    // 0 is a single row of tabs and 1 several rows; any other value leaves the strip as it is.
    const int style = FSettings.PageControlStyle;
    if (style == 0 || style == 1) MainPageControl->SetMultiRow(style == 1);
}

// Runs at each activation of the window and for each text shown, so it returns early when the font
// already fits; setting it anew would lay out a long text again. A size of 0 or less keeps the
// present point size.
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
    // Each shortcut becomes an action owned by the form. The window context makes it work
    // whichever child has the focus.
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

// toggle() raises toggled but not clicked, so the handler tied to clicked does not run and
// ToggleResultList is called by hand. While the button is disabled there are no results to show
// and the key does nothing.
void TMainMMForm::ToggleResultsByKey() {
    if (!ResultsHideListButton->isEnabled()) return;
    ResultsHideListButton->toggle();
    ToggleResultList(ResultsHideListButton->isChecked());
}

void TMainMMForm::closeEvent(QCloseEvent* e) {
    const bool maximized = isMaximized();
    const QRect normal = NormalFrameGeometry(this);
    // The order is left, maximised, height, width, top. Integers and the flag convert into each
    // other silently, so a swapped pair would still compile. The normal rectangle is stored even
    // when maximised, so leaving that state later has a size to return to.
    FSettings.SetWindowRect(kRectBrowser, normal.left(), maximized, normal.height(), normal.width(), normal.top());
    // The caret goes to the first line shown, so the text opens there again.
    MMMemo->setTextCursor(MMMemo->cursorForPosition(QPoint(0, 0)));
    // Windows of their own, which Qt leaves shown when the browser hides.
    if (FFoundWords) FFoundWords->close();
    if (FPreview) FPreview->close();
    QWidget::closeEvent(e);
}

void TMainMMForm::changeEvent(QEvent* e) {
    // The font setting may have been changed while another window was active, so it is asked for
    // again when this one comes back.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) ApplyMemoFont(MMMemo);
    QWidget::changeEvent(e);
}

// Rebuilds FTree and the items from the packs, the results and the mode, so FResultsShown and
// FResults must be up to date before the call. The selection is lost, and callers that need one
// select again. FBuilding is set first because clearing the model moves the current index, and an
// old item's number would then be looked up in the new FTree.
void TMainMMForm::FillRemedyTree() {
    FBuilding = true;
    FTree = BuildRemedyTree(FPacks, FResultsShown, FResults, FHooks.Catalogue);
    FTreeModel->clear();
    // Holds the latest item at each depth. The nodes come parents before children, so depths 0, 1,
    // 2, 1 put the third item under the second and the fourth under the first again.
    std::vector<QStandardItem*> parents(3, nullptr);
    const QColor grey = WindowsColor(0xC0C0C0);
    for (size_t i = 0; i < FTree.Nodes.size(); ++i) {
        const TMMRemedyNode& n = FTree.Nodes[i];
        auto* item = new QStandardItem(U(ShownNodeText(n)));
        item->setData(static_cast<int>(i), kNodeRole);
        item->setEditable(false);
        item->setDragEnabled(!n.IsGroup());
        const int image = NodeImage(n, FHooks.IsPolychrest);
        item->setIcon(RemedyImageList().Image(image));
        if (image == niPolychrest) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        } else if (n.IsGroup()) {
            item->setForeground(grey);
        }
        // Deeper levels are folded into the third one: a node of depth 3 becomes a child of the
        // latest node of depth 1.
        const int depth = std::min(n.Depth, 2);
        if (depth == 0) FTreeModel->appendRow(item);
        else if (parents[static_cast<size_t>(depth - 1)]) parents[static_cast<size_t>(depth - 1)]->appendRow(item);
        parents[static_cast<size_t>(depth)] = item;
    }
    // Node numbers have a new meaning now, so a node with the same number as the last one must
    // count as a new choice.
    FLastFocusedNode = -1;
    FBuilding = false;
}

// Runs for both the current and the selection signal, so a node already handled is skipped through
// FLastFocusedNode. The first pass of a mouse press only notes the remedy and clears the source;
// the tabs are built in the pass in which the node is selected, so a click loads its text once.
void TMainMMForm::RemedyTreeChange(const QModelIndex& index) {
    if (FBuilding || !index.isValid()) return;
    const int node = index.data(kNodeRole).toInt();
    if (node == FLastFocusedNode || node < 0 || node >= static_cast<int>(FTree.Nodes.size())) return;
    // A mouse press makes the node current before it selects it; the selection then comes back here
    // (the node counts as handled once it is selected).
    const bool selected = RemedyTree->selectionModel()->isSelected(index);
    if (selected) FLastFocusedNode = node;
    ClearCurrentSource();
    const TMMRemedyNode& n = FTree.Nodes[static_cast<size_t>(node)];
    FCurrentRemedy = n.Abbrev;
    // Such a node has no remedy of its own to read, so the tabs and the hit list stay as they
    // were.
    if (n.RemedyId == -1) return;
    // Passing the name leaves the hit list showing, while an empty string makes BuildRemedyTabs
    // hide the list and read the remedy from the selection.
    if (selected) BuildRemedyTabs(GridShown() ? n.Text : std::string());
    // The hit list follows the tree: the remedy's first row, unless the user is in the list.
    if (GridShown() && !StringGrid1->hasFocus() && SelectGridRow(n.Text)) {
        // The selected row names one pack and source; a preview that is open follows to the same
        // record.
        TakeSourceOfRow(CurrentGridRow());
        if (FPreview && FPreview->isVisible()) OpenPreview(CurrentGridRow());
    }
}

namespace {
// Searches the whole tree for the item that carries this node number and returns an invalid index
// when there is none.
QModelIndex IndexOfNode(QStandardItemModel* model, int node) {
    const QModelIndexList found = model->match(model->index(0, 0), kNodeRole, node, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.front();
}
}  // namespace

// Selects and centres a node without running RemedyTreeChange, so the caller has to build the tabs
// itself. FBuilding is a plain flag that ends up false here, not a counter: a caller that still
// needs it set after this call has to set it again.
void TMainMMForm::SelectNode(int node) {
    FBuilding = true;
    const QModelIndex index = IndexOfNode(FTreeModel, node);
    RemedyTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    RemedyTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    FLastFocusedNode = node;
    FBuilding = false;
}

// An abbreviation not in the tree falls back to the first remedy, whose tabs are then built as
// well. True means only that a row was looked for in the hit list: the node was found, the list is
// showing and the user is not in it. It does not tell whether a row matched.
bool TMainMMForm::SelectRemedyByAbbrev(const std::string& abbrev) {
    const int node = FindNodeByAbbrev(FTree, abbrev);
    if (node < 0) {
        SelectFirstRemedy();
        return false;
    }
    SelectNode(node);
    if (!GridShown() || StringGrid1->hasFocus()) return false;
    SelectGridRow(FTree.Nodes[static_cast<size_t>(node)].Text);
    return true;
}

// The row's source is taken before the tabs are built, because building them with an empty name
// hides the hit list and GridShown would then be false. Without any remedy in the tree only the
// current source is cleared.
void TMainMMForm::SelectFirstRemedy() {
    const int node = FirstRemedyNode(FTree);
    ClearCurrentSource();
    if (node < 0) return;
    const TMMRemedyNode& n = FTree.Nodes[static_cast<size_t>(node)];
    FCurrentRemedy = n.Abbrev;
    SelectNode(node);
    if (GridShown() && SelectGridRow(n.Text)) TakeSourceOfRow(CurrentGridRow());
    BuildRemedyTabs({});
}

void TMainMMForm::ClearCurrentSource() {
    FCurrentShortName.clear();
    FCurrentTitle.clear();
    // -2 means "no pack", the value SelectGridRow and BuildRemedyTabs compare with; -1 in the next
    // line means "no source".
    FCurrentPack = -2;
    FCurrentSource = -1;
}

// isHidden reports only an explicit hide, so the answer is also right while the window itself is
// not shown yet. A matrix of one row has nothing but the headings and counts as no list.
bool TMainMMForm::GridShown() const { return !StringGrid1->isHidden() && FVisible.RowCount() > 1; }

// Finds the first row of a remedy, or with a pack index other than -2 the row of exactly that pack
// and source. Matrix row 1 is view row 0, hence the row - 1. Without a match the current row stays
// and false is returned.
bool TMainMMForm::SelectGridRow(const std::string& remedy, int packIndex, int sourceId) {
    for (int row = 1; row < FVisible.RowCount(); ++row) {
        if (FVisible.Cells(0, row) != remedy) continue;
        if (packIndex != -2 && (FindGroupRow(FVisible, FUngrouped, row) != packIndex ||
                                FindSourceOfRow(FVisible, FUngrouped, row) != sourceId))
            continue;
        FBuilding = true;
        StringGrid1->selectRow(row - 1);
        FBuilding = false;
        return true;
    }
    return false;
}

// Rebuilds the tab strip for one remedy and opens the first tab. An empty name takes the first
// selected node of the tree; a given name also moves the tree to it, unless the user is in the
// tree. If that name is not in the tree, SelectFirstRemedy calls this method again with an empty
// name, which cannot recurse further, and then the outer call goes on with its own name.
void TMainMMForm::BuildRemedyTabs(const std::string& abbrev) {
    if (!FPacks.Main) return;
    TWaitCursor busy;
    MMMemo->clear();
    ApplyMemoFont(MMMemo);
    std::string remedy = abbrev;
    if (remedy.empty()) {
        StringGrid1->hide();
        const QModelIndexList sel = RemedyTree->selectionModel()->selectedIndexes();
        const int node = sel.isEmpty() ? -1 : sel.front().data(kNodeRole).toInt();
        if (node >= 0 && node < static_cast<int>(FTree.Nodes.size())) remedy = FTree.Nodes[static_cast<size_t>(node)].Text;
        // Without a remedy to read (the hits are all in additional texts) the hit list still shows;
        // outside results mode the tabs stay as they are.
        if (remedy.empty() && !FResultsShown) return;
    } else if (!RemedyTree->hasFocus()) {
        SelectRemedyByAbbrev(remedy);
    }
    FTabs = BuildTabList(FPacks, remedy, FResultsShown, FResults);
    // Removing and adding tabs changes the current tab several times. With the handler muted, the
    // content is loaded once, by the direct call below.
    FBuilding = true;
    while (MainPageControl->count() > 0) MainPageControl->removeTab(0);
    for (const TMMTab& t : FTabs) {
        const int i = MainPageControl->addTab(U(t.Caption));
        if (t.Tag > 0) MainPageControl->setTabTextColor(i, WindowsColor(t.Tag));
    }
    MainPageControl->setCurrentIndex(FTabs.empty() ? -1 : 0);
    FBuilding = false;
    if (!FTabs.empty()) MainPageControlChange();
    UpdateMMInfoLabel();
    // The row of the current source stays the current row of the hit list.
    if (FUngrouped && FCurrentPack != -2 && FCurrentSource >= 0) SelectGridRow(remedy, FCurrentPack, FCurrentSource);
}

// Shows what the current tab stands for; FTabs and the strip must have the same order, as the
// tab's index looks up its entry. For the hit list the text search is switched off, for it works
// on MMMemo.
void TMainMMForm::MainPageControlChange() {
    const int i = MainPageControl->currentIndex();
    if (i < 0 || i >= static_cast<int>(FTabs.size())) return;
    const TMMTab& tab = FTabs[static_cast<size_t>(i)];
    if (tab.HitList) {
        MMMemo->hide();
        StringGrid1->show();
        SearchTextButton->setEnabled(false);
        SearchAgainTextButton->setEnabled(false);
        UpdateMMInfoLabel();
        return;
    }
    StringGrid1->hide();
    MMMemo->show();
    SearchTextButton->setEnabled(true);
    SearchAgainTextButton->setEnabled(true);
    ApplyMemoFont(MMMemo);
    TWaitCursor busy;
    TDatabase* pack = FPacks.Pack(tab.PackIndex);
    try {
        if (pack) {
            const std::string text = pack->GetText(tab.PackAbbrev, tab.SourceId);
            RenderText(*pack, text, MMMemo, tab.SourceId, pack->GetRemedyId(tab.PackAbbrev));
            // The search's words are marked only while results are shown, so the same text read
            // outside results mode stays unmarked.
            if (FResultsShown && !FState.FoundWords.empty()) MarkHits(tab);
        }
    } catch (const std::exception& e) {
        // If reading or rendering fails, the half-filled text is removed; the label and the find
        // text are still updated for this tab.
        MMMemo->clear();
        Error(QString::fromUtf8(e.what()));
    }
    MMMemo->moveCursor(QTextCursor::Start);
    UpdateMMInfoLabel();
    // The text's search starts with the query's first word.
    FindDialog->SetFindText(GetSearchText(false));
}

void TMainMMForm::MarkHits(const TMMTab& tab) {
    MarkHitsIn(MMMemo, cp1250::toUpper(tab.PackAbbrev), 0, tab.PackIndex, tab.SourceId);
}

// Loads the shared parser with the words and query options of the last search, runs it over the
// plain text and marks its hits in the document. User input is held back while events are
// processed, so a click cannot change the tab halfway.
void TMainMMForm::MarkHitsIn(QTextEdit* memo, const std::string& remedyUpper, int variant, int packIndex, int sourceId) {
    // The text shown so far is painted before a long one is parsed and marked.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    FParser.Reset();
    FParser.SetWords(FState.FoundWords);
    FParser.ResultExact = FOptions.ExactResults;
    FParser.ResultFolded = FOptions.QueryFolded;
    FParser.QueryText = FOptions.QueryText;
    // So high that marking a text does not stop at a number of hits.
    FParser.FMaxHits = 1000000;
    FParser.FStep = memo->document()->blockCount();
    FParser.Parse(memo->toPlainText(), remedyUpper, variant, packIndex, sourceId);
    MarkParserHits(memo->document(), FParser);
    // FParser is kept between calls, so the step that was raised to this document's line count is
    // set back.
    FParser.FStep = 80;
}

// Writes the current node, the source's title and its short name as "remedy : title - short name".
// The hit list has a fixed caption, and without tabs the label is empty.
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

// Outside a search the two search labels serve for the counts of remedies and sources. With
// nothing to count they keep their text.
void TMainMMForm::UpdateCountLabel() {
    if (FTree.RemedyCount <= 0 || FTree.UsedSourceCount <= 0) return;
    SearchInfoLabel->setText(RemedyCountText(FTree.RemedyCount));
    SearchTimeLabel->setText(SourceCountText(FTree.UsedSourceCount));
}

// Reads the indexes that are not ready yet, so only the first search waits for them. A pack whose
// reading failed is not tried again.
void TMainMMForm::InitIndexes() {
    std::vector<TDatabase*> waiting;
    for (TDatabase* p : FPacks.All())
        if (!p->IndexReady() && !p->InitFailed()) waiting.push_back(p);
    if (waiting.empty()) return;
    TWaitCursor busy;
    for (TDatabase* p : waiting)
        p->InitIndex([this](int percent, const QString& label) {
            MMInfoLabel->setText(label);
            // An empty label hides the progress bar. User input is held back below, so a second
            // search cannot be started from inside this loop.
            LoadProgressBar->setVisible(!label.isEmpty());
            LoadProgressBar->setValue(percent);
            // The progress is painted while the files are read.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
}

void TMainMMForm::LeaveSingleMode() {
    // setChecked raises no clicked signal, so the option and the button are each set here to keep
    // them equal.
    FOptions.DisplaySingle = false;
    DisplaySingleMMButton->setChecked(false);
}

void TMainMMForm::FillResultGrid() {
    // Fills the grouped and the ungrouped grid together. The list on screen reads FVisible, so it
    // changes only when ShowResultGrid is called afterwards.
    FillResultGrids(FPacks, FResults, FSortColumn, FSortAscending, FGrids);
    FillRemedyTree();
    if (FResults.empty()) UpdateCountLabel();
}

// Cleans the query, prepares the indexes, runs the search and rebuilds the list, the tree and the
// tabs from its outcome. The query is read from the box again for each step, because the step
// before may have rewritten it.
void TMainMMForm::SearchMMtButtonClick() {
    // The query as searched: cleaned first (the history keeps it so), then in the case buttons' form.
    if (!SearchComboBox->currentText().isEmpty())
        SearchComboBox->setEditText(U(CleanBrowserQuery(cp1250::fromUnicode(SearchComboBox->currentText()))));
    FindDialog->SetFindText(GetSearchText(true));
    InitIndexes();
    if (!FPacks.Main) return;
    UpdateDiacriticsAvailable(FPacks.All());
    ShowDCButton(FOptions.DiacriticsAvailable);
    DCButton->setChecked(FOptions.DiacriticsAvailable && FOptions.UseDiacritics);
    if (FHooks.AddToSearchHistory) FHooks.AddToSearchHistory(SearchComboBox->currentText());
    SearchTimeLabel->setText(Msg(MsgId::MMSearching));
    SearchInfoLabel->clear();
    // The search keeps the event loop busy, so the labels are painted at once instead of at the
    // next event.
    SearchTimeLabel->repaint();
    SearchInfoLabel->repaint();
    const std::string typed = cp1250::fromUnicode(SearchComboBox->currentText());
    // The text in capitals takes precedence when both case options are set.
    if (FOptions.AllUpperCase) SearchComboBox->setEditText(U(ApplyQueryCase(TQueryCase::AllUpper, typed)));
    else if (FOptions.FirstUpperCase) SearchComboBox->setEditText(U(ApplyQueryCase(TQueryCase::FirstUpper, typed)));
    FState.QueryData = FHooks.QueryData ? FHooks.QueryData() : nullptr;
    // What the parser kept belongs to the words of the search before.
    FParser.ClearCache();
    TSearchOutcome out;
    bool failed = false;
    {
        TWaitCursor busy;
        try {
            out = RunSearch(FPacks, FState, cp1250::fromUnicode(SearchComboBox->currentText()), FResults);
        } catch (const std::exception& e) {
            failed = true;
            // A search that broke off may leave part of its results behind; they are dropped so
            // that they are not taken for a complete list.
            FResults.clear();
            FState.CountText.clear();
            Error(QString::fromUtf8(e.what()));
        }
    }
    ResultsHideListButton->setEnabled(out.Found);
    ResultsHideListButton->setChecked(out.Found);
    SaveResultsButton->setEnabled(out.Found);
    // Has to be set before FillResultGrid, since the tree is built from this flag and the results.
    FResultsShown = out.Found;
    if (out.Found) LeaveSingleMode();
    // The count of the hits stays in the status line; without hits the tree's counts replace it.
    SearchTimeLabel->setText(FState.CountText);
    FillResultGrid();
    ShowResultGrid();
    SearchInfoLabel->setText(SearchTimeText(out.Days));
    ResultsReplaced();
    // A search that failed was told as such; it did not find nothing.
    if (!out.Found && !failed) {
        if (FHooks.ShowInfo) FHooks.ShowInfo(Msg(MsgId::MMNothingFound));
        else Prompt().Information(Msg(MsgId::MMNothingFound));
    }
    ShowNewResults();
}

void TMainMMForm::ShowNewResults() {
    // New results come with their list in front (the tabs built next start with it), so the remedy
    // selected now finds its row.
    if (FResultsShown) {
        MMMemo->hide();
        StringGrid1->show();
    }
    bool rowOfRemedy = false;
    if (!FTree.Nodes.empty()) {
        SelectRemedyByAbbrev(FCurrentRemedy);
        // The old row number names another record in the new list: the row follows the remedy now
        // selected, also while the list holds the focus (a search or a load from the toolbar's buttons).
        // Building the tabs then moves it to the current source's row when that has one.
        const QModelIndex current = RemedyTree->currentIndex();
        const int node = current.isValid() ? current.data(kNodeRole).toInt() : -1;
        if (GridShown() && node >= 0 && node < static_cast<int>(FTree.Nodes.size()))
            rowOfRemedy = SelectGridRow(FTree.Nodes[static_cast<size_t>(node)].Text);
        // The empty name hides the list for a moment; in results mode the first tab is the hit
        // list, and opening it shows the list again, so GridShown below gives the right answer.
        BuildRemedyTabs({});
    } else if (FResultsShown) {
        // An empty list (a file without hits of the main pack): the hit-list tab alone, so no tab of
        // the remedy read before stays in front of it.
        ClearCurrentSource();
        BuildRemedyTabs({});
    }
    // The focus goes to the list only now, because SelectRemedyByAbbrev does not move the row of a
    // list that has the focus.
    if (FResultsShown) StringGrid1->setFocus();
    // Without a remedy of the tree in the list (it holds only additional texts) no row is current: the
    // old row number, or the first row a list takes when it gets the focus, names a record nothing else
    // shows. Set through the view, the empty current index also stays when the list gets the focus again.
    if (!rowOfRemedy && GridShown()) {
        FBuilding = true;
        StringGrid1->setCurrentIndex(QModelIndex());
        StringGrid1->clearSelection();
        FBuilding = false;
    }
}

// Copies the grid of the present layout into FVisible and tells the view. The row is read first
// because a reset clears the current index, and FBuilding mutes the handlers until the row is set
// again.
void TMainMMForm::ShowResultGrid() {
    const int row = CurrentGridRow();
    FBuilding = true;
    FGridModel->BeginReset();
    FVisible = VisibleGrid(FGrids, FUngrouped);
    FGridModel->EndReset();
    // One width for each column shown, so a layout with a fourth column would need a fourth entry
    // here.
    const int widths[] = {170, FUngrouped ? 150 : 100, 320};
    for (int c = 0; c < ShownColumns(FUngrouped); ++c) StringGrid1->setColumnWidth(c, widths[c]);
    StringGrid1->horizontalHeader()->viewport()->update();  // the sort arrow
    // The current row keeps its number (the record there may be another one now).
    if (row >= 1 && FVisible.RowCount() > 1) StringGrid1->selectRow(std::min(row, FVisible.RowCount() - 1) - 1);
    FBuilding = false;
}

void TMainMMForm::SortList(int column) {
    if (column == FSortColumn) FSortAscending = !FSortAscending;
    else {
        FSortColumn = column;
        FSortAscending = true;
    }
    // Both grids are sorted, so changing the layout needs no sorting. A column has another meaning
    // in the other layout: a click on the grouped list's count, column 1, sorts the grouped grid
    // by 1 and the ungrouped one by the remedy, column 0. The grouped grid has no column 2, so
    // from there on it also falls back to 0.
    SortResultGrid(FGrids.Ungrouped, FUngrouped ? FSortColumn : 0, FSortAscending);
    SortResultGrid(FGrids.Grouped, FSortColumn >= 2 ? 0 : FSortColumn, FSortAscending);
    ShowResultGrid();
}

// Switches between the results and the whole tree without losing FResults. Asked to show an empty
// list, it stays off and the button is set back to match. The tree is rebuilt for the new mode, so
// the remedy is selected again before the tabs are built from the selection.
void TMainMMForm::ToggleResultList(bool on) {
    TWaitCursor busy;
    if (on && FOptions.DisplaySingle) LeaveSingleMode();
    FResultsShown = on && !FResults.empty();
    ResultsHideListButton->setChecked(FResultsShown);
    FillRemedyTree();
    UpdateCountLabel();
    MMMemo->clear();
    SelectRemedyByAbbrev(FCurrentRemedy);
    BuildRemedyTabs({});
    SaveResultsButton->setEnabled(FResultsShown);
}

void TMainMMForm::GroupByRemediesToolBarClick() {
    if (!FPacks.Main) return;
    FTypeAhead.clear();
    FOptions.GroupByRemedies = GroupByRemediesToolBar->isChecked();
    // The layout follows the button also without results, so the next list is made as the button shows.
    FUngrouped = !FOptions.GroupByRemedies;
    // The grouped list has no third column, so a sort by it is changed to the remedy column.
    if (!FUngrouped && FSortColumn >= 2) FSortColumn = 0;
    ShowResultGrid();
    if (FResults.empty()) return;
    // As after a header click: the kept row gives the remedy and the source.
    const int row = CurrentGridRow();
    if (row >= 1 && row < FVisible.RowCount()) FCurrentRemedy = FVisible.Cells(0, row);
    TakeSourceOfRow(row);
}

// Removes the row's hits from the results and from the packs' containers: the whole remedy in the
// grouped list, one pack's source in the ungrouped one. The latter is taken from FCurrentPack and
// FCurrentSource, which must belong to the current row.
void TMainMMForm::DeleteResult() {
    const int row = StringGrid1->currentIndex().row() + 1;
    if (row < 1 || row >= FVisible.RowCount()) return;
    // A copy is needed, since the matrix it comes from is replaced further down while the name is
    // still in use.
    const std::string remedy = FVisible.Cells(0, row);
    if (!mm::DeleteResult(FResults, remedy, !FUngrouped, FCurrentPack, FCurrentSource)) return;
    DeleteContainerHits(FPacks, remedy, !FUngrouped, FCurrentPack, FCurrentSource);
    // Marked texts and parsed hits kept from before would still contain the hits just deleted.
    for (TDatabase* p : FPacks.All()) p->ClearMarkedTextCache();
    FParser.ClearCache();
    FillResultGrid();
    ShowResultGrid();
    if (FTree.Nodes.empty()) {
        DropResults();
        return;
    }
    // The next record has moved up to the deleted one's number. After deleting row 4 of 4 the
    // matrix has 4 rows with the headings, so min(4, 3) selects the new last row 3.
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
        // The file's query comes into the box through the search host.
        loaded = LoadResults(*FPacks.Main, FState, FResults);
    }
    if (!loaded) return;  // the list, found words and options stay as they were
    ResultsReplaced();
    ResultsHideListButton->setEnabled(true);
    ResultsHideListButton->setChecked(true);
    SaveResultsButton->setEnabled(true);
    // As after a search, the flag comes before FillResultGrid, which builds the tree from it.
    FResultsShown = true;
    LeaveSingleMode();
    for (TDatabase* p : FPacks.All()) p->ClearMarkedTextCache();
    FParser.ClearCache();
    SearchTimeLabel->setText(FState.CountText);
    FillResultGrid();
    ShowResultGrid();
    ShowNewResults();
}

// A remedy asked for by the main window is shown among all remedies of all used sources.
void TMainMMForm::LeaveResultsAndSingleMode() {
    if (!FResultsShown && !FOptions.DisplaySingle) return;
    // FResults is kept, so the results button can bring the list back. Rebuilding the tree drops
    // the selection, so a caller that shows a remedy has to select it afterwards.
    FResultsShown = false;
    LeaveSingleMode();
    ResultsHideListButton->setChecked(false);
    FillRemedyTree();
    UpdateCountLabel();
}

// Leaves results and single mode even when the answer is no. The main pack is asked by catalogue
// number first; if it has no text, the packs are asked by abbreviation, taken from the catalogue
// hook when there is one.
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
        // Set before FormShow, which would otherwise select the first remedy and load its texts
        // just before the requested one.
        if (!FShown) FPreparedByRequest = true;
        FormShow();
    }
    const int node = FindNodeByCatalogueId(FTree, remedyId);
    // A remedy the tree does not hold leaves the selection and the tabs unchanged.
    if (node < 0) return;
    FCurrentRemedy = FTree.Nodes[static_cast<size_t>(node)].Abbrev;
    SelectRemedyByAbbrev(FCurrentRemedy);
    // The empty name makes it read the node just selected.
    BuildRemedyTabs({});
}

// Returns the catalogue numbers of the selected nodes in the selection's order. Nodes that give a
// negative number are left out, so the list may be empty although something is selected.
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

// Returning true swallows the event. The tab strip and the hit list get theirs before the key
// test, because they also deal with events that are not key presses.
bool TMainMMForm::eventFilter(QObject* watched, QEvent* e) {
    // The constructor installs the filter on the tree before the tab strip and the hit list are
    // made, so events may arrive while these pointers are still null.
    if (MainPageControl) FollowMouseForTabs(watched, e);
    if (StringGrid1 && (watched == StringGrid1 || watched == StringGrid1->viewport()) && HitListEvent(watched, e)) return true;
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (watched == RemedyTree && key->matches(QKeySequence::Copy)) {
        std::vector<const TMMRemedyNode*> nodes;
        for (const QModelIndex& i : RemedyTree->selectionModel()->selectedIndexes()) {
            const int node = i.data(kNodeRole).toInt();
            // These pointers lead into FTree.Nodes and hold only until the tree is rebuilt, so
            // they are used up within this call.
            if (node >= 0 && node < static_cast<int>(FTree.Nodes.size())) nodes.push_back(&FTree.Nodes[static_cast<size_t>(node)]);
        }
        QApplication::clipboard()->setText(U(CopyRemedyList(nodes)));
        return true;
    }
    if (watched == MMMemo && key->matches(QKeySequence::Copy)) {
        // Exactly 1000 characters may still be copied; 1001 bring the message, and the swallowed
        // key leaves the clipboard as it was.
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
        // Arrow and page keys carry no text and pass on to scroll the view, while a letter or a
        // space carries text and is swallowed. Keys with Ctrl or Alt pass, so a copy within the
        // limit is done by the text view itself.
        if (!command && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace || !key->text().isEmpty()))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace galv::mm
