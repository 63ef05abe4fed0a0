// No enabled command does nothing: the commands whose windows are not built yet are off, and a help
// page the desktop cannot open is reported with its name instead of failing silently.
#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "ground/messages/messages.h"
#include "windows/mainform_fixture.h"
#include "workspace/windows/familyform.h"
#include "materia_medica/ui/mainmmform.h"
#include "workspace/windows/materiaform.h"
#include "workspace/windows/remedyform.h"

using namespace galv;
using namespace galvtest;

namespace {

// A desktop that cannot open anything.
class TFailingShell : public IShell {
public:
    bool Open(const QUrl& url) override {
        asked.push_back(url);
        return false;
    }
    QList<QUrl> asked;
};

}  // namespace

TEST_F(MainFormTest, CommandsWithoutTheirWindowsAreOff) {
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    struct Case {
        const char* name;
        bool enabled;
    } cases[] = {
        {"DisplayRemedyListMenu", true},  {"RemedyListButton", true},       // the remedy list is built
        {"Zobraziliekyksymptmom1", true}, {"SymRemButton", true},          // so is the symptom-remedy window
        {"MMBrowserMenu", true},          {"AuthorsMMButton", true},        // "Materia Medica prehliadač..."
        {"MMButton", true},               {"MateriaMedica1", true},         // "Syntetická Materia Medica..."
        {"Zobraziskupinyliekov1", true},  {"RemGroupsButton", true},        // the families window is built
        {"Startmacro1", false},           {"Endmacro1", false},             // never had an action
        {"Playmacro1", false},
        {"ReportButton", true},           {"Pomoc1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* a = form->findChild<QAction*>(QString::fromLatin1(c.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->isEnabled(), c.enabled);
    }
    // The browser's, the remedy list's and the synthetic materia medica's commands open their windows.
    form->findChild<QAction*>("AuthorsMMButton")->trigger();
    form->findChild<QAction*>("MMButton")->trigger();
    form->findChild<QAction*>("DisplayRemedyListMenu")->trigger();
    Drain();
    EXPECT_TRUE(form->MainMMForm->isVisible());
    EXPECT_TRUE(form->MateriaForm->isVisible());
    EXPECT_TRUE(form->RemedyForm->isVisible());

    // The tree page's add button works with the tree; the families window's materia medica commands.
    EXPECT_TRUE(form->AddSympRepButton->isEnabled());
    EXPECT_TRUE(form->FamilyForm->MMButton->isEnabled());
    const QList<QAction*> popup = form->FamilyForm->findChild<QMenu*>("FamiliesPopupMenu")->actions();
    ASSERT_EQ(popup.size(), 3);
    EXPECT_TRUE(popup[0]->isEnabled());
    EXPECT_TRUE(popup[1]->isEnabled());
    EXPECT_TRUE(popup[2]->isEnabled()) << popup[2]->text().toStdString();
}

TEST_F(MainFormTest, HelpPageThatCannotBeOpenedIsNamed) {
    auto form = MakeForm();
    const QString index = QDir::toNativeSeparators(Path("Help/index.html"));
    const QString video = QDir::toNativeSeparators(Path("Help/video3.htm"));
    QFile::remove(Path("Help/video3.htm"));
    struct Case {
        const char* item;
        bool shellFails;
        QString page;     // named in the error; empty: opened
        int shellAsked;
    } cases[] = {
        {"Pomoc1", false, QString(), 1},
        {"Pomoc1", true, index, 1},                // the desktop failed
        {"GalvorineWebMenuItem", true, index, 1},
        {"Tutorial1MenuItem", false, video, 0},    // the page is not there
    };
    TFailingShell failing;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.shellFails ? " failing" : ""));
        prompt.Clear();
        shell.opened.clear();
        failing.asked.clear();
        SetShell(c.shellFails ? static_cast<IShell*>(&failing) : &shell);
        form->findChild<QAction*>(c.item)->trigger();
        EXPECT_EQ((c.shellFails ? failing.asked.size() : shell.opened.size()), c.shellAsked);
        if (c.page.isEmpty()) {
            EXPECT_TRUE(prompt.History().empty());
        } else {
            ASSERT_EQ(prompt.History().size(), 1u);
            EXPECT_EQ(prompt.History()[0].kind, TPromptKind::Error);
            EXPECT_EQ(prompt.History()[0].text, QString::fromUtf8("Stránku \"%1\" nie je možné otvoriť.").arg(c.page));
        }
    }
    SetShell(&shell);
}
