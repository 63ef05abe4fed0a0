// Diagnoses with their objects: the three storages, FILES, writing objects out, and the refusals
// that keep a user's files safe.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include "ground/messages/messages.h"
#include "patients/core/exchange.h"
#include "patients/core/rtf.h"
#include "patdata_fixture.h"

using namespace galv;
using galvtest::PatFixture;

namespace {

// Checks how a diagnosis and its attached objects are saved, shown, written out, handed over and
// deleted, in the database and in the FILES folder together. AllKinds prepares source files and
// unsaved nodes, InsertState fills in each StateResId, and the tests then address objects by those
// ids. The positions in the vector are fixed and used throughout: 3 is a stored picture, 6 the
// case, 7 the copy, 8 the object of format 255 and 9 the link. Failure tests throw from
// BeforeStatement and compare a Snapshot from before with one from after. The hand-over tests at
// the end use the plain PatFixture with two small helpers.
struct ObjectsFixture : PatFixture {
    // Member initialisers run after the PatFixture base is built and in the order of declaration,
    // so data and Write can already be used here.
    int persId = data.InsertPerson(galvtest::SamplePerson());
    QString linked = Write(QStringLiteral("odkaz.wav"), "RIFF linked sound");

    // One object of every kind: text and RTF stored, pictures and sound stored, a case, a copy and a link.
    std::vector<TObjectNodeRec> AllKinds() {
        struct K {
            const char* file;
            std::string bytes;
            // Mode 0 puts the bytes into the database, 1 copies the file into FILES and stores
            // only its name, and 2 stores the path of the user's own file.
            int format, mode;
        };
        // Tests refer to these entries by index, so a new kind must not be put between them. The
        // format is what the node says and is not worked out from the bytes.
        const K kinds[] = {
            {"poznamky.txt", "prvý riadok\ndruhý", 1, 0},
            {"sprava.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Arial;}}\\b Tu\\b0 \\'9a\\par}", 5, 0},
            {"obrazok.bmp", "BM bitmap", 2, 0},
            {"snimka.jpg", "\xFF\xD8\xFF jpeg", 7, 0},
            {"animacia.gif", "GIF89a", 9, 0},
            {"hlas.wav", "RIFF wave", 3, 0},
            {"pripad.gvc", "<Galvorine Version=\"1.00\"/>", 6, 0},
            {"kopia.jpg", "\xFF\xD8\xFF copied", 7, 1},
            {"ine.xyz", "anything", 255, 0},
        };
        std::vector<TObjectNodeRec> out;
        for (const K& k : kinds) {
            TObjectNodeRec n;
            n.FileName = Write(QString::fromUtf8(k.file), k.bytes);
            n.FormatId = k.format;
            n.SaveMode = k.mode;
            n.Description = QString::fromUtf8(k.file);
            n.Comment = QStringLiteral("pozn. ") + QString::fromUtf8(k.file);
            out.push_back(n);
        }
        // Appended after the nine kinds, which makes it index 9. It has the same format as the
        // stored sound, so only the mode tells them apart.
        TObjectNodeRec link;
        link.FileName = linked;
        link.FormatId = 3;
        link.SaveMode = 2;
        link.Description = QStringLiteral("odkaz");
        out.push_back(link);
        return out;
    }
    // Gives the first column of the last row. A query without rows also gives an empty string, so
    // whether a row exists has to be checked with Count.
    std::string Blob(const QString& sql) {
        std::string out;
        data.Query(sql, [&](TDISqlite3UniDirQuery& q) { out = q.AsBlob(0); });
        return out;
    }
};

}  // namespace

