/*
 * Runs the diagnosis tab: a grid of one person's diagnoses, the fields of the one shown, and its
 * list of objects. Choosing a row loads the record into the fields through ShowStateFields, which
 * also remembers its id for editing and deleting. StateEditMode decides whether the fields are
 * writable, and CurrentStateId tells SaveState whether to insert (-1) or update. Edits stay in the
 * widgets and the object list until SaveState hands them to the store; saving or cancelling clears
 * StateEditMode before the grid is read again, because StatesGridClick does nothing during an
 * edit.
 */
#include "patients/ui/diagnosispage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/objectlist.h"
#include "patients/ui/patgrid.h"
#include "patients/ui/patwidgets.h"
#include "patients/ui/richeditbar.h"
#include "patients/ui/saveobjectform.h"
#include "patients/ui/saverepform.h"
#include "storage/base/inifile.h"
#include "storage/gui/cp1250input.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {
const QString kSection = QStringLiteral("Patient Management System");

// Scale edits take digits and the few marks a percentage is typed with; everything else is dropped.
class TScaleKeyFilter : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key. "a" and "," are dropped, "7" passes, and keys with control
    // characters such as Ctrl+V pass too, so pasted text is not filtered here and is left to
    // ScaleEditExit.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        if (t.size() != 1 || t[0].unicode() < 32) return false;  // navigation, backspace, tab
        const char16_t c = t[0].unicode();
        return !((c >= u'0' && c <= u'9') || c == u'.' || c == u'%' || c == u'\'');
    }
};
}  // namespace

// The combo is filled from this list and ShowState receives the same one, so the TypeIndex it
// returns fits the combo's positions.
QStringList StateTypes() { return {Msg(MsgId::PmStateChronic), Msg(MsgId::PmStateAcute), Msg(MsgId::PmStateCheck)}; }

// build has to come first: the widgets registered for search marks and those locked by
// SetStateReadOnly don't exist before it.
TDiagnosisPage::TDiagnosisPage(IPatWindow& window, QWidget* parent) : TPatPage(window, "TabSheet2", parent) {
    build();
    for (QWidget* w : std::initializer_list<QWidget*>{StateDescriptionEdit, StateRichEdit, ObjectTree})
        FWindow.Marks().Register(w);
    SetStateReadOnly();
}

// Gives out the list widget's own vector, not a copy. Whoever changes it directly must call
// Refill, as AttachCurrentRepertorization does, or the display stays behind.
std::vector<TObjectNodeRec>& TDiagnosisPage::StateObjectList() { return ObjectTree->Nodes(); }

