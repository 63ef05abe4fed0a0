// The demo's stored sounds decode with the multimedia backend the program plays them with: the WAV
// and the AIFF tone, each half a second at 8 kHz. Needs no audio output.
#include <gtest/gtest.h>

#include <QAudioDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include "../../windows/qt_testapp.h"
#include "demo_folder.h"
#include "patients/core/patdata.h"
#include "patients/demo/patdemo.h"

using namespace galv;

TEST(DemoSounds, WavAndAiffDecode) {
    galvtest::App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    galvtest::CopyDemoTo(dir.path());
    MakeDemoPatientFile(dir.path());
    TPatData data;
    data.SetAppFolder(dir.path());
    data.Open(dir.filePath(QStringLiteral("patdata.db3")));
    for (int format : {patformat::Wave, patformat::Aiff}) {
        SCOPED_TRACE(format);
        int id = -1;
        data.Query("SELECT StateResId FROM StateResources WHERE ResFormatId=" + QString::number(format),
                   [&](TDISqlite3UniDirQuery& q) { id = q.AsInteger(0); });
        ASSERT_GE(id, 0);
        const QString file = data.ExtractObjectToTemp(id);
        ASSERT_FALSE(file.isEmpty());
        struct TDecoded {
            qint64 frames = 0;
            int rate = 0;
            bool failed = false, done = false;
            QString error;
        };
        // Samples as the player's output takes them (AIFF holds big-endian ones).
        auto decode = [&file] {
            TDecoded d;
            QAudioDecoder decoder;
            QAudioFormat format16;
            format16.setSampleFormat(QAudioFormat::Int16);
            format16.setChannelCount(1);
            format16.setSampleRate(8000);
            decoder.setAudioFormat(format16);
            decoder.setSource(QUrl::fromLocalFile(file));
            QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
                const QAudioBuffer b = decoder.read();
                d.frames += b.frameCount();
                d.rate = b.format().sampleRate();
            });
            QObject::connect(&decoder, &QAudioDecoder::finished, [&] { d.done = true; });
            QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] {
                d.failed = true;
                d.error = decoder.errorString();
            });
            decoder.start();
            galvtest::WaitFor([&] { return d.done || d.failed; }, 10000);
            return d;
        };
        if (!QAudioDecoder().isSupported()) GTEST_SKIP() << "no audio decoder in this Qt";
        // Under load the backend now and then never starts a decoding (no buffer, no error, no end):
        // such a silent attempt is made again; a decoding that started must end whole.
        TDecoded d;
        for (int attempt = 0; attempt < 3; ++attempt) {
            d = decode();
            if (d.done || d.failed || d.frames > 0) break;
        }
        const qint64 frames = d.frames;
        const int rate = d.rate;
        ASSERT_FALSE(d.failed) << d.error.toStdString();
        ASSERT_TRUE(d.done);
        // The backend may resample; the length stays half a second.
        ASSERT_GT(rate, 0);
        EXPECT_NEAR(double(frames) / rate, 0.5, 0.02);
    }
}
