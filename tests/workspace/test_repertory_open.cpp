// Opening and closing a repertory of the demo program folder, and what the user is told when its
// files are missing, truncated or encrypted under another key.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ground/messages/messages.h"
#include "demo_folder.h"
#include "storage/db/sqlitedb.h"
#include "storage/services/services.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repdb_demo.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/searchdata.h"

using namespace galv;

namespace {

// Opens repertories from a private copy of the demo folder and checks the workspace, the returned
// result and the messages. The fixture opens the workspace databases and loads the remedies, then
// replaces the user interface with hooks that record messages, the timer state and case resets.
// Tests damage or remove files before calling OpenRepertory and then look at what was reported and
// what stayed loaded. A failed opening can still leave FRepInfo describing the repertory, with its
// Opened flag false.
class RepertoryOpen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        galvtest::CopyDemoTo(dir.path());
        ws.AppFolder = dir.path();
        ws.FOptions = std::make_unique<TOptionsItem>();
        OpenWorkspaceDatabases(ws);
        LoadRemedyList(ws);
        // Messages pile up in order over the whole test, so a test that opens several times clears
        // the list to check each opening alone.
        hooks.ShowMessage = [this](TRepMessageKind kind, const QString& text) { shown.emplace_back(kind, text); };
        hooks.SetSaveTimer = [this](bool on) { saveTimer = on; };
        hooks.ResetCase = [this] { ++caseResets; };
    }

    QString file(const QString& name) const { return dir.path() + "/" + name; }

    // Cuts bytes off the end of a file. A failed ASSERT here leaves only this helper; the calling
    // test goes on.
    void truncate(const QString& name, qint64 by) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() - by));
    }

    // First member, so destroyed last: the workspace and its connections go before the folder is
    // deleted.
    QTemporaryDir dir;
    TWorkspace ws;
    TRepertoryHooks hooks;
    std::vector<std::pair<TRepMessageKind, QString>> shown;
    bool saveTimer = false;
    int caseResets = 0;
};

