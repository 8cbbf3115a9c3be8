// Converts a stream of signed 16-bit interleaved samples from one rate and
// channel count to another (1 <-> 2 channels: duplicated or averaged; rates
// through a high-quality resampler run on the calling thread only). The
// stream keeps its state between calls, so consecutive arrays join without a
// click; the resampler holds back a few milliseconds, which Flush returns at
// the end of the stream.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The rates the converter serves (Hz); files and formats outside them are refused.
inline constexpr int32_t kMinConverterRate = 1000;
inline constexpr int32_t kMaxConverterRate = 768000;

class SampleConverterComponent
{
public:
    SampleConverterComponent();
    ~SampleConverterComponent();
    SampleConverterComponent(const SampleConverterComponent&) = delete;
    SampleConverterComponent& operator=(const SampleConverterComponent&) = delete;

    // The format of the arrays given to Convert (Hz, 1 or 2 channels).
    void SetInputFormat(int32_t lSampleRate, int32_t lChannels);
    // The format Convert delivers; lBits must be 16.
    void SetOutputFormat(int32_t lSampleRate, int32_t lChannels, int32_t lBits = 16);
    // Starts a new stream in the current formats (called after every change
    // of format; Convert prepares by itself when it was not). lValue is kept
    // for callers that pass 1. 0 on success, else acmNotPossible (LastError says why).
    int32_t Prepare(int32_t lValue = 1);

    // The audio as 16-bit little-endian samples in the output format; empty
    // with LastError set on failure. Frames = bytes / (OutputChannels x 2).
    QByteArray Convert(const std::vector<int16_t>& aryInteger);
    // The same into a sample array; false on failure.
    bool ConvertSamples(const int16_t* pSamples, size_t lFrames, std::vector<int16_t>& aryOut);
    // Ends the stream: the samples the resampler still holds. The next
    // Convert starts a new stream.
    std::vector<int16_t> Flush();

    int32_t InputSampleRate() const { return m_lInRate; }
    int32_t InputChannels() const { return m_lInChannels; }
    int32_t OutputSampleRate() const { return m_lOutRate; }
    int32_t OutputChannels() const { return m_lOutChannels; }
    QString LastError() const { return m_strLastError; }

private:
    void Release();
    bool Mix(const int16_t* pSamples, size_t lFrames, std::vector<int16_t>& aryOut) const;
    bool Resample(const int16_t* pSamples, size_t lFrames, std::vector<int16_t>& aryOut);

    int32_t m_lInRate = 44100;
    int32_t m_lInChannels = 2;
    int32_t m_lOutRate = 44100;
    int32_t m_lOutChannels = 2;
    bool m_bPrepared = false;
    void* m_pResampler = nullptr; // the resampler's stream; null while rates are equal
    std::vector<int16_t> m_mixed;
    QString m_strLastError;
};
