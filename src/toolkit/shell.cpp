/*
 * Hands documents, web pages and mail attachments to the desktop's own programs. Shell() returns
 * the installed shell or, without one, a desktop shell built on first use. OpenWatched starts the
 * opener as a child process and learns of a failure from its signals, while Open and
 * MailAttachment answer at once.
 */
#include "toolkit/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace galv {

namespace {
IShell* g_shell = nullptr;
}

bool TDesktopShell::Open(const QUrl& url) { return QDesktopServices::openUrl(url); }

void TDesktopShell::OpenWatched(const QUrl& url, std::function<void()> failed) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // With no process to watch, failed runs before this call returns.
    if (tool.isEmpty()) {
        if (!Open(url) && failed) failed();
        return;
    }
    // No parent: a viewer that xdg-open runs in the foreground outlives the program rather than
    // being killed with it; the process object goes when xdg-open ends.
    auto* process = new QProcess;
    process->setProgram(tool);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        // Only a normal exit with code 0 counts as success; a crash is a failure whatever the
        // code.
        if ((status != QProcess::NormalExit || code != 0) && failed) failed();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // the others end in finished()
        // A process that never started emits no finished(), so it is released and reported here.
        process->deleteLater();
        if (failed) failed();
    });
    process->start();
}

bool TDesktopShell::MailAttachment(const QString& fileName) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (tool.isEmpty()) return false;
    // True means that xdg-email was started, not that a message was made.
    return QProcess::startDetached(tool, {QStringLiteral("--attach"), fileName});
}

IShell& Shell() {
    static TDesktopShell desktop;
    return g_shell ? *g_shell : desktop;
}

void SetShell(IShell* shell) { g_shell = shell; }

}  // namespace galv
