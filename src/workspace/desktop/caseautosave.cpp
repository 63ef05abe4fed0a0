#include "workspace/desktop/caseautosave.h"

#include <exception>

#include "workspace/desktop/desktops.h"

namespace galv {

TCaseAutosave::TCaseAutosave(TDesktops& desktops, int intervalMs) : FDesktops(desktops) {
    FTimer.setInterval(intervalMs);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        // Also when someone started the timer itself.
        if (!FHeld) Tick();
    });
}

void TCaseAutosave::SetEnabled(bool enabled) {
    FWanted = enabled;
    if (enabled && !FHeld)
        FTimer.start();
    else
        FTimer.stop();
}

void TCaseAutosave::Hold() {
    FHeld = true;
    FTimer.stop();
}

void TCaseAutosave::Release() {
    FHeld = false;
    SetEnabled(FWanted);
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
