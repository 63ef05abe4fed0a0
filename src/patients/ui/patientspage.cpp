/*
 * Builds the person tab, a grid of patients above the fields of the selected one, and runs
 * showing, adding, changing, saving and deleting a person. A row click clears the fields, loads
 * the record of the row and then tells the window, so that the caption and the other tabs follow.
 * While PersonEditMode is set, a row click loads nothing and the grid is led back to the row of
 * the edit. Three ids must be kept apart: FShownPersonId is the person in the fields,
 * CurrentPersonId the record a save writes (-1 inserts a new one), and FEditRowId the row held
 * during an edit.
 */
#include "patients/ui/patientspage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/ui/loginform.h"
#include "patients/ui/patgrid.h"
#include "patients/ui/patwidgets.h"
#include "storage/gui/cp1250input.h"
#include "storage/services/services.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {
// An empty numeric edit counts 0.
QString numberText(const QLineEdit* e) { return e->text().trimmed().isEmpty() ? QStringLiteral("0") : e->text(); }
}  // namespace

// The widgets must exist before the marks can register them, so build runs first. The eleven edits
// registered are the ones MarkHit can highlight; the title and the birth place are in neither
// list.
TPatientsPage::TPatientsPage(IPatWindow& window, QWidget* parent) : TPatPage(window, "PersonSheet", parent) {
    build();
    for (QWidget* w : {NameEdit, SurnameEdit, RodneDBEdit, UlicaTrvEdit, MestoTrvEdit, PSCTrvDBEdit, CommentEdit,
                       MobilDBEdit, TelefonDomovEdit, TelefonPracaEdit, EmailEdit})
        FWindow.Marks().Register(w);
    SetPersonReadOnly();
}

