// "O aplikácii...": the About window with the build's version, the link to the program's page (the
// local help page, as the Help menu opens it) and no update check.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "windows/mainform_fixture.h"
#include "workspace/types/version.h"
#include "workspace/windows/aboutform.h"
#include "toolkit/modal.h"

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
        EXPECT_EQ(about.JvVersionLabel->text(), ProgramVersionText());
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
        // A click on the link opens Help/index.html of the program folder, as "Pomoc" does; a page
        // that is not there is named in an error.
        const QPoint onLink(4, about.WebLinkLabel->height() / 2);
        QTest::mouseClick(about.WebLinkLabel, Qt::LeftButton, {}, onLink);
        ASSERT_EQ(shell.opened.size(), 1);
        EXPECT_EQ(shell.opened[0], QUrl::fromLocalFile(Path("Help/index.html")));
        ASSERT_TRUE(QFile::remove(Path("Help/index.html")));
        QTest::mouseClick(about.WebLinkLabel, Qt::LeftButton, {}, onLink);
        EXPECT_EQ(shell.opened.size(), 1);
        ASSERT_FALSE(prompt.History().empty());
        EXPECT_EQ(prompt.History().back().text,
                  QString::fromUtf8("Stránku \"%1\" nie je možné otvoriť.").arg(QDir::toNativeSeparators(Path("Help/index.html"))));
        about.OKButton->click();
    });
    item->trigger();
    SetModalDriver({});
    EXPECT_TRUE(shown);
}
