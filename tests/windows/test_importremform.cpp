// "Importovat používateľské  lieky...": the dialog driven as a user drives it.
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include "ground/messages/messages.h"
#include "storage/db/sqlitedb.h"
#include "windows/mainform_fixture.h"
#include "toolkit/filedialog.h"
#include "workspace/windows/importremform.h"
#include "toolkit/modal.h"

using namespace galv;
using namespace galvtest;

// Three presses of the import button give the three prompts checked at the end, in order: a
// missing file, a successful import, and the same import again with nothing left to copy.
TEST_F(MainFormTest, ImportDialogCopiesUserRemediesAndReportsEveryOutcome) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    const QString old = Path("old.db3");
    {
        // The inner scope destroys the database object, so the test no longer holds old.db3 when
        // the dialog imports from it.
        TDISQLite3Database db(old.toStdString());
        db.CreateDatabase();
        db.Execute("CREATE TABLE VersInfo (Version TEXT); CREATE TABLE Remedies (RemId INTEGER PRIMARY KEY, "
                   "RemName TEXT, RemAbb TEXT, Poly TEXT, SymCount INTEGER)");
        db.Execute("INSERT INTO Remedies VALUES (10001, 'User one', 'Us1.', '0', 0)");
    }
    auto form = MakeForm();
    ShowAndSettle(*form);
    QAction* item = form->findChild<QAction*>(QStringLiteral("ImportCustRemMenuitem"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    TScriptedFileDialog files;
    // One scripted answer is enough, because only the Browse button asks for a file; the single
    // request counted below confirms it.
    files.Answer(old);
    SetFileDialog(&files);
    // The driver runs while the dialog is open inside item->trigger(), so it and the file dialog
    // have to be set before that call.
    SetModalDriver([&](QDialog& d) {
        auto& f = static_cast<TImportRemForm&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Import user-defined remedies from older version"));
        EXPECT_TRUE(f.ImportMemo->toPlainText().startsWith(QStringLiteral("This utility will import")));
        EXPECT_EQ(f.ImportMemo->toPlainText().split('\n').size(), 8);
        f.DatabaseEdit->setText(Path("nothing.db3"));
        f.ImportButton->click();
        f.BrowseButton->click();
        EXPECT_EQ(f.DatabaseEdit->text(), old);
        f.ImportButton->click();
        // The source is unchanged, so the second import finds "User one" already present and names
        // it in the message, after a line break.
        f.ImportButton->click();
        Screenshot(f, QStringLiteral("import_dialog.png"));
    });
    item->trigger();
    SetModalDriver({});
    // The scripted dialog is a local of this test, so its pointer is withdrawn before the object
    // goes away.
    SetFileDialog(nullptr);
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(QtFileFilter(files.Requests()[0].Filter), QStringLiteral("Galvorine base database (base.db3);;All files (*.*)"));
    ASSERT_EQ(prompt.History().size(), 3u);
    EXPECT_EQ(prompt.History()[0].text, MsgFmt(MsgId::ImportNoFile, {Path("nothing.db3")}));
    EXPECT_EQ(prompt.History()[0].kind, TPromptKind::Error);
    EXPECT_EQ(prompt.History()[1].text, Msg(MsgId::ImportDone));
    EXPECT_EQ(prompt.History()[1].kind, TPromptKind::Information);
    EXPECT_EQ(prompt.History()[2].text, MsgFmt(MsgId::ImportAlreadyHas, {QStringLiteral("\nUser one")}));
}
