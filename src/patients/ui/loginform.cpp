/*
 * Runs one password dialog in three layouts: logging in, setting a new password and asking for the
 * password of an import. SetLayout arranges the shared widgets and records the layout, and the two
 * button handlers choose their action by it. AskPatientAccess and AskImportPassword create the
 * dialog, run it and read the member Accepted, which the handlers set just before accept().
 * InstallQuoteFilter serves edits and combo boxes independently of the dialog.
 */
#include "patients/ui/loginform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/windowplace.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {
// Turns a typed '"' into '\'' (pasted text is left as the user chose it).
class TQuoteFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->text() != QStringLiteral("\"")) return false;
        // An editable combo box takes the keys for its edit (which never has the focus itself).
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // lineEdit() is null for a combo box that is not editable; the key is then swallowed and
        // nothing is inserted.
        if (auto* box = qobject_cast<QComboBox*>(watched)) edit = box->lineEdit();
        if (edit && !edit->isReadOnly()) edit->insert(QStringLiteral("'"));
        // Returning true stops the original key, so the edit gets the apostrophe alone and not
        // both characters.
        return true;
    }
};
}  // namespace

// The filter is a child of the widget it watches and is deleted together with it.
void InstallQuoteFilter(QLineEdit* edit) { edit->installEventFilter(new TQuoteFilter(edit)); }
void InstallQuoteFilter(QComboBox* box) { box->installEventFilter(new TQuoteFilter(box)); }

TGalvLoginForm::TGalvLoginForm(TPatData* data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), FData(data) {
    setObjectName(QStringLiteral("GalvLoginForm"));
    setWindowTitle(Msg(MsgId::LoginCaption));
    setFixedWidth(300);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 284, 16);
    Heslo1Edit = new QLineEdit(this);
    Heslo1Edit->setObjectName(QStringLiteral("Heslo1Edit"));
    Heslo1Edit->setGeometry(8, 26, 180, 22);
    InstallQuoteFilter(Heslo1Edit);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 54, 284, 16);
    Heslo2Edit = new QLineEdit(this);
    Heslo2Edit->setObjectName(QStringLiteral("Heslo2Edit"));
    // The password is kept in code page 1250.
    AcceptCp1250Only(Heslo1Edit);
    AcceptCp1250Only(Heslo2Edit);
    Heslo2Edit->setGeometry(8, 72, 180, 22);
    UkazatHesloButton = new QCheckBox(this);
    UkazatHesloButton->setObjectName(QStringLiteral("UkazatHesloButton"));
    PrihlasitButton = new QPushButton(this);
    PrihlasitButton->setObjectName(QStringLiteral("PrihlasitButton"));
    PrihlasitButton->setDefault(true);
    PrihlasitButton->setGeometry(196, 25, 96, 24);
    ZmenitHesloButton = new QPushButton(this);
    ZmenitHesloButton->setObjectName(QStringLiteral("ZmenitHesloButton"));
    ZmenitHesloButton->setGeometry(196, 55, 96, 24);
    connect(PrihlasitButton, &QPushButton::clicked, this, &TGalvLoginForm::PrihlasitButtonClick);
    connect(ZmenitHesloButton, &QPushButton::clicked, this, &TGalvLoginForm::ZmenitHesloButtonClick);
    connect(UkazatHesloButton, &QCheckBox::clicked, this, &TGalvLoginForm::UkazatHesloButtonClick);
    // Has to come last: it places the check box, sets the texts and touches every widget created
    // above.
    SetLayout(TLoginLayout::LogIn);
}

void TGalvLoginForm::placeCheckBox(int top) { UkazatHesloButton->setGeometry(8, top, 284, 20); }

