/*
 * Builds the main window and keeps its menus, toolbars, pages and settings in step with one shared
 * workspace, ws_. The constructor makes the engines and widgets, then FormCreate opens the
 * databases, loads remedies and settings and opens the default repertory. The first showing
 * decides about crash recovery, and work that has to wait for the event loop is queued through
 * PostDeferred. Commands find their actions by object name and pass the work on to FDesktops,
 * SearchPanel, FEvaluation and FBrowse. Closing asks about unsaved work and writes the settings;
 * the destructor closes the databases and removes the autosave file.
 */
#include "workspace/windows/mainform.h"

#include <QFileInfo>
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "storage/base/inifile.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/formfont.h"
#include "storage/gui/plaintext.h"
#include "storage/gui/windowplace.h"
#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_workspace.h"
#include "workspace/core/settings.h"
#include "workspace/desktop/caseautosave.h"
#include "workspace/desktop/desktops.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/search/wordsearch.h"
#include "workspace/windows/maintenance_menu.h"
#include "workspace/windows/repeditform.h"
#include "toolkit/application.h"
#include "workspace/windows/browse_wiring.h"
#include "workspace/windows/desktop_model.h"
#include "workspace/windows/desktop_panel.h"
#include "workspace/windows/evaluation_view.h"
#include "workspace/windows/grid_views.h"
#include "toolkit/filedialog.h"
#include "toolkit/elidedlabel.h"
#include "workspace/windows/gridexport_commands.h"
#include "toolkit/icons.h"
#include "workspace/windows/search_panel.h"
#include "workspace/windows/familyform.h"
#include "workspace/windows/materiaform.h"
#include "toolkit/prompt.h"
#include "workspace/windows/remedyform.h"
#include "toolkit/shell.h"
#include "workspace/windows/symremform.h"
#include "toolkit/tipform.h"
#include "toolkit/toolbarlayout.h"
#include "toolkit/waitcursor.h"

namespace galv {

const char* const TMainForm::kWebPage = "index.html";

namespace {
// Made at its first use, so it is ready whenever SetMainFormWings is called. The wings have to be
// installed before the window is constructed, because the constructor takes them over and its
// FormCreate already calls two of them. A wing left empty switches its feature off: the callers
// test each function before they call it.
TMainFormWings& installedWings() {
    static TMainFormWings wings;
    return wings;
}

const QString kSettingsFile = QStringLiteral("galv.cfg");
const QString kAutoSaveFile = QStringLiteral("temp.gvc");
const QString kDictionaryFile = QStringLiteral("dict.db3");

// The autosave interval; tests of the crash recovery shorten it through the environment.
int SaveInterval() {
    // ok stays false when the variable is unset or not a whole number. "250" gives 250 ms, while
    // "abc", "0" and "-5" fall back to the default interval.
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("GALV_AUTOSAVE_MS", &ok);
    return ok && ms > 0 ? ms : TCaseAutosave::kDefaultInterval;
}

// For captions with Slovak letters, which stand in the source as UTF-8. Object names are plain
// ASCII and go through fromLatin1 instead.
QString u(const char* text) { return QString::fromUtf8(text); }

// Help menu: item, caption, page of the Help folder, shown at start.
struct THelpItem {
    // Object name of the action. CreateMenus sets it, and AssignCommandImages and FormCreate find
    // the item by it again, so it has to be unique within the window.
    const char* name;
    const char* caption;
    // File name below the Help folder; OpenHelpPage puts the folder in front.
    const char* page;
    // False hides the item in FormCreate. Its action is still created and connected.
    bool visible;
};
// The number in the object name and the number in the caption are independent, because hidden
// entries take object names but no visible place: Tutorial16MenuItem is shown as "Video 9". The
// order of the rows is the order in the menu.
constexpr THelpItem kHelpItems[] = {
    {"Tutorial1MenuItem", "Video 1 - vyhľadávanie", "video3.htm", true},
    {"Tutorial2MenuItem", "Video 2 - základy práce", "video5.htm", true},
    {"Tutorial3MenuItem", "Video 3 - Materia Medica prehliadač", "video7.htm", true},
    {"Tutorial4MenuItem", "Video 4 - pracovné plochy", "video8.htm", true},
    {"Tutorial5MenuItem", "Video 5 - vyhodnotenie symptómov", "video4.htm", true},
    {"Tutorial6MenuItem", "Video 6 - strom repertória", "video2.htm", true},
    {"Tutorial7MenuItem", "Video 7 - syntetická Materia medica", "video1.htm", true},
    {"Tutorial8MenuItem", "Video 8 - skupiny liekov", "video6.htm", true},
    {"Tutorial9MenuItem", "Video 9", "video8.htm", false},
    {"Tutorial10MenuItem", "Video 10", "video9.htm", false},
    {"Tutorial11MenuItem", "Video 11", "video10.htm", false},
    {"Tutorial12MenuItem", "Video 12", "video11.htm", false},
    {"Tutorial13MenuItem", "Video 13", "video12.htm", false},
    {"Tutorial14MenuItem", "Video 14", "video14.htm", false},
    {"Tutorial15MenuItem", "Video 15", "video15.htm", false},
    {"Tutorial16MenuItem", "Video 9 - správa údajov o pacientoch (SUP)", "pms001.html", true},
    {"Tutorial17MenuItem", "Video 10 - SUP vkladanie diagnózy", "pms002.html", true},
    {"Tutorial18MenuItem", "Video 11 - SUP vkladanie liečby", "pms003.html", true},
    {"Tutorial19MenuItem", "Video 12 - SUP výstupy", "pms004.html", true},
    {"Tutorial20MenuItem", "Video 13 - SUP vyhľadávanie", "pms005.html", true},
    {"Tutorial21MenuItem", "Video 14 - Materia Medika editor", "mmeditor01.html", true},
    {"Tutorial22MenuItem", "Video - Editors", "editors.html", true},
};
// The images of the toolbar buttons and menu items. Buttons whose design gives a caption ("S", "ô",
// "Tt", "TT", "=", "Search Wordnet") keep it and have no image; the others show only their image,
// with their hint as the tooltip.
struct TCommandImage {
    // Has to equal the object name of the action letter for letter. A row that matches nothing is
    // passed over silently, so a misspelt name shows up only as a missing image.
    const char* name;
    TIcon icon;
};
// A command that is both a button and a menu item has two rows, since these are two separate
// actions: OpenButton and Otvori1 both carry the Open image.
constexpr TCommandImage kCommandImages[] = {
    // Toolbar buttons.
    {"NewToolbarButton", TIcon::New}, {"OpenButton", TIcon::Open}, {"SaveButton", TIcon::Save},
    {"BackButton", TIcon::Back}, {"ForwardButton", TIcon::Forward},
    {"SortNameButton", TIcon::SortRemedyName}, {"SortGradeButton", TIcon::SortRemedyGrade},
    {"RSortNameButton", TIcon::SortRubricName}, {"RSortWeightButton", TIcon::SortRubricWeight},
    {"ShowHideRepRemButton", TIcon::TreeRemedies},
    {"ReportButton", TIcon::Evaluate}, {"WeightButton", TIcon::GradeWeights},
    {"FilterPolyButton", TIcon::FilterPolychrests}, {"PowerSmallRemButton", TIcon::Compensated},
    {"AutoWeightsButton", TIcon::AutoWeights},
    {"AddDesktopButton", TIcon::DesktopAdd}, {"AddCustomSymptomButton", TIcon::RubricCustom},
    {"FilterButton", TIcon::FilterPositive}, {"NegativeButton", TIcon::FilterNegative},
    {"GroupButton", TIcon::Group}, {"UngroupButton", TIcon::Ungroup},
    {"AssignAutoWeightButton", TIcon::AutoWeight}, {"RenameButton", TIcon::Rename},
    {"ChangeValButton", TIcon::Weight}, {"DeleteButton", TIcon::Delete},
    {"RemedyListButton", TIcon::RemedyList}, {"RemGroupsButton", TIcon::Families},
    {"SymRemButton", TIcon::RubricRemedies}, {"MMButton", TIcon::MateriaSynthetic},
    {"AuthorsMMButton", TIcon::MateriaMedica}, {"PatientManagementButton", TIcon::Patients},
    {"EditRepButton", TIcon::Editors},
    // Menu items.
    {"Nov1", TIcon::New}, {"Otvori1", TIcon::Open}, {"Uloi1", TIcon::Save}, {"Uloiako1", TIcon::SaveAs},
    {"ImportCustRemMenuitem", TIcon::Import}, {"Koniec1", TIcon::Exit},
    {"DisplayRemedyListMenu", TIcon::RemedyList}, {"Zobraziskupinyliekov1", TIcon::Families},
    {"Zobraziliekyksymptmom1", TIcon::RubricRemedies}, {"GoBackMenuItem", TIcon::Back},
    {"GoForwardMenuItem", TIcon::Forward}, {"MMBrowserMenu", TIcon::MateriaMedica},
    {"PatientManagementMenuItem", TIcon::Patients}, {"EditorsMenuItem", TIcon::Editors},
    {"MateriaMedica1", TIcon::MateriaSynthetic},
    {"Nastavenie1", TIcon::Options}, {"EvaluateCurrentDesktopMenuItem", TIcon::Evaluate},
    {"Pomoc1", TIcon::Help}, {"Zobrazitipy1", TIcon::Tips}, {"GalvorineWebMenuItem", TIcon::Web},
    {"Oprogram1", TIcon::Info},
};

// Has to run after the menus, toolbars and pages are made, because findChild sees only the actions
// that exist at that moment.
void AssignCommandImages(QWidget& form) {
    for (const TCommandImage& c : kCommandImages) {
        auto* a = form.findChild<QAction*>(QString::fromLatin1(c.name));
        if (!a) continue;  // the WordNet controls are gone without dict.db3
        a->setIcon(TIcons::Icon(c.icon));
        // A toolbar button known by its image is named by its hint wherever its text shows.
        const QList<QObject*> users = a->associatedObjects();
        // For example, OpenButton changes its text from "Otvoriť" to its hint "Otvoriť súbor".
        // Otvori1 is on no toolbar and keeps its menu caption.
        if (std::any_of(users.begin(), users.end(), [](QObject* o) { return qobject_cast<QToolBar*>(o); }))
            a->setText(a->toolTip());
    }
    // The video items share one image, so they are taken from their own table and need no rows in
    // kCommandImages.
    for (const THelpItem& h : kHelpItems)
        if (auto* a = form.findChild<QAction*>(QString::fromLatin1(h.name))) a->setIcon(TIcons::Icon(TIcon::Video));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

void SetMainFormWings(TMainFormWings wings) { installedWings() = std::move(wings); }

// The order of creation follows the dependencies: the desktops need the desktop repertory, the
// autosave needs the desktops, and CreateComponents needs the autosave's timer, the desktops and
// the search engine. FormCreate comes last, since it works on finished widgets.
TMainForm::TMainForm(const QString& appFolder, QWidget* parent) : QMainWindow(parent), wings_(installedWings()) {
    ws_.AppFolder = appFolder;
    FDesktopRepertory = std::make_unique<TWorkspaceDesktopRepertory>(ws_);
    // The desktops work with the workspace's own case name and modified flag. AskSaveCase relies
    // on this when it reads FCaseModified after a save to learn whether the save went through.
    FDesktops = std::make_unique<TDesktops>(*FDesktopRepertory, ws_.FGeneralInfo, ws_.FCaseFileName, ws_.FCaseModified);
    FDesktops->AppFolder = appFolder;
    FAutosave = std::make_unique<TCaseAutosave>(*FDesktops, SaveInterval());
    // The start-up's modal windows (a message, the tips) run the event loop before the window is
    // shown: no autosave may write temp.gvc before the recovery check has looked at it.
    FAutosave->Hold();
    FSearchEngine = std::make_unique<TWordSearchEngine>();
    FEvaluation = std::make_unique<TEvaluationRunner>(ws_);
    CreateComponents();
    {
        // Built after CreateComponents, because it needs the result grid and the Nastroje menu
        // that were made there. The callbacks let the maintenance commands tell the search panel
        // when the search index is freed and when it is loaded again, and have the repertory tree
        // refilled.
        TMaintenanceMenu::TViews v;
        v.ResultGrid = ReportGrid;
        v.CheckRepertoryOpen = [this] { return CheckRepertoryOpen(); };
        v.SearchIndexFreeing = [this] { SearchPanel->RepertoryClosing(); };
        v.SearchIndexLoaded = [this] { SearchPanel->RepertoryOpened(); };
        v.ReloadRepTree = [this] { ReloadRepTree(); };
        new TMaintenanceMenu(ws_, NastrojeMenuItem, std::move(v), this);
    }
    // The structure editors; afterwards the workspace takes up what they changed.
    for (const char* name : {"EditorsMenuItem", "EditRepButton"}) {
        // CreateMenus and CreateToolbars made both actions disabled. They are switched on here,
        // together with the one handler they share.
        QAction* a = act(name);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] {
            Guarded([this] {
                {
                    // The inner block destroys the editor window before the workspace starts to
                    // reload what was edited in it.
                    TRepEditForm form(ws_.AppFolder, this);
                    form.exec();
                }
                TWaitCursor wait;
                TRefreshHooks h;
                h.RemediesReloaded = [this] { RefillRemedyViews(); };
                h.ReloadFamilies = [this] { BuildFamilies(); };
                // Reopening frees the desktops: a modified case is offered for saving first, as the
                // repertory menu does, once per close of the editors. Kept, the repertory is reopened
                // at the next chance. A structure that is not the open repertory leaves the open one,
                // and its name in the status bar, alone.
                enum class TCaseQuestion { NotAsked, MayGo, Kept } question = TCaseQuestion::NotAsked;
                // question is captured by reference and so remembers the answer while
                // RefreshChangedStructures may call this hook several times. That is sound because
                // the variable lives until that call returns. False reports that the repertory was
                // not reopened; true covers both a finished reopening and a structure that is not
                // the open repertory.
                h.ReopenCurrentRepertory = [this, &question](int repId) {
                    if (!IsCurrentRepertory(ws_, repId)) return true;
                    if (question == TCaseQuestion::NotAsked) {
                        const TQuestionCursor normal;  // also over the save dialog that Yes may open
                        // Yes with a completed save, or No, gives MayGo. Cancel gives Kept, and so
                        // does Yes followed by a cancelled save dialog.
                        question = AskSaveCase() ? TCaseQuestion::MayGo : TCaseQuestion::Kept;
                    }
                    if (question == TCaseQuestion::Kept) return false;
                    // The free function of the same name does the reopening; its result goes
                    // through the same path as a normal opening, so the buttons and the status bar
                    // follow the edited repertory.
                    ApplyRepertoryResult(ReopenCurrentRepertory(ws_, repId, RepertoryHooks()));
                    return true;
                };
                h.RebuildRepertoryMenu = [this] { BuildRepertoryMenu(); };
                RefreshChangedStructures(ws_, h);
            });
        });
    }
    // A step that fails is reported and skips the rest of the start-up, but the window is still
    // made, so that the user can see what happened and close the program normally.
    try {
        FormCreate();
    } catch (...) {
        ShowCurrentException();
    }
}

TMainForm::~TMainForm() {
    // Comes first, while the desktops and the search engine still exist: it holds the autosave and
    // detaches the engine from the database.
    FormDestroy();
    // The desktop views read the desktops, which go before the window's own children.
    delete DesktopPanel->Tree();
    // The tree is reached through the panel, so the panel can go only after it.
    delete DesktopPanel;
    DesktopPanel = nullptr;
}

QString TMainForm::SettingsFileName() const { return ws_.FilePath(kSettingsFile); }
QString TMainForm::AutoSaveFileName() const { return ws_.FilePath(kAutoSaveFile); }

// Looks through the whole child tree and returns null when nothing has that name. Many callers use
// the result without a test, so a changed object name has to be changed at its uses too. The
// compiler does not notice a mismatch.
QAction* TMainForm::act(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

// The window's components, as the designer laid them out; FormCreate then sets them up.
void TMainForm::CreateComponents() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Galvorine"));
    resize(1000, 700);

    // The timer belongs to the autosave object; SaveTimer only points at it and gives it an object
    // name.
    SaveTimer = &FAutosave->Timer();
    SaveTimer->setObjectName(QStringLiteral("SaveTimer"));

    ListSymptomPopupMenu = new QMenu(this);
    ListSymptomPopupMenu->setObjectName(QStringLiteral("ListSymptomPopupMenu"));

    // The order matters. CreateToolbars connects menu items that CreateMenus has made, and
    // CreatePages looks up the desktop toolbar that CreateToolbars has made.
    CreateMenus();
    CreateToolbars();
    CreatePages();

    setWindowIcon(TIcons::Icon(TIcon::App));
    AssignCommandImages(*this);
    WindowsMenuItemClick();  // the switch items' images for the pages at start
    ListSympButton->setIcon(TIcons::Icon(TIcon::Search));
    ListSympButton->setText(QString());  // its hint names it

    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // A width of 0 marks the panel that takes the remaining room. The first two panels are at
    // least 120 pixels wide and do not stretch; the third, with the repertory's name, gets stretch
    // 1.
    const int widths[3] = {120, 120, 0};
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(bar);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (widths[i]) statusPanels_[i]->setMinimumWidth(widths[i]);
        bar->addWidget(statusPanels_[i], widths[i] ? 0 : 1);
    }
    ShowLabelsPlain(this);  // the status bar names the repertory, the caption the desktop

