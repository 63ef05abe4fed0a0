#pragma once
// The treatment tab's two list editors: the remedy types and the remedy names of the selected type.
// After the editor closes, the lists are refilled and the entry selected before is selected again
// under its current text (also when the editor failed).
class QComboBox;
class QWidget;

namespace galv {

class TPatData;

void EditRemedyTypes(TPatData& data, QComboBox* typeCombo, QWidget* parent);
// Without a selected remedy type: the message, no editor.
void EditRemedyNames(TPatData& data, QComboBox* typeCombo, QComboBox* nameCombo, QWidget* parent);

}  // namespace galv