// Makes every widget and connection once, without texts: SetCaptions fills those in.
void TPatientsPage::build() {
    auto* v = new QVBoxLayout(this);
    // Tight spacing: every field and button fits the default 780 pixels.
    v->setContentsMargins(4, 4, 4, 4);
    // Column 0 holds the person's id, by which the grid finds a person again after a refill or a
    // sort.
    PatientGrid = new TPatGrid(this, "PatientGrid", 0);
    connect(PatientGrid, &TPatGrid::RowClick, this, &TPatientsPage::PatientGridClick);
    // Only the grid has a stretch factor, so it takes the spare height of the page.
    v->addWidget(PatientGrid, 1);

    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    // A group of labelled fields, one per row.
    auto group = [&](const char* name, std::initializer_list<std::pair<QWidget*, const char*>> rows) {
        auto* box = new QGroupBox(fields);
        // SetCaptions finds boxes and labels by object name, so a name changed here must change
        // there too.
        box->setObjectName(QString::fromLatin1(name));
        auto* l = new QGridLayout(box);
        l->setContentsMargins(4, 4, 4, 4);
        l->setSpacing(4);
        int r = 0;
        for (const auto& [w, labelName] : rows) {
            // The edits were made as children of fields, so each one moves into its box before the
            // box's layout takes it.
            w->setParent(box);
            l->addWidget(AddLabel(box, labelName, w), r, 0);
            l->addWidget(w, r++, 1);
        }
        return box;
    };
    // The lists given to group copy these pointers, so the fields have to be made before the calls
    // below.
    NameEdit = MakeEdit(fields, "NameEdit");
    SurnameEdit = MakeEdit(fields, "SurnameEdit");
    TitleCombo = new QComboBox(fields);
    TitleCombo->setObjectName(QStringLiteral("TitleCombo"));
    TitleCombo->setEditable(true);
    // The combo does not come from MakeEdit, so its input filters are installed here.
    InstallQuoteFilter(TitleCombo);
    AcceptCp1250Only(TitleCombo);
    RodneDBEdit = MakeEdit(fields, "RodneDBEdit");
    UlicaTrvEdit = MakeEdit(fields, "UlicaTrvEdit");
    MestoTrvEdit = MakeEdit(fields, "MestoTrvEdit");
    PSCTrvDBEdit = MakeEdit(fields, "PSCTrvDBEdit");
    CommentEdit = MakeEdit(fields, "CommentEdit");
    MobilDBEdit = MakeEdit(fields, "MobilDBEdit");
    TelefonDomovEdit = MakeEdit(fields, "TelefonDomovEdit");
    TelefonPracaEdit = MakeEdit(fields, "TelefonPracaEdit");
    EmailEdit = MakeEdit(fields, "EmailEdit");
    QGroupBox* basic = group("BasicGroup", {{NameEdit, "NameLabel"},
                                            {SurnameEdit, "SurnameLabel"},
                                            {TitleCombo, "TitleLabel"},
                                            {RodneDBEdit, "BirthNumberLabel"}});
    QGroupBox* address = group("AddressGroup", {{UlicaTrvEdit, "StreetLabel"},
                                                {MestoTrvEdit, "CityLabel"},
                                                {PSCTrvDBEdit, "ZipLabel"},
                                                {CommentEdit, "CommentLabel"}});
    QGroupBox* contact = group("ContactGroup", {{MobilDBEdit, "MobileLabel"},
                                                {TelefonDomovEdit, "PhoneHomeLabel"},
                                                {TelefonPracaEdit, "PhoneWorkLabel"},
                                                {EmailEdit, "EmailLabel"}});
    // Gender, birth and birth place.
    auto* gender = new QGroupBox(fields);
    gender->setObjectName(QStringLiteral("PohlavieRadio"));
    auto* g = new QVBoxLayout(gender);
    ManRadio = new QRadioButton(gender);
    ManRadio->setObjectName(QStringLiteral("ManRadio"));
    WomanRadio = new QRadioButton(gender);
    WomanRadio->setObjectName(QStringLiteral("WomanRadio"));
    g->addWidget(ManRadio);
    g->addWidget(WomanRadio);
    // A radio button has no read-only state, so outside an edit a click is undone by checking the
    // stored value again: with FShownGender 0, a click on WomanRadio ends with ManRadio checked.
    // The clicked signal does not come from setChecked, so the handler does not call itself.
    auto snapGender = [this] {
        if (PersonEditMode) return;
        (FShownGender ? WomanRadio : ManRadio)->setChecked(true);
    };
    connect(ManRadio, &QRadioButton::clicked, this, snapGender);
    connect(WomanRadio, &QRadioButton::clicked, this, snapGender);

    auto* birth = new QGroupBox(fields);
    birth->setObjectName(QStringLiteral("BirthGroup"));
    auto* bi = new QGridLayout(birth);
    DateEdit = new QDateEdit(birth);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setCalendarPopup(true);
    TimeEdit = new QTimeEdit(birth);
    TimeEdit->setObjectName(QStringLiteral("TimeEdit"));
    TimeZoneEdit = MakeEdit(birth, "TimeZoneEdit", false);
    InstallDigitFilter(TimeZoneEdit, 2);
    TimeZoneEdit->setMaximumWidth(40);
    // textEdited comes from typing only, not from setText, so the correction stepTimeZone writes
    // does not start it again. A step of 0 just holds the number in its range.
    connect(TimeZoneEdit, &QLineEdit::textEdited, this, [this] { stepTimeZone(0); });
    TimeZoneUp = new QToolButton(birth);
    TimeZoneUp->setObjectName(QStringLiteral("TimeZoneUp"));
    TimeZoneUp->setArrowType(Qt::UpArrow);
    TimeZoneDown = new QToolButton(birth);
    TimeZoneDown->setObjectName(QStringLiteral("TimeZoneDown"));
    TimeZoneDown->setArrowType(Qt::DownArrow);
    connect(TimeZoneUp, &QToolButton::clicked, this, [this] { stepTimeZone(1); });
    connect(TimeZoneDown, &QToolButton::clicked, this, [this] { stepTimeZone(-1); });
    PlaceOfBirthEdit = MakeEdit(birth, "PlaceOfBirthEdit");
    auto* hoursLabel = new QLabel(birth);
    hoursLabel->setObjectName(QStringLiteral("HoursLabel"));
    bi->addWidget(AddLabel(birth, "DateLabel", DateEdit), 0, 0);
    bi->addWidget(DateEdit, 0, 1, 1, 3);
    bi->addWidget(AddLabel(birth, "TimeLabel", TimeEdit), 1, 0);
    bi->addWidget(TimeEdit, 1, 1, 1, 3);
    bi->addWidget(AddLabel(birth, "TimeZoneLabel", TimeZoneEdit), 2, 0);
    auto* tz = new QHBoxLayout;
    tz->addWidget(TimeZoneEdit);
    tz->addWidget(TimeZoneUp);
    tz->addWidget(TimeZoneDown);
    tz->addWidget(hoursLabel);
    tz->addStretch();
    bi->addLayout(tz, 2, 1, 1, 3);
    bi->addWidget(AddLabel(birth, "PlaceLabel", PlaceOfBirthEdit), 3, 0);
    bi->addWidget(PlaceOfBirthEdit, 3, 1, 1, 3);

    auto* place = new QGroupBox(fields);
    place->setObjectName(QStringLiteral("PlaceGroup"));
    auto* p = new QGridLayout(place);
    p->setContentsMargins(4, 4, 4, 4);
    p->setHorizontalSpacing(3);
    auto digits = [&](const char* name, int max) {
        QLineEdit* e = MakeEdit(place, name, false);
        InstallDigitFilter(e, max);
        e->setMaximumWidth(36);
        return e;
    };
    // Longitude degrees run to 180 and need three digits; latitude degrees run to 90, minutes and
    // seconds to 59, so two are enough. Latitude has no field for seconds, and EncodeLatitude
    // takes none.
    Longitude1Edit = digits("Longitude1Edit", 3);
    Longitude2Edit = digits("Longitude2Edit", 2);
    Longitude3Edit = digits("Longitude3Edit", 2);
    Latitude1Edit = digits("Latitude1Edit", 2);
    Latitude2Edit = digits("Latitude2Edit", 2);
    // Radio buttons exclude each other among children of the same parent. Each pair has a widget
    // of its own, as otherwise choosing north would uncheck east or west.
    auto* longWidget = new QWidget(place);
    auto* latWidget = new QWidget(place);
    EastButton = new QRadioButton(longWidget);
    EastButton->setObjectName(QStringLiteral("EastButton"));
    WestButton = new QRadioButton(longWidget);
    WestButton->setObjectName(QStringLiteral("WestButton"));
    NorthButton = new QRadioButton(latWidget);
    NorthButton->setObjectName(QStringLiteral("NorthButton"));
    SouthButton = new QRadioButton(latWidget);
    SouthButton->setObjectName(QStringLiteral("SouthButton"));
    // Works as snapGender does: outside an edit the side of the shown person is checked again.
    auto snapLong = [this] {
        if (!PersonEditMode) (FShownWest ? WestButton : EastButton)->setChecked(true);
    };
    auto snapLat = [this] {
        if (!PersonEditMode) (FShownNorth ? NorthButton : SouthButton)->setChecked(true);
    };
    connect(EastButton, &QRadioButton::clicked, this, snapLong);
    connect(WestButton, &QRadioButton::clicked, this, snapLong);
    connect(NorthButton, &QRadioButton::clicked, this, snapLat);
    connect(SouthButton, &QRadioButton::clicked, this, snapLat);
    auto unit = [&](const char* name) {
        auto* l = new QLabel(place);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // Each coordinate's caption above its fields: side by side they needed more than the default width.
    p->addWidget(unit("LongitudeLabel"), 0, 0, 1, 7);
    p->addWidget(Longitude1Edit, 1, 0);
    p->addWidget(unit("LongDegLabel"), 1, 1);
    p->addWidget(Longitude2Edit, 1, 2);
    p->addWidget(unit("LongMinLabel"), 1, 3);
    p->addWidget(Longitude3Edit, 1, 4);
    p->addWidget(unit("LongSecLabel"), 1, 5);
    auto* lw = new QVBoxLayout(longWidget);
    lw->setContentsMargins(0, 0, 0, 0);
    lw->addWidget(EastButton);
    lw->addWidget(WestButton);
    p->addWidget(longWidget, 1, 6);
    p->addWidget(unit("LatitudeLabel"), 2, 0, 1, 7);
    p->addWidget(Latitude1Edit, 3, 0);
    p->addWidget(unit("LatDegLabel"), 3, 1);
    p->addWidget(Latitude2Edit, 3, 2);
    p->addWidget(unit("LatMinLabel"), 3, 3);
    auto* tw = new QVBoxLayout(latWidget);
    tw->setContentsMargins(0, 0, 0, 0);
    tw->addWidget(NorthButton);
    tw->addWidget(SouthButton);
    // Column 6 lines the buttons up with those of the longitude; columns 4 and 5 stay empty in
    // this row because there are no seconds.
    p->addWidget(latWidget, 3, 6);

    grid->addWidget(basic, 0, 0);
    grid->addWidget(address, 0, 1);
    grid->addWidget(contact, 0, 2);
    grid->addWidget(gender, 1, 0);
    grid->addWidget(birth, 1, 1);
    grid->addWidget(place, 1, 2);
    // The fields scroll rather than force a window wider than the stored size.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PersonFields"));
    // Lets the fields grow with the scroll area; without it they would keep their own size in a
    // wider window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of fields. The widget needs its layout by this point, since
    // one added afterwards would not be shown.
    scroll->setWidget(fields);
    v->addWidget(scroll);

    // Commands.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    DiagnosisButton = AddButton(this, buttons, "DiagnosisButton", TIcon::Diagnosis);
    // The default flag answers Enter by itself only in a QDialog, so the end of build also
    // connects returnPressed of the line edits to the same handler. The search there goes down
    // through all children and so reaches the inner edits of the combo and of the date and time
    // fields as well.
    DiagnosisButton->setDefault(true);
    SearchButton = AddButton(this, buttons, "SearchButton", TIcon::Search);
    NewButton = AddButton(this, buttons, "NewButton", TIcon::New);
    ModifyButton = AddButton(this, buttons, "ModifyButton", TIcon::Edit);
    DeleteButton = AddButton(this, buttons, "DeleteButton", TIcon::Delete);
    SaveButton = AddButton(this, buttons, "SaveButton", TIcon::Save);
    CancelButton = AddButton(this, buttons, "CancelButton", TIcon::Cancel);
    buttons->addStretch();
    HesloButton = AddButton(this, buttons, "HesloButton", TIcon::Key);
    PrintReportButton = AddButton(this, buttons, "PrintReportButton", TIcon::Print);
    v->addLayout(buttons);
    connect(DiagnosisButton, &QPushButton::clicked, this, &TPatientsPage::DiagnosisButtonClick);
    connect(SearchButton, &QPushButton::clicked, this, [this] { FWindow.SearchClick(); });
    connect(NewButton, &QPushButton::clicked, this, &TPatientsPage::NewButtonClick);
    connect(ModifyButton, &QPushButton::clicked, this, &TPatientsPage::ModifyButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TPatientsPage::DeleteButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TPatientsPage::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TPatientsPage::CancelButtonClick);
    connect(HesloButton, &QPushButton::clicked, this, [this] { FWindow.ToolsMenuClick(HesloButton); });
    connect(PrintReportButton, &QPushButton::clicked, this, [this] { FWindow.PrintMenuClick(PrintReportButton); });
    // Enter in a person edit runs the default button, as the dialog-like tab expects.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::returnPressed, this, &TPatientsPage::DiagnosisButtonClick);
}

// Sets every text of the page from the messages. It can run again with a person shown: the title
// and the birth place already in the fields are kept.
void TPatientsPage::SetCaptions() {
    const std::pair<QPushButton*, MsgId> buttons[] = {
        {DiagnosisButton, MsgId::PmDiagnosisButton}, {SearchButton, MsgId::PmSearchButton},
        {NewButton, MsgId::PmNewButton},             {ModifyButton, MsgId::PmModifyButton},
        {DeleteButton, MsgId::PmDeleteButton},       {SaveButton, MsgId::PmSaveButton},
        {CancelButton, MsgId::PmCancelButton},       {HesloButton, MsgId::PmToolsButton},
        {PrintReportButton, MsgId::PmPrintButton}};
    for (const auto& [b, m] : buttons) SetButtonCaption(b, m);
    SetChildCaptions(
        this, {{"NameLabel", MsgId::PmName},           {"SurnameLabel", MsgId::PmSurname},
               {"TitleLabel", MsgId::PmTitle},         {"BirthNumberLabel", MsgId::PmBirthNumber},
               {"StreetLabel", MsgId::PmStreet},       {"CityLabel", MsgId::PmCity},
               {"ZipLabel", MsgId::PmZip},             {"CommentLabel", MsgId::PmComment},
               {"MobileLabel", MsgId::PmMobile},       {"PhoneHomeLabel", MsgId::PmPhoneHome},
               {"PhoneWorkLabel", MsgId::PmPhoneWork}, {"EmailLabel", MsgId::PmEmail},
               {"DateLabel", MsgId::PmBirthDate},      {"TimeLabel", MsgId::PmBirthTime},
               {"TimeZoneLabel", MsgId::PmTimeZone},   {"HoursLabel", MsgId::PmHours},
               {"PlaceLabel", MsgId::PmPlaceOfBirth},  {"LongitudeLabel", MsgId::PmLongitude},
               {"LatitudeLabel", MsgId::PmLatitude},   {"LongDegLabel", MsgId::PmDegrees},
               {"LatDegLabel", MsgId::PmDegrees},      {"LongMinLabel", MsgId::PmMinutes},
               {"LatMinLabel", MsgId::PmMinutes},      {"LongSecLabel", MsgId::PmSeconds},
               {"BasicGroup", MsgId::PmGroupBasic},    {"AddressGroup", MsgId::PmGroupAddress},
               {"ContactGroup", MsgId::PmGroupContact}, {"PohlavieRadio", MsgId::PmGroupGender},
               {"BirthGroup", MsgId::PmGroupBirth}});
    // PatGender0 belongs to ManRadio and PatGender1 to WomanRadio, the same 0 and 1 that
    // SavePerson writes as the gender.
    ManRadio->setText(Msg(MsgId::PatGender0));
    WomanRadio->setText(Msg(MsgId::PatGender1));
    EastButton->setText(Msg(MsgId::PmEast));
    WestButton->setText(Msg(MsgId::PmWest));
    NorthButton->setText(Msg(MsgId::PmNorth));
    SouthButton->setText(Msg(MsgId::PmSouth));
    // Clearing an editable combo empties its edit text too, so the title is kept aside and put
    // back below.
    const QString current = TitleCombo->currentText();
    TitleCombo->clear();
    for (MsgId t : {MsgId::PmTitle1, MsgId::PmTitle2, MsgId::PmTitle3, MsgId::PmTitle4, MsgId::PmTitle5, MsgId::PmTitle6})
        TitleCombo->addItem(Msg(t));
    // The first item added to an empty combo becomes the current one. The index goes back to -1 so
    // that no title counts as chosen before the old text returns.
    TitleCombo->setCurrentIndex(-1);
    TitleCombo->setEditText(current);
    // The text for an unknown place goes in as ordinary content of the edit, and only where the
    // edit is empty.
    if (PlaceOfBirthEdit->text().isEmpty()) PlaceOfBirthEdit->setText(Msg(MsgId::PmPlaceUnknown));
    // The person fields keep their full height; the grid above takes what is left.
    if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("PersonFields")))
        scroll->setMinimumHeight(scroll->widget()->sizeHint().height() + 20);
}