TEST_F(RepertoryOpen, SlovakRepertoryOpensWithItsNameCountsAndControls) {
    TOpenRepertoryResult r = OpenRepertory(ws, 1000, hooks);
    // Prints the first message if the opening failed; the empty check keeps the index valid when
    // there is none.
    ASSERT_TRUE(r.Opened) << (r.Messages.empty() ? "" : r.Messages[0].second.toStdString());
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(saveTimer);
    EXPECT_EQ(r.StatusText, QString::fromUtf8("Repertórium homeopatickej materia medica (SK)"));
    EXPECT_TRUE(r.PhraseControlsVisible);
    EXPECT_TRUE(r.NoteItemsVisible);
    EXPECT_TRUE(r.CompensationButtonVisible);
    EXPECT_TRUE(CheckRepertoryOpen(ws, hooks));

    TDISqlite3UniDirQuery q(&ws.MainRepDatabase);
    // Returns the first column of a one-row query. Closing it each time lets the same query object
    // be opened again with other SQL.
    auto count = [&](const std::string& sql) {
        q.Open(sql);
        int n = q.AsInteger(0);
        q.Close();
        return n;
    };
    const TRepGeneralInfoData& info = *ws.FRepInfo;
    EXPECT_EQ(info.MaxSymId, count("SELECT MAX(SymId) FROM SymptomsSVK"));
    // Keeps the comparison above from passing on an empty table, where both sides could be 0.
    EXPECT_GT(info.MaxSymId, 1000);
    ASSERT_TRUE(ws.FSearchData);
    EXPECT_EQ(ws.FSearchData->RowCount, count("SELECT COUNT(*) FROM SymptomsSVK"));
    EXPECT_GT(ws.FSearchData->RowCount, info.MaxSymId);  // second phrases
    // The base database is attached: remedies resolve through it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM GalvBaseData.Remedies"), ws.FMaxRemId);
    EXPECT_GE(ws.FMaxRemId, 60);

    const TGeneralInfo& g = ws.FGeneralInfo;
    EXPECT_TRUE(g.NonASCIITexts);
    EXPECT_TRUE(g.MultiPhrase);
    EXPECT_EQ(g.SymptomTable, "SymptomsSVK");
    // This filter and the order clause start with a space, so they can be appended straight to a
    // statement.
    EXPECT_EQ(g.PhraseFilter, " WHERE PhraseId=1");
    EXPECT_EQ(g.NotePhraseColumn, "NoteCond.SVKPhrase");
    EXPECT_EQ(g.OrderClause, " ORDER BY SymId, PhraseId");
    // Two entries per rubric number, slot 0 included, whereas the notes image and the
    // cross-reference flags have one per rubric and no slot 0. With a MaxSymId of 1500 that would
    // be 3002 against 1500.
    EXPECT_EQ(g.RemedyCountImage.size(), static_cast<size_t>(info.MaxSymId + 1) * 2);
    EXPECT_EQ(g.NotesImage.size(), static_cast<size_t>(info.MaxSymId));
    EXPECT_EQ(g.RemCatStatsSize, static_cast<int>(g.RemCatStatsImage.size()));
    EXPECT_FALSE(g.SynMMImage.empty());
    ASSERT_EQ(g.XRefFlags.size(), static_cast<size_t>(info.MaxSymId));
    // Takes a source number from the table itself, so the flag is tested on a rubric known to have
    // a cross-reference.
    q.Open("SELECT MIN(XRefFrom) FROM XRefTable");
    int firstSource = q.AsInteger(0);
    q.Close();
    EXPECT_TRUE(g.IsXRefSource(firstSource));
    EXPECT_EQ(ws.FCategories.size(), 4u);
    // Loading the catalogue leaves all remedies disabled; after the opening all of them are
    // enabled.
    EXPECT_EQ(std::count(ws.FRemedyEnabled.begin(), ws.FRemedyEnabled.end(), 1),
              static_cast<long>(ws.FRemedyEnabled.size()));

    // The repertory's grade weights and colours reach the settings.
    EXPECT_DOUBLE_EQ(ws.FOptions->GradeWeight[4], 4.0);
    EXPECT_DOUBLE_EQ(ws.FOptions->GradeWeight[1], 1.0);
    EXPECT_EQ(ws.FOptions->MaxGrade, 4);
    EXPECT_EQ(ws.FOptions->RepCompensationLevel, 30);
    EXPECT_EQ(g.GradeColor[4], 0x0080FF);
}

TEST_F(RepertoryOpen, EnglishRepertoryWithoutNotesOrCompensationOpens) {
    ws.FOptions->RepCompensationLevel = 0;
    TOpenRepertoryResult r = OpenRepertory(ws, 1001, hooks);
    ASSERT_TRUE(r.Opened) << (r.Messages.empty() ? "" : r.Messages[0].second.toStdString());
    // Confirms the premise: neither file exists, yet the opening succeeded. For repertory 1000 a
    // missing statistics file stops the opening; here compensation is not allowed at all.
    EXPECT_FALSE(QFileInfo::exists(ws.FRepInfo->NotesIndexFileName));
    EXPECT_FALSE(QFileInfo::exists(ws.FRepInfo->RemCatStatsFileName));
    EXPECT_FALSE(r.PhraseControlsVisible);
    EXPECT_FALSE(r.NoteItemsVisible);
    EXPECT_FALSE(r.CompensationButtonVisible);
    EXPECT_TRUE(ws.FRepInfo->CompensationNotAllowed);
    EXPECT_EQ(ws.FGeneralInfo.SymptomTable, "Symptoms");
    // A constant column stands in for the phrase number, so statements can read PhraseId from this
    // table as well.
    EXPECT_EQ(ws.FGeneralInfo.PhraseColumn, "1 AS PhraseId");
    EXPECT_EQ(ws.FGeneralInfo.NotePhraseColumn, "NoteCond.ENGPhrase");
    // No XRefTable: no rubric is a cross-reference source.
    EXPECT_EQ(ws.FGeneralInfo.XRefFlags, std::string(static_cast<size_t>(ws.FRepInfo->MaxSymId), '0'));
    EXPECT_TRUE(ws.FCategories.empty());
    // Highest grade 3: grade-4 remedies weigh as grade 3.
    EXPECT_EQ(ws.FOptions->MaxGrade, 3);
    EXPECT_DOUBLE_EQ(ws.FOptions->GradeWeight[3], 2.5);
    EXPECT_DOUBLE_EQ(ws.FOptions->GradeWeight[4], 2.5);
    // The tree database opens under the same built-in password.
    OpenTreeDatabase(ws);
    TDISqlite3UniDirQuery q(&ws.TreeDatabase);
    // Only nodes with a positive SymId count, and there must be as many as the highest rubric
    // number.
    q.Open("SELECT COUNT(*) FROM KLEV WHERE SymId>0");
    EXPECT_EQ(q.AsInteger(0), ws.FRepInfo->MaxSymId);
}

