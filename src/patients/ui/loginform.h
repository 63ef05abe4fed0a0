#pragma once
// The access password of the patient file: log-in before the patient window is first shown, setting
// the first password, changing it, and the plain prompt for an exchange file's password.
#include <QDialog>

class QLabel;
class QComboBox;
class QLineEdit;
class QCheckBox;
class QPushButton;

namespace galv {

class TPatData;

enum class TLoginLayout { LogIn, NewPassword, ImportPrompt };

class TGalvLoginForm : public QDialog {
    Q_OBJECT
public:
    TGalvLoginForm(TPatData* data, QWidget* parent = nullptr);

    // Sets the captions and sizes of one layout; both edits start masked.
    void SetLayout(TLoginLayout layout);
    TLoginLayout Layout() const { return FLayout; }

    bool Accepted = false;
    bool ImportPrompt = false;

    QLabel* Label1;
    QLineEdit* Heslo1Edit;
    QLabel* Label2;
    QLineEdit* Heslo2Edit;
    QCheckBox* UkazatHesloButton;
    QPushButton* PrihlasitButton;
    QPushButton* ZmenitHesloButton;

    void PrihlasitButtonClick();
    void ZmenitHesloButtonClick();
    void UkazatHesloButtonClick();

private:
    // The stored password, false when none is stored.
    bool storedPassword(QString& password) const;
    void placeCheckBox(int top);

    TPatData* FData;
    TLoginLayout FLayout = TLoginLayout::LogIn;
};

// Lets the user in as the main window's entry does: the new-password layout (cancel disabled) after a
// note when no password is stored, the log-in layout when a non-empty one is; true when let in.
bool AskPatientAccess(TPatData& data, QWidget* parent);

// The password of an enciphered exchange file, asked in the import-prompt layout; false when the
// user cancelled. Nothing is compared: a wrong password shows when the file is deciphered.
bool AskImportPassword(QWidget* owner, QString& password);

// A typed double quote becomes a single quote in every edit of the patient windows.
void InstallQuoteFilter(QLineEdit* edit);
void InstallQuoteFilter(QComboBox* box);

}  // namespace galv
