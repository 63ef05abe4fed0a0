// The patient file: schema, opening, creating, the access password and temporary files.
#include <QDir>
#include <QFile>

#include "ground/messages/messages.h"
#include "patdata_fixture.h"
#include "storage/db/sqlitedb.h"

using namespace galv;
using galvtest::PatFixture;

// Drives TPatData against a real database file in a scratch folder and checks what ends up in the
// tables and on disk. Each test builds its own PatFixture, acts through its data member, and then
// judges the result by raw SQL, by reading file bytes back or by comparing folder listings.
// Failures are provoked with unusable files, with rows the target's keys refuse, or with a
// BeforeStatement hook that throws. Ids start at 0, so a returned 0 is a valid row and not a sign
// of failure.
TEST(PatDataFile, SchemaHasTheFourteenTablesExactly) {
    PatFixture f(false);
    struct Col {
        const char* table;
        const char* columns;  // name:type:notnull:pk, comma-separated
    };
    // The order of the entries is part of the check, because it is compared with the creation
    // order. In "Password:varchar(255):1:0" the 1 means NOT NULL and the 0 means outside the
    // primary key. StatesDetail ends its two columns in 1 and 2, their positions in a combined
    // key. The keys are declared int, which SQLite does not treat as a rowid alias, so every
    // insert has to supply its own id.
    const Col expected[] = {
        {"DataPassword", "UserID:int:1:1,UserName:varchar(50):0:0,Password:varchar(255):1:0"},
        {"Person",
         "PersID:int:1:1,Name:varchar(50):0:0,Middlename:varchar(50):0:0,Surname:varchar(50):1:0,"
         "TitleFront:varchar(50):0:0,TitleBack:varchar(50):0:0,NumId:varchar(50):0:0,Gender:bit:1:0,"
         "CustomFld1:varchar(50):0:0,City:varchar(50):0:0,ZIP:varchar(50):0:0,PhoneMobile:varchar(50):0:0,"
         "PhoneHome:varchar(50):0:0,PhoneWork:varchar(50):0:0,E_mail:varchar(50):0:0,Comment:varchar(255):0:0,"
         "AstroDateBirth:VARCHAR(50):0:0,AstroTimeBirth:VARCHAR(50):0:0,AstroTimeZone:smallint:0:0,"
         "AstroPlaceBirthLat:int:0:0,AstroPlaceBirthLong:int:0:0,AstroPlaceBirthName:varchar(100):0:0"},
        {"Remedies", "TreatTypeId:int:1:0,RemedyId:int:1:1,RemedyName:varchar(255):0:0"},
        {"ResourceFormatTypes", "ResFormatId:int:1:1,ResFormatText:varchar(255):0:0"},
        {"StateResources",
         "StateResId:int:1:1,ResFormatId:int:1:0,ResLink:smallint:1:0,ResData:blob:1:0,ResComment:varchar(255):0:0,"
         "ResKeywords:varchar(255):0:0"},
        {"States",
         "StateId:int:1:1,PersId:int:1:0,StateDate:VARCHAR(50):1:0,AwakeningState:smallint:0:0,"
         "MindState:smallint:0:0,EmotionsState:smallint:0:0,EnergyState:smallint:0:0,BodyState:smallint:0:0,"
         "StateType:varchar(200):0:0,StateComment:varchar(255):0:0"},
        {"StatesDetail", "StateId:int:1:1,StateResId:int:1:2"},
        {"StateTexts", "StateResId:int:1:1,TextData:blob:1:0"},
        {"TreatmentDetail", "TreatmentId:int:1:1,TreatResId:int:1:2"},
        {"TreatmentRemedy", "TreatResId:int:1:1,RemedyID:int:1:2,PotencyType:varchar(100):0:0,Potency:varchar(100):0:0"},
        {"TreatmentResources",
         "TreatResId:int:1:1,ResFormatId:int:1:0,TreatTypeId:int:1:0,ResLink:smallint:1:0,ResData:blob:1:0,"
         "ResComment:varchar(255):0:0,ResKeywords:varchar(255):0:0"},
        {"Treatments", "TreatmentId:int:1:1,StateId:int:1:0,TreatmentStart:VARCHAR(50):1:0,TreatmentComment:varchar(255):0:0"},
        {"TreatmentTexts", "TreatResId:int:1:1,TextData:blob:1:0"},
        {"TreatmentTypes", "TreatTypeId:int:1:1,TreatTypeText:varchar(255):0:0"},
    };
    // In a freshly created file the rowids of sqlite_master follow the order of the CREATE
    // statements. Comparing the whole list also catches a table SQLite adds by itself, such as
    // sqlite_sequence for an AUTOINCREMENT column.
    QStringList tables = f.Column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"));
    QStringList names;
    for (const Col& c : expected) names << QLatin1String(c.table);
    EXPECT_EQ(tables, names) << "created in this order, nothing else";
    // The indexes SQLite makes for primary keys have a NULL sql text, so the filter leaves only
    // those created by an explicit statement.
    EXPECT_EQ(f.Column(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('index','trigger') AND sql IS NOT NULL")),
              QStringList());
    for (const Col& c : expected) {
        QStringList cols;
        // table_info returns name, type, notnull and pk in columns 1, 2, 3 and 5. Column 4, the
        // default value, is not compared.
        f.data.Query(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(c.table)), [&](TDISqlite3UniDirQuery& q) {
            cols << q.AsQString(1) + ":" + q.AsQString(2) + ":" + q.AsQString(3) + ":" + q.AsQString(5);
        });
        // The engine reports the standard type names upper-cased; the names must match exactly.
        EXPECT_EQ(cols.join(',').toUpper(), QString::fromLatin1(c.columns).toUpper()) << c.table;
        // The comparison above folds case and would accept PersId for PersID, so the names are
        // compared once more as written. Splitting at commas works because no type in the table
        // contains one.
        QStringList names, expectedNames;
        for (const QString& col : cols) names << col.section(':', 0, 0);
        for (const QString& col : QString::fromLatin1(c.columns).split(',')) expectedNames << col.section(':', 0, 0);
        EXPECT_EQ(names, expectedNames) << c.table;
    }
}