TEST(PatDataObjects, EveryKindIsSavedUpdatedAndDeleted) {
    ObjectsFixture f;
    auto objects = f.AllKinds();
    const TRichText own = TRichText::FromRtf("{\\rtf1 Diagn\\'f3za {\\b tu}\\par}");
    const int s = f.data.InsertState(f.persId, galvtest::SampleState(4), own, objects);
    // Id 0 belongs to the diagnosis's own text, so attached objects begin at 1.
    for (const TObjectNodeRec& n : objects) EXPECT_GE(n.StateResId, 1) << n.Description.toStdString();

    // Ten objects and the diagnosis's own text make 11 resources, each tied to the diagnosis by
    // one StatesDetail row.
    EXPECT_EQ(f.Count(QStringLiteral("StateResources")), 11);
    EXPECT_EQ(f.Count(QStringLiteral("StatesDetail")), 11);
    // Texts for the search: the diagnosis's own text and the two stored text objects.
    EXPECT_EQ(f.Blob("SELECT TextData FROM StateTexts WHERE StateResId = 0"), "Diagn\xF3za tu");
    // A text file saved as UTF-8 is searched as the viewer shows it: in code page 1250, as every text.
    EXPECT_EQ(f.Blob("SELECT TextData FROM StateTexts WHERE StateResId = " + QString::number(objects[0].StateResId)),
              "prv\xFD riadok\r\ndruh\xFD");
    // Only the text remains of the RTF: bold marks, the font table and the closing paragraph are
    // gone, and the space after \b0 merely ends that control word.
    EXPECT_EQ(f.Blob("SELECT TextData FROM StateTexts WHERE StateResId = " + QString::number(objects[1].StateResId)),
              "Tu\x9A");
    // Pictures, sounds, the case and the object of format 255 get no text row.
    EXPECT_EQ(f.Count(QStringLiteral("StateTexts")), 3);
    // The next three checks show what ResData holds in each mode: the bytes themselves, the bare
    // name inside FILES, and the full path of the link.
    EXPECT_EQ(f.Blob("SELECT ResData FROM StateResources WHERE StateResId = " + QString::number(objects[3].StateResId)),
              "\xFF\xD8\xFF jpeg");
    EXPECT_EQ(f.Blob("SELECT ResData FROM StateResources WHERE StateResId = " + QString::number(objects[7].StateResId)),
              "kopia.jpg");
    EXPECT_EQ(f.Blob("SELECT ResData FROM StateResources WHERE StateResId = " + QString::number(objects[9].StateResId)),
              f.linked.toStdString());
    EXPECT_EQ(f.FilesFolder(), QStringList{"kopia.jpg"});

    // Shown back: the nodes in the engine's order with their file names.
    const TStateFields shown =
        f.data.ShowState(f.persId, QString::number(s), {QStringLiteral("chronický"), QStringLiteral("akútny")});
    ASSERT_TRUE(shown.Found);
    EXPECT_EQ(shown.TypeIndex, 0);
    EXPECT_EQ(RtfPlainText(shown.Rtf), QStringLiteral("Diagnóza tu"));
    // Ten and not 11, because the diagnosis's own text comes back as Rtf and not as a node.
    ASSERT_EQ(shown.Objects.size(), 10u);
    // A stored object has no path and shows a fixed text in its place. A copy gets its full path
    // inside FILES, put together from the stored name.
    EXPECT_EQ(shown.Objects[0].FileName, QStringLiteral("Saved in database"));
    EXPECT_EQ(shown.Objects[7].FileName, f.Path(QStringLiteral("FILES/kopia.jpg")));
    EXPECT_EQ(shown.Objects[9].FileName, f.linked);
    EXPECT_EQ(shown.Objects[9].SaveMode, 2);

    // Update: drop the copy and the link, rename one, add a second copy of the same file.
    std::vector<TObjectNodeRec> kept(objects.begin(), objects.begin() + 7);
    kept[2].Description = QStringLiteral("nový popis");
    // A node without an id counts as new. Its source is the original beside the database, not the
    // copy inside FILES.
    TObjectNodeRec again;
    again.FileName = f.Path(QStringLiteral("kopia.jpg"));
    again.FormatId = 7;
    again.SaveMode = 1;
    kept.push_back(again);
    f.data.UpdateState(s, galvtest::SampleState(5), TRichText::FromRtf("{\\rtf1 \\par}"), kept);
    // The seven kept objects hold ids 1 to 7, so the new one gets 8, which the dropped copy had
    // before.
    EXPECT_EQ(kept.back().StateResId, 8) << "ids of deleted objects are taken again";
    // kopia.jpg is still in FILES while the new copy is made, since dropped copies are removed
    // only after the commit. That is why the new copy is numbered.
    EXPECT_EQ(f.FilesFolder(), QStringList{"kopia0.jpg"}) << "the dropped copy is gone, the new one has its own name";
    // A link points at the user's own file, so dropping the object must leave that file alone.
    EXPECT_TRUE(QFile::exists(f.linked));
    // The diagnosis's own text, seven kept objects and the new copy.
    EXPECT_EQ(f.Count(QStringLiteral("StateResources")), 9);
    EXPECT_EQ(f.Blob("SELECT TextData FROM StateTexts WHERE StateResId = 0"), "") << "an emptied text is kept empty";
    // The description of a node is stored in the ResKeywords column.
    EXPECT_EQ(f.Blob("SELECT ResKeywords FROM StateResources WHERE StateResId = " + QString::number(kept[2].StateResId)),
              "nový popis");

    f.data.DeleteState(QString::number(f.persId), QString::number(s));
    for (const char* t : {"States", "StatesDetail", "StateResources", "StateTexts"}) EXPECT_EQ(f.Count(QLatin1String(t)), 0) << t;
    EXPECT_TRUE(f.FilesFolder().isEmpty());
    EXPECT_TRUE(QFile::exists(f.linked));
}