TEST_F(RepertoryOpen, OpeningAnotherRepertoryClosesTheFirst) {
    ASSERT_TRUE(OpenRepertory(ws, 1000, hooks).Opened);
    ws.FCaseFileName = "/tmp/case.gvc";
    ASSERT_TRUE(OpenRepertory(ws, 1001, hooks).Opened);
    // Two openings but one reset: the first found no repertory to close, the second discarded the
    // case along with the old repertory.
    EXPECT_EQ(caseResets, 1);
    EXPECT_TRUE(ws.FCaseFileName.isEmpty());
    EXPECT_EQ(ws.FRepInfo->RepId, 1001);
    // Repertory 1000 had filled this image and 1001 has no notes file, so anything left here would
    // be stale data of the first.
    EXPECT_TRUE(ws.FGeneralInfo.NotesImage.empty());
    EXPECT_TRUE(ws.FCategories.empty() || ws.FRepInfo->CompensationNotAllowed);

    CloseRepertory(ws, hooks);
    EXPECT_FALSE(ws.FRepInfo);
    EXPECT_FALSE(ws.FSearchData);
    EXPECT_FALSE(saveTimer);
    EXPECT_TRUE(ws.FGeneralInfo.RemedyCountImage.empty());
    EXPECT_TRUE(ws.FGeneralInfo.SynMMImage.empty());
    EXPECT_TRUE(ws.FGeneralInfo.XRefFlags.empty());
    EXPECT_FALSE(ws.TreeDatabase.Connected());
    EXPECT_FALSE(CheckRepertoryOpen(ws, hooks));
    // A single message in the whole test: both openings and the closing were silent, and only the
    // check with nothing open reported.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, TRepMessageKind::Error);
    EXPECT_EQ(shown[0].second, Msg(MsgId::RepertoryNotInitialized));
}

TEST_F(RepertoryOpen, UnknownIdIsReportedAndLeavesNoRepertory) {
    // 1005 lies among the ids served by the built-in password and 2000 outside them; neither has a
    // repertory here.
    for (int id : {1005, 2000}) {
        shown.clear();
        TOpenRepertoryResult r = OpenRepertory(ws, id, hooks);
        EXPECT_FALSE(r.Found) << id;
        EXPECT_FALSE(ws.FRepInfo) << id;
        ASSERT_EQ(shown.size(), 1u) << id;
        EXPECT_EQ(shown[0].first, TRepMessageKind::Information);
        EXPECT_EQ(shown[0].second, QString::fromUtf8("Repertórium sa nepodarilo nájsť."));
    }
}

