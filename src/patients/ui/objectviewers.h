#pragma once
// The patient window's pool of object viewers and the window side of opening an object: a viewer
// per object (reused by mark, or by path while it is shown), one current sound stream, video handed
// to the desktop and a stored case handed to the main window.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "patients/ui/outputform.h"
#include "patients/ui/soundplayer.h"

namespace galv {

class TPatData;

class TObjectViewers {
public:
    // mainWindow: the viewers are centred on it (may be null).
    explicit TObjectViewers(QWidget* mainWindow = nullptr);
    ~TObjectViewers();
    TObjectViewers(const TObjectViewers&) = delete;
    TObjectViewers& operator=(const TObjectViewers&) = delete;

    // An audio output existed when the patient window was made.
    bool SoundAvailable = false;
    // The stream every sound viewer acts on; made on the first sound by MakeSoundPlayer.
    std::unique_ptr<ISoundPlayer> SoundStream;
    std::function<std::unique_ptr<ISoundPlayer>()> MakeSoundPlayer;
    // Before a case replaces the main window's: its question to save its own modified case; false
    // when the user cancelled (or the save did not succeed). Asked before a stored case's hand-over
    // file is written, since saving the main window's case may write that same file.
    std::function<bool()> AskSaveCase;
    // Hands a case file to the main window, which loads it in place of its own.
    std::function<bool(const QString& caseFile)> OpenCase;

    std::vector<std::unique_ptr<TOutputForm>> Viewers;
    // The index of the first viewer that is free (hidden), a new one when none is.
    int FindFreeOutputForm();

    // Opens a stored object (path empty) or a file not stored yet (id -1 and its path). Returns the
    // viewer shown, null when none is (missing file, a picture that cannot be shown, video, case,
    // refused sound).
    TOutputForm* OpenObject(TPatData& data, int stateResId, const QString& path);

    // Closes every viewer (their temporary files go).
    void CloseAll();

private:
    TOutputForm* Show(TOutputForm* v);
    ISoundPlayer* Stream();

    QWidget* FMainWindow;
};

}  // namespace galv