// Adds delta to the time zone and holds the result between -24 and 24. From 23 a step up gives 24,
// and another leaves 24; a typed 30 with delta 0 becomes 24. An arrow pressed on an empty field
// counts from 0, so up gives 1.
void TPatientsPage::stepTimeZone(int delta) {
    bool ok = false;
    const int v = TimeZoneEdit->text().toInt(&ok);
    // Typing keeps an empty or partial entry as it is; only a number out of range is held back.
    if (!ok && delta == 0) return;
    const int held = std::clamp((ok ? v : 0) + delta, -24, 24);
    // Written only when the number changes: a typed 05 equals 5 and stays as typed, with the
    // cursor where it was.
    if (!ok || held != v) TimeZoneEdit->setText(QString::number(held));
}

// -1 when the current row is the blank one of an empty grid.
int TPatientsPage::GetSelectedPersonId() const { return PatientGrid->SelectedId(); }

void TPatientsPage::Refresh() {
    // The person shown stays current wherever the refill puts him (an import may list others before
    // him); when he is gone, the row stays where it was. The fields, the caption and the other tabs
    // follow whoever stands in the row then.
    const int row = PatientGrid->CurrentRow();
    // Filling the grid selects its first row quietly, so the old row and the person shown are both
    // noted beforehand and compared afterwards.
    const int shown = FShownPersonId;
    PatientGrid->Fill(FWindow.PatData().FillPersonGrid());
    const int rows = PatientGrid->Model()->rowCount();
    // The old row is used only if it still exists. With the person gone and row 3 current before,
    // five rows make row 3 current again, while three rows (0 to 2) leave the first row that Fill
    // selected.
    if ((shown < 0 || !PatientGrid->SelectById(shown)) && rows > 1 && row > 0 && row < rows) PatientGrid->SelectRow(row);
    // With the same person still current, only the fields are loaded again. The full row click,
    // which also tells the window of a change, runs when somebody else stands in the row.
    if (GetSelectedPersonId() == shown)
        ShowSelectedPerson();
    else
        PatientGridClick();
    UpdatePersonButtons();
}

