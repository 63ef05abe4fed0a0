#pragma once
// The one current sound stream of the patient window, behind a small interface so that tests can
// play without an audio device. Positions and lengths are in seconds.
#include <QString>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace galv {

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Makes the file the current stream; false when it cannot be opened.
    virtual bool Load(const QString& fileName) = 0;
    // Plays from the start (restart) or from where it stopped; false when it cannot play.
    virtual bool Play(bool restart) = 0;
    // Stops and keeps the position.
    virtual void Stop() = 0;
    virtual double LengthSeconds() const = 0;
    virtual double PositionSeconds() const = 0;
    virtual void SetPositionSeconds(double seconds) = 0;
};

// True when the desktop has an audio output device.
bool SoundOutputAvailable();

// QMediaPlayer with its own QAudioOutput. A file the backend cannot decode fails on the next play.
class TMediaSoundPlayer : public ISoundPlayer {
public:
    TMediaSoundPlayer();
    ~TMediaSoundPlayer() override;
    bool Load(const QString& fileName) override;
    bool Play(bool restart) override;
    void Stop() override;
    double LengthSeconds() const override;
    double PositionSeconds() const override;
    void SetPositionSeconds(double seconds) override;

private:
    std::unique_ptr<QAudioOutput> FOutput;
    std::unique_ptr<QMediaPlayer> FPlayer;
};

// For tests and the tool: a stream of a given length whose position moves only when told.
class TFakeSoundPlayer : public ISoundPlayer {
public:
    bool Load(const QString& fileName) override {
        loaded = fileName;
        position = 0;
        playing = false;
        return loadOk;
    }
    bool Play(bool restart) override {
        if (!playOk) return false;
        if (restart) position = 0;
        playing = true;
        ++plays;
        return true;
    }
    void Stop() override { playing = false; }
    double LengthSeconds() const override { return length; }
    double PositionSeconds() const override { return position; }
    void SetPositionSeconds(double seconds) override {
        position = seconds;
        ++seeks;
    }

    double length = 0;
    double position = 0;
    bool playing = false;
    bool loadOk = true;
    bool playOk = true;
    int plays = 0;
    int seeks = 0;
    QString loaded;
};

}  // namespace galv
