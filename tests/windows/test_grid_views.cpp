// The result, analysis and family grids with an evaluation of the demo repertory: what the cells
// show, the frozen parts of the analysis grid, sorting, the mouse and keys, and what an evaluation
// that leaves nothing or fails does to the grids.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "gui_keys.h"
#include "windows/demo_workspace.h"
#include "windows/qt_testapp.h"
#include "workspace/windows/evaluation_view.h"
#include "workspace/windows/grid_views.h"
#include "toolkit/prompt.h"

using namespace galv;
using galvtest::App;
using galvtest::Demo;
using galvtest::Drain;

namespace {

struct GridFixture : ::testing::Test {
    QApplication& app = App();
    TScriptedPrompt prompt;
    TPromptScope scope{&prompt};
    std::unique_ptr<galvtest::TDemoCase> c;
    TFamilyIndex families;
    std::unique_ptr<TEvaluationRunner> runner;
    QWidget window;
    TResultGridView* result = new TResultGridView(&window);
    TAnalysisGridView* analysis = new TAnalysisGridView(&window);
    TFamilyGridView* fam = new TFamilyGridView(&window);

    void SetUp() override {
        ASSERT_TRUE(Demo().Opened);
        c = std::make_unique<galvtest::TDemoCase>();
        LoadFamilyIndex(Demo().Ws, families);
        runner = std::make_unique<TEvaluationRunner>(Demo().Ws);
        runner->SetFamilies(&families);
        runner->SetDecimalPoint(QStringLiteral(","));
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(result, 1);
        layout->addWidget(analysis, 4);
        layout->addWidget(fam, 2);
        window.resize(1400, 500);
        window.show();
        Drain();
    }
    void TearDown() override { Drain(); }

    bool Evaluate(int rubrics, TEvalSwitches sw = {}) {
        c->AddRubrics(Demo().LargestRubrics(rubrics));
        const bool shown = runner->EvaluateInto(c->Current(), sw, result, analysis, fam);
        Drain();
        return shown;
    }
    static QString Abbrev(int32_t remId) { return Demo().Ws.FRemedyAbbrevs[remId]; }
    static QVariant Data(TGridView* v, int row, int col, int role = Qt::DisplayRole) {
        return v->GridModel()->index(row, col).data(role);
    }
    static QPoint CellCentre(TGridView* v, int row, int col) {
        return v->visualRect(v->GridModel()->index(row, col)).center();
    }
    static void RightClick(QWidget* w, const QPoint& pos) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos));
        QApplication::sendEvent(w, &e);
    }
    static QPoint SectionPoint(QHeaderView* h, int section) {
        return QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    }
};