// The single path by which the fields follow the grid: it answers RowClick, and the save, cancel
// and delete handlers call it to finish their work.
void TPatientsPage::PatientGridClick() {
    FWindow.ForgetHistoryPick();
    if (PersonEditMode) {
        // The fields stay with the edit, and so does the grid's row. Put back once the event that
        // moved it is done: a mouse press selects the row it hit after reporting the move.
        QMetaObject::invokeMethod(this, &TPatientsPage::keepEditRow, Qt::QueuedConnection);
        return;
    }
    FWindow.Marks().ClearMatchHighlights();
    // ShowSelectedPerson leaves the fields alone when the row holds no record, so without this
    // clearing the previous person would stay on screen.
    ClearPersonFields();
    ShowSelectedPerson();
    // The caption is made from the name edits, so it can only follow once they are filled.
    FWindow.UpdateCaption();
    FWindow.PersonChanged();
}

// Runs later from the event queue, when the edit may already be over; hence the check of the mode.
// The selections it makes are quiet, so they raise no RowClick and queue no further call.
// FEditRowId is -1 when a new person was started from an empty grid, and then the first row is
// taken.
void TPatientsPage::keepEditRow() {
    if (!PersonEditMode || GetSelectedPersonId() == FEditRowId) return;
    if (FEditRowId < 0 || !PatientGrid->SelectById(FEditRowId)) PatientGrid->SelectRow(0);
}

