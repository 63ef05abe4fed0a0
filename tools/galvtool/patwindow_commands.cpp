// galvtool patients window: the patient manager window of a program folder, offscreen and without the
// password step; selects a person, diagnosis and treatment as the row clicks do, opens a tab through
// its handlers and prints what the tab shows. The window is closed through its close query, so its
// settings are written as after a user's session.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

#include <iostream>

#include "app/messages/prompt.h"
#include "galvtool/command.h"
#include "galvtool/stderr_prompt.h"
#include "patients/core/patdata.h"
#include "patients/ui/patmanform.h"

namespace {

// The application is made by the patient viewer's commands (patients view, report and window).
using galvtool::TStderrPrompt;

std::string Cell(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(0x2029), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return t.toStdString();
}

bool SelectById(QTableView* grid, int col, int id) {
    const QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, col).data().toString().trimmed() == QString::number(id)) {
            galv::TPatManForm::SelectRow(grid, r);
            return true;
        }
    return false;
}

// A widget that belongs to a compound control (the edit of a combo box, spin box or date picker).
bool IsPart(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return true;
    return false;
}

void PrintFields(const QWidget* page) {
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || IsPart(w) || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        QString value;
        bool field = true;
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

const char* ColourName(const QVariant& brush) {
    const QColor c = brush.value<QBrush>().color();
    return c == QColor(Qt::red) ? "red" : c == QColor(Qt::green) ? "green" : "black";
}

void PrintNodes(const QAbstractItemModel* m, const QModelIndex& parent, int depth) {
    for (int r = 0; r < m->rowCount(parent); ++r) {
        std::cout << "node\t" << depth;
        for (int c = 0; c < 8; ++c) std::cout << '\t' << Cell(m->index(r, c, parent).data().toString());
        for (int c = 3; c < 8; ++c) std::cout << '\t' << ColourName(m->index(r, c, parent).data(Qt::ForegroundRole));
        std::cout << '\n';
        PrintNodes(m, m->index(r, 0, parent), depth + 1);
    }
}

void PrintEnabled(const QWidget* page) {
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
        if (!b->objectName().isEmpty() && !qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b) &&
            !b->objectName().startsWith(QLatin1String("qt_")))
            std::cout << "enabled\t" << b->objectName().toStdString() << '\t' << (b->isEnabled() ? 1 : 0) << '\n';
    for (QToolBar* bar : page->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->objectName().isEmpty())
                std::cout << "enabled\t" << a->objectName().toStdString() << '\t' << (a->isEnabled() ? 1 : 0) << '\n';
}

int RunWindow(const galvtool::Args& a) {
    if (a.empty()) throw galvtool::UsageError{"expected DIR"};
    int person = -1, tab = 0, stateId = -1, treatment = -1;
    QString png;
    for (size_t i = 1; i < a.size(); i += 2) {
        if (i + 1 >= a.size()) throw galvtool::UsageError{"missing value of " + a[i]};
        const std::string& v = a[i + 1];
        if (a[i] == "--person") person = std::stoi(v);
        else if (a[i] == "--tab") tab = std::stoi(v);
        else if (a[i] == "--state") stateId = std::stoi(v);
        else if (a[i] == "--treatment") treatment = std::stoi(v);
        else if (a[i] == "--png") png = QString::fromLocal8Bit(v.c_str());
        else throw galvtool::UsageError{"unknown option " + a[i]};
    }
    if (tab < 0 || tab > 3) throw galvtool::UsageError{"--tab takes 0 to 3"};
    TStderrPrompt prompt;
    galv::TPromptScope scope(&prompt);
    galv::TPatManForm form(QString::fromLocal8Bit(a[0].c_str()));
    if (!form.PatData().IsOpen()) return 1;
    form.AccessPending = false;
    form.show();
    QApplication::processEvents();
    if (person >= 0 && SelectById(form.PatientGrid, 0, person)) form.PatientGridClick();
    using F = galv::TPatManForm;
    if (tab >= F::DiagnosisTab && tab <= F::TreatmentTab) {
        form.SwitchTab(F::DiagnosisTab);
        if (stateId >= 0 && SelectById(form.StatesGrid, 0, stateId)) form.StatesGridClick();
    }
    if (tab == F::TreatmentTab) {
        form.SwitchTab(F::TreatmentTab);
        if (treatment >= 0 && SelectById(form.TreatmentGrid, 1, treatment)) form.TreatmentGridClick();
    }
    if (tab == F::HistoryTab) {
        form.HistoryStateId = treatment >= 0 ? -1 : stateId;
        form.HistoryTreatmentId = treatment;
        form.SwitchTab(F::HistoryTab);
    }
    QApplication::processEvents();
    const char* pages[] = {"PersonSheet", "TabSheet2", "TabSheet1", "TabSheet3"};
    const QWidget* page = form.findChild<QWidget*>(QString::fromLatin1(pages[form.ActiveTab()]));
    std::cout << "caption\t" << Cell(form.windowTitle()) << '\n';
    if (page) {
        PrintFields(page);
        PrintGrids(page);
        if (form.ActiveTab() == F::HistoryTab) PrintNodes(form.HistoryModel, {}, 0);
        auto printObjects = [](const char* list, const std::vector<galv::TObjectNodeRec>& objects) {
            for (const galv::TObjectNodeRec& o : objects)
                std::cout << "object\t" << list << '\t' << Cell(o.Description) << '\t' << o.FormatId << '\t' << o.SaveMode
                          << '\t' << o.StateResId << '\n';
        };
        if (form.ActiveTab() == F::DiagnosisTab) printObjects("ObjectTree", form.StateObjectList);
        if (form.ActiveTab() == F::HistoryTab) printObjects("HistoryTreeView", form.HistoryObjectNodes);
        PrintEnabled(page);
    }
    if (!png.isEmpty() && !form.grab().save(png)) {
        std::cerr << "cannot write " << png.toStdString() << '\n';
        return 1;
    }
    form.close();
    return 0;
}

GALV_COMMAND("patients window", "DIR [--person ID] [--tab 0-3] [--state ID] [--treatment ID] [--png FILE]",
             "show the patient window of a program folder offscreen (no password) and print the chosen tab: "
             "caption, fields, grid rows, history nodes, objects and which buttons are enabled",
             RunWindow);

}  // namespace
