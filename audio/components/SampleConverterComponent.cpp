/*
 * Turns interleaved 16-bit frames into the output format in two stages: Mix adapts the channel
 * count, then a soxr stream changes the rate when the two rates differ. Prepare validates the
 * formats and builds that stream. A format change or Flush calls Release, and ConvertSamples
 * prepares again on its next call. Because mixing comes first, the resampler is created for the
 * output channel count, and m_mixed is reused between calls as the mixing buffer.
 */
#include "audio/components/SampleConverterComponent.h"

#include "audio/base/MultimediaError.h"

#include <bit>
#include <cstring>
#include <soxr.h>

// Convert hands the sample array over as raw bytes, which are little-endian only on such a
// machine.
static_assert(std::endian::native == std::endian::little, "samples are handed over as little-endian bytes");

SampleConverterComponent::SampleConverterComponent() = default;

SampleConverterComponent::~SampleConverterComponent()
{
    Release();
}

void SampleConverterComponent::Release()
{
    // Clearing m_bPrepared makes the next conversion rebuild the stream; whatever soxr still held
    // is lost.
    if (m_pResampler)
        soxr_delete(static_cast<soxr_t>(m_pResampler));
    m_pResampler = nullptr;
    m_bPrepared = false;
}

void SampleConverterComponent::SetInputFormat(int32_t lSampleRate, int32_t lChannels)
{
    m_lInRate = lSampleRate;
    m_lInChannels = lChannels;
    // A format change ends the current stream: held samples are dropped, not flushed.
    Release();
}

void SampleConverterComponent::SetOutputFormat(int32_t lSampleRate, int32_t lChannels, int32_t lBits)
{
    m_lOutRate = lSampleRate;
    m_lOutChannels = lBits == 16 ? lChannels : 0; // only 16-bit output exists; 0 makes Prepare refuse
    Release();
}

int32_t SampleConverterComponent::Prepare(int32_t)
{
    Release();
    m_strLastError.clear();
    // Both rates must lie within the converter range and both channel counts must be 1 or 2; an
    // output set with other than 16 bits has 0 channels and fails here.
    if (m_lInRate < kMinConverterRate || m_lInRate > kMaxConverterRate || m_lOutRate < kMinConverterRate ||
        m_lOutRate > kMaxConverterRate || m_lInChannels < 1 || m_lInChannels > 2 || m_lOutChannels < 1 ||
        m_lOutChannels > 2) {
        m_strLastError = QStringLiteral("Unsupported conversion: %1 Hz %2 ch to %3 Hz %4 ch (16-bit)")
                             .arg(m_lInRate)
                             .arg(m_lInChannels)
                             .arg(m_lOutRate)
                             .arg(m_lOutChannels);
        return acmNotPossible;
    }
    // Equal rates need no resampler, so m_pResampler stays null and ConvertSamples only mixes.
    if (m_lInRate != m_lOutRate) {
        soxr_error_t error = nullptr;
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER; // the same input always gives the same output
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1); // never a thread of its own
        // Created for the output channel count because Mix runs before the resampler.
        soxr_t s = soxr_create(double(m_lInRate), double(m_lOutRate), unsigned(m_lOutChannels), &error, &io, &quality,
                               &runtime);
        if (error || !s) {
            m_strLastError =
                QStringLiteral("The resampler could not be created: ") + QString::fromLatin1(error ? error : "");
            return acmNotPossible;
        }
        m_pResampler = s;
    }
    m_bPrepared = true;
    return 0;
}

bool SampleConverterComponent::Mix(const int16_t* pSamples, size_t lFrames, std::vector<int16_t>& aryOut) const
{
    aryOut.resize(lFrames * size_t(m_lOutChannels));
    // Prepare keeps both channel counts at 1 or 2, so the three branches are copy, mono to stereo,
    // and stereo to mono.
    if (m_lInChannels == m_lOutChannels) {
        std::memcpy(aryOut.data(), pSamples, aryOut.size() * sizeof(int16_t));
    } else if (m_lInChannels == 1) {
        for (size_t i = 0; i < lFrames; ++i)
            aryOut[2 * i] = aryOut[2 * i + 1] = pSamples[i];
    } else {
        for (size_t i = 0; i < lFrames; ++i)
            aryOut[i] = int16_t((int32_t(pSamples[2 * i]) + int32_t(pSamples[2 * i + 1])) / 2);
    }
    return true;
}

bool SampleConverterComponent::Resample(const int16_t* pSamples, size_t lFrames, std::vector<int16_t>& aryOut)
{
    auto* s = static_cast<soxr_t>(m_pResampler);
    const size_t channels = size_t(m_lOutChannels);
    // Each pass gives at most kRoom frames, so the output grows by what was
    // made (amortised, linear in the output) and never by a guess of the
    // whole; the loop ends when the input is used up and a pass brings less
    // than it could.
    constexpr size_t kRoom = 16384;
    size_t done = 0;
    aryOut.clear();
    for (;;) {
        const size_t room = kRoom;
        const size_t base = aryOut.size();
        aryOut.resize(base + room * channels);
        size_t inUsed = 0;
        size_t outMade = 0;
        const soxr_error_t error =
            soxr_process(s, pSamples ? pSamples + done * channels : nullptr, pSamples ? lFrames - done : 0, &inUsed,
                         aryOut.data() + base, room, &outMade);
        aryOut.resize(base + outMade * channels);
        if (error) {
            m_strLastError = QStringLiteral("The resampler failed: ") + QString::fromLatin1(error);
            return false;
        }
        done += inUsed;
        // When flushing, the loop ends on the first pass that makes nothing.
        if (pSamples ? (done >= lFrames && outMade < room) : outMade == 0)
            return true;
    }
}

bool SampleConverterComponent::ConvertSamples(const int16_t* pSamples, size_t lFrames, std::vector<int16_t>& aryOut)
{
    m_strLastError.clear();
    if (!m_bPrepared && Prepare(1) != 0)
        return false;
    // Without a resampler the mixed frames are the output.
    if (!m_pResampler)
        return Mix(pSamples, lFrames, aryOut);
    Mix(pSamples, lFrames, m_mixed);
    // Mixing keeps the frame count, so lFrames still counts the frames in m_mixed.
    return Resample(m_mixed.data(), lFrames, aryOut);
}

QByteArray SampleConverterComponent::Convert(const std::vector<int16_t>& aryInteger)
{
    std::vector<int16_t> out;
    // A trailing partial frame is dropped: 5 samples of stereo give 2 frames.
    const size_t frames = m_lInChannels > 0 ? aryInteger.size() / size_t(m_lInChannels) : 0;
    if (!ConvertSamples(aryInteger.data(), frames, out))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() * sizeof(int16_t)));
}

std::vector<int16_t> SampleConverterComponent::Flush()
{
    std::vector<int16_t> out;
    // Without a resampler nothing is held, so the answer is empty.
    if (m_pResampler)
        Resample(nullptr, 0, out);
    // The next Convert prepares a fresh stream.
    Release();
    return out;
}