    // The search panel works on widgets that the window has created. This record hands them over,
    // with the first two status panels for the count and the time.
    TSearchWidgets w;
    w.KeywordEdit = KeywordEdit;
    w.ListSympButton = ListSympButton;
    w.ListSymptomTree = ListSymptomTree;
    w.AddToSympButton = AddToSympButton;
    w.CountPanel = statusPanels_[0];
    w.TimePanel = statusPanels_[1];
    // Each pair holds the address of a field in w and the object name of the action to put there.
    // All these actions come from CreateMenus and CreateToolbars, which have already run.
    for (auto [slot, name] : {std::pair{&w.SynonymButton, "SynonymButton"}, std::pair{&w.DCButton, "DCButton"},
                              std::pair{&w.FirstUpperCaseButton, "FirstUpperCaseButton"},
                              std::pair{&w.AllUpperCaseButton, "AllUpperCaseButton"},
                              std::pair{&w.BackButton, "BackButton"}, std::pair{&w.ForwardButton, "ForwardButton"},
                              std::pair{&w.GoBackMenuItem, "GoBackMenuItem"},
                              std::pair{&w.GoForwardMenuItem, "GoForwardMenuItem"}})
        *slot = act(name);
    SearchPanel = new TSearchPanel(ws_, *FSearchEngine, FSearchHistory, w, this);
    // One Guarded encloses the whole loop, so an exception at one rubric also leaves out the
    // rubrics after it.
    connect(SearchPanel, &TSearchPanel::AddRubricsRequested, this, [this](const std::vector<TDraggedRubric>& rubrics) {
        Guarded([&] {
            for (const TDraggedRubric& r : rubrics) FDesktops->AddRubricToDesktop(r.Name, r.SymId);
        });
    });
    connect(SearchPanel, &TSearchPanel::XRefRubricsRequested, this, [this](int32_t symId) { ShowXRefRubrics(symId); });

    // This action sits in no menu and on no toolbar. Adding it to the window itself is what makes
    // its shortcut work.
    ShowToolsAction = new QAction(this);
    ShowToolsAction->setObjectName(QStringLiteral("ShowToolsAction"));
    ShowToolsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F8));
    ShowToolsAction->setShortcutContext(Qt::WindowShortcut);
    addAction(ShowToolsAction);
    connect(ShowToolsAction, &QAction::triggered, this, &TMainForm::ShowToolsActionExecute);
}

