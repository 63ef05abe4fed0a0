// The materia medica browser with registered packs: creating the window with 10 registered packs and 100
// history entries (word indexes are loaded by the first search, not here), saving the settings of all
// packs, the options dialog over 10 packs of 50 sources, unique short names over 10 packs of 50 colliding
// names, and the preview of a grouped hit row with 5 sources with a step to the next row. Offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QComboBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>
#include <memory>

#include "ground/messages/prompt.h"
#include "materia_medica/browser/mmpacks.h"
#include "materia_medica/browser/mmsession.h"
#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "materia_medica/ui/mmoptionsform.h"
#include "materia_medica/ui/mmpreviewform.h"
#include "storage/base/inifile.h"

namespace {

using namespace galv::mm;

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_mmdialogs";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    static galv::TScriptedPrompt prompt;
    static galv::TPromptScope scope(&prompt);
    return *a;
}

// The demo's main pack with `packs` copies of its folder pack registered and 100 history entries.
struct Folder {
    QTemporaryDir dir;
    explicit Folder(int packs) {
        AddDemoPacks(dir.path());
        galv::TIniFile ini(dir.filePath("galv.cfg"));
        const QString from = dir.filePath("MMPacks/Poranenia");
        for (int p = 0; p < packs; ++p) {
            const QString to = dir.filePath(QStringLiteral("MMPacks/P%1").arg(p));
            QDir().mkpath(to);
            for (const QString& f : QDir(from).entryList(QDir::Files)) QFile::copy(from + "/" + f, to + "/" + f);
            ini.WriteString(QStringLiteral("Custom Materia Medicae - names"), QString::number(p), QStringLiteral("P%1").arg(p));
            ini.WriteString(QStringLiteral("Custom Materia Medicae - folders"), QString::number(p), to + "/");
        }
        for (int h = 0; h <= 100; ++h)
            ini.WriteString(QStringLiteral("Search history"), QString::number(h), QStringLiteral("dotaz %1").arg(h));
        ini.UpdateFile(dir.filePath("galv.cfg"));
    }
};

Folder& folder(int packs) {
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto& f = folders[packs];
    if (!f) f = std::make_unique<Folder>(packs);
    return *f;
}

void BM_BrowserCreation10Packs(benchmark::State& state) {
    app();
    Folder& f = folder(10);
    for (auto _ : state) {
        auto form = std::make_unique<TMainMMForm>(f.dir.path(), TMMBrowserHooks{});
        benchmark::DoNotOptimize(form.get());
        state.PauseTiming();
        if (form->Packs().Custom.size() != 10) state.SkipWithError("packs not opened");
        form.reset();  // saves at the end of the run
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BrowserCreation10Packs)->Unit(benchmark::kMillisecond);

// The end of a run: a new query in the history; the packs' files are as they were.
void BM_SettingsSave10Packs(benchmark::State& state) {
    app();
    TMMBrowserSession session(folder(10).dir.path());
    int n = 0;
    for (auto _ : state) {
        AddToSearchHistory(session.Settings.History, QStringLiteral("nový dotaz %1").arg(++n));
        const QStringList failed = session.Save();
        if (!failed.isEmpty()) state.SkipWithError("not written");
    }
}
BENCHMARK(BM_SettingsSave10Packs)->Unit(benchmark::kMillisecond);

// Every pack's entries changed: every file is written (each one synced to disk).
void BM_SettingsSave10PacksAllChanged(benchmark::State& state) {
    app();
    TMMBrowserSession session(folder(10).dir.path());
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (TUsedSourceRec& r : session.Options.UsedSources) r.Color = n;
        const QStringList failed = session.Save();
        if (!failed.isEmpty()) state.SkipWithError("not written");
    }
}
BENCHMARK(BM_SettingsSave10PacksAllChanged)->Unit(benchmark::kMillisecond);

std::vector<TSourcesInfo> Sources(int n, const char* prefix) {
    std::vector<TSourcesInfo> s;
    for (int i = 0; i < n; ++i)
        s.push_back({i + 1, std::string(prefix) + " autor " + std::to_string(i), "Zdroj" + std::to_string(i), i % 7 != 0, ""});
    return s;
}

void BM_OptionsDialog10x50(benchmark::State& state) {
    app();
    std::vector<TOptionsPack> packs;
    std::vector<TUsedSourceRec> used;
    for (int p = -1; p < 10; ++p) {
        packs.push_back({p, p < 0 ? QString() : QStringLiteral("Pack %1").arg(p), Sources(50, "A")});
        for (int i = 0; i < 50; ++i) used.push_back({i + 1, i % 3 != 0, i % 5 == 0 ? 255 : -1, p});
    }
    TMMBrowserSettings settings;
    for (auto _ : state) {
        TMMOptionsForm::THost host;
        host.Packs = [&packs] { return packs; };
        host.UsedSources = &used;
        host.Settings = &settings;
        TMMOptionsForm form(std::move(host));
        form.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.Rows().size());
    }
}
BENCHMARK(BM_OptionsDialog10x50)->Unit(benchmark::kMillisecond);

void BM_MakeSourceNamesUnique10x50(benchmark::State& state) {
    std::vector<std::vector<TSourcesInfo>> original(10, Sources(50, "A"));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::vector<TSourcesInfo>> packs = original;
        std::vector<std::vector<TSourcesInfo>*> ptrs;
        for (auto& p : packs) ptrs.push_back(&p);
        state.ResumeTiming();
        MakeSourceNamesUnique(ptrs);
        benchmark::DoNotOptimize(packs.front().front().ShortName.data());
    }
}
BENCHMARK(BM_MakeSourceNamesUnique10x50)->Unit(benchmark::kMillisecond);

// Five copies of the folder pack: each found remedy's grouped row has five hit sources.
struct PreviewSetup {
    std::unique_ptr<TMainMMForm> form;
    PreviewSetup() {
        form = std::make_unique<TMainMMForm>(folder(5).dir.path(), TMMBrowserHooks{});
        form->FormShow();
        form->show();
        form->SearchComboBox->setEditText(QString::fromUtf8("hnisania+zrastajú"));
        form->SearchMMtButtonClick();
        form->GroupByRemediesToolBar->setChecked(true);
        form->GroupByRemediesToolBarClick();
    }
};

void BM_PreviewGroupedRow5Sources(benchmark::State& state) {
    app();
    PreviewSetup s;
    for (auto _ : state) {
        s.form->OpenPreview(1);
        QApplication::processEvents();
    }
    if (!s.form->Preview() || s.form->Preview()->TabCount() != 5) state.SkipWithError("not five tabs");
}
BENCHMARK(BM_PreviewGroupedRow5Sources)->Unit(benchmark::kMillisecond);

void BM_PreviewStepToNextRow(benchmark::State& state) {
    app();
    PreviewSetup s;
    s.form->OpenPreview(1);
    for (auto _ : state) {
        state.PauseTiming();
        s.form->OpenPreview(1);
        state.ResumeTiming();
        s.form->Preview()->NextRemedyButton->click();
        QApplication::processEvents();
    }
    if (s.form->Preview()->TabCount() != 5) state.SkipWithError("not five tabs");
}
BENCHMARK(BM_PreviewStepToNextRow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
