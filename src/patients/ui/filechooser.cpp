#include "patients/ui/filechooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>

#include "app/messages/messages.h"
#include "app/messages/prompt.h"

namespace galv {

QString QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (int i = 0; i < parts.size(); i += 2) names << parts[i];
    return names.join(QStringLiteral(";;"));
}

namespace {
QString withExtension(QString name, const QString& defaultExt) {
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty() && !defaultExt.contains(QLatin1Char('*')))
        name += QLatin1Char('.') + defaultExt;
    return name;
}

class TDialogChooser : public IPatFileChooser {
public:
    QString OpenFile(QWidget* parent, const QString& filter, const QString& defaultExt) override {
        return withExtension(QFileDialog::getOpenFileName(parent, {}, {}, QtFilter(filter)), defaultExt);
    }
    QString SaveFile(QWidget* parent, const QString& filter, const QString& defaultExt) override {
        return withExtension(QFileDialog::getSaveFileName(parent, {}, {}, QtFilter(filter), nullptr,
                                                          QFileDialog::DontConfirmOverwrite),
                             defaultExt);
    }
    bool ChooseFont(QWidget* parent, QFont& font) override {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent);
        if (ok) font = chosen;
        return ok;
    }
};

IPatFileChooser* g_chooser = nullptr;
}  // namespace

// With a scripted prompt in use (tools, tests) nobody is at the screen: every dialog is cancelled.
IPatFileChooser& PatFileChooser() {
    static TDialogChooser dialogs;
    static TScriptedFileChooser nobody;
    if (g_chooser) return *g_chooser;
    if (dynamic_cast<TScriptedPrompt*>(&Prompt())) return nobody;
    return dialogs;
}

void SetPatFileChooser(IPatFileChooser* chooser) { g_chooser = chooser; }

QString ChooseSaveFile(QWidget* parent, const QString& filter, const QString& defaultExt) {
    const QString name = PatFileChooser().SaveFile(parent, filter, defaultExt);
    if (name.isEmpty() || !QFileInfo::exists(name)) return name;
    if (Prompt().Confirm(Msg(MsgId::PatAskOverwriteFile)) != TPromptAnswer::Yes)
        return {};
    return name;
}

}  // namespace galv
