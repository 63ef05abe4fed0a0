// galvtool commands on patient exchange files and the patient search: export, import, search, match.
#include <QFileInfo>

#include <iostream>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "galvtool/command.h"
#include "patients/core/exchange.h"
#include "patients/core/patsearch.h"
#include "storage/base/codepage.h"

namespace {

using galv::TPatData;

// Exports, imports and searches patient records from the command line, and tests a single search
// word against a text. The three database commands parse their arguments first and then open a
// ToolStore, which puts a scripted prompt in place before the store is opened, so questions are
// answered without a user. Results go to stdout as tab-separated lines and prompt texts to stderr.
// File paths are read in the local 8-bit encoding, while passwords and search words are read as
// UTF-8.
QString path(const std::string& arg) { return QString::fromLocal8Bit(arg.c_str()); }

// Errors of the store go to stderr; information boxes are quiet; questions are scripted.
class TToolPrompt : public galv::TScriptedPrompt {
public:
    // Prints the prompt's text and leaves the answer to the scripted base class. The two
    // completion messages are recognised by comparing the whole text with the message table, so
    // they stay quiet only while the caller passes them unchanged.
    galv::TPromptAnswer Ask(galv::TPromptKind kind, const QString& text, galv::TPromptButtons buttons) override {
        if (text != galv::Msg(galv::MsgId::ExcImportDone) && text != galv::Msg(galv::MsgId::ExcExportDone))
            std::cerr << text.toStdString() << '\n';
        return TScriptedPrompt::Ask(kind, text, buttons);
    }
    bool errors() const {
        for (const Shown& s : History())
            if (s.kind == galv::TPromptKind::Error) return true;
        return false;
    }
};

// The member order matters: members are built from top to bottom and destroyed in reverse. The
// prompt therefore exists before the scope that points to it, and both are in place while data is
// opened and until it has been destroyed.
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

// Keeps a value within its column and its record on one line by turning each tab, line feed and
// carriage return into a blank. A Windows line end becomes two blanks.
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
                     // An option that takes a value is matched only when another argument follows,
                     // and ++i then skips that value. Arguments matching no option fill DB first
                     // and OUT second; a further one is a usage error.
                     if (a[i] == "--person" && i + 1 < a.size()) persons.push_back(std::stoi(a[++i]));
                     else if (a[i] == "--objects") objects = true;
                     else if (a[i] == "--compress") compress = true;
                     else if (a[i] == "--password" && i + 1 < a.size()) password = a[++i];
                     else if (db.empty()) db = a[i];
                     else if (out.empty()) out = a[i];
                     else throw galvtool::UsageError{"unexpected " + a[i]};
                 }
                 // Checking out alone is enough, since it is filled only after db has a value.
                 if (out.empty()) throw galvtool::UsageError{"expected a database and an output file"};
                 ToolStore s(db);
                 galv::TPatExchange ex(s.data);
                 // Nobody can answer here: the warning is printed and the export goes on.
                 ex.ConfirmUnwritableText = [](const QString& warning) {
                     std::cerr << warning.toStdString() << '\n';
                     return true;
                 };
                 // Without --person the list is filled with the PersId of each node in the export
                 // tree, so ExportPatients is handed explicit ids either way.
                 if (persons.empty())
                     for (const galv::TExportNodeRec& n : ex.FillExportTree(-1)) persons.push_back(n.PersId);
                 const QString written = ex.ExportPatients(persons, objects, compress, QString::fromUtf8(password), path(out));
                 // An empty path means the export failed. Otherwise the returned path is printed,
                 // and its size read, in place of OUT, because the file's final name is the one
                 // ExportPatients reports.
                 if (written.isEmpty()) return 1;
                 std::cout << written.toStdString() << '\t' << QFileInfo(written).size() << '\n';
                 return 0;
             });

