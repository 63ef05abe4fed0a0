/*
 * Hands out the shell in use: the one installed through SetShell, or else a desktop shell built on
 * first use.
 */
#include "workspace/windows/shell.h"

#include <QDesktopServices>

namespace galv {

namespace {
IShell* g_shell = nullptr;
}

bool TDesktopShell::Open(const QUrl& url) { return QDesktopServices::openUrl(url); }

IShell& Shell() {
    static TDesktopShell desktop;
    return g_shell ? *g_shell : desktop;
}

void SetShell(IShell* shell) { g_shell = shell; }

}  // namespace galv
