#include "patients/ui/patmanform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/messages/messages.h"
#include "app/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/richtext/rtfdocument.h"
#include "patients/ui/filechooser.h"
#include "patients/ui/loginform.h"
#include "patients/ui/objectviewers.h"
#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/richeditbar.h"
#include "patients/ui/saverepform.h"
#include "storage/base/codepage.h"
#include "storage/base/inifile.h"
#include "storage/gui/formfont.h"
#include "storage/util/gridsorter.h"
#include "workspace/icons/icons.h"
#include "workspace/windows/waitcursor.h"

namespace galv {

namespace {
const QString kSection = QStringLiteral("Patient Management System");
constexpr int kDefaultLeft = 162, kDefaultTop = 121, kDefaultWidth = 780, kDefaultHeight = 584;
const char* const kMatch = "match";  // a control's search-hit mark

QString fixedName(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Only digits and backspace, at most maxDigits digits (a stored longer value is shown as it is).
class TDigitFilter : public QObject {
public:
    TDigitFilter(QObject* parent, int maxDigits) : QObject(parent), max_(maxDigits) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        if (t.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab ||
            key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return false;
        if (t.size() != 1 || !t[0].isDigit() || t[0].unicode() > '9') return true;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit) return true;
        return edit->text().size() - edit->selectedText().size() >= max_;
    }

private:
    int max_;
};

// An empty numeric edit counts 0.
QString numberText(const QLineEdit* e) { return e->text().trimmed().isEmpty() ? QStringLiteral("0") : e->text(); }

// Large grids are filled and reordered with the view detached: every item change would otherwise
// reach the view on its own.
class TDetachedModel {
public:
    TDetachedModel(QTableView* view, QStandardItemModel* model) : view_(view), model_(model) {
        view_->setUpdatesEnabled(false);
        view_->setModel(nullptr);
    }
    ~TDetachedModel() {
        view_->setModel(model_);
        view_->setUpdatesEnabled(true);
    }
    TDetachedModel(const TDetachedModel&) = delete;
    TDetachedModel& operator=(const TDetachedModel&) = delete;

private:
    QTableView* view_;
    QStandardItemModel* model_;
};

void fillGrid(QTableView* view, QStandardItemModel* model, const TPatGridContent& g) {
    {
        const TDetachedModel detached(view, model);
        model->clear();
        model->setColumnCount(static_cast<int>(g.Headers.size()));
        model->setHorizontalHeaderLabels(g.Headers);
        const int rows = g.Rows.empty() ? 1 : static_cast<int>(g.Rows.size());
        model->setRowCount(rows);
        for (int r = 0; r < static_cast<int>(g.Rows.size()); ++r)
            for (int c = 0; c < g.Rows[r].size() && c < g.Headers.size(); ++c) {
                auto* it = new QStandardItem(g.Rows[r][c]);
                it->setEditable(false);
                model->setItem(r, c, it);
            }
    }
    // A column is never narrower than its title (a centred title would lose both ends), nor than its
    // values while they are all short, as dates are (a long description keeps the column's width).
    constexpr int kShortValueWidth = 100;
    for (int c = 0; c < static_cast<int>(g.Widths.size()); ++c) {
        const int values = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c);  // public there
        view->setColumnWidth(c, std::max({g.Widths[c], view->horizontalHeader()->sectionSizeHint(c),
                                          values <= kShortValueWidth ? values : 0}));
    }
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnHidden(c, std::find(g.HiddenColumns.begin(), g.HiddenColumns.end(), c) != g.HiddenColumns.end());
}

int selectedRow(const QTableView* view) {
    const QModelIndex i = view->currentIndex();
    return i.isValid() ? i.row() : 0;
}

int cellNumber(const QStandardItemModel* model, int row, int col) {
    const QStandardItem* it = model->item(row, col);
    if (!it) return -1;
    bool ok = false;
    const int v = it->text().trimmed().toInt(&ok);
    return ok ? v : -1;
}

// Selects the row whose cell in col holds id; false when there is none.
bool selectById(QTableView* view, const QStandardItemModel* model, int col, int id) {
    for (int r = 0; r < model->rowCount(); ++r)
        if (cellNumber(model, r, col) == id) {
            TPatManForm::SelectRow(view, r);
            return true;
        }
    return false;
}

QTableView* makeGrid(QWidget* parent, const char* name, QStandardItemModel*& model) {
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    model = new QStandardItemModel(view);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

QStringList stateTypes() {
    return {Msg(MsgId::PmStateChronic), Msg(MsgId::PmStateAcute), Msg(MsgId::PmStateCheck)};
}

QLineEdit* makeEdit(QWidget* parent, const char* name, bool quotes = true) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (quotes) InstallQuoteFilter(e);
    return e;
}

QPushButton* addButton(QWidget* page, QHBoxLayout* row, const char* name, TIcon icon) {
    auto* btn = new QPushButton(TIcons::Icon(icon), QString(), page);
    btn->setObjectName(QString::fromLatin1(name));
    row->addWidget(btn);
    return btn;
}

QLabel* addLabel(QWidget* parent, const char* name, QWidget* buddy) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}
}  // namespace

TPatManForm::TPatManForm(const QString& appFolder, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), FPatData(std::make_unique<TPatData>()),
      FAppFolder(appFolder) {
    setObjectName(QStringLiteral("PatManForm"));
    SetDesktopFont(this);
    MatchColors = {QColor(0xFF, 0xFF, 0xFF), QColor(0xFE, 0xBC, 0xBE), QColor(0xFE, 0x92, 0x95),
                   QColor(0xFD, 0x55, 0x59), QColor(0xFF, 0x48, 0x4D), QColor(0xFF, 0x00, 0x00)};
    Timer1 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &TPatManForm::Timer1Timer);
    buildWindow();
    MakeObjectViewers();
    FindDialog1 = new TFindTextDialog(this);
    connect(FindDialog1, &TFindTextDialog::FindNext, this, &TPatManForm::FindDialog1Find);
    for (TRichEditBar* b : {StandardToolBar, ToolBar1}) {
        connect(b, &TRichEditBar::FindRequested, this, &TPatManForm::FindTextButtonClick);
        connect(b, &TRichEditBar::Entered, this, &TPatManForm::ClearMatchHighlights);
    }
    resize(809, 557);
    setCaptions();
    SetPersonReadOnly();
    openAtStart();
}

TPatManForm::~TPatManForm() { FPatData->DeleteTempFiles(); }

QString TPatManForm::SettingsFile() const { return fixedName(FAppFolder, QStringLiteral("galv.cfg")); }

void TPatManForm::openAtStart() {
    TWaitCursor wait;
    FPatData->SetAppFolder(FAppFolder);
    const TIniFile ini(SettingsFile());
    DatabaseFileName = ini.ReadString(kSection, QStringLiteral("File name"));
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
                TIniFile w(SettingsFile());
                w.WriteString(kSection, QStringLiteral("File name"), DatabaseFileName);
                w.UpdateFile();
                break;
            } catch (const std::exception&) {
            }
        }
    }
    FPatData->DeleteTempFiles();
    updateDataCommands();
}

bool TPatManForm::StorePatientCase(const QString& fileName, const std::string& bytes) {
    return FPatData->StorePatientCase(fileName, bytes) == TCaseStoreResult::Stored;
}

bool TPatManForm::ShowFromMainWindow() {
    // Without a file there is nothing to protect: the window opens so that one can be chosen.
    if (AccessPending && FPatData->IsOpen()) {
        if (!AskPatientAccess(*FPatData, this)) return false;
        AccessPending = false;
    }
    TWaitCursor wait;
    show();
    raise();
    activateWindow();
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
    const TIcon icons[] = {TIcon::Person, TIcon::Diagnosis, TIcon::Treatment, TIcon::History};
    for (TIcon i : icons) FTabBar->addTab(TIcons::Icon(i), QString());
    FPages->addWidget(buildPatientsTab());
    FPages->addWidget(buildDiagnosisTab());
    FPages->addWidget(buildTreatmentTab());
    FPages->addWidget(buildHistoryTab());
    layout->addWidget(FTabBar);
    layout->addWidget(FPages, 1);
    // The bar has already moved when it reports the change: put it back and let SwitchTab decide.
    connect(FTabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (FFilling || index == FPages->currentIndex()) return;
        {
            const QSignalBlocker block(FTabBar);
            FTabBar->setCurrentIndex(FPages->currentIndex());
        }
        SwitchTab(index);
    });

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

