// The main window's requests to the materia medica browser on the demo folder: a double click on a
// remedy of the result grid and the remedy popup's command show the remedy, leaving results mode.
#include <QLineEdit>
#include <QMenu>

#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "windows/mainform_fixture.h"
#include "workspace/windows/browse_wiring.h"
#include "workspace/windows/grid_views.h"
#include "workspace/windows/remedypopup.h"

using namespace galv;
using namespace galvtest;

TEST_F(MainFormTest, GridDoubleClickAndPopupShowTheRemedyInTheBrowser) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    mm::AddDemoPacks(dir.path());
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    mm::TMainMMForm* browser = form->MainMMForm;
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(browser->Packs().Main, nullptr) << "the demo folder has a main pack";
    EXPECT_TRUE(form->findChild<QAction*>(QStringLiteral("AuthorsMMButton"))->isEnabled());
    browser->SearchEdit->setText(QStringLiteral("strach"));
    browser->SearchMMtButtonClick();
    ASSERT_TRUE(browser->ResultsShown());

    const QStringList& abbrevs = form->Workspace().FRemedyAbbrevs;
    int bell = -1;
    for (int i = 1; i < abbrevs.size(); ++i)
        if (abbrevs[i] == QStringLiteral("Bell.")) bell = i;
    ASSERT_GT(bell, 0);
    emit form->ReportGrid->RemedyActivated(bell);
    Drain();
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(browser->ResultsShown());
    EXPECT_EQ(browser->CurrentRemedy(), "Bell.");
    EXPECT_GT(browser->Tabs().size(), 0u);
    browser->hide();

    // The popup's command is on for a remedy with texts and shows it.
    TRemedyPopup* popup = form->Browse()->RemedyPopup();
    ASSERT_TRUE(popup->HasMMText && popup->ShowMMRemedy);
    EXPECT_TRUE(popup->HasMMText(bell));
    EXPECT_FALSE(popup->HasMMText(99999));
    popup->ShowMMRemedy(bell);
    EXPECT_TRUE(browser->isVisible());
    // The browser's tree drags catalogue numbers: Bell. selected gives Bell.'s number.
    EXPECT_EQ(browser->SelectedRemedyIds(), std::vector<int32_t>{bell});
}
