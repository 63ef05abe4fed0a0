#include "patients/ui/filechooser.h"

#include <QFileDialog>
#include <QFileInfo>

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

}  // namespace galv
