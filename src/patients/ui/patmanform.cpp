/*
 * Runs the patient records window: it opens the database file, holds four tab pages over one
 * shared data object, and decides when the user may leave a tab. A tab change passes the save
 * question first, then moves the bar and page stack together, then refreshes the page arrived at.
 * The tabs depend on each other in order, as diagnoses need a selected person and treatments a
 * selected diagnosis, so a missing selection sends the user back one tab. Search, import, export
 * and printing reach the window as hooks, and a command whose hook is not set does nothing.
 * Closing only hides the window, so its state lasts until it is destroyed.
 */
#include "patients/ui/patmanform.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/ui/diagnosispage.h"
#include "patients/ui/filechooser.h"
#include "patients/ui/historypage.h"
#include "patients/ui/loginform.h"
#include "patients/ui/objectviewers.h"
#include "patients/ui/patientspage.h"
#include "patients/ui/patreports_wiring.h"
#include "patients/ui/richeditbar.h"
#include "patients/ui/soundplayer.h"
#include "patients/ui/treatmentpage.h"
#include "storage/base/inifile.h"
#include "storage/gui/formfont.h"
#include "storage/gui/windowplace.h"
#include "toolkit/icons.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {
const QString kSection = QStringLiteral("Patient Management System");
constexpr int kDefaultLeft = 162, kDefaultTop = 121, kDefaultWidth = 780, kDefaultHeight = 584;

// Joins with exactly one slash: "C:/app" and "C:/app/" both give "C:/app/galv.cfg" for the name
// "galv.cfg".
QString fixedName(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
}  // namespace

// The order matters: setCaptions writes to the pages, the menu and the find dialog, so all of them
// must exist by then, and openAtStart ends in CommandsChanged, which asks each editable page
// whether it is editing.
TPatManForm::TPatManForm(const QString& appFolder, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), FPatData(std::make_unique<TPatData>()),
      FAppFolder(appFolder) {
    setObjectName(QStringLiteral("PatManForm"));
    SetDesktopFont(this);
    FMarks = new TMatchMarks(this);
    // Whether an audio output exists is decided with the window.
    FObjectViewers = std::make_unique<TObjectViewers>(parentWidget());
    FObjectViewers->SoundAvailable = SoundOutputAvailable();
    buildWindow();
    FindDialog1 = new TFindTextDialog(this);
    connect(FindDialog1, &TFindTextDialog::FindNext, this, &TPatManForm::FindDialog1Find);
    // A starting size only; the first show replaces it with the stored place and size, unless the
    // window was last closed maximised.
    resize(809, 557);
    setCaptions();
    openAtStart();
}

// The data object is a member and is destroyed before the child pages, which Qt deletes with the
// base class. A page's destructor must therefore not use it.
TPatManForm::~TPatManForm() { FPatData->DeleteTempFiles(); }

QString TPatManForm::SettingsFile() const { return fixedName(FAppFolder, QStringLiteral("galv.cfg")); }

// Tries the file named in the settings, or patdata.db3 in the application folder when none is
// named. If it does not open, the user is asked for another until one opens or he cancels the
// chooser; after a cancel the window goes on without a file, and the other methods test IsOpen for
// that case.
void TPatManForm::openAtStart() {
    TWaitCursor wait;
    FPatData->SetAppFolder(FAppFolder);
    const TIniFile ini(SettingsFile());
    DatabaseFileName = ini.ReadString(kSection, QStringLiteral("File name"));
    // Paths are kept with forward slashes: "D:\data\a.db3" becomes "D:/data/a.db3".
    DatabaseFileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (DatabaseFileName.isEmpty()) DatabaseFileName = fixedName(FAppFolder, QStringLiteral("patdata.db3"));
    try {
        FPatData->Close();
        FPatData->Open(DatabaseFileName);
    } catch (const std::exception&) {
        Prompt().Error(Msg(MsgId::PmCannotOpenDb) + QLatin1Char(' ') + DatabaseFileName + QLatin1Char(' ') +
                       Msg(MsgId::PmChooseOtherDb));
        for (;;) {
            const QString chosen = PatFileChooser().OpenFile(this, Msg(MsgId::PmDbFilter), QStringLiteral("db3"));
            if (chosen.isEmpty()) break;
            DatabaseFileName = chosen;
            try {
                FPatData->Close();
                FPatData->Open(DatabaseFileName);
                // A file picked here is written to the settings at once, so the next start does
                // not run into the same failure. Files opened later from the menu are stored only
                // by OpenAtStartClick.
                TIniFile w(SettingsFile());
                w.WriteString(kSection, QStringLiteral("File name"), DatabaseFileName);
                w.UpdateFile();
                break;
            } catch (const std::exception&) {
            }
        }
    }
    FPatData->DeleteTempFiles();
    // Needed on both outcomes: without an open file this is what disables the tabs and the
    // commands that work on data.
    CommandsChanged();
}

