// "Nastavenie...": the options dialog on a demo copy, driven as a user drives it, and what its OK
// leaves in the running workspace and the catalogue.
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTextEdit>

#include "gui_keys.h"
#include "modal_watch.h"
#include "ground/messages/messages.h"
#include "windows/mainform_fixture.h"
#include "workspace/core/demo_case.h"
#include "workspace/core/options_settings.h"
#include "workspace/evaluation/evaluation.h"
#include "workspace/types/options.h"
#include "workspace/windows/evaluation_view.h"
#include "toolkit/filedialog.h"
#include "toolkit/modal.h"
#include "workspace/windows/optionsform.h"

using namespace galv;
using namespace galvtest;

namespace {

class OptionsTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        WriteSettings("[Options]\r\nRunMaximized=False\r\nDefaultRepertory=1000\r\n");
        form = MakeRealForm();
        ShowAndSettle(*form);
        ASSERT_TRUE(form->Workspace().FRepInfo && form->Workspace().FRepInfo->Opened);
    }
    void TearDown() override {
        SetModalDriver({});
        form.reset();
        MainFormTest::TearDown();
    }
    TWorkspace& ws() { return form->Workspace(); }
    // One catalogue value, read fresh.
    int Catalogue(const std::string& column, int repId) {
        auto& q = ws().RepertoriesQuery;
        q.Close();
        q.Open("SELECT " + column + " FROM Repertories WHERE RepId=" + std::to_string(repId));
        const int v = q.AsInteger(0);
        q.Close();
        return v;
    }
    void SetCatalogue(const std::string& assignments, int repId) {
        ws().RepertoriesDatabase.Execute("UPDATE Repertories SET " + assignments + " WHERE RepId=" + std::to_string(repId));
    }
    // Runs "Nastavenie..." with the dialog driven by drive.
    void RunOptions(const std::function<void(TOptionsForm&)>& drive) {
        SetModalDriver([&](QDialog& d) { drive(static_cast<TOptionsForm&>(d)); });
        form->findChild<QAction*>(QStringLiteral("Nastavenie1"))->trigger();
        SetModalDriver({});
    }
    // "Nastavenie..." from the main menu, the dialog used from inside its own event loop.
    void UseOptions(const std::function<void(TOptionsForm&)>& use) {
        bool used = false;
        const TModalWatch watch([&](QWidget* m) {
            auto* f = qobject_cast<TOptionsForm*>(m);
            if (!f) return CloseUnexpectedModal(m);
            ActivateWindowOf(f);
            use(*f);
            used = true;
            if (f->isVisible()) ClickAt(f->CancelButton, f->CancelButton->rect().center());
        });
        form->findChild<QAction*>(QStringLiteral("Nastavenie1"))->trigger();
        Drain();
        EXPECT_TRUE(used);
    }
    // A click at the end of the edit's text, then Backspace until it is empty (the size edit takes no
    // other key, Ctrl+A neither).
    static void ClearByBackspace(QLineEdit* edit) {
        galvtest::ClickInto(edit);
        for (qsizetype n = edit->text().size(); n > 0; --n) galvtest::KeyClick(edit, Qt::Key_Backspace);
    }
    static void Choose(TOptionsForm& f, int repId) { f.DefaultRepComboBox->setCurrentIndex(f.DefaultRepComboBox->findData(repId)); }
    // A key pressed in the repertory combo box, clicked into first: Down is the next repertory, Up the one before.
    static void StepCombo(TOptionsForm& f, Qt::Key key) {
        galvtest::ClickInto(f.DefaultRepComboBox);
        galvtest::KeyClick(f.DefaultRepComboBox, key);
    }
    // A click on the up arrow of an up-down control.
    static void ClickUp(QSpinBox* box) {
        QStyleOptionSpinBox o;
        o.initFrom(box);
        o.frame = box->hasFrame();
        o.buttonSymbols = box->buttonSymbols();
        o.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
        o.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        galvtest::ClickAt(box, box->style()->subControlRect(QStyle::CC_SpinBox, &o, QStyle::SC_SpinBoxUp, box).center());
    }
    // What the running evaluation reads of the settings object: the open repertory's working copies.
    struct TWorkingCopies {
        std::array<double, 5> GradeWeight;
        std::array<int, 5> GradeColor;
        int AutoWeightModel, RepCompensationLevel, MaxGrade;
        bool operator==(const TWorkingCopies&) const = default;
        friend void PrintTo(const TWorkingCopies& c, std::ostream* os) {
            *os << "weights";
            for (int g = 1; g <= 4; ++g) *os << ' ' << c.GradeWeight[g];
            *os << ", colours";
            for (int g = 1; g <= 4; ++g) *os << ' ' << c.GradeColor[g];
            *os << ", model " << c.AutoWeightModel << ", level " << c.RepCompensationLevel << ", MaxGrade " << c.MaxGrade;
        }
    };
    TWorkingCopies WorkingCopies() {
        const TOptionsItem& o = *ws().FOptions;
        return {o.GradeWeight, o.GradeColor, o.AutoWeightModel, o.RepCompensationLevel, o.MaxGrade};
    }
    // F9 pressed in the search box: every ranked remedy with its score.
    std::vector<std::pair<int32_t, double>> EvaluateByKey() {
        galvtest::ClickInto(form->KeywordEdit);
        galvtest::KeyClick(form->KeywordEdit, Qt::Key_F9);
        Drain();
        std::vector<std::pair<int32_t, double>> scores;
        for (const TRepRemedyRec& r : form->Evaluation().Evaluation().FRemedyScores) scores.emplace_back(r.RemId, r.Score);
        return scores;
    }

    std::unique_ptr<TMainForm> form;
};

