#pragma once
// A program folder with the demo patient file, a scripted prompt and file chooser, and helpers to read
// the patient window as the user sees it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QAction>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <memory>

#include "ground/messages/messages.h"
#include "demo_folder.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/demo/patdemo.h"
#include "patients/ui/diagnosispage.h"
#include "patients/ui/filechooser.h"
#include "patients/ui/historypage.h"
#include "patients/ui/matchmarks.h"
#include "patients/ui/objectlist.h"
#include "patients/ui/patgrid.h"
#include "patients/ui/patientspage.h"
#include "patients/ui/patmanform.h"
#include "patients/ui/saverepform.h"
#include "patients/ui/treatmentpage.h"
#include "storage/base/inifile.h"
#include "gui_keys.h"
#include "windows/qt_testapp.h"
#include "toolkit/prompt.h"

namespace galvtest {

// Where the user sees a row of a grid or list: scrolled into view, the middle of the first column shown
// (the ids of a grid are hidden).
inline QPoint RowPoint(QAbstractItemView* view, int row) {
    const QAbstractItemModel* m = view->model();
    int col = 0;
    if (auto* table = qobject_cast<QTableView*>(view))
        while (col < m->columnCount() - 1 && (table->isColumnHidden(col) || table->columnWidth(col) == 0)) ++col;
    if (auto* tree = qobject_cast<QTreeView*>(view))
        while (col < m->columnCount() - 1 && tree->isColumnHidden(col)) ++col;
    const QModelIndex at = m->index(row, col);
    // No point for a row that is not there: QTest would take a null point for the middle of the view.
    if (!at.isValid()) return {};
    view->scrollTo(at);
    return view->visualRect(at).center();
}

// A mouse click on that row.
inline void ClickRow(QAbstractItemView* view, int row) {
    const QPoint at = RowPoint(view, row);
    ASSERT_FALSE(at.isNull()) << "row " << row;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The left button pressed on one row, the mouse moved to another with the button held, released there.
inline void DragRow(QAbstractItemView* view, int from, int to) {
    const QPoint a = RowPoint(view, from);
    ASSERT_FALSE(a.isNull()) << "row " << from;
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, a);
    const QPoint b = RowPoint(view, to);
    if (b.isNull()) QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, a);
    ASSERT_FALSE(b.isNull()) << "row " << to;
    QTest::mouseMove(view->viewport(), b);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, b);
}

// A press of a button with the mouse: the user can press only a button that shows and is enabled.
// A check box or radio button takes the click on its indicator, at its left end (its middle may be
// empty space past the label, which takes no click).
inline void Press(QAbstractButton* button) {
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is hidden";
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is disabled";
    const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    const QPoint at = indicator ? QPoint(std::min(6, button->width() / 2), button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

// A press of the toolbar button that shows an action.
inline void PressOn(QAction* action) {
    QAbstractButton* button = nullptr;
    for (QObject* o : action->associatedObjects())
        if (auto* b = qobject_cast<QAbstractButton*>(o); b && b->isVisible()) button = b;
    ASSERT_TRUE(button) << action->objectName().toStdString() << " shows no button";
    Press(button);
}

// A double click on an entry of a list or tree, as the user opens it.
inline void DoubleClickIndex(QAbstractItemView* view, const QModelIndex& at) {
    ASSERT_TRUE(at.isValid());
    view->scrollTo(at);
    const QPoint p = view->visualRect(at).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

// A double click on a row of a list, as the user opens its entry.
inline void DoubleClickRow(QAbstractItemView* view, int row) { DoubleClickIndex(view, view->model()->index(row, 0)); }

// A right click at a point of a list or tree: the button pressed and released there, then the context
// menu request the platform sends after it (a test click alone sends none).
inline void RightClick(QAbstractItemView* view, const QPoint& at) {
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &menu);
}

// An item of a closed combo box chosen with the keys, as the user does (Home, then Down).
inline void Pick(QComboBox* combo, const QString& text) {
    const int at = combo->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    ClickInto(combo);
    KeyClick(combo, Qt::Key_Home);
    for (int i = 0; i < at; ++i) KeyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), at);
}

// Text typed into an edit in place of what it held.
inline void TypeOver(QLineEdit* edit, const QString& text) {
    ClickInto(edit);
    KeyClick(edit, Qt::Key_A, Qt::ControlModifier);
    KeyClick(edit, Qt::Key_Delete);
    TypeKeys(edit, text);
}

class PatWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir.isValid());
        CopyDemoTo(dir.path());
        QFile::remove(Path("galv.cfg"));
        galv::MakeDemoPatientFile(dir.path());
        galv::SetPatFileChooser(&chooser);
    }
    void TearDown() override {
        form.reset();
        galv::SetPatFileChooser(nullptr);
        Drain();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    galv::TPatManForm& Make() {
        form = std::make_unique<galv::TPatManForm>(dir.path());
        // Nobody answers the repertorization question of a new diagnosis: as Esc does, nothing is attached.
        form->Diagnoses().RunRepertorizationQuestion = [](galv::TSaveRepertorizationForm&) {};
        return *form;
    }
    // Made and shown, as the main window's entry leaves it once the user is let in.
    galv::TPatManForm& Shown() {
        Make();
        form->AccessPending = false;
        form->show();
        Drain();
        return *form;
    }
    // The texts of a grid column, row by row.
    static QStringList Column(const QTableView* grid, int col) {
        QStringList out;
        auto* m = qobject_cast<QStandardItemModel*>(grid->model());
        for (int r = 0; r < m->rowCount(); ++r) out << (m->item(r, col) ? m->item(r, col)->text() : QString());
        return out;
    }
    static int SelectedRow(const QTableView* grid) { return grid->currentIndex().row(); }
    int RowOfSurname(const QString& surname) const { return Column(form->Patients().PatientGrid, 1).indexOf(surname); }
    void ClickPerson(const QString& surname) {
        const int r = RowOfSurname(surname);
        ASSERT_GE(r, 0) << surname.toStdString();
        ClickRow(form->Patients().PatientGrid, r);
    }
    // A tools-menu item chosen with the mouse, as the user opens the menu and clicks it.
    void ChooseTool(QAction* item) {
        Press(form->Patients().HesloButton);
        QMenu* menu = form->SettingsMenu;
        ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    }
    QStringList Messages() const {
        QStringList out;
        for (const auto& s : prompt.History()) out << s.text;
        return out;
    }

    QTemporaryDir dir;
    galv::TScriptedPrompt prompt;
    galv::TPromptScope promptScope{&prompt};
    galv::TScriptedFileChooser chooser;
    std::unique_ptr<galv::TPatManForm> form;
};

}  // namespace galvtest
