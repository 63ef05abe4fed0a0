// The grids of the patient window follow the keyboard, the mouse and the header: after the current row
// moves by keys, type-ahead, a drag or a sort, the fields show that row's record and Modify and Delete
// act on it (what changed is read back from the store); the history's pane follows its tree's current
// node.
#include <QHeaderView>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QTreeView>
#include <QTest>
#include <QTextEdit>

#include "patients/ui/patgrid.h"
#include "patients/ui/patwindow_fixture.h"

using namespace galv;
using namespace galvtest;

namespace {
const QStringList kStateTypes = {QStringLiteral("chronický"), QStringLiteral("akútny"), QStringLiteral("kontrola")};

enum class TGrid { Patients, Diagnoses, Treatments };

class PatGridsTest : public PatWindowTest {
protected:
    // The grid of a tab, shown and with a record current that the keys then move away from.
    TPatGrid* Open(TGrid which) {
        // Each case on the demo file as it was made.
        form.reset();
        galv::MakeDemoPatientFile(dir.path());
        Shown();
        form->resize(900, 700);
        if (which == TGrid::Patients) {
            ClickPerson(QStringLiteral("D'Angelo"));
            return form->Patients().PatientGrid;
        }
        // Kováčová has three diagnoses; D'Angelo's first diagnosis has two treatments.
        ClickPerson(which == TGrid::Diagnoses ? QString::fromUtf8("Kováčová") : QStringLiteral("D'Angelo"));
        EXPECT_TRUE(form->SwitchTab(galv::DiagnosisTab));
        if (which == TGrid::Diagnoses) return form->Diagnoses().StatesGrid;
        ClickRow(form->Diagnoses().StatesGrid, 0);
        EXPECT_TRUE(form->SwitchTab(galv::TreatmentTab));
        return form->Treatments().TreatmentGrid;
    }
    // The text of the field that tells the records of a grid apart.
    QString ShownText(TGrid which) const {
        switch (which) {
            case TGrid::Patients: return form->Patients().SurnameEdit->text();
            case TGrid::Diagnoses: return form->Diagnoses().StateDescriptionEdit->text();
            case TGrid::Treatments: return form->Treatments().DavkovanieEdit->text();
        }
        return {};
    }
    // The same, read from the store for a record id.
    QString Stored(TGrid which, int id) const {
        switch (which) {
            case TGrid::Patients: return form->PatData().ShowPerson(id).Person.Surname;
            case TGrid::Diagnoses:
                return form->PatData().ShowState(form->SelectedPersonId(), QString::number(id), kStateTypes).State.Comment;
            case TGrid::Treatments: return form->PatData().ShowTreatment(id).Dosage;
        }
        return {};
    }
    bool Exists(TGrid which, int id) const {
        switch (which) {
            case TGrid::Patients: return form->PatData().ShowPerson(id).Found;
            case TGrid::Diagnoses: return form->PatData().ShowState(form->SelectedPersonId(), QString::number(id), kStateTypes).Found;
            case TGrid::Treatments: return form->PatData().ShowTreatment(id).Found;
        }
        return false;
    }
    QPushButton* Button(TGrid which, bool modify) const {
        switch (which) {
            case TGrid::Patients: return modify ? form->Patients().ModifyButton : form->Patients().DeleteButton;
            case TGrid::Diagnoses: return modify ? form->Diagnoses().EditStateButton : form->Diagnoses().DeleteStateButton;
            case TGrid::Treatments: return modify ? form->Treatments().EditTreatment : form->Treatments().DeleteTreatment;
        }
        return nullptr;
    }
    QPushButton* SaveOf(TGrid which) const {
        return which == TGrid::Patients ? form->Patients().SaveButton : which == TGrid::Diagnoses ? form->Diagnoses().SaveStateButton
                                                                                        : form->Treatments().SaveTreatmentButton;
    }
    QLineEdit* EditOf(TGrid which) const {
        return which == TGrid::Patients ? form->Patients().SurnameEdit : which == TGrid::Diagnoses ? form->Diagnoses().StateDescriptionEdit
                                                                                         : form->Treatments().DavkovanieEdit;
    }
};
}  // namespace

