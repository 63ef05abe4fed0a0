// "O aplikácii...": the About window with the build's version, the web link through the shell and
// no update check.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "windows/mainform_fixture.h"
#include "workspace/types/version.h"
#include "workspace/windows/aboutform.h"
#include "workspace/windows/modal.h"

using namespace galv;
using namespace galvtest;

TEST_F(MainFormTest, AboutShowsTheVersionAndOffersNoUpdate) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    auto form = MakeForm();
    ShowAndSettle(*form);
    QAction* item = form->findChild<QAction*>(QStringLiteral("Oprogram1"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    bool shown = false;
    SetModalDriver([&](QDialog& d) {
        auto& about = static_cast<TAboutForm&>(d);
        about.show();
        Drain();
        shown = true;
        EXPECT_EQ(about.windowTitle(), QString::fromUtf8("O aplikácii"));
        EXPECT_TRUE(about.JvVersionLabel->text().endsWith(ProgramVersionText())) << about.JvVersionLabel->text().toStdString();
        EXPECT_FALSE(ProgramVersionText().isEmpty());
        EXPECT_TRUE(about.OutLabelNumber->isHidden());
        EXPECT_TRUE(about.CheckUpdateButton->isHidden());
        EXPECT_TRUE(about.CancelUpdateButton->isHidden());
        EXPECT_TRUE(about.ProgressBar1->isHidden());
        EXPECT_TRUE(about.DataCreditLabel->isHidden());
        EXPECT_EQ(about.CheckUpdateButton->text(), QString::fromUtf8("Novšia verzia"));
        EXPECT_EQ(about.CancelUpdateButton->text(), QString::fromUtf8("Zrušiť akt."));
        EXPECT_FALSE(AboutBackgroundPicture(QSize(40, 30)).isNull());
        Screenshot(about, QStringLiteral("about.png"));
        // The link goes to the desktop's browser through the shell.
        emit about.WebLinkLabel->linkActivated(QString::fromLatin1(TMainForm::kWebPage));
        about.OKButton->click();
    });
    item->trigger();
    SetModalDriver({});
    EXPECT_TRUE(shown);
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0].toString(), QString::fromLatin1(TMainForm::kWebPage));
}
