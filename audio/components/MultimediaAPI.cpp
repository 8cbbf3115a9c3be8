/*
 * Carries out the multimedia procedures declared alongside: error reporting through the current
 * Prompter, 16-bit packing, WAVE parsing over RiffReader, writing a WAVE template, and filling a
 * rate list. ReadWaveFormat locates the RIFF "WAVE" form and then its "fmt " and "data" chunks;
 * RiffReader checks each size against the parent chunk and the file. CreateAudioFile builds a
 * 16-bit PCM record and asks FormatTagDetails to complete it. It then has that record converted to
 * the requested tag and assembles the RIFF header, the padded "fmt " chunk and an empty "data"
 * chunk in memory before a single write. The procedures share no state.
 */
#include "audio/components/MultimediaAPI.h"

#include "audio/base/FluvaneModule.h"
#include "audio/components/FormatTagDetails.h"
#include "audio/base/MultimediaError.h"
#include "common/helpers/Prompter.h"
#include "audio/components/RiffReader.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <algorithm>

namespace {
// Every log line of this file goes out at debug level 5, with the caller's indent passed through.
void Log(const QString& strText, int32_t lIndent)
{
    FluvaneWriteDebug(strText, 5, lIndent);
}

// Appends v little-endian, lowest byte first, as RIFF stores sizes: 36 becomes 24 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
// Appends exactly four characters of id without its terminator, so each caller passes a
// four-letter code.
void PutId(std::vector<uint8_t>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}
} // namespace

int32_t CheckMultimediaResult(int32_t lResult, bool bReportErrors, const QString& strContext)
{
    // Nothing is shown for success or when reporting is off; either way the code comes back
    // unchanged for the caller to test.
    if (lResult == 0 || !bReportErrors)
        return lResult;
    QString text = MultimediaErrorText(lResult);
    if (text.isEmpty())
        text =
            QStringLiteral("The Windows(TM) Multimedia Sub-System has returned with an unknown error, the code was: ") +
            QString::number(lResult);
    QString title = FluvaneAppTitle();
    if (!strContext.isEmpty())
        title += QStringLiteral(" - ") + strContext;
    Prompter::Current().MessageBox(text, title, Prompter::Icon::Information, Prompter::Buttons::Ok, false);
    return lResult;
}

int32_t PackWords(int32_t lLow, int32_t lHigh, bool* pbOverflow)
{
    // Each half accepts both the signed and the unsigned 16-bit range, so -1 and 65535 pack to the
    // same bits.
    const bool fits = lLow >= -32768 && lLow <= 65535 && lHigh >= -32768 && lHigh <= 65535;
    if (pbOverflow)
        *pbOverflow = !fits;
    if (!fits)
        return 0;
    // Each half is cut to 16 bits before the shift: lLow -1 and lHigh 2 give 0x0002FFFF, which is
    // 196607.
    return int32_t((uint32_t(uint16_t(lHigh)) << 16) | uint32_t(uint16_t(lLow)));
}

int32_t ReadWaveFormat(const QString& strFileName, WaveFormatRecord& rFormat, int32_t& lDataLength)
{
    const QFileInfo info(strFileName);
    if (!info.isFile() || info.size() <= 0)
        return -1;
    // The length is reset only once the file is known to exist, so a -1 for a missing or empty
    // file leaves the caller's length as it was.
    lDataLength = 0;
    RiffReader reader;
    if (reader.Open(strFileName) != 0)
        return -1;
    RiffChunk riff;
    int32_t rc = reader.FindRiff("WAVE", riff);
    if (rc != 0)
        return rc;
    RiffChunk fmt;
    rc = reader.FindChunk(riff, "fmt ", fmt);
    if (rc != 0)
        return rc;
    // An empty format chunk succeeds without touching rFormat or looking for the data chunk, so
    // lDataLength stays 0.
    if (fmt.Size == 0)
        return 0;
    uint8_t bytes[WaveFormatRecord::kRecordBytes] = {};
    int32_t got = 0;
    // ReadData clips to the chunk size, so got may be less than the record size, for example 16
    // for a plain PCM chunk; only those got bytes are handed on.
    if (reader.ReadData(fmt, bytes, WaveFormatRecord::kRecordBytes, &got) != 0)
        return -1;
    rFormat.OverwriteBytes(bytes, got);
    RiffChunk data;
    rc = reader.FindChunk(riff, "data", data);
    // Only a corrupt data chunk fails the call; any other non-zero code, such as a missing chunk,
    // still answers 0 with lDataLength 0.
    if (rc == mmioBadChunk)
        return rc;
    if (rc == 0) {
        // A chunk size above 2^31 - 1 cannot be told to a caller that takes a
        // 32-bit signed length; such a file is refused rather than misread.
        if (data.Size > uint32_t(INT32_MAX))
            return mmioBadChunk;
        lDataLength = int32_t(data.Size);
    }
    return 0;
}

