// The rubric clipboard: selected rubrics travel as case text under the program's own MIME type.
#include <gtest/gtest.h>

#include "workspace/desktop/rubricclipboard.h"
#include "workspace/desktop_fixture.h"

using namespace galv;
using namespace galv::test;

TEST(RubricClipboard, CopiedRubricsPasteWithEverythingAndOnlyOnce) {
    TCaseFixture f;
    TDesktopNode* a = f.Add(100);
    TDesktopNode* b = f.Add(200);
    f.Add(300);
    f.Select({a, b});
    f.Answers = {TCaseAnswer::Yes};
    // Grouping turns R100 into a user's rubric with SymId 0, which decides how it behaves on the
    // second paste below.
    ASSERT_TRUE(f.D.GroupRubrics());  // a now holds b, with its history
    TDesktopNode* c = f.FindRubric(f.Current(), "R300");
    c->Data.Weight = 4;
    TDesktopNode* custom = f.D.AddCustomRubric();
    f.Select({a, c, custom});
    // The weight 4 and this flag differ from the defaults, so the dump below shows them as w=4 and
    // f=01 only if the clipboard text carried them.
    f.Current()->Rubric(f.Current()->IndexOf(c))->Data.SymNegFilter = true;

    std::unique_ptr<QMimeData> data = CopyRubricsToMimeData(f.D);
    ASSERT_TRUE(data);
    EXPECT_TRUE(MimeDataHasRubrics(data.get()));
    EXPECT_TRUE(data->formats().contains(QStringLiteral("application/x-galvorine-rubrics")));

    // Into another desktop, possibly of another instance.
    TCaseFixture g;
    g.CaseFileName = QStringLiteral("kept.gvc");
    g.D.AddDesktop();
    g.D.SelectDesktop(1);
    // Cleared after the desktop calls, so a set mark afterwards can come only from the paste.
    g.CaseModified = false;
    ASSERT_TRUE(PasteRubricsFromMimeData(g.D, data.get()));
    EXPECT_TRUE(g.CaseModified);
    EXPECT_EQ(g.CaseFileName, QStringLiteral("kept.gvc"));
    std::string pasted = Dump(g.D);
    // The rubrics land on the selected second desktop, and their order is not the one passed to
    // Select.
    EXPECT_EQ(pasted.substr(pasted.find("D Stratégia 2")), "D Stratégia 2\n"
                                                           " S  Vlastná rubrika sid=0 cid=-1 w=10 f=00 fw=0\n"
                                                           " S R100 sid=0 cid=-1 w=10 f=00 fw=0 grouped\n"
                                                           "  R 1 g=3\n  R 2 g=2\n  R 3 g=4\n  R 5 g=1\n"
                                                           " S R300 sid=300 cid=3 w=4 f=01 fw=0\n  R 4 g=2\n");
    // Again: only the user's rubrics (SymId 0) come a second time.
    ASSERT_TRUE(PasteRubricsFromMimeData(g.D, data.get()));
    // The first paste gave 3 rubrics. The custom one and the group have sid=0 and are added again,
    // while R300 with sid=300 is already there: 3 + 2 = 5.
    EXPECT_EQ(g.Current()->RubricCount(), 5);
}

TEST(RubricClipboard, NothingToCopyOrPaste) {
    TCaseFixture f;
    TDesktopNode* a = f.Add(100);
    f.Current()->ClearSelection();
    EXPECT_EQ(CopyRubricsToMimeData(f.D), nullptr) << "nothing selected";
    // One remedy node is enough to refuse the whole copy, even though a rubric is selected with
    // it.
    f.Select({a, a->Child(0)});
    EXPECT_EQ(CopyRubricsToMimeData(f.D), nullptr) << "a remedy among the selection";

    QMimeData plain;
    // Case-like markup set as plain text does not count, because the rubrics are recognised by
    // their MIME type.
    plain.setText(QStringLiteral("<Galvorine Version=\"1.00\" />"));
    EXPECT_FALSE(MimeDataHasRubrics(&plain));
    EXPECT_FALSE(PasteRubricsFromMimeData(f.D, &plain));
    EXPECT_FALSE(PasteRubricsFromMimeData(f.D, nullptr));

    QMimeData bad;
    // Here the type matches but the content does not parse as a case, so the paste throws instead
    // of returning false, and must leave both desktop and mark untouched.
    bad.setData(QString::fromLatin1(kRubricMimeType), QByteArray("<Desktop DName=\"x\" />"));
    f.CaseModified = false;
    const std::string before = Dump(f.D);
    EXPECT_THROW(PasteRubricsFromMimeData(f.D, &bad), ECaseFileError);
    EXPECT_EQ(Dump(f.D), before);
    EXPECT_FALSE(f.CaseModified);
}
