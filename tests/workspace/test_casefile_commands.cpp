// New, open, save, save as, the recently used list, the caption, autosave, recovery and the
// patient-record hand-over.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "storage/services/services.h"
#include "workspace/core/settings.h"
#include "workspace/core/workspace.h"
#include "workspace/desktop/caseautosave.h"
#include "workspace/desktop_fixture.h"

using namespace galv;
using namespace galv::test;

namespace {

// The case wired to a workspace's recently used list and to scripted file dialogs.
struct TCommandFixture : TCaseFixture {
    TWorkspace Ws;
    QStringList OpenChoices, SaveChoices;
    TCommandFixture() {
        D.Hooks.AddToMRU = [this](const QString& n) { AddToMRU(Ws, n); };
        D.Hooks.ChooseOpenFile = [this] { return OpenChoices.isEmpty() ? QString() : OpenChoices.takeFirst(); };
        D.Hooks.ChooseSaveFile = [this] { return SaveChoices.isEmpty() ? QString() : SaveChoices.takeFirst(); };
    }
};

const QString kAskSave = QStringLiteral("Aktuálny prípad bol upravovaný. Uložiť zmeny?");

}  // namespace

TEST(CaseCommands, CaptionShowsTheCaseFileName) {
    TCommandFixture f;
    EXPECT_EQ(f.D.CaseCaption(), QStringLiteral("Galvorine"));
    f.CaseFileName = QStringLiteral("/x/pacient.gvc");
    EXPECT_EQ(f.D.CaseCaption(), QStringLiteral("Galvorine - /x/pacient.gvc"));
}