void TDiagnosisPage::build() {
    auto* v = new QVBoxLayout(this);
    StatesGrid = new TPatGrid(this, "StatesGrid", 0);
    StatesGrid->setMaximumHeight(140);
    connect(StatesGrid, &TPatGrid::RowClick, this, &TDiagnosisPage::StatesGridClick);
    v->addWidget(StatesGrid);

    auto* basic = new QGroupBox(this);
    basic->setObjectName(QStringLiteral("StateBasicGroup"));
    auto* row = new QHBoxLayout(basic);
    StateDateEdit = new QDateTimeEdit(basic);
    StateDateEdit->setObjectName(QStringLiteral("StateDateEdit"));
    StateDateEdit->setCalendarPopup(true);
    StateDateEdit->setTimeSpec(Qt::UTC);  // the stored date and time of day, never moved by a clock change
    StateTypeCombo = new QComboBox(basic);
    StateTypeCombo->setObjectName(QStringLiteral("StateTypeCombo"));
    StateDescriptionEdit = MakeEdit(basic, "StateDescriptionEdit");
    row->addWidget(AddLabel(basic, "StateDateLabel", StateDateEdit));
    row->addWidget(StateDateEdit);
    row->addWidget(AddLabel(basic, "StateTypeLabel", StateTypeCombo));
    row->addWidget(StateTypeCombo);
    row->addWidget(AddLabel(basic, "StateDescriptionLabel", StateDescriptionEdit));
    row->addWidget(StateDescriptionEdit, 1);
    v->addWidget(basic);

    auto* details = new QGroupBox(this);
    details->setObjectName(QStringLiteral("StateDetailsGroup"));
    auto* dv = new QVBoxLayout(details);
    auto* scales = new QGridLayout;
    // This order fixes the index of a scale, 0 for Awakening to 4 for Body. ShowStateFields and
    // SaveState rely on it, and SetCaptions finds the labels by the names built from it.
    const char* names[] = {"Awakening", "Mind", "Emotions", "Energy", "Body"};
    auto* keys = new TScaleKeyFilter(this);
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::fromLatin1(names[i]);
        Scales[i] = new QSlider(Qt::Horizontal, details);
        Scales[i]->setObjectName(n + QStringLiteral("Trackbar"));
        Scales[i]->setRange(0, 100);
        Scales[i]->setTickInterval(10);
        Scales[i]->setTickPosition(QSlider::TicksBelow);
        ScaleEdits[i] = new QLineEdit(details);
        ScaleEdits[i]->setObjectName(n + QStringLiteral("Edit"));
        ScaleEdits[i]->setMaximumWidth(40);
        ScaleEdits[i]->installEventFilter(keys);
        auto* caption = new QLabel(details);
        caption->setObjectName(n + QStringLiteral("Label"));
        caption->setBuddy(ScaleEdits[i]);
        auto* marks = new QHBoxLayout;
        for (const char* m : {"0", "50", "100"}) {
            marks->addWidget(new QLabel(QString::fromLatin1(m), details));
            // The stretches follow "0" and "50" but not "100", which spreads the three figures to
            // the left end, the middle and the right end of the slider.
            if (m[0] != '1') marks->addStretch();
        }
        // A scale takes two grid columns: number 2 has its slider in column 4, its edit in column
        // 5 and its caption across both.
        scales->addWidget(caption, 0, 2 * i, 1, 2);
        scales->addWidget(Scales[i], 1, 2 * i);
        scales->addWidget(ScaleEdits[i], 1, 2 * i + 1);
        scales->addLayout(marks, 2, 2 * i);
        // Only the control the user works echoes into the other one.
        connect(Scales[i], &QSlider::valueChanged, this, [this, i](int value) {
            // Without this test, typing "150" would move the slider to its limit of 100, and the
            // slider would overwrite the edit while the user is still typing.
            if (Scales[i]->hasFocus() || Scales[i]->isSliderDown()) ScaleEdits[i]->setText(QString::number(value));
        });
        // textEdited comes from the user's input alone, so the setText calls of ShowStateFields
        // don't run back into the slider.
        connect(ScaleEdits[i], &QLineEdit::textEdited, this, [this, i] { ScaleEditChange(i); });
        connect(ScaleEdits[i], &QLineEdit::editingFinished, this, [this, i] { ScaleEditExit(i); });
    }
    dv->addLayout(scales);
    StateRichEdit = new QTextEdit(details);
    AcceptCp1250Only(StateRichEdit);  // the text is stored as RTF in code page 1250
    StateRichEdit->setObjectName(QStringLiteral("StateRichEdit"));
    StandardToolBar = new TRichEditBar(StateRichEdit, TRichEditBar::DiagnosisNames, details);
    wireTextBar(StandardToolBar, StateRichEdit);
    dv->addWidget(StandardToolBar);
    // The text with the object list beside it.
    auto* split = new QSplitter(Qt::Horizontal, details);
    split->addWidget(StateRichEdit);
    // Must run before the next line, which reaches the new panel through ObjectTree. The panel is
    // created without a parent, and the splitter becomes its owner.
    buildObjectPanel();
    split->addWidget(ObjectTree->parentWidget());
    split->setStretchFactor(0, 1);
    split->setSizes({600, 200});
    dv->addWidget(split, 1);
    auto* objectButtons = new QHBoxLayout;
    objectButtons->setObjectName(QStringLiteral("ObjectButtons"));
    // An image button with a hint, as the object list's other buttons.
    AddCurrentRepertorizationButton =
        MakeToolButton(details, "AddCurrentRepertorizationButton", TIcon::Case, MsgId::PmHintAddRepertorization);
    connect(AddCurrentRepertorizationButton, &QToolButton::clicked, this,
            &TDiagnosisPage::AddCurrentRepertorizationButtonClick);
    objectButtons->addWidget(AddCurrentRepertorizationButton);
    objectButtons->addStretch();
    dv->addLayout(objectButtons);
    v->addWidget(details, 1);

    auto* buttons = new QHBoxLayout;
    TreatmentButton = AddButton(this, buttons, "TreatmentButton", TIcon::Treatment);
    TreatmentButton->setDefault(true);
    SearchDiagnosisButton = AddButton(this, buttons, "SearchDiagnosisButton", TIcon::Search);
    NewStateButton = AddButton(this, buttons, "NewStateButton", TIcon::New);
    EditStateButton = AddButton(this, buttons, "EditStateButton", TIcon::Edit);
    DeleteStateButton = AddButton(this, buttons, "DeleteStateButton", TIcon::Delete);
    SaveStateButton = AddButton(this, buttons, "SaveStateButton", TIcon::Save);
    CancelStateButton = AddButton(this, buttons, "CancelStateButton", TIcon::Cancel);
    buttons->addStretch();
    v->addLayout(buttons);
    connect(TreatmentButton, &QPushButton::clicked, this, &TDiagnosisPage::TreatmentButtonClick);
    connect(SearchDiagnosisButton, &QPushButton::clicked, this, [this] { FWindow.SearchClick(); });
    connect(NewStateButton, &QPushButton::clicked, this, &TDiagnosisPage::NewStateButtonClick);
    connect(EditStateButton, &QPushButton::clicked, this, &TDiagnosisPage::EditStateButtonClick);
    connect(DeleteStateButton, &QPushButton::clicked, this, &TDiagnosisPage::DeleteStateButtonClick);
    connect(SaveStateButton, &QPushButton::clicked, this, &TDiagnosisPage::SaveStateButtonClick);
    connect(CancelStateButton, &QPushButton::clicked, this, &TDiagnosisPage::CancelStateButtonClick);
    // "Liečba" is the tab's default button: Enter in a diagnosis edit runs it.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e == StateDescriptionEdit || std::find(ScaleEdits.begin(), ScaleEdits.end(), e) != ScaleEdits.end())
            connect(e, &QLineEdit::returnPressed, this, &TDiagnosisPage::TreatmentButtonClick);
}