bool TPatManForm::ShowFromMainWindow() {
    // Without a file there is nothing to protect: the window opens so that one can be chosen.
    if (AccessPending && FPatData->IsOpen()) {
        // This window is still hidden: the dialog stands over the main window, centred on it.
        if (!AskPatientAccess(*FPatData, parentWidget() ? parentWidget() : this)) return false;
        // Cleared only after access was given. A refused login leaves it set, so the next attempt
        // to show the window asks again; once cleared, hiding and showing the window does not ask.
        AccessPending = false;
    }
    TWaitCursor wait;
    BringForward(this);
    return true;
}

// ---------------------------------------------------------------- building

void TPatManForm::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    // The stored size rules; the contents do not force a larger window.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    FTabBar = new QTabBar(this);
    FTabBar->setObjectName(QStringLiteral("PageControl1"));
    FTabBar->setExpanding(false);
    FPages = new QStackedWidget(this);
    // Icons, pages and tab captions are matched by position. The tab constants index both the bar
    // and the page stack, so a new tab has to go into the same place in all of these lists.
    const TIcon icons[] = {TIcon::Person, TIcon::Diagnosis, TIcon::Treatment, TIcon::History};
    for (TIcon i : icons) FTabBar->addTab(TIcons::Icon(i), QString());
    FPatients = new TPatientsPage(*this, FPages);
    FDiagnoses = new TDiagnosisPage(*this, FPages);
    FTreatments = new TTreatmentPage(*this, FPages);
    FHistory = new THistoryPage(*this, FPages);
    for (QWidget* p : std::initializer_list<QWidget*>{FPatients, FDiagnoses, FTreatments, FHistory}) FPages->addWidget(p);
    layout->addWidget(FTabBar);
    layout->addWidget(FPages, 1);
    // The bar has already moved when it reports the change: put it back and let SwitchTab decide.
    connect(FTabBar, &QTabBar::currentChanged, this, [this](int index) {
        // Two changes are let through: one made by setTab, which moves bar and pages itself, and
        // one that already agrees with the page shown. Without the first test, setTab would start
        // a second switch from inside the first.
        if (FFilling || index == FPages->currentIndex()) return;
        {
            const QSignalBlocker block(FTabBar);
            FTabBar->setCurrentIndex(FPages->currentIndex());
        }
        // Example: with page 0 shown the user clicks tab 2. The bar is put back to 0 and
        // SwitchTab(2) asks about open edits; on Cancel both stay at 0, otherwise setTab moves
        // both to 2.
        SwitchTab(index);
    });
    connect(FDiagnoses, &TPatPage::PrintRequested, this, &TPatManForm::PrintDiagnosisRequested);
    connect(FTreatments, &TPatPage::PrintRequested, this, &TPatManForm::PrintTreatmentRequested);

    SettingsMenu = new QMenu(this);
    SettingsMenu->setObjectName(QStringLiteral("SettingsMenu"));
    Nastaveniehesla1 = SettingsMenu->addAction(TIcons::Icon(TIcon::Key), QString(), this, &TPatManForm::ChangePassword);
    SettingsMenu->addSeparator();
    Exportdajovdosboru1 = SettingsMenu->addAction(QString(), this, &TPatManForm::ExportClick);
    Importdajovzosboru1 = SettingsMenu->addAction(TIcons::Icon(TIcon::Import), QString(), this, &TPatManForm::ImportClick);
    SettingsMenu->addSeparator();
    Uloidatabzuako1 = SettingsMenu->addAction(TIcons::Icon(TIcon::New), QString(), this, &TPatManForm::CreateDatabaseClick);
    Otvoridatabzu1 = SettingsMenu->addAction(TIcons::Icon(TIcon::Open), QString(), this, &TPatManForm::OpenDatabaseClick);
    Otvrapospusten1 = SettingsMenu->addAction(QString(), this, &TPatManForm::OpenAtStartClick);
    const std::pair<QAction*, const char*> names[] = {
        {Nastaveniehesla1, "Nastaveniehesla1"}, {Exportdajovdosboru1, "Exportdajovdosboru1"},
        {Importdajovzosboru1, "Importdajovzosboru1"}, {Uloidatabzuako1, "Uloidatabzuako1"},
        {Otvoridatabzu1, "Otvoridatabzu1"}, {Otvrapospusten1, "Otvrapospusten1"}};
    for (const auto& [a, n] : names) a->setObjectName(QString::fromLatin1(n));
}