TEST_F(GridFixture, TheGridsShowTheEvaluation) {
    ASSERT_TRUE(Evaluate(8));
    const TEvaluation& ev = runner->Evaluation();
    const int count = static_cast<int>(ev.FRemedyScores.size());
    ASSERT_GT(count, 10);
    const int32_t best = ev.FRemedyScores.back().RemId;
    const TWorkspace& ws = Demo().Ws;

    // Result grid: abbreviation (bold for polychrests, full name as hint), score, bar.
    TGridModel* r = result->GridModel();
    ASSERT_EQ(r->rowCount(), count);
    EXPECT_EQ(r->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Názov"));
    EXPECT_EQ(Data(result, 0, 0).toString(), Abbrev(best));
    EXPECT_EQ(Data(result, 0, 0, GridObjectRole).toInt(), best);
    EXPECT_EQ(Data(result, 0, 0, Qt::ToolTipRole).toString(), ws.FRemedyNames[best]);
    EXPECT_FALSE(Data(result, 0, 1, Qt::ToolTipRole).isValid());
    EXPECT_TRUE(Data(result, 0, 1).toString().contains(QLatin1Char(',')));
    EXPECT_EQ(Data(result, 0, 2, GridProgressRole).toInt(), 100);
    EXPECT_FALSE(Data(result, 0, 1, GridProgressRole).isValid());
    int polychrests = 0;
    for (int row = 0; row < count; ++row) {
        const int32_t id = Data(result, row, 0, GridObjectRole).toInt();
        EXPECT_EQ(Data(result, row, 0, Qt::FontRole).value<QFont>().bold(), ws.IsPolychrest(id)) << row;
        polychrests += ws.IsPolychrest(id);
    }
    EXPECT_GT(polychrests, 0);
    EXPECT_LT(polychrests, count);
    EXPECT_EQ(result->columnWidth(0), 55);
    EXPECT_EQ(result->columnWidth(2), 90);

    // Analysis grid: rubric rows, the two footer rows merged over the frozen columns.
    TGridModel* a = analysis->GridModel();
    const int rubrics = static_cast<int>(ev.FRubricOrder.size());
    ASSERT_EQ(a->rowCount(), rubrics + 2);
    ASSERT_EQ(a->columnCount(), count + 2);
    EXPECT_EQ(a->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral(" Rubrika"));
    EXPECT_EQ(a->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), Abbrev(best));
    EXPECT_EQ(a->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), ws.FRemedyNames[best]);
    EXPECT_EQ(Data(analysis, rubrics, 0).toString(), QStringLiteral(" Hodnota"));
    EXPECT_EQ(Data(analysis, rubrics + 1, 0).toString(), QStringLiteral(" Percento"));
    EXPECT_EQ(Data(analysis, rubrics + 1, 2).toString(), QStringLiteral("100"));
    EXPECT_EQ(Data(analysis, rubrics, 2).toString(), Data(result, 0, 1).toString());
    EXPECT_EQ(analysis->columnSpan(rubrics, 0), 2);
    EXPECT_EQ(analysis->FooterView()->columnSpan(rubrics + 1, 0), 2);
    EXPECT_EQ(Data(analysis, 0, 0, Qt::ToolTipRole).toString(), Data(analysis, 0, 0).toString());
    EXPECT_EQ(Data(analysis, 0, 0, Qt::FontRole).value<QFont>().pointSize(), 9);

    // Grade colours in the rubric rows only; empty cells and the footer keep the window colour.
    const std::array<int, 5>& colours = ws.FGeneralInfo.GradeColor;
    int graded = 0, empty = 0;
    for (int row = 0; row < rubrics; ++row)
        for (int col = 2; col < a->columnCount(); ++col) {
            const QString text = Data(analysis, row, col).toString();
            const QVariant bg = Data(analysis, row, col, Qt::BackgroundRole);
            if (text.isEmpty()) {
                EXPECT_FALSE(bg.isValid());
                ++empty;
            } else {
                const int g = text.toInt();
                ASSERT_TRUE(g >= 1 && g <= 4) << text.toStdString();
                EXPECT_EQ(bg.value<QBrush>().color(), WinColor(colours[g]));
                ++graded;
            }
        }
    EXPECT_GT(graded, 0);
    EXPECT_GT(empty, 0);
    EXPECT_FALSE(Data(analysis, rubrics, 2, Qt::BackgroundRole).isValid());

    // Column sizes: remedy columns at least 50, the rubric column at most 500.
    for (int col = 1; col < a->columnCount(); ++col) EXPECT_GE(analysis->columnWidth(col), 50) << col;
    EXPECT_LE(analysis->columnWidth(0), 500);
    EXPECT_GE(analysis->columnWidth(0), analysis->AutoColumnWidth(0));

    // The frozen parts: the two first columns on the left, the footer rows at the bottom once the
    // rubrics no longer fit (before, they stand below the last rubric).
    QTableView* left = analysis->FrozenColumnsView();
    QTableView* footer = analysis->FooterView();
    EXPECT_FALSE(footer->isVisible());
    window.resize(1400, 8 * analysis->rowHeight(0));
    Drain();
    const QRect vp = analysis->viewport()->geometry();
    ASSERT_GT(analysis->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(left->width(), analysis->columnWidth(0) + analysis->columnWidth(1));
    EXPECT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->geometry().bottom(), vp.bottom());
    EXPECT_EQ(footer->height(), 2 * analysis->rowHeight(0));
    EXPECT_TRUE(footer->isRowHidden(0));
    EXPECT_FALSE(footer->isRowHidden(rubrics));
    EXPECT_TRUE(analysis->CornerView()->isVisible());
    // They lie above the main view's cells.
    const int frozen = left->width();
    EXPECT_EQ(analysis->childAt(QPoint(vp.left() + frozen + 20, vp.bottom() - 5)), footer->viewport());
    EXPECT_EQ(analysis->childAt(QPoint(vp.left() + 5, vp.top() + 5)), left->viewport());
    EXPECT_EQ(analysis->childAt(QPoint(vp.left() + 5, vp.bottom() - 5)), analysis->CornerView()->viewport());
    // Scrolling sideways moves the footer with the remedies, never the frozen columns.
    analysis->horizontalScrollBar()->setValue(200);
    Drain();
    EXPECT_EQ(footer->horizontalScrollBar()->value(), analysis->horizontalScrollBar()->value());
    EXPECT_EQ(left->horizontalScrollBar()->value(), 0);
    analysis->verticalScrollBar()->setValue(analysis->verticalScrollBar()->maximum());
    Drain();
    EXPECT_EQ(left->verticalScrollBar()->value(), analysis->verticalScrollBar()->value());

    // Family grid: families best first, as the analysis ranked them.
    ASSERT_FALSE(ev.FFamilyScores.empty());
    EXPECT_EQ(fam->GridModel()->rowCount(), static_cast<int>(ev.FFamilyScores.size()));
    EXPECT_EQ(Data(fam, 0, 0, GridObjectRole).toInt(), ev.FFamilyScores[0].FamId);
    EXPECT_EQ(Data(fam, 0, 2, GridProgressRole).toInt(), 100);
}