QWidget* TPatManForm::buildPatientsTab() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("PersonSheet"));
    auto* v = new QVBoxLayout(page);
    // Tight spacing: every field and button fits the default 780 pixels.
    v->setContentsMargins(4, 4, 4, 4);
    PatientGrid = makeGrid(page, "PatientGrid", PatientModel);
    PatientGrid->horizontalHeader()->setSortIndicatorShown(true);
    PatientGrid->horizontalHeader()->setSectionsClickable(true);
    connect(PatientGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TPatManForm::PatientGridClickSort);
    connect(PatientGrid, &QTableView::clicked, this, [this] { PatientGridClick(); });
    v->addWidget(PatientGrid, 1);

    auto* fields = new QWidget(page);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    // Basic data.
    // A group of labelled fields, one per row.
    auto group = [&](const char* name, std::initializer_list<std::pair<QWidget*, const char*>> rows) {
        auto* box = new QGroupBox(fields);
        box->setObjectName(QString::fromLatin1(name));
        auto* l = new QGridLayout(box);
        l->setContentsMargins(4, 4, 4, 4);
        l->setSpacing(4);
        int r = 0;
        for (const auto& [w, labelName] : rows) {
            w->setParent(box);
            l->addWidget(addLabel(box, labelName, w), r, 0);
            l->addWidget(w, r++, 1);
        }
        return box;
    };
    NameEdit = makeEdit(fields, "NameEdit");
    SurnameEdit = makeEdit(fields, "SurnameEdit");
    TitleCombo = new QComboBox(fields);
    TitleCombo->setObjectName(QStringLiteral("TitleCombo"));
    TitleCombo->setEditable(true);
    InstallQuoteFilter(TitleCombo->lineEdit());
    RodneDBEdit = makeEdit(fields, "RodneDBEdit");
    UlicaTrvEdit = makeEdit(fields, "UlicaTrvEdit");
    MestoTrvEdit = makeEdit(fields, "MestoTrvEdit");
    PSCTrvDBEdit = makeEdit(fields, "PSCTrvDBEdit");
    CommentEdit = makeEdit(fields, "CommentEdit");
    MobilDBEdit = makeEdit(fields, "MobilDBEdit");
    TelefonDomovEdit = makeEdit(fields, "TelefonDomovEdit");
    TelefonPracaEdit = makeEdit(fields, "TelefonPracaEdit");
    EmailEdit = makeEdit(fields, "EmailEdit");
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
    TimeZoneEdit = makeEdit(birth, "TimeZoneEdit", false);
    TimeZoneEdit->installEventFilter(new TDigitFilter(TimeZoneEdit, 2));
    TimeZoneEdit->setMaximumWidth(40);
    TimeZoneUp = new QToolButton(birth);
    TimeZoneUp->setObjectName(QStringLiteral("TimeZoneUp"));
    TimeZoneUp->setArrowType(Qt::UpArrow);
    TimeZoneDown = new QToolButton(birth);
    TimeZoneDown->setObjectName(QStringLiteral("TimeZoneDown"));
    TimeZoneDown->setArrowType(Qt::DownArrow);
    auto step = [this](int delta) {
        bool ok = false;
        int v = TimeZoneEdit->text().toInt(&ok);
        if (!ok) v = 0;
        TimeZoneEdit->setText(QString::number(std::clamp(v + delta, -24, 24)));
    };
    connect(TimeZoneUp, &QToolButton::clicked, this, [step] { step(1); });
    connect(TimeZoneDown, &QToolButton::clicked, this, [step] { step(-1); });
    PlaceOfBirthEdit = makeEdit(birth, "PlaceOfBirthEdit");
    auto* hoursLabel = new QLabel(birth);
    hoursLabel->setObjectName(QStringLiteral("HoursLabel"));
    bi->addWidget(addLabel(birth, "DateLabel", DateEdit), 0, 0);
    bi->addWidget(DateEdit, 0, 1, 1, 3);
    bi->addWidget(addLabel(birth, "TimeLabel", TimeEdit), 1, 0);
    bi->addWidget(TimeEdit, 1, 1, 1, 3);
    bi->addWidget(addLabel(birth, "TimeZoneLabel", TimeZoneEdit), 2, 0);
    auto* tz = new QHBoxLayout;
    tz->addWidget(TimeZoneEdit);
    tz->addWidget(TimeZoneUp);
    tz->addWidget(TimeZoneDown);
    tz->addWidget(hoursLabel);
    tz->addStretch();
    bi->addLayout(tz, 2, 1, 1, 3);
    bi->addWidget(addLabel(birth, "PlaceLabel", PlaceOfBirthEdit), 3, 0);
    bi->addWidget(PlaceOfBirthEdit, 3, 1, 1, 3);

    auto* place = new QGroupBox(fields);
    place->setObjectName(QStringLiteral("PlaceGroup"));
    auto* p = new QGridLayout(place);
    p->setContentsMargins(4, 4, 4, 4);
    p->setHorizontalSpacing(3);
    auto digits = [&](const char* name, int max) {
        QLineEdit* e = makeEdit(place, name, false);
        e->installEventFilter(new TDigitFilter(e, max));
        e->setMaximumWidth(36);
        return e;
    };
    Longitude1Edit = digits("Longitude1Edit", 3);
    Longitude2Edit = digits("Longitude2Edit", 2);
    Longitude3Edit = digits("Longitude3Edit", 2);
    Latitude1Edit = digits("Latitude1Edit", 2);
    Latitude2Edit = digits("Latitude2Edit", 2);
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
    p->addWidget(latWidget, 3, 6);

    grid->addWidget(basic, 0, 0);
    grid->addWidget(address, 0, 1);
    grid->addWidget(contact, 0, 2);
    grid->addWidget(gender, 1, 0);
    grid->addWidget(birth, 1, 1);
    grid->addWidget(place, 1, 2);
    // The fields scroll rather than force a window wider than the stored size.
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("PersonFields"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(fields);
    v->addWidget(scroll);

    // Commands.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    DiagnosisButton = addButton(page, buttons, "DiagnosisButton", TIcon::Diagnosis);
    DiagnosisButton->setDefault(true);
    SearchButton = addButton(page, buttons, "SearchButton", TIcon::Search);
    NewButton = addButton(page, buttons, "NewButton", TIcon::New);
    ModifyButton = addButton(page, buttons, "ModifyButton", TIcon::Edit);
    DeleteButton = addButton(page, buttons, "DeleteButton", TIcon::Delete);
    SaveButton = addButton(page, buttons, "SaveButton", TIcon::Save);
    CancelButton = addButton(page, buttons, "CancelButton", TIcon::Cancel);
    buttons->addStretch();
    HesloButton = addButton(page, buttons, "HesloButton", TIcon::Key);
    PrintReportButton = addButton(page, buttons, "PrintReportButton", TIcon::Print);
    v->addLayout(buttons);
    connect(DiagnosisButton, &QPushButton::clicked, this, &TPatManForm::DiagnosisButtonClick);
    connect(SearchButton, &QPushButton::clicked, this, [this] {
        ClearMatchHighlights();
        if (Hooks.Search) Hooks.Search();
    });
    connect(NewButton, &QPushButton::clicked, this, &TPatManForm::NewButtonClick);
    connect(ModifyButton, &QPushButton::clicked, this, &TPatManForm::ModifyButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TPatManForm::DeleteButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TPatManForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TPatManForm::CancelButtonClick);
    connect(HesloButton, &QPushButton::clicked, this, [this] {
        SettingsMenu->popup(HesloButton->mapToGlobal(QPoint(0, -130)));
    });
    connect(PrintReportButton, &QPushButton::clicked, this, [this] {
        if (Hooks.PrintReports) Hooks.PrintReports();
    });
    // Enter in a person edit runs the default button, as the dialog-like tab expects.
    for (QLineEdit* e : page->findChildren<QLineEdit*>())
        connect(e, &QLineEdit::returnPressed, this, &TPatManForm::DiagnosisButtonClick);
    return page;
}

namespace {
// Scale edits take digits and the few marks a percentage is typed with; everything else is dropped.
class TScaleKeyFilter : public QObject {
public:
    using QObject::QObject;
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

QWidget* TPatManForm::buildDiagnosisTab() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* v = new QVBoxLayout(page);
    StatesGrid = makeGrid(page, "StatesGrid", StatesModel);
    StatesGrid->setMaximumHeight(140);
    connect(StatesGrid, &QTableView::clicked, this, [this] { StatesGridClick(); });
    v->addWidget(StatesGrid);

    auto* basic = new QGroupBox(page);
    basic->setObjectName(QStringLiteral("StateBasicGroup"));
    auto* row = new QHBoxLayout(basic);
    StateDateEdit = new QDateTimeEdit(basic);
    StateDateEdit->setObjectName(QStringLiteral("StateDateEdit"));
    StateDateEdit->setCalendarPopup(true);
    StateDateEdit->setTimeSpec(Qt::UTC);  // the stored date and time of day, never moved by a clock change
    StateTypeCombo = new QComboBox(basic);
    StateTypeCombo->setObjectName(QStringLiteral("StateTypeCombo"));
    StateDescriptionEdit = makeEdit(basic, "StateDescriptionEdit");
    row->addWidget(addLabel(basic, "StateDateLabel", StateDateEdit));
    row->addWidget(StateDateEdit);
    row->addWidget(addLabel(basic, "StateTypeLabel", StateTypeCombo));
    row->addWidget(StateTypeCombo);
    row->addWidget(addLabel(basic, "StateDescriptionLabel", StateDescriptionEdit));
    row->addWidget(StateDescriptionEdit, 1);
    v->addWidget(basic);

    auto* details = new QGroupBox(page);
    details->setObjectName(QStringLiteral("StateDetailsGroup"));
    auto* dv = new QVBoxLayout(details);
    auto* scales = new QGridLayout;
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
            if (m[0] != '1') marks->addStretch();
        }
        scales->addWidget(caption, 0, 2 * i, 1, 2);
        scales->addWidget(Scales[i], 1, 2 * i);
        scales->addWidget(ScaleEdits[i], 1, 2 * i + 1);
        scales->addLayout(marks, 2, 2 * i);
        // Only the control the user works echoes into the other one.
        connect(Scales[i], &QSlider::valueChanged, this, [this, i](int value) {
            if (Scales[i]->hasFocus() || Scales[i]->isSliderDown()) ScaleEdits[i]->setText(QString::number(value));
        });
        connect(ScaleEdits[i], &QLineEdit::textEdited, this, [this, i] { ScaleEditChange(i); });
        connect(ScaleEdits[i], &QLineEdit::editingFinished, this, [this, i] { ScaleEditExit(i); });
    }
    dv->addLayout(scales);
    StateRichEdit = new QTextEdit(details);
    StandardToolBar = new TRichEditBar(StateRichEdit, TRichEditBar::DiagnosisNames, details);
    dv->addWidget(StandardToolBar);
    auto* objectButtons = new QHBoxLayout;
    objectButtons->setObjectName(QStringLiteral("ObjectButtons"));
    // Image buttons with hints, as the object list's other buttons.
    AddCurrentRepertorizationButton = new QToolButton(details);
    AddCurrentRepertorizationButton->setIcon(TIcons::Icon(TIcon::Case));
    AddCurrentRepertorizationButton->setAutoRaise(true);
    AddCurrentRepertorizationButton->setObjectName(QStringLiteral("AddCurrentRepertorizationButton"));
    connect(AddCurrentRepertorizationButton, &QToolButton::clicked, this,
            &TPatManForm::AddCurrentRepertorizationButtonClick);
    objectButtons->addWidget(AddCurrentRepertorizationButton);
    objectButtons->addStretch();
    StateRichEdit->setObjectName(QStringLiteral("StateRichEdit"));
    connect(StateRichEdit->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!FLoadingText) FStateTextEdited = true;
    });
    dv->addWidget(StateRichEdit, 1);
    dv->addLayout(objectButtons);
    v->addWidget(details, 1);

    auto* buttons = new QHBoxLayout;
    TreatmentButton = addButton(page, buttons, "TreatmentButton", TIcon::Treatment);
    TreatmentButton->setDefault(true);
    SearchDiagnosisButton = addButton(page, buttons, "SearchDiagnosisButton", TIcon::Search);
    NewStateButton = addButton(page, buttons, "NewStateButton", TIcon::New);
    EditStateButton = addButton(page, buttons, "EditStateButton", TIcon::Edit);
    DeleteStateButton = addButton(page, buttons, "DeleteStateButton", TIcon::Delete);
    SaveStateButton = addButton(page, buttons, "SaveStateButton", TIcon::Save);
    CancelStateButton = addButton(page, buttons, "CancelStateButton", TIcon::Cancel);
    buttons->addStretch();
    v->addLayout(buttons);
    connect(TreatmentButton, &QPushButton::clicked, this, &TPatManForm::TreatmentButtonClick);
    connect(SearchDiagnosisButton, &QPushButton::clicked, this, [this] {
        ClearMatchHighlights();
        if (Hooks.Search) Hooks.Search();
    });
    connect(NewStateButton, &QPushButton::clicked, this, &TPatManForm::NewStateButtonClick);
    connect(EditStateButton, &QPushButton::clicked, this, &TPatManForm::EditStateButtonClick);
    connect(DeleteStateButton, &QPushButton::clicked, this, &TPatManForm::DeleteStateButtonClick);
    connect(SaveStateButton, &QPushButton::clicked, this, &TPatManForm::SaveStateButtonClick);
    connect(CancelStateButton, &QPushButton::clicked, this, &TPatManForm::CancelStateButtonClick);
    return page;
}

