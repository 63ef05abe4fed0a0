// galvtool commands on patient exchange files and the patient search: export, import, search, match.
#include <QFileInfo>

#include <iostream>

#include "app/messages/prompt.h"
#include "galvtool/command.h"
#include "patients/core/exchange.h"
#include "patients/core/patsearch.h"
#include "storage/base/codepage.h"

namespace {

using galv::TPatData;

QString path(const std::string& arg) { return QString::fromLocal8Bit(arg.c_str()); }

// Errors of the store go to stderr; information boxes are quiet; questions are scripted.
class TToolPrompt : public galv::TScriptedPrompt {
public:
    galv::TPromptAnswer Ask(galv::TPromptKind kind, const QString& text, galv::TPromptButtons buttons) override {
        if (kind != galv::TPromptKind::Information) std::cerr << text.toStdString() << '\n';
        return TScriptedPrompt::Ask(kind, text, buttons);
    }
    bool errors() const {
        for (const Shown& s : History())
            if (s.kind == galv::TPromptKind::Error) return true;
        return false;
    }
};

struct ToolStore {
    TToolPrompt prompt;
    galv::TPromptScope scope{&prompt};
    TPatData data;
    explicit ToolStore(const std::string& db) {
        // FILES and linked objects are resolved beside the file, as in its program folder.
        data.SetAppFolder(QFileInfo(path(db)).absolutePath());
        data.Open(path(db));
    }
};

std::string field(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return t.toUtf8().toStdString();
}

GALV_COMMAND("patients export", "DB OUT [--person ID]... [--objects] [--compress] [--password P]",
             "write a patient exchange file (all persons by default); prints the final path and its size",
             [](const galvtool::Args& a) -> int {
                 std::string db, out, password;
                 std::vector<int> persons;
                 bool objects = false, compress = false;
                 for (size_t i = 0; i < a.size(); ++i) {
                     if (a[i] == "--person" && i + 1 < a.size()) persons.push_back(std::stoi(a[++i]));
                     else if (a[i] == "--objects") objects = true;
                     else if (a[i] == "--compress") compress = true;
                     else if (a[i] == "--password" && i + 1 < a.size()) password = a[++i];
                     else if (db.empty()) db = a[i];
                     else if (out.empty()) out = a[i];
                     else throw galvtool::UsageError{"unexpected " + a[i]};
                 }
                 if (out.empty()) throw galvtool::UsageError{"expected a database and an output file"};
                 ToolStore s(db);
                 galv::TPatExchange ex(s.data);
                 if (persons.empty())
                     for (const galv::TExportNodeRec& n : ex.FillExportTree(-1)) persons.push_back(n.PersId);
                 const QString written = ex.ExportPatients(persons, objects, compress, QString::fromUtf8(password), path(out));
                 if (written.isEmpty()) return 1;
                 std::cout << written.toStdString() << '\t' << QFileInfo(written).size() << '\n';
                 return 0;
             });

}  // namespace
