#pragma once
// The formatting toolbar of a rich text in the patient window (the diagnosis text and the treatment
// notes have one each), and the find-only dialog the window shares among its texts.
#include <QDialog>
#include <QTextCharFormat>
#include <QToolBar>
#include <string>

#include "patients/core/patrecords.h"

class QFontComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;

namespace galv {

class TRichEditBar : public QToolBar {
    Q_OBJECT
public:
    // Object names of the toolbar's controls; a null cut, copy or paste name leaves that button out.
    struct TNames {
        const char *Bar, *Cut, *Copy, *Paste, *Save, *Print, *Undo, *Find, *FontName, *FontSize, *Bold, *Italic,
            *Underline, *Font, *Left, *Center, *Right, *Bullets;
    };
    static const TNames DiagnosisNames;
    static const TNames TreatmentNames;

    TRichEditBar(QTextEdit* edit, const TNames& names, QWidget* parent);

    QTextEdit* Edit;
    QAction *CutButton = nullptr, *CopyButton = nullptr, *PasteButton = nullptr;
    QAction *SaveButton, *PrintButton, *UndoButton, *FindButton, *BoldButton, *ItalicButton, *UnderlineButton,
        *FontButton, *LeftAlign, *CenterAlign, *RightAlign, *BulletsButton;
    QFontComboBox* FontName;
    QSpinBox* FontSize;
    // Set while the toolbar follows the selection: the formatting handlers then do nothing.
    bool Updating = false;

    void SetCaptions();
    // Formatting, undo and the clipboard only while the tab edits; keys too.
    void SetEditMode(bool on);
    bool EditMode() const { return FEditMode; }
    // Save, print and find only when there is text.
    void UpdateTextCommands();
    // The toolbar shows the attributes at the selection.
    void SelectionChange();
    // The attributes of the selection, or those new typing gets when nothing is selected.
    QTextCharFormat CurrentAttributes() const;

    void FontNameChange();
    void FontSizeChange();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void FontButtonClick();
    void AlignClick(Qt::Alignment alignment);
    void BulletsButtonClick();
    void UndoButtonClick();
    // The save dialog (asking before replacing a file), then the text as RTF.
    void SaveTextToFileButtonClick();

    // Shows a stored text and keeps its bytes: EditedText gives them back unless the user changed the
    // text (a damaged text is never rewritten by a save of other fields). Undo never brings back the
    // text shown before.
    void ShowRtf(const std::string& rtf);
    TRichText EditedText() const;

signals:
    void FindRequested();
    void PrintRequested();
    void Entered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void merge(const QTextCharFormat& format);
    bool FEditMode = false;
    std::string FShownRtf;
    bool FEdited = false, FLoading = false;
};

// Find only: no case, whole-word or direction options.
class TFindTextDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindTextDialog(QWidget* parent);
    QLineEdit* FindEdit;
    QPushButton* FindNextButton;
    QPushButton* CancelButton;
    QString FindText() const;

signals:
    void FindNext();
};

// Selects the first case-insensitive occurrence of what at or after from; the position after the
// hit's start, or -1 when there is no further hit.
int FindInText(QTextEdit* edit, const QString& what, int from);

}  // namespace galv
