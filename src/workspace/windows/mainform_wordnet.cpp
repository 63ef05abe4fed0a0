// The WordNet look-up from the search toolbar: the word from WordNetEdit in the case mode of the
// search buttons, shown in the term window made on first use.
#include <QLineEdit>

#include "storage/base/codepage.h"
#include "workspace/search/query.h"
#include "workspace/windows/mainform.h"
#include "workspace/windows/termform.h"

namespace galv {

void TMainForm::WordNetButtonClick() {
    if (!WordNetEdit || !ws_.FDictDatabase) return;
    const QString word = WordNetEdit->text().trimmed();
    const int mode = act("FirstUpperCaseButton")->isChecked() ? 1 : act("AllUpperCaseButton")->isChecked() ? 2 : 0;
    // The edit shows the capitalisation the mode asks for; the look-up keeps the word as typed.
    if (mode != 0) WordNetEdit->setText(cp1250::toUnicode(ApplyCaseMode(mode, cp1250::fromUnicode(WordNetEdit->text()))));
    if (!TermForm) TermForm = new TTermForm(ws_.FDictDatabase.get(), this);
    TermForm->FillTermTree(word, mode);
}

}  // namespace galv
