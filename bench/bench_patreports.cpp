// The patient reports and the object viewer on the store's synthetic files (galvtool patients
// make-bench, 2,000 and 10,000 persons): the list's rows and its PDF, a history of 100 diagnoses
// with 3 treatments each and its chart to PDF; a stored 4000 x 3000 JPEG opened in the viewer beside
// QImageReader alone, a 1 MB RTF object opened, and a diagnosis saved with a 30 MB object in the
// database.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <map>
#include <memory>

#include "bench_data.h"
#include "patients/core/patdata.h"
#include "patients/reports/patreports.h"
#include "patients/richtext/rtfdocument.h"
#include "patients/ui/objectviewers.h"
#include "patients/ui/patreportprinter.h"
#include "storage/services/services.h"

namespace {

// One temporary folder serves all benchmarks here. It is created on the first call and removed
// with its contents at program end, so file names must not clash between benchmarks.
QTemporaryDir& dir() {
    static QTemporaryDir d;
    return d;
}

// A generated file of n persons, opened once.
galv::TPatData* listStore(int persons) {
    // The library may call a benchmark function several times while it settles the iteration
    // count, so the open store is kept per person count. A failed generation leaves a null entry,
    // and the next call tries again.
    static std::map<int, std::unique_ptr<galv::TPatData>> stores;
    auto& s = stores[persons];
    if (!s) {
        const QString file = dir().filePath(QStringLiteral("list%1.db3").arg(persons));
        if (!galvbench::RunTool({"patients", "make-bench", file, "--persons", QString::number(persons)})) return nullptr;
        s = std::make_unique<galv::TPatData>();
        s->SetAppFolder(dir().path());
        s->Open(file);
    }
    return s.get();
}

// One person with 100 diagnoses of 3 treatments each, a 4000 x 3000 JPEG, a 1 MB RTF and a 30 MB
// file to store.
struct Objects {
    galv::TPatData data;
    int person = -1, jpeg = -1, rtf = -1;
    QString big;
    QByteArray jpegBytes;
    // Builds the fixture in dependency order: database, treatment type and remedy, person, then
    // diagnoses with treatments that name that type and remedy, and last the diagnosis carrying
    // the two objects.
    Objects() {
        const QString file = dir().filePath(QStringLiteral("objects.db3"));
        galv::TPatData::CreateEmptyDatabase(file);
        data.SetAppFolder(dir().path());
        data.Open(file);
        data.InsertTreatmentType(QStringLiteral("Homeopatikum"));
        data.InsertRemedy(QStringLiteral("Arnica"), 0);
        galv::TPersonRec p;
        p.Name = QStringLiteral("Ján");
        p.Surname = QStringLiteral("Benchmark");
        person = data.InsertPerson(p);
        // One transaction spans the 100 diagnoses and their 300 treatments, so they are committed
        // together at t.Commit().
        galv::TPatData::TTransaction t(data);
        std::vector<galv::TObjectNodeRec> none;
        for (int d = 0; d < 100; ++d) {
            galv::TStateRec s;
            // Diagnoses lie a week apart: d = 0 is 1 January 2020 and d = 99 is 693 days later, 24
            // November 2021. Treatments fall on the day itself and the two after it, before the
            // next diagnosis.
            s.Date = QDateTime(QDate(2020, 1, 1).addDays(d * 7), QTime(9, 0));
            // Five different series for the chart, each kept within 0 to 99 by the remainder. For
            // d = 37 they are 37, 11, 59, 7 and 81.
            s.Scales = {d % 100, (d * 3) % 100, (d * 7) % 100, (d * 11) % 100, (d * 13) % 100};
            s.Type = QStringLiteral("kontrola");
            s.Comment = QStringLiteral("Kontrola č. %1").arg(d);
            const int state = data.InsertState(person, s, galv::TRichText{}, none);
            for (int k = 0; k < 3; ++k)
                data.InsertTreatment(state, QStringLiteral("Homeopatikum"), galv::TRichText{}, QStringLiteral("3x denne"),
                                     QStringLiteral("30"), QStringLiteral("C"), QStringLiteral("Arnica"),
                                     s.Date.addDays(k));
        }
        t.Commit();
        // A varied pattern gives the JPEG codec real detail to work on, where a flat picture would
        // be almost free. Pixel (300, 5) becomes red 44, green 5, blue 41.
        QImage img(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); x += 1) img.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
        // The encoded bytes stay in jpegBytes, so the stored object and the file read by
        // BM_JpegReaderAlone are the same picture.
        QBuffer buf(&jpegBytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPG", 85);
        std::vector<galv::TObjectNodeRec> objects(2);
        objects[0].FileName = write(QStringLiteral("photo.jpg"), jpegBytes);
        objects[0].FormatId = galv::patformat::Jpeg;
        objects[0].Description = QStringLiteral("Foto");
        // Whole fragments with balanced braces are appended until the text reaches 1,000,000
        // bytes, so it overshoots by less than one fragment. The last brace closes the group
        // opened here.
        std::string text = "{\\rtf1\\ansi\\ansicpg1250 ";
        while (text.size() < 1'000'000) text += "{\\b Hlava} bolest \\'9e\\'e1 \\par Riadok textu s lie\\'e8bou a pozn\\'e1mkou.\\par ";
        text += "}";
        objects[1].FileName = write(QStringLiteral("big.rtf"), QByteArray::fromStdString(text));
        objects[1].FormatId = galv::patformat::Rtf;
        objects[1].Description = QStringLiteral("RTF");
        galv::TStateRec s;
        s.Date = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
        data.InsertState(person, s, galv::TRichText{}, objects);
        // The ids are read after InsertState, because an object gets its id only when it is
        // stored. OpenObject later finds the objects by them.
        jpeg = objects[0].StateResId;
        rtf = objects[1].StateResId;
        // 31,457,280 bytes, only written to disk here; BM_SaveDiagnosis30MbObject stores them in
        // the database.
        big = write(QStringLiteral("big.wav"), QByteArray(30 * 1024 * 1024, '\x11'));
    }
    // Replaces a file of the same name. The QFile closes on return, so the bytes are flushed
    // before the caller uses the path.
    static QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir().filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};

// Built on first use, so a run filtered to the list benchmarks never pays for it. The constructor
// calls dir() first, so the folder is destroyed after the database in it is closed.
Objects& objects() {
    static Objects o;
    return o;
}

void BM_PersonListRows(benchmark::State& state) {
    galv::TPatData* s = listStore(int(state.range(0)));
    if (!s) return state.SkipWithError("make-bench failed");
    size_t rows = 0;
    // Times the report's load alone; the last result's size becomes the counter, which shows that
    // the expected persons were read.
    for (auto _ : state) rows = galv::LoadPersonReport(*s).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PersonListRows)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PersonListPdf(benchmark::State& state) {
    galv::TPatData* s = listStore(int(state.range(0)));
    if (!s) return state.SkipWithError("make-bench failed");
    const QString pdf = dir().filePath(QStringLiteral("list.pdf"));
    int pages = 0;
    // Each iteration covers the database read, the building of the printout and the PDF, which
    // goes to the same path each time.
    for (auto _ : state) galv::WritePatientPdf(pdf, galv::PersonListPrintout(galv::LoadPersonReport(*s)), &pages);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PersonListPdf)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HistoryPdf(benchmark::State& state) {
    Objects& o = objects();
    const QString pdf = dir().filePath(QStringLiteral("history.pdf"));
    int pages = 0;
    // Besides the 100 weekly diagnoses the person has the one from 2024 with the JPEG and the RTF,
    // so 101 are stored.
    for (auto _ : state) galv::WritePatientPdf(pdf, galv::HistoryPrintout(galv::LoadHistoryReport(o.data, o.person)), &pages);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_HistoryPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenStoredJpeg(benchmark::State& state) {
    Objects& o = objects();
    galv::TObjectViewers viewers;
    for (auto _ : state) {
        galv::TOutputForm* v = viewers.OpenObject(o.data, o.jpeg, QString());
        // Checking the picture makes sure that an opening without a decoded image is not timed as
        // a success. After SkipWithError the loop must be left, hence the return.
        if (!v || v->Picture().isNull()) return state.SkipWithError("not opened");
        v->close();
    }
}
BENCHMARK(BM_OpenStoredJpeg)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_JpegReaderAlone(benchmark::State& state) {
    Objects& o = objects();
    // Written before the loop, so only reading and decoding are timed.
    const QString file = Objects::write(QStringLiteral("alone.jpg"), o.jpegBytes);
    for (auto _ : state) {
        QImageReader r(file);
        QImage img = r.read();
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_JpegReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenRtfObject(benchmark::State& state) {
    Objects& o = objects();
    galv::TObjectViewers viewers;
    for (auto _ : state) {
        galv::TOutputForm* v = viewers.OpenObject(o.data, o.rtf, QString());
        if (!v || !v->DCMemo1) return state.SkipWithError("not opened");
        v->close();
    }
}
BENCHMARK(BM_OpenRtfObject)->Unit(benchmark::kMillisecond)->Iterations(5);

// The RTF reader into a document alone, the yardstick of the viewer's RTF opening.
void BM_LoadRtfAlone(benchmark::State& state) {
    const QByteArray bytes = [] {
        QFile f(dir().filePath(QStringLiteral("big.rtf")));
        // Building the fixture writes big.rtf, so this must come before the open. The QFile above
        // only holds the name until then.
        objects();
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (auto _ : state) {
        // A fresh document per iteration keeps text from piling up; its creation and destruction
        // are part of the time.
        QTextDocument doc;
        galv::LoadRtf(doc, std::string_view(bytes.constData(), size_t(bytes.size())));
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
BENCHMARK(BM_LoadRtfAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveDiagnosis30MbObject(benchmark::State& state) {
    Objects& o = objects();
    for (auto _ : state) {
        std::vector<galv::TObjectNodeRec> objs(1);
        objs[0].FileName = o.big;
        objs[0].FormatId = galv::patformat::Wave;
        objs[0].Description = QStringLiteral("Zvuk");
        objs[0].SaveMode = 0;
        galv::TStateRec s;
        s.Date = QDateTime(QDate(2024, 2, 1), QTime(9, 0));
        const int id = o.data.InsertState(o.person, s, galv::TRichText{}, objs);
        // The deletion is not timed. It keeps the database from gaining 30 MB of objects per
        // iteration and leaves the person's history as the other benchmarks expect it.
        state.PauseTiming();
        o.data.DeleteState(QString::number(o.person), QString::number(id));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveDiagnosis30MbObject)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QApplication is constructed, so the variable must be set before
    // it. A value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Follows QApplication, which takes Qt's own options out of argc and argv; the library then
    // reads its options from what remains.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