// Sets every text from the message table, at construction and again at each show. The window title
// loses its person part here, so FormShow calls UpdateCaption afterwards.
void TPatManForm::setCaptions() {
    setWindowTitle(Msg(MsgId::PmCaption));
    const MsgId tabs[] = {MsgId::PmTabPatients, MsgId::PmTabDiagnosis, MsgId::PmTabTreatment, MsgId::PmTabHistory};
    for (int i = 0; i < 4; ++i) FTabBar->setTabText(i, Msg(tabs[i]));
    const std::pair<QAction*, MsgId> items[] = {
        {Nastaveniehesla1, MsgId::PmMenuPassword}, {Exportdajovdosboru1, MsgId::PmMenuExport},
        {Importdajovzosboru1, MsgId::PmMenuImport}, {Uloidatabzuako1, MsgId::PmMenuCreateDb},
        {Otvoridatabzu1, MsgId::PmMenuOpenDb}, {Otvrapospusten1, MsgId::PmMenuOpenAtStart}};
    for (const auto& [a, m] : items) a->setText(Msg(m));
    for (int t = PatientsTab; t <= HistoryTab; ++t) page(t)->SetCaptions();
    FindDialog1->setWindowTitle(Msg(MsgId::PmFindCaption));
}

// Any value other than the first three gives the history page, so the result is never null once
// the pages are built.
TPatPage* TPatManForm::page(int tab) const {
    switch (tab) {
        case PatientsTab: return FPatients;
        case DiagnosisTab: return FDiagnoses;
        case TreatmentTab: return FTreatments;
        default: return FHistory;
    }
}

// ---------------------------------------------------------------- showing and settings

void TPatManForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A restore from the taskbar is a spontaneous show: the window never went away, and a tab may be
    // in the middle of an edit that the refresh would overwrite.
    if (event->spontaneous()) return;
    FormShow();
}

void TPatManForm::FormShow() {
    setCaptions();
    // Comes before the first-show work because the remembered person can only be selected once the
    // page refresh has filled the grid.
    if (FPatData->IsOpen()) PageControl1Change();
    if (FirstShow) {
        // Cleared before the work, so that it is done once per run even if a step in it fails.
        FirstShow = false;
        try {
            if (FPatData->IsOpen()) FPatData->FixEmptyNames();
        } catch (const std::exception& e) {
            Prompt().Error(QString::fromUtf8(e.what()));
        }
        ReadWindowSettings();
        const int remembered = TIniFile(SettingsFile()).ReadInteger(kSection, QStringLiteral("Selected patient ID"), -1);
        // A remembered person who is no longer listed is simply not selected, and the grid keeps
        // its own current row.
        if (ActiveTab() == PatientsTab && remembered >= 0) FPatients->SelectPersonById(remembered);
    }
    if (!FPatData->IsOpen()) return;
    // SelectPersonById moves the row without telling anyone, so the click is made here to bring
    // the fields in line with it.
    page(ActiveTab())->RowClick();
    UpdateCaption();
}

// Settings that are missing fall back to the default place and size one by one. The maximised
// state is applied alone, without reading the stored rectangle.
void TPatManForm::ReadWindowSettings() {
    const TIniFile ini(SettingsFile());
    if (ini.ReadBool(kSection, QStringLiteral("Maximized"), false)) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    QRect r(ini.ReadInteger(kSection, QStringLiteral("Left"), kDefaultLeft),
            ini.ReadInteger(kSection, QStringLiteral("Top"), kDefaultTop),
            ini.ReadInteger(kSection, QStringLiteral("Width"), kDefaultWidth),
            ini.ReadInteger(kSection, QStringLiteral("Height"), kDefaultHeight));
    // A window that would lie off every screen, or has no size, comes back at the defaults.
    bool visible = false;
    // Touching any one screen is enough, so a window hanging partly over an edge keeps its place.
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(r)) visible = true;
    // Example: a stored Left of 3000 with a single screen 1920 wide meets no screen, and the
    // window returns to 162, 121 at 780 by 584. A width of 60 is refused even on screen. When Qt
    // lists no screens at all, the visibility test is waived and only the size counts.
    if (r.width() < 100 || r.height() < 100 || r.width() > 20000 || r.height() > 20000 ||
        (!visible && !QGuiApplication::screens().isEmpty()))
        r = QRect(kDefaultLeft, kDefaultTop, kDefaultWidth, kDefaultHeight);
    resize(r.size());
    MoveFrameTo(this, r.topLeft());
}

