/*
 * Turns a page's guard answers into clicks on its own Save and Cancel buttons, and routes its text
 * toolbar's signals to the window.
 */
#include "patients/ui/patpage.h"

#include <QPushButton>
#include <QTextEdit>

#include "patients/richtext/rtfdocument.h"
#include "patients/ui/matchmarks.h"
#include "patients/ui/richeditbar.h"

namespace galv {

TPatPage::TPatPage(IPatWindow& window, const char* name, QWidget* parent) : QWidget(parent), FWindow(window) {
    setObjectName(QString::fromLatin1(name));
}

namespace {
// Focus moves before the click, so a field being edited loses it before the button's handler runs.
void press(QPushButton* button) {
    if (!button) return;
    if (button->isVisible()) button->setFocus();
    button->click();
}
}  // namespace

// Editing() is read after the click: a disabled or absent Save button leaves an edit open, giving
// false.
bool TPatPage::GuardSave() {
    press(SaveCommand());
    return !Editing();
}

void TPatPage::GuardCancel() { press(CancelCommand()); }

// The lambda keeps the raw text pointer, so text must outlive bar's signals.
void TPatPage::wireTextBar(TRichEditBar* bar, QTextEdit* text) {
    connect(bar, &TRichEditBar::FindRequested, this, [this] { FWindow.FindTextButtonClick(); });
    connect(bar, &TRichEditBar::Entered, this, [this, text] { FWindow.Marks().ClearMark(text); });
    connect(bar, &TRichEditBar::PrintRequested, this, &TPatPage::PrintRequested);
}

std::string TPatPage::TextRtf() const {
    const QTextEdit* text = FindTarget();
    return text ? SaveRtf(*text->document()) : std::string();
}

}  // namespace galv
