// galvtool patients window: the patient manager window of a program folder, offscreen and without the
// password step; selects a person, diagnosis and treatment as the row clicks do, opens a tab through
// its handlers, clicks into a grid and presses keys there as a user would, and prints what the tab
// shows. The window is closed through its close query, so its settings are written as after a user's
// session.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMetaEnum>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

#include <iostream>

#include "ground/messages/prompt.h"
#include "galvtool/command.h"
#include "galvtool/gui_input.h"
#include "galvtool/stderr_prompt.h"
#include "patients/core/patdata.h"
#include "patients/ui/diagnosispage.h"
#include "patients/ui/filechooser.h"
#include "patients/ui/historypage.h"
#include "patients/ui/objectlist.h"
#include "patients/ui/patgrid.h"
#include "patients/ui/patientspage.h"
#include "patients/ui/patmanform.h"
#include "patients/ui/treatmentpage.h"

namespace {

// The application is made by the patient viewer's commands (patients view, report and window).
using galvtool::TStderrPrompt;

std::string Cell(const QString& s) {
    QString t = s;
    // The order matters. Backslashes go first, so that the escapes added later are not doubled. CR
    // LF and the paragraph separator become a plain line feed before line feeds are escaped, so a
    // Windows line end prints as one \n, and only a lone carriage return is left to become \r.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(0x2029), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return t.toStdString();
}

// "GRID:KEY[,KEY...]": the grid's name and the keys, by their Qt names (Down, PageDown, End, ...); a
// single character is typed as text (the grid's type-ahead).
struct TKeys {
    std::string Grid;
    QStringList Keys;
};

// Splits at the first colon: "patients:Down,Down,End" gives the grid patients and three keys. All
// names are checked here, before a window exists, so a typing error ends as a usage error and not
// halfway through the key presses.
TKeys ParseKeys(const std::string& v) {
    const size_t colon = v.find(':');
    if (colon == std::string::npos) throw galvtool::UsageError{"--keys takes GRID:KEY[,KEY...]"};
    TKeys k;
    k.Grid = v.substr(0, colon);
    if (k.Grid != "patients" && k.Grid != "diagnoses" && k.Grid != "treatments")
        throw galvtool::UsageError{"--keys: GRID is one of patients, diagnoses, treatments"};
    const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    // Empty parts are dropped, so "patients:" is valid and means a click into the grid with no key
    // after it.
    for (const QString& name : QString::fromUtf8(v.substr(colon + 1)).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // The names are those of the Qt::Key enum without their prefix: Down is looked up as
        // Key_Down. A single character passes even if the enum lacks it, because PressKeys types
        // it as text.
        keys.keyToValue(("Key_" + name.toStdString()).c_str(), &ok);
        if (!ok && name.size() != 1) throw galvtool::UsageError{"--keys: unknown key " + name.toStdString()};
        k.Keys << name;
    }
    return k;
}

// The grid clicked on its current row, then each key pressed and released through the window system to
// the widget that has the focus, as the keyboard delivers it.
bool PressKeys(QWidget* window, QWidget* grid, const TKeys& k) {
    // Keys go to the focus widget of the active window, so without activation they would have no
    // receiver.
    if (!galvtool::ShowActive(window)) {
        std::cerr << "the window does not become active\n";
        return false;
    }
    galvtool::ClickInto(grid);
    for (const QString& name : k.Keys) {
        // Length decides the route, the same test as in ParseKeys: "a" is typed as text,
        // "PageDown" is pressed as a key. The first failure ends the run of keys, and the rest are
        // not sent.
        const bool sent = name.size() == 1 ? galvtool::TypeKeys(name) : galvtool::PressKey(name);
        if (!sent) {
            std::cerr << "no window has the keyboard\n";
            return false;
        }
    }
    return true;
}

// A widget that belongs to a compound control (the edit of a combo box, spin box or date picker).
bool IsPart(const QWidget* w) {
    // Starts at the parent, so a combo box or spin box is not a part of itself, but the line edit
    // inside it is. Date pickers are covered because QDateTimeEdit derives from QAbstractSpinBox.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return true;
    return false;
}

void PrintFields(const QWidget* page) {
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // Without the IsPart test the inner edit of a spin box or combo box could be listed as a
        // field beside its owner. Names that begin with qt_ belong to widgets Qt makes for itself.
        if (w->objectName().isEmpty() || IsPart(w) || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        QString value;
        bool field = true;
        // The first matching type supplies the value. A separate flag marks a match, so an empty
        // edit still prints a line with an empty value, while labels, grids and other widgets
        // print nothing.
        if (auto* e = qobject_cast<QLineEdit*>(w)) value = e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w)) value = c->currentText();
        else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) value = d->text();
        else if (auto* s = qobject_cast<QSpinBox*>(w)) value = QString::number(s->value());
        else if (auto* t = qobject_cast<QSlider*>(w)) value = QString::number(t->value());
        else if (auto* b = qobject_cast<QCheckBox*>(w)) value = b->isChecked() ? "1" : "0";
        else if (auto* r = qobject_cast<QRadioButton*>(w)) value = r->isChecked() ? "1" : "0";
        else if (auto* x = qobject_cast<QTextEdit*>(w)) value = x->toPlainText();
        else field = false;
        if (field) std::cout << "field\t" << w->objectName().toStdString() << '\t' << Cell(value) << '\n';
    }
}

