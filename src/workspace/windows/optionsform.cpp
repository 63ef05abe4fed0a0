/*
 * Builds the settings dialog and moves values between its controls, a TOptionsItem and the
 * repertory catalogue. LoadFromOptions fills the controls, SaveToOptions copies them back, and OK
 * by itself writes nothing to the options. Weights, colours, model and compensation level belong
 * to one repertory, so they are written to the catalogue when another is chosen and once more in
 * SaveToOptions. FShownIndex remembers which combo item those controls were filled for, because
 * the combo has already moved on when its change signal arrives. FFilling is set during loading,
 * so that filling the controls neither saves a repertory nor redraws the font preview.
 */
#include "workspace/windows/optionsform.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "ground/messages/messages.h"
#include "storage/gui/formfont.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/types/options.h"
#include "workspace/windows/grid_views.h"
#include "toolkit/prompt.h"

namespace galv {

namespace {

// The position of a caption is the number stored as AutoWeightModel, so reordering the list would
// change the meaning of values already saved.
constexpr const char* kModelCaptions[6] = {"50 - 1", "40 - 1", "30 - 1", "20 - 1", "15 - 1", "10 - 1"};

// Both buttons get the group box as parent, which makes them exclude each other without touching
// the other groups. The caller still has to put the box into a layout. Position 1 in items is the
// choice that is stored as 1.
QGroupBox* RadioGroup(QWidget* parent, const char* name, const QString& title, std::array<QRadioButton*, 2>& items,
                      const QString& first, const QString& second) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(g);
    items[0] = new QRadioButton(first, g);
    items[1] = new QRadioButton(second, g);
    l->addWidget(items[0]);
    l->addWidget(items[1]);
    return g;
}

QCheckBox* Check(QWidget* parent, QVBoxLayout* layout, const char* name, MsgId caption) {
    auto* b = new QCheckBox(Msg(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

// Weights are held as whole tenths and only shown as decimals: 25 becomes 2.5 or 2,5, depending on
// the locale.
QString Tenths(int position) { return QLocale().toString(position / 10.0, 'f', 1); }

}  // namespace

// The hidden text still leaves value() as the real store of the number; a separate line edit
// beside the arrows displays it.
TUpDown::TUpDown(QWidget* parent) : QSpinBox(parent) {
    setFixedWidth(18);
    lineEdit()->setVisible(false);
}

// The workspace is kept by reference and must outlive the form. Signals are connected only after
// the controls they use exist, since a handler may run as soon as a value changes.
TOptionsForm::TOptionsForm(TWorkspace& ws, QWidget* parent) : QDialog(parent), FWs(ws) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(Msg(MsgId::OptTitle));
    SetDesktopFont(this);
    ChooseColor = [this](const QColor& c) { return QColorDialog::getColor(c, this); };

    auto* left = new QVBoxLayout;
    RunMaximizedBox = Check(this, left, "RunMaximizedBox", MsgId::OptRunMaximized);
    ShowTipsBox = Check(this, left, "ShowTipsBox", MsgId::OptShowTips);
    ShowRemCountBox = Check(this, left, "ShowRemCountBox", MsgId::OptShowRemCount);
    AutoWeightsBox = Check(this, left, "AutoWeightsBox", MsgId::OptAutoWeights);
    CompensatedRepCheckBox = Check(this, left, "CompensatedRepCheckBox", MsgId::OptCompensated);
    ShowRemedyGradesCheckBox = Check(this, left, "ShowRemedyGradesCheckBox", MsgId::OptShowGrades);
    EvalMethodRadioGroup = RadioGroup(this, "EvalMethodRadioGroup", Msg(MsgId::OptEvalMethod), EvalMethodItems,
                                      Msg(MsgId::OptEvalWeights), Msg(MsgId::OptEvalEqual));
    SortRemGroup = RadioGroup(this, "SortRemGroup", Msg(MsgId::OptSortRem), SortRemItems, Msg(MsgId::OptSortByName),
                              Msg(MsgId::OptSortRemByGrade));
    SortRubGroup = RadioGroup(this, "SortRubGroup", Msg(MsgId::OptSortRub), SortRubItems, Msg(MsgId::OptSortByName),
                              Msg(MsgId::OptSortRubByWeight));
    left->addWidget(EvalMethodRadioGroup);
    left->addWidget(SortRemGroup);
    left->addWidget(SortRubGroup);

    // The font of the materia medica texts, with its preview.
    auto* fontGroup = new QGroupBox(Msg(MsgId::OptMMFont), this);
    auto* fontLayout = new QGridLayout(fontGroup);
    JvFontComboBox1 = new QFontComboBox(fontGroup);
    JvFontComboBox1->setObjectName(QStringLiteral("JvFontComboBox1"));
    SizeEdit = new QLineEdit(fontGroup);
    SizeEdit->setObjectName(QStringLiteral("SizeEdit"));
    SizeEdit->setMaximumWidth(40);
    FontSizeUpDown = new TUpDown(fontGroup);
    FontSizeUpDown->setObjectName(QStringLiteral("FontSizeUpDown"));
    // The same limits decide which typed sizes the text handler below passes on to the up-down.
    FontSizeUpDown->setRange(1, kMaxMMFontSize);
    FixedPitchOnlyCheckBox = new QCheckBox(Msg(MsgId::OptFixedPitch), fontGroup);
    FixedPitchOnlyCheckBox->setObjectName(QStringLiteral("FixedPitchOnlyCheckBox"));
    fontLayout->addWidget(JvFontComboBox1, 0, 0, 1, 3);
    fontLayout->addWidget(new QLabel(Msg(MsgId::OptFontSize), fontGroup), 1, 0);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(0);
    sizeRow->addWidget(SizeEdit);
    sizeRow->addWidget(FontSizeUpDown);
    sizeRow->addStretch(1);
    fontLayout->addLayout(sizeRow, 1, 1);
    fontLayout->addWidget(FixedPitchOnlyCheckBox, 2, 0, 1, 3);
    TestMemo = new QTextEdit(this);
    TestMemo->setObjectName(QStringLiteral("TestMemo"));
    TestMemo->setReadOnly(true);
    TestMemo->setPlainText(Msg(MsgId::OptFontSample));
    TestMemo->setMaximumHeight(70);
    left->addWidget(fontGroup);
    left->addWidget(TestMemo);
    left->addStretch(1);

    // The default repertory and the settings of the repertory chosen there.
    auto* right = new QVBoxLayout;
    auto* repGroup = new QGroupBox(Msg(MsgId::OptDefaultRep), this);
    DefaultRepComboBox = new QComboBox(repGroup);
    DefaultRepComboBox->setObjectName(QStringLiteral("DefaultRepComboBox"));
    (new QVBoxLayout(repGroup))->addWidget(DefaultRepComboBox);
    right->addWidget(repGroup);
    RepertorySpecificLabel = new QLabel(Msg(MsgId::OptRepSpecific), this);
    RepertorySpecificLabel->setObjectName(QStringLiteral("RepertorySpecificLabel"));
    QFont bold = RepertorySpecificLabel->font();
    bold.setBold(true);
    RepertorySpecificLabel->setFont(bold);
    right->addWidget(RepertorySpecificLabel);

    auto* coefGroup = new QGroupBox(Msg(MsgId::OptCoefficients), this);
    auto* coef = new QGridLayout(coefGroup);
    // The arrays have five entries so that the grade itself is the index; entry 0 stays null and
    // must not be used.
    for (int g = 1; g <= 4; ++g) {
        GradeLabel[g] = new QLabel(MsgFmt(MsgId::OptGradeWeight, {QString::number(g)}), coefGroup);
        GradeEdit[g] = new QLineEdit(coefGroup);
        GradeEdit[g]->setObjectName(QStringLiteral("Grade%1Edit").arg(g));
        // Read-only, because the weight lives in the up-down and this field only mirrors it.
        GradeEdit[g]->setReadOnly(true);
        GradeEdit[g]->setMaximumWidth(48);
        GradeEdit[g]->installEventFilter(this);
        GradeUpDown[g] = new TUpDown(coefGroup);
        GradeUpDown[g]->setObjectName(QStringLiteral("Grade%1UpDown").arg(g));
        // The range is in tenths, so 0 to 100 means weights from 0.0 to 10.0.
        GradeUpDown[g]->setRange(0, 100);
        ColorPanel[g] = new QPushButton(QString::number(g), coefGroup);
        ColorPanel[g]->setObjectName(QStringLiteral("ColorPanel%1").arg(g));
        ColorPanel[g]->setFixedSize(36, 22);
        coef->addWidget(GradeLabel[g], g, 0);
        coef->addWidget(GradeEdit[g], g, 1);
        coef->addWidget(GradeUpDown[g], g, 2);
        coef->addWidget(ColorPanel[g], g, 3);
        // The grade is captured by value because the handler runs long after the loop has ended.
        connect(GradeUpDown[g], &QSpinBox::valueChanged, this, [this, g](int v) { GradeEdit[g]->setText(Tenths(v)); });
        connect(ColorPanel[g], &QPushButton::clicked, this, [this, g] {
            // An empty ChooseColor gives an invalid colour, which counts as a cancelled dialog and
            // keeps the old one.
            const QColor chosen = ChooseColor ? ChooseColor(WinColor(FColors[g])) : QColor();
            // Red goes into the lowest byte and blue into the third. Red 255, green 128, blue 0
            // gives 255 + 128 * 256 = 33023.
            if (chosen.isValid()) SetPanelColor(g, chosen.red() | chosen.green() << 8 | chosen.blue() << 16);
        });
    }
    right->addWidget(coefGroup);

    AutoWeightsModelRadioGroup = new QGroupBox(Msg(MsgId::OptModel), this);
    AutoWeightsModelRadioGroup->setObjectName(QStringLiteral("AutoWeightsModelRadioGroup"));
    auto* models = new QGridLayout(AutoWeightsModelRadioGroup);
    for (int i = 0; i < 6; ++i) {
        ModelItems[i] = new QRadioButton(QString::fromLatin1(kModelCaptions[i]), AutoWeightsModelRadioGroup);
        // Item 3, "20 - 1", lands in row 3 % 2 = 1 and column 3 / 2 = 1.
        models->addWidget(ModelItems[i], i % 2, i / 2);  // three columns, filled down first
    }
    right->addWidget(AutoWeightsModelRadioGroup);

    auto* compGroup = new QGroupBox(Msg(MsgId::OptCompensation), this);
    auto* comp = new QGridLayout(compGroup);
    SmallRemEdit = new QLineEdit(compGroup);
    SmallRemEdit->setObjectName(QStringLiteral("SmallRemEdit"));
    SmallRemEdit->setReadOnly(true);
    SmallRemEdit->setMaximumWidth(40);
    SmallRemEdit->installEventFilter(this);
    SmallRemUpDown = new TUpDown(compGroup);
    SmallRemUpDown->setObjectName(QStringLiteral("SmallRemUpDown"));
    SmallRemUpDown->setRange(1, 99);
    SmallRemTrackBar = new QSlider(Qt::Horizontal, compGroup);
    SmallRemTrackBar->setObjectName(QStringLiteral("SmallRemTrackBar"));
    // This must stay equal to the range of the up-down, otherwise one control would clamp a value
    // the other accepts and pull it back.
    SmallRemTrackBar->setRange(1, 99);
    SmallRemTrackBar->setTickPosition(QSlider::TicksBelow);
    SmallRemTrackBar->setTickInterval(1);
    comp->addWidget(SmallRemEdit, 0, 0);
    comp->addWidget(SmallRemUpDown, 0, 1);
    comp->addWidget(SmallRemTrackBar, 0, 2, 1, 5);
    const char* marks[] = {"1 %", "25 %", "50 %", "75 %", "99 %"};
    for (int i = 0; i < 5; ++i)
        comp->addWidget(new QLabel(QString::fromLatin1(marks[i]), compGroup), 1, 2 + i,
                        i == 0 ? Qt::AlignLeft : i == 4 ? Qt::AlignRight : Qt::AlignHCenter);
    // The up-down and the slider set each other. The circle ends because Qt emits valueChanged
    // only when the value really changes, so the second call is silent.
    connect(SmallRemUpDown, &QSpinBox::valueChanged, this, [this](int v) {
        SmallRemEdit->setText(QString::number(v));
        SmallRemTrackBar->setValue(v);
    });
    connect(SmallRemTrackBar, &QSlider::valueChanged, SmallRemUpDown, &QSpinBox::setValue);
    right->addWidget(compGroup);
    right->addStretch(1);

    OKButton = new QPushButton(Msg(MsgId::OptOK), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(Msg(MsgId::OptCancel), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // A rejected font size keeps the dialog open. FResult becomes true only here, so after Cancel
    // GetResult does not report a confirmation from that click.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (!CheckFontSize()) return;
        FResult = true;
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    SizeEdit->installEventFilter(this);
    connect(FontSizeUpDown, &QSpinBox::valueChanged, this, [this](int v) {
        // Typing in SizeEdit comes back here through the up-down. Setting the same text again
        // would move the cursor to the end while the user is editing.
        if (SizeEdit->text() != QString::number(v)) SizeEdit->setText(QString::number(v));
    });
    connect(SizeEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        bool ok = false;
        const int v = t.toInt(&ok);
        // Text that is no number or is out of range leaves the up-down at its last good value.
        // Typing 5000 passes 5, 50 and 500 on, then stops, so the preview stays at 500 until
        // CheckFontSize refuses the text on OK.
        if (ok && v >= FontSizeUpDown->minimum() && v <= FontSizeUpDown->maximum()) FontSizeUpDown->setValue(v);
        UpdatePreview();
    });
    connect(JvFontComboBox1, &QFontComboBox::currentFontChanged, this, [this] { UpdatePreview(); });
    connect(FixedPitchOnlyCheckBox, &QCheckBox::toggled, this, [this] {
        FillingFontList();
        UpdatePreview();
    });

    // The built-in repertories of the catalogue; user structures are not offered.
    OpenRepertoriesDatabase(FWs);
    // The query object belongs to the workspace, so it is closed before use and again after the
    // list is read.
    auto& q = FWs.RepertoriesQuery;
    q.Close();
    q.Open("SELECT RepId, RepName FROM Repertories ORDER BY RepOrder");
    // The RepId travels as item data; loading and saving identify a repertory by it, not by its
    // position in the list.
    for (; !q.Eof(); q.Next()) DefaultRepComboBox->addItem(q.AsQString(1), q.AsInteger(0));
    q.Close();
    // Connected after the list is filled, because adding the first item makes it current and would
    // otherwise start a change before any options are loaded.
    connect(DefaultRepComboBox, &QComboBox::currentIndexChanged, this, [this] { DefaultRepComboBoxChange(); });
}

// Returning true swallows the key. Text pasted from the context menu does not come through here,
// which is one reason why CheckFontSize tests the whole text again.
bool TOptionsForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Only typed characters are filtered: Return, Esc and Tab keep working for the dialog.
        if (!text.isEmpty() && text[0].isPrint()) {
            const QChar c = text[0];
            if (watched == SizeEdit) {
                if (!(c.isDigit() || c == QLatin1Char('\b'))) return true;
            } else if (watched == SmallRemEdit || std::find(GradeEdit.begin(), GradeEdit.end(), watched) != GradeEdit.end()) {
                if (!(c == QLatin1Char('\b') || c == QLatin1Char('-') || QString(c) == QLocale().decimalPoint())) return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keeps a pointer to the options item, which must therefore stay alive while the form can save.
// Until this or SaveToOptions has run, SaveRepertorySettings does nothing.
void TOptionsForm::LoadFromOptions(TOptionsItem& o) {
    FOptions = &o;
    RunMaximizedBox->setChecked(o.RunMaximized);
    ShowTipsBox->setChecked(o.ShowTipsOnStartup);
    ShowRemCountBox->setChecked(o.ShowRemedyCount);
    AutoWeightsBox->setChecked(o.AutoWeights);
    CompensatedRepCheckBox->setChecked(o.CompensatedRepertory);
    ShowRemedyGradesCheckBox->setChecked(o.ShowRemedyGrades);
    // Any value other than 0 selects the second button, so an unexpected number cannot index past
    // the pair.
    EvalMethodItems[o.EvaluationMethod != 0 ? 1 : 0]->setChecked(true);
    SortRemItems[o.DefaultSortMethod != 0 ? 1 : 0]->setChecked(true);
    SortRubItems[o.DefaultRubricSortMethod != 0 ? 1 : 0]->setChecked(true);
    FFilling = true;
    // The change handler is called by hand below, because the combo would send no signal if the
    // wanted item were already current. Blocking the signal keeps it from running twice.
    const QSignalBlocker block(DefaultRepComboBox);
    // An id missing from the catalogue gives -1: nothing is selected, and FShownIndex at -1
    // prevents a save.
    DefaultRepComboBox->setCurrentIndex(DefaultRepComboBox->findData(o.DefaultRepertory));
    FShownIndex = DefaultRepComboBox->currentIndex();
    DefaultRepComboBoxChange();
    FixedPitchOnlyCheckBox->setChecked(o.MMFixedPitchFontsOnly);
    // Called directly because the check box sends toggled only when its state changes.
    FillingFontList();
    JvFontComboBox1->setCurrentFont(QFont(o.MMFontName));
    FLoadedFontName = o.MMFontName;
    // Read back after the font is set, since the combo may show another family than the one asked
    // for. SaveToOptions compares against this one.
    FLoadedFontFamily = JvFontComboBox1->currentFont().family();
    // The textChanged handler carries the size on to the up-down.
    SizeEdit->setText(QString::number(o.MMFontSize));
    FFilling = false;
    UpdatePreview();
}

// Saves the old repertory first, then reads the new one, because showing the new values overwrites
// the controls. Going from item 0 to item 2, FShownIndex is still 0 at the save and becomes 2 only
// at the end.
void TOptionsForm::DefaultRepComboBoxChange() {
    if (!FFilling) SaveRepertorySettings(FShownIndex);
    const int index = DefaultRepComboBox->currentIndex();
    // With nothing selected the default repertory's values are shown.
    const int repId = index >= 0 ? DefaultRepComboBox->itemData(index).toInt() : kDefaultRepId;
    TRepSettings s;
    ReadRepertorySettings(FWs, repId, s);
    if (s.NotFound) {
        Prompt().Information(Msg(MsgId::RepertoryNotFound));
        // Leaving here after a switch keeps both the old values and the old FShownIndex, so a
        // later save still goes to the repertory those values came from.
        return;
    }
    FRepSettings = s;
    ShowRepertoryValues(RepOptionValues(s));
    FShownIndex = index;
}

void TOptionsForm::ShowRepertoryValues(const TRepOptionValues& v) {
    // Grade 1 is always visible. With a MaxGrade of 3 only the row of grade 4 is hidden; hidden
    // rows are still filled below, so ShownValues hands their values back intact.
    for (int g = 2; g <= 4; ++g) {
        const bool shown = g <= v.MaxGrade;
        GradeLabel[g]->setVisible(shown);
        GradeEdit[g]->setVisible(shown);
        GradeUpDown[g]->setVisible(shown);
        ColorPanel[g]->setVisible(shown);
    }
    for (int g = 1; g <= 4; ++g) {
        // With the signal blocked the text is set directly, which also covers a weight equal to
        // the one already in the up-down.
        const QSignalBlocker block(GradeUpDown[g]);
        GradeUpDown[g]->setValue(v.WeightTenths[g]);
        GradeEdit[g]->setText(Tenths(v.WeightTenths[g]));
        SetPanelColor(g, v.Colors[g]);
    }
    // AutoWeightModel indexes the six buttons unchecked and must be 0 to 5.
    ModelItems[v.AutoWeightModel]->setChecked(true);
    SmallRemUpDown->setValue(v.CompensationLevel);
    // Needed when the level equals the current one. A new up-down stands at 1, so a level of 1
    // sends no signal and the field would stay empty.
    SmallRemEdit->setText(QString::number(v.CompensationLevel));
    SmallRemTrackBar->setValue(v.CompensationLevel);
}

// Collects the values from the controls, whichever repertory they belong to; the caller supplies
// the index. Colours come from FColors, as the buttons only display them.
TRepOptionValues TOptionsForm::ShownValues() const {
    TRepOptionValues v;
    for (int g = 1; g <= 4; ++g) {
        v.WeightTenths[g] = GradeUpDown[g]->value();
        v.Colors[g] = FColors[g];
    }
    // Model 0 stands if no button is checked.
    v.AutoWeightModel = 0;
    for (int i = 0; i < 6; ++i)
        if (ModelItems[i]->isChecked()) v.AutoWeightModel = i;
    v.CompensationLevel = SmallRemUpDown->value();
    return v;
}

// FColors holds the value that gets saved and the style sheet only shows it, so colours have to be
// changed through this method to keep the two together.
void TOptionsForm::SetPanelColor(int grade, int bgr) {
    FColors[grade] = bgr;
    ColorPanel[grade]->setStyleSheet(
        QStringLiteral("background-color: %1; color: black; border: 1px solid gray").arg(WinColor(bgr).name()));
}

void TOptionsForm::SaveRepertorySettings(int index) {
    if (index < 0 || index >= DefaultRepComboBox->count() || !FOptions) return;
    // The galv:: prefix is required: inside the class the plain name finds this member, which
    // takes a single index.
    galv::SaveRepertorySettings(FWs, DefaultRepComboBox->itemData(index).toInt(), ShownValues());
}

void TOptionsForm::SaveToOptions(TOptionsItem& o) {
    FOptions = &o;
    // Uses the index the values were shown for, which can differ from the current combo item when
    // a repertory was not found.
    SaveRepertorySettings(FShownIndex);
    o.RunMaximized = RunMaximizedBox->isChecked();
    o.ShowTipsOnStartup = ShowTipsBox->isChecked();
    o.ShowRemedyCount = ShowRemCountBox->isChecked();
    o.EvaluationMethod = EvalMethodItems[1]->isChecked() ? 1 : 0;
    // The shown repertory's model, level and colours are also copied into the options; its weights
    // go to the catalogue alone.
    const TRepOptionValues v = ShownValues();
    o.AutoWeightModel = v.AutoWeightModel;
    o.RepCompensationLevel = v.CompensationLevel;
    for (int g = 1; g <= 4; ++g) o.GradeColor[g] = v.Colors[g];
    o.DefaultSortMethod = SortRemItems[1]->isChecked() ? 1 : 0;
    o.DefaultRubricSortMethod = SortRubItems[1]->isChecked() ? 1 : 0;
    o.AutoWeights = AutoWeightsBox->isChecked();
    o.CompensatedRepertory = CompensatedRepCheckBox->isChecked();
    // With no repertory chosen (the default one is not in the catalogue), the default stays as it was.
    if (DefaultRepComboBox->currentIndex() >= 0) o.DefaultRepertory = DefaultRepComboBox->currentData().toInt();
    o.MMFixedPitchFontsOnly = FixedPitchOnlyCheckBox->isChecked();
    const QString family = JvFontComboBox1->currentFont().family();
    // If a stored name "A" was shown as family "B" and the combo still says "B", "A" is kept.
    // Choosing "C" stores "C", and an empty stored name gives way to the family shown.
    o.MMFontName = family == FLoadedFontFamily && !FLoadedFontName.isEmpty() ? FLoadedFontName : family;
    o.MMFontSize = FontSizeUpDown->value();
    o.ShowRemedyGrades = ShowRemedyGradesCheckBox->isChecked();
}

// Checks the text and not the up-down, which may still hold an earlier valid size. Empty text
// fails the conversion and is refused like 0.
bool TOptionsForm::CheckFontSize() {
    bool ok = false;
    const int size = SizeEdit->text().toInt(&ok);
    if (ok && size >= 1 && size <= kMaxMMFontSize) return true;
    // The size typed is never swapped for the old one without a word.
    Prompt().Error(MsgFmt(MsgId::OptFontSizeInvalid, {QString::number(kMaxMMFontSize)}));
    SizeEdit->setFocus();
    SizeEdit->selectAll();
    return false;
}

// Changing the filter rebuilds the list and can move the selection, so the current font is
// remembered and set again.
void TOptionsForm::FillingFontList() {
    const QFont current = JvFontComboBox1->currentFont();
    JvFontComboBox1->setFontFilters(FixedPitchOnlyCheckBox->isChecked() ? QFontComboBox::MonospacedFonts
                                                                        : QFontComboBox::AllFonts);
    JvFontComboBox1->setCurrentFont(current);
}

void TOptionsForm::UpdatePreview() {
    // LoadFromOptions sets several controls in a row and asks for one preview at the end.
    if (FFilling) return;
    QFont f(JvFontComboBox1->currentFont().family());
    if (FixedPitchOnlyCheckBox->isChecked()) f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(FixedPitchOnlyCheckBox->isChecked());
    f.setPointSize(std::max(1, FontSizeUpDown->value()));
    TestMemo->setFont(f);
}

}  // namespace galv