// Buttons and menu items lead to the same slots. Those slots check the edit mode or the focused
// entry again where it matters, rather than trusting the enabled state.
void TDiagnosisPage::buildObjectPanel() {
    // The buttons over the list, beside the diagnosis text.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ObjectPanel"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    AddObjectButton = MakeToolButton(panel, "AddObjectButton", TIcon::New, MsgId::ObAddHint);
    DeleteObjectButton = MakeToolButton(panel, "DeleteObjectButton", TIcon::Delete, MsgId::ObDeleteHint);
    EditObjectButton = MakeToolButton(panel, "EditObjectButton", TIcon::Edit, MsgId::ObEditHint);
    SaveObjectToFileButon = MakeToolButton(panel, "SaveObjectToFileButon", TIcon::Save, MsgId::ObSaveHint);
    for (QToolButton* b : {AddObjectButton, DeleteObjectButton, EditObjectButton, SaveObjectToFileButon})
        buttons->addWidget(b);
    buttons->addStretch();
    v->addLayout(buttons);
    ObjectTree = new TObjectList(panel, "ObjectTree");
    v->addWidget(ObjectTree, 1);

    ObjectPopupMenu = new TObjectPopupMenu(this);
    connect(ObjectPopupMenu->Zobraziobjekt1, &QAction::triggered, this, &TDiagnosisPage::Zobraziobjekt1Click);
    connect(ObjectPopupMenu->Vloinovobjekt1, &QAction::triggered, this, &TDiagnosisPage::AddObjectButtonClick);
    connect(ObjectPopupMenu->Zmenivlastnostiobjektu1, &QAction::triggered, this, &TDiagnosisPage::EditObjectButtonClick);
    connect(ObjectPopupMenu->Uloiobjektdosboru1, &QAction::triggered, this, &TDiagnosisPage::SaveObjectToFileButonClick);
    connect(ObjectPopupMenu->Vymazaobjekt1, &QAction::triggered, this, &TDiagnosisPage::DeleteObjectButtonClick);
    connect(ObjectPopupMenu->Vloinovrepertorizciu1, &QAction::triggered, this,
            &TDiagnosisPage::AddCurrentRepertorizationButtonClick);
    connect(AddObjectButton, &QToolButton::clicked, this, &TDiagnosisPage::AddObjectButtonClick);
    connect(DeleteObjectButton, &QToolButton::clicked, this, &TDiagnosisPage::DeleteObjectButtonClick);
    connect(EditObjectButton, &QToolButton::clicked, this, &TDiagnosisPage::EditObjectButtonClick);
    connect(SaveObjectToFileButon, &QToolButton::clicked, this, &TDiagnosisPage::SaveObjectToFileButonClick);
    connect(ObjectTree, &QTreeWidget::itemDoubleClicked, this, &TDiagnosisPage::ObjectTreeDblClick);
    connect(ObjectTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ObjectTreeMouseDown(p); });
}