// Row 0 holds the column headings, and data rows count from 1, so model row 0 is printed as 1.
// Each table on the page must have a model, as it is used without a test.
void PrintGrids(const QWidget* page) {
    for (QTableView* g : page->findChildren<QTableView*>()) {
        const QAbstractItemModel* m = g->model();
        const std::string name = g->objectName().toStdString();
        std::cout << "row\t" << name << "\t0";
        for (int c = 0; c < m->columnCount(); ++c) std::cout << '\t' << Cell(m->headerData(c, Qt::Horizontal).toString());
        std::cout << '\n';
        for (int r = 0; r < m->rowCount(); ++r) {
            std::cout << "row\t" << name << '\t' << r + 1;
            for (int c = 0; c < m->columnCount(); ++c) std::cout << '\t' << Cell(m->index(r, c).data().toString());
            std::cout << '\n';
        }
    }
}

// A cell without a foreground colour gives a default brush, whose colour is black, so "black"
// covers both unset cells and any colour other than pure red or Qt::green.
const char* ColourName(const QVariant& brush) {
    const QColor c = brush.value<QBrush>().color();
    return c == QColor(Qt::red) ? "red" : c == QColor(Qt::green) ? "green" : "black";
}

// Prints a node before its children and passes depth + 1 down, so the tree can be rebuilt from the
// order of the lines and the depth column. The top call passes an invalid index, which stands for
// the root.
void PrintNodes(const QAbstractItemModel* m, const QModelIndex& parent, int depth) {
    for (int r = 0; r < m->rowCount(parent); ++r) {
        std::cout << "node\t" << depth;
        // Each line has a fixed width: eight texts, then the colours of columns 3 to 7. A column
        // the model lacks gives an invalid index and so an empty text, which keeps the later
        // fields in place.
        for (int c = 0; c < 8; ++c) std::cout << '\t' << Cell(m->index(r, c, parent).data().toString());
        for (int c = 3; c < 8; ++c) std::cout << '\t' << ColourName(m->index(r, c, parent).data(Qt::ForegroundRole));
        std::cout << '\n';
        // Children are looked up under column 0, where the rows of a tree model hang by
        // convention.
        PrintNodes(m, m->index(r, 0, parent), depth + 1);
    }
}

void PrintEnabled(const QWidget* page) {
    // Check boxes and radio buttons are buttons too, but PrintFields already lists them with their
    // state, so they are left out here.
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
        if (!b->objectName().isEmpty() && !qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b) &&
            !b->objectName().startsWith(QLatin1String("qt_")))
            std::cout << "enabled\t" << b->objectName().toStdString() << '\t' << (b->isEnabled() ? 1 : 0) << '\n';
    // Toolbar actions are not widgets and the search for buttons does not find them, so they are
    // read from the bar itself.
    for (QToolBar* bar : page->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->objectName().isEmpty())
                std::cout << "enabled\t" << a->objectName().toStdString() << '\t' << (a->isEnabled() ? 1 : 0) << '\n';
}

