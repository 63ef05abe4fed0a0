// The WordNet look-up from the search toolbar and the "Terms" window, driven as a user drives them.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "ground/messages/messages.h"
#include "windows/mainform_fixture.h"
#include "gui_keys.h"
#include "workspace/windows/termform.h"

using namespace galv;
using namespace galvtest;

TEST_F(MainFormTest, WordNetLooksUpOpensAndWalks) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    auto form = MakeForm();
    ShowAndSettle(*form);
    ASSERT_NE(form->WordNetEdit, nullptr);
    ASSERT_TRUE(form->WordNetButton->isEnabled());
    galvtest::ClickInto(form->WordNetEdit);
    galvtest::TypeKeys(form->WordNetEdit, QStringLiteral("  heart "));
    galvtest::KeyClick(form->WordNetEdit, Qt::Key_Return);
    TTermForm* terms = form->findChild<TTermForm*>();
    ASSERT_NE(terms, nullptr);
    EXPECT_TRUE(terms->isVisible());
    EXPECT_EQ(terms->windowTitle(), QStringLiteral("Terms"));
    EXPECT_TRUE(terms->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(terms->StatusLabel->text(), Msg(MsgId::WordNetStatus));
    TTermTreeModel* model = terms->Model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Term"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Definition"));
    EXPECT_EQ(terms->ListTermsTree->header()->sectionSize(0), 200);
    const QModelIndex heart = model->index(0, 0);
    EXPECT_EQ(heart.data().toString(), QStringLiteral("heart"));
    EXPECT_FALSE(model->index(0, 1).data().toString().isEmpty());
    EXPECT_FALSE(heart.data(Qt::DecorationRole).value<QIcon>().isNull());

    // Opening heart loads its relation nodes (bold, no definition); opening one loads its terms.
    terms->ListTermsTree->expand(heart);
    ASSERT_EQ(model->rowCount(heart), 2);
    const QModelIndex hypernym = model->index(0, 0, heart);
    EXPECT_EQ(hypernym.data().toString(), QStringLiteral("hypernym"));
    EXPECT_TRUE(hypernym.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(model->index(0, 1, heart).data().toString().isEmpty());
    const int queries = terms->Tree().QueryCount();
    terms->ListTermsTree->expand(hypernym);
    ASSERT_EQ(model->rowCount(hypernym), 1);
    EXPECT_EQ(model->index(0, 0, hypernym).data().toString(), QStringLiteral("organ"));
    terms->ListTermsTree->collapse(hypernym);
    terms->ListTermsTree->expand(hypernym);
    EXPECT_EQ(terms->Tree().QueryCount(), queries + 1) << "opened again without a query";
    Screenshot(*terms, QStringLiteral("wordnet.png"));

    // The selected row is light yellow, border included.
    terms->ListTermsTree->setCurrentIndex(heart);
    ASSERT_TRUE(galvtest::ActivateWindowOf(terms));  // in front, as the user sees it
    const QImage shot = terms->ListTermsTree->viewport()->grab().toImage();
    const QRect row = terms->ListTermsTree->visualRect(heart).united(terms->ListTermsTree->visualRect(model->index(0, 1)));
    int yellow = 0, cyan = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right() && x < shot.width(); ++x) {
            // Light yellow, or the light cyan of the colour's bytes read the other way round; the window
            // in front shades the selection a little.
            const QColor px(shot.pixel(x, y));
            yellow += px.red() > 0xC0 && px.green() > 0xC0 && px.blue() + 0x30 < std::min(px.red(), px.green());
            cyan += px.green() > 0xC0 && px.blue() > 0xC0 && px.red() + 0x30 < std::min(px.green(), px.blue());
        }
    EXPECT_GT(yellow, row.width());
    EXPECT_EQ(cyan, 0);
    Screenshot(*terms, QStringLiteral("wordnet_selected.png"));

    // Typing finds the visible nodes by the start of their text, forward from the focused one.
    galvtest::ClickInto(terms->ListTermsTree);
    galvtest::TypeKeys(terms->ListTermsTree, QStringLiteral("heartb"));
    EXPECT_EQ(terms->ListTermsTree->currentIndex().data().toString(), QStringLiteral("heartburn"));
    galvtest::TypeKeys(terms->ListTermsTree, QStringLiteral("xyz"));
    EXPECT_EQ(terms->ListTermsTree->currentIndex().data().toString(), QStringLiteral("heartburn"));

    // Enter on the related term walks to it; Enter on a relation node does nothing.
    galvtest::ClickItem(terms->ListTermsTree, hypernym);
    galvtest::KeyClick(terms->ListTermsTree, Qt::Key_Return);
    EXPECT_EQ(model->rowCount(), 4);
    galvtest::ClickItem(terms->ListTermsTree, model->index(0, 0, hypernym));
    galvtest::KeyClick(terms->ListTermsTree, Qt::Key_Return);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("organ"));

    // All capitals: the edit shows the word in capitals and only the exact term is found; the window is reused.
    form->findChild<QAction*>(QStringLiteral("AllUpperCaseButton"))->setChecked(true);
    form->WordNetEdit->setText(QStringLiteral("heart"));
    form->WordNetButton->trigger();
    EXPECT_EQ(form->WordNetEdit->text(), QStringLiteral("HEART"));
    EXPECT_EQ(form->findChildren<TTermForm*>().size(), 1);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("heart"));
    terms->close();
}