TEST(CaseCommands, AskSaveCaseAnswers) {
    struct Case {
        const char* what;
        bool named;
        TCaseAnswer answer;
        bool result;
        bool modifiedAfter;
        bool savedFile;
    };
    const std::vector<Case> cases = {
        {"cancel", true, TCaseAnswer::Cancel, false, true, false},
        {"no", true, TCaseAnswer::No, true, false, false},
        {"yes with a file name", true, TCaseAnswer::Yes, true, false, true},
        {"yes, save dialog cancelled", false, TCaseAnswer::Yes, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCommandFixture f;
        f.Add(100);
        const QString file = f.Path("c.gvc");
        if (c.named) f.CaseFileName = file;
        f.Answers = {c.answer};
        EXPECT_EQ(f.D.AskSaveCase(), c.result);
        EXPECT_EQ(f.Questions, QStringList{kAskSave});
        EXPECT_EQ(f.CaseModified, c.modifiedAfter);
        EXPECT_EQ(QFile::exists(file), c.savedFile);
    }
    TCommandFixture f;
    EXPECT_TRUE(f.D.AskSaveCase());
    EXPECT_TRUE(f.Questions.isEmpty()) << "an unchanged case is not asked about";
}

TEST(CaseCommands, NewOpenSaveAndSaveAs) {
    TCommandFixture f;
    f.Add(100);
    f.D.AddDesktop();

    // Save without a name goes through Save as.
    const QString first = f.Path("first.gvc");
    f.SaveChoices = {first};
    EXPECT_TRUE(f.D.SaveCase());
    EXPECT_EQ(f.CaseFileName, first);
    EXPECT_FALSE(f.CaseModified);
    EXPECT_EQ(f.Caption, QStringLiteral("Galvorine - ") + first);
    EXPECT_EQ(f.Ws.FMRUList, QStringList{first});

    // New asks about a changed case, then empties it.
    f.Add(200);
    f.Answers = {TCaseAnswer::No};
    f.D.NewCase();
    EXPECT_EQ(Dump(f.D), "D Základná\n");
    EXPECT_TRUE(f.CaseFileName.isEmpty());
    EXPECT_EQ(f.Caption, QStringLiteral("Galvorine"));

    // Open reads the file and puts it on top of the list.
    f.Add(300);
    f.SaveChoices = {f.Path("second.gvc")};
    ASSERT_TRUE(f.D.SaveCaseAs());
    f.OpenChoices = {first};
    EXPECT_TRUE(f.D.OpenCase());
    EXPECT_EQ(f.CaseFileName, first);
    EXPECT_EQ(f.D.Count(), 2);
    EXPECT_EQ(f.Ws.FMRUList, (QStringList{first, f.Path("second.gvc")}));

    // The recently used list opens the other one.
    EXPECT_TRUE(f.D.OpenCaseFile(f.Path("second.gvc")));
    EXPECT_EQ(Dump(f.D), "D Základná\n S R300 sid=300 cid=3 w=10 f=00 fw=0\n  R 4 g=2\n");
    EXPECT_EQ(f.Ws.FMRUList.front(), f.Path("second.gvc"));

    // A cancelled open dialog changes nothing.
    EXPECT_FALSE(f.D.OpenCase());
    EXPECT_EQ(f.CaseFileName, f.Path("second.gvc"));
}

TEST(CaseCommands, AFailedSaveAsKeepsTheOldName) {
    TCommandFixture f;
    f.Add(100);
    f.CaseFileName = f.Path("old.gvc");
    f.SaveChoices = {f.Path("missing/folder/new.gvc")};
    EXPECT_ANY_THROW(f.D.SaveCaseAs());
    EXPECT_EQ(f.CaseFileName, f.Path("old.gvc"));
    EXPECT_TRUE(f.CaseModified);
    EXPECT_TRUE(f.Ws.FMRUList.isEmpty());
}

TEST(CaseCommands, AutosaveGoesToTheCaseFileOrToTempGvc) {
    TCommandFixture f;
    f.Add(100);
    f.D.AutosaveCase();
    EXPECT_TRUE(QFile::exists(f.Path("temp.gvc")));
    EXPECT_TRUE(f.CaseModified) << "temp.gvc is no save of the user's";
    EXPECT_TRUE(f.CaseFileName.isEmpty());

    f.CaseFileName = f.Path("mine.gvc");
    f.D.AutosaveCase();
    EXPECT_TRUE(QFile::exists(f.Path("mine.gvc")));
    EXPECT_FALSE(f.CaseModified);
}

TEST(CaseCommands, TheAutosaveTimerSavesEveryIntervalAndReportsFailures) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    TCommandFixture f;
    f.Add(100);
    TCaseAutosave autosave(f.D, 10);
    EXPECT_EQ(TCaseAutosave(f.D).Interval(), 60000);
    autosave.SetEnabled(true);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFile::exists(f.Path("temp.gvc"))) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(QFile::exists(f.Path("temp.gvc")));

    autosave.SetEnabled(false);
    f.CaseFileName = f.Path("gone/x.gvc");
    autosave.Tick();
    ASSERT_EQ(f.Errors.size(), 1) << "a failed autosave is reported, not thrown out of the timer";
}

TEST(CaseCommands, RecoveryReadsTempGvcBackAsAChangedCaseWithoutName) {
    TCommandFixture f;
    f.Add(100);
    f.D.AddDesktop();
    f.D.AutosaveCase();
    const std::string saved = Dump(f.D);

    TCommandFixture g;
    g.D.AppFolder = f.Dir.path();
    ASSERT_TRUE(g.D.TempCaseExists());
    g.Answers = {TCaseAnswer::No};
    EXPECT_FALSE(g.D.RecoverCase());
    EXPECT_EQ(Dump(g.D), "D Základná\n");
    EXPECT_EQ(g.Questions.last(),
              QStringLiteral("Galvorine posledne nebol ukončený štandardným spôsobom. Nahrať posledný uložený stav?"));

    g.Answers = {TCaseAnswer::Yes};
    EXPECT_TRUE(g.D.RecoverCase());
    EXPECT_EQ(Dump(g.D), saved);
    EXPECT_TRUE(g.CaseFileName.isEmpty());
    EXPECT_TRUE(g.CaseModified) << "the recovered case must be saved by the user";

    g.D.DeleteTempCase();
    EXPECT_FALSE(g.D.TempCaseExists());
    EXPECT_FALSE(g.D.RecoverCase());
}

