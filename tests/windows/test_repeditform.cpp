// The structure catalogue window and the new-structure dialog driven through their widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "windows/qt_testapp.h"
#include "windows/user_text.h"
#include "sql_rows.h"
#include "workspace/repertory/repdb_demo.h"
#include "workspace/windows/newstrucform.h"
#include "toolkit/prompt.h"
#include "workspace/windows/repeditform.h"

using namespace galv;
using namespace galvtest;

namespace {

// Runs the structure catalogue window and the new-structure dialog against a real editors.db3 in a
// temporary folder. The fixture creates that file with one built-in row before each test, and a
// scripted prompt in scope records the messages and gives the answers, so nothing waits for a
// user. Some tests build the dialog directly on an open catalogue; the others work through the
// window, in one case with a subclass that shows the dialog and lets the test fill it. Results are
// read from the widgets, the prompt history and, for what must have been stored, the database
// files opened again by the test.
QStringList Rows(TDISQLite3Database& db, const std::string& sql) { return galvtest::SqlRows(db, sql); }

// The window with its dialog filled in by the test instead of the user.
class TScriptedRepEditForm : public TRepEditForm {
public:
    using TRepEditForm::TRepEditForm;
    // Runs between showing the dialog and reading its result, so it has to be set before the add
    // action is triggered and has to press OK itself. Left unset, the dialog's untouched result is
    // returned.
    std::function<void(TNewStrucForm&)> fill;

protected:
    int ExecNewStrucForm() override {
        // The dialog lives only for this call; a fill function must not keep the reference it
        // gets.
        TNewStrucForm form(Editors(), AppFolder(), this);
        form.show();
        // show() returns at once, unlike a modal run, so the filling happens here in the same call
        // and the clicks made in it decide the result.
        if (fill) fill(form);
        return form.result();
    }
};

class RepEditFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application has to exist before a test builds its first widget.
        App();
        ASSERT_TRUE(dir.isValid());
        TDISQLite3Database db((dir.path() + "/editors.db3").toStdString());
        db.CreateDatabase();
        db.Execute(CreateDimensionsTableSql());
        // UserDimension 0 marks this row as built in, which the removal test needs for its
        // refusal. OrderID 1 puts it ahead of the rows that test adds.
        db.Execute("INSERT INTO Dimensions (DimId, DimName, DatabasePath, DimTable, DimPKID, DimParentId, DimOrderId, "
                   "DimTextCol, UserDimension, OrderID, DimBridgeColName) VALUES (1, 'Lieky', 'base.db3', 'Remedies', "
                   "'RemId', '', 'RemName', 'RemName', 0, 1, 'RemId')");
    }
    QTemporaryDir dir;
    TScriptedPrompt prompt;
    // Declared after prompt because it takes its address; members are destroyed in reverse, so the
    // scope ends while the prompt still exists.
    TPromptScope scope{&prompt};
};

TEST_F(RepEditFormTest, DialogChecksItsFieldsInOrderAndFocusesTheFaultyOne) {
    TDISQLite3Database editors((dir.path() + "/editors.db3").toStdString());
    editors.Open();
    TNewStrucForm form(editors, dir.path());
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
    EXPECT_EQ(form.height(), 295);
    EXPECT_FALSE(form.AdvancedButton->isEnabled());
    // Several fields are still empty, yet exactly one message is expected: the check stops at the
    // first fault. Each later step mends one field, and the next OK reaches the next complaint.
    form.OkButton->click();
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, QString::fromUtf8("Musíte zadať typ štruktúry."));
    form.StrucCombo->setCurrentIndex(3);  // plain list: no parent column
    EXPECT_FALSE(form.ParentCombo->isEnabled());
    EXPECT_EQ(form.BridgeLabelText(), QString::fromUtf8("Premosťovacia tabuľka (nepovinné)"));
    form.OperCombo->setCurrentIndex(2);
    EXPECT_TRUE(form.AdvancedButton->isEnabled());
    form.StrucNameEdit->setText("  Zoznam ");
    form.DatabaseEdit->setText("nie.db3");
    form.OkButton->click();
    EXPECT_EQ(prompt.History().back().text, QString::fromUtf8("Databáza \"nie.db3\" neexistuje."));
    // The name is trimmed in the edit itself, even though this OK was refused because of the
    // database.
    EXPECT_EQ(form.StrucNameEdit->text(), "Zoznam");
    EXPECT_EQ(form.focusWidget(), form.DatabaseEdit);
    // Attaching an existing file: the details open by themselves, the first missing field is the table.
    form.DatabaseEdit->setText("editors.db3");
    // Setting the database text was enough to open the details; no button was clicked. The height
    // grows from 295 to 625, by 330 pixels.
    EXPECT_TRUE(form.DetailsShown());
    EXPECT_EQ(form.height(), 625);
    EXPECT_EQ(form.AdvancedButton->text(), QString::fromUtf8("Základné možnosti..."));
    form.OkButton->click();
    EXPECT_EQ(prompt.History().back().text, QString::fromUtf8("Musíte zadať názov tabuľky."));
    // Manual sorting asks for the sort column.
    EXPECT_FALSE(form.SortCombo->isEnabled());
    form.SortingManual->setChecked(true);
    EXPECT_TRUE(form.SortCombo->isEnabled());
    Screenshot(form, "newstrucform.png");
    // The button toggles, and the details are already open, so this click closes them and brings
    // back the old height and caption.
    form.AdvancedButton->click();
    EXPECT_EQ(form.height(), 295);
    EXPECT_EQ(form.AdvancedButton->text(), QString::fromUtf8("Rozšírené možnosti..."));
}

