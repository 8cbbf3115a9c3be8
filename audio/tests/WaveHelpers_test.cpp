// The wave-file helpers: reading a WAVE file's format without trusting it,
// the empty WAVE template, the multimedia result box, word packing and the
// sample-rate list.
#include "AudioTestSupport.h"
#include "audio/components/FormatTagDetails.h"
#include "audio/components/MultimediaAPI.h"
#include "audio/base/MultimediaError.h"
#include "common/testsupport/ScriptedPrompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
// Encodes v as four little-endian bytes, so 36 becomes 24 00 00 00; the builders below use it for
// every RIFF size and 32-bit format field.
QByteArray Le32(uint32_t v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}
// The two-byte form of Le32, used for the 16-bit fields of the format record.
QByteArray Le16(uint16_t v)
{
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}
// Builds one RIFF chunk: the four-byte id, a size field, the data, and a zero pad byte when the
// data length is odd. The pad is never counted in the size field. A claimedSize of 0 or more is
// written in place of the true length, so tests can build chunks whose sizes lie. Example:
// Chunk("LIST", 7 bytes) is 4 + 4 + 7 + 1 = 16 bytes with a size field of 7.
QByteArray Chunk(const char* id, const QByteArray& data, int64_t claimedSize = -1)
{
    QByteArray out = QByteArray(id, 4) + Le32(uint32_t(claimedSize < 0 ? data.size() : claimedSize)) + data;
    if (data.size() & 1)
        out += '\0';
    return out;
}
// Wraps a body in the RIFF header; the default size is body + 4 because the "WAVE" form type
// counts inside the RIFF chunk.
QByteArray Riff(const QByteArray& body, int64_t claimedSize = -1)
{
    return QByteArray("RIFF", 4) + Le32(uint32_t(claimedSize < 0 ? body.size() + 4 : claimedSize)) + "WAVE" + body;
}
// The body of a 16-bit PCM format chunk: tag 1, the channels, the rate, bytes per second of rate *
// channels * 2, and a block align of channels * 2. For 2 channels at 44100 Hz that is 176400 and
// 4. A positive extraBytes appends a 16-bit count and that many 0x7f bytes, so 22 gives 16 + 2 +
// 22 = 40 bytes.
QByteArray PcmFmt(uint16_t channels, uint32_t rate, int extraBytes = 0)
{
    QByteArray f =
        Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * channels * 2) + Le16(uint16_t(channels * 2)) + Le16(16);
    if (extraBytes > 0)
        f += Le16(uint16_t(extraBytes)) + QByteArray(extraBytes, '\x7f');
    return f;
}

class WaveFormatTest : public ::testing::Test
{
protected:
    // Writes the fixture into the shared "wave" test folder and returns its path. A failed write
    // is only recorded, so the read that follows reports the real cause.
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path =
            audiotest::TestFolder(QStringLiteral("wave")) + QLatin1Char('/') + QString::fromLatin1(name);
        EXPECT_TRUE(audiotest::WriteBytes(path, bytes));
        return path;
    }
};

TEST_F(WaveFormatTest, ReadsFormatAndDataLength)
{
    // The odd-sized LIST chunk and its pad byte sit between "fmt " and "data", so the reader must
    // skip a foreign chunk, pad included, to report 400.
    const QString path = Write("good.wav",
                               Riff(Chunk("fmt ", PcmFmt(2, 44100)) + Chunk("LIST", QByteArray(7, 'x')) +
                                    Chunk("data", QByteArray(400, '\0'))));
    WaveFormatRecord f;
    // Preset to -5 so the assertion proves the reader wrote the length.
    int32_t length = -5;
    ASSERT_EQ(ReadWaveFormat(path, f, length), 0);
    EXPECT_EQ(f.FormatTag, 1);
    EXPECT_EQ(f.Channels, 2);
    EXPECT_EQ(f.SamplesPerSec, 44100u);
    EXPECT_EQ(f.AvgBytesPerSec, 176400u);
    EXPECT_EQ(f.BlockAlign, 4);
    EXPECT_EQ(f.BitsPerSample, 16);
    EXPECT_EQ(length, 400);
}