// Leaves the page with no person shown but does not touch the grid or the edit mode.
// NewButtonClick relies on this for its empty form.
void TPatientsPage::ClearPersonFields() {
    const TPersonFields cleared = TPatData::ClearPersonFields();
    // With -1 here ModifyButtonClick does nothing and DeleteButtonClick deletes no record.
    FShownPersonId = -1;
    FShownGender = 0;
    for (QLineEdit* e : {NameEdit, SurnameEdit, RodneDBEdit, UlicaTrvEdit, MestoTrvEdit, PSCTrvDBEdit, CommentEdit,
                         MobilDBEdit, TelefonDomovEdit, TelefonPracaEdit, EmailEdit, PlaceOfBirthEdit})
        e->clear();
    TitleCombo->setCurrentIndex(-1);
    TitleCombo->setEditText(QString());
    ManRadio->setChecked(true);
    DateEdit->setDate(cleared.Person.BirthDate.date());
    TimeEdit->setTime(cleared.Person.BirthTime.time());
    for (QLineEdit* e : {Latitude1Edit, Latitude2Edit, Longitude1Edit, Longitude2Edit, Longitude3Edit, TimeZoneEdit})
        e->setText(QStringLiteral("0"));
    // These flags have to agree with the two buttons checked below, or a click outside an edit
    // would snap back to the side of the person shown before.
    FShownNorth = true;
    FShownWest = false;
    NorthButton->setChecked(true);
    EastButton->setChecked(true);
}