void TPatManForm::WriteWindowSettings() {
    TIniFile ini(SettingsFile());
    // Where the frame stands; a maximised window keeps the place and size it comes back to.
    const QRect normal = NormalFrameGeometry(this);
    ini.WriteInteger(kSection, QStringLiteral("Left"), normal.x());
    ini.WriteInteger(kSection, QStringLiteral("Width"), normal.width());
    ini.WriteInteger(kSection, QStringLiteral("Top"), normal.y());
    ini.WriteInteger(kSection, QStringLiteral("Height"), normal.height());
    // Written once: after the key exists its value is left alone. It concerns patdata.db3 in the
    // application folder, whichever file is open at the moment.
    if (ini.ReadInteger(kSection, QStringLiteral("DB Size"), -1) == -1) {
        const QFileInfo db(fixedName(FAppFolder, QStringLiteral("patdata.db3")));
        if (db.exists()) ini.WriteInteger(kSection, QStringLiteral("DB Size"), static_cast<int>(db.size()));
    }
    ini.WriteBool(kSection, QStringLiteral("Maximized"), isMaximized());
    // This is the id FormShow selects again on the first show of the next run; a negative value
    // there means nobody.
    ini.WriteInteger(kSection, QStringLiteral("Selected patient ID"), SelectedPersonId());
    ini.UpdateFile();
}

// Only the question about open edits can keep the window open. A failure to write the settings is
// reported, but the window still closes.
bool TPatManForm::FormCloseQuery() {
    if (!PageControl1Changing()) return false;
    try {
        WriteWindowSettings();
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
    return true;
}

void TPatManForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FMarks->ClearMatchHighlights();
    event->accept();  // hidden, not destroyed: the window keeps its state for the run
}

void TPatManForm::UpdateCaption() { setWindowTitle(Msg(MsgId::PmCaption) + FPatients->CaptionSuffix()); }

// ---------------------------------------------------------------- tabs and the guard

int TPatManForm::ActiveTab() const { return FPages->currentIndex(); }

// Moves bar and page stack together, without the save question and without a refresh. Callers do
// the guarding first, where an edit could be lost, and call PageControl1Change afterwards.
void TPatManForm::setTab(int tab) {
    FFilling = true;
    FTabBar->setCurrentIndex(tab);
    FPages->setCurrentIndex(tab);
    FFilling = false;
}

// Guard, move, refresh, in that order. True means only that the guard let the move happen:
// PageControl1Change may still have sent the user back to an earlier tab for lack of a selection.
bool TPatManForm::SwitchTab(int tab) {
    if (!PageControl1Changing()) return false;
    setTab(tab);
    PageControl1Change();
    return true;
}

// True when no edit is left in the way: there was none, all were saved, or all were dropped.
// History is not asked, as it takes no part in editing here. Everything that could replace the
// data under an edit calls this first and stops on false.
bool TPatManForm::PageControl1Changing() {
    if (!FPatients->Editing() && !FDiagnoses->Editing() && !FTreatments->Editing()) return true;
    switch (Prompt().Ask(TPromptKind::Warning, Msg(MsgId::PmAskSaveEdits), TPromptButtons::YesNoCancel)) {
        case TPromptAnswer::Yes:
            // In the order patients, diagnoses, treatments; a refused save (an empty surname, a failed
            // write) keeps its edit and its tab, and refuses the switch that would lose it.
            for (int t = PatientsTab; t <= TreatmentTab; ++t)
                if (page(t)->Editing() && !page(t)->GuardSave()) {
                    setTab(t);
                    return false;
                }
            return true;
        case TPromptAnswer::No:
            for (int t = PatientsTab; t <= TreatmentTab; ++t)
                if (page(t)->Editing()) page(t)->GuardCancel();
            return true;
        default:
            return false;
    }
}