// Can run again after a change of language: it sets texts and leaves the record in the fields
// alone.
void TDiagnosisPage::SetCaptions() {
    const std::pair<QPushButton*, MsgId> buttons[] = {
        {TreatmentButton, MsgId::PmTreatmentButton}, {SearchDiagnosisButton, MsgId::PmSearchButton},
        {NewStateButton, MsgId::PmNewButton},        {EditStateButton, MsgId::PmModifyButton},
        {DeleteStateButton, MsgId::PmDeleteButton},  {SaveStateButton, MsgId::PmSaveButton},
        {CancelStateButton, MsgId::PmCancelButton}};
    for (const auto& [b, m] : buttons) SetButtonCaption(b, m);
    SetChildCaptions(this, {{"StateDateLabel", MsgId::PmStateDate},
                            {"StateTypeLabel", MsgId::PmStateType},
                            {"StateDescriptionLabel", MsgId::PmStateDescription},
                            {"AwakeningLabel", MsgId::PmScaleAwakening},
                            {"MindLabel", MsgId::PmScaleMind},
                            {"EmotionsLabel", MsgId::PmScaleEmotions},
                            {"EnergyLabel", MsgId::PmScaleEnergy},
                            {"BodyLabel", MsgId::PmScaleBody},
                            {"StateBasicGroup", MsgId::PmGroupBasic},
                            {"StateDetailsGroup", MsgId::PmGroupDetails}});
    // Clearing the combo loses the selection, so the index is kept and set again. On the first run
    // the combo is empty and gives -1, which becomes 0, the first type.
    const int type = StateTypeCombo->currentIndex();
    StateTypeCombo->clear();
    StateTypeCombo->addItems(StateTypes());
    StateTypeCombo->setCurrentIndex(std::max(type, 0));
    StandardToolBar->SetCaptions();
    AddCurrentRepertorizationButton->setToolTip(Msg(MsgId::PmHintAddRepertorization));
}

int TDiagnosisPage::GetSelectedStateId() const { return StatesGrid->SelectedId(); }

QDate TDiagnosisPage::StateDate() const { return StateDateEdit->date(); }

void TDiagnosisPage::PersonChanged() {
    StatesGrid->Fill(FWindow.PatData().FillStatesGrid(FWindow.SelectedPersonId()));
    // Takes its state from StateEditMode, which this method doesn't change.
    SetStateReadOnly();
    // The first row is current, but its diagnosis shows only when a row is clicked or the tab entered.
    ShowStateFields(TPatData::ClearStateFields());
}

// Reads the grid again and goes to its last row: with three diagnoses row 2 is selected. A single
// row needs no move. The fields follow through StatesGridClick, unless an edit is running.
void TDiagnosisPage::Refresh() {
    StatesGrid->Fill(FWindow.PatData().FillStatesGrid(FWindow.SelectedPersonId()));
    const int rows = StatesGrid->Model()->rowCount();
    if (rows > 1) StatesGrid->SelectRow(rows - 1);
    StatesGridClick();
    UpdateStateButtons();
}