void TMainForm::CreateMenus() {
    // Makes a menu item with its object name and an optional shortcut, and returns it so that the
    // caller can connect it. Items whose result is not used here get their handler later through
    // their name, in CreateToolbars, the search panel or the constructor.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, QKeySequence key = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        menu->addAction(a);
        return a;
    };
    auto menu = [this](QMenu* parent, const char* name, const QString& caption) {
        auto* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        // The menu and the action that opens it get different names, for example "Sbor1" and
        // "Sbor1Action". A search by name therefore finds the menu under the first and its action
        // under the second.
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
        return m;
    };
    // An item made through this stays grey until other code switches it on, as the constructor
    // does for EditorsMenuItem.
    auto later = [](QAction* a) { a->setEnabled(false); };  // their windows and commands come later

    // File.
    QMenu* file = menu(nullptr, "Sbor1", u("&Súbor"));
    connect(item(file, "Nov1", u("&Nový"), QKeySequence(Qt::CTRL | Qt::Key_N)), &QAction::triggered, this,
            &TMainForm::Nov1Click);
    connect(item(file, "Otvori1", u("Otvoriť..."), QKeySequence(Qt::CTRL | Qt::Key_O)), &QAction::triggered, this,
            &TMainForm::Otvori1Click);
    connect(item(file, "Uloi1", u("Uložiť"), QKeySequence(Qt::CTRL | Qt::Key_S)), &QAction::triggered, this,
            [this] { Guarded([this] { Uloi1Click(); }); });
    connect(item(file, "Uloiako1", u("Uložiť ako...")), &QAction::triggered, this, &TMainForm::Uloiako1Click);
    RecentMenu = menu(file, "RecentMenu", u("Otvoriť posledné"));
    // The five slots for recent files are made once and stay hidden until UpdateMRUMenu gives them
    // names. MRU1 to MRU5 carry the positions 0 to 4. A click passes the position, and MRU1Click
    // looks up the file name at that moment.
    for (int i = 0; i < 5; ++i) {
        auto* a = new QAction(this);
        a->setObjectName(QStringLiteral("MRU%1").arg(i + 1));
        a->setData(i);
        a->setVisible(false);
        RecentMenu->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { MRU1Click(i); });
        MRUItems << a;
    }
    file->addSeparator();
    // Left empty here; BuildRepertoryMenu fills it once the databases are open and again after the
    // structure editors.
    LoadRepMenuItem = menu(file, "LoadRepMenuItem", u("Otvoriť repertórium"));
    file->addSeparator();
    connect(item(file, "ImportCustRemMenuitem", u("Importovat používateľské  lieky...")), &QAction::triggered, this,
            [this] { Guarded([&] { ImportCustRemMenuitemClick(); }); });
    file->addSeparator();
    connect(item(file, "Koniec1", u("&Koniec")), &QAction::triggered, this, &QWidget::close);

    // View: switching pages and showing the other windows.
    WindowsMenu = menu(nullptr, "WindowsMenuItem", u("&Zobraziť"));
    // The texts of the switch items depend on the page now showing, so they are set anew each time
    // the menu is about to open.
    connect(WindowsMenu, &QMenu::aboutToShow, this, &TMainForm::WindowsMenuItemClick);
    connect(item(WindowsMenu, "SwitchMainWindowMenuItem", u("Prepnúť na okno - Stromová štruktúra repertória"),
                 QKeySequence(Qt::Key_F8)),
            &QAction::triggered, this, &TMainForm::SwitchMainWindowMenuItemClick);
    connect(item(WindowsMenu, "SwitchAnalysisMenuItem", u("Prepnúť na záložku - Analýza liekov"),
                 QKeySequence(Qt::Key_F12)),
            &QAction::triggered, this, &TMainForm::SwitchAnalysisMenuItemClick);
    connect(item(WindowsMenu, "SwitchFamMenuItem", u("Prepnúť na záložku - Analýza skupín"), QKeySequence(Qt::Key_F11)),
            &QAction::triggered, this, &TMainForm::SwitchFamMenuItemClick);
    WindowsMenu->addSeparator();
    // This item and the next two get their handlers in CreateToolbars, where the buttons of the
    // same windows are connected.
    item(WindowsMenu, "DisplayRemedyListMenu", u("Zoznam liekov"), QKeySequence(Qt::CTRL | Qt::Key_L));
    item(WindowsMenu, "Zobraziskupinyliekov1", u("Skupiny liekov"), QKeySequence(Qt::CTRL | Qt::Key_G));
    item(WindowsMenu, "Zobraziliekyksymptmom1", u("Lieky v rubrike"), QKeySequence(Qt::CTRL | Qt::Key_K));
    WindowsMenu->addSeparator();
    // These two belong to the search panel, which receives them through TSearchWidgets in
    // CreateComponents.
    item(WindowsMenu, "GoBackMenuItem", u("Choď dozadu vo výsledkoch vyhľadávania"), QKeySequence(Qt::ALT | Qt::Key_Left));
    item(WindowsMenu, "GoForwardMenuItem", u("Choď dopredu vo výsledkoch vyhľadávania"),
         QKeySequence(Qt::ALT | Qt::Key_Right));
    WindowsMenu->addSeparator();
    QAction* browser = item(WindowsMenu, "MMBrowserMenu", u("Materia Medica prehliadač..."), QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(browser, &QAction::triggered, this, &TMainForm::MMBrowserMenuClick);
    connect(item(WindowsMenu, "MateriaMedica1", Msg(MsgId::SynMMMenuItem), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M)),
            &QAction::triggered, this, [this] { Guarded([&] { MateriaMedica1Click(); }); });
    connect(item(WindowsMenu, "PatientManagementMenuItem", u("Správa údajov o pacientoch..."),
                 QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &TMainForm::PatientManagementButtonClick);
    later(item(WindowsMenu, "EditorsMenuItem", u("Editory..."), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)));

    // Settings: the menu mirrors the search and sort buttons.
    SettingsMenu = menu(nullptr, "SettingsMenuItem", u("&Nastavenia"));
    // The check marks are read from the buttons and the workspace whenever the menu opens, so no
    // other code has to keep them current.
    connect(SettingsMenu, &QMenu::aboutToShow, this, &TMainForm::SettingsMenuItemClick);
    // Qt flips the check mark of such an item by itself when it is clicked. That mark is
    // provisional: the click is passed to the matching button, and SettingsMenuItemClick reads the
    // true state before the menu shows again.
    for (auto [name, caption] : {std::pair{"SynonymsMenuItem", "Synonymá"}, std::pair{"DiakritikaMenuItem", "Diakritika"},
                                 std::pair{"FirstUpperCaseMnuItem", "Veľké začiatočné písmeno pri vyhľadávaní"},
                                 std::pair{"AllUpperCaseMnuItem", "Veľké všetky písmená pri vyhľadávaní"}})
        item(SettingsMenu, name, u(caption))->setCheckable(true);
    SettingsMenu->addSeparator();
    for (auto [name, caption] : {std::pair{"SortNameMenuItem", "Triedenie liekov podľa názvu"},
                                 std::pair{"SortWeightMenuItem", "Triedenie liekov podľa stupňa a názvu"},
                                 std::pair{"RSortNameMenuItem", "Triedenie rubrík podľa názvu"},
                                 std::pair{"RSortWeightMenuItem", "Triedenie rubrík podľa váhy a názvu"}})
        item(SettingsMenu, name, u(caption))->setCheckable(true);
    SettingsMenu->addSeparator();
    for (auto [name, caption] :
         {std::pair{"DisplayNumberOfRemediesMenuItem", "Zobrazovať počty liekov v rubrikách"},
          std::pair{"ShowRemedyGradesMenuItem", "Zobrazovať stupeň liekov v rubrikách"},
          std::pair{"ShowRemedyinRepViewMenuItem", "Zobrazovať lieky v náhľade repertória"}})
        item(SettingsMenu, name, u(caption))->setCheckable(true);
    SettingsMenu->addSeparator();
    connect(item(SettingsMenu, "Nastavenie1", u("Nastavenie...")), &QAction::triggered, this,
            [this] { Guarded([&] { Nastavenie1Click(); }); });

    // Evaluation switches.
    EvaluationMenu = menu(nullptr, "Nastaveniavyhodnotenia1", u("Vyhodnotenie"));
    // As with the settings menu, the marks are fetched from the toolbar when the menu opens.
    connect(EvaluationMenu, &QMenu::aboutToShow, this, &TMainForm::Nastaveniavyhodnotenia1Click);
    item(EvaluationMenu, "EvaluateCurrentDesktopMenuItem", u("Vyhodnotiť aktuálnu pracovnú plochu"),
         QKeySequence(Qt::Key_F9));
    EvaluationMenu->addSeparator();
    for (auto [name, caption] : {std::pair{"RemWeightsMenuItem", "Použiť váhy liekov"},
                                 std::pair{"EqualWeightsMenuItem", "Všetky lieky s rovnakými váhami"},
                                 std::pair{"RemovePolyMenuItem", "Odfiltrovať polychresty"},
                                 std::pair{"PowerSmallRemMenuItem", "Kompenzované repertórium"}})
        item(EvaluationMenu, name, u(caption))->setCheckable(true);

    // Maintenance: hidden until its shortcut is pressed.
    NastrojeMenuItem = menu(nullptr, "NastrojeMenuItem", u("&Nástroje"));
    for (auto [name, caption] : {std::pair{"ReindexAll", "Aktualizovať všetko okrem stromu"},
                                 std::pair{"Preindexova1", "Aktualizovať index zoznamu symptómov"},
                                 std::pair{"Aktualizovaindexpotuliekov1", "Aktualizovať index počtu liekov"},
                                 std::pair{"Aktualizovatindexpoznamok1", "Aktualizovat index poznamok"},
                                 std::pair{"VychrstniRemCatStatsnadisk1", "Vychrstni RemCatStats na disk"},
                                 std::pair{"VychrstniSyntMateriaMedica1", "Vychrstni Synt. Materia Medica na disk"},
                                 std::pair{"Aktualizovatzoznamliekovksymptomom1", "Aktualizovat zoznam liekov k symptomom"},
                                 std::pair{"Aktualizovaindexstromusymptmov1", "Aktualizovať index stromu symptómov"}})
        later(item(NastrojeMenuItem, name, u(caption)));
    NastrojeMenuItem->addSeparator();
    QAction* fill = item(NastrojeMenuItem, "Naplnittabulkuslovceskypreklad1", u("Naplnit tabulku slov (cesky preklad)"));
    later(fill);
    fill->setVisible(false);
    later(item(NastrojeMenuItem, "Naondiaeskprekladdodatabzy1", u("Naondiať český preklad do databázy")));
    later(item(NastrojeMenuItem, "Rozdelitprekladnafrazy1", u("Rozdelit preklad na frazy")));
    NastrojeMenuItem->addSeparator();
    connect(item(NastrojeMenuItem, "Reloadsynonyms1", u("Reload synonyms"), QKeySequence(Qt::ALT | Qt::Key_R)),
            &QAction::triggered, this, [this] { SearchPanel->ReloadSynonyms(); });
    // Three macro items that never had an action: shown, but off, so that no command does nothing.
    later(item(NastrojeMenuItem, "Startmacro1", u("Start macro")));
    later(item(NastrojeMenuItem, "Endmacro1", u("End macro")));
    later(item(NastrojeMenuItem, "Playmacro1", u("Play macro")));

    // Help.
    HelpMenu = menu(nullptr, "Pomoc2", u("&Pomoc"));
    connect(item(HelpMenu, "Pomoc1", u("Pomoc")), &QAction::triggered, this, &TMainForm::Pomoc1Click);
    HelpMenu->addSeparator();
    for (const THelpItem& h : kHelpItems) {
        // Copied into the handler by value, because the loop has long ended when the click comes.
        QString page = QString::fromLatin1(h.page);
        connect(item(HelpMenu, h.name, u(h.caption)), &QAction::triggered, this, [this, page] { OpenHelpPage(page); });
    }
    HelpMenu->addSeparator();
    connect(item(HelpMenu, "Zobrazitipy1", u("Zobraziť tipy...")), &QAction::triggered, this,
            &TMainForm::Zobrazitipy1Click);
    connect(item(HelpMenu, "GalvorineWebMenuItem", u("Web stránka programu Galvorine...")), &QAction::triggered, this,
            &TMainForm::GalvorineWebMenuItemClick);
    HelpMenu->addSeparator();
    connect(item(HelpMenu, "Oprogram1", u("O aplikácii...")), &QAction::triggered, this,
            [this] { Guarded([&] { Oprogram1Click(); }); });
}

