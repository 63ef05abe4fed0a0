// libFuzzer target: a pack's label file. Whatever the bytes, reading keeps to the pack's sources, and the
// file the pack writes back reads to the same labels.
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "materia_medica/browser/mmsourcesettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace galv::mm;
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("labels.txt"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    std::vector<TSourcesInfo> sources;
    for (int id : {1, 2, 3, 40}) sources.push_back({id, "A", "S", true, ""});
    ReadLabelFile(file, sources);
    if (sources.size() != 4) abort();
    // The pack's rewrite: ';' becomes ',' in every label, which then reads back unchanged.
    std::vector<TUsedSourceRec> list;
    galv::TIniFile ini;
    if (!SaveSourceSettings(list, 0, sources, ini, file)) abort();
    for (const TSourcesInfo& s : sources)
        if (s.Label.find(';') != std::string::npos) abort();
    std::vector<TSourcesInfo> again = sources;
    for (TSourcesInfo& s : again) s.Label.clear();
    ReadLabelFile(file, again);
    for (size_t i = 0; i < sources.size(); ++i) {
        // Line breaks inside a label end its line: only what survives one rewrite must survive the next.
        if (sources[i].Label.find_first_of("\r\n") != std::string::npos) continue;
        if (again[i].Label != sources[i].Label) abort();
    }
    return 0;
}