// Fills the fields from one record without touching the edit mode. FShownStateId is the id that
// editing and deleting act on; when the record was not found it becomes -1, and both commands then
// do nothing.
void TDiagnosisPage::ShowStateFields(const TStateFields& f, int stateId) {
    FShownStateId = f.Found ? stateId : -1;
    // A record without a valid date, as for a new diagnosis, starts with the current date and
    // time.
    StateDateEdit->setDateTime(f.State.Date.isValid() ? f.State.Date : QDateTime::currentDateTime());
    StateTypeCombo->setCurrentIndex(f.TypeIndex);
    StateDescriptionEdit->setText(f.State.Comment);
    const int values[] = {f.State.Scales.Awakening, f.State.Scales.Mind, f.State.Scales.Emotions,
                          f.State.Scales.Energy, f.State.Scales.Body};
    for (int i = 0; i < 5; ++i) {
        // Slider and edit are both set here, because the slider passes its value on only while the
        // user is working it.
        Scales[i]->setValue(values[i]);
        ScaleEdits[i]->setText(QString::number(values[i]));
    }
    // A record without RTF passes an empty string, so the previous diagnosis's text doesn't stay
    // in the editor.
    StandardToolBar->ShowRtf(f.HasRtf ? f.Rtf : std::string());
    ObjectTree->SetNodes(f.Objects);
    UpdateObjectButtons();
}

void TDiagnosisPage::StatesGridClick() {
    // Clicking another row during an edit must not replace what the user has typed. Code that ends
    // an edit therefore clears the flag before calling this method.
    if (StateEditMode) return;
    const int id = GetSelectedStateId();
    // Without a selected row the fields are cleared, and the negative id goes along with them.
    ShowStateFields(id < 0 ? TPatData::ClearStateFields()
                           : FWindow.PatData().ShowState(FWindow.SelectedPersonId(), QString::number(id), StateTypes()),
                    id);
    SetStateReadOnly();
}

// SaveState stores the type as text, not as an index. With no item selected, the combo's current
// text is used instead.
QString TDiagnosisPage::GetStateTypeText() const {
    const int i = StateTypeCombo->currentIndex();
    return i >= 0 ? StateTypeCombo->itemText(i) : StateTypeCombo->currentText();
}

// Editing and deleting need at least one record in the grid. Save and Cancel are switched off only
// outside an edit, so a call during one leaves them usable.
void TDiagnosisPage::UpdateStateButtons() {
    NewStateButton->setEnabled(true);
    const bool any = StatesGrid->HasRecords();
    EditStateButton->setEnabled(any);
    DeleteStateButton->setEnabled(any);
    if (!StateEditMode) EnableAll({SaveStateButton, CancelStateButton}, false);
    FWindow.CommandsChanged();
}

// Closing switches the three editing commands off, but opening doesn't switch them on: that
// depends on the records and is left to UpdateStateButtons.
void TDiagnosisPage::EnableCommands(bool open, bool searchHook) {
    SearchDiagnosisButton->setEnabled(open && searchHook);
    if (!open) EnableAll({NewStateButton, EditStateButton, DeleteStateButton}, false);
}

// Brings the input controls in line with StateEditMode, so the flag has to be set before the call.
// Text fields become read-only and can still be selected and copied; sliders, date and type are
// disabled.
void TDiagnosisPage::SetStateReadOnly() {
    const bool ro = !StateEditMode;
    StateDescriptionEdit->setReadOnly(ro);
    for (QLineEdit* e : ScaleEdits) e->setReadOnly(ro);
    StateRichEdit->setReadOnly(ro);
    StandardToolBar->SetEditMode(!ro);
    AddCurrentRepertorizationButton->setEnabled(!ro);
    for (QSlider* t : Scales) t->setEnabled(!ro);
    EnableAll({StateDateEdit, StateTypeCombo}, !ro);
    UpdateObjectButtons();
}

// Follows the typing without correcting it: "45" moves the slider to 45, an empty field or "5%"
// moves it to 0, and "150" stops at 100 while the edit keeps its text.
void TDiagnosisPage::ScaleEditChange(int scale) {
    bool ok = false;
    const int v = ScaleEdits[scale]->text().toInt(&ok);
    Scales[scale]->setValue(ok ? v : 0);
}

