// galvtool commands on patient files: create, list, dump, history, SQL with the built-in key, the
// plain text of RTF files, and the benchmark generator.
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>
#include <random>

#include "ground/messages/prompt.h"
#include "galvtool/command.h"
#include "galvtool/stderr_prompt.h"
#include "patients/core/patdata.h"
#include "patients/core/rtf.h"
#include "storage/base/codepage.h"
#include "storage/services/services.h"

namespace {

using galv::TDISqlite3UniDirQuery;
using galv::TPatData;

// For file paths only. Passwords are decoded as UTF-8 instead, and patients sql hands its database
// argument on as it was typed.
QString path(const std::string& arg) { return QString::fromLocal8Bit(arg.c_str()); }

using galvtool::TStderrPrompt;

// The order of the members is the order of their lifetimes: scope takes the address of prompt, and
// data is built last and destroyed first. Whatever opening or closing the file has to report
// therefore happens while the prompt scope is still in force.
struct ToolStore {
    TStderrPrompt prompt;
    galv::TPromptScope scope{&prompt};
    TPatData data;
    // The folder is made absolute, so finding the object files does not depend on how the database
    // path was typed.
    explicit ToolStore(const std::string& db) {
        // Copies and links of objects are resolved beside the file, as in its program folder.
        data.SetAppFolder(QFileInfo(path(db)).absolutePath());
        data.Open(path(db));
    }
};

// A text field on one line: \\ \t \n \r, control characters and undefined code-page bytes as \xHH.
std::string esc(const QString& s) {
    std::string out;
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        char buf[8];
        // The backslash itself is doubled so that the output stays unambiguous: a real tab becomes
        // \t, while a backslash followed by the letter t becomes \\t.
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            // Values here are below 0xA0, so two hex digits are enough: U+0081 gives \x81. With
            // the terminator that takes five of the eight bytes.
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
            out += buf;
        } else {
            out += QString(qc).toUtf8().toStdString();
        }
    }
    return out;
}

// Yields two columns, the size and the SHA-256 in hex, so that two dumps can be compared without
// printing the content. As it brings its own tab, a record with this field has one column more
// than the entries in its list.
std::string bytesField(const std::string& bytes) {
    return std::to_string(bytes.size()) + "\t" +
           QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

// yyyy-mm-dd and hh:mm:ss of a stamp as the exchange file takes them (an empty stamp is 1899-12-30).
std::string stampDate(const std::string& stamp) {
    // The zero stays if the stamp cannot be converted, so the record is still printed, with the
    // date 1899-12-30. The value counts days from that date: 2.25 is 1900-01-01 here and 06:00:00
    // in stampTime.
    double v = 0;
    try {
        v = galv::TVexaServices::StampToDateTime(stamp);
    } catch (const std::exception&) {
    }
    return galv::TVexaServices::FromDelphiDateTime(v).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}
// Uses the same conversion as stampDate but prints the time of day, the fraction of the value; a
// stamp that cannot be converted gives 00:00:00.
std::string stampTime(const std::string& stamp) {
    double v = 0;
    try {
        v = galv::TVexaServices::StampToDateTime(stamp);
    } catch (const std::exception&) {
    }
    return galv::TVexaServices::FromDelphiDateTime(v).toString(QStringLiteral("hh:mm:ss")).toStdString();
}

// Writes the fields as they are, so the caller must pass free text through esc first: a raw tab or
// newline would break the columns. Empty fields keep their place.
void line(std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& f : fields) {
        std::cout << (first ? "" : "\t") << f;
        first = false;
    }
    std::cout << '\n';
}

