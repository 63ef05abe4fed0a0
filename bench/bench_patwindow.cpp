// The patient manager window on the store's synthetic files (2,000 and 10,000 persons): the first
// showing, a patient row click (and the same by a key in the grid), sorting the patient grid, the
// history tab and a search jump to a diagnosis hit. The window runs offscreen, with no password step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "bench_data.h"
#include "patients/core/patdata.h"
#include "patients/ui/diagnosispage.h"
#include "patients/ui/historypage.h"
#include "patients/ui/patgrid.h"
#include "patients/ui/patientspage.h"
#include "patients/ui/patmanform.h"
#include "toolkit/prompt.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_patwindow";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A program folder whose patdata.db3 holds the generated persons.
struct Folder {
    QTemporaryDir dir;
    bool ok = false;
    explicit Folder(int persons) {
        ok = galvbench::RunTool({"patients", "make-bench", dir.filePath("patdata.db3"), "--persons",
                                 QString::number(persons)});
    }
};

Folder& folder(int persons) {
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto& f = folders[persons];
    if (!f) f = std::make_unique<Folder>(persons);
    return *f;
}

galv::TScriptedPrompt& quietPrompt() {
    static galv::TScriptedPrompt p;
    galv::SetPrompt(&p);
    return p;
}

std::unique_ptr<galv::TPatManForm> shownForm(const QString& dir) {
    auto form = std::make_unique<galv::TPatManForm>(dir);
    form->AccessPending = false;
    form->show();
    return form;
}

// The generator's first person, "Dlhodobá": 100 diagnoses of 3 treatments, the first with ~100 KB of text.
bool selectLongPerson(galv::TPatManForm& form) {
    for (int r = 0; r < form.Patients().PatientGrid->Model()->rowCount(); ++r)
        if (form.Patients().PatientGrid->Model()->item(r, 1) && form.Patients().PatientGrid->Model()->item(r, 1)->text() == QString::fromUtf8("Dlhodobá")) {
            form.Patients().PatientGrid->SelectRow(r);
            form.Patients().PatientGridClick();
            return true;
        }
    return false;
}

void BM_FirstShowing(benchmark::State& state) {
    app();
    quietPrompt();
    Folder& f = folder(static_cast<int>(state.range(0)));
    if (!f.ok) return state.SkipWithError("make-bench failed");
    for (auto _ : state) {
        auto form = shownForm(f.dir.path());
        benchmark::DoNotOptimize(form->Patients().PatientGrid->Model()->rowCount());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstShowing)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PatientRowClick(benchmark::State& state) {
    app();
    quietPrompt();
    Folder& f = folder(static_cast<int>(state.range(0)));
    if (!f.ok) return state.SkipWithError("make-bench failed");
    auto form = shownForm(f.dir.path());
    int row = 0;
    for (auto _ : state) {
        row = (row + 97) % form->Patients().PatientGrid->Model()->rowCount();
        form->Patients().PatientGrid->SelectRow(row);
        form->Patients().PatientGridClick();
    }
}
BENCHMARK(BM_PatientRowClick)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The current row moved by a key, as a user goes down and up the list: the row click follows it.
void BM_PatientRowByKey(benchmark::State& state) {
    app();
    quietPrompt();
    Folder& f = folder(static_cast<int>(state.range(0)));
    if (!f.ok) return state.SkipWithError("make-bench failed");
    auto form = shownForm(f.dir.path());
    galv::TPatGrid* grid = form->Patients().PatientGrid;
    grid->SelectRow(grid->Model()->rowCount() / 2);
    bool down = true;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(grid, &key);
        down = !down;
    }
}
BENCHMARK(BM_PatientRowByKey)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SortPatientGrid(benchmark::State& state) {
    app();
    quietPrompt();
    Folder& f = folder(static_cast<int>(state.range(0)));
    if (!f.ok) return state.SkipWithError("make-bench failed");
    auto form = shownForm(f.dir.path());
    int col = 1;
    for (auto _ : state) {
        form->Patients().PatientGrid->SortByColumn(col);
        col = col == 1 ? 2 : 1;
    }
}
BENCHMARK(BM_SortPatientGrid)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_HistoryTab(benchmark::State& state) {
    app();
    quietPrompt();
    Folder& f = folder(static_cast<int>(state.range(0)));
    if (!f.ok) return state.SkipWithError("make-bench failed");
    auto form = shownForm(f.dir.path());
    if (!selectLongPerson(*form)) return state.SkipWithError("no person with 100 diagnoses");
    for (auto _ : state) form->History().FillHistory();
}
BENCHMARK(BM_HistoryTab)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Showing the diagnosis with the ~100 KB text (the store's read and the RTF codec into the editor) ...
// The window on the diagnosis tab with the long diagnosis selected; null after the error.
std::unique_ptr<galv::TPatManForm> longDiagnosisForm(benchmark::State& state) {
    app();
    quietPrompt();
    Folder& f = folder(2000);
    if (!f.ok) {
        state.SkipWithError("make-bench failed");
        return nullptr;
    }
    auto form = shownForm(f.dir.path());
    if (!selectLongPerson(*form) || !form->SwitchTab(galv::DiagnosisTab)) {
        state.SkipWithError("no long diagnosis");
        return nullptr;
    }
    form->Diagnoses().StatesGrid->SelectRow(0);
    return form;
}

void BM_LongDiagnosis(benchmark::State& state) {
    auto form = longDiagnosisForm(state);
    if (!form) return;
    for (auto _ : state) form->Diagnoses().StatesGridClick();
    state.counters["chars"] = form->Diagnoses().StateRichEdit->document()->characterCount();
}
BENCHMARK(BM_LongDiagnosis)->Unit(benchmark::kMillisecond);

// ... beside Qt's own setHtml of the same document.
void BM_LongDiagnosisSetHtml(benchmark::State& state) {
    auto form = longDiagnosisForm(state);
    if (!form) return;
    form->Diagnoses().StatesGridClick();
    const QString html = form->Diagnoses().StateRichEdit->document()->toHtml();
    // Shown at the same size, so that Qt lays the text out as it does in the window.
    QTextEdit edit;
    edit.resize(form->Diagnoses().StateRichEdit->size());
    edit.show();
    for (auto _ : state) edit.setHtml(html);
    state.counters["chars"] = edit.document()->characterCount();
}
BENCHMARK(BM_LongDiagnosisSetHtml)->Unit(benchmark::kMillisecond);

void BM_SearchJumpToDiagnosis(benchmark::State& state) {
    app();
    quietPrompt();
    Folder& f = folder(static_cast<int>(state.range(0)));
    if (!f.ok) return state.SkipWithError("make-bench failed");
    auto form = shownForm(f.dir.path());
    const int person = form->SelectedPersonId();
    const galv::TPatGridContent states = form->PatData().FillStatesGrid(person);
    if (states.Rows.empty()) return state.SkipWithError("no diagnosis");
    const int stateId = states.Rows.back().at(0).toInt();
    const galv::TPatManForm::TMatchCondition match = [](const QString& t) { return t.isEmpty() ? 0 : 1; };
    for (auto _ : state) {
        form->GotoSearchResult(person, stateId, match, -1, -1);
        state.PauseTiming();
        form->SwitchTab(galv::PatientsTab);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SearchJumpToDiagnosis)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