void TMainForm::CreateToolbars() {
    // Makes a toolbar and enters it in toolbars_. The order of that list is the order in which the
    // bars are docked below, and the same list goes to LoadToolbarLayout and SaveToolbarLayout.
    auto toolbar = [this](const char* name, const QString& title) {
        auto* tb = new QToolBar(title, this);
        tb->setObjectName(QString::fromLatin1(name));
        tb->setFloatable(false);
        tb->setToolButtonStyle(Qt::ToolButtonIconOnly);  // a button without an image shows its caption
        tb->setIconSize(QSize(20, 20));  // two rows of toolbars fit a 1000-pixel window
        toolbars_ << tb;
        return tb;
    };
    // Makes the action behind a toolbar button. Its owner is the window and not the toolbar, so
    // deleting a toolbar leaves the action alive; RemoveWordNetControls has to delete its action
    // separately.
    auto button = [this](QToolBar* tb, const char* name, const QString& caption, const QString& hint,
                         bool toggle = false) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        // AssignCommandImages later also uses the hint as the text of buttons that have an image,
        // so a button should not go without one.
        a->setToolTip(hint);
        a->setCheckable(toggle);
        tb->addAction(a);
        return a;
    };
    auto later = [](QAction* a) { a->setEnabled(false); };

    QToolBar* fileBar = toolbar("FileToolbar", u("Súbor"));
    connect(button(fileBar, "NewToolbarButton", u("Nový"), u("Nová repertorizácia")), &QAction::triggered, this,
            &TMainForm::Nov1Click);
    connect(button(fileBar, "OpenButton", u("Otvoriť"), u("Otvoriť súbor")), &QAction::triggered, this,
            &TMainForm::Otvori1Click);
    connect(button(fileBar, "SaveButton", u("Uložiť"), u("Uložiť")), &QAction::triggered, this,
            [this] { Guarded([this] { Uloi1Click(); }); });

    QToolBar* searchBar = toolbar("SearchToolbar", u("Vyhľadávanie"));
    button(searchBar, "SynonymButton", u("S"), u("Synonymá"), true);
    button(searchBar, "DCButton", u("ô"), u("Diakritika"), true);
    searchBar->addSeparator();
    caseGroup_ = new QActionGroup(this);
    // At most one of the two buttons is down, and a click on the pressed one releases it. Both up
    // is a valid state: SearchTypeFromButtons then returns 0.
    caseGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    caseGroup_->addAction(button(searchBar, "FirstUpperCaseButton", u("Tt"), u("Veľké začiatočné písmeno pri vyhľadávaní"), true));
    caseGroup_->addAction(button(searchBar, "AllUpperCaseButton", u("TT"), u("Veľké všetky písmená pri vyhľadávaní"), true));
    searchBar->addSeparator();
    button(searchBar, "BackButton", u("◄"), u("Choď dozadu vo výsledkoch vyhľadávania"));
    button(searchBar, "ForwardButton", u("►"), u("Choď dopredu vo výsledkoch vyhľadávania"));

    // Without dict.db3 this toolbar is removed while the window is created.
    WodNetToolbar = toolbar("WodNetToolbar", u("WordNet"));
    WordNetEdit = new QLineEdit(WodNetToolbar);
    WordNetEdit->setObjectName(QStringLiteral("WordNetEdit"));
    WordNetEdit->setMaximumWidth(160);
    AcceptCp1250Only(WordNetEdit);  // the case buttons rewrite the word in code page 1250
    WodNetToolbar->addWidget(WordNetEdit);
    WordNetButton = button(WodNetToolbar, "WordNetButton", u("Search Wordnet"), u("Search Wordnet"));
    // The button and the Enter key in the edit lead to the same command.
    connect(WordNetButton, &QAction::triggered, this, [this] { Guarded([&] { WordNetButtonClick(); }); });
    connect(WordNetEdit, &QLineEdit::returnPressed, this, [this] { Guarded([&] { WordNetButtonClick(); }); });

    QToolBar* sortBar = toolbar("SortToolbar", u("Triedenie"));
    // An action group is exclusive unless told otherwise. Once a button is down, one of the group
    // stays down, and pressing one releases the other. The rubric sort and weight groups below
    // behave the same way.
    remedySortGroup_ = new QActionGroup(this);
    remedySortGroup_->addAction(button(sortBar, "SortNameButton", u("Lieky A-Z"), u("Triedenie podľa názvu"), true));
    remedySortGroup_->addAction(button(sortBar, "SortGradeButton", u("Lieky 4-1"), u("Triedenie podľa stupňa a názvu"), true));
    sortBar->addSeparator();
    rubricSortGroup_ = new QActionGroup(this);
    rubricSortGroup_->addAction(button(sortBar, "RSortNameButton", u("Rubriky A-Z"), u("Triedenie podľa názvu"), true));
    rubricSortGroup_->addAction(
        button(sortBar, "RSortWeightButton", u("Rubriky 10-1"), u("Triedenie podľa stupňa a názvu"), true));
    sortBar->addSeparator();
    button(sortBar, "ShowHideRepRemButton", u("Lieky v strome"), u("Zobrazovať lieky v náhľade repertória"), true);

    QToolBar* evalBar = toolbar("EvaluationToolbar", u("Vyhodnotenie"));
    button(evalBar, "ReportButton", u("Vyhodnotiť"), u("Vyhodnotenie"));
    evalBar->addSeparator();
    weightGroup_ = new QActionGroup(this);
    weightGroup_->addAction(button(evalBar, "WeightButton", u("1-4"), u("Použiť váhy liekov"), true));
    weightGroup_->addAction(button(evalBar, "EqualWeightsButton", u("="), u("Všetky lieky s rovnakými váhami"), true));
    button(evalBar, "FilterPolyButton", u("P"), u("Odfiltrovať polychresty"), true);
    button(evalBar, "PowerSmallRemButton", u("K"), u("Kompenzované repertórium"), true);
    button(evalBar, "AutoWeightsButton", u("A"), u("Automatické váhy symptómov"), true);

    // CreatePages finds this toolbar by its object name, so the name has to stay the same in both
    // places.
    toolbar("DesktopToolbar", u("Pracovná plocha"));  // the desktop panel puts its buttons on it

    QToolBar* windowsBar = toolbar("WindowsToolbar", u("Okná"));
    button(windowsBar, "RemedyListButton", u("Lieky"), u("Zoznam liekov"));
    button(windowsBar, "RemGroupsButton", u("Skupiny"), u("Skupiny liekov"));
    button(windowsBar, "SymRemButton", u("Lieky symptómu"), u("Zoznam liekov symptómu"));
    button(windowsBar, "MMButton", u("Synt. MM"), u("Syntetická Materia Medica"));
    button(windowsBar, "AuthorsMMButton", u("MM"), u("Materia Medica prehliadač..."));
    connect(button(windowsBar, "PatientManagementButton", u("Pacienti"), u("Správa údajov o pacientoch...")),
            &QAction::triggered, this, &TMainForm::PatientManagementButtonClick);
    later(button(windowsBar, "EditRepButton", u("Editory"), u("Editory...")));

    // Two lines at the top: files, search and WordNet; then sorting, evaluation and windows.
    for (int i = 0; i < toolbars_.size(); ++i) {
        // The break comes just before the sort toolbar is added and so starts the second line with
        // it. Toolbars made after it follow on that line.
        if (toolbars_[i] == sortBar) addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, toolbars_[i]);
    }

    // What the buttons do.
    connect(act("SortNameButton"), &QAction::triggered, this, [this] {
        // Clicking a button that is already down leaves it down in an exclusive group, but still
        // sends "triggered". The same sort is then requested again, and its handler returns at
        // once because the mode has not changed.
        if (act("SortNameButton")->isChecked()) SortNameMenuItemClick(); else SortWeightMenuItemClick();
    });
    connect(act("SortGradeButton"), &QAction::triggered, this, [this] {
        if (act("SortGradeButton")->isChecked()) SortWeightMenuItemClick(); else SortNameMenuItemClick();
    });
    connect(act("RSortNameButton"), &QAction::triggered, this, &TMainForm::RSortNameMenuItemClick);
    connect(act("RSortWeightButton"), &QAction::triggered, this, &TMainForm::RSortWeightMenuItemClick);
    // Handlers hang on "triggered", which only a click (or a menu mirroring it) sends; setting a
    // button's state from the settings does not run them.
    connect(act("ShowHideRepRemButton"), &QAction::triggered, this, [this](bool down) {
        // FOptions may still be empty when the settings have not been loaded, hence the test. The
        // parameter holds the button's state after the click.
        if (ws_.FOptions) ws_.FOptions->ShowRemedyinRepView = down;
        ReloadRepTree();
    });
    // Only the flag is stored; no new evaluation is started by this button.
    connect(act("AutoWeightsButton"), &QAction::triggered, this, [this](bool down) { ws_.FGeneralInfo.AutoWeights = down; });
    connect(act("ReportButton"), &QAction::triggered, this, &TMainForm::EvaluateDesktop);
    connect(act("RemedyListButton"), &QAction::triggered, this, [this] { act("DisplayRemedyListMenu")->trigger(); });
    // The handler captures the window and not the form, because FamilyForm is created only in
    // FormCreate, after this connection is made.
    connect(act("RemGroupsButton"), &QAction::triggered, this, [this] { BringForward(FamilyForm); });
    connect(act("MMButton"), &QAction::triggered, this, [this] { act("MateriaMedica1")->trigger(); });
    connect(act("SymRemButton"), &QAction::triggered, this, [this] { act("Zobraziliekyksymptmom1")->trigger(); });
    connect(act("AuthorsMMButton"), &QAction::triggered, this, [this] { act("MMBrowserMenu")->trigger(); });

    // The menus that mirror buttons.
    connect(act("SynonymsMenuItem"), &QAction::triggered, this, [this] { act("SynonymButton")->trigger(); });
    connect(act("DiakritikaMenuItem"), &QAction::triggered, this, [this] { act("DCButton")->trigger(); });
    connect(act("FirstUpperCaseMnuItem"), &QAction::triggered, this, [this] { act("FirstUpperCaseButton")->trigger(); });
    connect(act("AllUpperCaseMnuItem"), &QAction::triggered, this, [this] { act("AllUpperCaseButton")->trigger(); });
    connect(act("SortNameMenuItem"), &QAction::triggered, this, &TMainForm::SortNameMenuItemClick);
    connect(act("SortWeightMenuItem"), &QAction::triggered, this, &TMainForm::SortWeightMenuItemClick);
    connect(act("RSortNameMenuItem"), &QAction::triggered, this, &TMainForm::RSortNameMenuItemClick);
    connect(act("RSortWeightMenuItem"), &QAction::triggered, this, &TMainForm::RSortWeightMenuItemClick);
    connect(act("DisplayNumberOfRemediesMenuItem"), &QAction::triggered, this, [this] {
        // Turning the counts on or off needs no reload of data: the three trees are only asked to
        // paint themselves again.
        ws_.FGeneralInfo.ShowRemedyCount = !ws_.FGeneralInfo.ShowRemedyCount;
        act("DisplayNumberOfRemediesMenuItem")->setChecked(ws_.FGeneralInfo.ShowRemedyCount);
        if (ListSymptomTree) ListSymptomTree->viewport()->update();
        if (DesktopPanel) DesktopPanel->Tree()->viewport()->update();
        if (RepTree) RepTree->viewport()->update();
    });
    connect(act("ShowRemedyGradesMenuItem"), &QAction::triggered, this, [this] {
        if (!ws_.FOptions) return;
        ws_.FOptions->ShowRemedyGrades = !ws_.FOptions->ShowRemedyGrades;
        ReloadRepTree();
    });
    connect(act("ShowRemedyinRepViewMenuItem"), &QAction::triggered, this, [this] {
        if (!ws_.FOptions) return;
        ws_.FOptions->ShowRemedyinRepView = !ws_.FOptions->ShowRemedyinRepView;
        // Setting the button does not run its handler, so the tree is reloaded explicitly on the
        // next line, and just once.
        SetButtonDown(act("ShowHideRepRemButton"), ws_.FOptions->ShowRemedyinRepView);
        ReloadRepTree();
    });
    connect(act("EvaluateCurrentDesktopMenuItem"), &QAction::triggered, this, [this] { act("ReportButton")->trigger(); });
    connect(act("RemWeightsMenuItem"), &QAction::triggered, this, [this] {
        // Tested first, so that choosing the method already in force does not send another click
        // to the button.
        if (!act("WeightButton")->isChecked()) act("WeightButton")->trigger();
    });
    connect(act("EqualWeightsMenuItem"), &QAction::triggered, this, [this] {
        if (!act("EqualWeightsButton")->isChecked()) act("EqualWeightsButton")->trigger();
    });
    connect(act("RemovePolyMenuItem"), &QAction::triggered, this, [this] { act("FilterPolyButton")->trigger(); });
    connect(act("PowerSmallRemMenuItem"), &QAction::triggered, this, [this] { act("PowerSmallRemButton")->trigger(); });

    connect(act("DisplayRemedyListMenu"), &QAction::triggered, this, [this] { BringForward(RemedyForm); });
    connect(act("Zobraziskupinyliekov1"), &QAction::triggered, this, [this] {
        // The window may be missing when the start-up broke off before the tool windows were made.
        if (!FamilyForm) return;
        BringForward(FamilyForm);
        FamilyForm->FocusFirstFamily();
    });
    connect(act("Zobraziliekyksymptmom1"), &QAction::triggered, this, [this] {
        if (!SymRemForm) return;
        BringForward(SymRemForm);
        // SymRemRubric goes back to -1, its value at start, before the list is requested. The
        // filling itself is queued and runs after this handler has returned and the window has
        // been brought forward.
        ws_.FGeneralInfo.SymRemRubric = -1;
        PostDeferred(TDeferredAction::ShowSymptomRemedies);
    });
}

