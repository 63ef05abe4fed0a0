// The keys of the patient records as a keyboard delivers them: Enter in a person's edit goes on to the
// diagnoses; Esc leaves the object dialog, the question about the repertorization, the list editor and
// the access dialog without taking anything.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "../patdata_fixture.h"
#include "gui_keys.h"
#include "modal_watch.h"
#include "patients/ui/edittypeform.h"
#include "patients/ui/patwindow_fixture.h"
#include "patients/ui/loginform.h"
#include "patients/ui/saveobjectform.h"
#include "patients/ui/saverepform.h"
#include "windows/qt_testapp.h"

using namespace galv;

namespace {

// Runs the dialog; once it is up: a click into the control and a few letters (none for a dialog of
// buttons, whose own focus stays), then Esc.
void EscapeFrom(QDialog& dialog, QWidget* control) {
    bool shown = false;
    const galvtest::TModalWatch watch([&](QWidget* m) {
        if (m != &dialog) return galvtest::CloseUnexpectedModal(m);
        shown = true;
        if (control) {
            galvtest::ClickInto(control);
            if (qobject_cast<QLineEdit*>(control)) galvtest::TypeKeys(control, QStringLiteral("ab"));
            galvtest::KeyClick(control, Qt::Key_Escape);
        } else {
            galvtest::Shortcut(&dialog, Qt::Key_Escape);
        }
        if (dialog.isVisible()) {
            ADD_FAILURE() << "Esc left " << dialog.metaObject()->className() << " open";
            dialog.reject();
        }
    });
    dialog.exec();
    EXPECT_TRUE(shown) << dialog.metaObject()->className() << " did not show";
}

TEST(PatientDialogKeys, EscLeavesWithoutTakingAnything) {
    galvtest::App();
    galvtest::PatFixture f;
    {
        TSaveObjectForm form;
        EscapeFrom(form, form.KeyWordsEdit);
        EXPECT_EQ(form.result(), QDialog::Rejected) << "object dialog";
    }
    {
        TSaveRepertorizationForm form;
        EscapeFrom(form, nullptr);
        EXPECT_EQ(form.Answer, TSaveRepertorizationForm::AnswerCancel) << "question";
    }
    {
        TEditTypeForm form(f.data);
        form.FillGrid();
        EscapeFrom(form, form.TypLiekovGrid);
        EXPECT_EQ(f.data.LoadTreatmentTypes().size(), 2) << "list editor: nothing added";
    }
    {
        TGalvLoginForm form(&f.data);
        EscapeFrom(form, form.Heslo1Edit);
        EXPECT_FALSE(form.Accepted) << "access dialog";
    }
}

// "Diagnóza" is the patients tab's default button: Enter in a person's edit runs it.
class PatientKeys : public galvtest::PatWindowTest {};

TEST_F(PatientKeys, EnterInAPersonEditGoesToTheDiagnoses) {
    Shown();
    ClickPerson(QString::fromUtf8("Kováčová"));
    for (QLineEdit* e : {form->Patients().NameEdit, form->Patients().SurnameEdit, form->Patients().TimeZoneEdit}) {
        SCOPED_TRACE(e->objectName().toStdString());
        ASSERT_TRUE(form->SwitchTab(galv::PatientsTab));
        galvtest::ClickInto(e);
        galvtest::KeyClick(e, Qt::Key_Return);
        EXPECT_EQ(form->ActiveTab(), galv::DiagnosisTab);
    }
}

}  // namespace