// Ids from 0 up count as a selection. On false the fallback tab is already shown and refreshed, so
// the caller must return without refreshing the tab it started on.
bool TPatManForm::requireSelection(int id, MsgId message, int fallbackTab) {
    if (id >= 0) return true;
    Prompt().Error(Msg(message));
    setTab(fallbackTab);
    PageControl1Change();
    return false;
}

// Brings the active page up to date after any move. It can call itself through requireSelection,
// but only backwards: treatments to diagnoses, diagnoses to patients. Patients needs no selection,
// so the chain ends there.
void TPatManForm::PageControl1Change() {
    FMarks->ClearMatchHighlights();
    FindDialog1->hide();
    if (!FPatData->IsOpen()) return;
    const int tab = ActiveTab();
    // The person is checked before the diagnosis, so with neither selected on the treatment tab
    // the user gets one message and lands on the patients.
    if (tab != PatientsTab && !requireSelection(SelectedPersonId(), MsgId::PmNoPerson, PatientsTab)) return;
    if (tab == TreatmentTab && !requireSelection(SelectedStateId(), MsgId::PmNoDiagnosis, DiagnosisTab)) return;
    // An edit keeps its fields, its grid row and its commands until Save or Cancel.
    if (page(tab)->Editing()) return;
    page(tab)->Refresh();
}

// ---------------------------------------------------------------- what the tabs share

int TPatManForm::SelectedPersonId() const { return FPatients->GetSelectedPersonId(); }
int TPatManForm::SelectedStateId() const { return FDiagnoses->GetSelectedStateId(); }

void TPatManForm::PersonChanged() {
    FDiagnoses->PersonChanged();
    FTreatments->PersonChanged();
}

// Called when a record turns out to be missing from the store. It picks the deepest tab that still
// has something to stand on: with the person gone that is patients; with only the diagnosis gone,
// the treatment tab gives way to diagnoses and the other tabs stay.
void TPatManForm::RecordGone() {
    const int person = SelectedPersonId(), state = SelectedStateId();
    int tab = ActiveTab();
    if (person < 0 || !FPatData->PersonStored(person))
        tab = PatientsTab;
    else if (tab == TreatmentTab && (state < 0 || !FPatData->StateStored(state, person)))
        tab = DiagnosisTab;
    // The persons first: the other tabs follow the person the grid shows then (the next one when
    // his is gone).
    if (tab != PatientsTab) FPatients->Refresh();
    // Moves without the save question; PageControl1Change then refreshes the tab unless it is
    // being edited.
    setTab(tab);
    PageControl1Change();
}

void TPatManForm::ForgetHistoryPick() { FHistory->ForgetPick(); }

bool TPatManForm::ShowDiagnosis(int stateId) { return FDiagnoses->SelectState(stateId); }
bool TPatManForm::ShowTreatment(int treatmentId) { return FTreatments->SelectTreatment(treatmentId); }

// The one place that enables commands by state; it must run whenever the file opens or closes, an
// edit starts or ends, or the hooks change. Creating and opening a database are not touched here,
// so they remain usable when no file is open.
void TPatManForm::CommandsChanged() {
    const bool open = FPatData->IsOpen();
    const bool editing = FPatients->Editing() || FDiagnoses->Editing() || FTreatments->Editing();
    FPatients->EnableCommands(open, bool(Hooks.Search), bool(Hooks.PrintReports));
    FDiagnoses->EnableCommands(open, bool(Hooks.Search));
    FTreatments->EnableCommands(open, bool(Hooks.Search));
    Nastaveniehesla1->setEnabled(open);
    Otvrapospusten1->setEnabled(open);
    // Export and import also wait for the end of an edit on any tab, since neither of their
    // handlers asks the save question itself.
    Exportdajovdosboru1->setEnabled(open && !editing && bool(Hooks.Export));
    Importdajovzosboru1->setEnabled(open && !editing && bool(Hooks.Import));
    FTabBar->setEnabled(open);
}

void TPatManForm::UpdateHookCommands() { CommandsChanged(); }

void TPatManForm::SearchClick() {
    FMarks->ClearMatchHighlights();
    if (Hooks.Search) Hooks.Search();
}

// The menu's top left corner is put 130 pixels above that of the button, so it opens over the
// button instead of below it.
void TPatManForm::ToolsMenuClick(QWidget* button) { SettingsMenu->popup(button->mapToGlobal(QPoint(0, -130))); }

