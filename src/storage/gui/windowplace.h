#pragma once
// Where a window opens: the windows whose design gives no place of their own open centred on the
// main window (their owner), not at the screen's corner where the platform would put them.
class QWidget;

namespace galv {

// Moves window so that it stands centred on owner's window (the screen when owner is null), kept
// inside the screen's work area.
void CentreOn(QWidget* window, const QWidget* owner);
// The window opens centred on its owner the first time it is shown in a run; afterwards it opens
// where the user left it.
void CentreOnOwnerWhenFirstShown(QWidget* window);

}  // namespace galv