TEST_F(GridFixture, HeaderClicksSortTheResultAndKeepEveryRowsRemedy) {
    ASSERT_TRUE(Evaluate(6));
    const TEvaluation& ev = runner->Evaluation();
    QHeaderView* h = result->horizontalHeader();
    EXPECT_EQ(h->sortIndicatorSection(), 2);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);

    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, SectionPoint(h, 0));
    Drain();
    TGridModel* m = result->GridModel();
    for (int row = 1; row < m->rowCount(); ++row)
        EXPECT_LE(Data(result, row - 1, 0).toString().compare(Data(result, row, 0).toString(), Qt::CaseInsensitive), 0);
    // Right button on a sorted row still names that row's remedy.
    QSignalSpy popup(result, &TResultGridView::RemedyPopupRequested);
    RightClick(result->viewport(), CellCentre(result, 3, 1));
    ASSERT_EQ(popup.count(), 1);
    EXPECT_EQ(Abbrev(popup.at(0).at(0).toInt()), Data(result, 3, 0).toString());

    // The score column sorts from the highest; equal scores keep the evaluation's order.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, SectionPoint(h, 1));
    Drain();
    for (int row = 0; row < m->rowCount(); ++row)
        EXPECT_EQ(Data(result, row, 0, GridObjectRole).toInt(), ev.FRemedyScores[ev.FRemedyScores.size() - 1 - row].RemId);

    // Sorting the analysis model moves rubric rows only; the footer rows stay last.
    TGridModel* a = analysis->GridModel();
    const int rubrics = a->rowCount() - 2;
    a->sort(0, Qt::DescendingOrder);
    for (int row = 1; row < rubrics; ++row)
        EXPECT_GE(Data(analysis, row - 1, 0).toString().compare(Data(analysis, row, 0).toString(), Qt::CaseInsensitive), 0);
    EXPECT_EQ(Data(analysis, rubrics, 0).toString(), QStringLiteral(" Hodnota"));
    EXPECT_EQ(Data(analysis, rubrics + 1, 0).toString(), QStringLiteral(" Percento"));
}