void TPatManForm::PrintMenuClick(QWidget* button) {
    if (Hooks.PrintReports) Hooks.PrintReports(button);
}

QString TPatManForm::CaseFileName() const { return Hooks.CaseFileName ? Hooks.CaseFileName() : QString(); }

// Without a hook the result is false, the same answer as a copy that failed.
bool TPatManForm::SaveCaseCopy(const QString& fileName) { return Hooks.SaveCaseCopy && Hooks.SaveCaseCopy(fileName); }

QString TPatManForm::DiagnosisPrintTitle() const {
    // The galv:: prefix is needed: the plain name would find this method instead of the free
    // function. The ampersand is Qt's shortcut mark in tab texts, so "&Diagnosis" goes into the
    // title as "Diagnosis".
    return galv::DiagnosisPrintTitle(FTabBar->tabText(ActiveTab()).remove(QLatin1Char('&')), FPatients->Surname(),
                                     FPatients->FirstName(), FPatients->GetTitleText(), FDiagnoses->StateDate());
}

QString TPatManForm::TreatmentPrintTitle() const {
    return galv::TreatmentPrintTitle(FTabBar->tabText(ActiveTab()).remove(QLatin1Char('&')), FDiagnoses->StateDate());
}

std::string TPatManForm::DiagnosisRtf() const { return FDiagnoses->TextRtf(); }
std::string TPatManForm::TreatmentRtf() const { return FTreatments->TextRtf(); }

// ---------------------------------------------------------------- finding in the texts

void TPatManForm::FindTextButtonClick() {
    // Opening the dialog starts the search over from the beginning of the text.
    FindPosition = 0;
    BringForward(FindDialog1);
}

void TPatManForm::FindDialog1Find() {
    QTextEdit* text = page(ActiveTab())->FindTarget();
    // A page without a text of its own to search gives null, and the history text is searched
    // instead.
    if (!text) text = FHistory->FindTarget();
    text->setFocus();
    const int next = FindInText(text, FindDialog1->FindText(), FindPosition);
    // A negative result leaves the position alone, so the next press tries again from the same
    // place.
    if (next >= 0) FindPosition = next;
}

// ---------------------------------------------------------------- search hits

void TPatManForm::GotoSearchResult(int personId, int stateId, const TMatchCondition& match, int treatmentId,
                                   int objectId) {
    // The guard first, on every tab: during a person's edit the row click is ignored, so the hit would
    // be selected under the edited person's fields and the save would then select him again.
    if (!PageControl1Changing()) return;
    if (ActiveTab() != PatientsTab && !SwitchTab(PatientsTab)) return;
    // The person comes first because the diagnoses listed belong to him, and the treatments to the
    // diagnosis. Each step stops the jump when its record cannot be selected.
    if (!FPatients->SelectPerson(personId)) return;
    // The ids tell how deep the hit lies: with both negative it is in the person's fields; with
    // diagnosis 12 and treatment -1 in the diagnosis; with 12 and 5 in the treatment.
    if (stateId < 0 && treatmentId < 0) {
        FPatients->MarkHit(match);
        FMarks->StartMatchHighlight();
        FMarks->Timer1Timer();
        return;
    }
    if (stateId < 0) return;
    if (!SwitchTab(DiagnosisTab) || !FDiagnoses->SelectState(stateId)) return;
    if (treatmentId < 0) {
        // Marking must follow the last SwitchTab, because each switch goes through
        // PageControl1Change, which clears the highlights.
        FDiagnoses->MarkHit(match, objectId);
        FMarks->StartMatchHighlight();
        FMarks->Timer1Timer();
        return;
    }
    if (!SwitchTab(TreatmentTab) || !FTreatments->SelectTreatment(treatmentId)) return;
    FTreatments->MarkHit(match);
    FMarks->StartMatchHighlight();
    FMarks->Timer1Timer();
}

// ---------------------------------------------------------------- tools menu

void TPatManForm::ChangePassword() {
    TGalvLoginForm dialog(FPatData.get(), this);
    dialog.exec();
}

void TPatManForm::ExportClick() {
    if (Hooks.Export) Hooks.Export();
}