// Loads the record of the current row into the fields. Without an id, or when the store does not
// find the record, it returns with fields and flags unchanged, so a caller that needs them empty
// clears them first.
void TPatientsPage::ShowSelectedPerson() {
    const int id = GetSelectedPersonId();
    if (id < 0) return;
    const TPersonFields f = FWindow.PatData().ShowPerson(id);
    if (!f.Found) return;
    FShownPersonId = id;
    // The snap handlers of the radio buttons read these three values.
    FShownGender = f.Person.Gender;
    FShownNorth = f.North;
    FShownWest = f.West;
    const TPersonRec& p = f.Person;
    NameEdit->setText(p.Name);
    SurnameEdit->setText(p.Surname);
    TitleCombo->setCurrentIndex(TitleCombo->findText(p.TitleFront));
    // A title missing from the list gives index -1, which empties the edit; setting the text
    // afterwards shows the stored title all the same.
    TitleCombo->setEditText(p.TitleFront);
    RodneDBEdit->setText(p.NumId);
    UlicaTrvEdit->setText(p.Street);
    MestoTrvEdit->setText(p.City);
    PSCTrvDBEdit->setText(p.Zip);
    CommentEdit->setText(p.Comment);
    MobilDBEdit->setText(p.PhoneMobile);
    TelefonDomovEdit->setText(p.PhoneHome);
    TelefonPracaEdit->setText(p.PhoneWork);
    EmailEdit->setText(p.Email);
    PlaceOfBirthEdit->setText(p.PlaceOfBirth);
    (p.Gender ? WomanRadio : ManRadio)->setChecked(true);
    // A person without a valid date or time leaves the editor at what it held, which after
    // ClearPersonFields is the default.
    if (p.BirthDate.isValid()) DateEdit->setDate(p.BirthDate.date());
    if (p.BirthTime.isValid()) TimeEdit->setTime(p.BirthTime.time());
    TimeZoneEdit->setText(QString::number(p.TimeZone));
    Latitude1Edit->setText(QString::number(f.LatDegrees));
    Latitude2Edit->setText(QString::number(f.LatMinutes));
    (f.North ? NorthButton : SouthButton)->setChecked(true);
    Longitude1Edit->setText(QString::number(f.LongDegrees));
    Longitude2Edit->setText(QString::number(f.LongMinutes));
    Longitude3Edit->setText(QString::number(f.LongSeconds));
    (f.West ? WestButton : EastButton)->setChecked(true);
}

// Applies PersonEditMode to the fields, so the flag must be set before the call. Line edits become
// read-only rather than disabled, which still lets the user select and copy their text. The gender
// and hemisphere buttons are missing here because their click handlers undo a change.
void TPatientsPage::SetPersonReadOnly() {
    const bool ro = !PersonEditMode;
    for (QLineEdit* e : {NameEdit, SurnameEdit, RodneDBEdit, UlicaTrvEdit, MestoTrvEdit, PSCTrvDBEdit, CommentEdit,
                         MobilDBEdit, TelefonDomovEdit, TelefonPracaEdit, EmailEdit, PlaceOfBirthEdit, TimeZoneEdit,
                         Longitude1Edit, Longitude2Edit, Longitude3Edit, Latitude1Edit, Latitude2Edit})
        e->setReadOnly(ro);
    EnableAll({TimeZoneUp, TimeZoneDown, DateEdit, TimeEdit}, !ro);
}

// Sets the buttons by the grid's content and the edit mode, so it belongs after a refill and after
// a change of PersonEditMode. Save and Cancel are only switched off here; editMode switches them
// on.
void TPatientsPage::UpdatePersonButtons() {
    NewButton->setEnabled(true);
    const bool any = PatientGrid->HasRecords();
    ModifyButton->setEnabled(any);
    DeleteButton->setEnabled(any);
    DiagnosisButton->setEnabled(true);
    if (!PersonEditMode) EnableAll({SaveButton, CancelButton}, false);
    FWindow.CommandsChanged();
}

// With open false four more commands go off. With open true these four are left as they are, and
// UpdatePersonButtons switches them on again.
void TPatientsPage::EnableCommands(bool open, bool searchHook, bool printHook) {
    SearchButton->setEnabled(open && searchHook);
    PrintReportButton->setEnabled(open && printHook);
    if (!open) EnableAll({DiagnosisButton, NewButton, ModifyButton, DeleteButton}, false);
}