TEST_F(WaveFormatTest, FileFixturesGiveTheirCodes)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int32_t expected;
        int32_t dataLength;
    };
    // A mono 8000 Hz format chunk of 8 + 16 = 24 bytes, shared by the cases below.
    const QByteArray fmt = Chunk("fmt ", PcmFmt(1, 8000));
    // A text file and a three-byte file give mmioChunkNotFound, while an empty file gives -1. In
    // the two lying cases the RIFF size is given as the true body plus 4, so only the inner chunk
    // lies. Worked for lyingdata: 24 + 4 + 8 + 16 = 52 = 48 + 4. In truncated the whole file is 12
    // + 24 + 108 = 144 bytes, cut to 60, so the RIFF size field of 136 runs past the end.
    const Case cases[] = {
        {"text.wav", QByteArray("This is a text file, not audio at all.\r\nSecond line.\r\n"), mmioChunkNotFound, 0},
        {"tiny.wav", QByteArray("RIF"), mmioChunkNotFound, 0},
        {"empty.wav", QByteArray(), -1, 0},
        {"nodata.wav", Riff(fmt), 0, 0},
        {"nofmt.wav", Riff(Chunk("data", QByteArray(8, '\0'))), mmioChunkNotFound, 0},
        {"notwave.wav", QByteArray("RIFF", 4) + Le32(8) + "AVI " + "abcd", mmioChunkNotFound, 0},
        // A data chunk that claims far more than the file holds.
        {"lyingdata.wav", Riff(fmt + Chunk("data", QByteArray(16, '\0'), 0x7FFFFFF0), fmt.size() + 4 + 8 + 16),
         mmioBadChunk, 0},
        // A chunk before "fmt " whose size runs past the RIFF chunk.
        {"lyingjunk.wav", Riff(Chunk("junk", QByteArray(4, 'j'), 0xFFFFFFF0) + fmt, 4 + 12 + fmt.size()), mmioBadChunk,
         0},
        // A RIFF chunk that claims more than the file: cut off while written.
        {"truncated.wav", Riff(fmt + Chunk("data", QByteArray(100, '\0'))).left(60), mmioBadChunk, 0},
    };
    for (const Case& c : cases) {
        const QString path = Write(c.name, c.bytes);
        WaveFormatRecord f;
        // Sentinel 77; the length is checked only on success, where it must have been overwritten.
        int32_t length = 77;
        EXPECT_EQ(ReadWaveFormat(path, f, length), c.expected) << c.name;
        if (c.expected == 0) {
            EXPECT_EQ(length, c.dataLength) << c.name;
        }
    }
    // A file that does not exist gives -1, the same code as an empty file.
    WaveFormatRecord f;
    int32_t length = 0;
    EXPECT_EQ(ReadWaveFormat(audiotest::TestFolder(QStringLiteral("wave")) + QStringLiteral("/missing.wav"), f, length),
              -1);
}

TEST_F(WaveFormatTest, LongFormatChunkFillsOnlyTheRecord)
{
    const QString path =
        Write("long.wav", Riff(Chunk("fmt ", PcmFmt(2, 48000, 22)) + Chunk("data", QByteArray(4, '\0'))));
    // Pins the 40-byte chunk size, so the expected ExtraSize of 22 comes from the chunk and not
    // from a miscounted fixture.
    ASSERT_EQ(PcmFmt(2, 48000, 22).size(), 40);
    WaveFormatRecord f;
    int32_t length = 0;
    // The reader takes ExtraSize from the record but leaves Extra empty. It must still step over
    // all 40 bytes to find the 4-byte data chunk.
    ASSERT_EQ(ReadWaveFormat(path, f, length), 0);
    EXPECT_EQ(f.ExtraSize, 22);
    EXPECT_TRUE(f.Extra.empty());
    EXPECT_EQ(f.SamplesPerSec, 48000u);
    EXPECT_EQ(length, 4);
}

