// The main window's way into the patient manager: Ctrl+P and the toolbar button, the password once per
// run, and the program's exit while a patient record is edited.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ground/messages/messages.h"
#include "patients/ui/loginform.h"
#include "patients/ui/diagnosispage.h"
#include "patients/ui/objectlist.h"
#include "patients/ui/patgrid.h"
#include "patients/ui/patientspage.h"
#include "patients/ui/patmanform.h"
#include "windows/mainform_fixture.h"

using namespace galv;
using namespace galvtest;

TEST_F(MainFormTest, CtrlPAsksForANewPasswordOnceAndShowsThePatientManager) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    auto form = MakeForm();
    ShowAndSettle(*form);
    auto* item = form->findChild<QAction*>("PatientManagementMenuItem");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    auto* button = form->findChild<QAction*>("PatientManagementButton");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());

    // The empty patient file has no password yet: a note, then the new-password layout.
    int dialogs = 0;
    auto* timer = new QTimer(form.get());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TGalvLoginForm*>(QApplication::activeModalWidget());
        if (!d) return;
        ++dialogs;
        EXPECT_EQ(d->Layout(), TLoginLayout::NewPassword);
        EXPECT_FALSE(d->ZmenitHesloButton->isEnabled());
        d->Heslo1Edit->setText(QStringLiteral("pes"));
        d->Heslo2Edit->setText(QStringLiteral("PES"));
        d->PrihlasitButtonClick();
    });
    timer->start();
    item->trigger();
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(form->PatManForm->isVisible());
    EXPECT_FALSE(form->PatManForm->AccessPending);
    ASSERT_GE(prompt.History().size(), 2u);
    EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::PmNoPasswordYet));
    form->PatManForm->hide();
    button->trigger();
    EXPECT_EQ(dialogs, 1) << "later requests show the window at once";
    EXPECT_TRUE(form->PatManForm->isVisible());
    timer->stop();

    // Exit while a person is edited: the patient question comes first, Cancel keeps the program.
    form->PatManForm->Patients().NewButtonClick();
    form->PatManForm->Patients().SurnameEdit->setText(QStringLiteral("Nováková"));
    prompt.Clear();
    prompt.Answer(TPromptAnswer::Cancel);
    EXPECT_FALSE(form->close());
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, Msg(MsgId::PmAskSaveEdits));
    EXPECT_TRUE(form->PatManForm->Patients().PersonEditMode);
    prompt.Answer(TPromptAnswer::Yes);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->PatManForm->Patients().PersonEditMode);
    EXPECT_EQ(form->PatManForm->Patients().SurnameEdit->text(), QStringLiteral("Nováková")) << "saved, not lost";
}
