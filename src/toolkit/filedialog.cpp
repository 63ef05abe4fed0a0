/*
 * Sends each file choice through one replaceable object, which FileDialog hands out. The Qt
 * version builds a fresh dialog from the request, while the scripted one records the request and
 * takes its next queued answer.
 */
#include "toolkit/filedialog.h"

#include <QFileDialog>
#include <QStringList>

#include "toolkit/dialogowner.h"

namespace galv {

namespace {
// Null means the Qt dialog. An installed object must outlive its use here, until SetFileDialog
// replaces it.
IFileDialog* g_dialog = nullptr;
}

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        // A last name without patterns is passed on alone; an empty filter takes this way too and
        // stays empty.
        if (i + 1 >= parts.size()) {
            out << name;
            continue;
        }
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        // The brackets in the name are dropped and rebuilt from the patterns, because Qt separates
        // patterns by spaces: "HTML (*.htm; *.html)" becomes "HTML (*.htm *.html)".
        const qsizetype paren = name.indexOf(QLatin1Char('('));
        if (paren >= 0) name = name.left(paren).trimmed();
        // A name that is just its pattern, as in "*.txt|*.txt", is not doubled.
        out << (name == patterns.join(QLatin1Char(' ')) ? name : name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

QString TQtFileDialog::Choose(QWidget* parent, const TFileDialogRequest& r) {
    QFileDialog dialog(DialogOwner(parent), r.Title, r.Folder, QtFileFilter(r.Filter));
    dialog.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.AskOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    if (!r.DefaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.DefaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString TScriptedFileDialog::Choose(QWidget*, const TFileDialogRequest& request) {
    requests_.push_back(request);
    // Running out of answers counts as cancelling.
    if (answers_.empty()) return {};
    QString a = answers_.front();
    answers_.pop_front();
    return a;
}

IFileDialog& FileDialog() {
    static TQtFileDialog qt;
    return g_dialog ? *g_dialog : qt;
}

void SetFileDialog(IFileDialog* dialog) { g_dialog = dialog; }

}  // namespace galv