QWidget* TPatManForm::buildTreatmentTab() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* v = new QVBoxLayout(page);
    TreatmentGrid = makeGrid(page, "TreatmentGrid", TreatmentModel);
    TreatmentGrid->setMaximumHeight(140);
    connect(TreatmentGrid, &QTableView::clicked, this, [this] { TreatmentGridClick(); });
    v->addWidget(TreatmentGrid);

    auto* remedy = new QGroupBox(page);
    remedy->setObjectName(QStringLiteral("RemedyGroup"));
    auto* g = new QGridLayout(remedy);
    TypLiekuComboBox = new QComboBox(remedy);
    TypLiekuComboBox->setObjectName(QStringLiteral("TypLiekuComboBox"));
    NazovLiekuComboBox = new QComboBox(remedy);
    NazovLiekuComboBox->setObjectName(QStringLiteral("NazovLiekuComboBox"));
    TypPotencieComboBox = new QComboBox(remedy);
    TypPotencieComboBox->setObjectName(QStringLiteral("TypPotencieComboBox"));
    TypPotencieComboBox->setEditable(true);
    TypPotencieComboBox->addItems(TPatData::PotencyTypes());
    PotenciaEdit = makeEdit(remedy, "PotenciaEdit");
    DavkovanieEdit = makeEdit(remedy, "DavkovanieEdit");
    ZaciatokLiecbyEdit = new QDateEdit(remedy);
    ZaciatokLiecbyEdit->setObjectName(QStringLiteral("ZaciatokLiecbyEdit"));
    ZaciatokLiecbyEdit->setCalendarPopup(true);
    g->addWidget(addLabel(remedy, "RemedyTypeLabel", TypLiekuComboBox), 0, 0);
    g->addWidget(TypLiekuComboBox, 1, 0);
    g->addWidget(addLabel(remedy, "RemedyNameLabel", NazovLiekuComboBox), 0, 1);
    g->addWidget(NazovLiekuComboBox, 1, 1);
    g->addWidget(addLabel(remedy, "PotencyTypeLabel", TypPotencieComboBox), 0, 2);
    g->addWidget(TypPotencieComboBox, 1, 2);
    g->addWidget(addLabel(remedy, "PotencyLabel", PotenciaEdit), 0, 3);
    g->addWidget(PotenciaEdit, 1, 3);
    g->addWidget(addLabel(remedy, "DosageLabel", DavkovanieEdit), 2, 0);
    g->addWidget(DavkovanieEdit, 3, 0, 1, 2);
    g->addWidget(addLabel(remedy, "TreatmentStartLabel", ZaciatokLiecbyEdit), 2, 2);
    g->addWidget(ZaciatokLiecbyEdit, 3, 2);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(1, 3);
    v->addWidget(remedy);
    connect(TypLiekuComboBox, &QComboBox::activated, this, [this] { TypLiekuComboBoxClick(); });

    auto* notes = new QGroupBox(page);
    notes->setObjectName(QStringLiteral("NotesGroup"));
    auto* nv = new QVBoxLayout(notes);
    TreatmentRichEdit = new QTextEdit(notes);
    ToolBar1 = new TRichEditBar(TreatmentRichEdit, TRichEditBar::TreatmentNames, notes);
    nv->addWidget(ToolBar1);
    TreatmentRichEdit->setObjectName(QStringLiteral("TreatmentRichEdit"));
    connect(TreatmentRichEdit->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!FLoadingText) FTreatmentTextEdited = true;
    });
    nv->addWidget(TreatmentRichEdit);
    v->addWidget(notes, 1);

    auto* buttons = new QHBoxLayout;
    SearchTreatment = addButton(page, buttons, "SearchTreatment", TIcon::Search);
    NewTreatment = addButton(page, buttons, "NewTreatment", TIcon::New);
    EditTreatment = addButton(page, buttons, "EditTreatment", TIcon::Edit);
    DeleteTreatment = addButton(page, buttons, "DeleteTreatment", TIcon::Delete);
    SaveTreatmentButton = addButton(page, buttons, "SaveTreatment", TIcon::Save);
    CancelTreatment = addButton(page, buttons, "CancelTreatment", TIcon::Cancel);
    buttons->addStretch();
    v->addLayout(buttons);
    connect(SearchTreatment, &QPushButton::clicked, this, [this] {
        ClearMatchHighlights();
        if (Hooks.Search) Hooks.Search();
    });
    connect(NewTreatment, &QPushButton::clicked, this, &TPatManForm::NewTreatmentClick);
    connect(EditTreatment, &QPushButton::clicked, this, &TPatManForm::EditTreatmentClick);
    connect(DeleteTreatment, &QPushButton::clicked, this, &TPatManForm::DeleteTreatmentClick);
    connect(SaveTreatmentButton, &QPushButton::clicked, this, &TPatManForm::SaveTreatmentClick);
    connect(CancelTreatment, &QPushButton::clicked, this, &TPatManForm::CancelTreatmentClick);
    return page;
}

QWidget* TPatManForm::buildHistoryTab() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto* v = new QVBoxLayout(page);
    auto* split = new QSplitter(Qt::Vertical, page);
    HistoryTree = new QTreeView(split);
    HistoryTree->setObjectName(QStringLiteral("HistoryTree"));
    HistoryModel = new QStandardItemModel(HistoryTree);
    HistoryTree->setModel(HistoryModel);
    HistoryTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(HistoryTree, &QTreeView::clicked, this, [this] { HistoryTreeClick(); });
    connect(HistoryTree, &QTreeView::doubleClicked, this, [this] { GotoHistoryItem(); });
    HistoryTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(HistoryTree, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint& pos) { HistoryTreeMouseDown(pos); });
    HistoryMenu = new QMenu(this);
    HistoryMenu->setObjectName(QStringLiteral("HistoryMenu"));
    Zobrazidetaily1 = HistoryMenu->addAction(TIcons::Icon(TIcon::Search), QString(), this, &TPatManForm::GotoHistoryItem);
    HistoryMenu->addSeparator();
    Zobrazivetkyinformcie1 = HistoryMenu->addAction(QString(), this, [this] { SetAllHistoryExpanded(true); });
    HistoryMenu->addSeparator();
    Skryvetkyinformcieoliebe1 = HistoryMenu->addAction(QString(), this, [this] { SetAllHistoryExpanded(false); });
    Zobrazidetaily1->setObjectName(QStringLiteral("Zobrazidetaily1"));
    Zobrazivetkyinformcie1->setObjectName(QStringLiteral("Zobrazivetkyinformcie1"));
    Skryvetkyinformcieoliebe1->setObjectName(QStringLiteral("Skryvetkyinformcieoliebe1"));
    auto* pane = new QWidget(split);
    auto* pv = new QVBoxLayout(pane);
    pv->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(pane);
    bar->setObjectName(QStringLiteral("ToolBar2"));
    bar->setIconSize(QSize(16, 16));
    FindHistoryText = bar->addAction(TIcons::Icon(TIcon::Search), QString(), this, &TPatManForm::FindTextButtonClick);
    FindHistoryText->setObjectName(QStringLiteral("FindHistoryText"));
    HistoryText = new QTextEdit(pane);
    HistoryText->setObjectName(QStringLiteral("HistoryText"));
    HistoryText->setReadOnly(true);
    pv->addWidget(bar);
    pv->addWidget(HistoryText, 1);
    v->addWidget(split);
    return page;
}

