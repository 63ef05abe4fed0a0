#pragma once
// Text fields whose value the program keeps in code page 1250 (case files, galv.cfg, exchange files,
// and the texts of the repertory, the structures and the patient records, which live in memory in it)
// take only the characters it holds: the others are left out as they are typed, pasted or dropped,
// and a short note beside the field says so. So what a field shows is what is saved, and an emoji
// never comes back as "?". File and folder paths are the system's names and are never filtered.
class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace galv {

// A validator the field already has keeps judging what is left.
void AcceptCp1250Only(QLineEdit* edit);
// An editable combo box's text (its list holds what the program put there).
void AcceptCp1250Only(QComboBox* combo);
void AcceptCp1250Only(QTextEdit* edit);
void AcceptCp1250Only(QPlainTextEdit* edit);
// The in-place editors the view opens (renaming an item), each as it is made.
void AcceptCp1250OnlyInEditors(QAbstractItemView* view);

// The note beside field that characters were left out.
void ShowCharactersLeftOut(QWidget* field);

}  // namespace galv
