#pragma once
// The autosave timer of the case: every interval (60 seconds) the case goes into its own file, or
// into temp.gvc when it has none. It runs while a repertory is open.
#include <QTimer>

namespace galv {

class TDesktops;

class TCaseAutosave {
public:
    static constexpr int kDefaultInterval = 60000;

    explicit TCaseAutosave(TDesktops& desktops, int intervalMs = kDefaultInterval);
    TCaseAutosave(const TCaseAutosave&) = delete;
    TCaseAutosave& operator=(const TCaseAutosave&) = delete;

    void SetEnabled(bool enabled);
    bool Enabled() const { return FTimer.isActive(); }
    int Interval() const { return FTimer.interval(); }
    void SetInterval(int ms) { FTimer.setInterval(ms); }
    // One save now, as the timer does; a failure goes to the desktops' error hook.
    void Tick();
    QTimer& Timer() { return FTimer; }

private:
    TDesktops& FDesktops;
    QTimer FTimer;
};

}  // namespace galv