void TPatManForm::setCaptions() {
    setWindowTitle(Msg(MsgId::PmCaption));
    const MsgId tabs[] = {MsgId::PmTabPatients, MsgId::PmTabDiagnosis, MsgId::PmTabTreatment, MsgId::PmTabHistory};
    for (int i = 0; i < 4; ++i) FTabBar->setTabText(i, Msg(tabs[i]));
    const std::pair<QAction*, MsgId> items[] = {
        {Nastaveniehesla1, MsgId::PmMenuPassword}, {Exportdajovdosboru1, MsgId::PmMenuExport},
        {Importdajovzosboru1, MsgId::PmMenuImport}, {Uloidatabzuako1, MsgId::PmMenuCreateDb},
        {Otvoridatabzu1, MsgId::PmMenuOpenDb}, {Otvrapospusten1, MsgId::PmMenuOpenAtStart}};
    for (const auto& [a, m] : items) a->setText(Msg(m));
    const std::pair<QPushButton*, MsgId> buttons[] = {
        {DiagnosisButton, MsgId::PmDiagnosisButton}, {SearchButton, MsgId::PmSearchButton},
        {NewButton, MsgId::PmNewButton}, {ModifyButton, MsgId::PmModifyButton}, {DeleteButton, MsgId::PmDeleteButton},
        {SaveButton, MsgId::PmSaveButton}, {CancelButton, MsgId::PmCancelButton}, {HesloButton, MsgId::PmToolsButton},
        {PrintReportButton, MsgId::PmPrintButton}, {TreatmentButton, MsgId::PmTreatmentButton},
        {SearchDiagnosisButton, MsgId::PmSearchButton}, {NewStateButton, MsgId::PmNewButton},
        {EditStateButton, MsgId::PmModifyButton}, {DeleteStateButton, MsgId::PmDeleteButton},
        {SaveStateButton, MsgId::PmSaveButton}, {CancelStateButton, MsgId::PmCancelButton},
        {SearchTreatment, MsgId::PmSearchButton}, {NewTreatment, MsgId::PmNewButton},
        {EditTreatment, MsgId::PmModifyButton}, {DeleteTreatment, MsgId::PmDeleteButton},
        {SaveTreatmentButton, MsgId::PmSaveButton}, {CancelTreatment, MsgId::PmCancelButton}};
    for (const auto& [b, m] : buttons) {
        b->setText(Msg(m));
        // As narrow as the icon and text need (the style would widen short captions to 80 pixels).
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))) +
                           b->iconSize().width() + 16);
    }
    const std::pair<const char*, MsgId> labels[] = {
        {"NameLabel", MsgId::PmName}, {"SurnameLabel", MsgId::PmSurname}, {"TitleLabel", MsgId::PmTitle},
        {"BirthNumberLabel", MsgId::PmBirthNumber}, {"StreetLabel", MsgId::PmStreet}, {"CityLabel", MsgId::PmCity},
        {"ZipLabel", MsgId::PmZip}, {"CommentLabel", MsgId::PmComment}, {"MobileLabel", MsgId::PmMobile},
        {"PhoneHomeLabel", MsgId::PmPhoneHome}, {"PhoneWorkLabel", MsgId::PmPhoneWork}, {"EmailLabel", MsgId::PmEmail},
        {"DateLabel", MsgId::PmBirthDate}, {"TimeLabel", MsgId::PmBirthTime}, {"TimeZoneLabel", MsgId::PmTimeZone},
        {"HoursLabel", MsgId::PmHours}, {"PlaceLabel", MsgId::PmPlaceOfBirth}, {"LongitudeLabel", MsgId::PmLongitude},
        {"LatitudeLabel", MsgId::PmLatitude}, {"LongDegLabel", MsgId::PmDegrees}, {"LatDegLabel", MsgId::PmDegrees},
        {"LongMinLabel", MsgId::PmMinutes}, {"LatMinLabel", MsgId::PmMinutes}, {"LongSecLabel", MsgId::PmSeconds},
        {"StateDateLabel", MsgId::PmStateDate}, {"StateTypeLabel", MsgId::PmStateType},
        {"StateDescriptionLabel", MsgId::PmStateDescription}, {"AwakeningLabel", MsgId::PmScaleAwakening},
        {"MindLabel", MsgId::PmScaleMind}, {"EmotionsLabel", MsgId::PmScaleEmotions},
        {"EnergyLabel", MsgId::PmScaleEnergy}, {"BodyLabel", MsgId::PmScaleBody},
        {"RemedyTypeLabel", MsgId::PmRemedyType}, {"RemedyNameLabel", MsgId::PmRemedyName},
        {"PotencyTypeLabel", MsgId::PmPotencyType}, {"PotencyLabel", MsgId::PmPotency},
        {"DosageLabel", MsgId::PmDosage}, {"TreatmentStartLabel", MsgId::PmTreatmentStart}};
    for (const auto& [n, m] : labels)
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(n))) l->setText(Msg(m));
    const std::pair<const char*, MsgId> groups[] = {{"BasicGroup", MsgId::PmGroupBasic},
                                                    {"AddressGroup", MsgId::PmGroupAddress},
                                                    {"ContactGroup", MsgId::PmGroupContact},
                                                    {"PohlavieRadio", MsgId::PmGroupGender},
                                                    {"BirthGroup", MsgId::PmGroupBirth},
                                                    {"StateBasicGroup", MsgId::PmGroupBasic},
                                                    {"StateDetailsGroup", MsgId::PmGroupDetails},
                                                    {"RemedyGroup", MsgId::PmGroupRemedy},
                                                    {"NotesGroup", MsgId::PmGroupNotes}};
    for (const auto& [n, m] : groups)
        if (auto* g = findChild<QGroupBox*>(QString::fromLatin1(n))) g->setTitle(Msg(m));
    ManRadio->setText(Msg(MsgId::PatGender0));
    WomanRadio->setText(Msg(MsgId::PatGender1));
    EastButton->setText(Msg(MsgId::PmEast));
    WestButton->setText(Msg(MsgId::PmWest));
    NorthButton->setText(Msg(MsgId::PmNorth));
    SouthButton->setText(Msg(MsgId::PmSouth));
    const QString current = TitleCombo->currentText();
    TitleCombo->clear();
    for (MsgId t : {MsgId::PmTitle1, MsgId::PmTitle2, MsgId::PmTitle3, MsgId::PmTitle4, MsgId::PmTitle5, MsgId::PmTitle6})
        TitleCombo->addItem(Msg(t));
    TitleCombo->setCurrentIndex(-1);
    TitleCombo->setEditText(current);
    const int type = StateTypeCombo->currentIndex();
    StateTypeCombo->clear();
    StateTypeCombo->addItems(stateTypes());
    StateTypeCombo->setCurrentIndex(std::max(type, 0));
    if (PlaceOfBirthEdit->text().isEmpty()) PlaceOfBirthEdit->setText(Msg(MsgId::PmPlaceUnknown));
    StandardToolBar->SetCaptions();
    ToolBar1->SetCaptions();
    AddCurrentRepertorizationButton->setToolTip(Msg(MsgId::PmHintAddRepertorization));
    Zobrazidetaily1->setText(Msg(MsgId::PmHistShowDetails));
    Zobrazivetkyinformcie1->setText(Msg(MsgId::PmHistExpandAll));
    Skryvetkyinformcieoliebe1->setText(Msg(MsgId::PmHistCollapseAll));
    FindHistoryText->setText(Msg(MsgId::PmHintFindHistory));
    FindHistoryText->setToolTip(Msg(MsgId::PmHintFindHistory));
    FindDialog1->setWindowTitle(Msg(MsgId::PmFindCaption));
}

// ---------------------------------------------------------------- showing and settings

void TPatManForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TPatManForm::FormShow() {
    setCaptions();
    // The person fields keep their full height; the grid above takes what is left.
    if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("PersonFields")))
        scroll->setMinimumHeight(scroll->widget()->sizeHint().height() + 20);
    if (FPatData->IsOpen()) PageControl1Change();
    if (FirstShow) {
        FirstShow = false;
        try {
            if (FPatData->IsOpen()) FPatData->FixEmptyNames();
        } catch (const std::exception& e) {
            Prompt().Error(QString::fromUtf8(e.what()));
        }
        ReadWindowSettings();
        const int remembered = TIniFile(SettingsFile()).ReadInteger(kSection, QStringLiteral("Selected patient ID"), -1);
        if (ActiveTab() == PatientsTab && remembered >= 0) selectById(PatientGrid, PatientModel, 0, remembered);
    }
    if (!FPatData->IsOpen()) return;
    switch (ActiveTab()) {
        case PatientsTab: PatientGridClick(); break;
        case DiagnosisTab: StatesGridClick(); break;
        case TreatmentTab: TreatmentGridClick(); break;
        default: break;
    }
    UpdateCaption();
}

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
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(r)) visible = true;
    if (r.width() < 100 || r.height() < 100 || r.width() > 20000 || r.height() > 20000 ||
        (!visible && !QGuiApplication::screens().isEmpty()))
        r = QRect(kDefaultLeft, kDefaultTop, kDefaultWidth, kDefaultHeight);
    move(r.topLeft());
    resize(r.size());
}

void TPatManForm::WriteWindowSettings() {
    TIniFile ini(SettingsFile());
    const QRect normal = isMaximized() ? normalGeometry() : QRect(pos(), size());
    ini.WriteInteger(kSection, QStringLiteral("Left"), normal.x());
    ini.WriteInteger(kSection, QStringLiteral("Width"), normal.width());
    ini.WriteInteger(kSection, QStringLiteral("Top"), normal.y());
    ini.WriteInteger(kSection, QStringLiteral("Height"), normal.height());
    if (ini.ReadInteger(kSection, QStringLiteral("DB Size"), -1) == -1) {
        const QFileInfo db(fixedName(FAppFolder, QStringLiteral("patdata.db3")));
        if (db.exists()) ini.WriteInteger(kSection, QStringLiteral("DB Size"), static_cast<int>(db.size()));
    }
    ini.WriteBool(kSection, QStringLiteral("Maximized"), isMaximized());
    ini.WriteInteger(kSection, QStringLiteral("Selected patient ID"), GetSelectedPersonId());
    ini.UpdateFile();
}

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
    ClearMatchHighlights();
    event->accept();  // hidden, not destroyed: the window keeps its state for the run
}

// ---------------------------------------------------------------- tabs and the guard

int TPatManForm::ActiveTab() const { return FPages->currentIndex(); }

void TPatManForm::setTab(int tab) {
    FFilling = true;
    FTabBar->setCurrentIndex(tab);
    FPages->setCurrentIndex(tab);
    FFilling = false;
}

bool TPatManForm::SwitchTab(int tab) {
    if (!PageControl1Changing()) return false;
    setTab(tab);
    PageControl1Change();
    return true;
}

bool TPatManForm::PageControl1Changing() {
    if (!PersonEditMode && !StateEditMode && !TreatmentEditMode) return true;
    switch (Prompt().Ask(TPromptKind::Warning, Msg(MsgId::PmAskSaveEdits), TPromptButtons::YesNoCancel)) {
        case TPromptAnswer::Yes:
            if (PersonEditMode && SurnameEdit->text().isEmpty()) {
                Prompt().Error(Msg(MsgId::PmSurnameRequired));
                setTab(PatientsTab);
                return false;
            }
            // A refused save keeps the edit: the switch would lose it.
            if (PersonEditMode) {
                if (SaveButton->isVisible()) SaveButton->setFocus();
                SaveButtonClick();
                if (PersonEditMode) return false;
            }
            if (StateEditMode) {
                SaveStateButtonClick();
                if (StateEditMode) return false;
            }
            if (TreatmentEditMode) {
                SaveTreatmentClick();
                if (TreatmentEditMode) return false;
            }
            return true;
        case TPromptAnswer::No:
            if (PersonEditMode) {
                if (CancelButton->isVisible()) CancelButton->setFocus();
                CancelButtonClick();
            }
            if (StateEditMode) CancelStateButtonClick();
            if (TreatmentEditMode) CancelTreatmentClick();
            return true;
        default:
            return false;
    }
}

bool TPatManForm::requireSelection(int id, MsgId message, int fallbackTab) {
    if (id >= 0) return true;
    Prompt().Error(Msg(message));
    setTab(fallbackTab);
    PageControl1Change();
    return false;
}

void TPatManForm::PageControl1Change() {
    ClearMatchHighlights();
    FindDialog1->hide();
    if (!FPatData->IsOpen()) return;
    switch (ActiveTab()) {
        case PatientsTab: {
            // The row stays where it was before the refill, and the fields show the person in it.
            const int row = selectedRow(PatientGrid);
            refillPersonGrid();
            if (PatientModel->rowCount() > 1 && row > 0 && row < PatientModel->rowCount()) SelectRow(PatientGrid, row);
            ShowSelectedPerson();
            UpdatePersonButtons();
            break;
        }
        case DiagnosisTab:
            if (!requireSelection(GetSelectedPersonId(), MsgId::PmNoPerson, PatientsTab)) return;
            refillStatesGrid();
            if (StatesModel->rowCount() > 1) SelectRow(StatesGrid, StatesModel->rowCount() - 1);
            StatesGridClick();
            UpdateStateButtons();
            break;
        case TreatmentTab:
            if (!requireSelection(GetSelectedPersonId(), MsgId::PmNoPerson, PatientsTab)) return;
            if (!requireSelection(GetSelectedStateId(), MsgId::PmNoDiagnosis, DiagnosisTab)) return;
            refillTreatmentGrid();
            if (TreatmentModel->rowCount() > 1) SelectRow(TreatmentGrid, TreatmentModel->rowCount() - 1);
            TreatmentGridClick();
            UpdateTreatmentButtons();
            break;
        case HistoryTab:
            if (!requireSelection(GetSelectedPersonId(), MsgId::PmNoPerson, PatientsTab)) return;
            FillHistory();
            break;
    }
}

