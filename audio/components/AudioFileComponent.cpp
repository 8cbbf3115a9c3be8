/*
 * Reads and writes audio through libsndfile as interleaved signed 16-bit samples, converting rate
 * and channel count with a SampleConverterComponent whenever the caller's format (SetFormat)
 * differs from the file's. The encoder set-up methods only store a rate, a channel count, a WAVE
 * subtype or a 0..1 compression level, and CreateFile applies them to the next file it makes.
 * OpenFile and CreateFile each close any open file first, record its rate, channels and frame
 * count, then rebuild the converter through PrepareConverter in the direction of the open file.
 * Reading pulls file frames through the converter into m_pending and hands out the requested
 * count, keeping the rest for the next call; writing converts into m_pending and writes it
 * straight away. Failures store their text in m_strLastError through Fail, and CloseFile writes
 * the converter's remaining samples before closing a written file.
 */
#include "audio/components/AudioFileComponent.h"

#include "audio/components/FormatSettingsComponent.h"
#include "audio/components/FormatTagDetails.h"
#include "audio/components/MultimediaAPI.h"

#include <QFile>
#include <algorithm>
#include <sndfile.h>

namespace {
// The class keeps the handle untyped, so every library call on it goes through this cast.
SNDFILE* Handle(void* p)
{
    return static_cast<SNDFILE*>(p);
}

// With a null handle libsndfile reports the error of the last failed sf_open, which is how
// OpenFile and CreateFile use it; with a handle it reports that file's last error.
QString LibraryError(SNDFILE* pFile)
{
    return QString::fromLocal8Bit(sf_strerror(pFile));
}

// The file library's coding for a WAVE format record; 0 when it has none.
int SubtypeOf(const WaveFormatRecord& rFormat)
{
    switch (rFormat.FormatTag) {
    case wftPCM:
        // PCM widths other than 8, 16, 24 and 32 bits give 0, so SetFormatFromTemplate refuses the
        // template.
        switch (rFormat.BitsPerSample) {
        // 8-bit WAVE PCM is unsigned, hence the unsigned subtype.
        case 8: return SF_FORMAT_PCM_U8;
        case 16: return SF_FORMAT_PCM_16;
        case 24: return SF_FORMAT_PCM_24;
        case 32: return SF_FORMAT_PCM_32;
        default: return 0;
        }
    // IEEE float is double only at 64 bits; any other width is written as 32-bit float.
    case wftIeeeFloat: return rFormat.BitsPerSample == 64 ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT;
    case wftALaw: return SF_FORMAT_ALAW;
    case wftMuLaw: return SF_FORMAT_ULAW;
    case wftImaAdpcm: return SF_FORMAT_IMA_ADPCM;
    default: return 0;
    }
}
} // namespace

AudioFileComponent::AudioFileComponent() = default;

AudioFileComponent::~AudioFileComponent()
{
    CloseFile();
}

// Returns false so bool methods can end with "return Fail(...)"; methods returning other types
// call it and ignore the result.
bool AudioFileComponent::Fail(const QString& strText)
{
    m_strLastError = strText;
    return false;
}

// Drops any converted samples still waiting and the end flag, so it must run after every change of
// file, format or position. The converter is set up only when rate or channels differ, and its
// output is always 16-bit. For example, a 48000 Hz stereo file read at 44100 Hz stereo converts,
// while 44100 Hz stereo read as 44100 Hz stereo passes samples through unchanged.
void AudioFileComponent::PrepareConverter(int32_t lInRate, int32_t lInChannels, int32_t lOutRate, int32_t lOutChannels)
{
    m_pending.clear();
    m_bEnded = false;
    m_bConverting = lInRate != lOutRate || lInChannels != lOutChannels;
    if (m_bConverting) {
        m_converter.SetInputFormat(lInRate, lInChannels);
        m_converter.SetOutputFormat(lOutRate, lOutChannels, 16);
        m_converter.Prepare(1);
    }
}