namespace {

// A patient store behind the hooks: it handed over the files in HandedOver and answers every case
// handed back with Answer, remembering what it was given.
struct TPatientStoreHooks {
    struct Handed {
        QString file;
        std::string bytes;
        TCaseSaveKind kind;
    };
    QStringList HandedOver;
    TPatientCaseResult Answer = TPatientCaseResult::Stored;
    std::vector<Handed> Calls;
    explicit TPatientStoreHooks(TDesktops& d) {
        d.Hooks.IsPatientCaseFile = [this](const QString& name) { return HandedOver.contains(name); };
        d.Hooks.StorePatientCase = [this](const QString& name, const std::string& bytes, TCaseSaveKind kind) {
            Calls.push_back({name, bytes, kind});
            return Answer;
        };
    }
};

}  // namespace

TEST(CaseCommands, PatientCasesAreStoredIntoThePatientDatabaseAndDeleted) {
    TCommandFixture f;
    TPatientStoreHooks store(f.D);
    f.Add(300);
    const QString file = f.Path("~$ID12.gvc");
    store.HandedOver << file;
    f.CaseFileName = file;
    f.D.AutosaveCase();
    ASSERT_EQ(store.Calls.size(), 1u);
    EXPECT_EQ(store.Calls[0].file, file);
    EXPECT_EQ(store.Calls[0].bytes, f.D.SaveCaseText(nullptr)) << "the saved bytes go to the store";
    EXPECT_EQ(store.Calls[0].kind, TCaseSaveKind::Autosave);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(f.CaseFileName, file) << "later saves store the case again";
    EXPECT_FALSE(f.CaseModified);
    f.CaseModified = true;
    ASSERT_TRUE(f.D.SaveCase());
    ASSERT_EQ(store.Calls.size(), 2u);
    EXPECT_EQ(store.Calls[1].kind, TCaseSaveKind::User) << "the store tells the user's save every refusal";

    // A refused write-back, and one put off while the store is busy, keep the file and the mark.
    for (TPatientCaseResult answer : {TPatientCaseResult::Refused, TPatientCaseResult::Deferred}) {
        store.Answer = answer;
        f.CaseModified = true;
        f.D.AutosaveCase();
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(f.CaseModified);
        EXPECT_EQ(f.CaseFileName, file);
    }
    // The next autosave, with the store free again, stores it.
    store.Answer = TPatientCaseResult::Stored;
    f.D.AutosaveCase();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(f.CaseModified);
    // Without a patient store nothing is written back.
    f.D.Hooks.StorePatientCase = nullptr;
    f.CaseModified = true;
    f.D.SaveCaseFile(file, nullptr, false);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(f.CaseModified);

    // A failing store leaves the file for the next try.
    f.D.Hooks.StorePatientCase = [](const QString&, const std::string&, TCaseSaveKind) -> TPatientCaseResult {
        throw std::runtime_error("SQLite Error 5 - locked");
    };
    EXPECT_THROW(f.D.SaveCaseFile(file, nullptr, false), std::runtime_error);
    EXPECT_TRUE(QFile::exists(file));
}

// The hand-over name alone makes no hand-over: a case file of the user's called so (an object copied
// into FILES under that name) is saved as any case file, and nothing goes to the store.
TEST(CaseCommands, OnlyAFileTheStoreHandedOverGoesBackToIt) {
    for (const char* name : {"~$ID12.gvc", "FILES/~$ID12.gvc"}) {
        SCOPED_TRACE(name);
        TCommandFixture f;
        TPatientStoreHooks store(f.D);
        store.HandedOver << f.Path("~$ID7.gvc");
        ASSERT_TRUE(QDir(f.Dir.path()).mkpath(QStringLiteral("FILES")));
        f.Add(300);
        const QString file = f.Path(QString::fromLatin1(name));
        f.CaseFileName = file;
        ASSERT_TRUE(f.D.SaveCase());
        f.Add(100);
        f.D.AutosaveCase();
        EXPECT_TRUE(store.Calls.empty());
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(VexaServices.LoadFileToString(file), f.D.SaveCaseText(nullptr));
        EXPECT_FALSE(f.CaseModified);
    }
}

