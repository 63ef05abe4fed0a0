// The treatment tab's list editors: what the editor shows in each mode and which entry the lists
// select after the user renamed or deleted entries in it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "../../windows/qt_testapp.h"
#include "../patdata_fixture.h"
#include "modal_watch.h"
#include "ground/messages/messages.h"
#include "patients/ui/edittypeform.h"
#include "patients/ui/treatmentlists.h"
#include "patwindow_fixture.h"

using namespace galv;

namespace {
// The user's work in the modal editor, done once it shows; the editor is closed afterwards.
struct TEditorScript {
    // Copied while the editor is up, so that a test can check them after the editor has closed.
    QString caption, label, group;
    bool shown = false;
    // Runs edit, the command that shows the editor, with work done in the editor once it is up.
    void Run(const std::function<void(TEditTypeForm&)>& work, const std::function<void()>& edit) {
        // The watch has to exist before edit() is called, because that call does not return until
        // the modal editor is closed. A modal window of another type is handed to
        // CloseUnexpectedModal, and shown then stays false.
        const galvtest::TModalWatch watch([&](QWidget* m) {
            auto* form = qobject_cast<TEditTypeForm*>(m);
            if (!form) return galvtest::CloseUnexpectedModal(m);
            shown = true;
            // The texts are read before work runs, so they are those the editor opened with.
            caption = form->windowTitle();
            label = form->TypLiekuLabel->text();
            group = form->GroupBox2->title();
            work(*form);
            // Closes the editor once work is done, which lets the blocked edit() return. What work
            // saved or deleted is expected to stay in spite of the rejection.
            form->reject();
        });
        edit();
    }
};

// The entry clicked in the editor's list.
void Select(TEditTypeForm& form, const QString& text) {
    // The entry's text is in column 1. A cell without an item gives null, hence the test before
    // its text is read.
    for (int r = 0; r < form.TypLiekovGrid->rowCount(); ++r)
        if (form.TypLiekovGrid->item(r, 1) && form.TypLiekovGrid->item(r, 1)->text() == text)
            return galvtest::ClickRow(form.TypLiekovGrid, r);
    // Reached only when no row matched. The failure is recorded without stopping the caller, so
    // Rename and Remove still press their buttons.
    ADD_FAILURE() << "no entry " << text.toStdString();
}

// The order matters: the row is chosen first, since the edit button works on the selected entry,
// and the new text is typed between pressing edit and save.
void Rename(TEditTypeForm& form, const QString& from, const QString& to) {
    Select(form, from);
    galvtest::Press(form.EditButton);
    galvtest::TypeOver(form.TypLiekuEdit, to);
    galvtest::Press(form.SaveButton);
}

void Remove(TEditTypeForm& form, const QString& text) {
    Select(form, text);
    galvtest::Press(form.DeleteButton);
}

// The entry selected before, the user's work in the editor, the list and its selection afterwards.
struct TListCase {
    // One run: selectedBefore is set in the box, work is done in the editor, then the box must
    // hold items in that order with selectedAfter as its current text.
    const char* name;
    const char* selectedBefore;
    std::function<void(TEditTypeForm&)> work;
    QStringList items;
    const char* selectedAfter;
};

QStringList Items(const QComboBox& c) {
    QStringList out;
    for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
    return out;
}
}  // namespace