// The two unnamed arguments are ignored.
bool AudioFileComponent::OpenFile(const QString& strFileName, int32_t, int32_t)
{
    // Closing first means a file still being written gets its last samples and header before the
    // new one opens.
    CloseFile();
    m_strLastError.clear();
    SF_INFO info{};
    // The path is passed to libsndfile in the local 8-bit file-system encoding.
    const QByteArray path = QFile::encodeName(strFileName);
    SNDFILE* file = sf_open(path.constData(), SFM_READ, &info);
    if (!file)
        return Fail(QStringLiteral("The file \"%1\" could not be opened: %2").arg(strFileName, LibraryError(nullptr)));
    if (info.samplerate < kMinConverterRate || info.samplerate > kMaxConverterRate || info.channels < 1) {
        // A rate nobody can play or convert (a damaged or hostile header) is
        // a format error, before it sizes any work.
        sf_close(file);
        return Fail(QStringLiteral("The file \"%1\" has an unsupported format: %2 Hz, %3 channels")
                        .arg(strFileName)
                        .arg(info.samplerate)
                        .arg(info.channels));
    }
    // The format is set to the file's own, so reads start unconverted until SetFormat asks for
    // something else.
    m_pFile = file;
    m_bWriting = false;
    m_lFileRate = info.samplerate;
    m_lFileChannels = info.channels;
    // For a stream of unknown length libsndfile reports SF_COUNT_MAX here, which StreamEnded,
    // TotalFrames and LengthMs depend on.
    m_lFileFrames = info.frames;
    m_lFormatRate = info.samplerate;
    m_lFormatChannels = info.channels;
    PrepareConverter(m_lFileRate, m_lFileChannels, m_lFormatRate, m_lFormatChannels);
    return true;
}

bool AudioFileComponent::CloseFile()
{
    if (!m_pFile)
        return true;
    bool ok = true;
    // The flushed samples are already in the file's format, but WriteSamples counts frames by the
    // format's channels and would convert them again. So conversion is switched off and the format
    // is set to the file's for this one write. It is then restored, so the caller's SetFormat
    // outlives the file.
    if (m_bWriting && m_bConverting) {
        // The resampler's last few milliseconds.
        m_bConverting = false;
        const int32_t formatRate = m_lFormatRate;
        const int32_t formatChannels = m_lFormatChannels;
        std::vector<int16_t> rest = m_converter.Flush();
        m_lFormatRate = m_lFileRate;
        m_lFormatChannels = m_lFileChannels;
        if (!rest.empty())
            ok = WriteSamples(rest);
        m_lFormatRate = formatRate;
        m_lFormatChannels = formatChannels;
    }
    // A failed close only counts as a failure for a file being written; closing a file that was
    // read always ends in true here.
    if (sf_close(Handle(m_pFile)) != 0 && m_bWriting)
        ok = Fail(QStringLiteral("The file could not be finished"));
    m_pFile = nullptr;
    m_bWriting = false;
    m_lFileRate = m_lFileChannels = 0;
    m_lFileFrames = 0;
    m_pending.clear();
    return ok;
}

// Asks sf_format_check about 44100 Hz stereo MPEG layer III; false where the library was built
// without MP3 encoding.
bool AudioFileComponent::CanWriteMp3()
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    return sf_format_check(&info) != 0;
}

bool AudioFileComponent::SetFormatFromTemplate(const QString& strWaveFile)
{
    WaveFormatRecord format;
    int32_t dataLength = 0;
    const int32_t rc = ReadWaveFormat(strWaveFile, format, dataLength);
    if (rc != 0)
        return Fail(
            QStringLiteral("The template \"%1\" is not a readable WAVE file (code %2)").arg(strWaveFile).arg(rc));
    const int subtype = SubtypeOf(format);
    if (subtype == 0 || format.Channels == 0 || format.SamplesPerSec == 0)
        return Fail(QStringLiteral("The template \"%1\" holds a WAVE coding that cannot be written (tag %2, %3 bits)")
                        .arg(strWaveFile)
                        .arg(format.FormatTag)
                        .arg(format.BitsPerSample));
    // These values take effect only at the next CreateFile. The rate and channels apply to
    // whatever writer format it is given, not only WAVE.
    m_lSubtype = subtype;
    m_lEncoderRate = int32_t(format.SamplesPerSec);
    m_lEncoderChannels = format.Channels;
    return true;
}

