// Text from users in the patient windows: every field whose value the patient file keeps in code page
// 1250 leaves out, as it is typed or pasted, what the code page cannot hold (with a note beside the
// field), and the file holds exactly what the field showed; names and notes are shown as typed.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <functional>

#include "patients/richtext/rtfdocument.h"
#include "patients/ui/edittypeform.h"
#include "patients/ui/loginform.h"
#include "patients/ui/objectlist.h"
#include "patients/ui/patwindow_fixture.h"
#include "patients/ui/richeditbar.h"
#include "patients/ui/saveobjectform.h"
#include "storage/base/codepage.h"
#include "storage/db/sqlitedb.h"
#include "windows/user_text.h"
#include "patients/ui/exportdataform.h"
#include "patients/ui/searchpmsform.h"

using namespace galv;
using namespace galvtest;

namespace {

// A field's text as the user sees it.
QString TextOf(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
    if (auto* rich = qobject_cast<QTextEdit*>(field)) return rich->toPlainText();
    if (auto* box = qobject_cast<QComboBox*>(field)) return box->currentText();
    return {};
}

// Replaces what the field holds with the input, typed as one key press or pasted, as a user would.
// True when the note about left-out characters came up.
bool Feed(QWidget* field, const TNameInput& input, bool paste) {
    HideToolTip();
    // Clicked into and its text selected with the keyboard (an editable combo box holds the focus for
    // its edit).
    ClickAndSelectAll(field);
    if (paste)
        Paste(field, input.typed);
    else
        Type(field, input.typed);
    Drain();
    return LeftOutNoteShown();
}

// The text of stored RTF, and whether the RTF needed characters outside code page 1250 for it.
struct TStoredRtf {
    QString text;
    bool unicode = false;
};
TStoredRtf ReadRtf(const std::string& rtf) {
    QTextDocument doc;
    LoadRtf(doc, rtf);
    // An RTF "\uN" names a character by its Unicode number: one the code page lacks.
    static const QRegularExpression unicodeEscape(QStringLiteral("\\\\u-?[0-9]"));
    return {doc.toPlainText(), QString::fromLatin1(rtf.data(), qsizetype(rtf.size())).contains(unicodeEscape)};
}

// One column of one row, read from the file's bytes (code page 1250).
QString Stored(TPatData& data, const QString& sql) {
    QString out;
    data.Query(sql, [&](TDISqlite3UniDirQuery& q) {
        const std::string s = q.AsString(0);
        out = cp1250::toUnicode(s);
    });
    return out;
}

struct TStoredField {
    const char* name;
    QWidget* field;
    std::function<QString()> stored;  // what the file holds after the save
};

class PatUserTextTest : public PatWindowTest {
protected:
    // Each input, typed and pasted, into every field; the save then stores what the fields showed.
    void FeedAndSave(const std::function<void()>& begin, const std::function<std::vector<TStoredField>()>& fields,
                     QPushButton* save) {
        for (const TNameInput& input : NameInputs()) {
            for (bool paste : {false, true}) {
                SCOPED_TRACE(std::string(input.what) + (paste ? ", pasted" : ", typed"));
                begin();
                const std::vector<TStoredField> list = fields();
                for (const TStoredField& f : list) {
                    SCOPED_TRACE(f.name);
                    EXPECT_EQ(Feed(f.field, input, paste), input.noted);
                    EXPECT_EQ(TextOf(f.field), input.kept);
                }
                QTest::mouseClick(save, Qt::LeftButton);
                Drain();
                for (const TStoredField& f : fields()) EXPECT_EQ(f.stored(), input.kept) << f.name;
                EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
            }
        }
    }
};
}  // namespace

TEST_F(PatUserTextTest, PersonFieldsStoreWhatTheyShow) {
    Shown();
    TPatientsPage& p = form->Patients();
    auto person = [this](const char* column) {
        return [this, column] {
            return Stored(form->PatData(), QStringLiteral("SELECT %1 FROM Person WHERE PersID = %2")
                                               .arg(QLatin1String(column))
                                               .arg(form->SelectedPersonId()));
        };
    };
    FeedAndSave([&] { QTest::mouseClick(p.NewButton, Qt::LeftButton); },
                [&]() -> std::vector<TStoredField> {
                    return {{"surname", p.SurnameEdit, person("Surname")},
                            {"name", p.NameEdit, person("Name")},
                            {"title", p.TitleCombo, person("TitleFront")},
                            {"street", p.UlicaTrvEdit, person("CustomFld1")},
                            {"city", p.MestoTrvEdit, person("City")},
                            {"comment", p.CommentEdit, person("Comment")},
                            {"place of birth", p.PlaceOfBirthEdit, person("AstroPlaceBirthName")}};
                },
                p.SaveButton);
    // The grid and the caption show the name as it was typed.
    EXPECT_EQ(Column(p.PatientGrid, 1).value(SelectedRow(p.PatientGrid)), NameInputs().back().kept);
}