TEST(PatDataFile, FirstIdsAreZero) {
    // The first treatment type and the first remedy are expected to get id 0, so both lists have
    // to be empty at the start.
    PatFixture f(false);
    EXPECT_EQ(f.data.InsertPerson(galvtest::SamplePerson()), 0);
    EXPECT_EQ(f.data.InsertTreatmentType(QStringLiteral("A")), 0);
    EXPECT_EQ(f.data.InsertRemedy(QStringLiteral("Arnica"), 0), 0);
    std::vector<TObjectNodeRec> objects(1);
    objects[0].FileName = f.Write(QStringLiteral("a.txt"), "abc");
    objects[0].FormatId = 1;
    // InsertState writes the new ids back into the vector. The diagnosis's own text takes resource
    // id 0 even when it is empty, which is why the only attached object gets 1 below.
    EXPECT_EQ(f.data.InsertState(0, galvtest::SampleState(1), TRichText{}, objects), 0);
    EXPECT_EQ(f.Column(QStringLiteral("SELECT MIN(StateResId) FROM StateResources")).value(0), QStringLiteral("0"));
    EXPECT_EQ(objects[0].StateResId, 1);
    EXPECT_EQ(f.data.InsertTreatment(0, QStringLiteral("A"), TRichText{}, {}, {}, {}, {}, QDateTime::currentDateTime()), 0);
    // Reading the row back shows that the returned 0 is the id really stored.
    EXPECT_EQ(f.Column(QStringLiteral("SELECT TreatmentId FROM Treatments")), QStringList{QStringLiteral("0")});
}

TEST(PatDataFile, OpenRefusesFilesThatAreNotPatientFilesAndStaysClosed) {
    PatFixture f(false);
    const QString text = f.Write(QStringLiteral("notes.db3"), "just some text, not a database at all........");
    // A plain SQLite file and an encrypted file of another kind are refused alike.
    {
        // The inner block destroys this database object before TPatData tries to open the same
        // file.
        TDISQLite3Database other((f.dir.path() + "/other.db3").toStdString());
        other.CreateDatabase();
        other.Execute("CREATE TABLE Person (PersID int)");
    }
    // One object goes through all three attempts, so each refusal has to leave it fit for another
    // Open.
    TPatData data;
    for (const QString& file : {text, f.dir.path() + "/other.db3", f.dir.path() + "/missing.db3"}) {
        try {
            data.Open(file);
            // Reached only if Open accepted the file. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << file.toStdString();
        } catch (const EPatData& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), MsgFmt(MsgId::PatNotAPatientFile, {file}));
        }
        EXPECT_FALSE(data.IsOpen());
        // Every operation then refuses with the Slovak text instead of touching a closed handle.
        EXPECT_THROW(data.FillPersonGrid(), EPatData);
        EXPECT_THROW(data.InsertPerson(galvtest::SamplePerson()), EPatData);
        QString pwd;
        // A closed file has to throw here. Returning false would read as "no password set", which
        // is the answer an open file without one gives.
        EXPECT_THROW(data.GetPassword(pwd), EPatData);
    }
    // An open file is closed by a failed Open of another.
    f.data.Open(f.DbPath());
    // There is no fallback to the file that was open before, so a caller that wants it back has to
    // open it again.
    EXPECT_THROW(f.data.Open(text), EPatData);
    EXPECT_FALSE(f.data.IsOpen());
}

