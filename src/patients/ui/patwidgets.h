#pragma once
// Small builders the pages of the patient window share.
#include <initializer_list>
#include <utility>

#include "toolkit/icons.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace galv {

enum class MsgId : int;

// A line edit; a typed double quote becomes a single quote unless quotes is false.
QLineEdit* MakeEdit(QWidget* parent, const char* name, bool quotes = true);
// A command button with its image, appended to a row of buttons.
QPushButton* AddButton(QWidget* page, QHBoxLayout* row, const char* name, TIcon icon);
// A flat image button with a hint.
QToolButton* MakeToolButton(QWidget* parent, const char* name, TIcon icon, MsgId hint);
QLabel* AddLabel(QWidget* parent, const char* name, QWidget* buddy);
// The edit takes only digits and backspace, at most maxDigits of them (a longer stored value shows whole).
void InstallDigitFilter(QLineEdit* edit, int maxDigits);
// Each caption from the message table; the button as narrow as its image and text need.
void SetButtonCaption(QPushButton* button, MsgId caption);
// The labels and group boxes under root, found by object name, take their captions.
void SetChildCaptions(QWidget* root, std::initializer_list<std::pair<const char*, MsgId>> captions);
void EnableAll(std::initializer_list<QWidget*> widgets, bool enabled);

}  // namespace galv
