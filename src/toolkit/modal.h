#pragma once
// Modal dialogs of the program are shown through ExecModal, so that tests can drive a dialog (fill
// it, press its buttons) instead of waiting in its event loop.
#include <QDialog>
#include <functional>

namespace galv {

using TModalDriver = std::function<void(QDialog& dialog)>;

// exec(), or with a driver installed: the driver, then the dialog's result.
int ExecModal(QDialog& dialog);
// Installs a driver; an empty one goes back to exec().
void SetModalDriver(TModalDriver driver);

}  // namespace galv