TEST_F(GridFixture, MouseAndKeysReportTheirRemedyOrFamily) {
    ASSERT_TRUE(Evaluate(8));
    const TEvaluation& ev = runner->Evaluation();
    const int32_t best = ev.FRemedyScores.back().RemId;
    const int32_t second = ev.FRemedyScores[ev.FRemedyScores.size() - 2].RemId;

    // Result grid: right button anywhere in a row, double click on the remedy only.
    QSignalSpy popup(result, &TResultGridView::RemedyPopupRequested);
    QSignalSpy activated(result, &TResultGridView::RemedyActivated);
    RightClick(result->viewport(), CellCentre(result, 0, 2));
    RightClick(result->horizontalHeader()->viewport(), SectionPoint(result->horizontalHeader(), 1));
    ASSERT_EQ(popup.count(), 1);
    EXPECT_EQ(popup.at(0).at(0).toInt(), best);
    QTest::mouseDClick(result->viewport(), Qt::LeftButton, {}, CellCentre(result, 1, 1));
    QTest::mouseDClick(result->viewport(), Qt::LeftButton, {}, CellCentre(result, 1, 0));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), second);

    // Analysis grid: the remedy headers.
    QSignalSpy apopup(analysis, &TAnalysisGridView::RemedyPopupRequested);
    QSignalSpy aactivated(analysis, &TAnalysisGridView::RemedyActivated);
    QHeaderView* h = analysis->horizontalHeader();
    RightClick(h->viewport(), SectionPoint(h, 1));
    RightClick(h->viewport(), SectionPoint(h, 2));
    ASSERT_EQ(apopup.count(), 1);
    EXPECT_EQ(apopup.at(0).at(0).toInt(), best);
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, SectionPoint(h, 3));
    ASSERT_EQ(aactivated.count(), 1);
    EXPECT_EQ(aactivated.at(0).at(0).toInt(), second);

    // Family grid: double click, Enter, F1 and the popup menu.
    ASSERT_FALSE(ev.FFamilyScores.empty());
    const int famId = ev.FFamilyScores[0].FamId;
    QSignalSpy gotoFam(fam, &TFamilyGridView::GotoFamilyRequested);
    QSignalSpy showRem(fam, &TFamilyGridView::ShowFamilyRemediesRequested);
    QTest::mouseDClick(fam->viewport(), Qt::LeftButton, {}, CellCentre(fam, 0, 1));
    ASSERT_EQ(gotoFam.count(), 1);
    EXPECT_EQ(gotoFam.at(0).at(0).toInt(), famId);
    galvtest::ClickItem(fam, fam->GridModel()->index(0, 0));
    galvtest::KeyClick(fam, Qt::Key_Return);
    galvtest::KeyClick(fam, Qt::Key_F1);
    ASSERT_EQ(gotoFam.count(), 2);
    ASSERT_EQ(showRem.count(), 1);
    EXPECT_EQ(showRem.at(0).at(0).toInt(), 0);
    EXPECT_GT(showRem.at(0).at(1).toPoint().y(), fam->viewport()->mapToGlobal(CellCentre(fam, 0, 0)).y());
    if (fam->GridModel()->rowCount() > 1) {
        galvtest::KeyClick(fam, Qt::Key_End);
        EXPECT_EQ(fam->currentIndex().row(), fam->GridModel()->rowCount() - 1);
        galvtest::KeyClick(fam, Qt::Key_Home);
        EXPECT_EQ(fam->currentIndex().row(), 0);
    }
    RightClick(fam->viewport(), CellCentre(fam, 0, 2));
    EXPECT_TRUE(fam->FamGridPopupMenu->isVisible());
    fam->ShowRemFamMenuItem->trigger();
    fam->GotoFamMenuItem->trigger();
    fam->FamGridPopupMenu->close();
    EXPECT_EQ(gotoFam.count(), 3);
    EXPECT_EQ(gotoFam.at(2).at(0).toInt(), famId);
    EXPECT_EQ(showRem.count(), 2);
}

TEST_F(GridFixture, AnEvaluationWithNoSurvivorsClearsTheAnalysisAndFamilies) {
    ASSERT_TRUE(Evaluate(5));
    const int rows = analysis->GridModel()->rowCount();
    ASSERT_GT(rows, 2);

    // A desktop without rubrics evaluates nothing: every grid stays.
    c->Desktops.SelectDesktop(c->Desktops.IndexOf(c->Desktops.AddDesktop()));
    EXPECT_FALSE(runner->EvaluateInto(c->Current(), {}, result, analysis, fam));
    EXPECT_EQ(analysis->GridModel()->rowCount(), rows);
    EXPECT_FALSE(result->IsEmpty());

    // Every remedy filtered out: the message, and no analysis or families of the earlier result.
    c->AddRubrics(Demo().LargestRubrics(1));
    c->Current().Rubrics[0]->Data.SymNegFilter = true;
    EXPECT_TRUE(runner->EvaluateInto(c->Current(), {}, result, analysis, fam));
    EXPECT_EQ(runner->Evaluation().FRemedyScores.size(), 0u);
    EXPECT_EQ(Data(result, 0, 0).toString(), QString::fromUtf8("Žiadne lieky nevyhovujú zadaným kritériám."));
    EXPECT_EQ(analysis->GridModel()->rowCount(), 0);
    EXPECT_EQ(analysis->GridModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral(" Rubrika"));
    EXPECT_EQ(fam->GridModel()->rowCount(), 1);
    EXPECT_EQ(Data(fam, 0, 0).toString(), QString());
    EXPECT_TRUE(prompt.History().empty());

    result->Clear();
    EXPECT_TRUE(result->IsEmpty());
}