GALV_COMMAND("patients import", "DB FILE [--password P] [--duplicates replace|add|skip]",
             "import an exchange file; unknown types and remedies are added; without --duplicates an existing "
             "person stops the import",
             [](const galvtool::Args& a) -> int {
                 std::string db, file, password, dup;
                 bool hasPassword = false;
                 for (size_t i = 0; i < a.size(); ++i) {
                     // The comma keeps both assignments under the one if. hasPassword records that
                     // the option was given at all, which the password text alone could not tell.
                     if (a[i] == "--password" && i + 1 < a.size()) password = a[++i], hasPassword = true;
                     else if (a[i] == "--duplicates" && i + 1 < a.size()) dup = a[++i];
                     else if (db.empty()) db = a[i];
                     else if (file.empty()) file = a[i];
                     else throw galvtool::UsageError{"unexpected " + a[i]};
                 }
                 if (file.empty()) throw galvtool::UsageError{"expected a database and a file"};
                 using D = galv::TPatExchange::TDuplicate;
                 // Ask stands for a missing --duplicates. The word is checked before the store is
                 // opened, so a mistyped mode ends the command without touching the database.
                 D duplicates = D::Ask;
                 if (dup == "replace") duplicates = D::Replace;
                 else if (dup == "add") duplicates = D::Add;
                 else if (dup == "skip") duplicates = D::Skip;
                 else if (!dup.empty()) throw galvtool::UsageError{"--duplicates: replace, add or skip"};
                 ToolStore s(db);
                 galv::TPatExchange ex(s.data);
                 // Returns false when no --password was given, which tells the import that there
                 // is no password to try.
                 ex.PasswordSource = [&](QString& p) {
                     p = QString::fromUtf8(password);
                     return hasPassword;
                 };
                 const auto r = ex.ImportPatients(path(file), duplicates, true);
                 // The persons and the totals are printed whether or not the import succeeded, so
                 // a run that ends with exit code 1 still shows what the result recorded.
                 for (const auto& p : r.Persons)
                     std::cout << p.Outcome.toStdString() << '\t' << p.PersId << '\t' << field(p.Surname) << '\t'
                               << field(p.Name) << '\n';
                 std::cout << "types added: " << r.TypesAdded << "\tremedies added: " << r.RemediesAdded << '\n';
                 return r.Ok ? 0 : 1;
             });

GALV_COMMAND("patients search", "DB WORD [--person ID] [--content]",
             "search the patient records as the search dialog does with its defaults (--content: object contents "
             "too; --person: diagnoses and treatments of that person only)",
             [](const galvtool::Args& a) -> int {
                 std::string db, word;
                 // A separate flag marks the word as given, so the check below does not depend on
                 // what the word contains.
                 bool hasWord = false;
                 galv::TSearchOptions o;
                 for (size_t i = 0; i < a.size(); ++i) {
                     if (a[i] == "--person" && i + 1 < a.size()) o.PersId = std::stoi(a[++i]);
                     else if (a[i] == "--content") o.DiagnosisItems[4] = true;
                     else if (db.empty()) db = a[i];
                     else if (!hasWord) word = a[i], hasWord = true;
                     else throw galvtool::UsageError{"unexpected " + a[i]};
                 }
                 if (!hasWord) throw galvtool::UsageError{"expected a database and a word"};
                 ToolStore s(db);
                 const galv::TSearchOutcome r = galv::TPatSearch(s.data).Run(QString::fromUtf8(word), o);
                 // Kind indexes the literal and must lie in 0 to 2: 0 prints P, 1 prints D and 2
                 // prints T. The ids after it are printed for every kind of hit, so the columns
                 // stay the same.
                 for (const galv::TSearchResultRec& h : r.Results)
                     std::cout << "PDT"[h.Kind] << '\t' << h.PersId << '\t' << h.StateId << '\t' << h.StateResId << '\t'
                               << h.TreatmentId << '\t' << h.TreatResId << '\t' << field(h.NameText) << '\t'
                               << field(h.DescriptionText) << '\n';
                 std::cout << "persons " << r.Persons << "\tdiagnoses " << r.Diagnoses << "\ttreatments " << r.Treatments
                           << '\n';
                 return 0;
             });

GALV_COMMAND("patients match", "WORD TEXT", "the case class of a search word and where it matches a text",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 2) throw galvtool::UsageError{"expected a word and a text"};
                 const QString word = QString::fromUtf8(a[0]);
                 const galv::TCondition c = galv::patsearch::MakeCondition(word);
                 // The text is converted to code page 1250 before matching, where each character
                 // takes one byte, so a position in it counts characters.
                 std::cout << c.CaseClass << '\t'
                           << galv::patsearch::MatchCondition(c, galv::cp1250::fromUnicode(QString::fromUtf8(a[1]))) << '\n';
                 return 0;
             });

}  // namespace