TEST_F(PatGridsTest, FieldsAndCommandsFollowTheCurrentRowHoweverItMoves) {
    struct Case {
        const char* name;
        TGrid grid;
        Qt::Key key;        // pressed, unless text is typed for the type-ahead or the mouse drags
        const char* typed;
        bool modify;  // else delete
        bool drag = false;  // from the current row to the next one (the first when it is the last)
    };
    const Case cases[] = {
        {"patients, Down, delete", TGrid::Patients, Qt::Key_Down, "", false},
        {"patients, End, modify", TGrid::Patients, Qt::Key_End, "", true},
        {"patients, type-ahead, delete", TGrid::Patients, Qt::Key_unknown, "K", false},
        {"diagnoses, Home, delete", TGrid::Diagnoses, Qt::Key_Home, "", false},
        {"diagnoses, Up, modify", TGrid::Diagnoses, Qt::Key_Up, "", true},
        {"treatments, Up, delete", TGrid::Treatments, Qt::Key_Up, "", false},
        {"treatments, PageUp, modify", TGrid::Treatments, Qt::Key_PageUp, "", true},
        {"patients, drag, modify", TGrid::Patients, Qt::Key_unknown, "", true, true},
        {"diagnoses, drag, delete", TGrid::Diagnoses, Qt::Key_unknown, "", false, true},
        {"treatments, drag, modify", TGrid::Treatments, Qt::Key_unknown, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        TPatGrid* grid = Open(c.grid);
        const int before = grid->SelectedId();
        const QString beforeText = ShownText(c.grid);
        ASSERT_GE(before, 0);
        if (c.drag) {
            const int from = grid->currentIndex().row();
            DragRow(grid, from, from + 1 < grid->model()->rowCount() ? from + 1 : 0);
        } else {
            ClickInto(grid);
            if (c.key == Qt::Key_unknown) TypeKeys(grid, QString::fromUtf8(c.typed));
            else KeyClick(grid, c.key);
        }
        const int moved = grid->SelectedId();
        ASSERT_GE(moved, 0);
        ASSERT_NE(moved, before) << "the key or the drag moved the current row";
        EXPECT_EQ(ShownText(c.grid), Stored(c.grid, moved)) << "the fields show the new current row";
        const std::vector<TObjectNodeRec> objectsBefore =
            c.grid == TGrid::Diagnoses ? form->PatData().StateObjects(moved) : std::vector<TObjectNodeRec>{};
        if (c.modify) {
            QTest::mouseClick(Button(c.grid, true), Qt::LeftButton);
            EditOf(c.grid)->setText(QStringLiteral("Zmenené"));
            QTest::mouseClick(SaveOf(c.grid), Qt::LeftButton);
            EXPECT_EQ(Stored(c.grid, moved), QStringLiteral("Zmenené"));
            EXPECT_EQ(Stored(c.grid, before), beforeText) << "the row left behind is untouched";
            if (c.grid == TGrid::Diagnoses) {
                EXPECT_EQ(form->PatData().StateObjects(moved).size(), objectsBefore.size()) << "its objects stay";
            }
        } else {
            prompt.Answer(TPromptAnswer::Yes);
            const QString shown = ShownText(c.grid);
            QTest::mouseClick(Button(c.grid, false), Qt::LeftButton);
            ASSERT_FALSE(prompt.History().empty());
            // The question names the record shown (a diagnosis and a treatment by its date).
            EXPECT_TRUE(prompt.History().back().text.contains(c.grid == TGrid::Patients ? shown : QStringLiteral(" ?")));
            EXPECT_FALSE(Exists(c.grid, moved)) << "the record shown went";
            EXPECT_TRUE(Exists(c.grid, before)) << "the record left behind stays";
        }
        form.reset();
    }
}

// While a record is edited the keys still move the diagnosis and treatment grids (the patients grid
// goes back to the edited person), but the fields stay and Save writes to the record whose edit
// began; afterwards the fields show the grid's row again.
TEST_F(PatGridsTest, EditModeKeepsTheRecordWhoseEditBegan) {
    for (TGrid which : {TGrid::Patients, TGrid::Diagnoses, TGrid::Treatments}) {
        SCOPED_TRACE(int(which));
        TPatGrid* grid = Open(which);
        const int opened = grid->SelectedId();
        QTest::mouseClick(Button(which, true), Qt::LeftButton);
        EditOf(which)->setText(QStringLiteral("Upravené"));
        ClickInto(grid);
        KeyClick(grid, which == TGrid::Patients ? Qt::Key_Down : Qt::Key_Home);
        Drain();
        // A person's edit keeps its row in the grid; the other grids move.
        if (which == TGrid::Patients) {
            EXPECT_EQ(grid->SelectedId(), opened) << "the row goes back to the edited person";
        } else {
            ASSERT_NE(grid->SelectedId(), opened);
        }
        EXPECT_EQ(EditOf(which)->text(), QStringLiteral("Upravené")) << "the fields stay while editing";
        QTest::mouseClick(SaveOf(which), Qt::LeftButton);
        EXPECT_EQ(Stored(which, opened), QStringLiteral("Upravené"));
        EXPECT_EQ(ShownText(which), Stored(which, grid->SelectedId()));
        form.reset();
    }
}

namespace {
// A click on a column's title, as the user sorts.
void ClickHeader(QTableView* grid, int column) {
    QHeaderView* h = grid->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

int ColumnOf(const QTableView* grid, const QString& title) {
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == title) return c;
    return -1;
}
}  // namespace

// A header click sorts the diagnoses and the treatments as it sorts the patients: dates by date, numbers
// by value, and the record that was current stays current and shown.
TEST_F(PatGridsTest, HeaderClicksSortEveryGridAndKeepTheRecord) {
    struct Case {
        const char* name;
        TGrid grid;
        const char* column;
    };
    const Case cases[] = {
        {"patients by name", TGrid::Patients, "Meno"},
        {"diagnoses by date", TGrid::Diagnoses, "Dátum"},
        {"diagnoses by energy", TGrid::Diagnoses, "Energia"},
        {"treatments by start", TGrid::Treatments, "Začiatok liečby"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPatGrid* grid = Open(c.grid);
        const int column = ColumnOf(grid, QString::fromUtf8(c.column));
        ASSERT_GE(column, 0);
        const int current = grid->SelectedId();
        const QString shown = ShownText(c.grid);
        QStringList ascending;
        for (int click = 0; click < 2; ++click) {
            ClickHeader(grid, column);
            EXPECT_EQ(grid->SelectedId(), current) << "the record stays current";
            EXPECT_EQ(ShownText(c.grid), shown) << "and shown";
            const QStringList values = Column(grid, column);
            if (click == 0) {
                ascending = values;
                continue;
            }
            QStringList reversed(ascending.rbegin(), ascending.rend());
            EXPECT_EQ(values, reversed) << "a second click sorts the other way";
        }
        if (c.grid == TGrid::Diagnoses && QString::fromUtf8(c.column) == QStringLiteral("Dátum")) {
            QList<QDate> dates;
            for (const QString& d : ascending) dates << QLocale().toDate(d, QLocale::ShortFormat);
            EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end())) << ascending.join(' ').toStdString();
        }
        if (c.grid == TGrid::Diagnoses && QString::fromUtf8(c.column) == QStringLiteral("Energia")) {
            QList<int> numbers;
            for (const QString& n : ascending) numbers << n.toInt();
            EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << ascending.join(' ').toStdString();
        }
        // After the sort the keys and the commands still act on the row shown.
        ClickInto(grid);
        KeyClick(grid, Qt::Key_Home);
        EXPECT_EQ(ShownText(c.grid), Stored(c.grid, grid->SelectedId()));
        form.reset();
    }
}

