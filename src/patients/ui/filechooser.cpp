/*
 * Sends the open, save and font dialogs of the patient windows through one replaceable chooser.
 * PatFileChooser returns the installed chooser or else the built-in one, and ChooseSaveFile adds
 * the question about replacing an existing file.
 */
#include "patients/ui/filechooser.h"

#include <QFileInfo>
#include <QFontDialog>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "toolkit/dialogowner.h"
#include "toolkit/filedialog.h"

namespace galv {

namespace {
// "report" with "rtf" becomes "report.rtf", while "report.txt" stays as it is. An empty name stays
// empty, so a cancel is still recognised, and a default containing '*' is never appended.
QString withExtension(QString name, const QString& defaultExt) {
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty() && !defaultExt.contains(QLatin1Char('*')))
        name += QLatin1Char('.') + defaultExt;
    return name;
}

// Files through the program's one file dialog; fonts through Qt's.
class TDialogChooser : public IPatFileChooser {
public:
    QString OpenFile(QWidget* parent, const QString& filter, const QString& defaultExt) override {
        TFileDialogRequest r;
        r.Filter = filter;
        return withExtension(FileDialog().Choose(parent, r), defaultExt);
    }
    QString SaveFile(QWidget* parent, const QString& filter, const QString& defaultExt) override {
        TFileDialogRequest r;
        r.Save = true;
        r.Filter = filter;
        // ChooseSaveFile asks instead, once the extension has been added and the final name is
        // known.
        r.AskOverwrite = false;
        return withExtension(FileDialog().Choose(parent, r), defaultExt);
    }
    bool ChooseFont(QWidget* parent, QFont& font) override {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, DialogOwner(parent));
        if (ok) font = chosen;
        return ok;
    }
};

IPatFileChooser* g_chooser = nullptr;
}  // namespace

IPatFileChooser& PatFileChooser() {
    static TDialogChooser dialogs;
    return g_chooser ? *g_chooser : dialogs;
}

// The pointer is not owned and must stay valid while installed; null brings the built-in dialogs
// back.
void SetPatFileChooser(IPatFileChooser* chooser) { g_chooser = chooser; }

QString ChooseSaveFile(QWidget* parent, const QString& filter, const QString& defaultExt) {
    const QString name = PatFileChooser().SaveFile(parent, filter, defaultExt);
    if (name.isEmpty() || !QFileInfo::exists(name)) return name;
    // Any answer but Yes gives an empty name, just like a cancelled dialog.
    if (Prompt().Confirm(Msg(MsgId::PatAskOverwriteFile)) != TPromptAnswer::Yes)
        return {};
    return name;
}

}  // namespace galv