// Brings the text in line with the slider when the edit is left: "5%" becomes "0" and "250"
// becomes "100". An empty field stays empty, although the slider stands at 0 and that is the value
// saved.
void TDiagnosisPage::ScaleEditExit(int scale) {
    QLineEdit* e = ScaleEdits[scale];
    if (e->text().isEmpty()) return;
    bool ok = false;
    const int v = e->text().toInt(&ok);
    if (!ok)
        e->setText(QStringLiteral("0"));
    else if (v > 100)
        e->setText(QStringLiteral("100"));
}

// The shared start of a new and a changed diagnosis; the caller sets CurrentStateId first. The
// flag has to be true before the window and SetStateReadOnly look at it, and the focus comes last,
// when the description is writable.
void TDiagnosisPage::editMode() {
    EnableAll({CancelStateButton, SaveStateButton}, true);
    EnableAll({DeleteStateButton, NewStateButton, EditStateButton}, false);
    StateEditMode = true;
    FWindow.CommandsChanged();
    SetStateReadOnly();
    StateDescriptionEdit->setFocus();
}

// Prepares an empty record, opens it for editing and then offers to attach the current
// repertorization. Nothing is written to the patient file until the user saves.
void TDiagnosisPage::NewStateButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    TStateFields f = TPatData::ClearStateFields();
    try {
        TStateScales latest;
        // The person's latest scales serve as the starting values. If reading them fails, the
        // error is shown and the new diagnosis opens with the cleared ones.
        if (FWindow.PatData().LoadStateScales(FWindow.SelectedPersonId(), QString(), true, latest))
            f.State.Scales = latest;
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
    ShowStateFields(f);
    CurrentStateId = -1;
    editMode();
    // A stored true means the question is skipped, and nothing is attached without it.
    if (GetAskInsertRepertorization()) return;
    TSaveRepertorizationForm question(window());
    // A callback, when set, answers the question in place of the modal dialog.
    if (RunRepertorizationQuestion)
        RunRepertorizationQuestion(question);
    else
        question.exec();
    // Cancel drops the question alone: the tick in the box is not remembered, and the new
    // diagnosis stays open for editing. Yes and No both store the tick.
    if (question.Answer == TSaveRepertorizationForm::AnswerCancel) return;
    SetAskInsertRepertorization(question.CheckBox1->isChecked());
    if (question.Answer == TSaveRepertorizationForm::AnswerYes) AttachCurrentRepertorization();
}

// Read from the settings at each call; a missing entry gives false, so the question is asked.
bool TDiagnosisPage::GetAskInsertRepertorization() const {
    return TIniFile(FWindow.SettingsFile()).ReadBool(kSection, QStringLiteral("Ask"), false);
}

void TDiagnosisPage::SetAskInsertRepertorization(bool value) {
    TIniFile ini(FWindow.SettingsFile());
    ini.WriteBool(kSection, QStringLiteral("Ask"), value);
    ini.UpdateFile();
}

// Adds the main window's repertorization to the list in memory. It returns false with the list
// unchanged when no entry could be made or an exception was reported.
bool TDiagnosisPage::AttachCurrentRepertorization() {
    TObjectNodeRec entry;
    try {
        // Lives inside the try block, so it has ended before an error message waits for the user.
        TWaitCursor wait;
        if (!MakeRepertorizationEntry(FWindow.PatData(), FWindow.CaseFileName(),
                                      [this](const QString& file) { return FWindow.SaveCaseCopy(file); }, entry))
            return false;
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
        return false;
    }
    StateObjectList().push_back(entry);
    ObjectTree->Refill();
    UpdateObjectButtons();
    return true;
}

void TDiagnosisPage::AddCurrentRepertorizationButtonClick() {
    if (StateEditMode) AttachCurrentRepertorization();
}

void TDiagnosisPage::EditStateButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    if (FShownStateId < 0) return;
    // Takes the record the fields show, not the grid's current row, so the save goes to the record
    // whose values were edited.
    CurrentStateId = FShownStateId;
    editMode();
}

