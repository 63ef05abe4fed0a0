// The store's side of the case hand-over with the main window's case on the other: which files are
// hand-overs, a save that comes while another operation holds the store's transaction open, and how
// often a refusal is told.
#include <QFile>

#include "ground/messages/messages.h"
#include "patdata_fixture.h"
#include "workspace/desktop_fixture.h"

using namespace galv;
using galvtest::PatFixture;

namespace {

// A patient file with one person whose diagnosis holds a stored case, that case handed over to the
// main window's case (on a small repertory), wired to the store as the program wires them, and
// edited there.
struct HandOverFixture : PatFixture {
    test::TCaseFixture Screen;
    int PersId = data.InsertPerson(galvtest::SamplePerson());
    int CaseId = -1;
    QString HandOver;
    std::string Original, Edited;

    HandOverFixture() {
        Screen.D.Hooks.IsPatientCaseFile = [this](const QString& f) { return data.IsHandOverFile(f); };
        Screen.D.Hooks.StorePatientCase = [this](const QString& f, const std::string& bytes, TCaseSaveKind kind) {
            const auto request =
                kind == TCaseSaveKind::Autosave ? TCaseStoreRequest::Autosave : TCaseStoreRequest::UserSave;
            switch (data.StorePatientCase(f, bytes, request)) {
                case TCaseStoreResult::Stored: return TPatientCaseResult::Stored;
                case TCaseStoreResult::Deferred: return TPatientCaseResult::Deferred;
                case TCaseStoreResult::Refused: break;
            }
            return TPatientCaseResult::Refused;
        };
        Screen.Add(100);
        Original = Screen.D.SaveCaseText(nullptr);
        CaseId = InsertCase(PersId, Original);
        HandOver = data.ExtractObjectToTemp(CaseId);
        EXPECT_TRUE(Screen.D.LoadCaseFile(HandOver, nullptr, false, false));
        Screen.Add(200);
        Edited = Screen.D.SaveCaseText(nullptr);
        EXPECT_TRUE(Screen.CaseModified);
    }
    // A new diagnosis of the person holding one case object (saved in the database, or copied into
    // FILES); its object id.
    int InsertCase(int persId, const std::string& bytes, const QString& fileName = QStringLiteral("pripad.gvc"),
                   int saveMode = 0) {
        std::vector<TObjectNodeRec> objects(1);
        objects[0].FileName = Write(fileName, bytes);
        objects[0].FormatId = patformat::Case;
        objects[0].SaveMode = saveMode;
        data.InsertState(persId, galvtest::SampleState(4), TRichText::FromRtf("{\\rtf1 x}"), objects);
        return objects[0].StateResId;
    }
    std::string Record(int id) {
        std::string bytes;
        data.Query("SELECT ResData FROM StateResources WHERE StateResId = " + QString::number(id),
                   [&](TDISqlite3UniDirQuery& q) { bytes = q.AsBlob(0); });
        return bytes;
    }
    QString RefusalText() const { return MsgFmt(MsgId::PatCaseNotStored, {QFileInfo(HandOver).fileName()}); }
};

}  // namespace

