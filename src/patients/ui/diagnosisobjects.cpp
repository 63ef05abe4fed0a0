/*
 * Works on the in-memory object entries of a diagnosis: it creates them from a file or the current
 * repertorization, changes them through a dialog, exports them and opens them. An entry's
 * StateResId decides the path: -1 means not stored yet, so its content comes from FileName, while
 * another value names the stored object. SaveMode goes with it, 0 for a copy kept in the database
 * and 2 for a link to the file. The menu classes at the end build their actions and enable them to
 * suit the selection and edit mode.
 */
#include "patients/ui/diagnosisobjects.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/ui/objectviewers.h"
#include "patients/ui/saveobjectform.h"
#include "toolkit/icons.h"
#include "toolkit/prompt.h"

namespace galv {

// FromFileName expects a file name, so the extension gets a dummy base: ".jpg" is asked as
// "x.jpg".
int ExtToFormatId(const QString& ext) { return patformat::FromFileName(QStringLiteral("x") + ext); }

QString FormatIdToExt(int formatId) { return patformat::Extension(formatId); }

int ObjectImageIndex(int formatId) {
    switch (formatId) {
        case patformat::Text: return 0;
        case patformat::Rtf: return 1;
        case patformat::Bitmap:
        case patformat::Jpeg:
        case patformat::Gif: return 2;
        case patformat::Wave:
        case patformat::Mp3:
        case patformat::Aiff:
        case patformat::Ogg: return 3;
        case patformat::Case: return 4;
        case patformat::Video: return 5;
        default: return -1;
    }
}

// The values fill Delete, Edit and SaveToFile in that order. Exporting changes nothing in the
// diagnosis, so it is offered outside edit mode too.
TObjectButtons UpdateObjectButtons(bool listEmpty, bool editMode) {
    if (listEmpty) return {};
    return {editMode, editMode, true};
}

// The form may be reused between calls, so texts and disabled controls left by an earlier use are
// reset first. The list is touched only after both the chooser and the dialog were confirmed.
bool AddObject(TSaveObjectForm& form, std::vector<TObjectNodeRec>& list) {
    form.FileNameEdit->clear();
    form.CommentEdit->clear();
    form.KeyWordsEdit->clear();
    form.FileNameEdit->setEnabled(true);
    form.FileButton->setEnabled(true);
    form.NewEntry = true;
    // Changing properties switches the large-file question off; adding asks it again.
    form.SizeCheck = true;
    if (form.ChooseFile().isEmpty()) return false;
    if (!form.Execute()) return false;
    TObjectNodeRec e;
    e.FileName = form.FileNameEdit->text();
    e.Comment = form.CommentEdit->text();
    e.Description = form.KeyWordsEdit->text();
    e.FormatId = patformat::FromFileName(e.FileName);
    e.StateResId = -1;
    e.SaveMode = form.SaveMode();
    list.push_back(e);
    return true;
}

// Presets the shared dialog from the entry and copies the values back only on OK; a cancelled
// dialog leaves the entry as it was.
bool EditObjectProperties(TSaveObjectForm& form, TObjectNodeRec& entry) {
    const bool stored = entry.StateResId != -1;
    form.SetSaveMode(entry.SaveMode);
    // An object kept in the database has no path to show, so the field carries a notice instead
    // and is locked.
    if (stored && entry.SaveMode == 0) {
        form.FileNameEdit->setText(Msg(MsgId::SoStoredInDatabase));
        form.FileNameEdit->setEnabled(false);
        form.FileButton->setEnabled(false);
    } else {
        form.FileNameEdit->setText(entry.FileName);
        form.FileNameEdit->setEnabled(true);
        form.FileButton->setEnabled(true);
    }
    form.CommentEdit->setText(entry.Comment);
    form.KeyWordsEdit->setText(entry.Description);
    form.SizeCheck = false;
    form.NewEntry = !stored;
    const bool ok = form.Execute();
    // Unlocked before the result is looked at, so a cancelled dialog doesn't leave the controls
    // disabled for its next use.
    form.FileNameEdit->setEnabled(true);
    form.FileButton->setEnabled(true);
    if (!ok) return false;
    const QString file = form.FileNameEdit->text();
    // An untouched database entry still has the notice in the field; that names no existing file,
    // so the entry keeps its id. For a linked one, "C:\A.jpg" against "c:\a.jpg" counts as the
    // same file. When a new file is taken, the -1 makes the store treat the entry as a new object.
    if (stored && (entry.SaveMode == 0 || file.toUpper() != entry.FileName.toUpper()) && QFileInfo(file).isFile()) {
        entry.StateResId = -1;
        entry.FileName = file;
        entry.FormatId = patformat::FromFileName(file);
        entry.SaveMode = form.SaveMode();
    }
    // Tests the value from before the dialog, so an entry that was just turned into a new object
    // doesn't pass through here as well.
    if (!stored) {
        entry.FileName = file;
        entry.FormatId = patformat::FromFileName(file);
        entry.SaveMode = form.SaveMode();
    }
    entry.Comment = form.CommentEdit->text();
    entry.Description = form.KeyWordsEdit->text();
    return true;
}

bool SaveObjectEntryToFile(TPatData& data, const TObjectNodeRec& entry,
                           const std::function<QString(const QString& filter, const QString& suffix)>& askFile) {
    // For ".jpg" the caller gets the filter " (*.jpg)" and the suffix "jpg"; a format without an
    // extension gets " (*.*)" and an empty suffix.
    const QString ext = FormatIdToExt(entry.FormatId);
    const QString suffix = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
    const QString filter = QStringLiteral(" (*%1)").arg(ext.isEmpty() ? QStringLiteral(".*") : ext);
    QString target = askFile ? askFile(filter, suffix) : QString();
    if (target.isEmpty()) return false;
    // "photo" becomes "photo.jpg", while "photo.png" stays as typed. This comes before the
    // overwrite question, so that the question concerns the name really written.
    if (QFileInfo(target).suffix().isEmpty() && !suffix.isEmpty()) target += ext;
    // A file not stored yet is copied: the store asks before replacing only what it writes itself. Its
    // own file is left alone without a question.
    if (entry.StateResId == -1 && QFileInfo::exists(target) &&
        QFileInfo(target).canonicalFilePath() != QFileInfo(entry.FileName).canonicalFilePath() &&
        Prompt().Ask(TPromptKind::Warning, Msg(MsgId::PatAskOverwriteFile), TPromptButtons::YesNo) != TPromptAnswer::Yes)
        return false;
    return data.SaveObjectToFile(entry.StateResId, target, false, entry.FileName);
}

TOutputForm* OpenObjectEntry(TObjectViewers& viewers, TPatData& data, const TObjectNodeRec& entry) {
    if (entry.StateResId == -1) return viewers.OpenObject(data, -1, entry.FileName);
    return viewers.OpenObject(data, entry.StateResId, QString());
}

bool MakeRepertorizationEntry(TPatData& data, const QString& caseFileName,
                              const std::function<bool(const QString& fileName)>& saveCase, TObjectNodeRec& entry) {
    entry = TObjectNodeRec{};
    // A case handed over from the patient records lives in a temporary file that each save removes
    // again: it goes as a copy, like a case without a file.
    const bool handOver = QFileInfo(caseFileName).fileName().startsWith(QLatin1String("~$ID"));
    // With a case file of its own the entry is a link to it; otherwise saveCase has to succeed
    // first, and a missing or failing callback returns false with the entry merely reset.
    if (!caseFileName.isEmpty() && !handOver) {
        entry.FileName = caseFileName;
        entry.SaveMode = 2;
    } else {
        const QString name = TPatData::GetUniqueFileName(QStringLiteral("~Temp$$$.gvc"), data.AppFolder());
        // Just the name part of the unique name is kept and placed into the program folder again.
        const QString file = QDir(data.AppFolder()).filePath(QFileInfo(name).fileName());
        if (!saveCase || !saveCase(file)) return false;
        entry.FileName = file;
        entry.SaveMode = 0;
    }
    entry.Description = Msg(MsgId::ObRepertorization);
    entry.FormatId = patformat::Case;
    entry.StateResId = -1;
    return true;
}

TObjectPopupMenu::TObjectPopupMenu(QWidget* parent) : QMenu(parent) {
    Zobraziobjekt1 = addAction(TIcons::Icon(TIcon::Play), Msg(MsgId::ObShow));
    FSeparators[0] = addSeparator();
    Vloinovobjekt1 = addAction(TIcons::Icon(TIcon::New), Msg(MsgId::ObAdd));
    Vloinovrepertorizciu1 = addAction(TIcons::Icon(TIcon::Case), Msg(MsgId::ObAddRepertorization));
    FSeparators[1] = addSeparator();
    Zmenivlastnostiobjektu1 = addAction(TIcons::Icon(TIcon::Edit), Msg(MsgId::ObProperties));
    Uloiobjektdosboru1 = addAction(TIcons::Icon(TIcon::Save), Msg(MsgId::ObSaveToFile));
    FSeparators[2] = addSeparator();
    Vymazaobjekt1 = addAction(TIcons::Icon(TIcon::Delete), Msg(MsgId::ObDelete));
}

void TObjectPopupMenu::SetObjectMenuItems(bool onHistory, bool hasEntry, bool editMode) {
    OpenedOnHistory = onHistory;
    // The same menu serves both lists, so items hidden by an earlier history call are shown again
    // first.
    for (QAction* a : actions()) a->setVisible(true);
    if (onHistory) {
        Vloinovobjekt1->setVisible(false);
        Vloinovrepertorizciu1->setVisible(false);
        Zmenivlastnostiobjektu1->setVisible(false);
        Vymazaobjekt1->setVisible(false);
        // With Delete hidden this separator would stand last with nothing below it. The other two
        // become neighbours, which QMenu draws as one.
        FSeparators[2]->setVisible(false);
        Zobraziobjekt1->setEnabled(true);
        Uloiobjektdosboru1->setEnabled(true);
        return;
    }
    Zobraziobjekt1->setEnabled(hasEntry);
    Uloiobjektdosboru1->setEnabled(hasEntry);
    // Changing or deleting needs both an entry and edit mode; adding needs edit mode alone.
    Vymazaobjekt1->setEnabled(hasEntry && editMode);
    Zmenivlastnostiobjektu1->setEnabled(hasEntry && editMode);
    Vloinovobjekt1->setEnabled(editMode);
    Vloinovrepertorizciu1->setEnabled(editMode);
}

TPrintPopupMenu::TPrintPopupMenu(QWidget* parent) : QMenu(parent) {
    PrintPersonListMenuItem = addAction(TIcons::Icon(TIcon::Print), Msg(MsgId::PrPrintPersonList));
    PrintHistoryMenuItem = addAction(TIcons::Icon(TIcon::History), Msg(MsgId::PrPrintHistory));
    addSeparator();
    PrintDiagnosisMenuItem = addAction(TIcons::Icon(TIcon::Diagnosis), Msg(MsgId::PrPrintDiagnosis));
    PrintTreatmentMenuItem = addAction(TIcons::Icon(TIcon::Treatment), Msg(MsgId::PrPrintTreatment));
    // These two entries print nothing themselves: they show a text on how to do it.
    connect(PrintDiagnosisMenuItem, &QAction::triggered, this, [] { Prompt().Information(Msg(MsgId::PrDiagnosisHowTo)); });
    connect(PrintTreatmentMenuItem, &QAction::triggered, this, [] { Prompt().Information(Msg(MsgId::PrTreatmentHowTo)); });
}

QPoint TPrintPopupMenu::PopupPosition(const QWidget* button) { return button->mapToGlobal(QPoint(0, 0)) - QPoint(0, 85); }

}  // namespace galv