TEST_F(RepertoryOpen, FirstMissingFileInCheckOrderIsNamed) {
    struct Case {
        // Where two files are missing, only the one checked first is named: the word list before
        // the main database, ht_sympi before ht_rcnt, ht_remcats before ht_synmm.
        std::vector<const char*> remove;
        const char* named;
    };
    const Case cases[] = {
        {{"Data/ht_wrd_1000.idx", "Data/rep1000.db3"}, "Data/ht_wrd_1000.idx"},
        {{"Data/ht_sympi_1000.idx", "Data/ht_rcnt_1000.idx"}, "Data/ht_sympi_1000.idx"},
        {{"Data/ht_remcats_1000.idx", "Data/ht_synmm_1000.idx"}, "Data/ht_remcats_1000.idx"},
        {{"Data/rep1000_tree.db3"}, "Data/rep1000_tree.db3"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so files removed for one case are not missing in the next.
        QTemporaryDir copy;
        galvtest::CopyTree(dir.path(), copy.path());
        TWorkspace w;
        w.AppFolder = copy.path();
        OpenWorkspaceDatabases(w);
        for (const char* f : c.remove) ASSERT_TRUE(QFile::remove(copy.path() + "/" + f)) << f;
        shown.clear();
        // The hooks belong to the fixture and are shared by all cases, so their recorded state is
        // reset by hand.
        saveTimer = false;
        TOpenRepertoryResult r = OpenRepertory(w, 1000, hooks);
        EXPECT_FALSE(r.Opened) << c.named;
        ASSERT_TRUE(w.FRepInfo);  // described, not opened
        EXPECT_FALSE(w.FRepInfo->Opened);
        // The timer is switched on only once the file check has passed, so a missing file leaves
        // it off.
        EXPECT_FALSE(saveTimer);
        ASSERT_EQ(shown.size(), 1u) << c.named;
        EXPECT_EQ(shown[0].first, TRepMessageKind::Error);
        EXPECT_EQ(shown[0].second, QString::fromUtf8("Súbor repertória \"%1\" neexistuje.").arg(copy.path() + "/" + c.named));
    }
}

TEST_F(RepertoryOpen, MissingNotesFileHidesTheNoteItems) {
    // Unlike the files in the test above, the notes file is optional: its absence hides the note
    // items and gives no error.
    ASSERT_TRUE(QFile::remove(file("Data/ht_notes_1000.idx")));
    TOpenRepertoryResult r = OpenRepertory(ws, 1000, hooks);
    ASSERT_TRUE(r.Opened);
    EXPECT_FALSE(ws.FRepInfo->NotesAvailable);
    EXPECT_FALSE(r.NoteItemsVisible);
    EXPECT_TRUE(ws.FGeneralInfo.NotesImage.empty());
}

TEST_F(RepertoryOpen, TruncatedIndexFileIsReportedByNameAndNothingStaysLoaded) {
    struct Case {
        const char* name;
        // Bytes taken off the end. The cuts differ in size, and a single byte missing from ht_rcnt
        // must already be noticed.
        qint64 cut;
    };
    const Case cases[] = {{"Data/ht_sympi_1000.idx", 5}, {"Data/ht_wrdi_1000.idx", 2},
                          {"Data/ht_symp_1000.idx", 300}, {"Data/ht_synmm_1000.idx", 3},
                          {"Data/ht_rcnt_1000.idx", 1}};
    for (const Case& c : cases) {
        QTemporaryDir copy;
        galvtest::CopyTree(dir.path(), copy.path());
        TWorkspace w;
        w.AppFolder = copy.path();
        OpenWorkspaceDatabases(w);
        QFile f(copy.path() + "/" + c.name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() - c.cut));
        // Closed before the opening, so the shortened file is complete on disk and no handle of
        // the test is left on it.
        f.close();
        shown.clear();
        TOpenRepertoryResult r = OpenRepertory(w, 1000, hooks);
        EXPECT_FALSE(r.Opened) << c.name;
        ASSERT_TRUE(w.FRepInfo) << c.name;
        EXPECT_FALSE(w.FRepInfo->Opened) << c.name;
        // Whichever file is at fault, the search data and the images must be empty afterwards,
        // including parts read before the failure.
        EXPECT_FALSE(w.FSearchData) << c.name;
        EXPECT_TRUE(w.FGeneralInfo.RemedyCountImage.empty()) << c.name;
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].first, TRepMessageKind::Error);
        EXPECT_EQ(shown[0].second,
                  QString::fromUtf8("Súbor repertória \"%1\" je poškodený.").arg(copy.path() + "/" + c.name));
    }
}

TEST_F(RepertoryOpen, DamagedCategoryStatisticsAreReportedAndTheOpeningGoesOn) {
    // A shortened statistics file only costs a message, while a missing one stops the opening.
    truncate("Data/ht_remcats_1000.idx", 8);
    TOpenRepertoryResult r = OpenRepertory(ws, 1000, hooks);
    EXPECT_TRUE(r.Opened);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, TRepMessageKind::Error);
    EXPECT_EQ(shown[0].second, QString::fromUtf8("Súbor štatistík pre kategórie je poškodený."));
    // The stored size must match the image after the damaged file too, since readers may rely on
    // either.
    EXPECT_EQ(ws.FGeneralInfo.RemCatStatsSize, static_cast<int>(ws.FGeneralInfo.RemCatStatsImage.size()));
}

