// The real sound stream on a generated WAV tone: length, play and stop. Skipped where the machine
// has no audio output.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

#include "../../windows/qt_testapp.h"
#include "patients/ui/soundplayer.h"

using namespace galv;

namespace {
// Mono 16-bit PCM, 8 kHz, a 440 Hz tone.
QByteArray WavTone(double seconds) {
    // Three seconds give 24000 samples, two bytes each, so 48000 bytes of sound.
    const int rate = 8000, n = int(seconds * rate);
    QByteArray pcm(n * 2, '\0');
    for (int i = 0; i < n; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
    QByteArray h("RIFF");
    auto put32 = [&](quint32 v) { h.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](quint16 v) { h.append(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out the first eight bytes: 36 bytes of remaining header plus the
    // samples, 48036 for three seconds.
    put32(36 + pcm.size());
    h.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    // Bytes per second: 8000 samples of two bytes, 16000. The next two fields are the bytes per
    // sample frame and the bits per sample.
    put32(rate * 2);
    put16(2);
    put16(16);
    h.append("data");
    put32(pcm.size());
    return h + pcm;
}
}  // namespace

TEST(MediaSoundPlayer, PlaysAGeneratedTone) {
    galvtest::App();
    if (!SoundOutputAvailable()) GTEST_SKIP() << "no audio output on this machine";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tone.wav"));
    galvtest::WriteFile(file, WavTone(3.0));
    TMediaSoundPlayer player;
    ASSERT_TRUE(player.Load(file));
    // The length becomes known only some time after Load, so the event loop has to run until it
    // does.
    ASSERT_TRUE(galvtest::WaitFor([&] { return player.LengthSeconds() > 0; }, 5000));
    EXPECT_NEAR(player.LengthSeconds(), 3.0, 0.1);
    ASSERT_TRUE(player.Play(true));
    EXPECT_TRUE(galvtest::WaitFor([&] { return player.PositionSeconds() > 0.2; }, 5000));
    player.Stop();
    const double stopped = player.PositionSeconds();
    // The condition is never true, so this just lets 300 ms pass. A stream still playing would
    // move by about 0.3 s, well over the tolerance of 0.05.
    galvtest::WaitFor([] { return false; }, 300);
    EXPECT_NEAR(player.PositionSeconds(), stopped, 0.05);
}