// Dates sort by the stored date, also where the locale shows only two digits of the year: a diagnosis
// and a treatment moved to 1999 come before those of 2025.
TEST_F(PatGridsTest, DatesSortByTheStoredDateWhateverTheLocaleShows) {
    struct TLocaleScope {
        QLocale saved;
        ~TLocaleScope() { QLocale::setDefault(saved); }
    } scope;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* name;
        TGrid grid;
        int tab;
        const char* column;
        const char* update;  // moves the record to 1999
    };
    const Case cases[] = {
        {"diagnoses", TGrid::Diagnoses, galv::DiagnosisTab, "Dátum",
         "UPDATE STATES SET STATEDATE = '1999-12-31 10:00:00' WHERE STATEID = %1"},
        {"treatments", TGrid::Treatments, galv::TreatmentTab, "Začiatok liečby",
         "UPDATE TREATMENTS SET TREATMENTSTART = '1999-12-31 10:00:00' WHERE TREATMENTID = %1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPatGrid* grid = Open(c.grid);
        const int last = grid->Model()->rowCount() - 1;
        ASSERT_GT(last, 0);
        const int id = grid->CellNumber(last, grid->IdColumn());
        form->PatData().Exec(QString::fromLatin1(c.update).arg(id));
        ASSERT_TRUE(form->SwitchTab(c.tab));  // the tab shows the store again
        const int column = ColumnOf(grid, QString::fromUtf8(c.column));
        ASSERT_GE(column, 0);
        ASSERT_TRUE(Column(grid, column).contains(QStringLiteral("12/31/99"))) << Column(grid, column).join(' ').toStdString();
        ClickHeader(grid, column);
        EXPECT_EQ(grid->CellNumber(0, grid->IdColumn()), id) << Column(grid, column).join(' ').toStdString();
        ClickHeader(grid, column);
        EXPECT_EQ(grid->CellNumber(last, grid->IdColumn()), id) << "last when sorted the other way";
        form.reset();
    }
}