// ---------------------------------------------------------------- patients tab

void TPatManForm::SelectRow(QTableView* view, int row) {
    if (row < 0 || row >= view->model()->rowCount()) return;
    view->selectRow(row);
    // The current cell in a shown column: a hidden one would scroll the grid sideways.
    int col = view->currentIndex().isValid() ? view->currentIndex().column() : 1;
    for (int c = 0; view->isColumnHidden(col) && c < view->model()->columnCount(); ++c) col = c;
    view->setCurrentIndex(view->model()->index(row, col));
    view->selectRow(row);
}

int TPatManForm::GetSelectedPersonId() const { return cellNumber(PatientModel, selectedRow(PatientGrid), 0); }

void TPatManForm::refillPersonGrid() {
    fillGrid(PatientGrid, PatientModel, FPatData->FillPersonGrid());
    SelectRow(PatientGrid, 0);
}

void TPatManForm::PatientGridClick() {
    HistoryStateId = HistoryTreatmentId = -1;
    if (PersonEditMode || !FPatData->IsOpen()) return;
    ClearMatchHighlights();
    ClearPersonFields();
    ShowSelectedPerson();
    UpdateCaption();
    refillStatesGrid();
    SelectRow(StatesGrid, 0);
    refillTreatmentGrid();
    SelectRow(TreatmentGrid, 0);
    ShowStateFields(TPatData::ClearStateFields());
    TTreatmentFields noTreatment;
    noTreatment.Start = QDateTime::currentDateTime();
    ShowTreatmentFields(noTreatment);
}

void TPatManForm::ClearPersonFields() {
    const TPersonFields cleared = TPatData::ClearPersonFields();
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
    FShownNorth = true;
    FShownWest = false;
    NorthButton->setChecked(true);
    EastButton->setChecked(true);
}

void TPatManForm::ShowSelectedPerson() {
    const int id = GetSelectedPersonId();
    if (id < 0) return;
    const TPersonFields f = FPatData->ShowPerson(id);
    if (!f.Found) return;
    FShownGender = f.Person.Gender;
    FShownNorth = f.North;
    FShownWest = f.West;
    const TPersonRec& p = f.Person;
    NameEdit->setText(p.Name);
    SurnameEdit->setText(p.Surname);
    const int t = TitleCombo->findText(p.TitleFront);
    TitleCombo->setCurrentIndex(t);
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

void TPatManForm::SetPersonReadOnly() {
    const bool ro = !PersonEditMode;
    for (QLineEdit* e : {NameEdit, SurnameEdit, RodneDBEdit, UlicaTrvEdit, MestoTrvEdit, PSCTrvDBEdit, CommentEdit,
                         MobilDBEdit, TelefonDomovEdit, TelefonPracaEdit, EmailEdit, PlaceOfBirthEdit, TimeZoneEdit,
                         Longitude1Edit, Longitude2Edit, Longitude3Edit, Latitude1Edit, Latitude2Edit})
        e->setReadOnly(ro);
    TimeZoneUp->setEnabled(!ro);
    TimeZoneDown->setEnabled(!ro);
    DateEdit->setEnabled(!ro);
    TimeEdit->setEnabled(!ro);
}

void TPatManForm::updateDataCommands() {
    const bool open = FPatData->IsOpen();
    const bool editing = PersonEditMode || StateEditMode || TreatmentEditMode;
    for (QPushButton* b : {DiagnosisButton, SearchButton, NewButton, ModifyButton, DeleteButton, PrintReportButton,
                           NewStateButton, EditStateButton, DeleteStateButton, NewTreatment, EditTreatment,
                           DeleteTreatment, SearchDiagnosisButton, SearchTreatment})
        if (!open) b->setEnabled(false);
    Nastaveniehesla1->setEnabled(open);
    Otvrapospusten1->setEnabled(open);
    Exportdajovdosboru1->setEnabled(open && !editing && bool(Hooks.Export));
    Importdajovzosboru1->setEnabled(open && !editing && bool(Hooks.Import));
    FTabBar->setEnabled(open);
}

void TPatManForm::UpdateHookCommands() {
    SearchButton->setEnabled(FPatData->IsOpen() && bool(Hooks.Search));
    PrintReportButton->setEnabled(FPatData->IsOpen() && bool(Hooks.PrintReports));
    updateDataCommands();
}

void TPatManForm::UpdatePersonButtons() {
    NewButton->setEnabled(true);
    const bool any = cellNumber(PatientModel, 0, 0) >= 0;
    ModifyButton->setEnabled(any);
    DeleteButton->setEnabled(any);
    DiagnosisButton->setEnabled(true);
    if (!PersonEditMode) {
        SaveButton->setEnabled(false);
        CancelButton->setEnabled(false);
    }
    SearchButton->setEnabled(bool(Hooks.Search));
    PrintReportButton->setEnabled(bool(Hooks.PrintReports));
    updateDataCommands();
}

QString TPatManForm::GetTitleText() const { return TitleCombo->currentText(); }

void TPatManForm::UpdateCaption() {
    QString caption = Msg(MsgId::PmCaption);
    const QString name = NameEdit->text(), surname = SurnameEdit->text();
    if (!name.isEmpty() || !surname.isEmpty()) {
        const QString who = name.isEmpty() ? surname : name + QLatin1Char(' ') + surname;
        caption += QStringLiteral(" - ") + TPatData::FormatAddress(who, RodneDBEdit->text(), {}, {});
    }
    setWindowTitle(caption);
}

void TPatManForm::NewButtonClick() {
    ClearMatchHighlights();
    ClearPersonFields();
    CurrentPersonId = -1;
    NewButton->setEnabled(false);
    ModifyButton->setEnabled(false);
    DeleteButton->setEnabled(false);
    SaveButton->setEnabled(true);
    CancelButton->setEnabled(true);
    PersonEditMode = true;
    updateDataCommands();
    SetPersonReadOnly();
    NameEdit->setFocus();
}

void TPatManForm::ModifyButtonClick() {
    ClearMatchHighlights();
    const int id = GetSelectedPersonId();
    if (id < 0) return;
    NewButton->setEnabled(false);
    ModifyButton->setEnabled(false);
    DeleteButton->setEnabled(false);
    SaveButton->setEnabled(true);
    CancelButton->setEnabled(true);
    CurrentPersonId = id;
    PersonEditMode = true;
    updateDataCommands();
    SetPersonReadOnly();
    NameEdit->setFocus();
}

bool TPatManForm::SavePerson() {
    TWaitCursor wait;
    TPersonRec p;
    p.Name = NameEdit->text();
    p.Surname = SurnameEdit->text();
    p.Gender = WomanRadio->isChecked() ? 1 : 0;
    p.PlaceOfBirth = PlaceOfBirthEdit->text();
    p.BirthTime = QDateTime(DateEdit->date(), TimeEdit->time());
    p.BirthDate = QDateTime(DateEdit->date(), QTime(0, 0));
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
    int saved = CurrentPersonId;
    try {
        p.TimeZone = TPatData::ToInt(numberText(TimeZoneEdit));
        p.Longitude = TPatData::EncodeCoordinate(numberText(Longitude1Edit), numberText(Longitude2Edit),
                                                 !EastButton->isChecked(), numberText(Longitude3Edit));
        p.Latitude = TPatData::EncodeLatitude(numberText(Latitude1Edit), numberText(Latitude2Edit),
                                              !NorthButton->isChecked());
        if (CurrentPersonId == -1)
            saved = FPatData->InsertPerson(p);
        else
            FPatData->UpdatePerson(CurrentPersonId, p);
    } catch (const std::exception& e) {
        // The store wrote nothing; the input stays for another try.
        Prompt().Error(QString::fromUtf8(e.what()));
        return false;
    }
    PersonEditMode = false;
    refillPersonGrid();
    selectById(PatientGrid, PatientModel, 0, saved);
    ShowSelectedPerson();
    NewButton->setEnabled(true);
    SaveButton->setEnabled(false);
    CancelButton->setEnabled(false);
    UpdatePersonButtons();
    return true;
}

void TPatManForm::SaveButtonClick() {
    ClearMatchHighlights();
    if (SurnameEdit->text().isEmpty()) {
        Prompt().Error(Msg(MsgId::PmSurnameRequired));
        return;
    }
    if (!SavePerson()) return;
    CurrentPersonId = -1;
    SetPersonReadOnly();
    PatientGridClick();
}

void TPatManForm::CancelButtonClick() {
    ClearMatchHighlights();
    ShowSelectedPerson();
    SaveButton->setEnabled(false);
    CancelButton->setEnabled(false);
    NewButton->setEnabled(true);
    CurrentPersonId = -1;
    PersonEditMode = false;
    UpdatePersonButtons();
    SetPersonReadOnly();
    PatientGridClick();
}

void TPatManForm::DeleteButtonClick() {
    ClearMatchHighlights();
    const QString question = Msg(MsgId::PmAskDeletePerson) + NameEdit->text() + QLatin1Char(' ') +
                             SurnameEdit->text() + Msg(MsgId::PmAskDeleteEnd);
    if (Prompt().Ask(TPromptKind::Warning, question, TPromptButtons::YesNo) != TPromptAnswer::Yes) return;
    {
        TWaitCursor wait;
        const int row = selectedRow(PatientGrid);
        const int id = GetSelectedPersonId();
        if (id >= 0) {
            FPatData->DeletePerson(id);
            refillPersonGrid();
            SelectRow(PatientGrid, std::min(row, PatientModel->rowCount() - 1));
        }
        refillStatesGrid();
        ClearPersonFields();
        UpdatePersonButtons();
        ShowSelectedPerson();
    }
    PatientGridClick();
}

void TPatManForm::DiagnosisButtonClick() {
    ClearMatchHighlights();
    SwitchTab(DiagnosisTab);
}

void TPatManForm::PatientGridClickSort(int column) {
    SortKeyId = GetSelectedPersonId();
    QHeaderView* header = PatientGrid->horizontalHeader();
    const bool descending =
        header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder &&
        PatientGrid->property("sorted").toInt() == column + 1;
    header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    PatientGrid->setProperty("sorted", column + 1);
    {
        std::vector<bool> hidden;
        for (int c = 0; c < PatientModel->columnCount(); ++c) hidden.push_back(PatientGrid->isColumnHidden(c));
        std::vector<int> widths;
        for (int c = 0; c < PatientModel->columnCount(); ++c) widths.push_back(PatientGrid->columnWidth(c));
        {
            // The sorter orders a copy of the texts (with each row's old place in an extra column);
            // the items then take their new texts in place. Moving the item objects themselves cost
            // a persistent-index update for every cell.
            const TDetachedModel detached(PatientGrid, PatientModel);
            const int rows = PatientModel->rowCount(), cols = PatientModel->columnCount();
            TStringMatrix matrix(cols + 1, rows);
            std::vector<QStringList> texts(rows);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    const QStandardItem* it = PatientModel->item(r, c);
                    texts[r] << (it ? it->text() : QString());
                    matrix.SetCells(c, r, cp1250::fromUnicode(texts[r].back()));
                }
            for (int r = 0; r < rows; ++r) matrix.SetCells(cols, r, std::to_string(r));
            TSortAStringGrid sorter;
            sorter.GridToSort = &matrix;
            sorter.StartIndex = 0;
            sorter.EndIndex = rows - 1;
            sorter.SortIndex = column;
            sorter.SortDirection = descending ? SortDirType::Descending : SortDirType::Ascending;
            sorter.Sort();
            // Nothing shows the model meanwhile: the view reads it anew when it is attached again.
            const QSignalBlocker quiet(PatientModel);
            for (int r = 0; r < rows; ++r) {
                const QStringList& from = texts[std::stoi(matrix.Cells(cols, r))];
                for (int c = 0; c < cols; ++c)
                    if (QStandardItem* it = PatientModel->item(r, c)) {
                        if (it->text() != from[c]) it->setText(from[c]);
                    } else if (!from[c].isEmpty()) {
                        auto* item = new QStandardItem(from[c]);
                        item->setEditable(false);
                        PatientModel->setItem(r, c, item);
                    }
            }
        }
        for (int c = 0; c < static_cast<int>(hidden.size()); ++c) {
            PatientGrid->setColumnHidden(c, hidden[c]);
            PatientGrid->setColumnWidth(c, widths[c]);
        }
    }
    selectById(PatientGrid, PatientModel, 0, SortKeyId);
    PatientGridClick();
}