bool AudioFileComponent::SetupVorbisEncoder(int32_t lSampleRate, int32_t lQuality, int32_t lChannels)
{
    m_lEncoderRate = lSampleRate;
    m_lEncoderChannels = lChannels;
    // Quality is limited to 0..10 and turned round into a compression level: quality 10 gives 0.0,
    // quality 3 gives 0.7.
    m_dCompression = 1.0 - std::clamp(lQuality, 0, 10) / 10.0;
    return true;
}

bool AudioFileComponent::SetupFlacEncoder(const FormatSettingsComponent& settings)
{
    m_lEncoderRate = settings.SampleRate();
    m_lEncoderChannels = settings.Channels();
    // Level 0..8 is scaled to 0..1: level 5 gives 0.625.
    m_dCompression = settings.CompressionLevel() / 8.0;
    return true;
}

// The two unnamed integers are ignored.
bool AudioFileComponent::SetupMp3Encoder(int32_t lSampleRate, int32_t lChannels, int32_t lBitRate, int32_t, int32_t,
                                         bool bConstant)
{
    m_lEncoderRate = lSampleRate;
    m_lEncoderChannels = lChannels;
    // The file library names MP3 quality as a level: 0 is 320 kbit/s, 1 is 32.
    m_dCompression = (320.0 - std::clamp(lBitRate, 32, 320)) / (320.0 - 32.0);
    m_bConstantBitRate = bConstant;
    return true;
}