// The details open below the dialog's basic part; a dialog standing low on a small screen moves up
// as far as it takes to keep its buttons on the screen.
TEST_F(RepEditFormTest, DetailsOpenedLowOnTheScreenStayOnIt) {
    TDISQLite3Database editors((dir.path() + "/editors.db3").toStdString());
    editors.Open();
    TNewStrucForm form(editors, dir.path());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
    // QRect::bottom() is top + height - 1. With an area from 0 to 767 and a frame 330 high, y is
    // 767 - 330 - 10 = 427 and the frame ends at 756, which leaves no room for the details below.
    const QPoint low(area.left() + 20, area.bottom() - form.frameGeometry().height() - 10);
    form.move(low);
    // The window system may carry out a move later; low is the reference for all that follows, so
    // the position must be reached first.
    ASSERT_TRUE(WaitFor([&] { return form.frameGeometry().topLeft() == low; }));
    form.StrucCombo->setCurrentIndex(3);
    form.OperCombo->setCurrentIndex(2);
    ASSERT_TRUE(form.AdvancedButton->isEnabled());
    QTest::mouseClick(form.AdvancedButton, Qt::LeftButton);
    ASSERT_TRUE(form.DetailsShown());
    ASSERT_TRUE(WaitFor([&] { return form.frameGeometry().top() < low.y(); })) << "the dialog moved up";
    const QRect frame = form.frameGeometry();
    EXPECT_EQ(frame.left(), low.x());
    EXPECT_GE(frame.top(), area.top());
    // Either the whole frame fits, or it is taller than the screen and stands at the very top.
    EXPECT_TRUE(frame.bottom() <= area.bottom() || frame.top() == area.top())
        << "as low as the screen lets it: " << frame.top() << ".." << frame.bottom();
    // Hiding the details again leaves the dialog where it stands.
    QTest::mouseClick(form.AdvancedButton, Qt::LeftButton);
    // Lets a late move arrive before the position is compared, otherwise the check could pass too
    // early.
    Drain();
    EXPECT_EQ(form.frameGeometry().topLeft(), frame.topLeft());
}

// A character the name cannot hold brings up a note; the click on the note field below still lands
// there, and what is typed next goes into it.
TEST_F(RepEditFormTest, TheLeftOutCharacterNoteLeavesTheNextFieldToTheClick) {
    TDISQLite3Database editors((dir.path() + "/editors.db3").toStdString());
    editors.Open();
    TNewStrucForm form(editors, dir.path());
    form.move(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(20, 20));
    form.show();
    // Keys and QApplication::focusWidget() depend on the active window.
    ASSERT_TRUE(galvtest::ActivateWindowOf(&form));
    ClickAtCentreOf(form.StrucNameEdit);
    ASSERT_EQ(QApplication::focusWidget(), form.StrucNameEdit);
    TypeKeys(form.StrucNameEdit, QStringLiteral("Moja"));
    TypeText(form.StrucNameEdit, QString::fromUtf8("😀"));
    ASSERT_TRUE(LeftOutNoteShown());
    // An empty list means that the note covers no input field; widgetAt then confirms it for the
    // very point that is clicked.
    EXPECT_EQ(InputsUnderLeftOutNote(form.StrucNameEdit), QStringList());
    const QPoint noteField = form.StrucNoteEdit->mapToGlobal(form.StrucNoteEdit->rect().center());
    EXPECT_EQ(QApplication::widgetAt(noteField), form.StrucNoteEdit);
    EXPECT_EQ(ClickAtCentreOf(form.StrucNoteEdit), form.StrucNoteEdit);
    TypeKeys(form.StrucNoteEdit, QStringLiteral("pozn"));
    // Both texts matter: the name kept neither the emoji nor the later keys, and the note field
    // got all of them.
    EXPECT_EQ(form.StrucNameEdit->text(), QStringLiteral("Moja"));
    EXPECT_EQ(form.StrucNoteEdit->text(), QStringLiteral("pozn"));
}

