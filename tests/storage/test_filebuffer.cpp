/*
 * Checks TFileStreamBuffer, which gathers small writes and hands them to a QIODevice. Bytes wait
 * in a buffer of the size given to the constructor until a write would overflow it or Flush is
 * called, and a write larger than the buffer goes straight through. The tests watch the device
 * side with RecordingDevice, a QBuffer or a real file, and the writer side with Total and Pending.
 * Flush has to come before the writer is destroyed, because destruction drops what is still
 * pending.
 */
#include "storage/util/filebuffer.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using galv::TFileStreamBuffer;

namespace {

// Records every piece the writer hands to the device, to see when and in what sizes data arrives.
class RecordingDevice : public QIODevice {
public:
    std::vector<QByteArray> pieces;
    QByteArray all;
    // A negative value switches the limit off, and at 0 each write fails.
    qint64 failAfter = -1;  // accept this many more bytes, then fail

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (failAfter >= 0) {
            if (failAfter == 0) return -1;
            // Makes a short write: with failAfter at 2 and 4 bytes offered, 2 are recorded and
            // returned, and the next call gets -1.
            len = std::min(len, failAfter);
            failAfter -= len;
        }
        pieces.emplace_back(data, len);
        all.append(data, len);
        return len;
    }
};

}  // namespace

TEST(FileStreamBuffer, HoldsBytesUntilTheBufferWouldOverflow) {
    RecordingDevice dev;
    // QIODevice refuses writes until it is open, so writeData would not be reached without this.
    dev.open(QIODevice::WriteOnly);
    TFileStreamBuffer w(8, &dev);
    w.Write("12345678", 8);  // exactly fills the buffer: nothing written yet
    EXPECT_TRUE(dev.pieces.empty());
    // Total includes bytes that are still waiting in the buffer.
    EXPECT_EQ(w.Total(), 8);
    w.Write("9", 1);  // would overflow: the full buffer goes out first
    ASSERT_EQ(dev.pieces.size(), 1u);
    EXPECT_EQ(dev.pieces[0], QByteArray("12345678"));
    w.Flush();
    EXPECT_EQ(dev.all, QByteArray("123456789"));
    w.Flush();  // nothing pending: no empty write
    EXPECT_EQ(dev.pieces.size(), 2u);
}

TEST(FileStreamBuffer, TotalCountsAcceptedBytesAcrossFlushesAndReset) {
    RecordingDevice dev;
    dev.open(QIODevice::WriteOnly);
    TFileStreamBuffer w(4, &dev);
    w.Write("abc", 3);
    w.Write("defgh", 5);  // flushes "abc", then larger than the buffer: straight through
    EXPECT_EQ(w.Total(), 8);
    w.Flush();
    EXPECT_EQ(dev.all, QByteArray("abcdefgh"));
    w.WriteString("");
    EXPECT_EQ(w.Total(), 8);
    EXPECT_EQ(w.Pending(), 0);
    w.WriteString("xy");
    // Reset affects only the writer: Total starts again at 0 while the device keeps the 8 bytes it
    // already has.
    w.Reset();  // discards "xy"
    EXPECT_EQ(w.Total(), 0);
    w.Flush();
    EXPECT_EQ(dev.all, QByteArray("abcdefgh"));
}

TEST(FileStreamBuffer, TotalIsTheFileOffsetOfTheNextItem) {
    QTemporaryDir dir;
    QFile f(dir.filePath("index.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    std::vector<int32_t> offsets;
    {
        // Seven bytes is small enough that items keep crossing a flush, and "repertorium" with 11
        // bytes bypasses the buffer. The offsets must come out as 0, 9, 14, 24 and 39 all the
        // same.
        TFileStreamBuffer w(7, &f);
        for (const char* word : {"mater", "a", "medica", "repertorium", "x"}) {
            offsets.push_back(w.Total());
            w.WriteString(word);
            const int32_t n = 42;
            w.Write(&n, 4);
        }
        w.Flush();
    }
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // Text bytes plus five 4-byte numbers, 44 in all, so WriteString adds neither a terminator nor
    // a length.
    EXPECT_EQ(data.size(), 5 + 1 + 6 + 11 + 1 + 5 * 4);
    EXPECT_EQ(data.mid(offsets[3], 11), QByteArray("repertorium"));
    EXPECT_EQ(data.mid(offsets[4], 1), QByteArray("x"));
}

TEST(FileStreamBuffer, DestroyWithoutFlushLosesOnlyThePendingBytes) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        TFileStreamBuffer w(4, &out);
        w.Write("abcd", 4);
        w.Write("ef", 2);  // "abcd" reaches the device
    }
    EXPECT_EQ(out.data(), QByteArray("abcd"));
}

TEST(FileStreamBuffer, FailedWriteRaisesAndKeepsThePendingCount) {
    RecordingDevice dev;
    dev.open(QIODevice::WriteOnly);
    dev.failAfter = 2;
    TFileStreamBuffer w(4, &dev);
    w.Write("abcd", 4);
    // The full buffer must go out before "e" can be taken. The device accepts 2 bytes and then
    // fails, so "e" is not counted and both counters stay at 4.
    EXPECT_THROW(w.Write("e", 1), galv::EStreamWriteError);
    EXPECT_EQ(w.Pending(), 4);
    EXPECT_EQ(w.Total(), 4);
    // The bytes are still pending, so Flush tries the device again and raises again.
    EXPECT_THROW(w.Flush(), galv::EStreamWriteError);
}