TEST_F(WaveFormatTest, ShortAndEmptyFormatChunksLeaveTheRestUntouched)
{
    // BitsPerSample and ExtraSize are preset to 99 and 55; they must survive, which shows that
    // only the bytes the chunk holds are copied.
    WaveFormatRecord f;
    f.BitsPerSample = 99;
    f.ExtraSize = 55;
    int32_t length = 0;
    const QString shortPath =
        Write("short.wav", Riff(Chunk("fmt ", PcmFmt(2, 22050).left(6)) + Chunk("data", QByteArray(2, 0))));
    ASSERT_EQ(ReadWaveFormat(shortPath, f, length), 0);
    EXPECT_EQ(f.FormatTag, 1);
    EXPECT_EQ(f.Channels, 2);
    EXPECT_EQ(f.SamplesPerSec & 0xFFFFu, 22050u & 0xFFFFu); // only its low half was in the chunk
    EXPECT_EQ(f.BitsPerSample, 99);
    EXPECT_EQ(f.ExtraSize, 55);

    // An empty format chunk must leave Channels at its preset 9. The length is expected as 0 here,
    // not as the data chunk's 2 bytes.
    WaveFormatRecord g;
    g.Channels = 9;
    length = 5;
    const QString emptyPath =
        Write("emptyfmt.wav", Riff(Chunk("fmt ", QByteArray()) + Chunk("data", QByteArray(2, 0))));
    ASSERT_EQ(ReadWaveFormat(emptyPath, g, length), 0);
    EXPECT_EQ(g.Channels, 9);
    EXPECT_EQ(length, 0);
}

TEST_F(WaveFormatTest, DamagedFilesNeverYieldMoreDataThanTheFileHolds)
{
    // Bytes of a good file flipped and cut at random (fixed seed): whatever
    // the damage, the reader answers a code, and a data length it reports fits
    // inside the file.
    const QByteArray good = Riff(Chunk("fmt ", PcmFmt(2, 44100)) + Chunk("LIST", QByteArray(10, 'i')) +
                                 Chunk("data", QByteArray(64, '\x11')));
    // A fixed seed for a linear congruential step, so every run damages the bytes the same way;
    // next() returns the upper 24 bits of the state.
    uint32_t seed = 20261214;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = good;
        // Each round overwrites one to four bytes at positions taken modulo the file size.
        const int flips = 1 + int(next() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[int(next() % uint32_t(damaged.size()))] = char(next() & 0xFF);
        // About one round in three is also cut to a length from 0 to the full size, the empty file
        // included.
        if (next() % 3 == 0)
            damaged.truncate(int(next() % uint32_t(damaged.size() + 1)));
        const QString path = Write("damaged.wav", damaged);
        WaveFormatRecord f;
        int32_t length = -1;
        const int32_t rc = ReadWaveFormat(path, f, length);
        // Any code other than these four stops the test at once and names the round.
        ASSERT_TRUE(rc == 0 || rc == -1 || rc == mmioChunkNotFound || rc == mmioBadChunk)
            << "round " << round << " rc " << rc;
        if (rc == 0) {
            ASSERT_GE(length, 0);
            // A reported data length may never exceed the bytes actually on disk.
            ASSERT_LE(length, damaged.size()) << "round " << round;
        }
    }
}

TEST(CreateAudioFileTest, PcmTemplateIsTheGolden44Bytes)
{
    const QString path = audiotest::TestFolder(QStringLiteral("create")) + QStringLiteral("/t.wav");
    // Tag 1 with 44100 Hz and 2 channels must give the canonical 44-byte header: RIFF size 36,
    // format size 16, 176400 bytes per second, block align 4, 16 bits, and a data chunk of length
    // 0.
    ASSERT_TRUE(CreateAudioFile(path, 44100, 2, 1));
    const QByteArray expected = QByteArray("RIFF", 4) + Le32(36) + "WAVE" + "fmt " + Le32(16) + Le16(1) + Le16(2) +
        Le32(44100) + Le32(176400) + Le16(4) + Le16(16) + "data" + Le32(0);
    ASSERT_EQ(expected.size(), 44);
    EXPECT_EQ(audiotest::ReadBytes(path).toHex().toStdString(), expected.toHex().toStdString());

    // An existing file is replaced, here by a mono 8000 Hz template.
    audiotest::WriteBytes(path, QByteArray(1000, 'z'));
    // The 1000-byte file must come back as 44 bytes, so the old content is replaced and not
    // overwritten in place.
    ASSERT_TRUE(CreateAudioFile(path, 8000, 1, 1));
    const QByteArray mono = audiotest::ReadBytes(path);
    ASSERT_EQ(mono.size(), 44);
    // Offset 28 holds bytes per second, 8000 * 1 * 2 = 16000, and offset 32 holds block align, 1 *
    // 2 = 2.
    EXPECT_EQ(qFromLittleEndian<uint32_t>(mono.constData() + 28), 16000u);
    EXPECT_EQ(qFromLittleEndian<uint16_t>(mono.constData() + 32), 2);
}

