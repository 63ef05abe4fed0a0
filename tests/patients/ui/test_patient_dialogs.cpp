// The object dialog, the list editor and the diagnosis object list: proposals, refusals, the
// change-of-file rule, the menu's enabling and the entries made for the current repertorization.
#include <QAction>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "../../windows/qt_testapp.h"
#include "../patdata_fixture.h"
#include "modal_watch.h"
#include "patients/ui/patwindow_fixture.h"
#include "ground/messages/messages.h"
#include "patients/ui/diagnosisobjects.h"
#include "patients/ui/edittypeform.h"
#include "patients/ui/saveobjectform.h"
#include "patients/ui/saverepform.h"

using namespace galv;
using galvtest::ClickRow;
using galvtest::Press;
using galvtest::TypeOver;

namespace {
// Runs show, which brings the dialog up modally; body works on the dialog once it is up, then a dialog
// still open is closed. Returns what show returned.
bool WhenShown(QDialog& d, const std::function<void()>& body, const std::function<bool()>& show) {
    // The flag is set from inside the nested event loop that show runs. It turns a dialog that
    // never came up into a failure; without it body would silently not run and the test would
    // pass.
    bool shown = false;
    const galvtest::TModalWatch watch([&](QWidget* m) {
        // Another modal widget goes to CloseUnexpectedModal and body is not run for it. Left open,
        // it would keep the nested loop waiting, since show returns only once the modal state
        // ends.
        if (m != &d) return galvtest::CloseUnexpectedModal(m);
        shown = true;
        body();
        // A body that leaves the dialog open would keep show from returning. Rejecting it ends the
        // loop, and the caller then sees the outcome of a cancelled dialog.
        if (d.isVisible()) d.reject();
    });
    // The watch has to exist before this call: show blocks until the dialog is closed, so nothing
    // placed after it could work on the open dialog.
    const bool result = show();
    EXPECT_TRUE(shown) << "the dialog did not show";
    return result;
}
}  // namespace

