// A demo search's hit view in the viewer: only the sentences holding the exact phrase, each followed
// by an empty line, with the text's colours carried over onto them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/engine/mmsearch.h"
#include "materia_medica/ui/mmrender.h"
#include "storage/base/codepage.h"
#include "viewer_test_app.h"

using namespace galv::mm;

namespace {

using viewer_test::App;
using viewer_test::FormatAt;

TEST(HitView, ExactPhraseSentencesWithTheirColours) {
    App();
    QTemporaryDir dir;
    AddDemoPacks(dir.path());
    // Declared before the database, which holds a pointer to it and sees the settings made further
    // down.
    TMMSearchOptions options;
    TDatabase db(true, QString(), -1, dir.path() + "/", &options);
    db.InitIndex();
    db.AddDefaultUsedSources();
    UpdateDiacriticsAvailable({&db});
    options.MatchAllWords = options.SameSentence = options.ExactMatch = true;
    TMMSearchState state;
    TResultList results;
    double elapsed = 0;
    ASSERT_TRUE(Search(db, state, galv::cp1250::fromUtf8("prudký začiatok"), results, elapsed, -1, true));
    // Set after the search and before the view is built: it is what narrows the view to sentences
    // with the phrase.
    options.ExactResults = true;
    const int acon = db.GetRemedyId("Acon.");
    const std::string view = db.GetMarkedText(db.GetText("Acon.", 1), acon, true, true, false, 1);

    QTextEdit memo;
    memo.setReadOnly(true);
    memo.resize(900, 200);
    memo.setWindowTitle(QString::fromUtf8("Aconitum napellus – Horáková: prudký začiatok"));
    RenderText(db, view, &memo, 1, acon);
    memo.show();
    const QStringList lines = memo.toPlainText().split('\n');
    // Stops the test here if lines are lacking, as the checks below index the first three.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QString::fromUtf8("Charakteristika: Náhly prudký začiatok po studenom suchom vetre, strach zo "
                                          "smrti, veľký nepokoj."));
    EXPECT_EQ(lines[1], "");
    EXPECT_TRUE(lines[2].startsWith(QString::fromUtf8("vynikajú tieto črty: náhly prudký začiatok"))) << lines[2].toStdString();
    for (const QString& l : lines) EXPECT_FALSE(l.contains("Modality"));
    // The heading stays bold and black, the keynote red.
    EXPECT_EQ(FormatAt(memo, 0, 2).fontWeight(), QFont::Bold);
    // "Charakteristika: " takes columns 0 to 16, so column 20 lies in "Náhly", the start of the
    // keynote, while columns 2 and 5 lie in the heading.
    EXPECT_EQ(FormatAt(memo, 0, 20).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(memo, 0, 5).foreground().color(), QColor(0, 0, 0));
    // A picture is saved only when the variable names a folder, and the outcome of saving does not
    // affect the test.
    const QString shots = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) memo.grab().save(shots + "/mm_hit_view.png");
}

}  // namespace