TEST(CreateAudioFileTest, OtherTagsCarryTheirLargestRecord)
{
    struct Case
    {
        int16_t tag;
        int fmtSize;
        uint16_t bits;
    };
    // Each entry lists a tag, its format record size and its bits per sample. For tag 17: 12 + 8 +
    // 20 + 8 = 48 bytes in the file, and a RIFF size of 4 + 8 + 20 + 8 = 40.
    const Case cases[] = {{3, 18, 32}, {6, 18, 8}, {7, 18, 8}, {17, 20, 4}};
    for (const Case& c : cases) {
        const QString path = audiotest::TestFolder(QStringLiteral("create")) + QStringLiteral("/tag%1.wav").arg(c.tag);
        ASSERT_TRUE(CreateAudioFile(path, 22050, 2, c.tag)) << c.tag;
        const QByteArray b = audiotest::ReadBytes(path);
        // An odd format size gets one pad byte, so 18 stays 18 and 19 would become 20.
        const int padded = c.fmtSize + (c.fmtSize & 1);
        ASSERT_EQ(b.size(), 12 + 8 + padded + 8) << c.tag;
        EXPECT_EQ(qFromLittleEndian<uint32_t>(b.constData() + 4), uint32_t(4 + 8 + padded + 8)) << c.tag;
        EXPECT_EQ(qFromLittleEndian<uint32_t>(b.constData() + 16), uint32_t(c.fmtSize)) << c.tag;
        WaveFormatRecord f;
        int32_t length = -1;
        // Each created file must read back through ReadWaveFormat with its tag, rate, channels and
        // bits, and a data length of 0.
        ASSERT_EQ(ReadWaveFormat(path, f, length), 0) << c.tag;
        EXPECT_EQ(f.FormatTag, uint16_t(c.tag));
        EXPECT_EQ(f.Channels, 2);
        EXPECT_EQ(f.SamplesPerSec, 22050u);
        EXPECT_EQ(f.BitsPerSample, c.bits);
        EXPECT_EQ(length, 0);
    }
}

TEST(CreateAudioFileTest, RefusalsWriteNothing)
{
    const QString folder = audiotest::TestFolder(QStringLiteral("create"));
    // An empty path, a zero rate, zero channels, tag 0x55 and a folder that does not exist are all
    // refused.
    EXPECT_FALSE(CreateAudioFile(QString(), 44100, 2, 1));
    EXPECT_FALSE(CreateAudioFile(folder + QStringLiteral("/r0.wav"), 0, 2, 1));
    EXPECT_FALSE(CreateAudioFile(folder + QStringLiteral("/c0.wav"), 44100, 0, 1));
    EXPECT_FALSE(CreateAudioFile(folder + QStringLiteral("/tag.wav"), 44100, 2, 0x55));
    EXPECT_FALSE(CreateAudioFile(folder + QStringLiteral("/nofolder/x.wav"), 44100, 2, 1));
    // The refused parameter cases must leave no file behind.
    for (const char* name : {"r0.wav", "c0.wav", "tag.wav"})
        EXPECT_FALSE(QFile::exists(folder + QLatin1Char('/') + QString::fromLatin1(name))) << name;
}

