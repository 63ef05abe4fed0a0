/*
 * Collects the description of a structure and, on OK, has it checked and saved through the editors
 * connection. The basic fields are in view from the start, while the table and column names sit on
 * a details panel that can be folded away. Their drop-down lists are read when a combo is entered,
 * over a connection to the chosen database that is opened on first need and closed whenever the
 * path or password changes. OK copies the widgets into a TNewStructure, validates it, writes the
 * adjusted values back and then saves from a second copy taken the same way.
 */
#include "workspace/windows/newstrucform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ground/messages/messages.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/windowplace.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/structures/catalogue.h"
#include "toolkit/application.h"
#include "toolkit/prompt.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {
// Fixed heights of the dialog in pixels, without and with AdvancedPanel. The user cannot resize
// the window, so a row added to either layout needs the matching value raised too.
constexpr int kBasicHeight = 295;
constexpr int kDetailsHeight = 625;

// NoInsert keeps typed text in the edit field without adding it to the list, so the list holds
// just what was read from the database while a name missing there can still be entered.
QComboBox* editableCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}
}  // namespace

// The editors connection is kept by reference and has to outlive the dialog. Every widget has a Qt
// parent that deletes it.
TNewStrucForm::TNewStrucForm(TDISQLite3Database& editors, const QString& appFolder, QWidget* parent)
    : QDialog(parent), FEditors(editors), FAppFolder(appFolder) {
    setObjectName(QStringLiteral("NewStrucForm"));
    setWindowTitle(Msg(MsgId::NewStrucCaption));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    auto* outer = new QVBoxLayout(this);
    auto* basic = new QFormLayout;
    outer->addLayout(basic);
    StrucCombo = new QComboBox(this);
    StrucCombo->setObjectName(QStringLiteral("StrucCombo"));
    // The position of an item is its meaning: Fields casts the index to TStrucType and
    // OperComboChange compares it with List and Repertory. Items must stay in the order of the
    // enum, with 0 for nothing chosen yet.
    StrucCombo->addItems({Msg(MsgId::StrucTypeNone), Msg(MsgId::StrucTypeRepertory), Msg(MsgId::StrucTypeGeneral),
                          Msg(MsgId::StrucTypeList)});
    OperCombo = new QComboBox(this);
    OperCombo->setObjectName(QStringLiteral("OperCombo"));
    // The index is cast to TStrucOper in the same way, so this order is bound to that enum; 0
    // again means no choice.
    OperCombo->addItems({Msg(MsgId::StrucTypeNone), Msg(MsgId::StrucOperNew), Msg(MsgId::StrucOperAttach)});
    StrucNameEdit = new QLineEdit(this);
    StrucNameEdit->setObjectName(QStringLiteral("StrucNameEdit"));
    StrucNoteEdit = new QLineEdit(this);
    StrucNoteEdit->setObjectName(QStringLiteral("StrucNoteEdit"));
    DatabaseEdit = new QLineEdit(this);
    DatabaseEdit->setObjectName(QStringLiteral("DatabaseEdit"));
    DatabaseButton = new QPushButton(QStringLiteral("..."), this);
    DatabaseButton->setFixedWidth(28);
    auto* dbRow = new QHBoxLayout;
    dbRow->addWidget(DatabaseEdit);
    dbRow->addWidget(DatabaseButton);
    DataPasswordEdit = new QLineEdit(this);
    DataPasswordEdit->setObjectName(QStringLiteral("DataPasswordEdit"));
    DataPasswordEdit->setEchoMode(QLineEdit::Password);
    // The name and note are shown as repertory and structure names; the password is enciphered as code page 1250.
    for (QLineEdit* e : {StrucNameEdit, StrucNoteEdit, DataPasswordEdit}) AcceptCp1250Only(e);
    basic->addRow(Msg(MsgId::NewStrucTypeLabel), StrucCombo);
    basic->addRow(Msg(MsgId::NewStrucOperLabel), OperCombo);
    auto* nameLabel = new QLabel(Msg(MsgId::NewStrucNameLabel), this);
    nameLabel->setBuddy(StrucNameEdit);
    basic->addRow(nameLabel, StrucNameEdit);
    basic->addRow(Msg(MsgId::NewStrucNoteLabel), StrucNoteEdit);
    basic->addRow(Msg(MsgId::NewStrucDatabaseLabel), dbRow);
    basic->addRow(Msg(MsgId::NewStrucPasswordLabel), DataPasswordEdit);

    AdvancedPanel = new QWidget(this);
    AdvancedPanel->setObjectName(QStringLiteral("AdvancedPanel"));
    auto* details = new QFormLayout(AdvancedPanel);
    details->setContentsMargins(0, 0, 0, 0);
    TableCombo = editableCombo(AdvancedPanel, "TableCombo");
    PKCombo = editableCombo(AdvancedPanel, "PKCombo");
    ParentCombo = editableCombo(AdvancedPanel, "ParentCombo");
    SortCombo = editableCombo(AdvancedPanel, "SortCombo");
    TextCombo = editableCombo(AdvancedPanel, "TextCombo");
    CustomDataCombo = editableCombo(AdvancedPanel, "CustomDataCombo");
    CustomDataRequiredCheckBox = new QCheckBox(Msg(MsgId::NewStrucRequiredLabel), AdvancedPanel);
    CustomDataRequiredCheckBox->setObjectName(QStringLiteral("CustomDataRequiredCheckBox"));
    BridgeCombo = editableCombo(AdvancedPanel, "BridgeCombo");
    BridgeDimCombo = new QComboBox(AdvancedPanel);
    BridgeDimCombo->setObjectName(QStringLiteral("BridgeDimCombo"));
    ParentLabel = new QLabel(Msg(MsgId::NewStrucParentLabel), AdvancedPanel);
    SortLabel = new QLabel(Msg(MsgId::NewStrucSortLabel), AdvancedPanel);
    BridgeLabel = new QLabel(Msg(MsgId::NewStrucBridgeLabel), AdvancedPanel);
    BridgeDimLabel = new QLabel(Msg(MsgId::NewStrucBridgeDimLabel), AdvancedPanel);
    SortingGroup = new QGroupBox(Msg(MsgId::NewStrucSortingGroup), AdvancedPanel);
    SortingGroup->setObjectName(QStringLiteral("SortingGroup"));
    SortingAuto = new QRadioButton(Msg(MsgId::SortingAutomatic), SortingGroup);
    SortingManual = new QRadioButton(Msg(MsgId::SortingManual), SortingGroup);
    auto* sortingLayout = new QHBoxLayout(SortingGroup);
    sortingLayout->addWidget(SortingAuto);
    sortingLayout->addWidget(SortingManual);
    details->addRow(Msg(MsgId::NewStrucTableLabel), TableCombo);
    details->addRow(Msg(MsgId::NewStrucPKLabel), PKCombo);
    details->addRow(ParentLabel, ParentCombo);
    details->addRow(SortingGroup);
    details->addRow(SortLabel, SortCombo);
    details->addRow(Msg(MsgId::NewStrucTextLabel), TextCombo);
    details->addRow(Msg(MsgId::NewStrucCustomLabel), CustomDataCombo);
    details->addRow(QString(), CustomDataRequiredCheckBox);
    details->addRow(BridgeLabel, BridgeCombo);
    details->addRow(BridgeDimLabel, BridgeDimCombo);
    outer->addWidget(AdvancedPanel);
    outer->addStretch();

    auto* buttons = new QHBoxLayout;
    AdvancedButton = new QPushButton(Msg(MsgId::AdvancedOptions), this);
    AdvancedButton->setObjectName(QStringLiteral("AdvancedButton"));
    OkButton = new QPushButton(Msg(MsgId::NewStrucOk), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(Msg(MsgId::NewStrucCancel), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(AdvancedButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    outer->addLayout(buttons);

    setFixedWidth(440);
    ShowDetails(false);
    AdvancedButton->setEnabled(false);

    // The handlers are connected last. Filling the combos above moves their index from -1 to 0,
    // which would otherwise call OperComboChange before AdvancedButton and the bridge labels
    // exist.
    connect(AdvancedButton, &QPushButton::clicked, this, &TNewStrucForm::AdvancedButtonClick);
    connect(OperCombo, &QComboBox::currentIndexChanged, this, &TNewStrucForm::OperComboChange);
    connect(StrucCombo, &QComboBox::currentIndexChanged, this, &TNewStrucForm::OperComboChange);
    // One connection is enough for the pair: the two radio buttons exclude each other, so choosing
    // either one toggles SortingAuto.
    connect(SortingAuto, &QRadioButton::toggled, this, &TNewStrucForm::SortingGroupClick);
    connect(DatabaseEdit, &QLineEdit::textChanged, this, &TNewStrucForm::DatabaseEditChange);
    connect(DataPasswordEdit, &QLineEdit::textChanged, this, &TNewStrucForm::DatabaseEditChange);
    connect(OkButton, &QPushButton::clicked, this, &TNewStrucForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(DatabaseButton, &QPushButton::clicked, this, [this] {
        // A save dialog lets the user name a file that does not exist yet. The overwrite question
        // is turned off because an existing database may be picked just as well.
        const QString f = QFileDialog::getSaveFileName(this, QString(), FAppFolder,
                                                       Msg(MsgId::DatabaseFilter) + QStringLiteral(";;*"), nullptr,
                                                       QFileDialog::DontConfirmOverwrite);
        if (f.isEmpty()) return;
        // A name without a suffix gets .db3, so "remedies" becomes "remedies.db3" while
        // "remedies.sqlite" stays as it is. Setting the text also runs DatabaseEditChange.
        DatabaseEdit->setText(QFileInfo(f).suffix().isEmpty() ? f + QStringLiteral(".db3") : f);
    });
    // The lists are offered when a combo is entered.
    for (QComboBox* c : {TableCombo, BridgeCombo, PKCombo, ParentCombo, SortCombo, TextCombo, CustomDataCombo,
                         BridgeDimCombo})
        c->installEventFilter(this);
}

TNewStrucForm::~TNewStrucForm() = default;

void TNewStrucForm::showEvent(QShowEvent* event) {
    // A restore from the taskbar keeps the choices the user made.
    if (event->spontaneous()) return QDialog::showEvent(event);
    // Type, operation and sorting start afresh each time the dialog is opened; names, database and
    // password keep what they held if the same object is shown again.
    StrucCombo->setCurrentIndex(0);
    OperCombo->setCurrentIndex(0);
    SortingAuto->setChecked(true);
    // Both handlers are called directly because the setters above emit no signal when the value is
    // already the one set, as on the first show.
    SortingGroupClick();
    OperComboChange();
    QDialog::showEvent(event);
}

// Asks isHidden and not isVisible, since isVisible is also false while the dialog itself is not on
// screen, which would give the wrong answer before the first show.
bool TNewStrucForm::DetailsShown() const { return !AdvancedPanel->isHidden(); }

QString TNewStrucForm::BridgeLabelText() const { return BridgeLabel->text(); }

// The panel, the height and the button caption change together here, so other code should not show
// or hide AdvancedPanel itself. KeepOnScreen comes after the resize because opening the details
// adds 330 pixels (295 to 625) at the current position.
void TNewStrucForm::ShowDetails(bool shown) {
    AdvancedPanel->setVisible(shown);
    setFixedHeight(shown ? kDetailsHeight : kBasicHeight);
    KeepOnScreen(this);
    if (AdvancedButton) AdvancedButton->setText(Msg(shown ? MsgId::BasicOptions : MsgId::AdvancedOptions));
}

void TNewStrucForm::AdvancedButtonClick() { ShowDetails(!DetailsShown()); }

// Serves both StrucCombo and OperCombo. The details button needs a choice in each, so type 1 with
// operation 0 leaves it disabled.
void TNewStrucForm::OperComboChange() {
    AdvancedButton->setEnabled(StrucCombo->currentIndex() > 0 && OperCombo->currentIndex() > 0);
    const bool list = StrucCombo->currentIndex() == static_cast<int>(TStrucType::List);
    ParentCombo->setEnabled(!list);
    ParentLabel->setEnabled(!list);
    // A list takes no parent column. The text is cleared as well as disabled because Fields reads
    // disabled combos too; going back to another type does not bring the old text back.
    if (list) ParentCombo->setEditText(QString());
    const bool repertory = StrucCombo->currentIndex() == static_cast<int>(TStrucType::Repertory);
    BridgeLabel->setText(Msg(repertory ? MsgId::NewStrucBridgeLabel : MsgId::NewStrucBridgeOptLabel));
    BridgeDimLabel->setText(Msg(repertory ? MsgId::NewStrucBridgeDimLabel : MsgId::NewStrucBridgeDimOptLabel));
}

// Automatic sorting has no sort column, so its text is dropped along with the focusable field,
// otherwise Fields would still pass it on.
void TNewStrucForm::SortingGroupClick() {
    const bool manual = SortingManual->isChecked();
    SortCombo->setEnabled(manual);
    SortLabel->setEnabled(manual);
    if (!manual) SortCombo->setEditText(QString());
}

// The file checks and the opening all take the path from here, so they agree on which file the
// typed text means.
QString TNewStrucForm::DatabaseFile() const { return ResolveRepertoryPath(FAppFolder, DatabaseEdit->text().trimmed()); }

// Runs on each keystroke in the path or the password. The connection has to go at once, because
// OpenNewStrucDatabase reuses an open one without comparing its file or password.
void TNewStrucForm::DatabaseEditChange() {
    NewStrucDatabase.Close();
    // When attaching, the details open by themselves as soon as the typed path names an existing
    // file, since the table and columns must then be picked. The enabled button stands for a type
    // having been chosen.
    if (OperCombo->currentIndex() == static_cast<int>(TStrucOper::Attach) && !DatabaseEdit->text().trimmed().isEmpty() &&
        QFileInfo(DatabaseFile()).isFile() && !DetailsShown() && AdvancedButton->isEnabled())
        ShowDetails(true);
}

// False means there is nothing to read yet: no operation, no path or no such file. This is normal
// while the form is being filled in, so no message is shown.
bool TNewStrucForm::OpenNewStrucDatabase() {
    if (OperCombo->currentIndex() == 0 || DatabaseEdit->text().trimmed().isEmpty() || !QFileInfo(DatabaseFile()).isFile())
        return false;
    if (NewStrucDatabase.Connected()) return true;
    OpenStructureDatabase(NewStrucDatabase, DatabaseFile(), DataPasswordEdit->text().trimmed(), false);
    return true;
}

void TNewStrucForm::FillTables(QComboBox* combo) {
    if (!OpenNewStrucDatabase()) return;
    // The typed text is put back at the end, because clear() empties the edit field and the first
    // item added to an empty combo becomes current. If the database cannot be read yet, the old
    // list stays.
    const QString text = combo->currentText();
    combo->clear();
    TDISqlite3UniDirQuery q(&NewStrucDatabase);
    q.Open("SELECT tbl_name FROM sqlite_master WHERE type='table' ORDER BY tbl_name");
    for (; !q.Eof(); q.Next()) combo->addItem(q.AsQString(0));
    combo->setEditText(text);
}

void TNewStrucForm::FillColumns(QComboBox* combo) {
    // Read each time the combo is entered: the table or the database may have changed since.
    QStringList columns;
    const QString table = TableCombo->currentText().trimmed();
    // A table name cannot be bound as a parameter and is pasted into the SQL, so nothing but a
    // plain identifier gets through to the queries below.
    if (IsPlainSqlIdentifier(table) && OpenNewStrucDatabase()) {
        TDISqlite3UniDirQuery q(&NewStrucDatabase);
        // A table still to be created is a normal entry, and selecting from it would fail, so its
        // existence is checked first. The comparison is case sensitive: "rubrics" does not find
        // "Rubrics".
        q.Open("SELECT name FROM sqlite_master WHERE type='table' AND name='" + table.toStdString() + "'");
        const bool exists = !q.Eof();
        q.Close();
        if (exists) {
            // The condition is false for every row, so no data is read, yet the statement still
            // reports its column names.
            q.Open("SELECT * FROM " + table.toStdString() + " WHERE 0=1");
            for (int i = 0; i < q.FieldCount(); ++i) columns << QString::fromStdString(q.FieldName(i));
        }
    }
    // The list is replaced even when no columns were found, so those of a previously entered table
    // do not linger. The user's text survives as in FillTables.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(columns);
    combo->setEditText(text);
}

// Reads the editors connection, so no structure database is needed. FBridgeDimIds runs parallel to
// the combo, item i having the id at position i; both must be cleared and filled together.
void TNewStrucForm::FillDimensions() {
    if (OperCombo->currentIndex() == 0) return;
    const int current = BridgeDimCombo->currentIndex();
    BridgeDimCombo->clear();
    FBridgeDimIds.clear();
    TDISqlite3UniDirQuery q(&FEditors);
    q.Open("SELECT DimId, DimName FROM Dimensions ORDER BY OrderId");
    for (; !q.Eof(); q.Next()) {
        FBridgeDimIds.push_back(static_cast<int>(q.AsInt64(0)));
        BridgeDimCombo->addItem(q.AsQString(1));
    }
    // Adding the first item makes it current, so the former position is set again. With nothing
    // chosen, -1 is restored; position 4 in a list that now has 3 items also becomes -1.
    BridgeDimCombo->setCurrentIndex(current < BridgeDimCombo->count() ? current : -1);
}

// The filter runs before the combo handles the event, so the list is filled by the time it drops
// down. A mouse press counts too, because a combo that already has the focus gets no new FocusIn.
bool TNewStrucForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        Guarded([&] {
            // The bridge is a table as well and shares the table list; the combos left for the
            // last branch take columns of the table in TableCombo.
            if (watched == TableCombo || watched == BridgeCombo) FillTables(static_cast<QComboBox*>(watched));
            else if (watched == BridgeDimCombo) FillDimensions();
            else if (auto* c = qobject_cast<QComboBox*>(watched)) FillColumns(c);
        });
    }
    return QDialog::eventFilter(watched, event);
}

TNewStructure TNewStrucForm::Fields() const {
    TNewStructure s;
    // A combo without a selection reports -1, which is raised to 0, the value for no choice.
    s.Type = static_cast<TStrucType>(std::max(0, StrucCombo->currentIndex()));
    s.Operation = static_cast<TStrucOper>(std::max(0, OperCombo->currentIndex()));
    s.Name = StrucNameEdit->text();
    s.Note = StrucNoteEdit->text();
    s.Database = DatabaseEdit->text();
    // The structure's database takes the password as typed; only the lists are read with it trimmed.
    s.Password = DataPasswordEdit->text();
    s.Table = TableCombo->currentText();
    s.PrimaryKey = PKCombo->currentText();
    s.Parent = ParentCombo->currentText();
    s.Sort = SortCombo->currentText();
    s.Text = TextCombo->currentText();
    s.Custom = CustomDataCombo->currentText();
    s.CustomRequired = CustomDataRequiredCheckBox->isChecked();
    s.Bridge = BridgeCombo->currentText();
    s.ManualSorting = SortingManual->isChecked();
    const int dim = BridgeDimCombo->currentIndex();
    // With no dimension selected, BridgeDimId keeps the value TNewStructure gave it.
    if (dim >= 0 && static_cast<size_t>(dim) < FBridgeDimIds.size()) s.BridgeDimId = FBridgeDimIds[static_cast<size_t>(dim)];
    return s;
}

bool TNewStrucForm::ValidateNewStructure() {
    TNewStructure s = Fields();
    // The galv:: prefix is needed, as the member of the same name hides the free function. The
    // call changes s, which is why s is not const.
    const TNewStrucValidation v = galv::ValidateNewStructure(s, FAppFolder);
    // The trimmed texts and the defaults are written back, as the user will see them saved.
    StrucNameEdit->setText(s.Name);
    // If the text differs from what was typed, this fires DatabaseEditChange and closes the list
    // connection; the next combo entered opens it again.
    DatabaseEdit->setText(s.Database);
    // A disabled combo takes a value only when it is empty, so nothing appears in a greyed parent
    // or sort field.
    for (auto [combo, value] : {std::pair{TableCombo, &s.Table}, std::pair{PKCombo, &s.PrimaryKey},
                                std::pair{ParentCombo, &s.Parent}, std::pair{SortCombo, &s.Sort},
                                std::pair{TextCombo, &s.Text}, std::pair{CustomDataCombo, &s.Custom},
                                std::pair{BridgeCombo, &s.Bridge}})
        if (combo->isEnabled() || value->isEmpty()) combo->setEditText(*value);
    if (v.Ok) return true;
    Prompt().Error(v.Message);
    // The panel has to be open before the focus is set below, since a field on a hidden panel
    // cannot take it.
    if (v.OnDetails && !DetailsShown()) ShowDetails(true);
    QWidget* field = nullptr;
    switch (v.Field) {
        case TNewStrucField::Type: field = StrucCombo; break;
        case TNewStrucField::Operation: field = OperCombo; break;
        case TNewStrucField::Name: field = StrucNameEdit; break;
        case TNewStrucField::Database: field = DatabaseEdit; break;
        case TNewStrucField::Table: field = TableCombo; break;
        case TNewStrucField::PrimaryKey: field = PKCombo; break;
        case TNewStrucField::Parent: field = ParentCombo; break;
        case TNewStrucField::Sort: field = SortCombo; break;
        case TNewStrucField::Text: field = TextCombo; break;
        case TNewStrucField::Custom: field = CustomDataCombo; break;
        case TNewStrucField::Bridge: field = BridgeCombo; break;
        case TNewStrucField::None: break;
    }
    if (field) field->setFocus();
    return false;
}

// To be called after ValidateNewStructure has returned true. Fields gives the raw widget contents,
// so the check runs again for its adjustments to s, and its verdict is not looked at a second
// time.
void TNewStrucForm::SaveNewStructure() {
    TNewStructure s = Fields();
    galv::ValidateNewStructure(s, FAppFolder);
    // The dialog's own connection is closed first, so that it does not hold the database file
    // while the structure is being saved.
    NewStrucDatabase.Close();
    {
        // The inner block ends the wait cursor before the message appears. If saving throws, the
        // message and accept() are skipped and the dialog stays open with its entries.
        TWaitCursor wait;
        galv::SaveNewStructure(s, FEditors, FAppFolder);
    }
    Prompt().Information(Msg(MsgId::StructureAttached));
    accept();
}

void TNewStrucForm::OkButtonClick() {
    if (!ValidateNewStructure()) return;
    Guarded([this] { SaveNewStructure(); });
}

}  // namespace galv