// The cut is at the first full stop, so "report.final.rtf" gives "report" and not "report.final".
// A description already there wins: with "Moje" in the edit, choosing "scan.jpg" returns an empty
// string and leaves "Moje" as it is.
TEST(SaveObjectForm, ChooseFileProposesTheNameUpToItsFirstFullStop) {
    galvtest::App();
    galvtest::PatFixture f;
    TSaveObjectForm form;
    struct Case {
        const char* chosen;
        const char* before;
        const char* returned;
        const char* description;
    } cases[] = {{"report.final.rtf", "", "report", "report"},
                 {"notes.2024.txt", "", "notes", "notes"},
                 {"readme", "", "readme", "readme"},
                 {"scan.jpg", "Moje", "", "Moje"},
                 {"", "", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // An empty entry becomes a null string, which is what the chooser returns when it is
        // cancelled. Otherwise only a path is built and no file is written, so the proposal comes
        // from the name alone.
        const QString chosen = *c.chosen ? f.Path(QString::fromLatin1(c.chosen)) : QString();
        QString filter;
        // The hook takes the place of the system's file chooser, so no dialog opens. It also keeps
        // the filter it was handed, which is checked below.
        form.AskOpenFileName = [&](const QString& fl, const QString&) {
            filter = fl;
            return chosen;
        };
        // One form serves all the cases, so the description left by the case before has to be
        // replaced first; otherwise it would count as the user's own text and suppress the
        // proposal.
        form.KeyWordsEdit->setText(QString::fromLatin1(c.before));
        EXPECT_EQ(form.ChooseFile(), QString::fromLatin1(c.returned));
        EXPECT_EQ(form.KeyWordsEdit->text(), QString::fromLatin1(c.description));
        EXPECT_TRUE(filter.startsWith(QStringLiteral("All supported files (*.txt, *.rtf, *.wav, *.gvc")));
        // Qt separates the filters of a file dialog by ";;". The pattern stands twice because the
        // visible label carries it as well.
        EXPECT_TRUE(filter.contains(QStringLiteral(";;AIFF sound (*.aif) (*.aif)")));
    }
}

// OK is pressed on a fresh form for each row of the table. A refusal leaves Accepted false and
// gives a message. The large file is the case where the answer decides: No keeps the dialog from
// accepting, Yes lets it through.
TEST(SaveObjectForm, OkRefusesMissingFilesAndEmptyDescriptions) {
    galvtest::App();
    galvtest::PatFixture f;
    const QString small = f.Write(QStringLiteral("a.txt"), "abc");
    const QString large = f.Write(QStringLiteral("big.wav"), std::string(1'500'001, 'x'));
    struct Case {
        QString file;
        // Index into ModeButtons: 0 stores the file in the database, 1 keeps a copy, 2 keeps a
        // link. It matters for a missing file: "nie.txt" is refused in modes 0 and 1 but accepted
        // as a link.
        int mode;
        // With newEntry false, the text "stored in database" passes although no file has that
        // name. With sizeCheck false, the large file is accepted in mode 0 without a question; in
        // mode 1 there is no question even with the check on.
        bool newEntry, sizeCheck;
        QString description;
        TPromptAnswer answer;
        bool accepted;
        // Empty when no prompt may appear. A message does not imply a refusal: the large file
        // answered with Yes is accepted and still expects the size question.
        QString message;
    } cases[] = {
        {small, 1, true, true, "Popis", TPromptAnswer::Ok, true, {}},
        {small, 1, true, true, "", TPromptAnswer::Ok, false, Msg(MsgId::SoNoDescription)},
        {f.Path("nie.txt"), 0, true, true, "Popis", TPromptAnswer::Ok, false, Msg(MsgId::PatFileDeleted)},
        {f.Path("nie.txt"), 1, true, true, "Popis", TPromptAnswer::Ok, false, Msg(MsgId::PatFileDeleted)},
        {f.Path("nie.txt"), 2, true, true, "Popis", TPromptAnswer::Ok, true, {}},
        {Msg(MsgId::SoStoredInDatabase), 0, false, false, "Popis", TPromptAnswer::Ok, true, {}},
        {large, 0, true, true, "Popis", TPromptAnswer::No, false, Msg(MsgId::SoLargeFile)},
        {large, 0, true, true, "Popis", TPromptAnswer::Yes, true, Msg(MsgId::SoLargeFile)},
        {large, 1, true, true, "Popis", TPromptAnswer::Ok, true, {}},
        {large, 0, true, false, "Popis", TPromptAnswer::Ok, true, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        // The answer has to be in place before OK is pressed, because the size question is asked
        // and answered within that press. Clearing first keeps the history to this case, as the
        // checks below read its first entry.
        f.prompt.Clear();
        f.prompt.Answer(c.answer);
        TSaveObjectForm form;
        form.NewEntry = c.newEntry;
        form.SizeCheck = c.sizeCheck;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        TypeOver(form.FileNameEdit, c.file);
        Press(form.ModeButtons[c.mode]);
        TypeOver(form.KeyWordsEdit, c.description);
        Press(form.BitBtn1);
        EXPECT_EQ(form.Accepted, c.accepted);
        // The first prompt is compared, since a refusal is reported as soon as it is met. A case
        // without a message demands an empty history, so an unneeded question fails too.
        if (c.message.isEmpty())
            EXPECT_TRUE(f.prompt.History().empty());
        else
            EXPECT_TRUE(!f.prompt.History().empty() && f.prompt.History()[0].text == c.message);
    }
}

TEST(SaveObjectForm, QuotesBecomeSingleQuotesAndCancelAttachesNothing) {
    galvtest::App();
    galvtest::PatFixture f;
    TSaveObjectForm form;
    form.show();
    galvtest::ClickInto(form.KeyWordsEdit);
    // Typed key by key, as the replacement has to show in the edit while the user writes. The
    // double quotes around X turn into single ones and the apostrophe in O'Brien stays.
    galvtest::TypeKeys(form.KeyWordsEdit, QStringLiteral("Pani \"X\" a O'Brien"));
    EXPECT_EQ(form.KeyWordsEdit->text(), QStringLiteral("Pani 'X' a O'Brien"));
    galvtest::ClickInto(form.CommentEdit);
    galvtest::TypeKeys(form.CommentEdit, QStringLiteral("\""));
    EXPECT_EQ(form.CommentEdit->text(), QStringLiteral("'"));
    // Closed again: adding shows it as a modal dialog, which a dialog left open without modality never becomes.
    Press(form.BitBtn2);
    ASSERT_FALSE(form.isVisible());
    // Adding: chooser, then the dialog; OK with an empty description keeps it open, Cancel attaches nothing.
    std::vector<TObjectNodeRec> list;
    // The name has a letter outside ASCII and two full stops, so the proposal checked in the
    // second pass, "správa", covers both the encoding and the cut at the first full stop.
    const QString file = f.Write(QStringLiteral("správa.2024.txt"), "x");
    form.AskOpenFileName = [&](const QString&, const QString&) { return file; };
    // First pass: the proposed description is emptied, so OK is refused and the dialog stays up.
    // Cancel then makes AddObject return false, and the list must not have grown.
    EXPECT_FALSE(WhenShown(
        form,
        [&] {
            TypeOver(form.KeyWordsEdit, QString());
            Press(form.BitBtn1);
            EXPECT_TRUE(form.isVisible());
            Press(form.BitBtn2);
        },
        [&] { return AddObject(form, list); }));
    EXPECT_TRUE(list.empty());
    // Switched off on purpose: the body below finds it on again, which shows that AddObject sets
    // it itself and does not rely on how the form was left by an earlier use.
    form.SizeCheck = false;
    ASSERT_TRUE(WhenShown(
        form,
        [&] {
            EXPECT_TRUE(form.SizeCheck);
            EXPECT_EQ(form.KeyWordsEdit->text(), QString::fromUtf8("správa"));
            TypeOver(form.CommentEdit, QStringLiteral("k"));
            Press(form.BitBtn1);
        },
        [&] { return AddObject(form, list); }));
    ASSERT_EQ(list.size(), 1u);
    // The entry keeps the path with the platform's own separators, backslashes on Windows, while
    // Qt's paths use "/". Comparing with the unconverted path would fail there.
    EXPECT_EQ(list[0].FileName, QDir::toNativeSeparators(file));
    EXPECT_EQ(list[0].FormatId, patformat::Text);
    // -1 marks an entry that has no record in the database yet. EditObjectProperties goes by the
    // same mark when it decides whether a changed file makes a new object.
    EXPECT_EQ(list[0].StateResId, -1);
    // No mode button was pressed in this test, so 1, a copy, is the mode the dialog offers by
    // itself.
    EXPECT_EQ(list[0].SaveMode, 1);
    EXPECT_EQ(list[0].Comment, QStringLiteral("k"));
}

// The rule under test: a stored entry becomes a new object only when it is given another file that
// exists. An entry not stored yet just takes the new file. The description is taken in all the
// cases, even where the file is not.
TEST(DiagnosisObjects, ChangingPropertiesFollowsTheFileRule) {
    galvtest::App();
    galvtest::PatFixture f;
    const QString other = f.Write(QStringLiteral("iny.jpg"), "jpeg");
    // Both files hold the same bytes, so the cases can only be told apart by the file's name, not
    // by its content.
    const QString same = f.Write(QStringLiteral("scan.jpg"), "jpeg");
    struct Case {
        // The last two numbers of each initialiser are StateResId and SaveMode: "7, 1" is a stored
        // copy, "7, 0" an object in the database, "7, 2" a stored link and "-1, 1" an entry not
        // stored yet.
        TObjectNodeRec entry;
        QString typed;
        int mode;
        bool becomesNew;
        QString fileAfter;
    } cases[] = {
        // A stored copy given another existing file: a new object.
        {{same, "", "Sken", patformat::Jpeg, 7, 1}, other, 1, true, other},
        // The same file in other case: unchanged.
        {{same, "", "Sken", patformat::Jpeg, 7, 1}, same.toUpper(), 1, false, same},
        // Stored in the database, the edit left showing "stored": unchanged.
        {{"x", "", "Sken", patformat::Jpeg, 7, 0}, Msg(MsgId::SoStoredInDatabase), 0, false, "x"},
        // Stored in the database, given a file: a new object.
        {{"x", "", "Sken", patformat::Jpeg, 7, 0}, other, 2, true, other},
        // A stored link given a file that does not exist: unchanged.
        {{same, "", "Sken", patformat::Jpeg, 7, 2}, f.Path("nie.jpg"), 2, false, same},
        // Not stored yet: takes the file and mode.
        {{same, "", "Sken", patformat::Jpeg, -1, 1}, other, 0, false, other},
    };
    int n = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(n++);
        TSaveObjectForm form;
        // EditObjectProperties changes the entry it is given. It works on a copy, so that c.entry
        // still holds the state before the edit for the comparisons below.
        TObjectNodeRec e = c.entry;
        ASSERT_TRUE(WhenShown(
            form,
            [&] {
                // Changing properties runs with the size question off, whereas AddObject turns it
                // on.
                EXPECT_FALSE(form.SizeCheck);
                // An object kept in the database has no file to show, so the edit carries the
                // "stored" text and is disabled.
                if (c.entry.StateResId != -1 && c.entry.SaveMode == 0) {
                    EXPECT_EQ(form.FileNameEdit->text(), Msg(MsgId::SoStoredInDatabase));
                    EXPECT_FALSE(form.FileNameEdit->isEnabled());
                }
                // Set directly and not typed, because the edit is disabled for objects in the
                // database and a disabled widget takes no keys.
                form.FileNameEdit->setText(c.typed);
                form.SetSaveMode(c.mode);
                form.KeyWordsEdit->setText(QStringLiteral("Nový popis"));
                Press(form.BitBtn1);
            },
            [&] { return EditObjectProperties(form, e); }));
        // Becoming new means that the id falls from 7 to -1. An entry that was -1 before stays -1
        // and does not count, which is why the last case expects false.
        EXPECT_EQ(e.StateResId == -1 && c.entry.StateResId != -1, c.becomesNew);
        EXPECT_EQ(e.FileName, c.fileAfter);
        EXPECT_EQ(e.Description, QStringLiteral("Nový popis"));
        // The edit disabled for a database object must be enabled again afterwards, or the same
        // form could not be used to enter a file for the next object.
        EXPECT_TRUE(form.FileNameEdit->isEnabled());
    }
}

TEST(DiagnosisObjects, FormatsButtonsAndMenu) {
    galvtest::App();
    struct Fmt {
        const char* ext;
        int id;
        const char* back;
    } formats[] = {{".txt", 1, ".txt"}, {".JPEG", 7, ".jpg"}, {".jpg", 7, ".jpg"}, {".Aif", 10, ".aif"},
                   {".ogg", 11, ".ogg"}, {".gvc", 6, ".gvc"}, {".doc", 255, ""}, {"", 255, ""}};
    // Going there and back is not symmetric: ".JPEG" and ".jpg" both give 7, and 7 gives ".jpg"
    // back. Letter case is ignored. An extension without a format, and an empty one, give 255,
    // which leads back to an empty extension.
    for (const Fmt& c : formats) {
        EXPECT_EQ(ExtToFormatId(QString::fromLatin1(c.ext)), c.id) << c.ext;
        EXPECT_EQ(FormatIdToExt(c.id), QString::fromLatin1(c.back)) << c.ext;
    }
    EXPECT_EQ(ObjectImageIndex(patformat::Rtf), 1);
    EXPECT_EQ(ObjectImageIndex(patformat::Video), 5);
    // A format without a picture gives -1, not the index of some default picture.
    EXPECT_EQ(ObjectImageIndex(patformat::Other), -1);

    // The first argument says that the list is empty, the second that editing is on. An empty list
    // switches off all three buttons even while editing; browsing a filled list leaves only saving
    // to a file.
    const TObjectButtons empty = UpdateObjectButtons(true, true), browse = UpdateObjectButtons(false, false),
                         edit = UpdateObjectButtons(false, true);
    EXPECT_FALSE(empty.Delete || empty.Edit || empty.SaveToFile);
    EXPECT_TRUE(!browse.Delete && !browse.Edit && browse.SaveToFile);
    EXPECT_TRUE(edit.Delete && edit.Edit && edit.SaveToFile);

    TObjectPopupMenu m;
    struct Menu {
        bool history, entry, editMode;
        // show, add, add repertorization, properties, save, delete: -1 hidden, 0 disabled, 1 enabled
        int states[6];
    } menus[] = {{false, false, true, {0, 1, 1, 0, 0, 0}},
                 {false, true, true, {1, 1, 1, 1, 1, 1}},
                 {false, true, false, {1, 0, 0, 0, 1, 0}},
                 {true, true, false, {1, -1, -1, -1, 1, -1}}};
    for (const Menu& c : menus) {
        // One menu goes through all the cases, so a call has to undo the one before: the second
        // case enables all six items and the third must disable four of them again.
        m.SetObjectMenuItems(c.history, c.entry, c.editMode);
        QAction* items[] = {m.Zobraziobjekt1, m.Vloinovobjekt1, m.Vloinovrepertorizciu1, m.Zmenivlastnostiobjektu1,
                            m.Uloiobjektdosboru1, m.Vymazaobjekt1};
        for (int i = 0; i < 6; ++i) {
            // Visibility is asked first because Qt reports a hidden action as disabled too; asked
            // the other way round, -1 and 0 could not be told apart. The menu need not be open for
            // this.
            const int state = !items[i]->isVisible() ? -1 : items[i]->isEnabled() ? 1 : 0;
            EXPECT_EQ(state, c.states[i]) << items[i]->text().toStdString();
        }
    }
    TPrintPopupMenu p;
    EXPECT_EQ(p.PrintHistoryMenuItem->text(), QString::fromUtf8("Vytlačiť históriu liečby aktuálneho pacienta"));
}

// An empty path asks for a temporary file, to be stored in the database (mode 0); a path that is
// given makes the entry a link to it (mode 2).
TEST(DiagnosisObjects, RepertorizationEntriesAndSavingToFile) {
    galvtest::App();
    galvtest::PatFixture f;
    TObjectNodeRec a, b, link;
    // Stands for writing the current repertorization: it leaves four bytes, "case", under the name
    // it is given and reports success. The same bytes are looked for at the end in the exported
    // file.
    auto save = [&](const QString& file) {
        galvtest::WriteFile(file, "case");
        return true;
    };
    ASSERT_TRUE(MakeRepertorizationEntry(f.data, QString(), save, a));
    // The file made for a still exists here, so b has to get a name of its own, "~Temp$$$0.gvc".
    // Reusing the first name would overwrite the content a points to.
    ASSERT_TRUE(MakeRepertorizationEntry(f.data, QString(), save, b));
    EXPECT_EQ(QFileInfo(a.FileName).fileName(), QStringLiteral("~Temp$$$.gvc"));
    EXPECT_EQ(QFileInfo(b.FileName).fileName(), QStringLiteral("~Temp$$$0.gvc"));
    EXPECT_EQ(a.SaveMode, 0);
    EXPECT_EQ(a.Description, QString::fromUtf8("Repertorizácia"));
    EXPECT_EQ(a.FormatId, patformat::Case);
    ASSERT_TRUE(MakeRepertorizationEntry(f.data, f.Path("moj.gvc"), save, link));
    EXPECT_EQ(link.SaveMode, 2);
    EXPECT_EQ(link.FileName, f.Path("moj.gvc"));

    // Saving an entry not stored yet: its file copied to the name given, the extension added.
    const QString target = f.Path("vystup");
    QString filter;
    EXPECT_TRUE(SaveObjectEntryToFile(f.data, a, [&](const QString& fl, const QString&) {
        filter = fl;
        return target;
    }));
    // The filter comes from the entry's format alone, as the extension does: patformat::Case gives
    // ".gvc". The label before the parentheses is empty, hence the leading blank.
    EXPECT_EQ(filter, QStringLiteral(" (*.gvc)"));
    EXPECT_EQ(galvtest::ReadFile(target + ".gvc"), QByteArray("case"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(EditTypeForm, SavesRefusesDuplicatesAndNeverDeletesWhatTreatmentsUse) {
    galvtest::App();
    galvtest::PatFixture f;
    std::vector<TObjectNodeRec> none;
    const int state = f.data.InsertState(f.data.InsertPerson(galvtest::SamplePerson()), galvtest::SampleState(2), TRichText{}, none);
    // This one treatment puts the type "Homeopatikum" and the remedy name "Arnica" in use. Both
    // deletions refused below depend on it; the other types and names stay free to go.
    f.data.InsertTreatment(state, QStringLiteral("Homeopatikum"), TRichText{}, QString(), QStringLiteral("30"),
                           QStringLiteral("C"), QStringLiteral("Arnica"), QDateTime(QDate(2025, 1, 3), QTime(8, 0)));
    TEditTypeForm types(f.data);
    types.FillGrid();
    types.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&types));
    // A click on the entry's row, as the user picks it.
    auto select = [](TEditTypeForm& form, const QString& text) {
        int row = -1;
        for (int r = 0; r < form.TypLiekovGrid->rowCount(); ++r)
            if (form.TypLiekovGrid->item(r, 1) && form.TypLiekovGrid->item(r, 1)->text() == text) row = r;
        // An ASSERT inside a lambda leaves only the lambda, which must return void for it. The
        // test itself goes on after a failed select.
        ASSERT_GE(row, 0) << text.toStdString();
        ClickRow(form.TypLiekovGrid, row);
        ASSERT_EQ(form.TypLiekovGrid->currentRow(), row);
        EXPECT_EQ(form.TypLiekuEdit->text(), text) << "the edit shows the entry clicked";
    };
    auto texts = [](TEditTypeForm& form) {
        QStringList out;
        for (int r = 0; r < form.TypLiekovGrid->rowCount(); ++r)
            if (form.TypLiekovGrid->item(r, 1)) out << form.TypLiekovGrid->item(r, 1)->text();
        return out;
    };
    // Both types come with a fresh fixture; the treatment above only refers to the first. The
    // order is part of the check, and it is not alphabetical.
    EXPECT_EQ(texts(types), (QStringList{"Homeopatikum", "Fytoterapia"}));
    EXPECT_TRUE(types.TypLiekuEdit->isReadOnly());
    EXPECT_FALSE(types.SaveButton->isEnabled());

    // Changing a type to its own unchanged text, or to another type's: refused.
    select(types, "Fytoterapia");
    Press(types.EditButton);
    EXPECT_FALSE(types.TypLiekuEdit->isReadOnly());
    EXPECT_FALSE(types.NewButton->isEnabled());
    // Three refused saves in a row: the unchanged text, another type's text and an empty one. A
    // refusal keeps the form in editing, so Edit is pressed once and the next text can be entered
    // straight away.
    Press(types.SaveButton);
    TypeOver(types.TypLiekuEdit, QStringLiteral("Homeopatikum"));
    Press(types.SaveButton);
    TypeOver(types.TypLiekuEdit, QString());
    Press(types.SaveButton);
    ASSERT_EQ(f.prompt.History().size(), 3u);
    EXPECT_EQ(f.prompt.History()[0].text, Msg(MsgId::EtExists));
    EXPECT_EQ(f.prompt.History()[1].text, Msg(MsgId::EtExists));
    EXPECT_EQ(f.prompt.History()[2].text, Msg(MsgId::EtEmptyValue));
    galvtest::ClickInto(types.TypLiekuEdit);
    galvtest::TypeKeys(types.TypLiekuEdit, QStringLiteral("Bylinky \"caj\""));
    Press(types.SaveButton);
    EXPECT_EQ(texts(types), (QStringList{"Homeopatikum", QStringLiteral("Bylinky 'caj'")}));
    // -1 says that no entry is being edited, so the accepted save has ended the editing.
    EXPECT_EQ(types.EditId, -1);

    // The type in use stays, with the message; an unused one goes.
    f.prompt.Clear();
    select(types, "Homeopatikum");
    Press(types.DeleteButton);
    ASSERT_EQ(f.prompt.History().size(), 1u);
    EXPECT_EQ(f.prompt.History()[0].text, Msg(MsgId::EtTypeInUse));
    EXPECT_TRUE(texts(types).contains("Homeopatikum"));
    select(types, QStringLiteral("Bylinky 'caj'"));
    Press(types.DeleteButton);
    EXPECT_EQ(texts(types), QStringList{"Homeopatikum"});

    // Remedy names of the first type: Arnica is used, Belladonna is not; a duplicate name is refused.
    f.prompt.Clear();
    TEditTypeForm names(f.data);
    // The mode and the type have to be set before FillGrid, which fills the grid by them: the same
    // form then lists the remedy names of that type in place of the types.
    names.NameMode = true;
    names.TypeId = f.data.GetTreatmentTypeId(QStringLiteral("Homeopatikum"));
    names.FillGrid();
    names.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&names));
    EXPECT_EQ(texts(names), (QStringList{"Arnica", "Belladonna", "Nux vomica"}));
    select(names, "Arnica");
    Press(names.DeleteButton);
    select(names, "Belladonna");
    Press(names.DeleteButton);
    Press(names.NewButton);
    TypeOver(names.TypLiekuEdit, QStringLiteral("Nux vomica"));
    Press(names.SaveButton);
    // Four presses give two prompts: the refusal for Arnica and the one for the duplicate.
    // Deleting the unused Belladonna asks nothing.
    ASSERT_EQ(f.prompt.History().size(), 2u);
    EXPECT_EQ(f.prompt.History()[0].text, Msg(MsgId::EtNameInUse));
    EXPECT_EQ(f.prompt.History()[1].text, Msg(MsgId::EtExists));
    EXPECT_EQ(texts(names), (QStringList{"Arnica", "Nux vomica"}));
    // Cancel: browsing again, the edit shows the selected entry.
    Press(names.CancelButton);
    EXPECT_EQ(names.EditId, -1);
    EXPECT_TRUE(names.NewButton->isEnabled());
}

// The repertorization question is as wide as its title needs: the title bar shows it whole.
TEST(SaveRepertorizationForm, TheTitleIsNotCut) {
    galvtest::App();
    TSaveRepertorizationForm form;
    form.show();
    // The title bar's real font belongs to the window system and cannot be asked of the form. The
    // form's font in bold serves as the measure, with 100 pixels on top of the text's width.
    QFont titleFont = form.font();
    titleFont.setBold(true);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Uloženie aktuálnej repertorizácie"));
    EXPECT_GE(form.width(), QFontMetrics(titleFont).horizontalAdvance(form.windowTitle()) + 100);
    form.close();
}
