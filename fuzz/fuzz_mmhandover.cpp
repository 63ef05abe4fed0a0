// libFuzzer target: an installer's hand-over file. Whatever the bytes, every registered pack comes from
// one of its lines, no path is registered twice, and the file goes exactly when a line registered.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <set>

#include "materia_medica/browser/mmpacks.h"
#include "materia_medica/demo/mmdemo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace galv::mm;
    static QTemporaryDir dir;
    static const bool made = (AddDemoPacks(dir.path()), true);  // one real folder pack to open
    (void)made;
    const QString file = dir.filePath(QStringLiteral("InstallMM.042"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    TMMSearchOptions options;
    std::vector<TCustomMMPackData> registered{{QStringLiteral("/packs/a/"), QStringLiteral("A"), QString()}};
    // A path whose last part starts with 'p' opens the demo's folder pack; any other is a damaged pack.
    TCustomPacks packs(options, registered, [&options](const TCustomMMPackData& p, int i) -> std::unique_ptr<TDatabase> {
        const QString path = p.Descriptor.isEmpty() ? p.Folder : p.Descriptor;
        if (!path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty).startsWith(QLatin1Char('p'))) throw EMMPackError();
        return std::make_unique<TDatabase>(true, QString(), i, dir.path() + "/MMPacks/Poranenia/", &options);
    });
    int failures = 0;
    const int n = packs.RunHandOver(dir.path(), [&failures] { ++failures; });
    if (n < 0 || registered.size() != 1 + static_cast<size_t>(n)) abort();
    std::set<QString> paths;
    for (const TCustomMMPackData& p : registered)
        if (!paths.insert(NormalisePackPath(p.Descriptor.isEmpty() ? p.Folder : p.Descriptor, dir.path())).second) abort();
    if (n > 0 && QFile::exists(file)) abort();
    QFile::remove(file);
    return 0;
}