// Collects the fields and writes them as a new or an existing diagnosis. True means stored and
// shown again from the file; false means an error was reported, and whether the edit goes on
// depends on its kind.
bool TDiagnosisPage::SaveState() {
    TWaitCursor wait;
    TStateRec s;
    s.Date = StateDateEdit->dateTime();
    s.Type = GetStateTypeText();
    s.Comment = StateDescriptionEdit->text();
    // The sliders supply the values, not the edits, so what is saved lies between 0 and 100 even
    // if an edit still reads "150".
    s.Scales.Awakening = Scales[0]->value();
    s.Scales.Mind = Scales[1]->value();
    s.Scales.Emotions = Scales[2]->value();
    s.Scales.Energy = Scales[3]->value();
    s.Scales.Body = Scales[4]->value();
    TPatData& data = FWindow.PatData();
    // An update keeps this id, an insert replaces it with the new one; either way it is the row
    // selected afterwards.
    int saved = CurrentStateId;
    try {
        const TRichText text = StandardToolBar->EditedText();
        // The store writes the diagnosis, its text and its objects in one transaction.
        if (CurrentStateId == -1)
            saved = data.InsertState(FWindow.SelectedPersonId(), s, text, StateObjectList());
        else
            data.UpdateState(CurrentStateId, s, text, StateObjectList(), FWindow.SelectedPersonId());
    } catch (const EPatRecordGone& e) {
        // There is nothing to save into any more: the edit ends and the window shows what is stored.
        Prompt().Error(QString::fromUtf8(e.what()));
        // The flag goes first, as the two calls below derive the locked fields and the buttons
        // from it. The window is told last, when the page is out of its edit.
        StateEditMode = false;
        CurrentStateId = -1;
        SetStateReadOnly();
        UpdateStateButtons();
        FWindow.RecordGone();
        return false;
    } catch (const std::exception& e) {
        // Nothing was written; the input stays for another try.
        Prompt().Error(QString::fromUtf8(e.what()));
        return false;
    }
    // With the flag still set, the StatesGridClick below would return at once, and the fields
    // would stay writable.
    StateEditMode = false;
    CurrentStateId = -1;
    StatesGrid->Fill(data.FillStatesGrid(FWindow.SelectedPersonId()));
    // A new record or a changed date can alter the row positions, so the saved diagnosis is found
    // by its id.
    StatesGrid->SelectById(saved);
    StatesGridClick();
    EnableAll({SaveStateButton, CancelStateButton}, false);
    UpdateStateButtons();
    return true;
}

void TDiagnosisPage::SaveStateButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    SaveState();
}

void TDiagnosisPage::CancelStateButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    EnableAll({SaveStateButton, CancelStateButton}, false);
    CurrentStateId = -1;
    // Cleared before StatesGridClick, which then loads the stored values over the dropped input,
    // the object list included.
    StateEditMode = false;
    // The fields show the grid's current row again (it may have moved while editing).
    StatesGridClick();
    UpdateStateButtons();
}

void TDiagnosisPage::DeleteStateButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    // The diagnosis the fields show, whose date the question names.
    const int id = FShownStateId;
    if (id < 0) return;
    const QString question = Msg(MsgId::PmAskDeleteState) +
                             QLocale().toString(StateDateEdit->date(), QLocale::ShortFormat) +
                             Msg(MsgId::PmAskDeleteEnd);
    if (Prompt().Ask(TPromptKind::Warning, question, TPromptButtons::YesNo) != TPromptAnswer::Yes) return;
    TWaitCursor wait;
    TPatData& data = FWindow.PatData();
    // Noted before the deletion, so the refilled grid can stay near the same place.
    const int row = StatesGrid->CurrentRow();
    try {
        // The treatments and the diagnosis go together or not at all.
        TPatData::TTransaction t(data);
        data.DeleteStateTreatments(QString::number(id));
        data.DeleteState(QString::number(FWindow.SelectedPersonId()), QString::number(id));
        t.Commit();
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
    // Also runs after a failed deletion: the grid and the fields then show what the file really
    // holds.
    StatesGrid->FillKeepingRow(data.FillStatesGrid(FWindow.SelectedPersonId()), row);
    StatesGridClick();
    UpdateStateButtons();
}

// Changes the tab without saving; an edit in progress isn't ended here.
void TDiagnosisPage::TreatmentButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    FWindow.SwitchTab(TreatmentTab);
}