void TMainForm::CreatePages() {
    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    // The main window takes ownership of its central widget, and with it of the pages added below.
    setCentralWidget(MainPageControl);

    // Repertorisation: the search area on the left, the desktops and the result grid on the right.
    MainSearchSheet = new QWidget;
    MainSearchSheet->setObjectName(QStringLiteral("MainSearchSheet"));
    MainPageControl->addTab(MainSearchSheet, u("Repertorizácia"));
    auto* splitter = new QSplitter(Qt::Horizontal, MainSearchSheet);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    auto* sheetLayout = new QHBoxLayout(MainSearchSheet);
    sheetLayout->setContentsMargins(2, 2, 2, 2);
    sheetLayout->addWidget(splitter);

    // Created as a child of the splitter, the tab widget becomes its first pane, and desktopArea
    // further down becomes the second. The stretch factors and sizes set later count the panes in
    // this order.
    SearchPageControl = new QTabWidget(splitter);
    SearchPageControl->setObjectName(QStringLiteral("SearchPageControl"));
    SearchSheet = new QWidget;
    SearchSheet->setObjectName(QStringLiteral("SearchSheet"));
    SearchPageControl->addTab(SearchSheet, u("Vyhľadávanie v repertóriu"));
    KeywordEdit = new QComboBox(SearchSheet);
    KeywordEdit->setObjectName(QStringLiteral("KeywordEdit"));
    KeywordEdit->setEditable(true);
    // Enter does not add the typed text to the list by itself. The entries come from the search
    // history in the settings, and KeywordItems collects them again for saving.
    KeywordEdit->setInsertPolicy(QComboBox::NoInsert);
    KeywordEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ListSympButton = new QPushButton(u("Hľadať"), SearchSheet);
    ListSympButton->setObjectName(QStringLiteral("ListSympButton"));
    ListSympButton->setToolTip(u("Vyhľadať symptómy"));
    ListSymptomTree = new QTreeView(SearchSheet);
    ListSymptomTree->setObjectName(QStringLiteral("ListSymptomTree"));
    ListSymptomTree->setHeaderHidden(true);
    AddToSympButton = new QPushButton(u("Pridať symptóm"), SearchSheet);
    AddToSympButton->setObjectName(QStringLiteral("AddToSympButton"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(KeywordEdit, 1);
    searchRow->addWidget(ListSympButton);
    auto* searchLayout = new QVBoxLayout(SearchSheet);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(ListSymptomTree, 1);
    searchLayout->addWidget(AddToSympButton, 0, Qt::AlignRight);

    RepSheet = new QWidget;
    RepSheet->setObjectName(QStringLiteral("RepSheet"));
    SearchPageControl->addTab(RepSheet, u("Stromový náhľad na repertórium"));
    SymptomEdit = new QLineEdit(RepSheet);
    SymptomEdit->setObjectName(QStringLiteral("SymptomEdit"));
    SymptomEdit->setReadOnly(true);
    RepTree = new QTreeView(RepSheet);
    RepTree->setObjectName(QStringLiteral("RepTree"));
    RepTree->setHeaderHidden(true);
    AddSympRepButton = new QPushButton(u("Pridať symptóm"), RepSheet);
    AddSympRepButton->setObjectName(QStringLiteral("AddSympRepButton"));
    auto* repLayout = new QVBoxLayout(RepSheet);
    repLayout->addWidget(SymptomEdit);
    repLayout->addWidget(RepTree, 1);
    repLayout->addWidget(AddSympRepButton, 0, Qt::AlignRight);
    // Connected after both tabs have been added, so that building the pages does not run the page
    // handler.
    connect(SearchPageControl, &QTabWidget::currentChanged, this, [this] { SearchPageControlChange(); });

    auto* desktopArea = new QWidget(splitter);
    JvOutlookBar1 = new QListWidget(desktopArea);
    JvOutlookBar1->setObjectName(QStringLiteral("JvOutlookBar1"));
    JvOutlookBar1->setMaximumWidth(110);
    // A long desktop name is cut short in the caption rather than widening the window.
    JvGradientCaption1 = new TElidedLabel(desktopArea);
    JvGradientCaption1->setObjectName(QStringLiteral("JvGradientCaption1"));
    JvGradientCaption1->setAutoFillBackground(true);
    QPalette cp = JvGradientCaption1->palette();
    cp.setColor(QPalette::Window, QColor(0x3A, 0x6E, 0xA5));
    cp.setColor(QPalette::WindowText, Qt::white);
    JvGradientCaption1->setPalette(cp);
    JvGradientCaption1->setContentsMargins(6, 3, 6, 3);
    TreePanel = new QWidget(desktopArea);
    TreePanel->setObjectName(QStringLiteral("TreePanel"));
    auto* treePanelLayout = new QVBoxLayout(TreePanel);
    treePanelLayout->setContentsMargins(0, 0, 0, 0);
    ReportGrid = new TResultGridView(desktopArea);
    ReportGrid->setObjectName(QStringLiteral("ReportGrid"));
    ReportGrid->setMaximumWidth(260);
    auto* desktopColumn = new QVBoxLayout;
    desktopColumn->addWidget(JvGradientCaption1);
    desktopColumn->addWidget(TreePanel, 1);
    auto* desktopLayout = new QHBoxLayout(desktopArea);
    desktopLayout->setContentsMargins(0, 0, 0, 0);
    desktopLayout->addWidget(JvOutlookBar1);
    desktopLayout->addLayout(desktopColumn, 1);
    desktopLayout->addWidget(ReportGrid);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // In this proportion the tree page shows its 300-pixel rubric column and the remedies beside it;
    // left to the panes' own sizes, the search area got too little room for the remedies.
    splitter->setSizes({450, 550});
    // The panel receives the list, the caption and the tree's holder that were laid out above, and
    // works on the desktops made in the constructor.
    DesktopPanel = new TDesktopPanel(*FDesktops, JvOutlookBar1, JvGradientCaption1, TreePanel, this);
    DesktopPanel->AddCommandButtons(findChild<QToolBar*>(QStringLiteral("DesktopToolbar")));
    // Has to follow the creation of the panel, because it also sets callbacks on the panel's model
    // and tree.
    InstallDesktopHooks();

    mainAnalysisSheet = new QWidget;
    mainAnalysisSheet->setObjectName(QStringLiteral("mainAnalysisSheet"));
    MainPageControl->addTab(mainAnalysisSheet, u("Analýza podľa liekov"));
    AnalysisGrid = new TAnalysisGridView(mainAnalysisSheet);
    AnalysisGrid->setObjectName(QStringLiteral("AnalysisGrid"));
    AnalysisGridExport = new TGridExportCommands(AnalysisGrid, true, mainAnalysisSheet);
    auto* analysisLayout = new QHBoxLayout(mainAnalysisSheet);
    analysisLayout->addWidget(AnalysisGrid, 1);
    analysisLayout->addWidget(AnalysisGridExport->Toolbar());

    FamTabSheet = new QWidget;
    FamTabSheet->setObjectName(QStringLiteral("FamTabSheet"));
    MainPageControl->addTab(FamTabSheet, u("Analýza podľa skupín"));
    FamGrid = new TFamilyGridView(FamTabSheet);
    FamGrid->setObjectName(QStringLiteral("FamGrid"));
    FamGridExport = new TGridExportCommands(FamGrid, false, FamTabSheet);
    auto* famLayout = new QHBoxLayout(FamTabSheet);
    famLayout->addWidget(FamGrid, 1);
    famLayout->addWidget(FamGridExport->Toolbar());
    for (TGridExportCommands* e : {AnalysisGridExport, FamGridExport}) {
        // Functions and not values: the colours and captions are read at the time of an export.
        // PreviewCaptions is filled only later in FormCreate, and the grade colours change when
        // the settings are loaded.
        e->GradeColors = [this] { return ws_.FGeneralInfo.GradeColor; };
        e->PreviewCaptions = [this] { return PreviewCaptions; };
    }

    // Connected after the three pages are in place, so adding them cannot start an evaluation.
    connect(MainPageControl, &QTabWidget::currentChanged, this, &TMainForm::MainPageControlChange);

    connect(FamGrid, &TFamilyGridView::GotoFamilyRequested, this, [this](int famId) {
        Guarded([&] {
            TWaitCursor wait;
            // The family is selected before the window comes to the front, so it appears with the
            // right row.
            FamilyForm->GotoFamily(famId);
            BringForward(FamilyForm);
        });
    });
    connect(FamGrid, &TFamilyGridView::ShowFamilyRemediesRequested, this, &TMainForm::ShowFamilyRemedies);
}

// The workspace's start-up. Each step runs after the one before has returned: later steps read
// what earlier ones filled (the settings before the default repertory, the remedies before the
// family tree).
void TMainForm::FormCreate() {
    // Step is given the name of a stage before its code runs. If a stage throws, the exception
    // ends FormCreate and the constructor reports it; the stages after it are then left out, while
    // the window remains usable for closing.
    Step(QStringLiteral("SetDesktopFont"));
    SetDesktopFont(this);

    Step(QStringLiteral("HideApplicationButton"));
    HideApplicationButton();

    Step(QStringLiteral("OpenDatabases"));
    OpenDatabases();

    Step(QStringLiteral("AllocateGeneralInfo"));
    // Wipes the whole record, so anything to be kept has to be set after this line.
    // SetGeneralInfoDefaults fills it first and ApplySettings then puts the user's choices over
    // the defaults.
    ws_.FGeneralInfo = TGeneralInfo{};
    // The autosave has two separate controls. This one is switched through the SetSaveTimer hook
    // when a repertory is opened, while Hold and Release belong to the recovery check.
    FAutosave->SetEnabled(false);
    ws_.FGeneralInfo.SymRemRubric = -1;
    ws_.FRepInfo.reset();

    Step(QStringLiteral("CreateRemedyLists"));
    // LoadRemedyList fills these further down. They are emptied here so that a catalogue that
    // cannot be read leaves no old entries behind.
    ws_.FRemedyAbbrevs.clear();
    ws_.FRemedyNames.clear();
    ws_.FRemedyEnabled.clear();
    ws_.FNameRank.clear();
    ws_.FAbbrevRank.clear();

    Step(QStringLiteral("HideMaintenanceMenu"));
    // The menu comes back through ShowToolsActionExecute, which the shortcut of ShowToolsAction
    // runs.
    NastrojeMenuItem->menuAction()->setVisible(false);

    Step(QStringLiteral("SetPreviewCaptions"));
    PreviewCaptions = {Msg(MsgId::PreviewTitle), Msg(MsgId::PreviewPrevious), Msg(MsgId::PreviewNext),
                       Msg(MsgId::PreviewPrint), Msg(MsgId::PreviewClose)};
    for (const THelpItem& h : kHelpItems)
        if (!h.visible) act(h.name)->setVisible(false);

    Step(QStringLiteral("BuildRepertoryMenu"));
    BuildRepertoryMenu();

    Step(QStringLiteral("SetGeneralInfoDefaults"));
    SetGeneralInfoDefaults();

    Step(QStringLiteral("AssignSymptomPopupMenu"));
    // Both rubric trees share one popup menu. It is shown only when something has put entries into
    // it; an empty menu would open as a small blank box.
    for (QTreeView* tree : {RepTree, ListSymptomTree}) {
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area Qt gives this position relative to the viewport, so it is the viewport
        // that converts it to screen coordinates. The tree widget itself would be off by its frame
        // and header.
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
            if (!ListSymptomPopupMenu->isEmpty()) ListSymptomPopupMenu->popup(tree->viewport()->mapToGlobal(pos));
        });
    }

    // The tip window takes its texts from the message table when it is made (TTipForm).
    Step(QStringLiteral("SetTipTexts"));

    // The rubric decoder's work record belongs to the search index.
    Step(QStringLiteral("AllocateDecodeScratch"));

    Step(QStringLiteral("CreateToolWindows"));
    // Made before the remedies are loaded, because LoadRemedyList ends with RefillRemedyViews,
    // which passes over windows that do not exist yet.
    RemedyForm = new TRemedyForm(this);
    MateriaForm = new TMateriaForm(this);
    FamilyForm = new TFamilyForm(this);
    FBrowse = new TBrowseWiring(*this);
    MateriaForm->Bind(this);

    Step(QStringLiteral("BuildCharTables"));
    BuildCharTables();

    Step(QStringLiteral("LoadRemedyList"));
    LoadRemedyList();

    Step(QStringLiteral("CreateWorkLists"));

    Step(QStringLiteral("SetSearchDefaults"));
    SetSearchDefaults();

    Step(QStringLiteral("ResetDesktops"));
    ResetDesktops();

    Step(QStringLiteral("SetupSearchList"));
    SetupSearchList();

    Step(QStringLiteral("LoadSettings"));
    // Runs after the general and search defaults, so that the saved choices replace them, and
    // before the default repertory is opened, whose number comes from the settings.
    LoadSettings();

    // When no options record exists, the built-in default repertory is taken.
    const int repId = ws_.FOptions ? ws_.FOptions->DefaultRepertory : kDefaultRepId;
    Step(QStringLiteral("OpenDefaultRepertory(%1)").arg(repId));
    OpenDefaultRepertory(repId);

    Step(QStringLiteral("ResetCaseState"));
    // Done after the repertory has been opened, so the program starts with an unnamed, unmodified
    // case whatever the opening did to it. Otherwise the first close could ask about a case the
    // user has not touched.
    ws_.FCaseFileName.clear();
    ClearStatusBar();
    SearchPageControl->setCurrentWidget(SearchSheet);
    SymptomEdit->clear();
    ws_.FCaseModified = false;
    ClearReportGrid();

    Step(QStringLiteral("CreateRelationLists"));

    // Balloon hints, the desktop bar's drawing and the navigation style come with the desktops.
    Step(QStringLiteral("SetupHints"));

    // The browser may be there already, since HasMMText and DisplayRemMM create it when they are
    // called before this step.
    if (!MainMMForm) {
        Step(QStringLiteral("CreateMateriaMedicaBrowser"));
        TWaitCursor wait;
        MainMMForm = CreateMMBrowser();
    }
    if (!PatManForm) {
        Step(QStringLiteral("CreatePatientManager"));
        TWaitCursor wait;
        // When this wing is not installed, PatManForm gets no window here and
        // PatientManagementButtonClick does nothing.
        if (wings_.CreatePatientManager) PatManForm = wings_.CreatePatientManager(*this);
    }

    Step(QStringLiteral("BuildFamilies"));
    BuildFamilies();
}

void TMainForm::PatientManagementButtonClick() {
    // Both are needed: the window created at start and the function that knows how to show it.
    // TMainForm itself only holds the pointer.
    if (PatManForm && wings_.ShowPatientManager) wings_.ShowPatientManager(*this);
}

// The main window is the one window on the taskbar; the others are its tool windows and dialogs,
// which the window system keeps off the taskbar by their parent.
void TMainForm::HideApplicationButton() {}