bool AudioFileComponent::CreateFile(const QString& strFileName, int32_t lWriterFormat)
{
    CloseFile();
    m_strLastError.clear();
    SF_INFO info{};
    // A rate or channel count set by a set-up method wins; otherwise the file takes the input
    // format, so no conversion is needed.
    info.samplerate = m_lEncoderRate > 0 ? m_lEncoderRate : m_lFormatRate;
    info.channels = m_lEncoderChannels > 0 ? m_lEncoderChannels : m_lFormatChannels;
    switch (lWriterFormat) {
    // Without a template, WAVE is written as 16-bit PCM.
    case awfWave: info.format = SF_FORMAT_WAV | (m_lSubtype ? m_lSubtype : SF_FORMAT_PCM_16); break;
    case awfFlac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    case awfMp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
    case awfOggVorbis: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    default: return Fail(QStringLiteral("There is no writer for format number %1").arg(lWriterFormat));
    }
    // Checking before sf_open means no file is created or replaced when the library cannot write
    // this combination.
    if (!sf_format_check(&info))
        return Fail(QStringLiteral("The file library cannot write format number %1 at %2 Hz with %3 channels")
                        .arg(lWriterFormat)
                        .arg(info.samplerate)
                        .arg(info.channels));
    const QByteArray path = QFile::encodeName(strFileName);
    SNDFILE* file = sf_open(path.constData(), SFM_WRITE, &info);
    if (!file)
        return Fail(QStringLiteral("The file \"%1\" could not be created: %2").arg(strFileName, LibraryError(nullptr)));
    // Only MP3 takes a bit-rate mode.
    if (lWriterFormat == awfMp3) {
        int mode = m_bConstantBitRate ? SF_BITRATE_MODE_CONSTANT : SF_BITRATE_MODE_VARIABLE;
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    }
    // WAVE takes no compression level, and -1 (nothing set up) leaves the library's default.
    if (lWriterFormat != awfWave && m_dCompression >= 0) {
        double level = m_dCompression;
        sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    m_pFile = file;
    m_bWriting = true;
    // MP3 is written from floats, see WriteSamples.
    m_bWriteFloat = lWriterFormat == awfMp3;
    m_lFileRate = info.samplerate;
    m_lFileChannels = info.channels;
    m_lFileFrames = 0;
    // For writing, the caller's format is the converter's input and the file's format its output,
    // the reverse of reading.
    PrepareConverter(m_lFormatRate, m_lFormatChannels, m_lFileRate, m_lFileChannels);
    return true;
}

// Stored even with no file open, for the next OpenFile or CreateFile to use. With a file open, the
// converter is rebuilt in that file's direction, discarding any converted samples not yet handed
// out.
void AudioFileComponent::SetFormat(int32_t lSampleRate, int32_t lChannels)
{
    m_lFormatRate = lSampleRate;
    m_lFormatChannels = lChannels;
    if (!m_pFile)
        return;
    if (m_bWriting)
        PrepareConverter(m_lFormatRate, m_lFormatChannels, m_lFileRate, m_lFileChannels);
    else
        PrepareConverter(m_lFileRate, m_lFileChannels, m_lFormatRate, m_lFormatChannels);
}

bool AudioFileComponent::WriteSamples(const std::vector<int16_t>& aryInteger)
{
    if (!m_pFile || !m_bWriting)
        return Fail(QStringLiteral("No file is open for writing"));
    if (m_lFormatChannels <= 0)
        return Fail(QStringLiteral("No input format is set"));
    // A trailing partial frame is dropped: 1001 samples in stereo are 500 frames.
    const size_t frames = aryInteger.size() / size_t(m_lFormatChannels);
    const int16_t* data = aryInteger.data();
    size_t outFrames = frames;
    // Converted output lands in m_pending and is counted in the file's channels, not the input's.
    if (m_bConverting) {
        if (!m_converter.ConvertSamples(aryInteger.data(), frames, m_pending))
            return Fail(m_converter.LastError());
        data = m_pending.data();
        outFrames = m_pending.size() / size_t(m_lFileChannels);
    }
    // The converter may hold every input frame back for now; that is success with nothing written.
    if (outFrames == 0)
        return true;
    sf_count_t written = 0;
    if (m_bWriteFloat) {
        // The file library's MP3 encoder scales 16-bit input wrongly; it is
        // right for float input.
        m_floatScratch.resize(outFrames * size_t(m_lFileChannels));
        for (size_t i = 0; i < m_floatScratch.size(); ++i)
            m_floatScratch[i] = float(data[i]) / 32768.0f;
        written = sf_writef_float(Handle(m_pFile), m_floatScratch.data(), sf_count_t(outFrames));
    } else {
        written = sf_writef_short(Handle(m_pFile), data, sf_count_t(outFrames));
    }
    // Cleared before the result is checked, so converted samples are never carried to the next
    // call, whether or not the write succeeded.
    m_pending.clear();
    if (written != sf_count_t(outFrames))
        return Fail(QStringLiteral("The file could not be written: ") + LibraryError(Handle(m_pFile)));
    // Counts file frames written, after conversion.
    m_lFileFrames += written;
    return true;
}

std::vector<int16_t> AudioFileComponent::ReadFrames(int32_t lFrames, bool* pbOk)
{
    // Stays false unless a success path sets it true.
    if (pbOk)
        *pbOk = false;
    std::vector<int16_t> out;
    if (!m_pFile || m_bWriting) {
        Fail(QStringLiteral("No file is open for reading"));
        return out;
    }
    // A request of zero or fewer frames succeeds with an empty result.
    if (lFrames <= 0) {
        if (pbOk)
            *pbOk = true;
        return out;
    }
    const size_t fileChannels = size_t(m_lFileChannels);
    if (!m_bConverting) {
        // In steps, so a request far beyond the file's end costs no more
        // memory than the audio that is there.
        constexpr int32_t kStep = 65536;
        int32_t total = 0;
        while (total < lFrames) {
            // Example: 150000 frames are read as 65536, 65536 and 18928.
            const int32_t want = std::min(kStep, lFrames - total);
            out.resize(size_t(total + want) * fileChannels);
            const sf_count_t got = sf_readf_short(Handle(m_pFile), out.data() + size_t(total) * fileChannels, want);
            // A negative count or a library error is a failure, unless StreamEnded takes it as the
            // end of an unknown-length stream.
            if (got < 0 || (sf_error(Handle(m_pFile)) != SF_ERR_NO_ERROR && !StreamEnded(got, want))) {
                Fail(QStringLiteral("The file could not be read: ") + LibraryError(Handle(m_pFile)));
                out.clear();
                return out;
            }
            total += int32_t(got);
            // A short read means the end of the file.
            if (got < want)
                break;
        }
        // Trims the buffer to the frames actually read.
        out.resize(size_t(total) * fileChannels);
    } else {
        // In this path, wanted and m_pending are counted in the output format's channels.
        const size_t outChannels = size_t(m_lFormatChannels);
        const size_t wanted = size_t(lFrames) * outChannels;
        // Holds at most 4096 file frames, the largest step read below.
        std::vector<int16_t> input(4096 * fileChannels);
        std::vector<int16_t> converted;
        // Output rate over input rate; a file rate of 0 is treated as 1 to avoid dividing by zero.
        const double ratio = double(m_lFormatRate) / double(std::max(m_lFileRate, 1));
        // m_bEnded stops further reads once the converter's tail has been flushed.
        while (m_pending.size() < wanted && !m_bEnded) {
            // No more input than the frames still wanted need (plus the
            // resampler's delay), so one call's work follows its request.
            const double need = double((wanted - m_pending.size()) / outChannels) / ratio;
            const sf_count_t step = sf_count_t(std::clamp(need + 64.0, 1.0, 4096.0));
            const sf_count_t got = sf_readf_short(Handle(m_pFile), input.data(), step);
            if (got < 0 || (sf_error(Handle(m_pFile)) != SF_ERR_NO_ERROR && !StreamEnded(got, step))) {
                Fail(QStringLiteral("The file could not be read: ") + LibraryError(Handle(m_pFile)));
                return out;
            }
            // A read of zero frames is the end, so the converter's remaining samples are flushed
            // exactly once.
            if (got == 0) {
                converted = m_converter.Flush();
                m_bEnded = true;
            } else if (!m_converter.ConvertSamples(input.data(), size_t(got), converted)) {
                Fail(m_converter.LastError());
                return out;
            }
            m_pending.insert(m_pending.end(), converted.begin(), converted.end());
        }
        // Fewer than wanted only at the end; the surplus stays in m_pending for the next call.
        const size_t take = std::min(wanted, m_pending.size());
        out.assign(m_pending.begin(), m_pending.begin() + ptrdiff_t(take));
        m_pending.erase(m_pending.begin(), m_pending.begin() + ptrdiff_t(take));
    }
    if (pbOk)
        *pbOk = true;
    return out;
}

bool AudioFileComponent::StreamEnded(int64_t lGot, int64_t lWanted) const
{
    // A file that does not know its length (a stream written through a pipe)
    // finds its end only by running into it: the decoder then reports an
    // error along with the short read.
    return m_lFileFrames == SF_COUNT_MAX && lGot >= 0 && lGot < lWanted;
}

// The mode is ignored; positions are always counted from the start of the file, in file frames.
int64_t AudioFileComponent::SeekFrame(int64_t lFrame, int32_t)
{
    if (!m_pFile || m_bWriting) {
        Fail(QStringLiteral("No file is open for reading"));
        return -1;
    }
    // A negative frame is treated as 0.
    const sf_count_t position = sf_seek(Handle(m_pFile), sf_count_t(std::max<int64_t>(lFrame, 0)), SEEK_SET);
    if (position < 0) {
        Fail(QStringLiteral("The position could not be reached: ") + LibraryError(Handle(m_pFile)));
        return -1;
    }
    // Resets the converter and clears m_pending, so no samples from the old position are handed
    // out after the seek.
    PrepareConverter(m_lFileRate, m_lFileChannels, m_lFormatRate, m_lFormatChannels);
    return position;
}

int32_t AudioFileComponent::TotalFrames() const
{
    // A stream of unknown length reports SF_COUNT_MAX, so this answers INT32_MAX.
    return int32_t(std::min<int64_t>(m_lFileFrames, INT32_MAX));
}

int32_t AudioFileComponent::SampleRate() const
{
    return m_lFileRate;
}
bool AudioFileComponent::IsOpen() const
{
    return m_pFile != nullptr;
}
int32_t AudioFileComponent::Channels() const
{
    return m_lFileChannels;
}

// Example: 100000 frames at 44100 Hz give 2 whole seconds plus 11800 * 1000 / 44100 = 267 ms, so
// 2267.
int32_t AudioFileComponent::LengthMs() const
{
    if (m_lFileRate <= 0)
        return 0;
    // A file of unknown length (a stream written through a pipe) claims the
    // largest count there is: whole seconds first, so nothing overflows.
    const int64_t lSeconds = m_lFileFrames / m_lFileRate;
    // 2147483 seconds or more would overflow the result once multiplied by 1000.
    if (lSeconds >= INT32_MAX / 1000)
        return INT32_MAX;
    return int32_t(lSeconds * 1000 + m_lFileFrames % m_lFileRate * 1000 / m_lFileRate);
}