// A case file holding remedies this catalogue does not know loads without them. Neither the autosave
// that fires while the decoding message is on screen nor a later one writes the rest over the file;
// for a case handed over from a patient record nothing goes back into the record. A save asks where.
// A case read whole goes on being autosaved into its file.
TEST(CaseCommands, ACaseReadWithLossesIsNeverAutosavedOverItsFile) {
    for (const char* name : {"colleague.gvc", "~$ID7.gvc"}) {
        SCOPED_TRACE(name);
        TCommandFixture src;
        src.Add(100);
        src.Add(200);
        const QString file = src.Path(QString::fromLatin1(name));
        src.D.SaveCaseFile(file, nullptr, false);
        const std::string whole = VexaServices.LoadFileToString(file);

        TCommandFixture g;
        g.Rep.Abbrevs[5] = "Sulph-x.";  // Sulph. of rubric 200 is unknown here
        TPatientStoreHooks store(g.D);
        store.HandedOver << file;
        TCaseAutosave autosave(g.D);
        g.D.Hooks.ShowError = [&](const QString& text) {
            g.Errors << text;
            autosave.Tick();  // the timer fires while the message is up
        };
        g.OpenChoices = {file};
        ASSERT_TRUE(g.D.OpenCase());
        EXPECT_EQ(g.Errors, QStringList{QStringLiteral("Pri dekódovaní formátu nastali chyby. Niektoré lieky môžu v rubrikách chýbať.")});
        autosave.Tick();
        EXPECT_EQ(VexaServices.LoadFileToString(file), whole) << "the file keeps every remedy";
        EXPECT_TRUE(store.Calls.empty()) << "the record keeps its whole case";
        EXPECT_TRUE(g.CaseFileName.isEmpty());
        EXPECT_TRUE(g.CaseModified);
        EXPECT_EQ(g.Caption, QStringLiteral("Galvorine"));
        EXPECT_EQ(VexaServices.LoadFileToString(g.Path("temp.gvc")), g.D.SaveCaseText(nullptr));

        const QString chosen = g.Path("mine.gvc");
        g.SaveChoices = {chosen};
        ASSERT_TRUE(g.D.SaveCase());
        EXPECT_EQ(g.CaseFileName, chosen);
        EXPECT_EQ(VexaServices.LoadFileToString(file), whole);
    }

    TCommandFixture src;
    src.Add(100);
    const QString file = src.Path("whole.gvc");
    src.D.SaveCaseFile(file, nullptr, false);
    TCommandFixture g;
    TCaseAutosave autosave(g.D);
    ASSERT_TRUE(g.D.LoadCaseFile(file, nullptr, false, false));
    EXPECT_TRUE(g.Errors.isEmpty());
    g.Add(200);
    autosave.Tick();
    EXPECT_EQ(VexaServices.LoadFileToString(file), g.D.SaveCaseText(nullptr));
    EXPECT_EQ(g.CaseFileName, file);
    EXPECT_FALSE(g.CaseModified);
}

