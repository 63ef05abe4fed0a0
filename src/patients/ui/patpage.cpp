#include "patients/ui/patpage.h"

#include <QPushButton>

namespace galv {

TPatPage::TPatPage(IPatWindow& window, const char* name, QWidget* parent) : QWidget(parent), FWindow(window) {
    setObjectName(QString::fromLatin1(name));
}

namespace {
void press(QPushButton* button) {
    if (!button) return;
    if (button->isVisible()) button->setFocus();
    button->click();
}
}  // namespace

bool TPatPage::GuardSave() {
    press(SaveCommand());
    return !Editing();
}

void TPatPage::GuardCancel() { press(CancelCommand()); }

}  // namespace galv