bool TDiagnosisPage::SelectState(int stateId) { return StatesGrid->ClickById(stateId); }

// Marks the matching fields of the diagnosis shown, so the record has to be selected before. A
// negative objectId means the hit lies in no object.
void TDiagnosisPage::MarkHit(const TMatchMarks::TMatchCondition& match, int objectId) {
    TMatchMarks::MarkEditMatch(match, StateDescriptionEdit);
    TMatchMarks::MarkRichEditMatch(match, StateRichEdit);
    // A hit in an object: the object is selected in the list, and the list blinks with the fields.
    if (objectId >= 0 && ObjectTree->SelectStored(objectId)) TMatchMarks::Mark(ObjectTree);
}


// ---------------------------------------------------------------- the object list

TSaveObjectForm& TDiagnosisPage::SaveObjectForm() {
    // Created at first use and then kept, with the window as its parent and owner. Its controls
    // hold their last values between calls, so AddObject and EditObjectProperties preset them.
    if (!FSaveObjectForm) FSaveObjectForm = new TSaveObjectForm(window());
    return *FSaveObjectForm;
}

void TDiagnosisPage::UpdateObjectButtons() {
    // The galv:: prefix is needed: inside the class the plain name would find this method instead
    // of the free function.
    const TObjectButtons b = galv::UpdateObjectButtons(StateObjectList().empty(), StateEditMode);
    DeleteObjectButton->setEnabled(b.Delete);
    EditObjectButton->setEnabled(b.Edit);
    SaveObjectToFileButon->setEnabled(b.SaveToFile);
    // Adding is possible with an empty list, so it depends on the edit mode alone.
    AddObjectButton->setEnabled(StateEditMode);
}

void TDiagnosisPage::AddObjectButtonClick() {
    if (!StateEditMode) return;
    // AddObject works on a vector, so the entry lands in a temporary one and reaches the list
    // through Append.
    std::vector<TObjectNodeRec> added;
    if (!AddObject(SaveObjectForm(), added)) return;
    ObjectTree->Append(added.front());
    UpdateObjectButtons();
}

void TDiagnosisPage::EditObjectButtonClick() {
    if (!StateEditMode) return;
    TObjectNodeRec* entry = ObjectTree->Focused();
    if (!entry) return;
    // entry points into the list itself, so the dialog changes it in place and the rows are
    // rebuilt afterwards. After Cancel nothing changed, and no rebuild is needed.
    if (EditObjectProperties(SaveObjectForm(), *entry)) ObjectTree->Refill();
    UpdateObjectButtons();
}

void TDiagnosisPage::DeleteObjectButtonClick() {
    if (!StateEditMode || !ObjectTree->Focused()) return;
    // Takes the entry out of the list in memory; a stored object isn't touched before the
    // diagnosis is saved, so Cancel brings it back.
    ObjectTree->RemoveSelected();
    UpdateObjectButtons();
}

// Has no edit-mode test, because exporting is allowed while the diagnosis is just being viewed.
void TDiagnosisPage::SaveObjectToFileButonClick() {
    ObjectTree->SaveFocusedToFile(FWindow.PatData());
    UpdateObjectButtons();
}

void TDiagnosisPage::Zobraziobjekt1Click() { ObjectTree->OpenFocused(FWindow.ObjectViewers(), FWindow.PatData()); }

void TDiagnosisPage::ObjectTreeDblClick() { Zobraziobjekt1Click(); }

// The menu's commands act on the focused entry, so the one under the mouse is made current before
// the menu is set up. A click beside the entries leaves the selection alone but disables the
// commands that need one. With popup false the menu is prepared without being shown.
void TDiagnosisPage::ObjectTreeMouseDown(const QPoint& pos, bool popup) {
    QTreeWidgetItem* item = ObjectTree->itemAt(pos);
    if (item) {
        ObjectTree->setCurrentItem(item);
        ObjectTree->setFocus();
    }
    ObjectPopupMenu->SetObjectMenuItems(false, item != nullptr, StateEditMode);
    if (popup) ObjectPopupMenu->popup(ObjectTree->viewport()->mapToGlobal(pos));
}

}  // namespace galv