TEST_F(RepEditFormTest, NewRepertoryThroughTheDialogAppearsInTheGrid) {
    TScriptedRepEditForm window(dir.path());
    ASSERT_EQ(window.DimensionGrid->rowCount(), 1);
    window.fill = [&](TNewStrucForm& f) {
        f.StrucCombo->setCurrentIndex(1);
        f.OperCombo->setCurrentIndex(1);
        // Typed with an emoji that the catalogue's code page cannot hold: left out, the blank trimmed.
        ClickInto(f.StrucNameEdit);
        // The apostrophes would end an SQL string literal early if the name were pasted into a
        // statement unescaped.
        Type(f.StrucNameEdit, QString::fromUtf8("Môj 'repertórium' 😀"));
        f.DatabaseEdit->setText(dir.path() + "/Data/moj.db3");
        f.DataPasswordEdit->setText(" heslo ");  // blanks are part of a password
        f.CustomDataCombo->setEditText("Pozn");
        f.OkButton->click();
    };
    QDir().mkpath(dir.path() + "/Data");
    // Runs the whole chain before returning: the dialog, the fill function with its OK, and the
    // new grid row.
    window.AddDimButton->trigger();
    ASSERT_FALSE(prompt.History().empty());
    EXPECT_EQ(prompt.History().back().text, QString::fromUtf8("Štruktúra bola úspešne pripojená."));
    ASSERT_EQ(window.DimensionGrid->rowCount(), 2);
    EXPECT_EQ(window.DimensionGrid->item(1, 0)->text(), QString::fromUtf8("Môj 'repertórium'"));
    EXPECT_EQ(window.DimensionGrid->item(1, 6)->text(), QString::fromUtf8("Repertórium"));
    EXPECT_EQ(window.DimensionGrid->item(1, 7)->text(), QString::fromUtf8("Lieky"));
    // Typed as an absolute path, shown relative to the program folder.
    EXPECT_EQ(window.DimensionGrid->item(1, 4)->text(), "Data/moj.db3");
    EXPECT_EQ(window.DimensionGrid->horizontalHeaderItem(6)->text(), QString::fromUtf8("Typ štruktúry"));
    Screenshot(window, "repeditform.png");
    // The database was made with the password as typed.
    TDISQLite3Database made((dir.path() + "/Data/moj.db3").toStdString());
    // Set before Open, with the same blanks as typed in the dialog.
    made.Password = " heslo ";
    made.Open();
    EXPECT_EQ(Rows(made, "SELECT name FROM sqlite_master WHERE name='Struc'"), QStringList{"Struc"});
}