GALV_COMMAND("patients create", "DB [--from SRC] [--access-password P]",
             "create a patient file (remedy types, names and formats copied from SRC; access password P)",
             [](const galvtool::Args& a) -> int {
                 std::string db, from, password;
                 // Kept apart from the text so that an empty password given on purpose still
                 // reaches SetPassword.
                 bool hasPassword = false;
                 for (size_t i = 0; i < a.size(); ++i) {
                     // An option counts only if a value follows it. With "x.db --from" the last
                     // word fails this test, finds the database already set and is reported as
                     // unexpected.
                     if (a[i] == "--from" && i + 1 < a.size()) from = a[++i];
                     else if (a[i] == "--access-password" && i + 1 < a.size()) password = a[++i], hasPassword = true;
                     else if (db.empty()) db = a[i];
                     else throw galvtool::UsageError{"unexpected " + a[i]};
                 }
                 if (db.empty()) throw galvtool::UsageError{"expected a database"};
                 // Checked before anything is created, so an existing patient file is not
                 // overwritten.
                 if (QFileInfo::exists(path(db))) throw std::runtime_error("file exists: " + db);
                 if (from.empty()) {
                     if (!TPatData::CreateEmptyDatabase(path(db))) return 1;
                 } else {
                     // The source is open only within this block, and it is the source's own store
                     // that writes the new file. It is closed again before the new file is opened
                     // for the password.
                     ToolStore src(from);
                     if (!src.data.CreateDatabase(path(db))) return 1;
                 }
                 if (hasPassword) {
                     // The password is set through a store of its own, because the new file must
                     // first exist and be open.
                     ToolStore store(db);
                     store.data.SetPassword(QString::fromUtf8(password));
                 }
                 return 0;
             });

GALV_COMMAND("patients list", "DB", "list the persons of a patient file with their diagnosis and treatment counts",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 1) throw galvtool::UsageError{"expected a database"};
                 ToolStore s(a[0]);
                 const galv::TPatGridContent g = s.data.FillPersonGrid();
                 for (const QStringList& row : g.Rows) {
                     // Column 0 of the grid is the PersID, which the queries below append to their
                     // text as a number.
                     const QString id = row[0];
                     QString numId, diagnoses, treatments;
                     s.data.Query("SELECT NumId FROM Person WHERE PersID = " + id,
                                  [&](TDISqlite3UniDirQuery& q) { numId = q.AsQString(0); });
                     s.data.Query("SELECT COUNT(*) FROM States WHERE PersId = " + id,
                                  [&](TDISqlite3UniDirQuery& q) { diagnoses = q.AsQString(0); });
                     // Treatments belong to a diagnosis and not directly to a person, so they are
                     // counted through the person's StateIds.
                     s.data.Query("SELECT COUNT(*) FROM Treatments WHERE StateId IN (SELECT StateId FROM States WHERE "
                                  "PersId = " + id + ")",
                                  [&](TDISqlite3UniDirQuery& q) { treatments = q.AsQString(0); });
                     line({id.toStdString(), esc(row[1]), esc(row[2]), esc(numId), diagnoses.toStdString(),
                           treatments.toStdString()});
                 }
                 std::cout << "persons: " << g.Rows.size() << '\n';
                 return 0;
             });