// Checks the arguments, builds the window, walks to the requested tab, presses the keys and then
// prints. The order follows a user's: person first, then diagnosis, then treatment, as each choice
// narrows the next.
int RunWindow(const galvtool::Args& a) {
    if (a.empty()) throw galvtool::UsageError{"expected DIR"};
    int person = -1, tab = 0, stateId = -1, treatment = -1;
    QString png;
    std::vector<TKeys> keys;
    // Every option takes a value, and a missing one is reported before it is read. --keys may be
    // repeated, and its groups are played in the order given; for the other options the last value
    // wins.
    for (size_t i = 1; i < a.size(); i += 2) {
        if (i + 1 >= a.size()) throw galvtool::UsageError{"missing value of " + a[i]};
        const std::string& v = a[i + 1];
        if (a[i] == "--person") person = std::stoi(v);
        else if (a[i] == "--tab") tab = std::stoi(v);
        else if (a[i] == "--state") stateId = std::stoi(v);
        else if (a[i] == "--treatment") treatment = std::stoi(v);
        else if (a[i] == "--png") png = QString::fromLocal8Bit(v.c_str());
        else if (a[i] == "--keys") keys.push_back(ParseKeys(v));
        else throw galvtool::UsageError{"unknown option " + a[i]};
    }
    if (tab < 0 || tab > 3) throw galvtool::UsageError{"--tab takes 0 to 3"};
    // A run opens one tab, so keys are accepted only for the grid on it: patients on 0, diagnoses
    // on 1, treatments on 2. Tab 3 takes no keys.
    for (const TKeys& k : keys)
        if ((k.Grid == "patients" && tab != 0) || (k.Grid == "diagnoses" && tab != 1) ||
            (k.Grid == "treatments" && tab != 2))
            throw galvtool::UsageError{"--keys " + k.Grid + ": its grid is on another --tab"};
    TStderrPrompt prompt;
    galv::TPromptScope scope(&prompt);
    // Nobody to choose a file: a file dialog counts as cancelled.
    galv::TScriptedFileChooser nobody;
    galv::SetPatFileChooser(&nobody);
    // Clears the global chooser on every way out, early returns and exceptions included. Locals
    // are destroyed in reverse order, so the form goes first, then this guard, and the chooser
    // they rely on last.
    struct TChooserReset {
        ~TChooserReset() { galv::SetPatFileChooser(nullptr); }
    } reset;
    galv::TPatManForm form(QString::fromLocal8Bit(a[0].c_str()));
    if (!form.PatData().IsOpen()) return 1;
    // Cleared while the window is still hidden, so that it comes up without the password step.
    form.AccessPending = false;
    form.show();
    QApplication::processEvents();
    if (person >= 0) form.Patients().SelectPerson(person);
    // The treatment tab is reached through the diagnosis tab, so the diagnosis is chosen before
    // its treatments are shown. With --tab 2 --state 7 --treatment 3 the steps are tab 1, state 7,
    // tab 2, treatment 3. The range test relies on the two tab numbers being neighbours.
    if (tab >= galv::DiagnosisTab && tab <= galv::TreatmentTab) {
        form.SwitchTab(galv::DiagnosisTab);
        if (stateId >= 0) form.Diagnoses().SelectState(stateId);
    }
    if (tab == galv::TreatmentTab) {
        form.SwitchTab(galv::TreatmentTab);
        // The click handler is called by hand after the row is selected, and only if the id was
        // found in the grid.
        if (treatment >= 0 && form.Treatments().TreatmentGrid->SelectById(treatment)) form.Treatments().TreatmentGridClick();
    }
    if (tab == galv::HistoryTab) {
        // Both ids are set before the switch, so the page has them when it opens. A treatment
        // takes precedence: --state 7 --treatment 3 gives -1 and 3, --state 7 alone gives 7 and
        // -1.
        form.History().HistoryStateId = treatment >= 0 ? -1 : stateId;
        form.History().HistoryTreatmentId = treatment;
        form.SwitchTab(galv::HistoryTab);
    }
    for (const TKeys& k : keys) {
        // The last branch can only mean treatments, since ParseKeys admits just three grid names.
        // The casts give the branches one common pointer type.
        QWidget* grid = k.Grid == "patients"    ? static_cast<QWidget*>(form.Patients().PatientGrid)
                        : k.Grid == "diagnoses" ? static_cast<QWidget*>(form.Diagnoses().StatesGrid)
                                                : static_cast<QWidget*>(form.Treatments().TreatmentGrid);
        if (!PressKeys(&form, grid, k)) return 1;
    }
    QApplication::processEvents();
    // Object names of the pages in tab order, from 0 to 3; the numbers inside the names do not
    // follow that order. The index is the form's active tab and not the requested one, so the
    // output describes the page that is really open.
    const char* pages[] = {"PersonSheet", "TabSheet2", "TabSheet1", "TabSheet3"};
    const QWidget* page = form.findChild<QWidget*>(QString::fromLatin1(pages[form.ActiveTab()]));
    std::cout << "caption\t" << Cell(form.windowTitle()) << '\n';
    if (page) {
        PrintFields(page);
        PrintGrids(page);
        if (form.ActiveTab() == galv::HistoryTab) PrintNodes(form.History().HistoryModel, {}, 0);
        // The list name tells diagnosis objects from history objects in output that otherwise has
        // the same columns.
        auto printObjects = [](const char* list, const std::vector<galv::TObjectNodeRec>& objects) {
            for (const galv::TObjectNodeRec& o : objects)
                std::cout << "object\t" << list << '\t' << Cell(o.Description) << '\t' << o.FormatId << '\t' << o.SaveMode
                          << '\t' << o.StateResId << '\n';
        };
        if (form.ActiveTab() == galv::DiagnosisTab) printObjects("ObjectTree", form.Diagnoses().StateObjectList());
        if (form.ActiveTab() == galv::HistoryTab) printObjects("HistoryTreeView", form.History().HistoryTreeView->Nodes());
        PrintEnabled(page);
    }
    if (!png.isEmpty() && !form.grab().save(png)) {
        std::cerr << "cannot write " << png.toStdString() << '\n';
        return 1;
    }
    form.close();
    return 0;
}

// The word "window" must stay in IsGuiCommand's list in the viewer commands: that is where this
// command gets its QApplication, and no widget can be made without one.
GALV_COMMAND("patients window",
             "DIR [--person ID] [--tab 0-3] [--state ID] [--treatment ID] [--keys GRID:KEY[,KEY...]] [--png FILE]",
             "show the patient window of a program folder offscreen (no password) and print the chosen tab: "
             "caption, fields, grid rows, history nodes, objects and which buttons are enabled; --keys clicks "
             "into the grid of that tab (patients, diagnoses or treatments) first and presses the keys (Qt names: "
             "Down, PageDown, End, ...; one letter is typed) through the window system, as a keyboard does",
             RunWindow);

}  // namespace