TEST_F(RepertoryOpen, StructureTakesSharedSettingsAndItsDimensionsRow) {
    // The row holds the password enciphered; further down FRepInfo must hold it in plain form,
    // which shows it is deciphered on reading.
    const std::string enciphered = TVexaServices::EncryptString("tajne heslo", kStructurePasswordKey);
    ws.EditorsDatabase.Execute(
        "INSERT INTO Dimensions (DimId, DimName, RepId, OrderID, DatabasePath, DimTable, DimPKID, DimParentId, "
        "DimTextCol, DimBridgeTable, DataPwd) VALUES (7, 'Moja štruktúra', 2000, 1, 'Struct/moja.db3', 'MyTree', "
        "'NodeId', 'ParentNode', 'NodeText', 'MyBridge', '" + enciphered + "')");
    // The table name here is not a plain identifier, so reading this row must end in NotFound
    // instead of delivering settings.
    ws.EditorsDatabase.Execute(
        "INSERT INTO Dimensions (DimId, DimName, RepId, OrderID, DatabasePath, DimTable, DimPKID, DimParentId, "
        "DimTextCol, DimBridgeTable) VALUES (8, 'Zlá', 2001, 2, 'x.db3', 'T; DROP TABLE Remedies', 'Id', 'P', "
        "'Txt', 'B')");

    TRepSettings s;
    ReadRepertorySettings(ws, 2000, s);
    ASSERT_FALSE(s.NotFound);
    EXPECT_EQ(s.RepName, QString::fromUtf8("Moja štruktúra"));
    EXPECT_EQ(s.MainFilePath, "Struct/moja.db3");
    // A structure has one DatabasePath, which serves as both main and tree file.
    EXPECT_EQ(s.TreeFilePath, "Struct/moja.db3");
    EXPECT_EQ(s.TreeTable, "MyTree");
    EXPECT_EQ(s.TreePKID, "NodeId");
    EXPECT_EQ(s.BridgeTable, "MyBridge");
    EXPECT_DOUBLE_EQ(s.GradeWeight[4], 4.0);  // row 9999
    EXPECT_EQ(s.MaxGrade, 4);
    EXPECT_FALSE(s.RepCompensation);

    // The same settings object is used again, so NotFound has to be set anew over the values of
    // the first read.
    ReadRepertorySettings(ws, 2001, s);
    EXPECT_TRUE(s.NotFound);

    // Its files are missing here: described with the deciphered password, not opened.
    TOpenRepertoryResult r = OpenRepertory(ws, 2000, hooks);
    EXPECT_FALSE(r.Opened);
    ASSERT_TRUE(ws.FRepInfo);
    EXPECT_EQ(ws.FRepInfo->DatabasePassword, "tajne heslo");
    EXPECT_TRUE(IsCurrentRepertory(ws, 2000)) << "reopened after an edit, it would discard the case too";
    EXPECT_EQ(ws.FRepInfo->MainDatabaseFileName, file("Struct/moja.db3"));
    // The index files are looked for beside the database and carry the repertory id in their name:
    // Struct/moja.db3 with id 2000 gives Struct/ht_wrd_2000.idx.
    EXPECT_EQ(ws.FRepInfo->WordListFileName, file("Struct/ht_wrd_2000.idx"));
    EXPECT_EQ(ws.FGeneralInfo.SymptomTable, "");
    EXPECT_EQ(ws.FGeneralInfo.PhraseColumn, "1 AS PhraseId");
    EXPECT_FALSE(r.PhraseControlsVisible);
    ASSERT_EQ(shown.size(), 1u);
    // The main database is missing as well, but the word list comes first in the check order and
    // is the one named.
    EXPECT_EQ(shown[0].second, QString::fromUtf8("Súbor repertória \"%1\" neexistuje.").arg(file("Struct/ht_wrd_2000.idx")));
}