GALV_COMMAND("patients dump", "DB [--person ID]...",
             "print what an export with objects would carry, one record a line (all persons by default)",
             [](const galvtool::Args& a) -> int {
                 std::string db;
                 // An empty list means all persons. Ids are compared as text, so "7" finds person
                 // 7 but "07" does not, and an id that matches nobody just adds no records.
                 QStringList only;
                 for (size_t i = 0; i < a.size(); ++i) {
                     if (a[i] == "--person" && i + 1 < a.size()) only << QString::fromStdString(a[++i]);
                     else if (db.empty()) db = a[i];
                     else throw galvtool::UsageError{"unexpected " + a[i]};
                 }
                 if (db.empty()) throw galvtool::UsageError{"expected a database"};
                 ToolStore s(db);
                 TPatData& d = s.data;
                 QStringList persons;
                 d.Query(QStringLiteral("SELECT PersID FROM PERSON ORDER BY SURNAME"), [&](TDISqlite3UniDirQuery& q) {
                     // The filter is applied to the sorted rows, so chosen persons come out by
                     // surname and not in the order of the --person options.
                     if (only.isEmpty() || only.contains(q.AsQString(0))) persons << q.AsQString(0);
                 });
                 for (const QString& p : persons) {
                     // Collected before the PERSON record is printed, because its last field is
                     // the number of diagnoses.
                     QStringList states;
                     d.Query("SELECT StateId FROM STATES WHERE PERSID = " + p,
                             [&](TDISqlite3UniDirQuery& q) { states << q.AsQString(0); });
                     d.Query("SELECT * FROM PERSON WHERE PERSID = " + p, [&](TDISqlite3UniDirQuery& q) {
                         // Columns are fetched by name, so their order in the table does not
                         // matter. Birth date and birth time are two separate stamps: only the day
                         // is taken from the first and only the time from the second.
                         line({"PERSON", esc(q.AsQString("Name")), esc(q.AsQString("Surname")),
                               esc(q.AsQString("TitleFront")), esc(q.AsQString("NumId")), q.AsUtf8("Gender"),
                               esc(q.AsQString("CustomFld1")), esc(q.AsQString("City")), esc(q.AsQString("ZIP")),
                               esc(q.AsQString("PhoneMobile")), esc(q.AsQString("PhoneHome")),
                               esc(q.AsQString("PhoneWork")), esc(q.AsQString("E_mail")), esc(q.AsQString("Comment")),
                               stampDate(q.AsUtf8("AstroDateBirth")), stampTime(q.AsUtf8("AstroTimeBirth")),
                               q.AsUtf8("AstroTimeZone"), q.AsUtf8("AstroPlaceBirthLat"),
                               q.AsUtf8("AstroPlaceBirthLong"), esc(q.AsQString("AstroPlaceBirthName")),
                               std::to_string(states.size())});
                     });
                     for (const QString& st : states) {
                         // With link 0 the content is the stored data itself. With 1 it is the
                         // name of a file in FilesFolder, and with 2 the path of a file elsewhere;
                         // in both cases it is later replaced by the bytes of that file.
                         struct Obj {
                             int format, link;
                             std::string content;
                             QString comment, description, fileName;
                         };
                         // Objects and treatments are gathered before the DIAGNOSIS line, which
                         // carries both counts. An object left out by a return in the callback is
                         // not counted either, so the count equals the OBJECT lines that follow.
                         std::vector<Obj> objects;
                         d.Query("SELECT StateResources.ResFormatId, StateResources.ResLink, StateResources.ResComment, "
                                 "StateResources.ResKeywords, StateResources.ResData FROM StatesDetail INNER JOIN "
                                 "StateResources ON (StatesDetail.StateResId=StateResources.StateResId) WHERE "
                                 "STATESDETAIL.STATEID = " + st,
                                 [&](TDISqlite3UniDirQuery& q) {
                                     // The values follow the member order of Obj, not the column
                                     // order of the query, which is why column 4, the data, comes
                                     // before columns 2 and 3.
                                     Obj o{q.AsInteger(0), q.AsInteger(1), q.AsBlob(4), q.AsQString(2), q.AsQString(3), {}};
                                     if (o.link == 1 || o.link == 2) {
                                         // Missing copies and links are left out, as the export does.
                                         if (o.link == 1 && !TPatData::IsPlainFileName(o.content)) return;
                                         const QString file = o.link == 1 ? d.FilesFolder() + "/" + QString::fromUtf8(o.content)
                                                                          : QString::fromUtf8(o.content);
                                         if (!QFileInfo(file).isFile()) return;
                                         o.fileName = QFileInfo(file).fileName();
                                         // From here on content holds the file's bytes, so the
                                         // size and hash in the OBJECT line describe the file and
                                         // not its name.
                                         o.content = galv::VexaServices.LoadFileToString(file);
                                     }
                                     objects.push_back(std::move(o));
                                 });
                         struct Tr {
                             std::string start;
                             QString remedyText, dosage, type;
                             std::string notes;
                             int res;
                         };
                         std::vector<Tr> treatments;
                         // Inner joins give one row for each resource of a treatment, so a
                         // treatment with two resources appears twice, and one without a resource
                         // or a type does not appear. The count in the DIAGNOSIS line is the
                         // number of these rows.
                         d.Query("SELECT Treatments.TreatmentStart, TreatmentResources.ResComment, "
                                 "TreatmentResources.ResKeywords, TreatmentTypes.TreatTypeText, "
                                 "TreatmentResources.ResData, TreatmentResources.TreatResID FROM Treatments INNER JOIN "
                                 "TreatmentDetail ON (Treatments.TreatmentId=TreatmentDetail.TreatmentId) INNER JOIN "
                                 "TreatmentResources ON (TreatmentDetail.TreatResId=TreatmentResources.TreatResId) INNER "
                                 "JOIN TreatmentTypes ON (TreatmentResources.TreatTypeId=TreatmentTypes.TreatTypeId) "
                                 "WHERE TREATMENTS.STATEID = " + st,
                                 [&](TDISqlite3UniDirQuery& q) {
                                     treatments.push_back({q.AsUtf8(0), q.AsQString(1), q.AsQString(2), q.AsQString(3),
                                                           q.AsBlob(4), q.AsInteger(5)});
                                 });
                         d.Query("SELECT * FROM STATES WHERE STATEID = " + st, [&](TDISqlite3UniDirQuery& q) {
                             line({"DIAGNOSIS", stampDate(q.AsUtf8("StateDate")), q.AsUtf8("AwakeningState"),
                                   q.AsUtf8("MindState"), q.AsUtf8("EmotionsState"), q.AsUtf8("EnergyState"),
                                   q.AsUtf8("BodyState"), esc(q.AsQString("StateType")), esc(q.AsQString("StateComment")),
                                   std::to_string(objects.size()), std::to_string(treatments.size())});
                         });
                         // The link field tells only stored data (0) from a file (1), so copies
                         // and links look alike here. The record has eight columns, as bytesField
                         // supplies two.
                         for (const Obj& o : objects)
                             line({"OBJECT", std::to_string(o.format), o.link == 0 ? "0" : "1", bytesField(o.content),
                                   esc(o.comment), esc(o.description), esc(o.fileName)});
                         for (const Tr& t : treatments) {
                             // These stay empty if the resource has no remedy row, and the record
                             // then ends in three empty columns.
                             QString potencyType, potency, remedy;
                             d.Query("SELECT TreatmentRemedy.PotencyType, TreatmentRemedy.Potency, Remedies.RemedyName "
                                     "FROM TreatmentRemedy INNER JOIN Remedies ON "
                                     "(Remedies.RemedyId=TreatmentRemedy.RemedyID) WHERE TreatmentRemedy.TreatResId = " +
                                         QString::number(t.res),
                                     [&](TDISqlite3UniDirQuery& q) {
                                         potencyType = q.AsQString(0);
                                         potency = q.AsQString(1);
                                         remedy = q.AsQString(2);
                                     });
                             // The notes appear twice: as size and hash of the RTF bytes, and as
                             // plain text. A difference in formatting alone therefore shows in the
                             // hash while the text column stays the same.
                             line({"TREATMENT", stampDate(t.start), esc(t.remedyText), esc(t.dosage), esc(t.type),
                                   bytesField(t.notes), esc(galv::RtfPlainText(t.notes)), esc(potencyType), esc(potency),
                                   esc(remedy)});
                         }
                     }
                 }
                 return 0;
             });

