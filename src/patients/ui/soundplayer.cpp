/*
 * Plays one local sound file through Qt Multimedia and converts between the seconds of
 * ISoundPlayer and the player's milliseconds. Load comes first; Play refuses when no usable medium
 * is set.
 */
#include "patients/ui/soundplayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace galv {

bool SoundOutputAvailable() { return !QMediaDevices::audioOutputs().isEmpty(); }

// FOutput is declared before FPlayer and so destroyed after it: the player never outlives its
// output.
TMediaSoundPlayer::TMediaSoundPlayer() : FOutput(std::make_unique<QAudioOutput>()), FPlayer(std::make_unique<QMediaPlayer>()) {
    FPlayer->setAudioOutput(FOutput.get());
}

TMediaSoundPlayer::~TMediaSoundPlayer() { FPlayer->stop(); }

bool TMediaSoundPlayer::Load(const QString& fileName) {
    FPlayer->stop();
    // Loading may go on after this call, so true means no error so far; Play checks again.
    FPlayer->setSource(QUrl::fromLocalFile(fileName));
    return FPlayer->error() == QMediaPlayer::NoError;
}

bool TMediaSoundPlayer::Play(bool restart) {
    if (FPlayer->error() != QMediaPlayer::NoError || FPlayer->mediaStatus() == QMediaPlayer::InvalidMedia ||
        FPlayer->mediaStatus() == QMediaPlayer::NoMedia)
        return false;
    if (restart) FPlayer->setPosition(0);
    FPlayer->play();
    return FPlayer->error() == QMediaPlayer::NoError;
}

// pause() keeps the position, while QMediaPlayer's stop() would return to the start.
void TMediaSoundPlayer::Stop() { FPlayer->pause(); }

double TMediaSoundPlayer::LengthSeconds() const { return FPlayer->duration() / 1000.0; }

double TMediaSoundPlayer::PositionSeconds() const { return FPlayer->position() / 1000.0; }

void TMediaSoundPlayer::SetPositionSeconds(double seconds) { FPlayer->setPosition(static_cast<qint64>(seconds * 1000)); }

}  // namespace galv