TEST_F(RepertoryOpen, ChoosingTheOpenRepertoryAgainIsRecognised) {
    EXPECT_FALSE(IsRepertoryOpen(ws, 1000));
    ASSERT_TRUE(OpenRepertory(ws, 1000, hooks).Opened);
    EXPECT_TRUE(IsRepertoryOpen(ws, 1000));
    EXPECT_FALSE(IsRepertoryOpen(ws, 1001));
    // Reopening applies only to the open repertory.
    EXPECT_FALSE(ReopenCurrentRepertory(ws, 1001, hooks).Found);
    // The refused call must leave the open repertory in place; the single reset counted below
    // comes from the accepted reopening.
    EXPECT_EQ(ws.FRepInfo->RepId, 1000);
    EXPECT_TRUE(ReopenCurrentRepertory(ws, 1000, hooks).Opened);
    EXPECT_EQ(caseResets, 1);
}

// The page codec must be active for a wrong key to show.
bool codecActive(const QString& encryptedFile) {
    // An unencrypted SQLite file starts with the 16-byte header "SQLite format 3" and a zero byte,
    // so another start means the pages are encrypted. A file that cannot be opened also gives
    // false.
    QFile f(encryptedFile);
    return f.open(QIODevice::ReadOnly) && !f.read(16).startsWith("SQLite format 3");
}

TEST_F(RepertoryOpen, WrongKeyOrDamagedDatabaseIsReportedByNameAndLeavesItClosed) {
    const QString main = file("Data/rep1000.db3");
    // Without the codec passwords have no effect and the wrong key would go unnoticed, so the test
    // is skipped instead of failing.
    if (!codecActive(main)) GTEST_SKIP() << "page codec not active";
    const QString expected =
        QString::fromUtf8("Databázu repertória \"%1\" sa nepodarilo otvoriť (nesprávne heslo alebo poškodený súbor).")
            .arg(main);

    // Another key: a valid encrypted database, under a password that is not the built-in one.
    ASSERT_TRUE(QFile::remove(main));
    {
        // The inner block ends this connection before the repertory is opened. The table has the
        // expected name, so the failure comes from the key and not from a missing table.
        TDISQLite3Database other(main.toStdString());
        other.Password = "not the built-in password";
        other.CreateDatabase();
        other.Execute("CREATE TABLE SymptomsSVK (SymId INTEGER, PhraseId INTEGER, SymName TEXT)");
    }
    TOpenRepertoryResult r = OpenRepertory(ws, 1000, hooks);
    EXPECT_FALSE(r.Opened);
    EXPECT_FALSE(ws.FRepInfo->Opened);
    EXPECT_FALSE(ws.MainRepDatabase.Connected());
    EXPECT_TRUE(saveTimer);  // the file check had passed
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, expected);

    // Damaged: the first page overwritten.
    shown.clear();
    QFile f(main);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // ReadWrite does not shorten the file, so only the first 4096 bytes change and the rest stays
    // as it was.
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    r = OpenRepertory(ws, 1000, hooks);
    EXPECT_FALSE(r.Opened);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, expected);
}

TEST_F(RepertoryOpen, MissingBaseDatabaseIsReportedAndNotCreatedByTheAttachment) {
    // The fixture has already loaded the remedies, so the missing file is met only by the opening.
    ASSERT_TRUE(QFile::remove(file("base.db3")));
    TOpenRepertoryResult r = OpenRepertory(ws, 1000, hooks);
    EXPECT_FALSE(r.Opened);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, QString::fromUtf8("Databáza \"%1\" neexistuje.").arg(file("base.db3")));
    // SQLite's ATTACH would create a missing file, and the opening would go on with an empty
    // catalogue.
    EXPECT_FALSE(QFileInfo::exists(file("base.db3")));
}

TEST(RepertoryPassword, TheBuiltInPasswordServesEveryBuiltInId) {
    const std::string pw = BuiltInRepertoryPassword();
    EXPECT_EQ(pw.size(), 18u);
    // Covers both ends of the built-in range, 1000 and 1019; the next line takes their neighbours
    // 999 and 1020, which get no built-in password.
    for (int id : {1000, 1001, 1010, 1019}) EXPECT_EQ(GetRepertoryPassword(id), pw) << id;
    for (int id : {999, 1020, 2000, 9999}) EXPECT_EQ(GetRepertoryPassword(id), "") << id;
}

}  // namespace