TEST(CaseCommands, ACutOffCaseIsWrittenOnlyWhereTheUserChooses) {
    TCommandFixture f;
    f.Add(100);
    f.Add(200);
    f.D.AddDesktop();
    const QString damaged = f.Path("damaged.gvc");
    f.D.SaveCaseFile(damaged, nullptr, false);
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    const QByteArray cut = whole.left(whole.indexOf("RSN=\"Bell.\"") + 8);  // inside a remedy of R100
    file.resize(0);
    file.write(cut);
    file.close();

    TCommandFixture g;
    g.OpenChoices = {damaged};
    ASSERT_TRUE(g.D.OpenCase());
    EXPECT_EQ(Dump(g.D), "D Základná\n S R100 sid=100 cid=1 w=10 f=00 fw=0\n  R 1 g=3\n");
    EXPECT_EQ(g.Errors, QStringList{QStringLiteral("Pri dekódovaní formátu nastali chyby. Niektoré lieky môžu v rubrikách chýbať.")});
    EXPECT_EQ(g.CompensationRaised, 1);
    EXPECT_TRUE(g.CaseFileName.isEmpty()) << "the partial case does not take the damaged file's name";
    EXPECT_TRUE(g.CaseModified);
    EXPECT_EQ(g.Caption, QStringLiteral("Galvorine"));

    // The autosave goes to temp.gvc; the damaged file stays as it was.
    g.D.AutosaveCase();
    EXPECT_TRUE(QFile::exists(g.Path("temp.gvc")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), cut);
    file.close();
    EXPECT_TRUE(g.CaseModified);

    // Saving asks where, like any case without a name.
    const QString chosen = g.Path("repaired.gvc");
    g.SaveChoices = {chosen};
    ASSERT_TRUE(g.D.SaveCase());
    EXPECT_EQ(g.CaseFileName, chosen);
    EXPECT_FALSE(g.CaseModified);
    TCommandFixture h;
    ASSERT_TRUE(h.D.LoadCaseFile(chosen, nullptr, false, false));
    EXPECT_EQ(Dump(h.D), Dump(g.D));
    EXPECT_TRUE(h.Errors.isEmpty());
}

TEST(CaseCommands, ChangesDroppedForAnOpenThatDoesNotHappenStayMarked) {
    enum class How { Dialog, RecentList };
    struct Case {
        const char* what;
        TCaseAnswer answer;
        How how;
        const char* file;  // chosen in the dialog or taken from the list; null: the dialog is cancelled
        bool opened;
        bool modifiedAfter;
    };
    const std::vector<Case> cases = {
        {"No, dialog cancelled", TCaseAnswer::No, How::Dialog, nullptr, false, true},
        {"No, file refused", TCaseAnswer::No, How::Dialog, "bad.gvc", false, true},
        {"No, file unreadable", TCaseAnswer::No, How::Dialog, "folder.gvc", false, true},
        {"No, recent file refused", TCaseAnswer::No, How::RecentList, "bad.gvc", false, true},
        {"No, recent file unreadable", TCaseAnswer::No, How::RecentList, "folder.gvc", false, true},
        {"No, then opened", TCaseAnswer::No, How::Dialog, "good.gvc", true, false},
        {"No, recent file opened", TCaseAnswer::No, How::RecentList, "good.gvc", true, false},
        {"Yes (saved), dialog cancelled", TCaseAnswer::Yes, How::Dialog, nullptr, false, false},
        {"Yes (saved), recent file refused", TCaseAnswer::Yes, How::RecentList, "bad.gvc", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCommandFixture f;
        f.Add(300);
        f.D.SaveCaseFile(f.Path("good.gvc"), nullptr, false);
        QFile bad(f.Path("bad.gvc"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("<Something />\r\n");
        bad.close();
        ASSERT_TRUE(QDir(f.Dir.path()).mkdir(QStringLiteral("folder.gvc")));
        f.CaseFileName = f.Path("mine.gvc");
        f.Add(100);
        const std::string before = Dump(f.D);
        ASSERT_TRUE(f.CaseModified);

        f.Answers = {c.answer};
        const QString file = c.file ? f.Path(QString::fromLatin1(c.file)) : QString();
        bool opened = false;
        try {
            if (c.how == How::Dialog) {
                if (!file.isEmpty()) f.OpenChoices = {file};
                opened = f.D.OpenCase();
            } else {
                opened = f.D.OpenCaseFile(file);
            }
        } catch (const std::exception&) {
            opened = false;  // shown by the window's handler
        }
        EXPECT_EQ(f.Questions, QStringList{kAskSave});
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(f.CaseModified, c.modifiedAfter);
        if (!c.opened) { EXPECT_EQ(Dump(f.D), before) << "the case on screen stays"; }
        // The next New asks again about changes that were not saved.
        f.Questions.clear();
        f.Answers = {TCaseAnswer::Cancel};
        f.D.NewCase();
        EXPECT_EQ(f.Questions.size(), c.modifiedAfter ? 1 : 0);
    }
}