TEST_F(GridFixture, TheNoSurvivorMessageShowsWhole) {
    // The result grid as narrow as the main window keeps it.
    result->setFixedWidth(260);
    Drain();
    c->AddRubrics(Demo().LargestRubrics(1));
    c->Current().Rubrics[0]->Data.SymNegFilter = true;
    ASSERT_TRUE(runner->EvaluateInto(c->Current(), {}, result, analysis, fam));
    Drain();
    const QString text = QString::fromUtf8("Žiadne lieky nevyhovujú zadaným kritériám.");
    const QModelIndex cell = result->GridModel()->index(0, 0);
    ASSERT_EQ(cell.data().toString(), text);
    // Hovering it names it whole.
    EXPECT_TRUE(cell.data(Qt::ToolTipRole).toString().contains(text)) << cell.data(Qt::ToolTipRole).toString().toStdString();
    // The cell the view draws takes the whole row, and the text's lines wrapped at its width fit in it.
    const QRect rect = result->visualRect(cell);
    // (less the grid line)
    EXPECT_GE(rect.width(), result->columnWidth(0) + result->columnWidth(1) + result->columnWidth(2) - 1);
    const QFontMetrics fm(cell.data(Qt::FontRole).value<QFont>());
    const QRect lines = fm.boundingRect(QRect(0, 0, rect.width() - 8, 1 << 16), Qt::TextWordWrap, text);
    EXPECT_LE(lines.width(), rect.width() - 8);
    EXPECT_LE(lines.height(), rect.height() - 2);
    EXPECT_TRUE(result->viewport()->rect().contains(rect)) << rect.width() << "x" << rect.height();
    galvtest::Screenshot(window, QStringLiteral("result_grid_no_survivors.png"));

    // A real result afterwards goes back to one-line rows of single cells.
    c->Current().Rubrics[0]->Data.SymNegFilter = false;
    ASSERT_TRUE(runner->EvaluateInto(c->Current(), {}, result, analysis, fam));
    Drain();
    EXPECT_EQ(result->columnSpan(0, 0), 1);
    EXPECT_EQ(result->rowHeight(0), result->rowHeight(1));
}

// A family source that does not know the families it hands out.
struct TBrokenFamilies : IFamilySource {
    void GetFamiliesOfRemedy(int32_t, std::vector<int32_t>& ids) const override { ids = {99}; }
    void GetFamilyInfo(int32_t, std::string&, int32_t&) const override {
        throw EEvaluation("Families evaluation internal error.");
    }
};

TEST_F(GridFixture, AnInternalErrorIsShownAndLeavesNoOldResult) {
    ASSERT_TRUE(Evaluate(5));
    TBrokenFamilies broken;
    runner->SetFamilies(&broken);
    EXPECT_TRUE(runner->EvaluateInto(c->Current(), {}, result, analysis, fam));
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].kind, TPromptKind::Error);
    EXPECT_EQ(prompt.History()[0].text, QStringLiteral("Families evaluation internal error."));
    EXPECT_TRUE(result->IsEmpty());
    EXPECT_EQ(analysis->GridModel()->rowCount(), 0);
    EXPECT_EQ(Data(fam, 0, 0).toString(), QString());
}

// With GALV_GRID_PNG=folder the three grids of a twelve-rubric evaluation are written there as
// PNG files, to be looked at.
TEST_F(GridFixture, PictureOnRequest) {
    const QString folder = qEnvironmentVariable("GALV_GRID_PNG");
    if (folder.isEmpty()) GTEST_SKIP() << "GALV_GRID_PNG not set";
    ASSERT_TRUE(Evaluate(12));
    window.resize(1600, 520);
    Drain();
    EXPECT_TRUE(window.grab().save(folder + "/grids.png"));

    window.resize(1600, 260);
    Drain();
    analysis->horizontalScrollBar()->setValue(300);
    analysis->verticalScrollBar()->setValue(60);
    Drain();
    EXPECT_TRUE(analysis->grab().save(folder + "/analysis_scrolled.png"));
}

}  // namespace