TEST_F(PatUserTextTest, DiagnosisAndTreatmentFieldsStoreWhatTheyShow) {
    Shown();
    ClickPerson(QString::fromUtf8("Kováčová"));
    ASSERT_TRUE(form->SwitchTab(DiagnosisTab));
    TDiagnosisPage& d = form->Diagnoses();
    auto stateText = [this] {
        std::string rtf;
        form->PatData().GetStateRtf(QString::number(form->SelectedStateId()), rtf);
        const TStoredRtf r = ReadRtf(rtf);
        return r.unicode ? QStringLiteral("(characters outside code page 1250 in the RTF)") : r.text;
    };
    FeedAndSave([&] { QTest::mouseClick(d.NewStateButton, Qt::LeftButton); },
                [&]() -> std::vector<TStoredField> {
                    return {{"description", d.StateDescriptionEdit,
                             [this] {
                                 return Stored(form->PatData(), QStringLiteral("SELECT StateComment FROM States WHERE StateId = %1")
                                                                    .arg(form->SelectedStateId()));
                             }},
                            {"diagnosis text", d.StateRichEdit, stateText}};
                },
                d.SaveStateButton);

    ASSERT_TRUE(form->SwitchTab(TreatmentTab));
    TTreatmentPage& t = form->Treatments();
    auto treatment = [this, &t](const char* sql) {
        return [this, &t, sql] {
            return Stored(form->PatData(), QString::fromLatin1(sql).arg(t.GetSelectedTreatmentId()));
        };
    };
    FeedAndSave([&] { QTest::mouseClick(t.NewTreatment, Qt::LeftButton); },
                [&]() -> std::vector<TStoredField> {
                    return {{"potency", t.PotenciaEdit, treatment("SELECT Potency FROM TreatmentRemedy WHERE TreatResId = %1")},
                            {"potency type", t.TypPotencieComboBox,
                             treatment("SELECT PotencyType FROM TreatmentRemedy WHERE TreatResId = %1")},
                            {"dosage", t.DavkovanieEdit,
                             treatment("SELECT ResKeywords FROM TreatmentResources WHERE TreatResId = %1")},
                            {"treatment notes", t.TreatmentRichEdit, [this, &t] {
                                 const TStoredRtf r = ReadRtf(form->PatData().ShowTreatment(t.GetSelectedTreatmentId()).Rtf);
                                 return r.unicode ? QStringLiteral("(characters outside code page 1250 in the RTF)") : r.text;
                             }}};
                },
                t.SaveTreatmentButton);
}

// The dialogs of the patient window keep only what the code page holds; the file and folder names
// of the export and of an object are the system's and are left alone.
TEST_F(PatUserTextTest, DialogFieldsKeepOnlyWhatCodePage1250Holds) {
    Shown();
    TSaveObjectForm saveObject(form.get());
    TEditTypeForm editType(form->PatData(), form.get());
    TGalvLoginForm login(&form->PatData(), form.get());
    TExportDataForm exportForm(form.get());
    TSearchPMSForm search(form.get());
    TFindTextDialog find(form.get());
    exportForm.PasswordCheckbox->setChecked(true);
    const std::vector<std::pair<const char*, QLineEdit*>> fields = {
        {"object comment", saveObject.CommentEdit}, {"object keywords", saveObject.KeyWordsEdit},
        {"remedy type", editType.TypLiekuEdit},     {"access password", login.Heslo1Edit},
        {"export password", exportForm.Heslo1Edit}, {"export password check", exportForm.Heslo2Edit},
        {"patient search", search.SearchEdit},      {"find in a text", find.FindEdit},
    };
    for (const auto& [name, edit] : fields) {
        edit->window()->show();
        for (const TNameInput& input : NameInputs()) {
            for (bool paste : {false, true}) {
                SCOPED_TRACE(std::string(name) + ": " + input.what + (paste ? ", pasted" : ", typed"));
                EXPECT_EQ(Feed(edit, input, paste), input.noted);
                EXPECT_EQ(edit->text(), input.kept);
            }
        }
        edit->window()->hide();
    }
    EXPECT_FALSE(saveObject.FileNameEdit->validator()) << "a file name is the system's";
}

// Names and notes that look like markup show as typed: the export's and the search's status lines,
// and an object's comment as the tooltip of the object list.
TEST_F(PatUserTextTest, NamesAndNotesShowAsTyped) {
    Shown();
    const QString markup = QString::fromUtf8("<b>Nováková</b> & <i>kontrola</i>");
    TExportDataForm exportForm(form.get());
    TSearchPMSForm search(form.get());
    for (QLabel* label : {exportForm.Label3, search.Label2}) {
        label->setText(markup);
        EXPECT_EQ(ShownText(label), markup) << label->objectName().toStdString();
    }

    ClickPerson(QString::fromUtf8("Kováčová"));
    ASSERT_TRUE(form->SwitchTab(DiagnosisTab));
    TDiagnosisPage& d = form->Diagnoses();
    bool found = false;
    for (int row = 0; row < d.StatesGrid->Model()->rowCount() && !found; ++row) {
        ClickRow(d.StatesGrid, row);
        TObjectList* list = d.ObjectTree;
        if (list->Nodes().empty()) continue;
        found = true;
        // The comment as the user gave it, markup included, is what the list's tooltip shows.
        list->Nodes().front().Comment = markup;
        list->Refill();
        ASSERT_GT(list->topLevelItemCount(), 0);
        EXPECT_EQ(ShownToolTip(list->topLevelItem(0)->toolTip(0)), markup);
    }
    EXPECT_TRUE(found) << "the demo has a diagnosis with objects";
}