TEST_F(RepEditFormTest, ColumnListsFollowTheTableAndTheDatabase) {
    for (const char* name : {"a.db3", "b.db3"}) {
        TDISQLite3Database db((dir.path() + "/" + name).toStdString());
        db.CreateDatabase();
        // Both files have a table Prvá but with different columns, so a list left over from the
        // other database would show.
        db.Execute(name[0] == 'a' ? "CREATE TABLE Prvá (Id INTEGER, Nazov TEXT); CREATE TABLE Druhá (Kľúč INTEGER, Text2 TEXT)"
                                  : "CREATE TABLE Prvá (Iná INTEGER)");
    }
    TDISQLite3Database editors((dir.path() + "/editors.db3").toStdString());
    editors.Open();
    TNewStrucForm form(editors, dir.path());
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
    form.StrucCombo->setCurrentIndex(2);
    form.OperCombo->setCurrentIndex(2);
    form.DatabaseEdit->setText("a.db3");
    ASSERT_TRUE(form.DetailsShown());
    // Entering a combo offers its list, read at that moment.
    auto enter = [](QComboBox* combo) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        // sendEvent delivers the focus event directly, so the list can be read on the next line
        // without moving the real focus.
        QApplication::sendEvent(combo, &in);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    };
    // Sorted by name; the tables were created the other way round.
    EXPECT_EQ(enter(form.TableCombo), (QStringList{QString::fromUtf8("Druhá"), QString::fromUtf8("Prvá")}));
    form.TableCombo->setEditText(QString::fromUtf8("Prvá"));
    EXPECT_EQ(enter(form.PKCombo), (QStringList{"Id", "Nazov"}));
    form.PKCombo->setEditText("Id");
    form.TableCombo->setEditText(QString::fromUtf8("Druhá"));
    EXPECT_EQ(enter(form.PKCombo), (QStringList{QString::fromUtf8("Kľúč"), "Text2"}));
    // Id is no column of Druhá, yet refilling the list leaves the edit text alone.
    EXPECT_EQ(form.PKCombo->currentText(), "Id") << "the text chosen stays";
    form.TableCombo->setEditText(QString::fromUtf8("Nijaká"));
    // An unknown table empties the list instead of leaving the previous columns in it.
    EXPECT_EQ(enter(form.TextCombo), QStringList());
    // Another database: its own tables and columns.
    form.DatabaseEdit->setText("b.db3");
    form.TableCombo->setEditText(QString::fromUtf8("Prvá"));
    EXPECT_EQ(enter(form.PKCombo), QStringList{QString::fromUtf8("Iná")});
}

TEST_F(RepEditFormTest, RemovalOnlyOfUserStructuresAndMovesWriteTheShownOrder) {
    {
        TDISQLite3Database db((dir.path() + "/editors.db3").toStdString());
        db.Open();
        // Gives S2, S3 and S4 the orders 20, 30 and 40, so the grid shows Lieky, S2, S3, S4 in
        // rows 0 to 3.
        for (int id : {2, 3, 4})
            db.Execute("INSERT INTO Dimensions (DimId, DimName, UserDimension, OrderID) VALUES (" + std::to_string(id) +
                       ", 'S" + std::to_string(id) + "', 1, " + std::to_string(id * 10) + ")");
    }
    TRepEditForm window(dir.path());
    window.DimensionGrid->setCurrentCell(0, 0);
    window.DeleteButton->trigger();
    EXPECT_EQ(prompt.History().back().text, QString::fromUtf8("Vymazať môžete iba používateľom definované štruktúry."));
    EXPECT_EQ(window.DimensionGrid->rowCount(), 4);

    window.DimensionGrid->setCurrentCell(2, 0);
    // The answer has to be ready before the trigger, because the question is asked and answered
    // inside it.
    prompt.Answer(TPromptAnswer::No);
    window.DeleteButton->trigger();
    EXPECT_EQ(prompt.History().back().text, QString::fromUtf8("Naozaj chcete odstrániť štruktúru \"S3\"?"));
    EXPECT_EQ(window.DimensionGrid->rowCount(), 4);
    prompt.Answer(TPromptAnswer::Yes);
    window.DeleteButton->trigger();
    EXPECT_EQ(window.DimensionGrid->rowCount(), 3);

    // With S3 gone, row 2 is S4. One move up puts it in row 1, the next in row 0, and the move
    // down returns it to row 1: Lieky, S4, S2.
    window.DimensionGrid->setCurrentCell(2, 0);
    window.MoveUpButton->trigger();
    EXPECT_EQ(window.DimensionGrid->currentRow(), 1);
    EXPECT_EQ(window.DimensionGrid->item(1, 0)->text(), "S4");
    // This works on S4 again only because the current row moved along with it.
    window.MoveUpButton->trigger();
    window.MoveDownButton->trigger();
    TDISQLite3Database db((dir.path() + "/editors.db3").toStdString());
    db.Open();
    // The orders 1, 20 and 40 have become 1, 2 and 3 in the shown sequence. The window is still
    // open here, so the moves were stored without waiting for it to close.
    EXPECT_EQ(Rows(db, "SELECT DimId, OrderID FROM Dimensions ORDER BY OrderID"),
              (QStringList{"1|1", "4|2", "2|3"}));
}

}  // namespace
