#pragma once
// The autosave timer of the case: every interval (60 seconds) the case goes into its own file, or
// into temp.gvc when it has none. It runs while a repertory is open and is not held.
#include <QTimer>

namespace galv {

class TDesktops;

class TCaseAutosave {
public:
    static constexpr int kDefaultInterval = 60000;

    explicit TCaseAutosave(TDesktops& desktops, int intervalMs = kDefaultInterval);
    TCaseAutosave(const TCaseAutosave&) = delete;
    TCaseAutosave& operator=(const TCaseAutosave&) = delete;

    // Whether the open repertory wants the autosave; while held it only remembers that.
    void SetEnabled(bool enabled);
    bool Enabled() const { return FTimer.isActive(); }
    // A temp.gvc left by a crashed run must reach the recovery question unchanged: until the main
    // window is shown and that question is answered, no tick writes anything.
    void Hold();
    void Release();
    bool Held() const { return FHeld; }
    int Interval() const { return FTimer.interval(); }
    void SetInterval(int ms) { FTimer.setInterval(ms); }
    // One save now, as the timer does; a failure goes to the desktops' error hook.
    void Tick();
    QTimer& Timer() { return FTimer; }

private:
    TDesktops& FDesktops;
    QTimer FTimer;
    bool FWanted = false;
    bool FHeld = false;
};

}  // namespace galv