TEST(CheckMultimediaResultTest, ShowsABoxOnlyForAReportedFailure)
{
    TestPrompter().Reset();
    // No box for code 0, even when asked, and none for a failure when the flag is false; the code
    // always comes back unchanged.
    EXPECT_EQ(CheckMultimediaResult(0, true, QStringLiteral("FluvPlay Open")), 0);
    EXPECT_EQ(CheckMultimediaResult(5, false, QStringLiteral("FluvPlay Open")), 5);
    EXPECT_TRUE(TestPrompter().ShownItems().isEmpty());

    // A box is shown when the flag is set and the code is nonzero. Its title is the module title,
    // plus " - " and the context when one is given. A code with no known text gets a generic
    // message ending in the number.
    EXPECT_EQ(CheckMultimediaResult(mmeAllocated, true, QStringLiteral("FluvPlay Open")), mmeAllocated);
    EXPECT_EQ(CheckMultimediaResult(4242, true, QString()), 4242);
    const auto shown = TestPrompter().ShownItems();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, MultimediaErrorText(mmeAllocated));
    EXPECT_EQ(shown[0].title, QStringLiteral("QDFluvane3 - FluvPlay Open"));
    EXPECT_EQ(shown[0].icon, Prompter::Icon::Information);
    EXPECT_FALSE(shown[0].modal);
    EXPECT_EQ(
        shown[1].text,
        QStringLiteral("The Windows(TM) Multimedia Sub-System has returned with an unknown error, the code was: 4242"));
    EXPECT_EQ(shown[1].title, QStringLiteral("QDFluvane3"));
}

TEST(PackWordsTest, HalvesAndOverflow)
{
    struct Case
    {
        int32_t low, high;
        uint32_t expected;
        bool overflow;
    };
    // The low argument fills bits 0 to 15 and the high argument fills bits 16 to 31. Values from
    // -32768 to 65535 are taken as 16-bit patterns, so -1 becomes FFFF and -32768 becomes 8000.
    // 65536 or -32769 set the overflow flag and give 0.
    const Case cases[] = {
        {65535, 0, 0x0000FFFFu, false},
        {0, 65535, 0xFFFF0000u, false},
        {0x1234, 0x5678, 0x56781234u, false},
        {-1, -32768, 0x8000FFFFu, false},
        {65536, 0, 0, true},
        {0, -32769, 0, true},
    };
    for (const Case& c : cases) {
        // The flag is preset to the opposite of the expected value, so the check proves PackWords
        // wrote it.
        bool overflow = !c.overflow;
        EXPECT_EQ(uint32_t(PackWords(c.low, c.high, &overflow)), c.expected) << c.low << "," << c.high;
        EXPECT_EQ(overflow, c.overflow) << c.low << "," << c.high;
    }
}

TEST(FillSampleRateListTest, ListsTheFlaggedRatesAndSelects)
{
    QComboBox combo;
    // Flags 190 give five rates, 11,025Hz to 48,000Hz, with the rate kept as item data. A
    // selection of 96000, which is not among them, leaves no current item.
    FillSampleRateList(&combo, 190, 96000);
    ASSERT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("11,025Hz"));
    EXPECT_EQ(combo.itemText(4), QStringLiteral("48,000Hz"));
    EXPECT_EQ(combo.itemData(2).toInt(), 33075);
    EXPECT_EQ(combo.currentIndex(), -1);

    // Refilling the same combo with 8, and then with 44100, as the last argument selects 33,075Hz
    // and 44,100Hz respectively.
    FillSampleRateList(&combo, 190, 8);
    EXPECT_EQ(combo.currentText(), QStringLiteral("33,075Hz"));
    FillSampleRateList(&combo, 190, 44100);
    EXPECT_EQ(combo.currentText(), QStringLiteral("44,100Hz"));

    QListWidget list;
    // For a list widget the rate goes into Qt::UserRole. Flags 1 | 64 give two rows, and 1 as the
    // last argument selects row 0.
    FillSampleRateList(&list, 1 | 64, 1);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("96,000Hz"));
    EXPECT_EQ(list.item(1)->data(Qt::UserRole).toInt(), 96000);
    EXPECT_EQ(list.currentRow(), 0);

    QLineEdit other;
    other.setText(QStringLiteral("kept"));
    // A widget that is neither a combo box nor a list widget is left exactly as it was.
    FillSampleRateList(&other, 190, 0);
    EXPECT_EQ(other.text(), QStringLiteral("kept"));
}
} // namespace
