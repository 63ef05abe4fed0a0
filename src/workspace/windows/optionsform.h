#pragma once
// TOptionsForm, "Nastavenia": the settings object's switches, the default repertory, and for the
// repertory chosen in the combo box its grade weights and colours, automatic-weight model and
// compensation level, which go to the catalogue whenever the user switches to another repertory.
#include <QDialog>
#include <QSpinBox>
#include <array>
#include <functional>

#include "workspace/core/options_settings.h"
#include "workspace/types/repinfo.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTextEdit;

namespace galv {

class TWorkspace;
class TOptionsItem;

// An up-down control: the arrows of a spin box without its text.
class TUpDown : public QSpinBox {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);
};

// The largest point size of the materia medica font: what the desktop's font dialogs offer at most.
constexpr int kMaxMMFontSize = 1638;

class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    TOptionsForm(TWorkspace& ws, QWidget* parent = nullptr);

    bool GetResult() const { return FResult; }
    void LoadFromOptions(TOptionsItem& options);
    void SaveToOptions(TOptionsItem& options);
    // Writes the values shown for the combo item at that index to the catalogue (nothing for -1).
    void SaveRepertorySettings(int index);

    // The colour dialog; tests answer it. Returns an invalid colour when cancelled.
    std::function<QColor(const QColor& current)> ChooseColor;

    QCheckBox* RunMaximizedBox;
    QCheckBox* ShowTipsBox;
    QCheckBox* ShowRemCountBox;
    QCheckBox* AutoWeightsBox;
    QCheckBox* CompensatedRepCheckBox;
    QCheckBox* ShowRemedyGradesCheckBox;
    QGroupBox* EvalMethodRadioGroup;
    std::array<QRadioButton*, 2> EvalMethodItems;
    QGroupBox* SortRemGroup;
    std::array<QRadioButton*, 2> SortRemItems;
    QGroupBox* SortRubGroup;
    std::array<QRadioButton*, 2> SortRubItems;
    QComboBox* DefaultRepComboBox;
    QLabel* RepertorySpecificLabel;
    std::array<QLabel*, 5> GradeLabel{};  // entries 1 ... 4
    std::array<QLineEdit*, 5> GradeEdit{};
    std::array<TUpDown*, 5> GradeUpDown{};
    std::array<QPushButton*, 5> ColorPanel{};
    QGroupBox* AutoWeightsModelRadioGroup;
    std::array<QRadioButton*, 6> ModelItems;
    QLineEdit* SmallRemEdit;
    TUpDown* SmallRemUpDown;
    QSlider* SmallRemTrackBar;
    QFontComboBox* JvFontComboBox1;
    QLineEdit* SizeEdit;
    TUpDown* FontSizeUpDown;
    QCheckBox* FixedPitchOnlyCheckBox;
    QTextEdit* TestMemo;
    QPushButton* OKButton;
    QPushButton* CancelButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DefaultRepComboBoxChange();
    void ShowRepertoryValues(const TRepOptionValues& v);
    TRepOptionValues ShownValues() const;
    void SetPanelColor(int grade, int bgr);
    void UpdatePreview();
    void FillingFontList();
    // OK takes the typed font size only when a font can have it; otherwise the user is told.
    bool CheckFontSize();

    TWorkspace& FWs;
    TOptionsItem* FOptions = nullptr;
    bool FResult = false;
    bool FFilling = false;
    int FShownIndex = -1;
    // The stored font name and the family the font list shows for it: a name the system lacks is
    // shown as its substitute, which must not replace the stored name unless the user chose it.
    QString FLoadedFontName;
    QString FLoadedFontFamily;
    TRepSettings FRepSettings;
    std::array<int, 5> FColors{};
};

}  // namespace galv