TEST(PatDataFile, CreateDatabaseCopiesTheListsAndRefusesTheOpenFile) {
    // CreateDatabase takes the treatment types, remedies and format types of the open file into a
    // new one, and leaves persons and the password behind. The rows added below make each of these
    // visible in the copy, or visibly absent from it.
    PatFixture f;
    // The apostrophes fail the copy if a name is pasted into SQL without quoting.
    f.data.InsertTreatmentType(QStringLiteral("Bachove kvapky 'RR'"));
    // An extra row shows that the format table is copied from the open file and not just filled
    // with a fixed list.
    f.data.Exec(QStringLiteral("INSERT INTO ResourceFormatTypes VALUES (7, 'JPEG')"));
    f.data.InsertPerson(galvtest::SamplePerson());
    f.data.SetPassword(QStringLiteral("tajné"));

    const std::string before = VexaServices.LoadFileToString(f.DbPath());
    // The open file itself, also under another spelling of its path.
    for (const QString& same : {f.DbPath(), f.dir.path() + "/./patdata.db3"}) {
        // Cleared on each pass so that the count of one message belongs to this attempt alone.
        f.prompt.Clear();
        EXPECT_FALSE(f.data.CreateDatabase(same));
        ASSERT_EQ(f.prompt.History().size(), 1u);
        EXPECT_EQ(f.prompt.History()[0].text, Msg(MsgId::PatCannotOverwriteFile));
        EXPECT_EQ(f.prompt.History()[0].kind, TPromptKind::Error);
    }
    EXPECT_TRUE(VexaServices.LoadFileToString(f.DbPath()) == before);

    // Onto an existing other file with a stale journal of its name, beside a file of the user's that
    // a work file of the build could have been named like.
    const QString target = f.Write(QStringLiteral("new.db3"), "old content");
    // SQLite looks for a "-journal" file beside a database it opens. One left over from the old
    // content could be taken for an interrupted change of the new file, so it has to go.
    f.Write(QStringLiteral("new.db3-journal"), std::string(600, 'j'));
    f.Write(QStringLiteral("new.db3.new"), "the user's own");
    // Hidden entries are listed too, so that a hidden work file left behind would show up.
    const QStringList folderBefore = QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_TRUE(f.data.CreateDatabase(target));
    EXPECT_FALSE(QFile::exists(target + "-journal"));
    EXPECT_EQ(VexaServices.LoadFileToString(target + ".new"), "the user's own");
    // The target existed before, so a successful build adds no name to the folder; only the stale
    // journal disappears.
    QStringList expected = folderBefore;
    expected.removeAll(QStringLiteral("new.db3-journal"));
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected)
        << "nothing else left beside it";
    EXPECT_EQ(f.data.FileName(), f.DbPath()) << "the current file stays current";
    TPatData copy;
    copy.Open(target);
    EXPECT_EQ(copy.LoadTreatmentTypes(), f.data.LoadTreatmentTypes());
    // Inserted last and listed last, with its apostrophes neither lost nor doubled.
    EXPECT_EQ(copy.LoadTreatmentTypes().last(), QStringLiteral("Bachove kvapky 'RR'"));
    EXPECT_EQ(copy.LoadRemediesOfType(0), f.data.LoadRemediesOfType(0));
    EXPECT_EQ(copy.GetRemedyId(1, QStringLiteral("Arnica")), f.data.GetRemedyId(1, QStringLiteral("Arnica")));
    EXPECT_EQ(copy.FillPersonGrid().Rows.size(), 0u);
    QString pwd;
    // False although the source file has a password: the new file starts without one.
    EXPECT_FALSE(copy.GetPassword(pwd));
    int formats = 0;
    copy.Query(QStringLiteral("SELECT * FROM ResourceFormatTypes WHERE ResFormatId = 7 AND ResFormatText = 'JPEG'"),
               [&](TDISqlite3UniDirQuery&) { ++formats; });
    EXPECT_EQ(formats, 1);
    // The file is encrypted: no SQLite header on disk.
    EXPECT_NE(VexaServices.LoadFileToString(target).substr(0, 15), std::string("SQLite format 3"));
}

