// The case file: its bytes, saving and reading back, the four ways of reading, and bad files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "workspace/desktop_fixture.h"

using namespace galv;
using namespace galv::test;

namespace {

// EXPECT is used because ASSERT cannot return from a function that yields a value. If the file
// does not open, the failure is recorded and the caller goes on with an empty string.
std::string ReadBytes(const QString& fileName) {
    QFile f(fileName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return f.readAll().toStdString();
}

// A failed ASSERT leaves only this helper, and the calling test continues. The length comes from
// the view, so zero bytes inside the data are written too.
void WriteBytes(const QString& fileName, std::string_view bytes) {
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Rubric names and case text are compared in code page 1250 while the literals here are UTF-8, so
// expected strings with accents must pass through this.
std::string Cp(const char* utf8) { return cp1250::fromUtf8(utf8); }

// A case with two desktops, filters, a merged rubric and custom rubrics.
void BuildRichCase(TCaseFixture& f) {
    f.Add(100);
    f.Add(200);
    TDesktopNode* c = f.Add(300);
    f.Select({f.FindRubric(f.Current(), "R100"), f.FindRubric(f.Current(), "R200")});
    // The answer has to be in place before the rubrics are grouped.
    f.Answers = {TCaseAnswer::Yes};
    ASSERT_TRUE(f.D.GroupRubrics());
    // After grouping, the focused node is taken to be the merged rubric. The round trip test later
    // finds it by this name, so both places must change together.
    f.D.SetNodeText(f.Current()->FocusedNode, 0, QStringLiteral("Zlúčená"));
    f.Select({c});
    f.D.ToggleFilter(true);
    f.D.AddNegativeFilterRemedy(6);
    TDesktopNode* custom = f.D.AddCustomRubric();
    // Quotes, angle brackets and an ampersand put markup characters into a rubric name, which must
    // survive saving and reading.
    f.D.SetNodeText(custom, 0, QStringLiteral("Moja \"rubrika\" <&>"));
    f.D.DropRemediesOnNode(custom, {4});

    f.D.AddDesktop();
    f.D.SelectDesktop(1);
    f.Add(400)->Data.Weight = 3;
    f.D.AddFamilyFilterRubric(true, "Compositae", {{1, 3}});
    // Going back to the first desktop matches the state after loading, where desktop 0 is current.
    f.D.SelectDesktop(0);
}

}  // namespace

TEST(CaseFile, TheWrittenBytesFollowTheCaseDialect) {
    TCaseFixture f;
    // The remedies are given as 2 then 1, but the file is expected to list Acon. before Bell., so
    // the written order does not follow the order given here.
    f.Rep.Rubrics[7] = {{2, 1}, {1, 3}};
    f.D.AddRubricToDesktop(Cp("Hlava, bolesť"), 7);
    f.D.AddDesktop();
    f.D.Desktop(1)->Caption = QStringLiteral("Stratégia 2");
    const QString file = f.Path("small.gvc");
    f.D.SaveCaseFile(file, nullptr, false);
    // The whole text goes through Cp because desktop names stand in the file as plain code page
    // 1250 text. The header and the desktops are siblings without a common root, lines end in CR
    // LF, and a desktop without rubrics closes itself in one tag. The rubric was added with no
    // weight given and is written with 10.
    const std::string expected = Cp(
        "<Galvorine Version=\"1.00\" />\r\n"
        "<Desktop DName=\"Základná\">\r\n"
        "  <S SymName=\"6Y4QBlnowv0QZ+WHig==\" SID=\"7\" CID=\"0\" SymWeight=\"10\" SymFilter=\"0\" "
        "SymNegFilter=\"0\" FilterWeight=\"0\">\r\n"
        "    <R RID=\"1\" RSN=\"Acon.\" RW=\"3\" />\r\n"
        "    <R RID=\"2\" RSN=\"Bell.\" RW=\"1\" />\r\n"
        "  </S>\r\n"
        "</Desktop>\r\n"
        "<Desktop DName=\"Stratégia 2\" />\r\n");
    EXPECT_EQ(ReadBytes(file), expected);
    EXPECT_EQ(f.D.SaveCaseText(nullptr), expected);
    // With false as the last argument, saving leaves the case unmodified. The test of partial
    // saving passes true and expects the flag to stay.
    EXPECT_FALSE(f.CaseModified);
}

TEST(CaseFile, ARichCaseReadsBackAsItWasSaved) {
    TCaseFixture f;
    BuildRichCase(f);
    const QString file = f.Path("rich.gvc");
    f.D.SaveCaseFile(file, nullptr, false);

    TCaseFixture g;
    ASSERT_TRUE(g.D.LoadCaseFile(file, nullptr, false, false));
    // Remedies read from a file carry SymId 0; everything else is as saved.
    EXPECT_EQ(Dump(g.D), Dump(f.D));
    EXPECT_EQ(g.D.Count(), 2);
    EXPECT_EQ(g.D.Desktop(1)->Caption, QStringLiteral("Stratégia 2"));
    EXPECT_TRUE(g.Errors.isEmpty()) << g.Errors.join('\n').toStdString();
    // The merge history travels too: splitting the merged rubric works in the loaded case.
    TDesktopNode* merged = g.FindRubric(g.Current(), Cp("Zlúčená"));
    // This must stop the test on a null pointer, since the node becomes the focused one that
    // ungrouping works on.
    ASSERT_TRUE(merged);
    g.Current()->FocusedNode = merged;
    ASSERT_TRUE(g.D.UngroupRubrics());
    EXPECT_TRUE(g.FindRubric(g.Current(), "R100") && g.FindRubric(g.Current(), "R200"));
    // Saving the loaded case again gives the same bytes.
    TCaseFixture h;
    // The case in g has just been split and no longer matches the file, so a third, fresh case is
    // loaded to compare the bytes.
    h.D.LoadCaseFile(file, nullptr, false, false);
    EXPECT_EQ(h.D.SaveCaseText(nullptr), ReadBytes(file));
}

TEST(CaseFile, DesktopNamesWithMarkupCharactersReadBackIntact) {
    // The fifth name already looks like an escaped ampersand. It comes back intact only if its own
    // ampersand is escaped again on writing; otherwise it would be read as a bare ampersand.
    const QStringList names = {QStringLiteral("Plain Stratégia"), QStringLiteral("say \"hi\""),
                               QStringLiteral("a<b>c"), QStringLiteral("Tom & Jerry"), QStringLiteral("&amp; kept"),
                               QStringLiteral("x=\"1\" y")};
    TCaseFixture f;
    for (const QString& n : names) f.D.AddDesktop(n);
    const std::string text = f.D.SaveCaseText(nullptr);
    EXPECT_NE(text.find(Cp("<Desktop DName=\"Plain Stratégia\" />")), std::string::npos)
        << "names without special characters are written as they are";
    EXPECT_NE(text.find("DName=\"say &quot;hi&quot;\""), std::string::npos);
    EXPECT_NE(text.find("DName=\"Tom &amp; Jerry\""), std::string::npos);

    TCaseFixture g;
    ASSERT_TRUE(g.D.LoadCaseText(text, nullptr, false, false));
    // A new fixture already has one desktop, so six added names make seven and name i belongs to
    // desktop i + 1.
    ASSERT_EQ(g.D.Count(), names.size() + 1);
    for (int i = 0; i < names.size(); ++i) EXPECT_EQ(g.D.Desktop(i + 1)->Caption, names[i]);
}

TEST(CaseFile, FourWaysOfReading) {
    // The source has R100, R200 and a custom rubric on its first desktop and an empty second
    // desktop. The numbers expected below all follow from this.
    TCaseFixture src;
    src.Add(100);
    src.Add(200);
    src.D.AddCustomRubric();
    src.D.AddDesktop(QStringLiteral("Druhá"));
    const QString file = src.Path("four.gvc");
    src.D.SaveCaseFile(file, nullptr, false);

    // 1. Open: replaces the case, takes the file's name, counts as unchanged.
    {
        TCaseFixture f;
        f.Add(300);
        f.D.AddDesktop();
        // The four ways differ only in the last three arguments: the target desktop, whether
        // loaded nodes become selected, and whether the file's name is left out. Without a target
        // the whole case is replaced; with one, the rubrics are added to that desktop.
        ASSERT_TRUE(f.D.LoadCaseFile(file, nullptr, false, false));
        EXPECT_EQ(Dump(f.D), Dump(src.D));
        EXPECT_EQ(f.CaseFileName, file);
        EXPECT_FALSE(f.CaseModified);
        EXPECT_EQ(f.Caption, QStringLiteral("Galvorine - ") + file);
        EXPECT_EQ(f.D.CurrentIndex(), 0);
    }
    // 2. Replace keeping the name (the recovery): the case gets no file name.
    {
        TCaseFixture f;
        // A name is set beforehand so the test can see that it is removed rather than kept.
        f.CaseFileName = QStringLiteral("old.gvc");
        ASSERT_TRUE(f.D.LoadCaseFile(file, nullptr, false, true));
        EXPECT_EQ(Dump(f.D), Dump(src.D));
        EXPECT_TRUE(f.CaseFileName.isEmpty());
        EXPECT_EQ(f.Caption, QStringLiteral("Galvorine"));
    }
    // 3. Merge into a desktop (paste): rubrics already there are skipped, custom rubrics never.
    {
        TCaseFixture f;
        f.CaseFileName = QStringLiteral("mine.gvc");
        TDesktopNode* mine = f.Add(100);
        // The file holds R100 with weight 10, so 99 marks the existing node. Finding 99 after the
        // merge shows that it was neither replaced nor updated.
        mine->Data.Weight = 99;
        f.D.AddDesktop();
        TDesktop* target = f.D.Desktop(0);
        mine->Selected = true;
        ASSERT_TRUE(f.D.LoadCaseFile(file, target, false, true));
        EXPECT_EQ(f.D.Count(), 2) << "no desktop is added";
        // R100 is skipped, R200 and the custom rubric are added: 1 + 2 = 3. On the second load
        // R200 is present as well, so just the custom rubric is added, which makes 4.
        EXPECT_EQ(target->RubricCount(), 3);
        EXPECT_EQ(f.FindRubric(target, "R100")->Data.Weight, 99);
        EXPECT_TRUE(f.FindRubric(target, "R200"));
        EXPECT_EQ(f.CaseFileName, QStringLiteral("mine.gvc"));
        EXPECT_EQ(target->SelectedNodes(), std::vector<TDesktopNode*>{mine}) << "selection untouched";
        ASSERT_TRUE(f.D.LoadCaseFile(file, target, false, true));
        EXPECT_EQ(target->RubricCount(), 4) << "only the custom rubric comes again";
    }
    // 4. Merge with the loaded nodes selected (ungrouping).
    {
        TCaseFixture f;
        TDesktopNode* mine = f.Add(100);
        mine->Selected = true;
        ASSERT_TRUE(f.D.LoadCaseFile(file, f.Current(), true, true));
        std::vector<std::string> selected;
        // Selected nodes that are not rubrics are passed over.
        for (TDesktopNode* n : f.Current()->SelectedNodes())
            if (n->IsRubric()) selected.push_back(n->Data.SymName);
        // R100 was selected before the load and is missing here, so the new selection replaces the
        // old one and a skipped rubric is not selected. The custom rubric's name starts with a
        // space and is expected ahead of R200.
        EXPECT_EQ(selected, (std::vector<std::string>{Cp(" Vlastná rubrika"), "R200"}));
    }
}

TEST(CaseFile, NothingIsReadWithoutARepertoryAndAMissingFileEmptiesTheCase) {
    TCaseFixture f;
    f.Add(100);
    // A closed repertory is refused before the case is touched: one message, a false result, and
    // the rubric is still there.
    f.Rep.Open = false;
    EXPECT_FALSE(f.D.LoadCaseFile(f.Path("none.gvc"), nullptr, false, false));
    EXPECT_EQ(f.Errors, QStringList{QStringLiteral("Repertórium nie je inicializované. Funkcia nie je dostupná.")});
    EXPECT_EQ(f.Current()->RubricCount(), 1);

    f.Rep.Open = true;
    f.CaseFileName = QStringLiteral("x.gvc");
    // A missing file is no error. The load returns true and leaves one empty desktop under the
    // default name, unlike a file that exists but is empty, which throws in the next test.
    EXPECT_TRUE(f.D.LoadCaseFile(f.Path("none.gvc"), nullptr, false, false));
    EXPECT_EQ(Dump(f.D), "D Základná\n");
    EXPECT_TRUE(f.CaseFileName.isEmpty());
}

TEST(CaseFile, BadFilesFailWithTheFormatMessageAndChangeNothing) {
    const std::string header = "<Galvorine Version=\"1.00\" />\r\n";
    // This rubric is valid by itself, so a case that contains it can fail only because of what
    // stands around it.
    const std::string rubric = "<S SymName=\"8632ew==\" SID=\"100\" CID=\"1\" SymWeight=\"10\">\r\n"
                               "<R RID=\"1\" RSN=\"Acon.\" RW=\"3\" /></S>";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each entry breaks one rule: the header comes first with exactly one attribute, a desktop has
    // exactly one attribute, and numbers must parse and fit, so 99999999999 is refused. The binary
    // entry gives its length of 7 because its first byte is zero and would otherwise end the
    // string. In the last entry the first desktop is good, so the load may not apply anything
    // until the whole file has been accepted.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"blanks only", "  \r\n \t "},
        {"not XML", "Head; pain; Acon. 3"},
        {"binary", std::string("\x00\x01\xFF\xFE<<<", 7)},
        {"another document", "<?xml version=\"1.0\"?><Galvorine Version=\"1.00\" />"},
        {"header without version", "<Galvorine />"},
        {"header with two attributes", "<Galvorine Version=\"1.00\" X=\"1\" />"},
        {"desktop first", "<Desktop DName=\"a\" />" + header},
        {"desktop with two attributes", header + "<Desktop DName=\"a\" X=\"b\"></Desktop>"},
        {"desktop without attribute", header + "<Desktop>" + rubric + "</Desktop>"},
        {"rubric id not a number", header + "<Desktop DName=\"a\"><S SymName=\"8632ew==\" SID=\"1x\" /></Desktop>"},
        {"weight too large", header + "<Desktop DName=\"a\"><S SymWeight=\"99999999999\" /></Desktop>"},
        {"grade not a number", header + "<Desktop DName=\"a\"><S SID=\"5\"><R RID=\"1\" RSN=\"Acon.\" RW=\"\" /></S></Desktop>"},
        {"good desktop then a bad one",
         header + "<Desktop DName=\"a\">" + rubric + "</Desktop><Desktop DName=\"b\" Y=\"2\" />"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCaseFixture f;
        f.Add(300);
        f.D.AddDesktop(QStringLiteral("Keep"));
        f.CaseFileName = QStringLiteral("before.gvc");
        // The flag is set to true and the file name filled in, so a failed load that reset either
        // of them would be noticed.
        f.CaseModified = true;
        const std::string before = Dump(f.D);
        const QString file = f.Path("bad.gvc");
        WriteBytes(file, c.bytes);
        // The file is tried both as a replacement and as a merge into the second desktop, on the
        // same case, so the second try also relies on the first having changed nothing. The cast
        // gives both list elements the same pointer type, which the list needs.
        for (TDesktop* target : {static_cast<TDesktop*>(nullptr), f.D.Desktop(1)}) {
            try {
                f.D.LoadCaseFile(file, target, false, false);
                // This is reached only when the load did not throw. An exception of a different
                // type is not caught below and fails the test as well.
                ADD_FAILURE() << "no error";
            } catch (const ECaseFileError& e) {
                EXPECT_STREQ(e.what(), "Neznámy formát súboru.");
            }
            EXPECT_EQ(Dump(f.D), before);
            EXPECT_EQ(f.CaseFileName, QStringLiteral("before.gvc"));
            EXPECT_TRUE(f.CaseModified);
        }
    }
}

TEST(CaseFile, ReadsWhatItCanOfDamagedOrForeignContent) {
    // The version differs from the one written on saving, and the load still accepts it.
    const std::string header = "<Galvorine Version=\"9.99\" />\r\n";
    struct Case {
        const char* what;
        std::string body;
        // A D line stands for a desktop, an S line for a rubric with its values, and an R line for
        // a remedy id with its grade.
        std::string dump;
        int decodeMessages;  // the decoding message: then the case keeps no name and stays modified
    };
    // Complete elements are kept and an unfinished one is dropped: cut off inside Bell., the
    // rubric still has Acon. with grade 3. Absent values become cid -1 and weight 0. The
    // abbreviation decides which remedy is meant, not the id, so RID 77 with Calc. becomes remedy
    // 3. Category 5 is kept while 6 becomes -1. The first desktop keeps its default caption
    // whatever the file calls it, and a later one without DName gets a numbered name.
    const std::vector<Case> cases = {
        {"cut off inside a remedy",
         "<Desktop DName=\"a\">\r\n  <S SymName=\"8632ew==\" SID=\"100\" CID=\"1\" SymWeight=\"10\">\r\n"
         "    <R RID=\"1\" RSN=\"Acon.\" RW=\"3\" />\r\n    <R RID=\"2\" RSN=\"Be",
         "D Základná\n S R100 sid=100 cid=1 w=10 f=00 fw=0\n  R 1 g=3\n", 1},
        {"cut off inside a rubric's tag",
         "<Desktop DName=\"a\">\r\n  <S SymName=\"8632ew==\" SID=\"100\" />\r\n  <S SymName=\"8632ew==\" SID=\"2",
         "D Základná\n S R100 sid=100 cid=-1 w=0 f=00 fw=0\n", 1},
        {"cut off inside the second desktop's tag", "<Desktop DName=\"a\" />\r\n<Desktop DNa", "D Základná\n", 1},
        {"elements never closed",
         "<Desktop DName=\"a\">\r\n  <S SID=\"5\">\r\n    <R RID=\"1\" RSN=\"Acon.\" RW=\"3\" />\r\n",
         "D Základná\n S  sid=5 cid=-1 w=0 f=00 fw=0\n  R 1 g=3\n", 1},
        {"cut off with an unknown remedy too",
         "<Desktop DName=\"a\">\r\n  <S SID=\"5\">\r\n    <R RID=\"1\" RSN=\"Zzz.\" RW=\"3\" />\r\n",
         "D Základná\n S  sid=5 cid=-1 w=0 f=00 fw=0\n", 1},
        {"unknown elements are skipped",
         "<Note>x</Note><Desktop DName=\"a\"><Comment /><S SID=\"5\" SymWeight=\"2\"><X RID=\"1\" RSN=\"Acon.\" RW=\"1\" />"
         "<R RID=\"2\" RSN=\"Bell.\" RW=\"2\"><Deeper /></R></S></Desktop><Extra /><Desktop DName=\"b\" />",
         "D Základná\n S  sid=5 cid=-1 w=2 f=00 fw=0\n  R 2 g=2\nD b\n", 0},
        {"remedy ids changed, abbreviations known",
         "<Desktop DName=\"a\"><S SID=\"5\"><R RID=\"77\" RSN=\"Calc.\" RW=\"2\" /><R RID=\"1\" RSN=\"Ars.\" RW=\"1\" />"
         "</S></Desktop>",
         "D Základná\n S  sid=5 cid=-1 w=0 f=00 fw=0\n  R 6 g=1\n  R 3 g=2\n", 0},
        {"unknown abbreviations are dropped with one message",
         "<Desktop DName=\"a\"><S SID=\"5\"><R RID=\"1\" RSN=\"Zzz.\" RW=\"2\" /><R RID=\"2\" RW=\"1\" />"
         "<R RID=\"3\" RSN=\"Calc.\" RW=\"4\" /></S></Desktop>",
         "D Základná\n S  sid=5 cid=-1 w=0 f=00 fw=0\n  R 3 g=4\n", 1},
        {"undecodable name",
         "<Desktop DName=\"a\"><S SymName=\"not base64!\" SID=\"5\"><R RID=\"3\" RSN=\"Calc.\" RW=\"4\" /></S></Desktop>",
         "D Základná\n S  sid=5 cid=-1 w=0 f=00 fw=0\n  R 3 g=4\n", 1},
        {"a remedy twice in a rubric",
         "<Desktop DName=\"a\"><S SID=\"5\"><R RID=\"3\" RSN=\"Calc.\" RW=\"1\" /><R RID=\"3\" RSN=\"Calc.\" RW=\"3\" />"
         "</S></Desktop>",
         "D Základná\n S  sid=5 cid=-1 w=0 f=00 fw=0\n  R 3 g=3\n", 0},
        {"category beyond the loaded ones",
         "<Desktop DName=\"a\"><S SID=\"5\" CID=\"6\" /><S SID=\"6\" CID=\"5\" /></Desktop>",
         "D Základná\n S  sid=5 cid=-1 w=0 f=00 fw=0\n S  sid=6 cid=5 w=0 f=00 fw=0\n", 0},
        {"desktop named by another attribute",
         "<Desktop DName=\"a\" /><Desktop Name=\"b\" /><Desktop DName=\"c\" />",
         "D Základná\nD Stratégia 2\nD c\n", 0},
        {"no desktop", "", "D Základná\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCaseFixture f;
        const QString file = f.Path("damaged.gvc");
        WriteBytes(file, header + c.body);
        ASSERT_TRUE(f.D.LoadCaseFile(file, nullptr, false, false));
        EXPECT_EQ(Dump(f.D), c.dump);
        // There is at most one message per load. The file that is cut off and also has an unknown
        // remedy still expects 1, not 2.
        EXPECT_EQ(f.Errors.size(), c.decodeMessages);
        EXPECT_EQ(f.CompensationRaised, c.decodeMessages);
        // The list is empty for the cases without losses, and front may not be called on it then.
        if (c.decodeMessages) {
            EXPECT_EQ(f.Errors.front(),
                      QStringLiteral("Pri dekódovaní formátu nastali chyby. Niektoré lieky môžu v rubrikách chýbať."));
        }
        // After a lossy read the case must not point at the file it only partly represents, so it
        // has no name, counts as modified and shows the bare caption.
        const bool lossy = c.decodeMessages > 0;
        EXPECT_EQ(f.CaseFileName, lossy ? QString() : file);
        EXPECT_EQ(f.CaseModified, lossy);
        EXPECT_EQ(f.Caption, lossy ? QStringLiteral("Galvorine") : QStringLiteral("Galvorine - ") + file);
    }
}

TEST(CaseFile, OnlyTheSelectedRubricsOfOneDesktopAreWrittenWhenADesktopIsGiven) {
    TCaseFixture f;
    TDesktopNode* a = f.Add(100);
    f.Add(200);
    TDesktopNode* c = f.Add(300);
    f.D.AddDesktop();
    // R200 is left unselected and the second desktop is empty. Neither may appear in the file.
    f.Select({a, c});
    f.CaseModified = true;
    const QString file = f.Path("part.gvc");
    f.D.SaveCaseFile(file, f.Current(), true);
    EXPECT_TRUE(f.CaseModified) << "kept on request";
    TCaseFixture g;
    // A partial file has the same form as a whole case, so it can be opened as one.
    g.D.LoadCaseFile(file, nullptr, false, false);
    EXPECT_EQ(Dump(g.D), "D Základná\n S R100 sid=100 cid=1 w=10 f=00 fw=0\n  R 1 g=3\n  R 2 g=1\n"
                         " S R300 sid=300 cid=3 w=10 f=00 fw=0\n  R 4 g=2\n");
}

TEST(CaseFile, SavingReplacesTheOldFileWhole) {
    TCaseFixture f;
    const QString file = f.Path("case.gvc");
    // The old content is far longer than the new case, so any tail left from it would show up in
    // the comparison.
    WriteBytes(file, std::string(100000, 'x'));
    f.Add(100);
    f.D.SaveCaseFile(file, nullptr, false);
    EXPECT_EQ(ReadBytes(file), f.D.SaveCaseText(nullptr));
    EXPECT_EQ(QDir(f.Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("case.gvc")})
        << "no temporary file is left beside it";

    // A file that cannot be written raises and leaves the case marked.
    f.CaseModified = true;
    // The folder does not exist, so the save cannot succeed. The modified flag must survive, or
    // the unsaved changes would look saved.
    EXPECT_ANY_THROW(f.D.SaveCaseFile(f.Path("no/such/folder/x.gvc"), nullptr, false));
    EXPECT_TRUE(f.CaseModified);
    // The failed save to another path leaves the earlier file as it was, still equal to the
    // unchanged case.
    EXPECT_EQ(ReadBytes(file), f.D.SaveCaseText(nullptr));
}