TEST(PatDataObjects, EmptyTextGetsItsObjectButNoTextRow) {
    ObjectsFixture f;
    std::vector<TObjectNodeRec> none;
    // This RTF has no paragraph at all, unlike the "\par" text in the test above, which empties an
    // existing text and keeps its row.
    const int s = f.data.InsertState(f.persId, galvtest::SampleState(4), TRichText::FromRtf("{\\rtf1 }"), none);
    EXPECT_EQ(f.Count(QStringLiteral("StateResources")), 1);
    EXPECT_EQ(f.Count(QStringLiteral("StateTexts")), 0);
    // Updating with the same empty text must not add the row that the insert left out.
    f.data.UpdateState(s, galvtest::SampleState(4), TRichText::FromRtf("{\\rtf1 }"), none);
    EXPECT_EQ(f.Count(QStringLiteral("StateTexts")), 0);
    EXPECT_EQ(f.Count(QStringLiteral("StateResources")), 1);
}

TEST(PatDataObjects, AFailedCopyIntoFilesStoresNothing) {
    ObjectsFixture f;
    auto objects = f.AllKinds();
    // FILES cannot be made: a file of that name stands in its place.
    f.Write(QStringLiteral("FILES"), "not a folder");
    const QStringList before = f.Snapshot();
    try {
        f.data.InsertState(f.persId, galvtest::SampleState(4), TRichText{}, objects);
        ADD_FAILURE();
    } catch (const EPatData& e) {
        // Index 7 is the only node that is copied, so the message has to name its source file.
        EXPECT_EQ(QString::fromStdString(e.what()), MsgFmt(MsgId::PatCopyToFilesFailed, {objects[7].FileName}));
    }
    EXPECT_EQ(f.Snapshot(), before);
    // Ids go back into the nodes only when the save succeeds. With -1 the window can try again and
    // the objects are still taken as new.
    EXPECT_EQ(objects[0].StateResId, -1) << "the window's nodes stay unsaved";
}

TEST(PatDataObjects, CopiesOfAFailedSaveAreRemovedAndDeletedCopiesWaitForTheCommit) {
    ObjectsFixture f;
    auto objects = f.AllKinds();
    // The tenth object, the link, gets id 10, so the failure comes when the copy with id 8 is
    // already in FILES. That leaves both rows and a file to undo.
    f.data.BeforeStatement = [](const std::string& sql) {
        if (sql.find("INSERT INTO STATESDETAIL VALUES") == 0 && sql.find(", 10)") != std::string::npos)
            throw std::runtime_error("disk full");
    };
    const QStringList before = f.Snapshot();
    EXPECT_ANY_THROW(f.data.InsertState(f.persId, galvtest::SampleState(4), TRichText{}, objects));
    EXPECT_EQ(f.Snapshot(), before);
    EXPECT_TRUE(f.FilesFolder().isEmpty()) << "the copy made before the failure is removed";

    f.data.BeforeStatement = nullptr;
    // Uses the same nodes again, which works because the failed save left them unsaved.
    const int s = f.data.InsertState(f.persId, galvtest::SampleState(4), TRichText{}, objects);
    const QStringList saved = f.Snapshot();
    // With the blank before WHERE the prefix matches the States table only and not StatesDetail.
    // The hook fires at that statement, and the copy must still be in FILES afterwards.
    f.data.BeforeStatement = [](const std::string& sql) {
        if (sql.find("DELETE FROM STATES WHERE") == 0) throw std::runtime_error("disk full");
    };
    EXPECT_ANY_THROW(f.data.DeleteState(QString::number(f.persId), QString::number(s)));
    EXPECT_EQ(f.Snapshot(), saved);
    EXPECT_EQ(f.FilesFolder(), QStringList{"kopia.jpg"}) << "the copy stays while its row does";
}

