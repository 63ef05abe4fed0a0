// The patient window's reports and objects end to end on the demo patient file: the print button's
// menu above the button, the selected patient's history printed to PDF, the menu's two hints, the
// diagnosis text's printout, and a demo diagnosis's picture, text and sound opened in viewers. With
// GALV_SCREENSHOT_DIR set, pictures of the windows go there.
#include <QAction>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>

#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/objectviewers.h"
#include "patients/ui/patreports_wiring.h"
#include "patients/ui/richeditbar.h"
#include "patwindow_fixture.h"

using namespace galv;

namespace {
// Runs pdftotext, where the last "-" sends the text to standard output and -layout keeps the
// columns in place. If the program cannot be started the result is an empty string, so the checks
// for expected words fail.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PatReportsWindowTest : public galvtest::PatWindowTest {};

}  // namespace

TEST_F(PatReportsWindowTest, HistoryThroughTheMenuToPdf) {
    TPatManForm& f = Shown();
    TPatientReportsWiring wiring(f);
    std::vector<TPatientPrintout> printed;
    // Printouts are caught here in the order they are made. The indexes 0, 1 and 2 below depend on
    // that order: history, patient list, diagnosis text.
    wiring.Output = [&](const TPatientPrintout& p) { printed.push_back(p); };
    ASSERT_TRUE(f.Patients().PrintReportButton->isEnabled());
    // The window is placed before the click because the menu's position is compared with the
    // button's corner on the screen.
    f.move(0, 0);
    f.resize(700, 560);
    galvtest::Drain();
    f.Patients().PrintReportButton->click();
    ASSERT_TRUE(galvtest::WaitFor([&] { return wiring.PrintPopupMenu->isVisible(); }));
    // 85 pixels above the button (the screen's edge may push it left).
    const QPoint corner = f.Patients().PrintReportButton->mapToGlobal(QPoint(0, 0));
    // With the button's top edge at y 500, for example, the menu must stand at y 415.
    EXPECT_EQ(wiring.PrintPopupMenu->pos().y(), corner.y() - 85);
    EXPECT_LE(wiring.PrintPopupMenu->pos().x(), corner.x());
    // The items are triggered directly from here on, so the menu need not be open.
    wiring.PrintPopupMenu->hide();

    // The person is chosen before the history item is triggered, since the title and the rows
    // belong to the selected patient.
    ClickPerson(QString::fromUtf8("Kováčová"));
    wiring.PrintPopupMenu->PrintHistoryMenuItem->trigger();
    wiring.PrintPopupMenu->PrintPersonListMenuItem->trigger();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].Title, QString::fromUtf8("História pacienta - Kováčová Mária, Ing."));
    EXPECT_TRUE(printed[0].Landscape);
    EXPECT_FALSE(printed[0].Rows.empty());
    // The list must hold one row for each row of the grid's model, not just those in view.
    EXPECT_EQ(printed[1].Rows.size(), size_t(f.Patients().PatientGrid->Model()->rowCount()));
    const QString pdf = Path("historia.pdf");
    // Filled by WritePatientPdf and used for the page mark: a PDF of 3 pages must contain "1/3".
    int pages = 0;
    ASSERT_TRUE(WritePatientPdf(pdf, printed[0], &pages));
    const QString text = PdfText(pdf);
    for (const char* t : {"História pacienta - Kováčová Mária, Ing.", "Vyhodnotenie stavu", "Prebudenie", "Dátum liečby"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(text.contains(QStringLiteral("1/%1").arg(pages)));
    // The demo's patient list prints every cell whole.
    const QString list = Path("zoznam.pdf");
    ASSERT_TRUE(WritePatientPdf(list, printed[1]));
    const QString listText = PdfText(list);
    for (const char* t : {"maria.kovacova@example.sk", "Žilková-Ďuricová Eva, Mgr.", "Banská Bystrica"})
        EXPECT_TRUE(listText.contains(QString::fromUtf8(t))) << t << "\n" << listText.toStdString();
    // U+2026 is the ellipsis, the sign of a cell cut short. An empty text would pass this check
    // too, so it counts only together with the words looked for above.
    EXPECT_FALSE(listText.contains(QChar(0x2026))) << listText.toStdString();

    // The two items that only explain where the printing is.
    wiring.PrintPopupMenu->PrintDiagnosisMenuItem->trigger();
    wiring.PrintPopupMenu->PrintTreatmentMenuItem->trigger();
    // Both hints arrive as messages, in the order the items were triggered.
    EXPECT_EQ(Messages(), (QStringList{Msg(MsgId::PrDiagnosisHowTo), Msg(MsgId::PrTreatmentHowTo)}));
    // The break inside the hint is a line feed followed by a carriage return, in that order, and
    // the comparison is exact.
    EXPECT_TRUE(Msg(MsgId::PrDiagnosisHowTo).contains(QStringLiteral(",\n\rvyberte")));

    // The diagnosis text's printout is titled with the tab, the person and the date.
    ASSERT_TRUE(f.SwitchTab(galv::DiagnosisTab));
    f.Diagnoses().StateRichEdit->setPlainText(QStringLiteral("Bolesti hlavy"));
    // This date must reappear at the end of the printout's title.
    f.Diagnoses().StateDateEdit->setDate(QDate(2025, 3, 4));
    galvtest::PressOn(f.Diagnoses().StandardToolBar->PrintButton);
    // The third printout and no more, which also shows that the two hint items printed nothing.
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_TRUE(printed[2].IsRichText);
    EXPECT_TRUE(printed[2].Title.contains(QString::fromUtf8("Kováčová Mária, Ing. (")));
    // The expected date is formatted with the default locale, so the check does not depend on the
    // machine's regional settings.
    EXPECT_TRUE(printed[2].Title.endsWith(QLocale().toString(QDate(2025, 3, 4), QLocale::ShortFormat) + ")"));
    // A last name part made only of spaces counts as empty: the title runs "A B (" with no comma,
    // unlike "Kováčová Mária, Ing. (" above.
    EXPECT_EQ(DiagnosisPrintTitle("Diagnóza", "A", "B", "  ", QDate(2025, 1, 2)),
              "Diagnóza - A B (" + QLocale().toString(QDate(2025, 1, 2), QLocale::ShortFormat) + ")");
}

TEST_F(PatReportsWindowTest, DemoObjectsOpenInViewers) {
    TPatManForm& f = Shown();
    TObjectViewers viewers(&f);
    // Switched on by hand and paired with the fake player below, so that the sound object opens
    // without real playback.
    viewers.SoundAvailable = true;
    // A borrowed pointer: the unique_ptr returned by the factory owns the player. Use it only
    // while the sound viewer is open, not after CloseAll.
    TFakeSoundPlayer* fake = nullptr;
    viewers.MakeSoundPlayer = [&] {
        auto p = std::make_unique<TFakeSoundPlayer>();
        p->length = 12.4;
        fake = p.get();
        return p;
    };
    // -1 means not found yet. Rows come in rising id order and a filled value is not overwritten,
    // so each ends as the lowest id of its kind.
    int picture = -1, text = -1, sound = -1;
    f.PatData().Query("SELECT StateResId, ResFormatId FROM StateResources WHERE ResLink=0 ORDER BY StateResId",
                      [&](TDISqlite3UniDirQuery& q) {
                          const int id = q.AsInteger(0), fmt = q.AsInteger(1);
                          if (picture < 0 && (fmt == patformat::Jpeg || fmt == patformat::Bitmap)) picture = id;
                          if (text < 0 && fmt == patformat::Rtf) text = id;
                          if (sound < 0 && fmt == patformat::Wave) sound = id;
                      });
    // Stops here if the demo data lacks one of the three kinds, before an id of -1 is opened.
    ASSERT_TRUE(picture > 0 && text > 0 && sound > 0);
    TOutputForm* pv = viewers.OpenObject(f.PatData(), picture, QString());
    TOutputForm* tv = viewers.OpenObject(f.PatData(), text, QString());
    TOutputForm* sv = viewers.OpenObject(f.PatData(), sound, QString());
    ASSERT_TRUE(pv && tv && sv);
    EXPECT_FALSE(pv->Picture().isNull());
    EXPECT_FALSE(tv->DCMemo1->toPlainText().isEmpty());
    // Set only when the factory is called, so a non-null value proves that opening the sound
    // object asked for a player.
    ASSERT_NE(fake, nullptr);
    EXPECT_TRUE(fake->playing);
    fake->position = 3;
    // The timer's handler is called directly, so the test need not wait for a tick. The text
    // checked next shows the length, 12.4 seconds as 00:00:12, and not the position of 3.
    sv->Timer1Timer();
    EXPECT_EQ(sv->StaticText2->text(), QStringLiteral("00:00:12"));
    galvtest::Drain();
    galvtest::Screenshot(*pv, "patviewer_picture.png");
    galvtest::Screenshot(*tv, "patviewer_text.png");
    galvtest::Screenshot(*sv, "patviewer_sound.png");
    galvtest::Screenshot(f, "patwindow_with_viewers.png");
    EXPECT_EQ(viewers.Viewers.size(), 3u);
    // The path is copied while the viewer is open, because the viewer should not be touched after
    // CloseAll.
    const QString temp = pv->FilePath;
    viewers.CloseAll();
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST_F(PatReportsWindowTest, ToolbarPrintButtonsPrintTheDiagnosisTextAndTheTreatmentNotes) {
    TPatManForm& f = Shown();
    // Both actions are looked up by object name; findChild gives null for an unknown name, hence
    // the assertion below.
    QAction* diagnosis = f.findChild<QAction*>(QStringLiteral("PrintButton"));
    QAction* treatment = f.findChild<QAction*>(QStringLiteral("TrPrintButton"));
    ASSERT_TRUE(diagnosis && treatment);
    TPatientReportsWiring wiring(f);
    std::vector<TPatientPrintout> printed;
    wiring.Output = [&](const TPatientPrintout& p) { printed.push_back(p); };
    ClickPerson(QString::fromUtf8("Kováčová"));
    ASSERT_TRUE(f.SwitchTab(galv::DiagnosisTab));
    // Set on the diagnosis tab but used twice: in the diagnosis title and, later, in the title of
    // the treatment notes.
    f.Diagnoses().StateDateEdit->setDate(QDate(2025, 3, 4));
    ASSERT_TRUE(diagnosis->isEnabled()) << "the diagnosis has a text";
    galvtest::PressOn(diagnosis);
    ASSERT_TRUE(f.SwitchTab(galv::TreatmentTab));
    f.Treatments().TreatmentRichEdit->setPlainText(QStringLiteral("Belladonna 30C"));
    ASSERT_TRUE(treatment->isEnabled());
    galvtest::PressOn(treatment);
    ASSERT_EQ(printed.size(), 2u);
    const QString date = QLocale().toString(QDate(2025, 3, 4), QLocale::ShortFormat);
    EXPECT_EQ(printed[0].Title, QString::fromUtf8("Diagnóza - Kováčová Mária, Ing. (") + date + ")");
    // The treatment title carries the date alone, without the person's name.
    EXPECT_EQ(printed[1].Title, QString::fromUtf8("Liečba - ") + date) << "the diagnosis's date";
    // Plain ASCII text stands unescaped in RTF, so a simple search finds it. Accented letters
    // could be written as escapes and missed.
    EXPECT_NE(printed[1].Rtf.find("Belladonna 30C"), std::string::npos);
}
