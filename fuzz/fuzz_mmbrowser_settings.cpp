// libFuzzer target: the browser's sections of galv.cfg with two packs' source keys. Whatever the bytes,
// every source of every pack is in the used-source list exactly once, the reading rules hold, and what
// is written reads back the same.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "materia_medica/browser/mmbrowsersettings.h"
#include "materia_medica/browser/mmsourcesettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace galv::mm;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The first half is the main pack's file (with the browser's sections), the second a custom pack's.
    const galv::TIniFile main = galv::TIniFile::FromBytes(bytes.substr(0, size / 2));
    const galv::TIniFile custom = galv::TIniFile::FromBytes(bytes.substr(size / 2));
    TMMBrowserSettings s;
    s.Load(main);
    const TMMSearchOptions& o = s.Options;
    if (o.AllUpperCase && o.FirstUpperCase) abort();
    if (!o.MatchAllWords && (o.SameParagraph || o.SameSentence)) abort();
    if (s.WindowRects.size() < 3 || s.History.size() > kMaxHistory + 1) abort();
    for (const TCustomMMPackData& p : s.CustomPacks)
        if (p.Folder.isEmpty() == p.Descriptor.isEmpty()) abort();  // a folder pack or a descriptor pack

    std::vector<TSourcesInfo> mainSources, customSources;
    for (int id : {1, 2, 3, 5, 8}) mainSources.push_back({id, "A" + std::to_string(id), "S" + std::to_string(id), true, ""});
    for (int id : {1, 2, 7}) customSources.push_back({id, "B" + std::to_string(id), "T" + std::to_string(id), true, ""});
    std::vector<TUsedSourceRec> list;
    LoadSourceSettings(list, -1, mainSources, main, false);
    LoadSourceSettings(list, 0, customSources, custom, false);
    std::set<std::pair<int, int>> seen;
    for (const TUsedSourceRec& r : list)
        if (!seen.insert({r.PackIndex, r.SourceId}).second) abort();
    if (seen.size() != mainSources.size() + customSources.size()) abort();

    // Written, read and written again: the second file reads to the same settings as the first (control
    // characters inside a value are the file format's own business, so the first pass may change those).
    galv::TIniFile out, outCustom;
    s.Save(out);
    TMMBrowserSettings once, twice;
    once.Load(galv::TIniFile::FromBytes(out.ToBytes()));
    galv::TIniFile second;
    once.Save(second);
    twice.Load(galv::TIniFile::FromBytes(second.ToBytes()));
    if (twice.History != once.History || twice.CustomPacks != once.CustomPacks) abort();
    if (once.History.size() != s.History.size() || once.CustomPacks.size() != s.CustomPacks.size()) abort();
    SaveSourceSettings(list, -1, mainSources, out, QString());
    SaveSourceSettings(list, 0, customSources, outCustom, QString());
    std::vector<TUsedSourceRec> reread;
    LoadSourceSettings(reread, -1, mainSources, galv::TIniFile::FromBytes(out.ToBytes()), false);
    LoadSourceSettings(reread, 0, customSources, galv::TIniFile::FromBytes(outCustom.ToBytes()), false);
    std::set<std::tuple<int, int, bool, int>> a, b;
    for (const TUsedSourceRec& r : list) a.insert({r.PackIndex, r.SourceId, r.Used, r.Color});
    for (const TUsedSourceRec& r : reread) b.insert({r.PackIndex, r.SourceId, r.Used, r.Color});
    if (a != b) abort();
    return 0;
}