QString TPatientsPage::GetTitleText() const { return TitleCombo->currentText(); }

// Reads the edits and not the stored record, so it tells what the fields hold at the moment. Name
// A and surname B give "A B"; without a name the surname stands alone. With both empty there is no
// suffix.
QString TPatientsPage::CaptionSuffix() const {
    const QString name = NameEdit->text(), surname = SurnameEdit->text();
    if (name.isEmpty() && surname.isEmpty()) return {};
    const QString who = name.isEmpty() ? surname : name + QLatin1Char(' ') + surname;
    return QStringLiteral(" - ") + TPatData::FormatAddress(who, RodneDBEdit->text(), {}, {});
}

// The common start of adding and changing. The caller sets CurrentPersonId and FEditRowId first,
// as they decide what is saved and which row is held.
void TPatientsPage::editMode() {
    EnableAll({NewButton, ModifyButton, DeleteButton}, false);
    EnableAll({SaveButton, CancelButton}, true);
    // Set before SetPersonReadOnly, which unlocks the fields by this flag.
    PersonEditMode = true;
    FWindow.CommandsChanged();
    SetPersonReadOnly();
    NameEdit->setFocus();
}

void TPatientsPage::NewButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    // The row that was current stays selected in the grid while the new person is typed in.
    FEditRowId = GetSelectedPersonId();
    ClearPersonFields();
    CurrentPersonId = -1;
    editMode();
}

void TPatientsPage::ModifyButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    if (FShownPersonId < 0) return;
    // Taken from the fields and not from the grid, so the record changed is the one the user sees.
    CurrentPersonId = FEditRowId = FShownPersonId;
    editMode();
}

// Collects the fields, writes them as a new or a changed record and shows the stored result. False
// comes after a message: either the record is gone and the edit has ended, or the edit goes on
// with the input kept. After a success SaveButtonClick itself locks the fields and resets
// CurrentPersonId.
bool TPatientsPage::SavePerson() {
    TWaitCursor wait;
    TPersonRec p;
    p.Name = NameEdit->text();
    p.Surname = SurnameEdit->text();
    p.Gender = WomanRadio->isChecked() ? 1 : 0;
    p.PlaceOfBirth = PlaceOfBirthEdit->text();
    // The birth time is a time of day alone (the day the stored stamps count from), the birth date a
    // day alone.
    p.BirthTime = TVexaServices::WallClock(QDate(1899, 12, 30), TimeEdit->time());
    p.BirthDate = TVexaServices::WallClock(DateEdit->date(), QTime(0, 0));
    p.Comment = CommentEdit->text();
    p.Email = EmailEdit->text();
    p.PhoneWork = TelefonPracaEdit->text();
    p.PhoneHome = TelefonDomovEdit->text();
    p.PhoneMobile = MobilDBEdit->text();
    p.Zip = PSCTrvDBEdit->text();
    p.City = MestoTrvEdit->text();
    p.Street = UlicaTrvEdit->text();
    p.NumId = RodneDBEdit->text();
    p.TitleFront = GetTitleText();
    TPatData& data = FWindow.PatData();
    // For a new person this is -1 until InsertPerson returns the new id; either way the grid is
    // searched for it after the refill.
    int saved = CurrentPersonId;
    try {
        // The conversions stand inside the try, so an exception from them ends in a message like
        // one from the store. An empty field is read as 0.
        p.TimeZone = TPatData::ToInt(numberText(TimeZoneEdit));
        // The flag is true for west, and in the latitude below for south; the degrees themselves
        // are typed without a sign.
        p.Longitude = TPatData::EncodeCoordinate(numberText(Longitude1Edit), numberText(Longitude2Edit),
                                                 !EastButton->isChecked(), numberText(Longitude3Edit));
        p.Latitude = TPatData::EncodeLatitude(numberText(Latitude1Edit), numberText(Latitude2Edit),
                                              !NorthButton->isChecked());
        if (CurrentPersonId == -1)
            saved = data.InsertPerson(p);
        else
            data.UpdatePerson(CurrentPersonId, p);
    } catch (const EPatRecordGone& e) {
        // There is nothing to save into any more: the edit ends and the grid shows who is stored.
        Prompt().Error(QString::fromUtf8(e.what()));
        // The flag falls before the two calls below, which read it, and the window is told last,
        // when the page has left the edit.
        PersonEditMode = false;
        CurrentPersonId = -1;
        SetPersonReadOnly();
        UpdatePersonButtons();
        FWindow.RecordGone();
        return false;
    } catch (const std::exception& e) {
        // The store wrote nothing; the input stays for another try.
        Prompt().Error(QString::fromUtf8(e.what()));
        return false;
    }
    PersonEditMode = false;
    // The refill and the selection are quiet, so no row click runs in between and the record is
    // loaded directly. The fields then show what the store returns, not what was typed.
    PatientGrid->Fill(data.FillPersonGrid());
    PatientGrid->SelectById(saved);
    ShowSelectedPerson();
    NewButton->setEnabled(true);
    EnableAll({SaveButton, CancelButton}, false);
    UpdatePersonButtons();
    return true;
}