// ---------------------------------------------------------------- diagnosis, treatment, history (browsing)

int TPatManForm::GetSelectedStateId() const { return cellNumber(StatesModel, selectedRow(StatesGrid), 0); }
int TPatManForm::GetSelectedTreatmentId() const {
    return cellNumber(TreatmentModel, selectedRow(TreatmentGrid), 1);
}

void TPatManForm::refillStatesGrid() {
    fillGrid(StatesGrid, StatesModel, FPatData->FillStatesGrid(GetSelectedPersonId()));
    SelectRow(StatesGrid, 0);
}

void TPatManForm::refillTreatmentGrid() {
    fillGrid(TreatmentGrid, TreatmentModel, FPatData->FillTreatmentGrid(GetSelectedStateId()));
    SelectRow(TreatmentGrid, 0);
}

namespace {
TRichText editedRtf(const QTextEdit* edit, const std::string& shown, bool edited) {
    if (!edited) return TRichText::FromRtf(shown);
    if (edit->document()->isEmpty()) return {};
    return TRichText::FromRtf(SaveRtf(*edit->document()));
}

void enableAll(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* w : widgets)
        if (w) w->setEnabled(enabled);
}
}  // namespace

void TPatManForm::showRtf(QTextEdit* edit, const std::string& rtf, std::string& shown, bool& edited) {
    FLoadingText = true;
    shown = rtf;
    if (rtf.empty())
        edit->clear();
    else
        LoadRtf(*edit->document(), rtf);
    edit->document()->setModified(false);
    // Undo never brings back the record shown before.
    edit->document()->clearUndoRedoStacks();
    FLoadingText = false;
    edited = false;
}

void TPatManForm::ShowStateFields(const TStateFields& f) {
    StateDateEdit->setDateTime(f.State.Date.isValid() ? f.State.Date : QDateTime::currentDateTime());
    StateTypeCombo->setCurrentIndex(f.TypeIndex);
    StateDescriptionEdit->setText(f.State.Comment);
    const int values[] = {f.State.Scales.Awakening, f.State.Scales.Mind, f.State.Scales.Emotions,
                          f.State.Scales.Energy, f.State.Scales.Body};
    for (int i = 0; i < 5; ++i) {
        Scales[i]->setValue(values[i]);
        ScaleEdits[i]->setText(QString::number(values[i]));
    }
    showRtf(StateRichEdit, f.HasRtf ? f.Rtf : std::string(), FStateRtf, FStateTextEdited);
    StateObjectList = f.Objects;
    stateObjectsChanged();
}

void TPatManForm::StatesGridClick() {
    if (StateEditMode) return;
    const int id = GetSelectedStateId();
    ShowStateFields(id < 0 ? TPatData::ClearStateFields()
                           : FPatData->ShowState(GetSelectedPersonId(), QString::number(id), stateTypes()));
    SetStateReadOnly();
}

QString TPatManForm::GetStateTypeText() const {
    const int i = StateTypeCombo->currentIndex();
    return i >= 0 ? StateTypeCombo->itemText(i) : StateTypeCombo->currentText();
}

void TPatManForm::UpdateStateButtons() {
    NewStateButton->setEnabled(true);
    const bool any = cellNumber(StatesModel, 0, 0) >= 0;
    EditStateButton->setEnabled(any);
    DeleteStateButton->setEnabled(any);
    SearchDiagnosisButton->setEnabled(bool(Hooks.Search));
    if (!StateEditMode) enableAll({SaveStateButton, CancelStateButton}, false);
    updateDataCommands();
}

void TPatManForm::SetStateReadOnly() {
    const bool ro = !StateEditMode;
    StateDescriptionEdit->setReadOnly(ro);
    for (QLineEdit* e : ScaleEdits) e->setReadOnly(ro);
    StateRichEdit->setReadOnly(ro);
    StandardToolBar->SetEditMode(!ro);
    AddCurrentRepertorizationButton->setEnabled(!ro);
    for (QSlider* t : Scales) t->setEnabled(!ro);
    enableAll({StateDateEdit, StateTypeCombo}, !ro);
    stateObjectsChanged();
}

void TPatManForm::ScaleEditChange(int scale) {
    bool ok = false;
    const int v = ScaleEdits[scale]->text().toInt(&ok);
    Scales[scale]->setValue(ok ? v : 0);
}

void TPatManForm::ScaleEditExit(int scale) {
    QLineEdit* e = ScaleEdits[scale];
    if (e->text().isEmpty()) return;
    bool ok = false;
    const int v = e->text().toInt(&ok);
    if (!ok)
        e->setText(QStringLiteral("0"));
    else if (v > 100)
        e->setText(QStringLiteral("100"));
}

