#include "toolkit/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace galv {

namespace {
IShell* g_shell = nullptr;
}

bool TDesktopShell::Open(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool TDesktopShell::MailAttachment(const QString& fileName) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (tool.isEmpty()) return false;
    return QProcess::startDetached(tool, {QStringLiteral("--attach"), fileName});
}

IShell& Shell() {
    static TDesktopShell desktop;
    return g_shell ? *g_shell : desktop;
}

void SetShell(IShell* shell) { g_shell = shell; }

}  // namespace galv
