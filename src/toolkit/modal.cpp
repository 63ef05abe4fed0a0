/*
 * Switches between a dialog's own event loop and an installed driver.
 */
#include "toolkit/modal.h"

namespace galv {

namespace {
TModalDriver& Driver() {
    static TModalDriver driver;
    return driver;
}
}  // namespace

int ExecModal(QDialog& dialog) {
    if (!Driver()) return dialog.exec();
    // A driver that never finishes the dialog thus yields Rejected.
    dialog.setResult(QDialog::Rejected);
    Driver()(dialog);
    return dialog.result();
}

void SetModalDriver(TModalDriver driver) { Driver() = std::move(driver); }

}  // namespace galv