TEST_F(OptionsTest, TheMenuItemIsEnabledAndTheDialogShowsTheSettings) {
    QAction* item = form->findChild<QAction*>(QStringLiteral("Nastavenie1"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    RunOptions([&](TOptionsForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Nastavenia"));
        // The catalogue's rows in their order: the two repertories and the row shared by user structures.
        ASSERT_EQ(f.DefaultRepComboBox->count(), 3);
        EXPECT_EQ(f.DefaultRepComboBox->itemData(2).toInt(), 9999);
        EXPECT_EQ(f.DefaultRepComboBox->currentData().toInt(), 1000);
        EXPECT_FALSE(f.RunMaximizedBox->isChecked());
        EXPECT_EQ(f.GradeEdit[2]->text(), QLocale().toString(2.0, 'f', 1));
        EXPECT_EQ(f.GradeUpDown[3]->value(), 30);
        EXPECT_EQ(f.SmallRemEdit->text(), QStringLiteral("30"));
        EXPECT_EQ(f.SmallRemTrackBar->value(), 30);
        EXPECT_TRUE(f.ModelItems[1]->isChecked());
        EXPECT_EQ(f.OKButton->text(), QStringLiteral("OK"));
        EXPECT_EQ(f.CancelButton->text(), QString::fromUtf8("Zrušiť"));
        // Up-down and track bar follow each other; the edits take no typing but the allowed keys.
        f.SmallRemTrackBar->setValue(75);
        EXPECT_EQ(f.SmallRemUpDown->value(), 75);
        EXPECT_EQ(f.SmallRemEdit->text(), QStringLiteral("75"));
        f.show();
        ClearByBackspace(f.SizeEdit);
        galvtest::TypeKeys(f.SizeEdit, QStringLiteral("1a2.b"));
        EXPECT_EQ(f.SizeEdit->text(), QStringLiteral("12"));
        EXPECT_EQ(f.TestMemo->font().pointSize(), 12);
        // Fixed-pitch only: the font list shrinks to fixed-pitch fonts.
        f.FixedPitchOnlyCheckBox->setChecked(true);
        EXPECT_EQ(f.JvFontComboBox1->fontFilters(), QFontComboBox::MonospacedFonts);
        Screenshot(f, QStringLiteral("options_dialog.png"));
        f.CancelButton->click();
    });
    EXPECT_EQ(ws().FOptions->MMFontSize, 10) << "Cancel keeps the settings";
}

TEST_F(OptionsTest, AFontSizeIsTakenAsTypedOrRefusedWithAMessage) {
    struct Case {
        const char* typed;
        int stored;  // 0: refused, the dialog stays open
    } cases[] = {{"0", 0}, {"1639", 0}, {"", 0}, {"100", 100}, {"1638", 1638}, {"7", 7}};
    int size = ws().FOptions->MMFontSize;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t asked = prompt.History().size();
        RunOptions([&](TOptionsForm& f) {
            f.show();
            ClearByBackspace(f.SizeEdit);
            galvtest::TypeKeys(f.SizeEdit, QString::fromLatin1(c.typed));
            QTest::mouseClick(f.OKButton, Qt::LeftButton);
            if (c.stored == 0) {
                EXPECT_TRUE(f.isVisible());
                ASSERT_EQ(prompt.History().size(), asked + 1);
                EXPECT_EQ(prompt.History().back().text, QString::fromUtf8("Veľkosť písma musí byť celé číslo od 1 do 1638."));
                f.CancelButton->click();
            }
        });
        if (c.stored != 0) {
            size = c.stored;
            EXPECT_EQ(prompt.History().size(), asked);
        }
        EXPECT_EQ(ws().FOptions->MMFontSize, size);
    }
}

TEST_F(OptionsTest, MaxGradeDecidesWhichGradesAreShown) {
    struct Case {
        int maxGrade;
        bool shown[5];
    };
    const Case cases[] = {{1, {false, true, false, false, false}}, {2, {false, true, true, false, false}},
                          {3, {false, true, true, true, false}},   {4, {false, true, true, true, true}},
                          {7, {false, true, true, true, true}}};
    for (const Case& c : cases) {
        SetCatalogue("MaxGrade=" + std::to_string(c.maxGrade), 1001);
        RunOptions([&](TOptionsForm& f) {
            Choose(f, 1001);
            for (int g = 1; g <= 4; ++g) {
                EXPECT_EQ(!f.GradeEdit[g]->isHidden(), c.shown[g]) << c.maxGrade << " grade " << g;
                EXPECT_EQ(!f.ColorPanel[g]->isHidden(), c.shown[g]) << c.maxGrade << " grade " << g;
                EXPECT_EQ(!f.GradeUpDown[g]->isHidden(), c.shown[g]) << c.maxGrade << " grade " << g;
            }
            f.CancelButton->click();
        });
    }
}

TEST_F(OptionsTest, AWeightOfOnePointFiveIsStoredInTenths) {
    RunOptions([&](TOptionsForm& f) {
        f.GradeUpDown[2]->stepDown();
        f.GradeUpDown[2]->stepDown();
        f.GradeUpDown[2]->stepDown();
        f.GradeUpDown[2]->stepDown();
        f.GradeUpDown[2]->stepDown();
        EXPECT_EQ(f.GradeEdit[2]->text(), QLocale().toString(1.5, 'f', 1));
        // A colour panel opens the colour dialog with its colour; cancelling it changes nothing.
        QColor offered;
        f.ChooseColor = [&](const QColor& c) {
            offered = c;
            return QColor(1, 2, 3);
        };
        f.ColorPanel[1]->click();
        EXPECT_EQ(offered, QColor(0xC6, 0xFF, 0xFF));
        f.ChooseColor = [](const QColor&) { return QColor(); };
        f.ColorPanel[2]->click();
        f.OKButton->click();
    });
    EXPECT_EQ(Catalogue("Grade2Weight", 1000), 15);
    EXPECT_EQ(Catalogue("Grade1Color", 1000), 0x030201);
    EXPECT_EQ(Catalogue("Grade2Color", 1000), 0xA6FFFF);
    EXPECT_EQ(ws().FGeneralInfo.GradeColor[1], 0x030201);
    EXPECT_DOUBLE_EQ(ws().FOptions->GradeWeight[2], 1.5);
    RunOptions([&](TOptionsForm& f) {
        EXPECT_EQ(f.GradeUpDown[2]->value(), 15);
        EXPECT_EQ(f.GradeEdit[2]->text(), QLocale().toString(1.5, 'f', 1));
        f.CancelButton->click();
    });
}

TEST_F(OptionsTest, SwitchingRepertoriesWritesTheOneLeftEvenWhenCancelled) {
    RunOptions([&](TOptionsForm& f) {
        f.GradeUpDown[1]->setValue(17);
        f.SmallRemUpDown->setValue(44);
        f.ModelItems[4]->setChecked(true);
        Choose(f, 1001);
        EXPECT_EQ(f.GradeUpDown[2]->value(), 15);  // 1001's values now shown
        f.GradeUpDown[1]->setValue(90);              // not saved: 1001 is never left
        f.CancelButton->click();
    });
    EXPECT_EQ(Catalogue("Grade1Weight", 1000), 17);
    EXPECT_EQ(Catalogue("RepCompensationLevel", 1000), 44);
    EXPECT_EQ(Catalogue("AutoWeightModel", 1000), 4);
    EXPECT_EQ(Catalogue("Grade1Weight", 1001), 10);
}

TEST_F(OptionsTest, OkLeavesTheOpenRepertorysValuesWhicheverWasShownLast) {
    // 1001 open: grade 4 weighs as grade 3 (MaxGrade 3); the dialog last shows 1000 with new values.
    prompt.Answer(TPromptAnswer::No);
    form->LoadRepMenuItem->actions()[1]->trigger();
    ASSERT_EQ(ws().FRepInfo->RepId, 1001);
    ASSERT_DOUBLE_EQ(ws().FOptions->GradeWeight[4], 2.5);
    RunOptions([&](TOptionsForm& f) {
        EXPECT_EQ(f.DefaultRepComboBox->currentData().toInt(), 1000);
        f.GradeUpDown[3]->setValue(35);
        f.SmallRemUpDown->setValue(60);
        f.ModelItems[5]->setChecked(true);
        f.OKButton->click();
    });
    TOptionsItem& o = *ws().FOptions;
    EXPECT_EQ(Catalogue("Grade3Weight", 1000), 35);
    EXPECT_DOUBLE_EQ(o.GradeWeight[1], 1.0);
    EXPECT_DOUBLE_EQ(o.GradeWeight[2], 1.5);
    EXPECT_DOUBLE_EQ(o.GradeWeight[3], 2.5);
    EXPECT_DOUBLE_EQ(o.GradeWeight[4], 2.5) << "grade 4 of a MaxGrade 3 repertory weighs as grade 3";
    EXPECT_EQ(o.AutoWeightModel, 2);
    EXPECT_EQ(o.RepCompensationLevel, 20);
    EXPECT_EQ(ws().FGeneralInfo.AutoWeightModel, 2);
    EXPECT_EQ(o.GradeColor[4], Catalogue("Grade4Color", 1001));
    EXPECT_EQ(o.DefaultRepertory, 1000);
}

// Switching repertories in the dialog writes the catalogue, but the open repertory's working copies
// (real weights, not the dialog's tenths) stay as they were when the dialog is cancelled, and so do
// the scores: weights ten times larger would leave every percentage the same but not the scores.
TEST_F(OptionsTest, ACancelledDialogLeavesTheRunningEvaluationAsItWas) {
    TScriptedFileDialog files;
    SetFileDialog(&files);
    files.Answer(WriteDemoCase(dir.path()));
    galvtest::ClickInto(form->KeywordEdit);
    galvtest::KeyClick(form->KeywordEdit, Qt::Key_O, Qt::ControlModifier);
    Drain();
    SetFileDialog(nullptr);
    ASSERT_EQ(ws().FOptions->EvaluationMethod, 0) << "the evaluation with the grade weights";
    const std::vector<std::pair<int32_t, double>> scores = EvaluateByKey();
    ASSERT_GT(scores.size(), 10u);
    const TWorkingCopies copies = WorkingCopies();
    ASSERT_DOUBLE_EQ(copies.GradeWeight[2], 2.0);

    struct Case {
        const char* name;
        std::function<void(TOptionsForm&)> drive;
    };
    const Case cases[] = {
        {"another repertory chosen",
         [](TOptionsForm& f) {
             StepCombo(f, Qt::Key_Down);
             EXPECT_EQ(f.DefaultRepComboBox->currentData().toInt(), 1001);
         }},
        {"another repertory chosen, then the open one again",
         [](TOptionsForm& f) {
             StepCombo(f, Qt::Key_Down);
             StepCombo(f, Qt::Key_Up);
             EXPECT_EQ(f.DefaultRepComboBox->currentData().toInt(), 1000);
         }},
        // Last: it leaves the open repertory's new coefficient in the catalogue, which the running
        // evaluation does not take before the repertory is opened again or the dialog ends with OK.
        {"a coefficient raised, then another repertory chosen",
         [](TOptionsForm& f) {
             ClickUp(f.GradeUpDown[2]);
             EXPECT_EQ(f.GradeUpDown[2]->value(), 21);
             StepCombo(f, Qt::Key_Down);
             EXPECT_EQ(f.DefaultRepComboBox->currentData().toInt(), 1001);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions([&](TOptionsForm& f) {
            f.show();
            c.drive(f);
            galvtest::ClickAt(f.CancelButton, f.CancelButton->rect().center());
        });
        EXPECT_EQ(WorkingCopies(), copies);
        EXPECT_EQ(EvaluateByKey(), scores);
    }
    EXPECT_EQ(Catalogue("Grade2Weight", 1000), 21) << "the catalogue keeps what switching wrote";
}

TEST_F(OptionsTest, OutOfRangeCatalogueValuesAreClampedAndNotWrittenUnlessSwitched) {
    SetCatalogue("Grade1Weight=-5, Grade2Weight=300, RepCompensationLevel=120, AutoWeightModel=9, MaxGrade=7", 1000);
    RunOptions([&](TOptionsForm& f) {
        EXPECT_EQ(f.GradeUpDown[1]->value(), 0);
        EXPECT_EQ(f.GradeUpDown[2]->value(), 100);
        EXPECT_EQ(f.GradeEdit[2]->text(), QLocale().toString(10.0, 'f', 1));
        EXPECT_EQ(f.SmallRemUpDown->value(), 99);
        EXPECT_TRUE(f.ModelItems[5]->isChecked());
        EXPECT_FALSE(f.GradeEdit[4]->isHidden());
        f.CancelButton->click();
    });
    EXPECT_EQ(Catalogue("Grade1Weight", 1000), -5);
    EXPECT_EQ(Catalogue("RepCompensationLevel", 1000), 120);
    SetCatalogue("RepCompensationLevel=0", 1001);
    RunOptions([&](TOptionsForm& f) {
        Choose(f, 1001);
        EXPECT_EQ(f.SmallRemUpDown->value(), 1);
        Choose(f, 1000);
        f.CancelButton->click();
    });
    EXPECT_EQ(Catalogue("Grade1Weight", 1000), 0);
    EXPECT_EQ(Catalogue("Grade2Weight", 1000), 100);
    EXPECT_EQ(Catalogue("RepCompensationLevel", 1001), 1);
}

TEST_F(OptionsTest, ADefaultRepertoryMissingFromTheCatalogueStaysAsItWas) {
    ws().FOptions->DefaultRepertory = 1017;
    RunOptions([&](TOptionsForm& f) {
        EXPECT_EQ(f.DefaultRepComboBox->currentIndex(), -1);
        f.OKButton->click();
    });
    EXPECT_EQ(ws().FOptions->DefaultRepertory, 1017);
    EXPECT_TRUE(prompt.History().empty());
}

// Return in the size field is the dialog's OK, Esc its Zrušiť, as in every other field; a size the
// field refuses keeps the dialog open with its message.
TEST_F(OptionsTest, ReturnAndEscInTheSizeFieldActForTheDialog) {
    struct Case {
        const char* typed;
        Qt::Key key;
        bool closes;
        int stored;
    } cases[] = {{"14", Qt::Key_Return, true, 14}, {"16", Qt::Key_Enter, true, 16},
                 {"12", Qt::Key_Escape, true, 16}, {"0", Qt::Key_Return, false, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + QKeySequence(c.key).toString().toStdString());
        prompt.Clear();
        bool closed = false;
        UseOptions([&](TOptionsForm& f) {
            ClearByBackspace(f.SizeEdit);
            TypeKeys(f.SizeEdit, QString::fromLatin1(c.typed));
            KeyClick(f.SizeEdit, c.key);
            closed = !f.isVisible();
        });
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(prompt.History().size(), c.closes ? 0u : 1u);
        EXPECT_EQ(ws().FOptions->MMFontSize, c.stored);
    }
}

// The stored font of the texts stays as it was unless the user chooses another; a name this system
// lacks shows as a substitute in the list, which is no choice of the user's.
TEST_F(OptionsTest, TheStoredFontNameStaysUnlessAnotherIsChosen) {
    struct Case {
        const char* stored;
        bool chooseNext;  // Down in the font list
    } cases[] = {{"Courier New", false}, {"Galvorine Missing Mono", false}, {"Courier New", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.chooseNext ? ", the next font chosen" : ""));
        ws().FOptions->MMFontName = QString::fromLatin1(c.stored);
        QString chosen = QString::fromLatin1(c.stored);
        UseOptions([&](TOptionsForm& f) {
            if (c.chooseNext) {
                ClickInto(f.JvFontComboBox1);
                const QString before = f.JvFontComboBox1->currentFont().family();
                KeyClick(f.JvFontComboBox1, Qt::Key_Down);
                chosen = f.JvFontComboBox1->currentFont().family();
                ASSERT_NE(chosen, before);
            }
            ClickAt(f.OKButton, f.OKButton->rect().center());
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(ws().FOptions->MMFontName, chosen);
    }
}

TEST(OptionsSql, UpdateStatementInTenths) {
    TRepOptionValues v;
    v.WeightTenths = {0, 10, 15, 25, 40};
    v.Colors = {0, 1, 2, 3, 4};
    v.AutoWeightModel = 3;
    v.CompensationLevel = 50;
    EXPECT_EQ(SaveRepertorySettingsSql(1001, v),
              "UPDATE Repertories SET RepCompensationLevel=50, AutoWeightModel=3, Grade1Weight=10, Grade2Weight=15, "
              "Grade3Weight=25, Grade4Weight=40, Grade1Color=1, Grade2Color=2, Grade3Color=3, Grade4Color=4 WHERE RepId=1001");
}

}  // namespace