GALV_COMMAND("patients history", "DB PERSID", "print a person's history: diagnoses with scale changes, treatments",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 2) throw galvtool::UsageError{"expected a database and a person id"};
                 ToolStore s(a[0]);
                 // The top level holds the diagnoses, and the treatments hang below them as
                 // Children. A person id that does not begin with a number makes std::stoi throw
                 // before the tree is built.
                 const auto nodes = s.data.FillHistoryTree(std::stoi(a[1]));
                 // Ten characters are the length of a yyyy-mm-dd day, so a time behind it is cut
                 // off. A shorter text is returned whole.
                 const auto day = [](const QString& stamp) { return stamp.left(10).toStdString(); };
                 for (const galv::THistoryNodeRec& n : nodes) {
                     // Each scale prints its text and then its change. The order is awakening,
                     // energy, mind, emotions, body, which differs from the DIAGNOSIS line of
                     // patients dump, where energy comes after emotions.
                     line({"STATE", std::to_string(n.StateId), day(n.DateText), esc(n.FirstText), esc(n.SecondText),
                           n.AwakeningText.toStdString(), std::to_string(n.AwakeningChange), n.EnergyText.toStdString(),
                           std::to_string(n.EnergyChange), n.MindText.toStdString(), std::to_string(n.MindChange),
                           n.EmotionsText.toStdString(), std::to_string(n.EmotionsChange), n.BodyText.toStdString(),
                           std::to_string(n.BodyChange)});
                     for (const galv::THistoryNodeRec& t : n.Children)
                         line({"TREATMENT", std::to_string(t.TreatmentId), day(t.DateText), esc(t.FirstText),
                               esc(t.SecondText)});
                 }
                 return 0;
             });