TEST(TreatmentLists, RemedyTypeEditorKeepsTheSelectedTypeUnderItsNewText) {
    galvtest::App();
    // A renamed entry keeps its place, so "Bylinky" stays second, and an added one goes to the
    // end. When the selected type is deleted, the selection passes to the remaining
    // "Homeopatikum"; renaming another type leaves it where it was.
    const TListCase cases[] = {
        {"renamed", "Fytoterapia", [](TEditTypeForm& f) { Rename(f, "Fytoterapia", "Bylinky"); },
         {"Homeopatikum", "Bylinky"}, "Bylinky"},
        {"other renamed", "Fytoterapia", [](TEditTypeForm& f) { Rename(f, "Homeopatikum", "Homeo"); },
         {"Homeo", "Fytoterapia"}, "Fytoterapia"},
        {"deleted", "Fytoterapia", [](TEditTypeForm& f) { Remove(f, "Fytoterapia"); }, {"Homeopatikum"},
         "Homeopatikum"},
        {"added, none before", "", [](TEditTypeForm& f) {
             galvtest::Press(f.NewButton);
             galvtest::TypeOver(f.TypLiekuEdit, "Akupunktura");
             galvtest::Press(f.SaveButton);
         },
         {"Homeopatikum", "Fytoterapia", "Akupunktura"}, "Homeopatikum"},
    };
    for (const TListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh data for each case, so that a rename or deletion does not carry over into the next
        // one.
        galvtest::PatFixture f;
        QComboBox types;
        types.addItems({"Homeopatikum", "Fytoterapia"});
        // findText gives -1 for a text that is not in the list, and index -1 leaves the box
        // without a selection.
        types.setCurrentIndex(types.findText(QString::fromUtf8(c.selectedBefore)));
        TEditorScript script;
        script.Run(c.work, [&] { EditRemedyTypes(f.data, &types, nullptr); });
        EXPECT_TRUE(script.shown);
        EXPECT_EQ(script.caption, Msg(MsgId::EtCaption));
        EXPECT_EQ(script.label, Msg(MsgId::EtTypeLabel));
        EXPECT_EQ(script.group, Msg(MsgId::EtTypesGroup));
        EXPECT_EQ(Items(types), c.items);
        EXPECT_EQ(types.currentText(), QString::fromUtf8(c.selectedAfter));
        // Adding, renaming and deleting all go through without a question or message, deletion
        // included.
        EXPECT_TRUE(f.prompt.History().empty());
    }
}

TEST(TreatmentLists, RemedyNameEditorKeepsTheSelectedRemedyOfTheType) {
    galvtest::App();
    const TListCase cases[] = {
        {"renamed", "Belladonna", [](TEditTypeForm& f) { Rename(f, "Belladonna", "Atropa belladonna"); },
         {"Arnica", "Atropa belladonna", "Nux vomica"}, "Atropa belladonna"},
        {"deleted", "Belladonna", [](TEditTypeForm& f) { Remove(f, "Belladonna"); }, {"Arnica", "Nux vomica"}, ""},
        {"other deleted", "Nux vomica", [](TEditTypeForm& f) { Remove(f, "Arnica"); }, {"Belladonna", "Nux vomica"},
         "Nux vomica"},
        {"none selected", "", [](TEditTypeForm&) {}, {"Arnica", "Belladonna", "Nux vomica"}, ""},
    };
    for (const TListCase& c : cases) {
        SCOPED_TRACE(c.name);
        galvtest::PatFixture f;
        QComboBox types, names;
        types.addItems({"Homeopatikum", "Fytoterapia"});
        // The remedies edited are those of the type selected here, "Homeopatikum", so a type has
        // to be chosen before the editor is called.
        types.setCurrentIndex(0);
        names.addItems({"Arnica", "Belladonna", "Nux vomica"});
        names.setCurrentIndex(names.findText(QString::fromUtf8(c.selectedBefore)));
        TEditorScript script;
        script.Run(c.work, [&] { EditRemedyNames(f.data, &types, &names, nullptr); });
        EXPECT_TRUE(script.shown);
        EXPECT_EQ(script.caption, Msg(MsgId::EtNamesCaption));
        EXPECT_EQ(script.label, Msg(MsgId::EtNameLabel));
        EXPECT_EQ(script.group, Msg(MsgId::EtNamesGroup));
        EXPECT_EQ(Items(names), c.items);
        EXPECT_EQ(names.currentText(), QString::fromUtf8(c.selectedAfter));
        EXPECT_EQ(Items(types), (QStringList{"Homeopatikum", "Fytoterapia"})) << "the type list stays";
        EXPECT_TRUE(f.prompt.History().empty());
    }
}

TEST(TreatmentLists, RemedyNameEditorNeedsARemedyType) {
    galvtest::App();
    galvtest::PatFixture f;
    QComboBox types, names;
    types.addItems({"Homeopatikum", "Fytoterapia"});
    // No type is selected although the list has some, so there is nothing the remedy names could
    // belong to.
    types.setCurrentIndex(-1);
    names.addItem("Arnica");
    names.setCurrentIndex(0);
    // Called without a TEditorScript, since no editor should open: the call has to report the
    // message and return by itself.
    EditRemedyNames(f.data, &types, &names, nullptr);
    // An ASSERT, because the next line reads the first entry of the history.
    ASSERT_EQ(f.prompt.History().size(), 1u);
    EXPECT_EQ(f.prompt.History()[0].text, Msg(MsgId::EtChooseTypeFirst));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The refused call must leave both the list of names and its selection untouched.
    EXPECT_EQ(Items(names), QStringList{"Arnica"});
    EXPECT_EQ(names.currentText(), QStringLiteral("Arnica"));
}