// The autosave fires while an import holds its person's transaction open (it asks a question inside
// it). The save waits: nothing is written or said, the file and the modified mark stay, whatever the
// import then does. The next autosave stores the case when the import rolled back, and refuses it with
// its message when the import replaced the person and a new case took the object's id.
TEST(PatDataCaseHandOver, ASaveWhileAnotherTransactionIsOpenWaitsForTheNextSave) {
    const std::string other = "<Galvorine Version=\"1.00\"/>\r\n<Desktop DName=\"iný\"/>\r\n";
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "the import committed" : "the import rolled back");
        HandOverFixture f;
        {
            TPatData::TTransaction t(f.data);
            f.data.DeletePerson(f.PersId);
            f.InsertCase(f.data.InsertPerson(galvtest::SamplePerson(QStringLiteral("Iná"))), other);
            ASSERT_EQ(f.Record(f.CaseId), other) << "the new case took the id";
            f.Screen.D.AutosaveCase();
            EXPECT_EQ(f.Record(f.CaseId), other);
            if (commit) t.Commit();
        }
        EXPECT_TRUE(f.prompt.History().empty());
        EXPECT_EQ(f.Record(f.CaseId), commit ? other : f.Original);
        EXPECT_EQ(f.Screen.D.SaveCaseText(nullptr), f.Edited) << "the edit is on screen";
        EXPECT_TRUE(f.Screen.CaseModified);
        EXPECT_EQ(VexaServices.LoadFileToString(f.HandOver), f.Edited);

        f.Screen.D.AutosaveCase();
        if (commit) {
            EXPECT_EQ(f.Record(f.CaseId), other) << "the new case is not overwritten";
            ASSERT_EQ(f.prompt.History().size(), 1u);
            EXPECT_EQ(f.prompt.History()[0].text, f.RefusalText());
            EXPECT_TRUE(f.Screen.CaseModified);
            EXPECT_TRUE(QFile::exists(f.HandOver));
        } else {
            EXPECT_EQ(f.Record(f.CaseId), f.Edited);
            EXPECT_TRUE(f.prompt.History().empty());
            EXPECT_FALSE(f.Screen.CaseModified);
            EXPECT_FALSE(QFile::exists(f.HandOver));
        }
    }
}

// Once the record is gone, the autosave says so once for the file, but every save the user asks for
// says so again (Save, Yes to the save question, Yes at closing): a silent failure would look like a
// save.
TEST(PatDataCaseHandOver, ARefusalIsToldAtEveryUserSaveAndOnceToTheAutosave) {
    HandOverFixture f;
    f.data.DeletePerson(f.PersId);
    const struct {
        bool user;
        bool told;
    } saves[] = {{false, true}, {false, false}, {true, true}, {true, true}, {false, false}};
    for (const auto& s : saves) {
        const size_t before = f.prompt.History().size();
        if (s.user)
            EXPECT_TRUE(f.Screen.D.SaveCase());
        else
            f.Screen.D.AutosaveCase();
        ASSERT_EQ(f.prompt.History().size(), before + (s.told ? 1 : 0)) << (s.user ? "save" : "autosave");
        if (s.told) {
            EXPECT_EQ(f.prompt.History().back().text, f.RefusalText());
        }
        EXPECT_TRUE(f.Screen.CaseModified);
        EXPECT_TRUE(QFile::exists(f.HandOver));
    }
}

// A hand-over is a file the store wrote for that purpose in this run: still one after its record is
// gone (a save is then refused with the message), never a file that only carries such a name.
TEST(PatDataCaseHandOver, AHandOverIsAFileTheStoreWroteInThisRun) {
    HandOverFixture f;
    EXPECT_TRUE(f.data.IsHandOverFile(f.HandOver));
    EXPECT_TRUE(f.data.IsHandOverFile(f.dir.path() + QStringLiteral("/./") + QFileInfo(f.HandOver).fileName()));

    const int copied = f.InsertCase(f.PersId, f.Original, QStringLiteral("~$ID77.gvc"), 1);
    const QString copy = f.data.ExtractObjectToTemp(copied);
    ASSERT_EQ(copy, f.data.FilesFolder() + QStringLiteral("/~$ID77.gvc"));
    EXPECT_FALSE(f.data.IsHandOverFile(copy));
    EXPECT_FALSE(f.data.IsHandOverFile(f.Path(QStringLiteral("~$ID77.gvc"))));
    EXPECT_FALSE(f.data.IsHandOverFile(f.Path(QStringLiteral("~$ID%1.gvc").arg(copied))));

    f.data.DeletePerson(f.PersId);
    EXPECT_TRUE(f.data.IsHandOverFile(f.HandOver));
    EXPECT_EQ(f.data.StorePatientCase(f.HandOver, f.Edited), TCaseStoreResult::Refused);
    ASSERT_EQ(f.prompt.History().size(), 1u);
    EXPECT_EQ(f.prompt.History()[0].text, f.RefusalText());
}