void TPatManForm::NewStateButtonClick() {
    ClearMatchHighlights();
    TStateFields f = TPatData::ClearStateFields();
    try {
        TStateScales latest;
        if (FPatData->LoadStateScales(GetSelectedPersonId(), QString(), true, latest)) f.State.Scales = latest;
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
    ShowStateFields(f);
    enableAll({CancelStateButton, SaveStateButton}, true);
    enableAll({DeleteStateButton, NewStateButton, EditStateButton}, false);
    CurrentStateId = -1;
    StateEditMode = true;
    updateDataCommands();
    SetStateReadOnly();
    StateDescriptionEdit->setFocus();
    if (GetAskInsertRepertorization()) return;
    TSaveRepertorizationForm question(this);
    if (RunRepertorizationQuestion)
        RunRepertorizationQuestion(question);
    else if (!dynamic_cast<TScriptedPrompt*>(&Prompt()))  // tools and tests: nobody to answer, as with Esc
        question.exec();
    if (question.Answer == TSaveRepertorizationForm::AnswerCancel) return;
    SetAskInsertRepertorization(question.CheckBox1->isChecked());
    if (question.Answer == TSaveRepertorizationForm::AnswerYes) AttachCurrentRepertorization();
}

bool TPatManForm::GetAskInsertRepertorization() const {
    return TIniFile(SettingsFile()).ReadBool(kSection, QStringLiteral("Ask"), false);
}

void TPatManForm::SetAskInsertRepertorization(bool value) {
    TIniFile ini(SettingsFile());
    ini.WriteBool(kSection, QStringLiteral("Ask"), value);
    ini.UpdateFile();
}

bool TPatManForm::AttachCurrentRepertorization() {
    TObjectNodeRec entry;
    try {
        TWaitCursor wait;
        if (!MakeRepertorizationEntry(*FPatData, Hooks.CaseFileName ? Hooks.CaseFileName() : QString(),
                                      Hooks.SaveCaseCopy, entry))
            return false;
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
        return false;
    }
    StateObjectList.push_back(entry);
    stateObjectsChanged();
    return true;
}

void TPatManForm::AddCurrentRepertorizationButtonClick() {
    if (StateEditMode) AttachCurrentRepertorization();
}

void TPatManForm::EditStateButtonClick() {
    ClearMatchHighlights();
    const int id = GetSelectedStateId();
    if (id < 0) return;
    enableAll({CancelStateButton, SaveStateButton}, true);
    enableAll({DeleteStateButton, NewStateButton, EditStateButton}, false);
    CurrentStateId = id;
    StateEditMode = true;
    updateDataCommands();
    SetStateReadOnly();
    StateDescriptionEdit->setFocus();
}

bool TPatManForm::SaveState() {
    TWaitCursor wait;
    TStateRec s;
    s.Date = StateDateEdit->dateTime();
    s.Type = GetStateTypeText();
    s.Comment = StateDescriptionEdit->text();
    s.Scales.Awakening = Scales[0]->value();
    s.Scales.Mind = Scales[1]->value();
    s.Scales.Emotions = Scales[2]->value();
    s.Scales.Energy = Scales[3]->value();
    s.Scales.Body = Scales[4]->value();
    int saved = CurrentStateId;
    try {
        const TRichText text = editedRtf(StateRichEdit, FStateRtf, FStateTextEdited);
        // The store writes the diagnosis, its text and StateObjectList in one transaction.
        if (CurrentStateId == -1)
            saved = FPatData->InsertState(GetSelectedPersonId(), s, text, StateObjectList);
        else
            FPatData->UpdateState(CurrentStateId, s, text, StateObjectList);
    } catch (const std::exception& e) {
        // Nothing was written; the input stays for another try.
        Prompt().Error(QString::fromUtf8(e.what()));
        return false;
    }
    StateEditMode = false;
    CurrentStateId = -1;
    refillStatesGrid();
    selectById(StatesGrid, StatesModel, 0, saved);
    StatesGridClick();
    enableAll({SaveStateButton, CancelStateButton}, false);
    UpdateStateButtons();
    return true;
}

void TPatManForm::SaveStateButtonClick() {
    ClearMatchHighlights();
    SaveState();
}

void TPatManForm::CancelStateButtonClick() {
    ClearMatchHighlights();
    enableAll({SaveStateButton, CancelStateButton}, false);
    CurrentStateId = -1;
    StateEditMode = false;
    StatesGridClick();
    UpdateStateButtons();
}

void TPatManForm::DeleteStateButtonClick() {
    ClearMatchHighlights();
    const int id = GetSelectedStateId();
    if (id < 0) return;
    const QString question = Msg(MsgId::PmAskDeleteState) +
                             QLocale().toString(StateDateEdit->date(), QLocale::ShortFormat) +
                             Msg(MsgId::PmAskDeleteEnd);
    if (Prompt().Ask(TPromptKind::Warning, question, TPromptButtons::YesNo) != TPromptAnswer::Yes) return;
    TWaitCursor wait;
    const int row = selectedRow(StatesGrid);
    try {
        // The treatments and the diagnosis go together or not at all.
        TPatData::TTransaction t(*FPatData);
        FPatData->DeleteStateTreatments(QString::number(id));
        FPatData->DeleteState(QString::number(GetSelectedPersonId()), QString::number(id));
        t.Commit();
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
    refillStatesGrid();
    SelectRow(StatesGrid, std::min(row, StatesModel->rowCount() - 1));
    StatesGridClick();
    UpdateStateButtons();
}

void TPatManForm::TreatmentButtonClick() {
    ClearMatchHighlights();
    SwitchTab(TreatmentTab);
}

// ---- treatments

void TPatManForm::ShowTreatmentFields(const TTreatmentFields& f) {
    TypLiekuComboBox->clear();
    TypLiekuComboBox->addItems(f.Types.Items);
    TypLiekuComboBox->setCurrentIndex(f.Types.Selected);
    NazovLiekuComboBox->clear();
    NazovLiekuComboBox->addItems(f.Remedies.Items);
    NazovLiekuComboBox->setCurrentIndex(f.Remedies.Selected);
    TypPotencieComboBox->setCurrentIndex(f.PotencyTypeIndex);
    PotenciaEdit->setText(f.Potency);
    DavkovanieEdit->setText(f.Dosage);
    ZaciatokLiecbyEdit->setDate(f.Start.isValid() ? f.Start.date() : QDate::currentDate());
    showRtf(TreatmentRichEdit, f.Rtf, FTreatmentRtf, FTreatmentTextEdited);
}

void TPatManForm::TreatmentGridClick() {
    if (TreatmentEditMode) return;
    const int id = GetSelectedTreatmentId();
    if (id < 0) {
        TTreatmentFields empty;
        empty.Start = QDateTime::currentDateTime();
        ShowTreatmentFields(empty);
    } else {
        ShowTreatmentFields(FPatData->ShowTreatment(id));
    }
    SetTreatmentReadOnly();
}

QString TPatManForm::GetRemedyTypeText() const {
    const int i = TypLiekuComboBox->currentIndex();
    return i >= 0 ? TypLiekuComboBox->itemText(i) : QString();
}

void TPatManForm::UpdateTreatmentButtons() {
    NewTreatment->setEnabled(true);
    const bool any = cellNumber(TreatmentModel, 0, 0) >= 0;
    EditTreatment->setEnabled(any);
    DeleteTreatment->setEnabled(any);
    SearchTreatment->setEnabled(bool(Hooks.Search));
    if (!TreatmentEditMode) enableAll({SaveTreatmentButton, CancelTreatment}, false);
    updateDataCommands();
}

void TPatManForm::SetTreatmentReadOnly() {
    const bool ro = !TreatmentEditMode;
    enableAll({ZaciatokLiecbyEdit, NazovLiekuComboBox, TypPotencieComboBox, TypLiekuComboBox, AddTreatmentTypeButton,
               AddRemedyName},
              !ro);
    PotenciaEdit->setReadOnly(ro);
    DavkovanieEdit->setReadOnly(ro);
    TreatmentRichEdit->setReadOnly(ro);
    ToolBar1->SetEditMode(!ro);
}

void TPatManForm::TypLiekuComboBoxClick() {
    NazovLiekuComboBox->clear();
    const QString type = GetRemedyTypeText();
    if (type.isEmpty()) return;
    NazovLiekuComboBox->addItems(FPatData->FillRemedyCombo(FPatData->GetTreatmentTypeId(type)).Items);
    NazovLiekuComboBox->setCurrentIndex(-1);
}

void TPatManForm::NewTreatmentClick() {
    ClearMatchHighlights();
    ShowTreatmentFields(FPatData->ClearTreatmentFields());
    enableAll({CancelTreatment, SaveTreatmentButton}, true);
    enableAll({DeleteTreatment, NewTreatment, EditTreatment}, false);
    CurrentTreatmentId = -1;
    FEditTreatmentRowId = -1;
    TreatmentEditMode = true;
    updateDataCommands();
    SetTreatmentReadOnly();
}

void TPatManForm::EditTreatmentClick() {
    ClearMatchHighlights();
    const int id = GetSelectedTreatmentId();
    if (id < 0) return;
    enableAll({CancelTreatment, SaveTreatmentButton}, true);
    enableAll({DeleteTreatment, NewTreatment, EditTreatment}, false);
    CurrentTreatmentId = id;
    FEditTreatmentRowId = cellNumber(TreatmentModel, selectedRow(TreatmentGrid), 0);
    TreatmentEditMode = true;
    updateDataCommands();
    SetTreatmentReadOnly();
}

bool TPatManForm::SaveTreatment() {
    // Without a type the treatment would be stored under none and vanish from every list.
    const QString type = GetRemedyTypeText();
    if (type.isEmpty()) {
        Prompt().Error(Msg(MsgId::PmChooseRemedyType));
        return false;
    }
    const int r = NazovLiekuComboBox->currentIndex();
    const QString remedy = r >= 0 ? NazovLiekuComboBox->itemText(r) : QString();
    TWaitCursor wait;
    const QString potencyType = TypPotencieComboBox->currentText();
    const QDateTime start(ZaciatokLiecbyEdit->date(), QTime(0, 0));
    int saved = CurrentTreatmentId;
    try {
        const TRichText notes = editedRtf(TreatmentRichEdit, FTreatmentRtf, FTreatmentTextEdited);
        if (CurrentTreatmentId == -1)
            saved = FPatData->InsertTreatment(GetSelectedStateId(), type, notes, DavkovanieEdit->text(),
                                              PotenciaEdit->text(), potencyType, remedy, start);
        else
            FPatData->UpdateTreatment(FEditTreatmentRowId, CurrentTreatmentId, notes, DavkovanieEdit->text(),
                                      PotenciaEdit->text(), potencyType, remedy, type, start);
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
        return false;
    }
    TreatmentEditMode = false;
    CurrentTreatmentId = -1;
    refillTreatmentGrid();
    selectById(TreatmentGrid, TreatmentModel, 1, saved);
    TreatmentGridClick();
    enableAll({SaveTreatmentButton, CancelTreatment}, false);
    UpdateTreatmentButtons();
    return true;
}

void TPatManForm::SaveTreatmentClick() {
    ClearMatchHighlights();
    SaveTreatment();
}

void TPatManForm::CancelTreatmentClick() {
    ClearMatchHighlights();
    enableAll({SaveTreatmentButton, CancelTreatment}, false);
    CurrentTreatmentId = -1;
    TreatmentEditMode = false;
    TreatmentGridClick();
    UpdateTreatmentButtons();
}

void TPatManForm::DeleteTreatmentClick() {
    ClearMatchHighlights();
    const int id = GetSelectedTreatmentId();
    if (id < 0) return;
    const QString question = Msg(MsgId::PmAskDeleteTreatment) +
                             QLocale().toString(ZaciatokLiecbyEdit->date(), QLocale::ShortFormat) +
                             Msg(MsgId::PmAskDeleteEnd);
    if (Prompt().Ask(TPromptKind::Warning, question, TPromptButtons::YesNo) != TPromptAnswer::Yes) return;
    TWaitCursor wait;
    const int row = selectedRow(TreatmentGrid);
    try {
        FPatData->DeleteTreatment(QString::number(id));
    } catch (const std::exception& e) {
        Prompt().Error(QString::fromUtf8(e.what()));
    }
    refillTreatmentGrid();
    SelectRow(TreatmentGrid, std::min(row, TreatmentModel->rowCount() - 1));
    TreatmentGridClick();
    UpdateTreatmentButtons();
}

void TPatManForm::FillHistory() {
    HistoryModel->clear();
    HistoryText->clear();
    ShowHistoryObjects({});
    HistoryModel->setHorizontalHeaderLabels({Msg(MsgId::PmHistDescription), QString(), Msg(MsgId::PmHistDate),
                                             Msg(MsgId::PmHistEnergy), Msg(MsgId::PmHistMind),
                                             Msg(MsgId::PmHistEmotions), Msg(MsgId::PmHistBody),
                                             Msg(MsgId::PmHistAwakening)});
    const int widths[] = {200, 155, 90, 70, 70, 70, 70, 70};
    for (int c = 0; c < 8; ++c) HistoryTree->setColumnWidth(c, widths[c]);
    const auto nodes = FPatData->FillHistoryTree(GetSelectedPersonId(), HistoryStateId, HistoryTreatmentId);
    QStandardItem* selected = nullptr;
    auto row = [&](const THistoryNodeRec& n) {
        const QDateTime date = TPatData::StampDate(n.DateText.toStdString());
        QList<QStandardItem*> cells;
        for (const QString& t : {n.FirstText, n.SecondText,
                                 date.isValid() ? QLocale().toString(date.date(), QLocale::ShortFormat) : QString(),
                                 n.EnergyText, n.MindText, n.EmotionsText, n.BodyText, n.AwakeningText})
            cells << new QStandardItem(t);
        const int changes[] = {n.EnergyChange, n.MindChange, n.EmotionsChange, n.BodyChange, n.AwakeningChange};
        for (int c = 3; c < 8; ++c) {
            QFont bold = HistoryTree->font();
            bold.setBold(true);
            cells[c]->setFont(bold);
            cells[c]->setTextAlignment(Qt::AlignCenter);
            const int change = changes[c - 3];
            cells[c]->setForeground(change < 0 ? QColor(Qt::red) : change > 0 ? QColor(Qt::green) : QColor(Qt::black));
        }
        cells[0]->setIcon(TIcons::Icon(n.TreatmentId >= 0 ? TIcon::Treatment : TIcon::Diagnosis));
        cells[0]->setData(n.StateId, Qt::UserRole + 1);
        cells[0]->setData(n.TreatmentId, Qt::UserRole + 2);
        if (n.Selected && !selected) selected = cells[0];
        return cells;
    };
    for (const THistoryNodeRec& n : nodes) {
        QList<QStandardItem*> cells = row(n);
        for (const THistoryNodeRec& c : n.Children) cells[0]->appendRow(row(c));
        HistoryModel->appendRow(cells);
    }
    HistoryTree->expandAll();
    if (selected) {
        HistoryTree->setCurrentIndex(selected->index());
        showHistoryNode();
    }
}

void TPatManForm::showHistoryNode() {
    const QModelIndex i = HistoryTree->currentIndex().siblingAtColumn(0);
    HistoryText->clear();
    ShowHistoryObjects({});
    if (!i.isValid()) return;
    const int stateId = i.data(Qt::UserRole + 1).toInt(), treatmentId = i.data(Qt::UserRole + 2).toInt();
    std::string rtf;
    std::vector<TObjectNodeRec> objects;
    if (treatmentId >= 0)
        FPatData->ShowHistoryTreatment(treatmentId, rtf);
    else
        FPatData->ShowHistoryState(QString::number(GetSelectedPersonId()), QString::number(stateId), rtf, objects);
    LoadRtf(*HistoryText->document(), rtf);
    ShowHistoryObjects(objects);
}

void TPatManForm::HistoryTreeClick() {
    const QModelIndex i = HistoryTree->currentIndex().siblingAtColumn(0);
    if (!i.isValid()) return;
    HistoryStateId = i.data(Qt::UserRole + 1).toInt();
    HistoryTreatmentId = i.data(Qt::UserRole + 2).toInt();
    showHistoryNode();
}

void TPatManForm::HistoryTreeMouseDown(const QPoint& pos, bool popup) {
    const bool any = HistoryModel->rowCount() > 0;
    Zobrazivetkyinformcie1->setEnabled(any);
    Skryvetkyinformcieoliebe1->setEnabled(any);
    const QModelIndex hit = HistoryTree->indexAt(pos);
    if (hit.isValid()) {
        HistoryTree->setCurrentIndex(hit);
        HistoryTree->setFocus();
        HistoryTreeClick();
    }
    Zobrazidetaily1->setEnabled(hit.isValid());
    if (popup) HistoryMenu->popup(HistoryTree->viewport()->mapToGlobal(pos));
}

void TPatManForm::SetAllHistoryExpanded(bool expanded) {
    if (expanded)
        HistoryTree->expandAll();
    else
        HistoryTree->collapseAll();
}

void TPatManForm::GotoHistoryItem() {
    const QModelIndex i = HistoryTree->currentIndex().siblingAtColumn(0);
    if (!i.isValid()) return;
    TWaitCursor wait;
    const int stateId = i.data(Qt::UserRole + 1).toInt(), treatmentId = i.data(Qt::UserRole + 2).toInt();
    if (treatmentId < 0) {
        if (!SwitchTab(DiagnosisTab)) return;
        selectById(StatesGrid, StatesModel, 0, stateId);
        HistoryStateId = stateId;
        HistoryTreatmentId = -1;
        StatesGridClick();
        return;
    }
    if (!SwitchTab(DiagnosisTab)) return;
    selectById(StatesGrid, StatesModel, 0, FPatData->GetStateIdOfTreatment(treatmentId));
    StatesGridClick();
    if (!SwitchTab(TreatmentTab)) return;
    selectById(TreatmentGrid, TreatmentModel, 0, treatmentId);
    HistoryStateId = -1;
    HistoryTreatmentId = treatmentId;
    TreatmentGridClick();
}

// ---------------------------------------------------------------- finding in the texts

void TPatManForm::FindTextButtonClick() {
    FindPosition = 0;
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
}

void TPatManForm::FindDialog1Find() {
    QTextEdit* text = ActiveTab() == DiagnosisTab ? StateRichEdit
                      : ActiveTab() == TreatmentTab ? TreatmentRichEdit
                                                    : HistoryText;
    text->setFocus();
    const int next = FindInText(text, FindDialog1->FindText(), FindPosition);
    if (next >= 0) FindPosition = next;
}

// ---------------------------------------------------------------- search-hit marks

QList<QWidget*> TPatManForm::markableControls() const {
    return {NameEdit,      SurnameEdit,      RodneDBEdit,      UlicaTrvEdit, MestoTrvEdit,      PSCTrvDBEdit,
            CommentEdit,   MobilDBEdit,      TelefonDomovEdit, TelefonPracaEdit, EmailEdit, StateDescriptionEdit,
            StateRichEdit, TreatmentRichEdit};
}

void TPatManForm::MarkEditMatch(const TMatchCondition& match, QLineEdit* edit) {
    edit->setProperty(kMatch, match(edit->text()) > 0 ? 1 : 0);
}

void TPatManForm::MarkRichEditMatch(const TMatchCondition& match, QTextEdit* edit) {
    edit->setProperty(kMatch, match(edit->toPlainText()));
}

void TPatManForm::GotoSearchResult(int personId, int stateId, const TMatchCondition& match, int treatmentId,
                                   int objectId) {
    Q_UNUSED(objectId);  // the object list of a diagnosis comes with the object viewer
    if (ActiveTab() != PatientsTab && !SwitchTab(PatientsTab)) return;
    if (!selectById(PatientGrid, PatientModel, 0, personId)) return;
    PatientGridClick();
    PatientGrid->setFocus();
    if (stateId < 0 && treatmentId < 0) {
        for (QLineEdit* e : {NameEdit, SurnameEdit, UlicaTrvEdit, MestoTrvEdit, PSCTrvDBEdit, CommentEdit, RodneDBEdit,
                             MobilDBEdit, TelefonDomovEdit, TelefonPracaEdit, EmailEdit})
            MarkEditMatch(match, e);
        StartMatchHighlight();
        Timer1Timer();
        return;
    }
    if (stateId < 0) return;
    if (!SwitchTab(DiagnosisTab)) return;
    if (!selectById(StatesGrid, StatesModel, 0, stateId)) return;
    StatesGridClick();
    StatesGrid->setFocus();
    if (treatmentId < 0) {
        MarkEditMatch(match, StateDescriptionEdit);
        MarkRichEditMatch(match, StateRichEdit);
        StartMatchHighlight();
        Timer1Timer();
        return;
    }
    if (!SwitchTab(TreatmentTab)) return;
    if (!selectById(TreatmentGrid, TreatmentModel, 0, treatmentId)) return;
    TreatmentGridClick();
    TreatmentGrid->setFocus();
    MarkRichEditMatch(match, TreatmentRichEdit);
    StartMatchHighlight();
    Timer1Timer();
}

void TPatManForm::StartMatchHighlight() {
    MatchPhase = 5;
    Timer1->setInterval(2000);
    Timer1->start();
}

void TPatManForm::Timer1Timer() {
    if (MatchPhase == 0) {
        ClearMatchHighlights();
        return;
    }
    if (MatchPhase > 5 || MatchPhase < 0) {
        Timer1->stop();
        return;
    }
    Timer1->start();
    ShowMatchHighlights(MatchPhase);
    const int painted = MatchPhase--;
    if (painted == 5) Timer1->setInterval(1000);
    if (MatchPhase == 3) Timer1->setInterval(200);
    if (MatchPhase == 2) Timer1->setInterval(100);
}

void TPatManForm::ShowMatchHighlights(int phase) {
    if (phase < 0 || phase > 5) phase = 0;
    for (QWidget* w : markableControls()) {
        const int mark = w->property(kMatch).toInt();
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, mark ? MatchColors[phase] : QColor(Qt::white));
        pal.setColor(QPalette::Text, mark && !qobject_cast<QTextEdit*>(w) ? QColor(Qt::white) : QColor(Qt::black));
        w->setPalette(pal);
        if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            QTextCursor c(rich->document());
            c.setPosition(mark ? std::clamp(mark - 1, 0, rich->document()->characterCount() - 1) : 0);
            rich->setTextCursor(c);
        }
    }
    update();
}