GALV_COMMAND("patients sql", "DB STATEMENT...", "run SQL statements on a patient file, printing rows tab-separated",
             [](const galvtool::Args& a) -> int {
                 if (a.size() < 2) throw galvtool::UsageError{"expected a database and at least one statement"};
                 galv::TDISQLite3Database db(a[0]);
                 // The file is opened directly and not through TPatData, so the password has to be
                 // supplied here, and before Open.
                 db.Password = TPatData::GetDatabasePassword();
                 db.Open();
                 // All statements run in turn on one connection, so a transaction or temporary
                 // table begun in one argument is still there for the next.
                 for (size_t i = 1; i < a.size(); ++i)
                     db.Execute(a[i], [](const std::vector<std::string>& row) {
                         // Values are printed raw, without esc, so a tab or newline inside a value
                         // is not told apart from a separator.
                         for (size_t c = 0; c < row.size(); ++c) std::cout << (c ? "\t" : "") << row[c];
                         std::cout << '\n';
                     });
                 return 0;
             });

GALV_COMMAND("rtf-text", "FILE", "print the plain text of an RTF file (UTF-8, paragraphs on lines)",
             [](const galvtool::Args& a) -> int {
                 if (a.size() != 1) throw galvtool::UsageError{"expected a file"};
                 QString text = galv::RtfPlainText(galv::VexaServices.LoadFileToString(path(a[0])));
                 // RtfPlainText separates lines with CR LF; without this step a carriage return
                 // would be left at the end of the printed lines.
                 text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                 std::cout << text.toStdString() << '\n';
                 return 0;
             });