bool CreateAudioFile(const QString& strFileName, int32_t lSampleRate, int16_t iChannels, int16_t iFormatTag)
{
    Log(QStringLiteral("Start CreateAudioFile"), 1);
    if (strFileName.isEmpty()) {
        Log(QStringLiteral("Exit CreateAudioFile (Filename = \"\")"), 2);
        return false;
    }
    if (lSampleRate == 0) {
        Log(QStringLiteral("Exit CreateAudioFile (SampleRate = 0)"), 2);
        return false;
    }
    if (iChannels == 0) {
        Log(QStringLiteral("Exit CreateAudioFile (Channels = 0)"), 2);
        return false;
    }

    // The 16-bit PCM source, completed by the format catalogue.
    WaveFormatRecord source;
    source.FormatTag = wftPCM;
    source.Channels = uint16_t(iChannels);
    source.SamplesPerSec = uint32_t(lSampleRate);
    // Two bytes per 16-bit sample: stereo at 44100 Hz gives 176400 bytes per second and a block
    // align of 4.
    source.AvgBytesPerSec = uint32_t(iChannels) * uint32_t(lSampleRate) * 2;
    source.BlockAlign = uint16_t(iChannels * 2);
    source.BitsPerSample = 16;
    WaveFormatRecord pcm;
    pcm.FormatTag = wftPCM;
    pcm.Channels = source.Channels;
    pcm.SamplesPerSec = source.SamplesPerSec;
    // This first pass completes PCM from PCM, and SuggestFormat accepts only a 16-bit PCM source;
    // pcm then becomes the source for the requested tag.
    int32_t rc = FormatTagDetails::SuggestFormat(source, pcm, WaveFormatRecord::kRecordBytes);
    if (rc != 0) {
        Log(QStringLiteral("Exit CreateAudioFile (acmFormatSuggestFailed. rc = ") + QString::number(rc), 2);
        return false;
    }

    int32_t largest = 0;
    // The room needed for the target tag's record; an unknown tag ends the call here, before any
    // file is touched.
    rc = FormatTagDetails::LargestFormatSize(uint16_t(iFormatTag), &largest);
    if (rc != 0) {
        Log(QStringLiteral("Exit CreateAudioFile (acmFormatTagDetails failed. rc = ") + QString::number(rc), 2);
        return false;
    }

    WaveFormatRecord target;
    target.FormatTag = uint16_t(iFormatTag);
    target.Channels = pcm.Channels;
    target.SamplesPerSec = pcm.SamplesPerSec;
    // A refused suggestion means no file is written, and the call answers false.
    const bool suggested = FormatTagDetails::SuggestFormat(pcm, target, largest) == 0;

    bool written = false;
    if (suggested) {
        const std::vector<uint8_t> fmt = target.ToChunk(largest);
        // RIFF chunks start on even offsets, so an odd record gets one zero pad byte that its own
        // chunk size does not count.
        const uint32_t fmtPadded = uint32_t(fmt.size() + (fmt.size() & 1));
        std::vector<uint8_t> file;
        PutId(file, "RIFF");
        // The RIFF size counts everything after its own size field: form type 4, fmt header 8,
        // padded record, data header 8. A 16-byte record gives 36 and a 44-byte file.
        Put32(file, 4 + 8 + fmtPadded + 8);
        PutId(file, "WAVE");
        PutId(file, "fmt ");
        Put32(file, uint32_t(fmt.size()));
        file.insert(file.end(), fmt.begin(), fmt.end());
        if (fmt.size() & 1)
            file.push_back(0);
        PutId(file, "data");
        // The data chunk is left at size 0: the file is a template with no samples.
        Put32(file, 0);

        QFile out(strFileName);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            written = out.write(reinterpret_cast<const char*>(file.data()), qint64(file.size())) == qint64(file.size());
            // written stays true only when every byte went out and the flush succeeded; a file
            // that could not be opened leaves it false.
            written = out.flush() && written;
            out.close();
        }
    }
    Log(QStringLiteral("Finish CreateAudioFile"), 2);
    return suggested && written;
}

void FillSampleRateList(QObject* pList, int32_t lFlags, int32_t lSelected)
{
    struct Rate
    {
        int32_t Bit;
        const char* Text;
        int32_t Hz;
    };
    // Each rate has its own bit in lFlags, so any combination of rates can be asked for at once.
    static const Rate kRates[] = {
        {1, "8,000Hz", 8000},    {2, "11,025Hz", 11025},  {4, "22,050Hz", 22050},  {8, "33,075Hz", 33075},
        {16, "44,100Hz", 44100}, {32, "48,000Hz", 48000}, {64, "96,000Hz", 96000},
    };
    auto* combo = qobject_cast<QComboBox*>(pList);
    auto* list = qobject_cast<QListWidget*>(pList);
    // Any other object, or null, is left alone, since qobject_cast answers null for both.
    if (!combo && !list)
        return;
    if (combo)
        combo->clear();
    else
        list->clear();
    int select = -1;
    for (const Rate& r : kRates) {
        if (!(lFlags & r.Bit))
            continue;
        int index;
        if (combo) {
            combo->addItem(QString::fromLatin1(r.Text), r.Hz);
            index = combo->count() - 1;
        } else {
            auto* item = new QListWidgetItem(QString::fromLatin1(r.Text), list);
            item->setData(Qt::UserRole, r.Hz);
            index = list->count() - 1;
        }
        // Bits run from 1 to 64 and rates start at 8000, so lSelected can match either way without
        // ambiguity; a later match replaces an earlier one.
        if (lSelected == r.Bit || lSelected == r.Hz)
            select = index;
    }
    // A combo box gets -1 when nothing matched, leaving no entry current; a list's current row is
    // set only on a match.
    if (combo)
        combo->setCurrentIndex(select);
    else if (select >= 0)
        list->setCurrentRow(select);
}
