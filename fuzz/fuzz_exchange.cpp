// libFuzzer target: the exchange-file importer on any bytes, into a scratch patient file. Whatever
// the bytes, the import must end without a crash, write nothing outside the scratch folder's FILES
// and leave the patient file open and consistent.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

#include "ground/messages/prompt.h"
#include "patients/core/exchange.h"
#include "storage/services/services.h"

namespace {

struct Scratch {
    QTemporaryDir dir;
    QString templ, db, file;
    galv::TScriptedPrompt prompt;
    galv::TPromptScope scope{&prompt};
    Scratch() {
        templ = dir.filePath(QStringLiteral("template.db3"));
        db = dir.filePath(QStringLiteral("patdata.db3"));
        file = dir.filePath(QStringLiteral("input.pms"));
        if (!galv::TPatData::CreateEmptyDatabase(templ)) __builtin_trap();
        galv::TPatData d;
        d.Open(templ);
        d.InsertTreatmentType(QStringLiteral("Homeopatikum"));
        d.InsertRemedy(QStringLiteral("Arnica"), 0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch s;
    QFile::remove(s.db);
    QDir(s.dir.filePath(QStringLiteral("FILES"))).removeRecursively();
    if (!QFile::copy(s.templ, s.db)) __builtin_trap();
    galv::VexaServices.SaveStringToFile(s.file, std::string_view(reinterpret_cast<const char*>(data), size));
    galv::TPatData store;
    store.SetAppFolder(s.dir.path());
    store.Open(s.db);
    galv::TPatExchange ex(store);
    ex.PasswordSource = [](QString& p) {
        p = QStringLiteral("heslo");
        return true;
    };
    // Duplicates are added and unknown types and remedies inserted, so every record is written.
    const auto r = ex.ImportPatients(s.file, galv::TPatExchange::TDuplicate::Add, true);
    int persons = 0;
    store.Query(QStringLiteral("SELECT COUNT(*) FROM PERSON"), [&](galv::TDISqlite3UniDirQuery& q) { persons = q.AsInteger(0); });
    if (persons != static_cast<int>(r.Persons.size())) __builtin_trap();
    const QStringList top = QDir(s.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : top)
        if (name != QLatin1String("template.db3") && name != QLatin1String("patdata.db3") &&
            name != QLatin1String("input.pms") && name != QLatin1String("FILES") && !name.startsWith(QLatin1String("patdata.db3-")))
            __builtin_trap();
    s.prompt.Clear();
    return 0;
}