TEST(PatDataFile, FailedCreateLeavesTheTargetAsItWas) {
    PatFixture f;
    const QString target = f.Write(QStringLiteral("keep.db3"), "the user's file");
    // Two remedies with one id: the copy fails in the middle.
    f.data.Exec(QStringLiteral("CREATE TABLE Remedies2 AS SELECT * FROM Remedies"));
    f.data.Exec(QStringLiteral("DROP TABLE Remedies"));
    // The table is made again without a primary key, so that it can hold the duplicate ids which
    // the RemedyId key of the new file refuses.
    f.data.Exec(QStringLiteral("CREATE TABLE Remedies (TreatTypeId int, RemedyId int, RemedyName varchar(255))"));
    f.data.Exec(QStringLiteral("INSERT INTO Remedies VALUES (0, 1, 'a'), (0, 1, 'b')"));
    f.Write(QStringLiteral("keep.db3.new"), "another of the user's files");
    const QStringList before = QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The type of the exception is left open; what counts is the state of the folder afterwards.
    EXPECT_ANY_THROW(f.data.CreateDatabase(target));
    EXPECT_EQ(VexaServices.LoadFileToString(target), "the user's file");
    EXPECT_EQ(VexaServices.LoadFileToString(target + ".new"), "another of the user's files");
    // The unchanged listing rules out a leftover work file or journal. The two user files are
    // compared by content above, since a listing shows names only.
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST(PatDataFile, PasswordIsStoredVerbatimAndAFailedSetKeepsTheOldOne) {
    PatFixture f;
    QString pwd;
    EXPECT_FALSE(f.data.GetPassword(pwd));
    EXPECT_TRUE(pwd.isEmpty());
    // The apostrophe has to survive the SQL quoting on the way in and come out unchanged.
    f.data.SetPassword(QStringLiteral("a'b"));
    ASSERT_TRUE(f.data.GetPassword(pwd));
    EXPECT_EQ(pwd, QStringLiteral("a'b"));

    // The hook sees each statement before it runs, and throwing from it stands in for the engine
    // failing there. rfind with position 0 is a prefix test on the upper-cased text. If no
    // statement matched, the EXPECT_ANY_THROW below would fail, so the test cannot pass by
    // accident.
    f.data.BeforeStatement = [](const std::string& sql) {
        if (sql.rfind("INSERT INTO DATAPASSWORD", 0) == 0) throw std::runtime_error("disk full");
    };
    EXPECT_ANY_THROW(f.data.SetPassword(QStringLiteral("new")));
    f.data.BeforeStatement = nullptr;
    ASSERT_TRUE(f.data.GetPassword(pwd)) << "a failed change must not leave the file without a password";
    EXPECT_EQ(pwd, QStringLiteral("a'b"));
    // Exactly one row: the old password was neither deleted nor joined by a second one.
    EXPECT_EQ(f.Count(QStringLiteral("DataPassword")), 1);
}

TEST(PatDataFile, FixEmptyNamesTurnsEmptyNamesIntoOneBlank) {
    PatFixture f;
    f.data.InsertRemedy(QString(), 0);
    f.data.InsertTreatmentType(QString());
    // NULL is not an empty string in SQL, and this row is expected to stay NULL.
    f.data.Exec(QStringLiteral("INSERT INTO Remedies VALUES (0, 50, NULL)"));
    f.data.FixEmptyNames();
    EXPECT_TRUE(f.data.LoadRemediesOfType(0).contains(QStringLiteral(" ")));
    EXPECT_EQ(f.data.LoadTreatmentTypes().last(), QStringLiteral(" "));
    EXPECT_EQ(f.Column(QStringLiteral("SELECT COUNT(*) FROM Remedies WHERE RemedyName IS NULL")).value(0), "1");
}

TEST(PatDataFile, DeleteTempFilesRemovesTheNumberedNamesUpTo100AndTheHandOvers) {
    PatFixture f;
    // The name without a number and the numbers 0 to 100 belong to the program. 101 lies just
    // outside the range, and .png is not among the extensions cleaned up.
    const char* gone[] = {"~Temp$$$.jpg", "~Temp$$$0.jpg", "~Temp$$$7.gvc", "~Temp$$$100.ogg", "~Temp$$$.rtf"};
    const char* kept[] = {"~Temp$$$101.jpg", "~Temp$$$.png", "other.jpg"};
    for (const char* n : gone) f.Write(QLatin1String(n), "x");
    for (const char* n : kept) f.Write(QLatin1String(n), "x");
    // A stored case handed to the main window.
    std::vector<TObjectNodeRec> objects(1);
    // A stored case is extracted under a name built from its object id, so id 1 gives "~$ID1.gvc".
    // These files are found through the TempFiles list and not by the numbered pattern.
    objects[0].FileName = f.Write(QStringLiteral("case.gvc"), "<Galvorine Version=\"1.00\"/>");
    objects[0].FormatId = 6;
    const int persId = f.data.InsertPerson(galvtest::SamplePerson());
    f.data.InsertState(persId, galvtest::SampleState(1), TRichText{}, objects);
    const QString handOver = f.data.ExtractObjectToTemp(objects[0].StateResId);
    EXPECT_EQ(QFileInfo(handOver).fileName(), QStringLiteral("~$ID%1.gvc").arg(objects[0].StateResId));
    ASSERT_TRUE(QFile::exists(handOver));

    f.data.DeleteTempFiles();
    for (const char* n : gone) EXPECT_FALSE(QFile::exists(f.Path(QLatin1String(n)))) << n;
    for (const char* n : kept) EXPECT_TRUE(QFile::exists(f.Path(QLatin1String(n)))) << n;
    EXPECT_FALSE(QFile::exists(handOver));
    // TempFiles can therefore name files that no longer exist.
    EXPECT_EQ(f.data.TempFiles(), QStringList{handOver}) << "the list is kept for the whole run";
}

TEST(PatDataFile, UniqueFileNames) {
    PatFixture f;
    const QString folder = f.Path(QStringLiteral("FILES"));
    struct Case {
        const char* source;
        const char* expected;
    };
    // Each name is taken before the next case runs.
    const Case cases[] = {{"C:\\x\\scan.jpg", "scan.jpg"}, {"C:\\x\\scan.jpg", "scan0.jpg"},
                          {"/home/u/scan.jpg", "scan1.jpg"}, {"C:\\x\\readme", "readme"},
                          {"C:\\x\\readme", "readme0"},       {"C:\\x.y\\readme", "readme1"},
                          {"nález..jpg", "nález..jpg"},       {"archív.tar.gz", "archív.tar.gz"},
                          {"archív.tar.gz", "archív.tar0.gz"}};
    for (const Case& c : cases) {
        const QString name = TPatData::GetUniqueFileName(QString::fromUtf8(c.source), folder);
        EXPECT_EQ(name, folder + "/" + QString::fromUtf8(c.expected)) << c.source;
        // GetUniqueFileName only picks a free name. Creating the file here is what makes the next
        // case find it taken.
        f.Write(QStringLiteral("FILES/") + QFileInfo(name).fileName(), "x");
    }
}

// One run of copies (an import) takes exactly the names GetUniqueFileName gives, but keeps per name the
// number to try next: hundreds of copies of one name look at the folder about once each, not once for
// every number taken before them.
TEST(PatDataFile, UniqueNamesOfOneRunRememberTheNextNumber) {
    PatFixture f;
    // The two folders are kept identical: one is filled by GetUniqueFileName, which serves as the
    // reference, the other by TUniqueNames.
    const QString plain = f.Path(QStringLiteral("plain")), kept = f.Path(QStringLiteral("kept"));
    for (const QString& folder : {plain, kept}) {
        QDir().mkpath(folder);
        // scan1.jpg leaves a gap in the numbers, so scan.jpg comes out first as scan0.jpg and then
        // as scan2.jpg. A remembered number still has to be checked against the folder.
        for (const char* there : {"scan.jpg", "scan1.jpg", "readme0"}) f.Write(QFileInfo(folder).fileName() + "/" + there, "x");
    }
    TUniqueNames names(kept);
    int calls = 0;
    for (int i = 0; i < 300; ++i) {
        const char* source = i % 7 == 3 ? "C:\\x\\readme" : i == 10 ? "/u/scan40.jpg" : "C:\\x\\scan.jpg";
        const QString expected = TPatData::GetUniqueFileName(QString::fromUtf8(source), plain);
        const QString got = names.Next(QString::fromUtf8(source));
        ++calls;
        // Stops at the first difference, because from then on the folders differ and every later
        // comparison would be meaningless.
        ASSERT_EQ(QFileInfo(got).fileName(), QFileInfo(expected).fileName()) << i;
        ASSERT_EQ(QFileInfo(got).path(), kept);
        f.Write(QStringLiteral("plain/") + QFileInfo(expected).fileName(), "x");
        f.Write(QStringLiteral("kept/") + QFileInfo(got).fileName(), "x");
    }
    // Every name given once, the three there before and scan40 (taken out of turn) skipped once each.
    EXPECT_LE(names.Probes(), calls + 8);
}