void TPatientsPage::SaveButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    if (SurnameEdit->text().isEmpty()) {
        Prompt().Error(Msg(MsgId::PmSurnameRequired));
        return;
    }
    // SavePerson has already told the user and left the page in the right mode, so nothing is
    // changed here.
    if (!SavePerson()) return;
    CurrentPersonId = -1;
    SetPersonReadOnly();
    // The edit mode is off by now, so this runs in full: it updates the caption and tells the
    // window that the person may have changed.
    PatientGridClick();
}

void TPatientsPage::CancelButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    EnableAll({SaveButton, CancelButton}, false);
    NewButton->setEnabled(true);
    CurrentPersonId = -1;
    // Must fall before the calls below. With it still set, PatientGridClick would only queue
    // keepEditRow and return, and the typed text would stay in the fields.
    PersonEditMode = false;
    UpdatePersonButtons();
    SetPersonReadOnly();
    // The fields show the grid's current row again (it may have moved while editing).
    PatientGridClick();
}

void TPatientsPage::DeleteButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    const QString question = Msg(MsgId::PmAskDeletePerson) + NameEdit->text() + QLatin1Char(' ') +
                             SurnameEdit->text() + Msg(MsgId::PmAskDeleteEnd);
    if (Prompt().Ask(TPromptKind::Warning, question, TPromptButtons::YesNo) != TPromptAnswer::Yes) return;
    {
        TWaitCursor wait;
        // Noted before the refill, which moves the selection to the first row.
        const int row = PatientGrid->CurrentRow();
        // The person named in the question, the one the fields show.
        const int id = FShownPersonId;
        if (id >= 0) {
            FWindow.PatData().DeletePerson(id);
            // The next person moves up into the place of the deleted one. When the last of five
            // rows goes (row 4), four rows are left and the new last one, row 3, becomes current.
            PatientGrid->FillKeepingRow(FWindow.PatData().FillPersonGrid(), row);
        }
        ClearPersonFields();
        // Follows the refill because it asks the grid whether any record is left: after the last
        // person went, Modify and Delete go off.
        UpdatePersonButtons();
        ShowSelectedPerson();
    }
    // Outside the block, so the wait cursor has ended before the window and its other tabs follow
    // the new row.
    PatientGridClick();
}

void TPatientsPage::DiagnosisButtonClick() {
    FWindow.Marks().ClearMatchHighlights();
    FWindow.SwitchTab(DiagnosisTab);
}

// Acts as a click by the user: RowClick runs PatientGridClick and the grid takes the focus. False,
// with nothing changed, when the id is not in the grid.
bool TPatientsPage::SelectPerson(int persId) { return PatientGrid->ClickById(persId); }

// Moves the grid's row only. The fields, the caption and the other tabs stay as they were until
// the caller has them follow.
bool TPatientsPage::SelectPersonById(int persId) { return PatientGrid->SelectById(persId); }

// The empty content leaves one blank row without an id, so GetSelectedPersonId gives -1. Filling
// is quiet, which is why the fields are cleared separately.
void TPatientsPage::ClearPersons() {
    ClearPersonFields();
    PatientGrid->Fill({});
}

// The text in the edit, so during an edit it is what has been typed and not yet saved.
QString TPatientsPage::Surname() const { return SurnameEdit->text(); }

QString TPatientsPage::FirstName() const { return NameEdit->text(); }

// Tests the same eleven edits the constructor registered. The handlers of the page call
// ClearMatchHighlights before they act, so a highlight does not stay on another person.
void TPatientsPage::MarkHit(const TMatchMarks::TMatchCondition& match) {
    for (QLineEdit* e : {NameEdit, SurnameEdit, UlicaTrvEdit, MestoTrvEdit, PSCTrvDBEdit, CommentEdit, RodneDBEdit,
                         MobilDBEdit, TelefonDomovEdit, TelefonPracaEdit, EmailEdit})
        TMatchMarks::MarkEditMatch(match, e);
}

// SavePerson does not test the surname itself, so this way to a save makes the same check as
// SaveButtonClick. The base class is asked only when a surname is there.
bool TPatientsPage::GuardSave() {
    // Refused before the save: the message, and the person stays in edit mode.
    if (SurnameEdit->text().isEmpty()) {
        Prompt().Error(Msg(MsgId::PmSurnameRequired));
        return false;
    }
    return TPatPage::GuardSave();
}

}  // namespace galv
