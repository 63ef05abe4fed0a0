/*
 * Shows, edits, adds and deletes the treatments of the selected diagnosis. A grid click loads a
 * treatment into the fields and records which one they show; New and Edit take the target id from
 * there and switch to edit mode, which Save or Cancel ends. TreatmentEditMode steers the whole
 * page: while it is set, grid clicks leave the fields alone, and SetTreatmentReadOnly and
 * UpdateTreatmentButtons read it, so it has to be changed before they are called.
 * CurrentTreatmentId is -1 for a new treatment.
 */
#include "patients/ui/treatmentpage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/ui/patgrid.h"
#include "patients/ui/patwidgets.h"
#include "patients/ui/richeditbar.h"
#include "patients/ui/treatmentlists.h"
#include "storage/gui/cp1250input.h"
#include "toolkit/waitcursor.h"

namespace galv {

TTreatmentPage::TTreatmentPage(IPatWindow& window, QWidget* parent) : TPatPage(window, "TabSheet1", parent) {
    // Comes first, because the registration and the read-only state below need the widgets it
    // creates.
    build();
    // The fields MarkHit can highlight. One added there belongs here too, so that the page's
    // ClearMatchHighlights calls reach it.
    for (QWidget* w : std::initializer_list<QWidget*>{PotenciaEdit, DavkovanieEdit, TreatmentRichEdit, TypLiekuComboBox,
                                                      NazovLiekuComboBox, TypPotencieComboBox})
        FWindow.Marks().Register(w);
    SetTreatmentReadOnly();
}

// Creates the grid, the remedy fields, the notes and the buttons, and connects them. The texts
// come later from SetCaptions, which finds labels and groups by the object names given here, so a
// name changed in one place must be changed in the other.
void TTreatmentPage::build() {
    auto* v = new QVBoxLayout(this);
    TreatmentGrid = new TPatGrid(this, "TreatmentGrid", 1);
    TreatmentGrid->setMaximumHeight(140);
    connect(TreatmentGrid, &TPatGrid::RowClick, this, &TTreatmentPage::TreatmentGridClick);
    v->addWidget(TreatmentGrid);

    auto* remedy = new QGroupBox(this);
    remedy->setObjectName(QStringLiteral("RemedyGroup"));
    auto* g = new QGridLayout(remedy);
    TypLiekuComboBox = new QComboBox(remedy);
    TypLiekuComboBox->setObjectName(QStringLiteral("TypLiekuComboBox"));
    NazovLiekuComboBox = new QComboBox(remedy);
    NazovLiekuComboBox->setObjectName(QStringLiteral("NazovLiekuComboBox"));
    TypPotencieComboBox = new QComboBox(remedy);
    TypPotencieComboBox->setObjectName(QStringLiteral("TypPotencieComboBox"));
    // The only box of the three that takes free text, which is why SaveTreatment reads its
    // currentText() and not a list index.
    TypPotencieComboBox->setEditable(true);
    AcceptCp1250Only(TypPotencieComboBox);
    TypPotencieComboBox->addItems(TPatData::PotencyTypes());
    PotenciaEdit = MakeEdit(remedy, "PotenciaEdit");
    DavkovanieEdit = MakeEdit(remedy, "DavkovanieEdit");
    ZaciatokLiecbyEdit = new QDateEdit(remedy);
    ZaciatokLiecbyEdit->setObjectName(QStringLiteral("ZaciatokLiecbyEdit"));
    ZaciatokLiecbyEdit->setCalendarPopup(true);
    AddTreatmentTypeButton = MakeToolButton(remedy, "AddTreatmentTypeButton", TIcon::Edit, MsgId::EtCaption);
    AddRemedyName = MakeToolButton(remedy, "AddRemedyName", TIcon::Edit, MsgId::EtNamesCaption);
    // Each list editor's button right of its list.
    const auto beside = [remedy](QComboBox* combo, QToolButton* button) {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(combo, 1);
        h->addWidget(button);
        return h;
    };
    g->addWidget(AddLabel(remedy, "RemedyTypeLabel", TypLiekuComboBox), 0, 0);
    g->addLayout(beside(TypLiekuComboBox, AddTreatmentTypeButton), 1, 0);
    g->addWidget(AddLabel(remedy, "RemedyNameLabel", NazovLiekuComboBox), 0, 1);
    g->addLayout(beside(NazovLiekuComboBox, AddRemedyName), 1, 1);
    g->addWidget(AddLabel(remedy, "PotencyTypeLabel", TypPotencieComboBox), 0, 2);
    g->addWidget(TypPotencieComboBox, 1, 2);
    g->addWidget(AddLabel(remedy, "PotencyLabel", PotenciaEdit), 0, 3);
    g->addWidget(PotenciaEdit, 1, 3);
    g->addWidget(AddLabel(remedy, "DosageLabel", DavkovanieEdit), 2, 0);
    g->addWidget(DavkovanieEdit, 3, 0, 1, 2);
    g->addWidget(AddLabel(remedy, "TreatmentStartLabel", ZaciatokLiecbyEdit), 2, 2);
    g->addWidget(ZaciatokLiecbyEdit, 3, 2);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(1, 3);
    v->addWidget(remedy);
    // activated is sent only for a choice by the user. currentIndexChanged would also fire while
    // ShowTreatmentFields fills the box and would replace the remedies being shown.
    connect(TypLiekuComboBox, &QComboBox::activated, this, [this] { TypLiekuComboBoxClick(); });
    connect(AddTreatmentTypeButton, &QToolButton::clicked, this, &TTreatmentPage::AddTreatmentTypeButtonClick);
    connect(AddRemedyName, &QToolButton::clicked, this, &TTreatmentPage::AddRemedyNameClick);

    auto* notes = new QGroupBox(this);
    notes->setObjectName(QStringLiteral("NotesGroup"));
    auto* nv = new QVBoxLayout(notes);
    TreatmentRichEdit = new QTextEdit(notes);
    AcceptCp1250Only(TreatmentRichEdit);  // notes are stored as RTF in code page 1250
    TreatmentRichEdit->setObjectName(QStringLiteral("TreatmentRichEdit"));
    ToolBar1 = new TRichEditBar(TreatmentRichEdit, TRichEditBar::TreatmentNames, notes);
    wireTextBar(ToolBar1, TreatmentRichEdit);
    nv->addWidget(ToolBar1);
    nv->addWidget(TreatmentRichEdit);
    v->addWidget(notes, 1);

    auto* buttons = new QHBoxLayout;
    SearchTreatment = AddButton(this, buttons, "SearchTreatment", TIcon::Search);
    NewTreatment = AddButton(this, buttons, "NewTreatment", TIcon::New);
    EditTreatment = AddButton(this, buttons, "EditTreatment", TIcon::Edit);
    DeleteTreatment = AddButton(this, buttons, "DeleteTreatment", TIcon::Delete);
    SaveTreatmentButton = AddButton(this, buttons, "SaveTreatment", TIcon::Save);
    CancelTreatment = AddButton(this, buttons, "CancelTreatment", TIcon::Cancel);
    buttons->addStretch();
    v->addLayout(buttons);
    connect(SearchTreatment, &QPushButton::clicked, this, [this] { FWindow.SearchClick(); });
    connect(NewTreatment, &QPushButton::clicked, this, &TTreatmentPage::NewTreatmentClick);
    connect(EditTreatment, &QPushButton::clicked, this, &TTreatmentPage::EditTreatmentClick);
    connect(DeleteTreatment, &QPushButton::clicked, this, &TTreatmentPage::DeleteTreatmentClick);
    connect(SaveTreatmentButton, &QPushButton::clicked, this, &TTreatmentPage::SaveTreatmentClick);
    connect(CancelTreatment, &QPushButton::clicked, this, &TTreatmentPage::CancelTreatmentClick);
}

void TTreatmentPage::SetCaptions() {
    const std::pair<QPushButton*, MsgId> buttons[] = {
        {SearchTreatment, MsgId::PmSearchButton}, {NewTreatment, MsgId::PmNewButton},
        {EditTreatment, MsgId::PmModifyButton},   {DeleteTreatment, MsgId::PmDeleteButton},
        {SaveTreatmentButton, MsgId::PmSaveButton}, {CancelTreatment, MsgId::PmCancelButton}};
    for (const auto& [b, m] : buttons) SetButtonCaption(b, m);
    // The names must match the object names set in build().
    SetChildCaptions(this, {{"RemedyTypeLabel", MsgId::PmRemedyType},
                            {"RemedyNameLabel", MsgId::PmRemedyName},
                            {"PotencyTypeLabel", MsgId::PmPotencyType},
                            {"PotencyLabel", MsgId::PmPotency},
                            {"DosageLabel", MsgId::PmDosage},
                            {"TreatmentStartLabel", MsgId::PmTreatmentStart},
                            {"RemedyGroup", MsgId::PmGroupRemedy},
                            {"NotesGroup", MsgId::PmGroupNotes}});
    ToolBar1->SetCaptions();
}

int TTreatmentPage::GetSelectedTreatmentId() const { return TreatmentGrid->SelectedId(); }

// Refills the grid for the current diagnosis and puts the fields back to those of a new treatment
// without selecting a row to show.
void TTreatmentPage::PersonChanged() {
    TreatmentGrid->Fill(FWindow.PatData().FillTreatmentGrid(FWindow.SelectedStateId()));
    SetTreatmentReadOnly();
    // Without an open file (another one failed to open) there is no first type to reset to.
    TPatData& data = FWindow.PatData();
    ShowTreatmentFields(data.IsOpen() ? data.ClearTreatmentFields() : TTreatmentFields{});
    // With -1 the fields stand for no stored treatment, so Edit and Delete return without doing
    // anything.
    FShownTreatmentId = FShownTreatmentRowId = -1;
}

// Reloads the grid and goes to its last row when there is more than one. During an edit the click
// below returns at once, so the grid changes while the typed fields stay.
void TTreatmentPage::Refresh() {
    TreatmentGrid->Fill(FWindow.PatData().FillTreatmentGrid(FWindow.SelectedStateId()));
    const int rows = TreatmentGrid->Model()->rowCount();
    if (rows > 1) TreatmentGrid->SelectRow(rows - 1);
    TreatmentGridClick();
    UpdateTreatmentButtons();
}

// Puts one record into the fields. The type and remedy lists come with the record and replace the
// old entries, whereas the potency types are fixed in build() and only the index moves.
// FShownTreatmentId is left to the caller, as the same method also shows the blank fields of a new
// treatment.
void TTreatmentPage::ShowTreatmentFields(const TTreatmentFields& f) {
    TypLiekuComboBox->clear();
    TypLiekuComboBox->addItems(f.Types.Items);
    // An index of -1 selects nothing; GetRemedyTypeText then gives an empty text, which
    // SaveTreatment refuses.
    TypLiekuComboBox->setCurrentIndex(f.Types.Selected);
    NazovLiekuComboBox->clear();
    NazovLiekuComboBox->addItems(f.Remedies.Items);
    NazovLiekuComboBox->setCurrentIndex(f.Remedies.Selected);
    TypPotencieComboBox->setCurrentIndex(f.PotencyTypeIndex);
    PotenciaEdit->setText(f.Potency);
    DavkovanieEdit->setText(f.Dosage);
    // A date field cannot be empty, so a record without a valid start shows today's date.
    ZaciatokLiecbyEdit->setDate(f.Start.isValid() ? f.Start.date() : QDate::currentDate());
    ToolBar1->ShowRtf(f.Rtf);
}

// Loads the selected treatment into the fields and records it as the one shown. Save, Cancel and
// Delete call it too, to bring the fields back in line with the grid.
void TTreatmentPage::TreatmentGridClick() {
    // The grid's row may move during an edit; loading it would overwrite what has been typed.
    if (TreatmentEditMode) return;
    const int id = GetSelectedTreatmentId();
    TTreatmentFields f;
    if (id >= 0) f = FWindow.PatData().ShowTreatment(id);
    // No treatment: the fields as for a new one (the first type and its remedies).
    ShowTreatmentFields(f.Found ? f : FWindow.PatData().ClearTreatmentFields());
    // Follows what was found, not what is selected: an id the store no longer finds becomes -1,
    // and Edit and Delete have no target then.
    FShownTreatmentId = f.Found ? id : -1;
    // Read now, while the current row is still the shown treatment's; the row may have moved by
    // the time an edit is saved.
    FShownTreatmentRowId = FShownTreatmentId >= 0 ? TreatmentGrid->CellNumber(TreatmentGrid->CurrentRow(), 0) : -1;
    SetTreatmentReadOnly();
}

QString TTreatmentPage::GetRemedyTypeText() const {
    const int i = TypLiekuComboBox->currentIndex();
    return i >= 0 ? TypLiekuComboBox->itemText(i) : QString();
}

// Enables New without looking at the edit mode, so it belongs after the end of an edit. Save and
// Cancel are only ever switched off here; editMode() switches them on.
void TTreatmentPage::UpdateTreatmentButtons() {
    NewTreatment->setEnabled(true);
    const bool any = TreatmentGrid->HasRecords();
    EditTreatment->setEnabled(any);
    DeleteTreatment->setEnabled(any);
    if (!TreatmentEditMode) EnableAll({SaveTreatmentButton, CancelTreatment}, false);
    FWindow.CommandsChanged();
}

// With a file open it leaves New, Edit and Delete as they are, since their state depends on the
// grid and the edit mode; it only takes them away when the file is closed.
void TTreatmentPage::EnableCommands(bool open, bool searchHook) {
    SearchTreatment->setEnabled(open && searchHook);
    if (!open) EnableAll({NewTreatment, EditTreatment, DeleteTreatment}, false);
}

// Brings the fields in line with TreatmentEditMode, so the flag must be set first. Boxes and the
// date are disabled; the text fields become read-only, which still allows selecting and copying.
void TTreatmentPage::SetTreatmentReadOnly() {
    const bool ro = !TreatmentEditMode;
    EnableAll({ZaciatokLiecbyEdit, NazovLiekuComboBox, TypPotencieComboBox, TypLiekuComboBox, AddTreatmentTypeButton,
               AddRemedyName},
              !ro);
    PotenciaEdit->setReadOnly(ro);
    DavkovanieEdit->setReadOnly(ro);
    TreatmentRichEdit->setReadOnly(ro);
    ToolBar1->SetEditMode(!ro);
}

// Replaces the remedy list by that of the chosen type. The old remedies go first, so that without
// a type none of them remains to be picked.
void TTreatmentPage::TypLiekuComboBoxClick() {
    NazovLiekuComboBox->clear();
    const QString type = GetRemedyTypeText();
    if (type.isEmpty()) return;
    TPatData& data = FWindow.PatData();
    NazovLiekuComboBox->addItems(data.FillRemedyCombo(data.GetTreatmentTypeId(type)).Items);
    // addItems on an empty box selects the first entry; -1 undoes that, so no remedy is stored
    // that the user did not choose.
    NazovLiekuComboBox->setCurrentIndex(-1);
}

// The common entry into an edit. The callers set CurrentTreatmentId and FEditTreatmentRowId
// beforehand, as these decide what a save writes to.
void TTreatmentPage::editMode() {
    EnableAll({CancelTreatment, SaveTreatmentButton}, true);
    EnableAll({DeleteTreatment, NewTreatment, EditTreatment}, false);
    // Set before the next two calls: SetTreatmentReadOnly reads it to unlock the fields, and the
    // window is told once it holds.
    TreatmentEditMode = true;
    FWindow.CommandsChanged();
    SetTreatmentReadOnly();
}

void TTreatmentPage::NewTreatmentClick() {
    FWindow.Marks().ClearMatchHighlights();
    ShowTreatmentFields(FWindow.PatData().ClearTreatmentFields());
    // Makes SaveTreatment insert. FShownTreatmentId keeps its value, as nothing has been stored
    // yet and Cancel reloads the fields from the grid.
    CurrentTreatmentId = -1;
    FEditTreatmentRowId = -1;
    editMode();
}

void TTreatmentPage::EditTreatmentClick() {
    FWindow.Marks().ClearMatchHighlights();
    if (FShownTreatmentId < 0) return;
    // Taken from the treatment the fields show, not from the grid, and held for the whole edit. A
    // row selected meanwhile does not change the target of the save.
    CurrentTreatmentId = FShownTreatmentId;
    FEditTreatmentRowId = FShownTreatmentRowId;
    editMode();
}

// Stores the fields as a new treatment or over the one being edited, and returns true only when
// the store took them. False has two forms: after a missing type or an ordinary failure the edit
// goes on with the text intact, while a record that is gone ends it.
bool TTreatmentPage::SaveTreatment() {
    // Without a type the treatment would be stored under none and vanish from every list.
    const QString type = GetRemedyTypeText();
    if (type.isEmpty()) {
        Prompt().Error(Msg(MsgId::PmChooseRemedyType));
        return false;
    }
    const int r = NazovLiekuComboBox->currentIndex();
    // Unlike the type, the remedy may be missing; it is then passed on as an empty text.
    const QString remedy = r >= 0 ? NazovLiekuComboBox->itemText(r) : QString();
    TWaitCursor wait;
    const QString potencyType = TypPotencieComboBox->currentText();
    // Only the day can be chosen, so the time is fixed at midnight.
    const QDateTime start(ZaciatokLiecbyEdit->date(), QTime(0, 0));
    TPatData& data = FWindow.PatData();
    // An update keeps this id and an insert replaces it with the new one, so the selection after
    // the refill works for both.
    int saved = CurrentTreatmentId;
    try {
        // A new treatment belongs to the diagnosis current in its grid, of the person current in his;
        // the store refuses it when that diagnosis is no longer his (or no longer stored), as it
        // refuses an edit of a treatment that is gone.
        const TRichText notes = ToolBar1->EditedText();
        if (CurrentTreatmentId == -1)
            saved = data.InsertTreatment(FWindow.SelectedStateId(), type, notes, DavkovanieEdit->text(),
                                         PotenciaEdit->text(), potencyType, remedy, start, FWindow.SelectedPersonId());
        else
            data.UpdateTreatment(FEditTreatmentRowId, CurrentTreatmentId, notes, DavkovanieEdit->text(),
                                 PotenciaEdit->text(), potencyType, remedy, type, start, FWindow.SelectedStateId(),
                                 FWindow.SelectedPersonId());
    } catch (const EPatRecordGone& e) {
        // There is nothing to save into any more: the edit ends and the window shows what is stored.
        Prompt().Error(QString::fromUtf8(e.what()));
        // Cleared before the two calls that read it; the window is told last, when the page has
        // already left the edit.
        TreatmentEditMode = false;
        CurrentTreatmentId = -1;
        SetTreatmentReadOnly();
        UpdateTreatmentButtons();
        FWindow.RecordGone();
        return false;
    } catch (const std::exception& e) {
        // The edit mode stays on, so the user can correct the fields and save again, or cancel.
        Prompt().Error(QString::fromUtf8(e.what()));
        return false;
    }
    // Must come before TreatmentGridClick below, which does nothing during an edit and would leave
    // the fields unlocked.
    TreatmentEditMode = false;
    CurrentTreatmentId = -1;
    TreatmentGrid->Fill(data.FillTreatmentGrid(FWindow.SelectedStateId()));
    // Selected by id, because the refilled grid may hold the treatment in another row than before.
    TreatmentGrid->SelectById(saved);
    TreatmentGridClick();
    EnableAll({SaveTreatmentButton, CancelTreatment}, false);
    UpdateTreatmentButtons();
    return true;
}

void TTreatmentPage::SaveTreatmentClick() {
    FWindow.Marks().ClearMatchHighlights();
    // The result is not needed: SaveTreatment has already shown any message and left the page in
    // the fitting state.
    SaveTreatment();
}

void TTreatmentPage::CancelTreatmentClick() {
    FWindow.Marks().ClearMatchHighlights();
    EnableAll({SaveTreatmentButton, CancelTreatment}, false);
    CurrentTreatmentId = -1;
    // Cleared before the grid click, which would otherwise return early and leave the discarded
    // input in the fields.
    TreatmentEditMode = false;
    // The fields show the grid's current row again (it may have moved while editing).
    TreatmentGridClick();
    UpdateTreatmentButtons();
}

void TTreatmentPage::DeleteTreatmentClick() {
    FWindow.Marks().ClearMatchHighlights();
    // The treatment the fields show, whose start the question names.
    const int id = FShownTreatmentId;
    if (id < 0) return;
    // The date comes from the field and is written in the short form of the user's locale, between
    // the two halves of the question.
    const QString question = Msg(MsgId::PmAskDeleteTreatment) +
                             QLocale().toString(ZaciatokLiecbyEdit->date(), QLocale::ShortFormat) +
                             Msg(MsgId::PmAskDeleteEnd);
    if (Prompt().Ask(TPromptKind::Warning, question, TPromptButtons::YesNo) != TPromptAnswer::Yes) return;
    TWaitCursor wait;
    TPatData& data = FWindow.PatData();
    // Noted before the refill, which rebuilds the rows; FillKeepingRow needs it to stay near the
    // deleted treatment.
    const int row = TreatmentGrid->CurrentRow();
    try {
        data.DeleteTreatment(QString::number(id));
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
    // Runs after a failure as well, so the grid shows what is really stored.
    TreatmentGrid->FillKeepingRow(data.FillTreatmentGrid(FWindow.SelectedStateId()), row);
    TreatmentGridClick();
    UpdateTreatmentButtons();
}

// Lets the user edit the type list, then decides whether the remedy list still fits.
void TTreatmentPage::AddTreatmentTypeButtonClick() {
    TPatData& data = FWindow.PatData();
    // Called before and after the editor. It compares ids, so a type 3 that was only renamed is
    // still 3 and keeps its remedies; if type 3 was deleted, EditRemedyTypes falls back to the
    // first type, whose other id makes the list reload.
    const auto typeId = [&] {
        return TypLiekuComboBox->currentIndex() < 0 ? -1 : data.GetTreatmentTypeId(TypLiekuComboBox->currentText());
    };
    const int before = typeId();
    EditRemedyTypes(data, TypLiekuComboBox, window());
    // The chosen remedy stays while its type does (under a new name, perhaps); another type gets its
    // remedies and none of them chosen.
    if (typeId() != before) TypLiekuComboBoxClick();
}

void TTreatmentPage::AddRemedyNameClick() {
    // The remedy list needs no further work here: EditRemedyNames refills it and selects the
    // earlier remedy again.
    EditRemedyNames(FWindow.PatData(), TypLiekuComboBox, NazovLiekuComboBox, window());
}

bool TTreatmentPage::SelectTreatment(int treatmentId) { return TreatmentGrid->ClickById(treatmentId, 0); }

// Marks the match in the text fields, the notes and the boxes. The start date is left out, as it
// is not among the registered fields.
void TTreatmentPage::MarkHit(const TMatchMarks::TMatchCondition& match) {
    TMatchMarks::MarkEditMatch(match, PotenciaEdit);
    TMatchMarks::MarkEditMatch(match, DavkovanieEdit);
    TMatchMarks::MarkRichEditMatch(match, TreatmentRichEdit);
    for (QComboBox* c : {TypLiekuComboBox, NazovLiekuComboBox, TypPotencieComboBox}) TMatchMarks::MarkComboMatch(match, c);
}


}  // namespace galv