void TPatManForm::ImportClick() {
    if (!Hooks.Import) return;
    // A replace keeps the person's id but gives him other diagnoses, so the grid's unchanged row is no
    // sign that nothing changed: whatever the import wrote (a replace committed before a failure or a
    // cancel stays) the person's row click shows him anew, then the active tab follows.
    const auto showStore = [this](bool read) {
        if (read) FPatients->PatientGridClick();
        PageControl1Change();
    };
    bool read = false;
    try {
        read = Hooks.Import();
    } catch (...) {
        // On an exception the result of the import is unknown, so the store is treated as changed.
        // The screen is brought up to date before the exception goes on to the caller.
        showStore(true);
        throw;
    }
    showStore(read);
}

// Replaces the open file with another, asking for its password if it has one. On false the
// previous file has been reopened if there was one and it still opens; otherwise nothing is open.
// Callers have to look at IsOpen afterwards, and refresh the window in either case.
bool TPatManForm::openOther(const QString& fileName) {
    const QString previous = FPatData->IsOpen() ? FPatData->FileName() : QString();
    auto reopenPrevious = [&] {
        // After a refused password the new file is still open, so it is closed here before going
        // back.
        FPatData->Close();
        if (previous.isEmpty()) return;
        try {
            FPatData->Open(previous);
        } catch (const std::exception&) {
        }
    };
    {
        TWaitCursor wait;
        FPatData->Close();
        try {
            FPatData->Open(fileName);
        } catch (const std::exception&) {
            reopenPrevious();
            Prompt().Error(Msg(MsgId::PmCannotOpenDb) + QLatin1Char(' ') + fileName + QLatin1Char(' ') +
                           Msg(MsgId::PmChooseOtherDb));
            return false;
        }
    }
    QString password;
    if (FPatData->GetPassword(password) && !password.isEmpty()) {
        // The login dialog works on the data object, so the new file has to be open before its
        // password can be asked. The wait cursor has ended with the block above.
        TGalvLoginForm dialog(FPatData.get(), this);
        dialog.exec();
        if (!dialog.Accepted) {
            reopenPrevious();
            return false;
        }
    }
    return true;
}

// Empties the window before filling it from whatever file is open now. The clearing has to be
// explicit: with no file open PageControl1Change returns before any refresh, and the old file's
// records would stay on screen.
void TPatManForm::showOtherDatabase() {
    // No person: the other tabs follow, empty.
    FPatients->ClearPersons();
    PersonChanged();
    FHistory->Clear();
    CommandsChanged();
    setTab(PatientsTab);
    PageControl1Change();
    FPatients->UpdatePersonButtons();
    UpdateCaption();
}

void TPatManForm::OpenDatabaseClick() {
    if (!PageControl1Changing()) return;
    const QString chosen = PatFileChooser().OpenFile(this, Msg(MsgId::PmDbFilter), QStringLiteral("db3"));
    if (chosen.isEmpty()) return;
    const bool wasOpen = FPatData->IsOpen();
    // The result is not needed: if the chosen file was refused, FileName gives the previous one
    // again, and the window is rebuilt for whichever file is open.
    openOther(chosen);
    if (FPatData->IsOpen()) DatabaseFileName = FPatData->FileName();
    if (FPatData->IsOpen() && !wasOpen) AccessPending = false;  // the chosen file's password was asked
    showOtherDatabase();
}

void TPatManForm::CreateDatabaseClick() {
    if (!PageControl1Changing()) return;
    const QString chosen = ChooseSaveFile(this, Msg(MsgId::PmDbFilter), QStringLiteral("db3"));
    if (chosen.isEmpty()) return;
    bool created = false;
    {
        TWaitCursor wait;
        // With no file open the static function is used, as there is no open database to work
        // from.
        created = FPatData->IsOpen() ? FPatData->CreateDatabase(chosen) : TPatData::CreateEmptyDatabase(chosen);
    }
    if (!created) return;
    if (Prompt().Ask(TPromptKind::Information, Msg(MsgId::PmDbCreatedAskOpen), TPromptButtons::YesNo) !=
        TPromptAnswer::Yes)
        return;
    // If the new file is created but not opened, the earlier name stays, so OpenAtStartClick does
    // not store the wrong one.
    if (openOther(chosen)) DatabaseFileName = chosen;
    showOtherDatabase();
}

// Stores the current file under the key openAtStart reads. Without this, a file opened from the
// menu is used for this run only.
void TPatManForm::OpenAtStartClick() {
    TIniFile ini(SettingsFile());
    ini.WriteString(kSection, QStringLiteral("File name"), DatabaseFileName);
    ini.UpdateFile();
    Prompt().Information(Msg(MsgId::PmOpenAtStartDone));
}

}  // namespace galv