TEST(PatDataObjects, SaveObjectToFileNeverDestroysItsSource) {
    ObjectsFixture f;
    auto objects = f.AllKinds();
    f.data.InsertState(f.persId, galvtest::SampleState(4), TRichText{}, objects);
    const int copy = objects[7].StateResId, link = objects[9].StateResId, stored = objects[3].StateResId;
    const QString copyPath = f.Path(QStringLiteral("FILES/kopia.jpg"));

    // Onto its own source: nothing is written, the save counts as done.
    EXPECT_TRUE(f.data.SaveObjectToFile(copy, copyPath, true, {}));
    EXPECT_TRUE(f.data.SaveObjectToFile(link, f.dir.path() + "/./odkaz.wav", true, {}));
    EXPECT_TRUE(f.data.SaveObjectToFile(-1, f.linked, true, f.linked));
    EXPECT_EQ(VexaServices.LoadFileToString(copyPath), "\xFF\xD8\xFF copied");
    EXPECT_EQ(VexaServices.LoadFileToString(f.linked), "RIFF linked sound");

    // An existing target: asked first; No keeps it, Yes replaces it whole.
    const QString target = f.Write(QStringLiteral("out.jpg"), "old");
    // With false as the third argument the user is asked. No answer has been set up, and the save
    // then ends as refused.
    EXPECT_FALSE(f.data.SaveObjectToFile(stored, target, false, {}));
    EXPECT_EQ(f.prompt.History().back().text, Msg(MsgId::PatAskOverwriteFile));
    EXPECT_EQ(VexaServices.LoadFileToString(target), "old");
    f.prompt.Answer(TPromptAnswer::Yes);
    EXPECT_TRUE(f.data.SaveObjectToFile(stored, target, false, {}));
    EXPECT_EQ(VexaServices.LoadFileToString(target), "\xFF\xD8\xFF jpeg");
    f.prompt.Answer(TPromptAnswer::Yes);
    EXPECT_TRUE(f.data.SaveObjectToFile(copy, target, false, {}));
    EXPECT_EQ(VexaServices.LoadFileToString(target), "\xFF\xD8\xFF copied");
    // A new object's file copied out.
    EXPECT_TRUE(f.data.SaveObjectToFile(-1, f.Path("novy.wav"), true, f.linked));
    EXPECT_EQ(VexaServices.LoadFileToString(f.Path("novy.wav")), "RIFF linked sound");

    // A vanished link: the message, unless quiet.
    QFile::remove(f.linked);
    // Clears the earlier questions, so that an empty history shows the quiet call said nothing.
    f.prompt.Clear();
    EXPECT_FALSE(f.data.SaveObjectToFile(link, f.Path("x.wav"), true, {}));
    EXPECT_TRUE(f.prompt.History().empty());
    EXPECT_FALSE(f.data.SaveObjectToFile(link, f.Path("x.wav"), false, {}));
    ASSERT_EQ(f.prompt.History().size(), 1u);
    EXPECT_EQ(f.prompt.History()[0].text, Msg(MsgId::PatFileDeleted));
    // A failed save must not leave an empty target behind.
    EXPECT_FALSE(QFile::exists(f.Path("x.wav")));
}