GALV_COMMAND("patients make-bench", "DB [--persons N]",
             "write a synthetic patient file: N persons (2,000) with 5 diagnoses of 3 objects and 2 treatments each; "
             "every 50th person's first diagnosis has a 100 KB text, the first person (\"Dlhodobá\") 100 "
             "diagnoses of 3 treatments",
             [](const galvtool::Args& a) -> int {
                 std::string db;
                 int persons = 2000;
                 for (size_t i = 0; i < a.size(); ++i) {
                     if (a[i] == "--persons" && i + 1 < a.size()) persons = std::stoi(a[++i]);
                     else if (db.empty()) db = a[i];
                     else throw galvtool::UsageError{"unexpected " + a[i]};
                 }
                 // Zero persons is allowed and gives a file with only the treatment type and the
                 // remedies.
                 if (db.empty() || persons < 0) throw galvtool::UsageError{"expected a database"};
                 if (QFileInfo::exists(path(db))) throw std::runtime_error("file exists: " + db);
                 if (!TPatData::CreateEmptyDatabase(path(db))) return 1;
                 ToolStore s(db);
                 TPatData& d = s.data;
                 // The directory is deleted when tmp goes out of scope. It must last through the
                 // whole loop, because every InsertState names the object files in it.
                 QTemporaryDir tmp;
                 // The fixed seed makes the random choices repeat from run to run. They all draw
                 // from this one generator, so an extra call anywhere changes all the data after
                 // it.
                 std::mt19937 rng(42);
                 const auto words = [&](int n) {
                     static const char* const w[] = {"bolesť", "hlavy", "únava", "ráno", "večer", "horúčka",
                                                     "kašeľ", "nespavosť", "úzkosť", "smäd", "žalúdok", "chlad"};
                     QString out;
                     // The modulus must equal the number of entries in w; the surnames and names
                     // below depend on their array sizes in the same way.
                     for (int i = 0; i < n; ++i) out += (i ? " " : "") + QString::fromUtf8(w[rng() % 12]);
                     return out;
                 };
                 // Builds two paragraphs: the given text, then a bulleted one of three random
                 // words in bold. The run is reused, so the second keeps the font of the first.
                 // Each call draws three more words after those of its argument.
                 const auto rtfOf = [&](const QString& text) {
                     galv::TRtfDocument doc;
                     doc.Paragraphs.resize(2);
                     galv::TRtfRun r;
                     r.Font = QStringLiteral("Arial");
                     r.Text = text;
                     doc.Paragraphs[0].Runs.push_back(r);
                     r.Bold = true;
                     r.Text = words(3);
                     doc.Paragraphs[1].Runs.push_back(r);
                     doc.Paragraphs[1].Bullet = true;
                     return galv::TRichText::FromRtf(galv::WriteRtf(doc));
                 };
                 // Three object files of a few kilobytes, stored into every diagnosis.
                 const QString txt = tmp.filePath("nalez.txt"), rtf = tmp.filePath("sprava.rtf"), jpg = tmp.filePath("foto.jpg");
                 // Saved as code page 1250 bytes, not UTF-8.
                 galv::VexaServices.SaveStringToFile(txt, galv::cp1250::fromUnicode(words(100)));
                 galv::VexaServices.SaveStringToFile(rtf, rtfOf(words(60)).Rtf);
                 // The picture is three fixed bytes followed by 1000 random ones, 1003 in all;
                 // each random byte is the low eight bits of one draw.
                 std::string picture(1000, '\0');
                 for (char& c : picture) c = static_cast<char>(rng());
                 galv::VexaServices.SaveStringToFile(jpg, "\xFF\xD8\xFF" + picture);
                 // The type comes first because the remedies need its id. Its name and "Arnica"
                 // are used again as text in InsertTreatment, so the spellings must agree.
                 const int typeId = d.InsertTreatmentType(QStringLiteral("Homeopatikum"));
                 for (const char* r : {"Arnica", "Belladonna", "Bryonia", "Nux vomica", "Pulsatilla", "Sulphur"})
                     d.InsertRemedy(QString::fromUtf8(r), typeId);
                 static const char* const surnames[] = {"Novák", "Kováč", "Horváth", "Varga", "Tóth", "Nagy",
                                                        "Baláž", "Molnár", "Šimko", "Lukáč", "Ďurica", "Žilinský"};
                 static const char* const names[] = {"Ján", "Mária", "Peter", "Eva", "Ľubomír", "Zuzana", "Tomáš", "Anna"};
                 // One transaction spans all persons, since SQLite would otherwise have to bring
                 // each insert to disk by itself. If an insert throws, Commit is not reached.
                 galv::TPatData::TTransaction all(d);
                 for (int p = 0; p < persons; ++p) {
                     galv::TPersonRec rec;
                     // Person 0 has a fixed name so that the large history is easy to find. The
                     // others carry their number, as in "Novák17", which keeps surnames distinct.
                     rec.Surname = p == 0 ? QString::fromUtf8("Dlhodobá")
                                          : QString::fromUtf8(surnames[rng() % 12]) + QString::number(p);
                     rec.Name = QString::fromUtf8(names[rng() % 8]);
                     rec.City = QStringLiteral("Bratislava");
                     rec.Zip = QStringLiteral("811 01");
                     // The day stays within 1 to 28, so the date is valid in every month. Person
                     // 1999 gets 1999-08-12: 1950 + 49, 1 + 7 and 1 + 11.
                     rec.BirthDate = QDateTime(QDate(1950 + p % 50, 1 + p % 12, 1 + p % 28), QTime(0, 0));
                     // The time is set on 1899-12-30, the zero day of the stamps, so only the time
                     // of day carries meaning. Person 30 gets 06:00.
                     rec.BirthTime = QDateTime(QDate(1899, 12, 30), QTime(p % 24, 0));
                     const int id = d.InsertPerson(rec);
                     // With the default 2000 persons this makes 100 + 1999 × 5 = 10095 diagnoses
                     // and 300 + 1999 × 10 = 20290 treatments.
                     const int diagnoses = p == 0 ? 100 : 5, treatments = p == 0 ? 3 : 2;
                     for (int k = 0; k < diagnoses; ++k) {
                         galv::TStateRec st;
                         // Five diagnoses fall in five successive years, and each further group of
                         // five moves on by 30 days through the integer division. For person 0, k
                         // = 7 gives 2022-01-03 plus 30 days, so 2022-02-02.
                         st.Date = QDateTime(QDate(2020 + k % 5, 1 + p % 12, 1 + k % 5), QTime(9, 0)).addDays(k / 5 * 30);
                         // Modulo 101 gives scale values from 0 to 100, both included. A braced
                         // list is evaluated from left to right, so the draws fall to the scales
                         // in a fixed order.
                         st.Scales = {static_cast<int>(rng() % 101), static_cast<int>(rng() % 101),
                                      static_cast<int>(rng() % 101), static_cast<int>(rng() % 101),
                                      static_cast<int>(rng() % 101)};
                         st.Type = QString::fromUtf8(k == 0 ? "chronický" : "kontrola");
                         st.Comment = words(2);
                         std::vector<galv::TObjectNodeRec> objects(3);
                         // files and formats run in parallel: entry o of each describes the same
                         // object, so they must be changed together.
                         const QString files[] = {txt, rtf, jpg};
                         const int formats[] = {1, 5, 7};
                         for (int o = 0; o < 3; ++o) {
                             objects[o].FileName = files[o];
                             objects[o].FormatId = formats[o];
                             objects[o].Description = QFileInfo(files[o]).fileName();
                         }
                         // About 100 KB of text in the first diagnosis of every 50th person.
                         const bool longText = p % 50 == 0 && k == 0;
                         const int stateId = d.InsertState(id, st, rtfOf(words(longText ? 14500 : 40)), objects);
                         // The state id from the insert above ties the treatments to their
                         // diagnosis. They start on its day and then one day apart, so person 0
                         // has them on days 0, 1 and 2.
                         for (int t = 0; t < treatments; ++t)
                             d.InsertTreatment(stateId, QStringLiteral("Homeopatikum"), rtfOf(words(20)),
                                               QStringLiteral("3x denne"), QStringLiteral("30"), QStringLiteral("C"),
                                               QStringLiteral("Arnica"), st.Date.addDays(t));
                     }
                 }
                 // Commits before the count is printed, so the line appears only once the data has
                 // been handed over for good.
                 all.Commit();
                 std::cout << "persons: " << persons << '\n';
                 return 0;
             });

}  // namespace