// The history's pane shows the node the keys move to; a treatment shows its own notes.
TEST_F(PatGridsTest, HistoryPaneFollowsTheKeysAndShowsATreatmentsOwnNotes) {
    Shown();
    ClickPerson(QStringLiteral("D'Angelo"));
    // One treatment whose record and resource numbers differ, with notes of its own.
    TPatData& data = form->PatData();
    const TPatGridContent states = data.FillStatesGrid(form->SelectedPersonId());
    const TPatGridContent treatments = data.FillTreatmentGrid(states.Rows.at(0).at(0).toInt());
    ASSERT_EQ(treatments.Rows.size(), 2u);
    const int treatmentId = treatments.Rows[1][0].toInt(), resId = treatments.Rows[1][1].toInt();
    data.Exec("UPDATE TREATMENTS SET TREATMENTID = 900 WHERE TREATMENTID = " + QString::number(treatmentId));
    data.Exec("UPDATE TREATMENTDETAIL SET TREATMENTID = 900 WHERE TREATMENTID = " + QString::number(treatmentId));
    const TTreatmentFields t = data.ShowTreatment(resId);
    data.UpdateTreatment(900, resId, TRichText::FromRtf("{\\rtf1 Vlastn\\'e9 pozn\\'e1mky\\par}"), t.Dosage, t.Potency,
                         QString(), QString(), t.Types.Items.value(t.Types.Selected), t.Start);
    ASSERT_TRUE(form->SwitchTab(galv::HistoryTab));
    QTreeView* tree = form->History().HistoryTree;
    ClickItem(tree, form->History().HistoryModel->index(0, 0));
    // Down through the first diagnosis and its two treatments to the next diagnosis.
    QMap<int, QString> notes;  // by TreatmentId
    for (int i = 0; i < 3; ++i) {
        KeyClick(tree, Qt::Key_Down);
        notes[tree->currentIndex().siblingAtColumn(0).data(Qt::UserRole + 2).toInt()] =
            form->History().HistoryRichEdit->toPlainText();
    }
    ASSERT_TRUE(notes.contains(900)) << "the renumbered treatment was passed";
    EXPECT_TRUE(notes[900].contains(QString::fromUtf8("Vlastné poznámky"))) << notes[900].toStdString();
    ASSERT_TRUE(notes.contains(-1)) << "the keys reached the next diagnosis";
    EXPECT_TRUE(notes[-1].contains(QString::fromUtf8("Zhoršenie v máji"))) << notes[-1].toStdString();
    notes.remove(900);
    notes.remove(-1);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.first().contains(QString::fromUtf8("Poznámky"))) << notes.first().toStdString();
    EXPECT_FALSE(notes.first().contains(QString::fromUtf8("Vlastné")));
}