TEST(PatDataObjects, CopyNamesThatAreNotPlainFileNamesCountAsMissing) {
    ObjectsFixture f;
    auto objects = f.AllKinds();
    const int s = f.data.InsertState(f.persId, galvtest::SampleState(4), TRichText{}, objects);
    // A file outside FILES that a foreign exchange file could point at.
    const QString victim = f.Write(QStringLiteral("victim.txt"), "keep me");
    QDir().mkpath(f.Path("FILES/sub"));
    // This file really exists, so "sub/x.txt" is refused for its form and not because nothing is
    // there.
    f.Write(QStringLiteral("FILES/sub/x.txt"), "inside");
    struct Case {
        const char* resData;
        bool plain;
    };
    // Separators of both kinds are refused, and so are the empty name and the whole names "." and
    // "..". Two dots inside a name are allowed, as in "nález..jpg", so looking for ".." anywhere
    // in the text would refuse a good name.
    const Case cases[] = {{"../victim.txt", false}, {"..", false},         {".", false},
                          {"", false},              {"sub/x.txt", false},  {"..\\victim.txt", false},
                          {"nález..jpg", true},     {"kopia.jpg", true}};
    for (const Case& c : cases) EXPECT_EQ(TPatData::IsPlainFileName(c.resData), c.plain) << c.resData;

    const int id = objects[7].StateResId;
    // Each bad name is written straight into the row and then has to be turned down by every way
    // of reaching the file: extracting, saving, opening and listing.
    for (const char* bad : {"../victim.txt", "sub/x.txt", ".."}) {
        f.data.Exec("UPDATE StateResources SET ResData = " + TPatData::Blob(bad) + " WHERE StateResId = " + QString::number(id));
        f.prompt.Clear();
        EXPECT_EQ(f.data.ExtractObjectToTemp(id), QString()) << bad;
        EXPECT_FALSE(f.data.SaveObjectToFile(id, f.Path("out.jpg"), false, {})) << bad;
        EXPECT_EQ(f.prompt.History().back().text, Msg(MsgId::PatFileDeleted));
        EXPECT_EQ(f.data.OpenObject(id, true).FileName, QString());
        EXPECT_EQ(f.prompt.History().back().text, Msg(MsgId::PatFileDeleted));
        EXPECT_EQ(f.data.StateObjects(s)[7].FileName, QString());
    }
    // The row still holds "..", the last name of the loop, so this delete has no file to remove.
    f.data.DeleteStateResource(id);
    // Turns the stored object at index 8 into a copy with a bad name, so that deleting the whole
    // diagnosis meets one too.
    f.data.Exec("UPDATE StateResources SET ResLink = 1, ResData = " + TPatData::Blob("../victim.txt") +
                " WHERE StateResId = " + QString::number(objects[8].StateResId));
    f.data.DeleteState(QString::number(f.persId), QString::number(s));
    EXPECT_EQ(VexaServices.LoadFileToString(victim), "keep me");
    EXPECT_TRUE(QFile::exists(f.Path("FILES/sub/x.txt")));
    EXPECT_TRUE(QFile::exists(f.Path("FILES/kopia.jpg"))) << "a row that no longer names it deletes nothing";
}