void TPatManForm::ClearMatchHighlights() {
    Timer1->stop();
    bool any = false;
    for (QWidget* w : markableControls())
        if (w->property(kMatch).toInt()) {
            w->setProperty(kMatch, 0);
            any = true;
        }
    if (any || MatchPhase >= 0) ShowMatchHighlights(0);
    MatchPhase = -1;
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
    try {
        Hooks.Import();
    } catch (...) {
        PageControl1Change();
        throw;
    }
    PageControl1Change();
}

void TPatManForm::clearAllTabs() {
    ClearPersonFields();
    StatesModel->clear();
    TreatmentModel->clear();
    ShowStateFields(TPatData::ClearStateFields());
    TreatmentRichEdit->clear();
    HistoryModel->clear();
    HistoryText->clear();
}

bool TPatManForm::openOther(const QString& fileName) {
    const QString previous = FPatData->IsOpen() ? FPatData->FileName() : QString();
    auto reopenPrevious = [&] {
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
        TGalvLoginForm dialog(FPatData.get(), this);
        dialog.exec();
        if (!dialog.Accepted) {
            reopenPrevious();
            return false;
        }
    }
    return true;
}

void TPatManForm::OpenDatabaseClick() {
    if (!PageControl1Changing()) return;
    const QString chosen = PatFileChooser().OpenFile(this, Msg(MsgId::PmDbFilter), QStringLiteral("db3"));
    if (chosen.isEmpty()) return;
    const bool wasOpen = FPatData->IsOpen();
    openOther(chosen);
    if (FPatData->IsOpen()) DatabaseFileName = FPatData->FileName();
    if (FPatData->IsOpen() && !wasOpen) AccessPending = false;  // the chosen file's password was asked
    clearAllTabs();
    updateDataCommands();
    setTab(PatientsTab);
    PageControl1Change();
    UpdatePersonButtons();
}

void TPatManForm::CreateDatabaseClick() {
    if (!PageControl1Changing()) return;
    const QString chosen = ChooseSaveFile(this, Msg(MsgId::PmDbFilter), QStringLiteral("db3"));
    if (chosen.isEmpty()) return;
    bool created = false;
    {
        TWaitCursor wait;
        created = FPatData->IsOpen() ? FPatData->CreateDatabase(chosen) : TPatData::CreateEmptyDatabase(chosen);
    }
    if (!created) return;
    if (Prompt().Ask(TPromptKind::Information, Msg(MsgId::PmDbCreatedAskOpen), TPromptButtons::YesNo) !=
        TPromptAnswer::Yes)
        return;
    if (openOther(chosen)) DatabaseFileName = chosen;
    clearAllTabs();
    updateDataCommands();
    setTab(PatientsTab);
    PageControl1Change();
    UpdatePersonButtons();
}

void TPatManForm::OpenAtStartClick() {
    TIniFile ini(SettingsFile());
    ini.WriteString(kSection, QStringLiteral("File name"), DatabaseFileName);
    ini.UpdateFile();
    Prompt().Information(Msg(MsgId::PmOpenAtStartDone));
}

}  // namespace galv
