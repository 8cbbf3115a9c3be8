/*
 * Computes an AudioFormat's data rate and turns all of its fields into, and back from, a
 * comma-separated name=value text. BytesPerSecond asks FormatTagDetails for a WAVE coding's byte
 * rate before falling back to simple sums. SetFormatText parses into a copy and applies it only
 * when the whole text has been read without error.
 */
#include "audio/components/AudioFormat.h"

#include "audio/components/FormatTagDetails.h"
#include "common/helpers/cqdGeneralFunctions.h"

#include <QStringList>

int32_t AudioFormat::BytesPerSecond() const
{
    // Describes the source as 16-bit PCM because SuggestFormat accepts no other source. If either
    // call refuses the tag, the uncompressed sum below is used instead.
    if (m_lFileType == aftWave && m_lSampleRate > 0 && m_lChannels > 0) {
        WaveFormatRecord source;
        source.FormatTag = wftPCM;
        source.BitsPerSample = 16;
        WaveFormatRecord target;
        target.FormatTag = uint16_t(m_lFormatTag);
        target.Channels = uint16_t(m_lChannels);
        target.SamplesPerSec = uint32_t(m_lSampleRate);
        int32_t size = 0;
        if (FormatTagDetails::LargestFormatSize(target.FormatTag, &size) == 0 &&
            FormatTagDetails::SuggestFormat(source, target, size) == 0)
            return int32_t(target.AvgBytesPerSec);
    }
    // kbit/s times 125 is bytes a second: 128 kbit/s gives 16000.
    if (m_lFileType == aftMp3 && m_lEncoderValue > 0)
        return m_lEncoderValue * 125;
    // Computed in 64 bits: 44100 Hz, 2 channels, 16 bits gives 176400.
    return int32_t(int64_t(m_lSampleRate) * m_lChannels * m_lBits / 8);
}

QString AudioFormat::FormatText() const
{
    return QStringLiteral("FileType=%1,SampleRate=%2,Channels=%3,BitsPerSample=%4,FormatTag=%5,EncoderValue=%6,"
                          "Profile=%7,ProfileValue=%8")
        .arg(m_lFileType)
        .arg(m_lSampleRate)
        .arg(m_lChannels)
        .arg(m_lBits)
        .arg(m_lFormatTag)
        .arg(m_lEncoderValue)
        .arg(qdGeneralFunctions.EscapeText(m_strProfile))
        .arg(m_lProfileValue);
}

bool AudioFormat::SetFormatText(const QString& strText)
{
    // Parsing into a copy means a bad number leaves this object unchanged.
    AudioFormat next = *this;
    int32_t* const numbers[] = {&next.m_lFileType,  &next.m_lSampleRate,   &next.m_lChannels,    &next.m_lBits,
                                &next.m_lFormatTag, &next.m_lEncoderValue, &next.m_lProfileValue};
    const char* const names[] = {"FileType",  "SampleRate",   "Channels",    "BitsPerSample",
                                 "FormatTag", "EncoderValue", "ProfileValue"};
    int found = 0;
    for (const QString& item : strText.split(QLatin1Char(','))) {
        const int eq = item.indexOf(QLatin1Char('='));
        // Items without "=" or with an empty name are skipped.
        if (eq <= 0)
            continue;
        const QString name = item.left(eq).trimmed();
        // The profile is unescaped as it stands; numbers are trimmed before conversion.
        const QString value = item.mid(eq + 1);
        if (name.compare(QLatin1String("Profile"), Qt::CaseInsensitive) == 0) {
            next.m_strProfile = qdGeneralFunctions.UnescapeText(value);
            ++found;
            continue;
        }
        // Unknown names are ignored, and a name given twice keeps its last value.
        for (size_t i = 0; i < std::size(names); ++i) {
            if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) != 0)
                continue;
            bool ok = false;
            const int number = value.trimmed().toInt(&ok);
            if (!ok)
                return false;
            *numbers[i] = number;
            ++found;
        }
    }
    // Counts recognised names, so a text made only of unknown names is refused.
    if (found == 0)
        return false;
    *this = next;
    return true;
}