TEST(PatDataObjects, ExtractingObjectsToTemporaryFiles) {
    ObjectsFixture f;
    auto objects = f.AllKinds();
    f.data.InsertState(f.persId, galvtest::SampleState(4), TRichText{}, objects);
    const QString jpg = f.data.ExtractObjectToTemp(objects[3].StateResId);
    EXPECT_EQ(jpg, f.Path(QStringLiteral("~Temp$$$.jpg")));
    // The plain name is taken by the first extraction, so the second one gets the number 0.
    EXPECT_EQ(f.data.ExtractObjectToTemp(objects[3].StateResId), f.Path(QStringLiteral("~Temp$$$0.jpg")));
    EXPECT_EQ(VexaServices.LoadFileToString(jpg), "\xFF\xD8\xFF jpeg");
    const QString gvc = f.data.ExtractObjectToTemp(objects[6].StateResId);
    EXPECT_EQ(gvc, f.Path(QStringLiteral("~$ID%1.gvc").arg(objects[6].StateResId)));
    // Only the hand-over of a case is recorded; the numbered temporary files are not.
    EXPECT_EQ(f.data.TempFiles(), QStringList{gvc});
    // A copy and a link already exist as files, so their own paths are returned and nothing is
    // written.
    EXPECT_EQ(f.data.ExtractObjectToTemp(objects[7].StateResId), f.Path(QStringLiteral("FILES/kopia.jpg")));
    EXPECT_EQ(f.data.ExtractObjectToTemp(objects[9].StateResId), f.linked);
    // Format 255 has no temporary name: nothing is written anywhere.
    const QStringList filesBefore = QDir(f.dir.path()).entryList(QDir::Files);
    EXPECT_EQ(f.data.ExtractObjectToTemp(objects[8].StateResId), QString());
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files), filesBefore);
    // An id without a row gives an empty name and no exception.
    EXPECT_EQ(f.data.ExtractObjectToTemp(999), QString());

    const auto opened = f.data.OpenObject(objects[5].StateResId, false);
    EXPECT_EQ(opened.FileName, QString());
    EXPECT_EQ(f.prompt.History().back().text, Msg(MsgId::PatNoSoundHardware));
    // The same false that stops the sound above does not matter for a picture.
    const auto picture = f.data.OpenObject(objects[4].StateResId, false);
    // No number, because no temporary .gif exists yet; each extension is counted by itself.
    EXPECT_EQ(picture.FileName, f.Path(QStringLiteral("~Temp$$$.gif")));
    // The viewer gets a temporary file here, which is to go away when it closes.
    EXPECT_TRUE(picture.DeleteOnClose);
    EXPECT_EQ(picture.Title, QStringLiteral("animacia.gif"));
}

TEST(PatDataObjects, PosFromFoldsCaseByTheCodePage) {
    struct Case {
        const char* sub;
        const char* text;
        int start, expected;
    };
    // Positions count from 1, 0 means not found, and the search includes the start position. In
    // "xABCx abc" a start of 1 finds 2, while a start of 3 is already past that match and finds 7.
    // A start of 0 counts as 1, a start behind the end finds nothing, and neither does an empty
    // search text. The literal before "a" is split because the hex escape would otherwise take the
    // a as a further digit.
    const Case cases[] = {
        {"abc", "xABCx abc", 1, 2}, {"abc", "xABCx abc", 3, 7}, {"\xBE", "Mal\xBC" "a", 1, 4},  // ľ in Ľ
        {"\x9A", "\x8A", 1, 1},  // š / Š
        {"", "abc", 1, 0},          {"abc", "", 1, 0}, {"abcd", "abc", 1, 0}, {"c", "abc", 4, 0},
        {"a", "abc", 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(TPatData::PosFrom(c.sub, c.text, c.start), c.expected) << c.sub << " in " << c.text;
    // "ab" stands at 1 and at 4, and the later position is returned.
    EXPECT_EQ(TPatData::LastPos("ab", "abcab"), 4);
    EXPECT_EQ(TPatData::LastPos("x", "abc"), 0);
}

TEST(PatDataObjects, AnOuterTransactionDecidesForEverythingInsideIt) {
    ObjectsFixture f;
    auto objects = f.AllKinds();
    const QStringList before = f.Snapshot();
    {
        // As an import does per person: the diagnosis and its copy stand or fall with the person.
        TPatData::TTransaction outer(f.data);
        // This save finishes inside the outer transaction, so its rows and its copy are only
        // provisional. Leaving the block without Commit rolls both back.
        f.data.InsertState(f.persId, galvtest::SampleState(4), TRichText{}, objects);
        EXPECT_EQ(f.FilesFolder(), QStringList{"kopia.jpg"});
    }
    EXPECT_EQ(f.Snapshot(), before);
    EXPECT_TRUE(f.FilesFolder().isEmpty()) << "the copy of a rolled-back save is removed";

    // The nodes got their ids from the save that was just undone, so new unsaved ones are made.
    objects = f.AllKinds();
    const int s = f.data.InsertState(f.persId, galvtest::SampleState(4), TRichText{}, objects);
    {
        TPatData::TTransaction outer(f.data);
        f.data.DeleteState(QString::number(f.persId), QString::number(s));
        EXPECT_EQ(f.FilesFolder(), QStringList{"kopia.jpg"}) << "deleted only once the outermost commits";
        outer.Commit();
    }
    EXPECT_TRUE(f.FilesFolder().isEmpty());
    EXPECT_EQ(f.Count(QStringLiteral("States")), 0);

    // An inner failure that the caller caught still sinks the outer commit, loudly.
    const QStringList empty = f.Snapshot();
    // Lives until the end of the test, so the last snapshot is taken before its destructor runs.
    // The rollback has to have happened by then.
    TPatData::TTransaction outer(f.data);
    // This insert succeeds by itself and still has to disappear, because the work after it fails.
    f.data.InsertPerson(galvtest::SamplePerson(QStringLiteral("Nový")));
    f.data.BeforeStatement = [](const std::string& sql) {
        if (sql.rfind("INSERT INTO STATES", 0) == 0) throw std::runtime_error("disk full");
    };
    EXPECT_ANY_THROW(f.data.InsertState(f.persId, galvtest::SampleState(4), TRichText{}, objects));
    // Removed before Commit, so that the refusal below comes from the remembered inner failure and
    // not from the hook.
    f.data.BeforeStatement = nullptr;
    try {
        outer.Commit();
        ADD_FAILURE();
    } catch (const EPatData& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), Msg(MsgId::PatChangesNotSaved));
    }
    EXPECT_EQ(f.Snapshot(), empty);
}