void TGalvLoginForm::SetLayout(TLoginLayout layout) {
    FLayout = layout;
    ImportPrompt = layout == TLoginLayout::ImportPrompt;
    UkazatHesloButton->setText(Msg(MsgId::LoginShowPassword));
    const bool two = layout == TLoginLayout::NewPassword;
    Label1->setText(Msg(two ? MsgId::LoginNewPassword : MsgId::LoginPassword));
    Label2->setText(Msg(MsgId::LoginConfirm));
    Label2->setVisible(two);
    Heslo2Edit->setVisible(two);
    switch (layout) {
        case TLoginLayout::LogIn:
            PrihlasitButton->setText(Msg(MsgId::LoginLogIn));
            ZmenitHesloButton->setText(Msg(MsgId::LoginChange));
            ZmenitHesloButton->setVisible(true);
            ZmenitHesloButton->setEnabled(true);
            break;
        case TLoginLayout::NewPassword:
            PrihlasitButton->setText(Msg(MsgId::LoginOk));
            ZmenitHesloButton->setText(Msg(MsgId::LoginCancel));
            ZmenitHesloButton->setVisible(true);
            // Disabled by default here; ZmenitHesloButtonClick enables it again when the user came
            // from the login layout. When the dialog opens directly in this layout it stays
            // disabled.
            ZmenitHesloButton->setEnabled(false);
            break;
        case TLoginLayout::ImportPrompt:
            PrihlasitButton->setText(Msg(MsgId::LoginOk));
            ZmenitHesloButton->setVisible(false);
            ZmenitHesloButton->setEnabled(false);
            break;
    }
    if (two) {
        // Beside the second edit and below its label, whose text is wider than the edit column.
        ZmenitHesloButton->move(ZmenitHesloButton->x(), Heslo2Edit->y() - 1);
        placeCheckBox(106);
        setFixedHeight(163);
    } else {
        ZmenitHesloButton->move(ZmenitHesloButton->x(), 55);
        // QRect::bottom() is the last row inside the rectangle: 26 + 22 - 1 = 47. Adding 1 gives
        // the first free row and 5 the gap, so the box starts at 53.
        placeCheckBox(Heslo1Edit->geometry().bottom() + 1 + 5);
        setFixedHeight(100);
    }
    // The box stays as the user left it (a switch to the new-password layout keeps it); both edits follow it.
    UkazatHesloButtonClick();
}

void TGalvLoginForm::UkazatHesloButtonClick() {
    const auto mode = UkazatHesloButton->isChecked() ? QLineEdit::Normal : QLineEdit::Password;
    Heslo1Edit->setEchoMode(mode);
    Heslo2Edit->setEchoMode(mode);
}

// False covers both a dialog without patient data and data that holds no password.
bool TGalvLoginForm::storedPassword(QString& password) const { return FData && FData->GetPassword(password); }

void TGalvLoginForm::PrihlasitButtonClick() {
    // Nothing is compared for an import: AskImportPassword passes the typed text on to its caller.
    if (ImportPrompt) {
        Accepted = true;
        accept();
        return;
    }
    if (FLayout != TLoginLayout::NewPassword) {
        QString stored;
        if (!storedPassword(stored) || stored.toUpper() == Heslo1Edit->text().toUpper()) {
            Accepted = true;
            accept();
        } else {
            // The dialog stays open after the message, so the user can try again.
            Prompt().Error(Msg(MsgId::LoginWrong));
        }
        return;
    }
    if (Heslo1Edit->text().toUpper() != Heslo2Edit->text().toUpper()) {
        Prompt().Error(Msg(MsgId::LoginMismatch));
        return;
    }
    {
        // The inner block ends the wait cursor before the message below appears. FData must not be
        // null here; the import dialog, which is made without data, has already returned above.
        TWaitCursor wait;
        FData->SetPassword(Heslo1Edit->text());
    }
    Prompt().Information(Msg(MsgId::LoginChanged));
    Accepted = true;
    accept();
}

void TGalvLoginForm::ZmenitHesloButtonClick() {
    // In this layout the same button is the cancel button, so it closes the dialog before anything
    // is stored.
    if (FLayout == TLoginLayout::NewPassword) {
        reject();
        return;
    }
    QString stored;
    // The first edit must hold the current password before the layout changes; when none is stored
    // there is nothing to compare.
    if (storedPassword(stored) && stored.toUpper() != Heslo1Edit->text().toUpper()) {
        Prompt().Error(Msg(MsgId::LoginWrongBeforeChange));
        return;
    }
    SetLayout(TLoginLayout::NewPassword);
    // Must follow SetLayout, which has just disabled the button.
    ZmenitHesloButton->setEnabled(true);
    // The edit held the old password and now takes the new one.
    Heslo1Edit->clear();
    Heslo1Edit->setFocus();
}

bool AskImportPassword(QWidget* owner, QString& password) {
    TGalvLoginForm dialog(nullptr, owner);
    dialog.SetLayout(TLoginLayout::ImportPrompt);
    dialog.exec();
    if (!dialog.Accepted) return false;
    // The caller's string is written only on acceptance; after a cancel it keeps its value.
    password = dialog.Heslo1Edit->text();
    return true;
}

bool AskPatientAccess(TPatData& data, QWidget* parent) {
    QString stored;
    const bool has = data.GetPassword(stored);
    // A stored but empty password needs no dialog at all, whereas a missing one leads to the
    // new-password layout below.
    if (has && stored.isEmpty()) return true;
    TGalvLoginForm dialog(&data, parent);
    if (!has) {
        Prompt().Information(Msg(MsgId::PmNoPasswordYet));
        dialog.SetLayout(TLoginLayout::NewPassword);
    }
    // Placed before it is made, so that its frame, not its client area, stands centred on the owner;
    // at the height of the layout it shows (the new-password one is taller).
    CentreOn(&dialog, parent);
    dialog.exec();
    // This is the form's own member, not the QDialog::Accepted constant that it hides.
    return dialog.Accepted;
}

}  // namespace galv
