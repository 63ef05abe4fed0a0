#include "workspace/desktop/caseautosave.h"

#include <exception>

#include "workspace/desktop/desktops.h"

namespace galv {

TCaseAutosave::TCaseAutosave(TDesktops& desktops, int intervalMs) : FDesktops(desktops) {
    FTimer.setInterval(intervalMs);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
}

void TCaseAutosave::SetEnabled(bool enabled) {
    if (enabled)
        FTimer.start();
    else
        FTimer.stop();
}

void TCaseAutosave::Tick() {
    try {
        FDesktops.AutosaveCase();
    } catch (const std::exception& e) {
        // Nothing may escape the timer; the user learns why the case was not saved.
        if (FDesktops.Hooks.ShowError) FDesktops.Hooks.ShowError(QString::fromUtf8(e.what()));
    }
}

}  // namespace galv