namespace {

// A diagnosis with a stored case; returns the case's object id.
int insertCaseState(PatFixture& f, int persId, const std::string& bytes) {
    std::vector<TObjectNodeRec> objects(1);
    objects[0].FileName = f.Write(QStringLiteral("pripad.gvc"), bytes);
    objects[0].FormatId = patformat::Case;
    // The text "x" is stored as a resource of its own, so every call adds two resource rows.
    f.data.InsertState(persId, galvtest::SampleState(4), TRichText::FromRtf("{\\rtf1 x}"), objects);
    return objects[0].StateResId;
}

// Reads the bytes past the hand-over logic. A missing id gives an empty string.
std::string storedCase(PatFixture& f, int id) {
    std::string bytes;
    f.data.Query("SELECT ResData FROM StateResources WHERE StateResId = " + QString::number(id),
                 [&](TDISqlite3UniDirQuery& q) { bytes = q.AsBlob(0); });
    return bytes;
}

}  // namespace

// A case handed to the main window goes back only into the object it came from: once that object is
// gone (and its id may be given to a new one) or the file was closed or switched, a save is refused
// with its message and writes nothing.
TEST(PatDataObjects, HandedOverCaseGoesBackOnlyToItsOwnObject) {
    // The three contents differ, so a snapshot would show if the edited case had replaced either
    // of the others.
    const std::string original = "<Galvorine Version=\"1.00\"/>\r\n";
    const std::string edited = "<Galvorine Version=\"1.00\"/>\r\n<Desktop DName=\"upravený\"/>\r\n";
    const std::string other = "<Galvorine Version=\"1.00\"/>\r\n<Desktop DName=\"iný\"/>\r\n";
    struct Case {
        const char* what;
        // Removes the handed-over object and makes a new case object that gets its id, or switches files.
        std::function<void(PatFixture& f, int persId, int caseId)> act;
        bool idReused;
    };
    const Case cases[] = {
        {"taken off the diagnosis's list",
         [&](PatFixture& f, int, int caseId) {
             const int s = f.Column("SELECT StateId FROM StatesDetail WHERE StateResId = " + QString::number(caseId)).value(0).toInt();
             TStateRec r = galvtest::SampleState(4);
             std::vector<TObjectNodeRec> none;
             // The empty list drops the case and frees its id. The second update then adds a new
             // case, which takes the freed id: with the text at 0 and the case at 1, it gets 1
             // again.
             f.data.UpdateState(s, r, TRichText::FromRtf("{\\rtf1 x}"), none);
             std::vector<TObjectNodeRec> added(1);
             added[0].FileName = f.Write(QStringLiteral("novy.gvc"), other);
             added[0].FormatId = patformat::Case;
             f.data.UpdateState(s, r, TRichText::FromRtf("{\\rtf1 x}"), added);
         },
         true},
        {"diagnosis deleted",
         [&](PatFixture& f, int persId, int caseId) {
             const QString s = f.Column("SELECT StateId FROM StatesDetail WHERE StateResId = " + QString::number(caseId)).value(0);
             f.data.DeleteState(QString::number(persId), s);
             // Deleting the diagnosis frees the ids of its text and its case, and the new
             // diagnosis takes them in the same order.
             insertCaseState(f, persId, other);
         },
         true},
        {"person deleted",
         [&](PatFixture& f, int persId, int) {
             f.data.DeletePerson(persId);
             insertCaseState(f, f.data.InsertPerson(galvtest::SamplePerson(QStringLiteral("Iná"))), other);
         },
         true},
        {"person replaced by an import",
         [&](PatFixture& f, int persId, int) {
             // The import replaces the person and stores the case again under the same id. It even
             // has the same content, but it is a new object, so neither id nor bytes can prove
             // that it is the one handed over.
             const QString file = TPatExchange(f.data).ExportPatients({persId}, true, false, {}, f.Path("ja.pms"));
             ASSERT_TRUE(TPatExchange(f.data).ImportPatients(file, TPatExchange::TDuplicate::Replace, true).Ok);
         },
         true},
        {"file closed and opened again",
         [&](PatFixture& f, int, int) {
             // The object itself is untouched here; closing the file alone ends the hand-over.
             f.data.Close();
             f.data.Open(f.DbPath());
         },
         false},
        {"another file opened",
         [&](PatFixture& f, int, int) {
             // The copied database holds the same ids and the same case, so an id check by itself
             // would write into the wrong file.
             ASSERT_TRUE(QFile::copy(f.DbPath(), f.Path("ina.db3")));
             f.data.Open(f.Path("ina.db3"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatFixture f;
        const int persId = f.data.InsertPerson(galvtest::SamplePerson());
        const int caseId = insertCaseState(f, persId, original);
        const QString handOver = f.data.ExtractObjectToTemp(caseId);
        ASSERT_EQ(QFileInfo(handOver).fileName(), QStringLiteral("~$ID%1.gvc").arg(caseId));
        c.act(f, persId, caseId);
        if (c.idReused) {
            // Confirms that the id belongs to a case again. Otherwise the refusal below would only
            // show that the object is missing.
            ASSERT_EQ(f.Column("SELECT ResFormatId FROM StateResources WHERE StateResId = " + QString::number(caseId)),
                      QStringList{QStringLiteral("6")});
        }
        const QStringList before = f.Snapshot();
        EXPECT_EQ(f.data.StorePatientCase(handOver, edited), TCaseStoreResult::Refused);
        EXPECT_EQ(f.Snapshot(), before) << "nothing written";
        // An assertion and not an expectation, since back() on an empty history is undefined.
        ASSERT_FALSE(f.prompt.History().empty());
        EXPECT_EQ(f.prompt.History().back().text, MsgFmt(MsgId::PatCaseNotStored, {QFileInfo(handOver).fileName()}));
    }
}

// A delete that does not happen (its transaction rolls back) leaves the hand-over in force, and one
// that still holds writes the case back.
TEST(PatDataObjects, HandOverOutlivesADeleteThatRolledBack) {
    PatFixture f;
    const int persId = f.data.InsertPerson(galvtest::SamplePerson());
    const int caseId = insertCaseState(f, persId, "<Galvorine Version=\"1.00\"/>\r\n");
    const QString handOver = f.data.ExtractObjectToTemp(caseId);
    {
        TPatData::TTransaction t(f.data);
        // The transaction is never committed, so leaving the block brings the person back. A
        // hand-over dropped at the moment of the delete would be lost here although its object
        // still exists.
        f.data.DeletePerson(persId);
    }
    // The diagnosis's text and its case are both back.
    ASSERT_EQ(f.Count(QStringLiteral("StateResources")), 2);
    EXPECT_EQ(f.data.StorePatientCase(handOver, "edited"), TCaseStoreResult::Stored);
    EXPECT_EQ(storedCase(f, caseId), "edited");
    // A store that succeeds shows no message.
    EXPECT_TRUE(f.prompt.History().empty());
}