void TMainForm::OpenDatabases() {
    // base.db3 is named here and opened by its first query; repertories.db3 (with editors.db3
    // attached) and editors.db3 are opened here. A missing catalogue is reported and the start-up
    // goes on without repertories, so that the user sees the window and can close it.
    try {
        // An exception ends only this step. The later steps ask Connected() before they read, so
        // the window appears with an empty repertory menu instead of failing again.
        OpenWorkspaceDatabases(ws_);
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
    // Done before LoadSettings, so that the saved toolbar layout is applied to the toolbars that
    // really exist.
    if (!ws_.FDictDatabase) RemoveWordNetControls();
}

void TMainForm::RemoveWordNetControls() {
    // Taken out of the list before it is deleted, because toolbars_ is used again when the layout
    // is loaded and saved and must not keep a dead pointer.
    toolbars_.removeAll(WodNetToolbar);
    removeToolBar(WodNetToolbar);
    delete WodNetToolbar;  // takes the edit and the button's widget with it
    // The action is a child of the window and not of the toolbar, so it survives the deletion
    // above and needs its own.
    delete WordNetButton;
    WodNetToolbar = nullptr;
    WordNetEdit = nullptr;
    WordNetButton = nullptr;
}

void TMainForm::BuildRepertoryMenu() {
    // clear() also deletes the actions that the menu owns, so the menu can be rebuilt as often as
    // needed without leaving old entries or handlers behind. Without a connection to the catalogue
    // the menu stays empty.
    LoadRepMenuItem->clear();
    if (!ws_.RepertoriesDatabase.Connected()) return;
    try {
        for (const TRepertoryMenuEntry& e : BuildRepertoryMenuEntries(ws_)) {
            // Qt reads a single "&" in a caption as the mark of an access key, so a repertory name
            // that contains one has to be escaped.
            QAction* a = LoadRepMenuItem->addAction(EscapeMenuCaption(e.Caption));
            a->setData(e.RepId);
            // A copy for the handler: the entry e is gone after the loop.
            const int repId = e.RepId;
            connect(a, &QAction::triggered, this, [this, repId] { RepertoryMenuItemClick(repId); });
        }
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
}

void TMainForm::RepertoryMenuItemClick(int repId) {
    // Choosing the open repertory again does nothing. The test stands before the question, so that
    // the user is not asked to save a case that would stay open anyway.
    if (IsRepertoryOpen(ws_, repId)) return;
    // Opening a repertory resets the desktops, so the case has to be saved or given up first.
    // Cancel leaves everything as it was.
    if (!AskSaveCase()) return;
    TWaitCursor wait;
    OpenRepertory(repId);
}

// Collects the callbacks through which the repertory code acts on this window without knowing its
// widgets. OpenRepertory and the reopening after the structure editors use the same set, so both
// leave the window in the same state.
TRepertoryHooks TMainForm::RepertoryHooks() {
    TRepertoryHooks h;
    h.ShowMessage = [](TRepMessageKind kind, const QString& text) {
        if (kind == TRepMessageKind::Information)
            Prompt().Information(text);
        else
            Prompt().Error(text);
    };
    h.SetSaveTimer = [this](bool on) { FAutosave->SetEnabled(on); };
    h.ClearRepertoryViews = [this] { ClearRepertoryViews(); };
    // Besides the desktops this drops the search history, whose entries belong to the repertory
    // being left.
    h.ResetCase = [this] {
        FDesktops->ResetDesktops();
        FDesktops->UpdateCaption();
        SearchPanel->ClearSearchHistory();
    };
    // Clears the scores and what was shown from them together; results of the former repertory
    // must not stay visible beside the new one.
    h.ResetEvaluation = [this] {
        FEvaluation->ResetRemedyScores();
        AnalysisGrid->SetContent(ClearedAnalysisGrid());
        ClearReportGrid();
    };
    // The search panel takes up the new repertory first. Then the page handler runs as if the user
    // had changed the page, so that the page now showing catches up with it.
    h.AfterOpened = [this] {
        SearchPanel->RepertoryOpened();
        SearchPageControlChange();
    };
    h.ComputeCategoryCoefficients = CategoryCoefficientsHook(ws_);
    return h;
}

void TMainForm::ClearRepertoryViews() {
    // The search panel lets go of the old repertory before the other views are cleared. FBrowse
    // and MateriaForm do not exist until FormCreate makes them, so they are tested.
    SearchPanel->RepertoryClosing();
    if (FBrowse) FBrowse->RepertoryClosing();
    if (MateriaForm) MateriaForm->ClearMateriaMedica();
    ClearStatusBar();
}

// The rubrics a cross-reference rubric refers to, listed in the search list.
void TMainForm::ShowXRefRubrics(int32_t symId) {
    if (!CheckRepertoryOpen()) return;
    // The target numbers are collected first and shown after the query is closed. ReadQuery is
    // shared by the workspace, and the code that lists the rubrics may need it for its own
    // reading.
    std::vector<int32_t> targets;
    Guarded([&] {
        TDISqlite3UniDirQuery& q = ws_.ReadQuery;
        // Closed before the new text is set, in case an earlier use left the shared query open.
        q.Close();
        q.SelectSQL = "SELECT XRefTable.XRefTo FROM XRefTable WHERE XRefTable.XRefFrom=" + std::to_string(symId);
        for (q.Open(); !q.Eof(); q.Next()) targets.push_back(static_cast<int32_t>(q.AsInteger(0)));
        q.Close();
    });
    SearchPanel->ShowRubrics(targets);
}

void TMainForm::OpenRepertory(int repId) {
    if (!ws_.RepertoriesDatabase.Connected()) return;
    TOpenRepertoryResult result;
    try {
        // The namespace is written out because the method has the same name as the function it
        // calls; without it the compiler would look only at the method.
        result = galv::OpenRepertory(ws_, repId, RepertoryHooks());
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
    // Also reached after an exception; the result is then as it was constructed.
    ApplyRepertoryResult(result);
}

void TMainForm::ApplyRepertoryResult(const TOpenRepertoryResult& result) {
    // When no repertory was found, the status bar stops naming one. The visibility of the buttons
    // is left as it is.
    if (!result.Found) {
        statusPanels_[2]->clear();
        return;
    }
    // A control that the repertory does not support is hidden both on the toolbar and in the menu.
    // Both copies have to change together, or the command would remain reachable through the other
    // one.
    act("DiakritikaMenuItem")->setVisible(result.PhraseControlsVisible);
    act("DCButton")->setVisible(result.PhraseControlsVisible);
    act("PowerSmallRemButton")->setVisible(result.CompensationButtonVisible);
    act("PowerSmallRemMenuItem")->setVisible(result.CompensationButtonVisible);
    if (FBrowse) FBrowse->ApplyRepertoryResult(result);
    statusPanels_[2]->setText(RepertoryStatusText(ws_));
}

void TMainForm::SetGeneralInfoDefaults() {
    // Starting values for the time until the settings are read. ApplySettings overwrites the
    // colours, the sort modes and the weighting, so a value changed here counts only when that
    // step is not reached.
    TGeneralInfo& g = ws_.FGeneralInfo;
    g.GradeColor = {0, 0xFFFFC6, 0xA6FFFF, 0x77FFBB, 0x0080FF};
    g.ShowRemedyCount = false;
    g.RemedySortMode = 1;
    g.RubricSortMode = 0;
    // Pressed to match RemedySortMode 1. ApplySettings presses the name button only for a saved
    // mode of 0 and otherwise relies on this one being down already.
    SetButtonDown(act("SortGradeButton"), true);
    SetButtonDown(act("RSortWeightButton"), true);
    g.SymRemRubric = -1;
    g.AutoWeights = true;
    g.AutoWeightModel = 1;
}

// The character tables (diacritics folding, base-62 digits) are constant tables of the index code.
void TMainForm::BuildCharTables() {}

void TMainForm::LoadRemedyList() {
    if (!ws_.RepertoriesDatabase.Connected()) return;  // no program folder to read from
    try {
        // Calls the function of the same name in the namespace, not this method.
        galv::LoadRemedyList(ws_);
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
    // Runs after a failed load as well, so the lists on screen agree with what the workspace now
    // holds.
    RefillRemedyViews();
}

// Also the RemediesReloaded hook of the structure editors, so new or renamed remedies reach the
// open windows without a restart.
void TMainForm::RefillRemedyViews() {
    if (FBrowse) FBrowse->RemedyListReloaded();
    if (MateriaForm) MateriaForm->RefillRemedies();
}

void TMainForm::SetSearchDefaults() {
    SetButtonDown(act("SynonymButton"), true);
    SetButtonDown(act("DCButton"), false);
}

void TMainForm::ResetDesktops() { FDesktops->ResetDesktops(); }

void TMainForm::InstallDesktopHooks() {
    TDesktopHooks& h = FDesktops->Hooks;
    // Comes first, so that the assignments below have the last word should both set the same hook.
    InstallDesktopPromptHooks(h);
    // The result grid belongs to the window and not to the desktops, so they ask for it to be
    // emptied through this hook.
    h.ClearResultGrid = [this] { ClearReportGrid(); };
    h.CaptionChanged = [this](const QString& caption) { setWindowTitle(caption); };
    // Through the program's file dialog, which tests answer.
    h.ChooseOpenFile = [this] {
        TFileDialogRequest r;
        r.Folder = ws_.AppFolder;
        r.Filter = Msg(MsgId::CaseFileFilter);
        return FileDialog().Choose(this, r);
    };
    h.ChooseSaveFile = [this] {
        TFileDialogRequest r;
        r.Save = true;
        r.Folder = ws_.AppFolder;
        r.Filter = Msg(MsgId::CaseFileFilter);
        // Gives a name typed without an ending the suffix of case files.
        r.DefaultSuffix = QStringLiteral("gvc");
        return FileDialog().Choose(this, r);
    };
    h.AddToMRU = [this](const QString& fileName) { AddToMRU(fileName); };
    // A case read with decoding errors is evaluated uncompensated until the user presses the button again.
    h.RaiseCompensationButton = [this] { SetButtonDown(act("PowerSmallRemButton"), false); };
    // The desktop tree's hints and note marks come from the catalogue and the open repertory.
    TDesktopTreeModel* model = DesktopPanel->Model();
    // The number of a remedy is its position in FRemedyNames. A number outside the list, for
    // instance while the list is still empty, gives an empty name instead of a read beyond the
    // end.
    model->RemedyName = [this](int32_t remId) {
        return remId >= 0 && remId < ws_.FRemedyNames.size() ? ws_.FRemedyNames[remId] : QString();
    };
    model->HasNote = [this](int32_t symId) {
        // The tests run from left to right: without an open repertory, or without notes in it, the
        // notes image is not looked at.
        return ws_.FRepInfo && ws_.FRepInfo->NotesAvailable && HasNotes(ws_.FGeneralInfo.NotesImage, symId);
    };
    // A click on a column header runs the rubric sort command of that column, button and all.
    DesktopPanel->Tree()->SortByColumn = [this](int column) {
        // The first column holds the rubric name; a click on another column sorts by weight.
        if (column == 0)
            RSortNameMenuItemClick();
        else
            RSortWeightMenuItemClick();
    };
    // A rubric without remedies that refers to others: its references are listed instead.
    h.ShowCrossReference = [this](int32_t symId, const QString&) {
        // ShowXRefRubrics writes no history itself. This path adds the entry before the list
        // changes, whereas the search panel's own request above calls ShowXRefRubrics directly.
        SearchPanel->AddXRefHistory(symId);
        ShowXRefRubrics(symId);
    };
}



void TMainForm::SetupSearchList() {}

void TMainForm::LoadSettings() {
    const QString fileName = SettingsFileName();
    // Asked before the file object is made and the settings are loaded, so the answer tells
    // whether the user had a file before this start.
    const bool exists = QFile::exists(fileName);
    TIniFile ini(fileName);
    galv::LoadSettings(ws_, ini);
    ApplySettings(ini, exists);
}

// What the window takes from the settings just read.
void TMainForm::ApplySettings(const TIniFile& ini, bool fileExists) {
    // Relies on FOptions having been filled by the loading function just called; there is no test
    // here.
    const TOptionsItem& o = *ws_.FOptions;
    SetButtonDown(act("ShowHideRepRemButton"), o.ShowRemedyinRepView);
    UpdateMRUMenu();
    // On a first start there is no saved layout, and the arrangement made in CreateToolbars stays.
    if (fileExists) LoadToolbarLayout(*this, toolbars_, ini);
    // Only queued. The tips are a modal window and would otherwise stop the start-up in the middle
    // of the settings.
    if (o.ShowTipsOnStartup) PostDeferred(TDeferredAction::ShowTips);

    KeywordEdit->clear();
    KeywordEdit->addItems(SettingsSearchHistory(ws_));
    // Filling an empty combo box makes Qt select the first entry and show its text. This puts the
    // field back to blank, so that an old search word does not stand there at start.
    KeywordEdit->setEditText(QString());

    // From here on the window works with these copies. The sort commands change the copy in
    // FGeneralInfo and leave the defaults in the options alone.
    TGeneralInfo& g = ws_.FGeneralInfo;
    g.GradeColor = o.GradeColor;
    g.ShowRemedyCount = o.ShowRemedyCount;
    g.RemedySortMode = o.DefaultSortMethod;
    g.RubricSortMode = o.DefaultRubricSortMethod;
    g.AutoWeights = o.AutoWeights;
    g.AutoWeightModel = o.AutoWeightModel;

    // Only mode 0 needs a press; for the other mode the button set in SetGeneralInfoDefaults is
    // already down. The group releases that one when this is pressed.
    if (o.DefaultSortMethod == 0) SetButtonDown(act("SortNameButton"), true);
    if (o.DefaultRubricSortMethod == 0) SetButtonDown(act("RSortNameButton"), true);
    SetButtonDown(act("PowerSmallRemButton"), o.CompensatedRepertory);
    // Method 0 uses the remedy grades as weights, another value counts the remedies equally. One
    // press is enough, since the group releases the other button.
    SetButtonDown(act(o.EvaluationMethod != 0 ? "EqualWeightsButton" : "WeightButton"), true);
    SetButtonDown(act("AutoWeightsButton"), o.AutoWeights);
    // The counterpart of SearchTypeFromButtons: type 1 presses "Tt", type 2 presses "TT", and type
    // 0 leaves both up.
    SetButtonDown(act("FirstUpperCaseButton"), o.SearchType == 1);
    SetButtonDown(act("AllUpperCaseButton"), o.SearchType == 2);
    SetButtonDown(act("ShowHideRepRemButton"), o.ShowRemedyinRepView);
}

void TMainForm::OpenDefaultRepertory(int repId) { OpenRepertory(repId); }
void TMainForm::ClearReportGrid() { ReportGrid->Clear(); }

void TMainForm::BuildFamilies() {
    // Called at start and again after the structure editors, so it has to stand repetition. The
    // desktops are passed as a function, which fetches the pointer at the moment of use.
    FamilyForm->Bind(ws_, [this] { return FDesktops.get(); });
    // The evaluation works on the family list that the form keeps, so it sees the families as the
    // form has them and needs no second copy.
    FEvaluation->SetFamilies(&FamilyForm->Families());
    if (ws_.BaseDatabase.Connected()) FamilyForm->BuildFamilies();
}

// The remedies of a family of the family grid, in a balloon beside the row.
void TMainForm::ShowFamilyRemedies(int familyIndex, const QPoint& globalAnchor) {
    if (FBrowse) FBrowse->ShowFamilyRemedies(familyIndex, globalAnchor);
}

// Sets a toggle button without running its click handler; the button's group releases the others.
void TMainForm::SetButtonDown(QAction* button, bool down) {
    // setChecked sends "toggled" but not "triggered", and the command handlers in this window are
    // connected to the latter. A null button is accepted.
    if (button) button->setChecked(down);
}

// ---------------------------------------------------------------------------------------------
// Showing and the deferred work

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs FormShow once. Qt also sends show events when the window system brings the window back,
    // for example after minimising; those are spontaneous and are ignored.
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    FormShow();
}

void TMainForm::FormShow() {
    Step(QStringLiteral("FormShow"));
    // Queued, so that the window is first shown at its normal size and then enlarged, which leaves
    // a normal size to return to.
    if (ws_.FOptions && ws_.FOptions->RunMaximized) PostDeferred(TDeferredAction::Maximize);
    // The flag tells MainPageControlChange that the program and not the user is changing the page.
    switchingPages_ = true;
    MainPageControl->setCurrentWidget(MainSearchSheet);
    switchingPages_ = false;
    // isVisibleTo asks whether the field would be visible inside this window, so it gives the
    // right answer even while the window is still on its way to the screen.
    if (KeywordEdit->isEnabled() && KeywordEdit->isVisibleTo(this)) KeywordEdit->setFocus();
    // The synthetic materia medica window is bound to the repertory database and the history
    // buttons are brought up to date when those parts are in.
    // A temp.gvc here was left by a run that did not end normally (this one has written none yet):
    // the autosave stays held until the user has answered whether to take it back.
    if (QFile::exists(AutoSaveFileName())) {
        FAutosave->Hold();
        PostDeferred(TDeferredAction::RecoverCase);
    } else {
        // Nothing to recover, so the hold set in the constructor ends here. In the other branch it
        // ends in WMRecoverCase, after the answer.
        FAutosave->Release();
    }
}

void TMainForm::PostDeferred(TDeferredAction action) {
    // The job runs from the event loop after the current handler has returned, even though both
    // are in the same thread. Jobs are taken up in the order of posting: at start the tips, posted
    // while the settings load, come before the maximising and the recovery question, posted in
    // FormShow. Qt drops a waiting job when the window is destroyed.
    QMetaObject::invokeMethod(this, [this, action] { RunDeferred(action); }, Qt::QueuedConnection);
}

void TMainForm::RunDeferred(TDeferredAction action) {
    switch (action) {
        case TDeferredAction::Maximize: WMMaximize(); break;
        case TDeferredAction::ShowSymptomRemedies: WMShowSymptomRemedies(); break;
        case TDeferredAction::ShowTips: WMShowTips(); break;
        case TDeferredAction::RecoverCase: WMRecoverCase(); break;
        case TDeferredAction::RepTreeSelection: WMRepTreeSelection(); break;
    }
}

void TMainForm::WMMaximize() {
    Step(QStringLiteral("WMMaximize"));
    // Adds the maximised flag to the present state instead of replacing the other flags.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::WMShowTips() {
    Step(QStringLiteral("WMShowTips"));
    ShowTips(true);
}

void TMainForm::WMRecoverCase() {
    Step(QStringLiteral("WMRecoverCase"));
    if (Prompt().Confirm(Msg(MsgId::AskRecoverCase), TPromptButtons::YesNoCancel) == TPromptAnswer::Yes)
        RecoverAutoSavedCase();
    // Released only now, after a Yes has read the file in. An autosave before that point could
    // overwrite the very case the user wants back. After No or Cancel the next autosave is free to
    // replace it.
    FAutosave->Release();
}

void TMainForm::WMShowSymptomRemedies() { FillSymptomRemedies(); }
void TMainForm::WMRepTreeSelection() {
    if (FBrowse) FBrowse->WMRepTreeSelection();
}

void TMainForm::RecoverAutoSavedCase() {
    Guarded([this] {
        // When the file could not be loaded, the modified flag and the caption stay as they are.
        if (!FDesktops->LoadCaseFile(AutoSaveFileName(), nullptr, false, true)) return;
        // The recovered case is in no file of the user's yet.
        ws_.FCaseModified = true;
        FDesktops->UpdateCaption();
    });
}

void TMainForm::ShowTips(bool fromStartup) {
    const QStringList tips = TTipForm::LoadTips(ws_.FilePath(QStringLiteral("Help/tips.txt")));
    // Without tips there is nothing to show; an empty tip window at every start helps nobody.
    if (tips.isEmpty() || !ws_.FOptions) return;
    // At start the tips come up only because the option is on, so the box is ticked. From the Help
    // menu it shows the option's present value, which may be off.
    const bool startChecked = fromStartup ? true : ws_.FOptions->ShowTipsOnStartup;
    TTipForm tip(tips, startChecked, this);
    tip.exec();
    // Changed in memory here; WriteSettingsFile stores the options when the program is closed.
    ws_.FOptions->ShowTipsOnStartup = tip.ShowOnStartup();
}

// ---------------------------------------------------------------------------------------------
// Closing and destruction

void TMainForm::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    try {
        // May throw, for instance while writing the settings. An exception must not travel through
        // Qt's event handling, so it is caught here and turned into a refused close.
        FormCloseQuery(canClose);
    } catch (...) {
        // The settings could not be written: say why and stay open, as any failed close does.
        ShowCurrentException();
        canClose = false;
    }
    // Ignoring the event is what keeps the window open; Qt closes it only when the event is
    // accepted.
    event->setAccepted(canClose);
}

void TMainForm::FormCloseQuery(bool& CanClose) {
    // A patient record being edited is saved or dropped first; Cancel keeps the program running.
    if (PatManForm && wings_.ConfirmPatientEdits && !wings_.ConfirmPatientEdits(*this)) {
        CanClose = false;
        return;
    }
    // The questions come before the writing, so a close cancelled at one of them leaves the
    // settings file untouched.
    if (!AskSaveCase()) {
        CanClose = false;
        return;
    }
    WriteSettingsFile();
    CanClose = true;
}

// Returns true when the present case may be replaced or closed. dropped, if given, becomes true
// only after the answer No, so that a caller can tell "saved" or "nothing to save" from "thrown
// away".
bool TMainForm::AskSaveCase(bool* dropped) {
    if (dropped) *dropped = false;
    // An unmodified case raises no question.
    if (!ws_.FCaseModified) return true;
    bool result = false;
    switch (Prompt().Confirm(Msg(MsgId::AskSaveCase), TPromptButtons::YesNoCancel)) {
        case TPromptAnswer::Yes:
            Uloi1Click();
            // A cancelled save dialog leaves the case modified: then the case is not dropped.
            result = !ws_.FCaseModified;
            break;
        case TPromptAnswer::No:
            result = true;
            if (dropped) *dropped = true;
            break;
        // Cancel ends here and stops the command that asked.
        default: result = false; break;
    }
    // After No the case counts as settled, so another question about the same changes does not
    // follow.
    if (result) ws_.FCaseModified = false;
    return result;
}

void TMainForm::Uloi1Click() { FDesktops->SaveCase(); }

void TMainForm::SaveCaseAs() { FDesktops->SaveCaseAs(); }
void TMainForm::SaveCaseFile(const QString& fileName) { FDesktops->SaveCaseFile(fileName, nullptr, false); }

bool TMainForm::OpenStoredCase(const QString& fileName) {
    Guarded([&] { LoadCaseFile(fileName); });
    raise();
    activateWindow();
    return true;
}

bool TMainForm::SaveCaseCopy(const QString& fileName) {
    // Nothing is returned by the saving itself, so the file on disk is consulted for the answer.
    FDesktops->SaveCaseFile(fileName, nullptr, true);
    return QFileInfo::exists(fileName);
}
void TMainForm::LoadCaseFile(const QString& fileName) { FDesktops->LoadCaseFile(fileName, nullptr, false, false); }

void TMainForm::Nov1Click() {
    // Asked before the desktops are touched; a cancelled question leaves the case on screen.
    if (!AskSaveCase()) return;
    Guarded([this] { FDesktops->NewCase(); });
}

void TMainForm::Otvori1Click() {
    bool dropped = false;
    if (!AskSaveCase(&dropped)) return;
    // The answer is passed on, so the desktops know that the user has given up the changes of the
    // case being replaced.
    Guarded([&] { FDesktops->OpenCase(dropped); });
}

void TMainForm::Uloiako1Click() {
    Guarded([this] { SaveCaseAs(); });
}

void TMainForm::WriteSettingsFile() {
    // Read again now: other windows keep their own sections in the same file.
    TIniFile ini(SettingsFileName());
    // The keyword list and the search type live in the widgets and not in the workspace, so they
    // are read from there at the moment of saving.
    StoreSettings(ws_, KeywordItems(), SearchTypeFromButtons(), ini);
    SaveToolbarLayout(*this, toolbars_, ini);
    // Comes last, after both the options and the toolbar layout have been put into the file
    // object.
    ini.UpdateFile();
}

void TMainForm::FormDestroy() {
    // Stops the autosave before the file is removed below; a late save would create temp.gvc
    // again, and the next start would take a normal end for a crash.
    FAutosave->Hold();
    // The trees are emptied and the databases closed before anything they point into goes.
    CloseDatabases();
    // A normal end: the autosave is not needed for recovery any more.
    QFile::remove(AutoSaveFileName());
}

void TMainForm::CloseDatabases() {
    // The search engine is detached first, so that it holds no link to a database that is being
    // closed.
    FSearchEngine->Attach(nullptr);
    CloseWorkspaceDatabases(ws_);
}

// ---------------------------------------------------------------------------------------------
// Commands

int TMainForm::SearchTypeFromButtons() const {
    // The two buttons share a group that allows at most one of them to be down, so the order of
    // these tests does not matter.
    if (act("FirstUpperCaseButton")->isChecked()) return 1;
    if (act("AllUpperCaseButton")->isChecked()) return 2;
    return 0;
}

QStringList TMainForm::KeywordItems() const {
    QStringList items;
    // Taken in the order shown, which is the order in which the next start fills the list again.
    for (int i = 0; i < KeywordEdit->count(); ++i) items << KeywordEdit->itemText(i);
    return items;
}

QList<QToolBar*> TMainForm::Toolbars() const { return toolbars_; }

// An index outside 0 to 2 gives null instead of reading past the array.
QLabel* TMainForm::StatusPanel(int index) const { return index >= 0 && index < 3 ? statusPanels_[index] : nullptr; }

void TMainForm::ClearStatusBar() {
    // Only the count and the time of the last search are cleared. The third panel keeps naming the
    // repertory and is changed by ApplyRepertoryResult.
    statusPanels_[0]->clear();
    statusPanels_[1]->clear();
}

bool TMainForm::ResultGridEmpty() const { return ReportGrid->IsEmpty(); }

bool TMainForm::CheckRepertoryOpen() {
    // Both parts are needed: there may be no repertory record at all, or one whose opening was not
    // completed. The message is shown here, so callers simply return on false.
    if (ws_.FRepInfo && ws_.FRepInfo->Opened) return true;
    Prompt().Error(Msg(MsgId::RepertoryNotInitialized));
    return false;
}

void TMainForm::AddToMRU(const QString& fileName) {
    // The menu is brought up to date only when the function reports true.
    if (galv::AddToMRU(ws_, fileName)) UpdateMRUMenu();
}

void TMainForm::UpdateMRUMenu() {
    const QStringList& list = ws_.FMRUList;
    RecentMenu->setEnabled(!list.isEmpty());
    RecentMenu->menuAction()->setEnabled(!list.isEmpty());
    // The number of slots is fixed, so names beyond the last slot are not shown. With three names
    // in the list, MRU1 to MRU3 are filled and MRU4 and MRU5 are hidden.
    for (int i = 0; i < MRUItems.size(); ++i) {
        if (i < list.size()) {
            // Escaped for the menu only; MRU1Click takes the real name from FMRUList and not from
            // this text.
            MRUItems[i]->setText(EscapeMenuCaption(list[i]));
            MRUItems[i]->setVisible(true);
        } else {
            MRUItems[i]->setVisible(false);
        }
    }
}

void TMainForm::MRU1Click(int tag) {
    // The position comes from a slot, and the list may be shorter than the number of slots.
    if (tag < 0 || tag >= ws_.FMRUList.size()) return;
    // Taken before the question: saving there puts the saved case on top and shifts the list.
    const QString fileName = ws_.FMRUList[tag];
    bool dropped = false;
    if (!AskSaveCase(&dropped)) return;
    Guarded([&] { FDesktops->OpenCaseFile(fileName, dropped); });
}

void TMainForm::SwitchMainWindowMenuItemClick() {
    // Works as a switch between the two search pages. WindowsMenuItemClick words the menu item to
    // match.
    SearchPageControl->setCurrentWidget(SearchPageControl->currentWidget() == RepSheet ? SearchSheet : RepSheet);
}

void TMainForm::SearchPageControlChange() {
    if (FBrowse) FBrowse->SearchPageControlChange();
}

// One command goes to the page and, when the page is already showing, back to the repertorisation.
// F12 pressed twice therefore returns to the start.
void TMainForm::SwitchToAnalysisPage(QWidget* page) {
    if (MainPageControl->currentWidget() != page) {
        // The evaluation runs before the page is turned, so the page appears with its results.
        if (ResultGridEmpty()) act("ReportButton")->trigger();
        // The result grid may still be empty after the evaluation, for instance when no repertory
        // is open. Without the flag, turning the page would then start a second evaluation and
        // repeat its message.
        switchingPages_ = true;
        MainPageControl->setCurrentWidget(page);
        switchingPages_ = false;
        return;
    }
    switchingPages_ = true;
    MainPageControl->setCurrentWidget(MainSearchSheet);
    switchingPages_ = false;
    // The field and the tree lie on different search pages, so at most one of these two lines
    // moves the focus.
    if (KeywordEdit->isVisible() && KeywordEdit->isEnabled()) KeywordEdit->setFocus();
    if (RepTree->isVisible() && RepTree->isEnabled()) RepTree->setFocus();
}

void TMainForm::SwitchAnalysisMenuItemClick() { SwitchToAnalysisPage(mainAnalysisSheet); }
void TMainForm::SwitchFamMenuItemClick() { SwitchToAnalysisPage(FamTabSheet); }

void TMainForm::MainPageControlChange(int index) {
    // Changes made by the program are skipped; SwitchToAnalysisPage has then dealt with the
    // evaluation itself.
    if (switchingPages_) return;
    QWidget* page = MainPageControl->widget(index);
    // A click on the tab of an analysis page evaluates only when there is no result yet. Existing
    // results are shown as they are, even if the desktop has changed since.
    if ((page == mainAnalysisSheet || page == FamTabSheet) && ResultGridEmpty()) act("ReportButton")->trigger();
}

void TMainForm::WindowsMenuItemClick() {
    QAction* sw = act("SwitchMainWindowMenuItem");
    // The text names where the command will lead and not where the user is: on the tree page it
    // offers the search page.
    sw->setText(SearchPageControl->currentWidget() == RepSheet ? u("Prepnúť na okno - Vyhľadávanie v repertóriu")
                                                               : u("Prepnúť na okno - Stromová štruktúra repertória"));
    act("SwitchAnalysisMenuItem")
        ->setText(MainPageControl->currentWidget() == mainAnalysisSheet ? u("Prepnúť na záložku - Repertorizácia")
                                                                        : u("Prepnúť na záložku - Analýza liekov"));
    act("SwitchFamMenuItem")
        ->setText(MainPageControl->currentWidget() == FamTabSheet ? u("Prepnúť na záložku - Repertorizácia")
                                                                  : u("Prepnúť na záložku - Analýza skupín"));
    const TImageList& images = TIcons::MenuImages();
    // The images follow the same tests as the texts above, so the two have to be changed together.
    sw->setIcon(images.Image(SearchPageControl->currentWidget() == RepSheet ? 21 : 20));
    act("SwitchAnalysisMenuItem")->setIcon(images.Image(MainPageControl->currentWidget() == mainAnalysisSheet ? 15 : 23));
    act("SwitchFamMenuItem")->setIcon(images.Image(MainPageControl->currentWidget() == FamTabSheet ? 15 : 29));
}

void TMainForm::SettingsMenuItemClick() {
    // Overwrites whatever Qt made of the check marks at the last click with the state of the
    // buttons.
    act("SynonymsMenuItem")->setChecked(act("SynonymButton")->isChecked());
    act("DiakritikaMenuItem")->setChecked(act("DCButton")->isChecked());
    act("FirstUpperCaseMnuItem")->setChecked(act("FirstUpperCaseButton")->isChecked());
    act("AllUpperCaseMnuItem")->setChecked(act("AllUpperCaseButton")->isChecked());
    // The sort items are read from the stored mode and not from the buttons, as the mode is what
    // the sorting follows. The two conditions exclude each other, so one of the pair is marked.
    act("SortNameMenuItem")->setChecked(ws_.FGeneralInfo.RemedySortMode == 0);
    act("SortWeightMenuItem")->setChecked(ws_.FGeneralInfo.RemedySortMode != 0);
    act("RSortNameMenuItem")->setChecked(ws_.FGeneralInfo.RubricSortMode == 0);
    act("RSortWeightMenuItem")->setChecked(ws_.FGeneralInfo.RubricSortMode != 0);
    act("DisplayNumberOfRemediesMenuItem")->setChecked(ws_.FGeneralInfo.ShowRemedyCount);
    act("ShowRemedyGradesMenuItem")->setChecked(ws_.FOptions && ws_.FOptions->ShowRemedyGrades);
    act("ShowRemedyinRepViewMenuItem")->setChecked(ws_.FOptions && ws_.FOptions->ShowRemedyinRepView);
}

void TMainForm::Nastaveniavyhodnotenia1Click() {
    act("RemovePolyMenuItem")->setChecked(act("FilterPolyButton")->isChecked());
    act("PowerSmallRemMenuItem")->setChecked(act("PowerSmallRemButton")->isChecked());
    // The two weight items mirror an exclusive pair of buttons, so one mark moves to the other as
    // the buttons do.
    act("RemWeightsMenuItem")->setChecked(act("WeightButton")->isChecked());
    act("EqualWeightsMenuItem")->setChecked(act("EqualWeightsButton")->isChecked());
}

void TMainForm::SortNameMenuItemClick() {
    // Leaves early when nothing would change. That also catches the click on a sort button already
    // down, which still sends "triggered".
    if (ws_.FGeneralInfo.RemedySortMode == 0) return;
    SetButtonDown(act("SortNameButton"), true);
    // Stored before the desktops and the tree are worked on, so that they are built in the new
    // order.
    ws_.FGeneralInfo.RemedySortMode = 0;
    ResortDesktops();
    ReloadRepTree();
    // The list of remedies of a rubric is refilled only when its window is open. Otherwise the
    // command that opens it requests the filling anyway.
    if (SymRemForm && SymRemForm->isVisible()) {
        ws_.FGeneralInfo.SymRemRubric = -1;
        PostDeferred(TDeferredAction::ShowSymptomRemedies);
    }
}

void TMainForm::SortWeightMenuItemClick() {
    if (ws_.FGeneralInfo.RemedySortMode == 1) return;
    SetButtonDown(act("SortGradeButton"), true);
    // The order of the steps is the same as in SortNameMenuItemClick; a change to one of the two
    // usually belongs in the other as well.
    ws_.FGeneralInfo.RemedySortMode = 1;
    ResortDesktops();
    ReloadRepTree();
    if (SymRemForm && SymRemForm->isVisible()) {
        ws_.FGeneralInfo.SymRemRubric = -1;
        PostDeferred(TDeferredAction::ShowSymptomRemedies);
    }
}

void TMainForm::RSortNameMenuItemClick() {
    if (ws_.FGeneralInfo.RubricSortMode == 0) return;
    SetButtonDown(act("RSortNameButton"), true);
    ws_.FGeneralInfo.RubricSortMode = 0;
    // The order of rubrics concerns the desktops only, so neither the repertory tree nor the
    // remedy list is refilled here.
    ResortDesktops();
}

void TMainForm::RSortWeightMenuItemClick() {
    if (ws_.FGeneralInfo.RubricSortMode == 1) return;
    SetButtonDown(act("RSortWeightButton"), true);
    ws_.FGeneralInfo.RubricSortMode = 1;
    ResortDesktops();
}

// The desktops, the repertory tree, the evaluation and the symptom-remedy list fill these in.
void TMainForm::EvaluateDesktop() {
    if (!CheckRepertoryOpen()) return;
    // There may be no desktop at all; then the command ends without a message.
    TDesktop* desktop = FDesktops->CurrentDesktop();
    if (!desktop) return;
    // The switches are read from the buttons at the moment of evaluation, so pressing one changes
    // nothing on screen until the next run. The automatic weights are not among them: their button
    // writes the flag into FGeneralInfo.
    TEvalSwitches sw;
    sw.UseGradeWeights = act("WeightButton")->isChecked();
    sw.FilterPolychrests = act("FilterPolyButton")->isChecked();
    sw.Compensated = act("PowerSmallRemButton")->isChecked();
    // One run fills three grids: the result beside the desktop and the two analysis pages.
    Guarded([&] { FEvaluation->EvaluateInto(*desktop, sw, ReportGrid, AnalysisGrid, FamGrid); });
}

void TMainForm::ResortDesktops() {
    for (int i = 0; i < FDesktops->Count(); ++i) {
        TDesktop* d = FDesktops->Desktop(i);
        // Sorts below each top rubric first, and then the top level itself. Every desktop is
        // treated, not just the one on screen, so that switching desktops shows the new order.
        for (auto& r : d->Rubrics) FDesktops->SortChildren(r.get());
        FDesktops->SortDesktop(d);
    }
    // Sent once after the loop and with -1 in place of a desktop number, because the change
    // concerns them all.
    if (FDesktops->Hooks.DesktopChanged) FDesktops->Hooks.DesktopChanged(-1);
}
void TMainForm::ReloadRepTree() {
    if (FBrowse) FBrowse->ReloadRepTree();
}
void TMainForm::FillSymptomRemedies() {
    if (FBrowse) FBrowse->WMShowSymptomRemedies();
}

void TMainForm::SetSymRemForm(TSymRemForm* form) {
    // Until a form is set here, the commands that need this window return without doing anything.
    // The browse wiring is told too, since it fills the list.
    SymRemForm = form;
    if (FBrowse) FBrowse->BindSymRemForm(form);
}

void TMainForm::MMBrowserMenuClick() {
    // The browser is refused without an open repertory, before it is created or shown.
    if (!CheckRepertoryOpen()) return;
    if (!MainMMForm) {
        TWaitCursor wait;
        MainMMForm = CreateMMBrowser();
    }
    TWaitCursor wait;
    if (MainMMForm && wings_.ShowMMBrowser) wings_.ShowMMBrowser(*this);
}

mm::TMainMMForm* TMainForm::CreateMMBrowser() {
    // Null when the wing is not installed. Callers test the pointer, so the program runs without
    // the browser.
    return wings_.CreateMMBrowser ? wings_.CreateMMBrowser(*this) : nullptr;
}

// Points into the search engine's own data, so it must not be kept longer than the engine lives.
TQueryData* TMainForm::CurrentQueryData() { return FSearchEngine ? &FSearchEngine->QueryData() : nullptr; }

bool TMainForm::HasMMText(int remId) {
    // Creates the browser on first need, so the question can be answered before the user has
    // opened it. Without a browser the answer is false.
    if (!MainMMForm) MainMMForm = CreateMMBrowser();
    return MainMMForm && wings_.HasMMText && wings_.HasMMText(*this, remId);
}

void TMainForm::DisplayRemMM(int remId) {
    if (!MainMMForm) MainMMForm = CreateMMBrowser();
    // Set after the creation, so the wait cursor covers the display of the text.
    TWaitCursor wait;
    if (MainMMForm && wings_.DisplayRemMM) wings_.DisplayRemMM(*this, remId);
}

// Nothing in this window hides the menu again, so it stays until the program ends.
void TMainForm::ShowToolsActionExecute() { NastrojeMenuItem->menuAction()->setVisible(true); }

void TMainForm::OpenHelpPage(const QString& page) {
    // The page is looked for in the Help folder of the workspace, so the callers pass only a file
    // name.
    const QString fileName = ws_.FilePath(QStringLiteral("Help/") + page);
    // The shell reports success for a file it cannot find on some desktops: a missing page is named too.
    if (!QFile::exists(fileName) || !Shell().OpenFile(fileName))
        Prompt().Error(MsgFmt(MsgId::UiCannotOpenPage, {QDir::toNativeSeparators(fileName)}));
}

void TMainForm::Pomoc1Click() { OpenHelpPage(QStringLiteral("index.html")); }

void TMainForm::Zobrazitipy1Click() { ShowTips(false); }

// The program's page is the local Help page; there is no web site to open.
void TMainForm::GalvorineWebMenuItemClick() { OpenHelpPage(QString::fromLatin1(kWebPage)); }

void TMainForm::MateriaMedica1Click() {
    // Missing when the start-up ended before the tool windows were made; the command then does
    // nothing.
    if (!MateriaForm) return;
    BringForward(MateriaForm);
}

}  // namespace galv
