// Reads and writes audio files (WAVE, FLAC, Ogg Vorbis, MP3 and the other
// types the file library knows) as signed 16-bit interleaved samples.
//
// Reading delivers the format set with SetFormat (the file's own format
// until then: OpenFile sets it), converting rate and channels when they
// differ. Writing takes samples in the format set with SetFormat and turns
// them into the file's format, which the writer format and its set-up give:
//   1  WAVE: the coding, rate and channels of the template given to
//      SetFormatFromTemplate (16-bit PCM in the input format without one)
//   2  FLAC: SetupFlacEncoder
//   6  MP3: SetupMp3Encoder (only where the file library can encode MP3)
//   12 Ogg Vorbis: SetupVorbisEncoder
//   11 (WMA) has no writer: CreateFile refuses it.
// Failures answer false (or an empty array) with LastError describing them.
// One object reads or writes one file at a time, on one thread.
#pragma once

#include "audio/components/SampleConverterComponent.h"
#include <QString>
#include <cstdint>
#include <vector>

class FormatSettingsComponent;

enum enAudioWriterFormat : int32_t
{
    awfWave = 1,
    awfFlac = 2,
    awfMp3 = 6,
    awfWma = 11,
    awfOggVorbis = 12,
};

class AudioFileComponent
{
public:
    AudioFileComponent();
    ~AudioFileComponent();
    AudioFileComponent(const AudioFileComponent&) = delete;
    AudioFileComponent& operator=(const AudioFileComponent&) = delete;

    // Opens a file for reading (lMode and lOption are kept for callers that
    // pass 0 and 1). Closes any open file first.
    bool OpenFile(const QString& strFileName, int32_t lMode = 0, int32_t lOption = 1);
    // Closes the open file; a file being written gets its last samples and
    // its header. False when they could not be written (the file is closed
    // all the same).
    bool CloseFile();
    // Creates a file for writing (an existing file is replaced).
    bool CreateFile(const QString& strFileName, int32_t lWriterFormat);
    // Appends samples given in the SetFormat format.
    bool WriteSamples(const std::vector<int16_t>& aryInteger);
    // Up to lFrames frames from the read position in the SetFormat format;
    // fewer at the end, empty when nothing is left (*pbOk false on a failure).
    std::vector<int16_t> ReadFrames(int32_t lFrames, bool* pbOk = nullptr);
    // The next read starts at file frame lFrame (lMode 3: from the start of
    // the file; the only mode). Answers the new position, -1 on failure.
    int64_t SeekFrame(int64_t lFrame, int32_t lMode = 3);

    void SetFormat(int32_t lSampleRate, int32_t lChannels);
    // Takes the WAVE coding, rate and channels of a WAVE file for writer 1.
    bool SetFormatFromTemplate(const QString& strWaveFile);
    // Ogg Vorbis: quality 0..10.
    bool SetupVorbisEncoder(int32_t lSampleRate, int32_t lQuality, int32_t lChannels);
    bool SetupFlacEncoder(const FormatSettingsComponent& settings);
    // MP3: bit rate in kbit/s (32..320); bConstant: constant rather than variable bit rate.
    bool SetupMp3Encoder(int32_t lSampleRate, int32_t lChannels, int32_t lBitRate, int32_t lReserved1 = 0,
                         int32_t lReserved2 = 0, bool bConstant = true);
    // Whether the file library can write MP3 here.
    static bool CanWriteMp3();

    int32_t TotalFrames() const; // of the open file, in its own frames; 0 when none
    int32_t SampleRate() const;  // of the open file
    bool IsOpen() const;
    int32_t Channels() const; // of the open file
    int32_t LengthMs() const;
    int32_t OutputChannels() const { return m_lFormatChannels; }
    int32_t OutputSampleRate() const { return m_lFormatRate; }
    QString LastError() const { return m_strLastError; }

private:
    bool Fail(const QString& strText);
    void PrepareConverter(int32_t lInRate, int32_t lInChannels, int32_t lOutRate, int32_t lOutChannels);
    // True when a short read with an error is the end of a file of unknown length.
    bool StreamEnded(int64_t lGot, int64_t lWanted) const;

    void* m_pFile = nullptr; // the file library's handle
    bool m_bWriting = false;
    bool m_bWriteFloat = false;
    std::vector<float> m_floatScratch;
    int32_t m_lFileRate = 0;
    int32_t m_lFileChannels = 0;
    int64_t m_lFileFrames = 0;
    int32_t m_lFormatRate = 44100;
    int32_t m_lFormatChannels = 2;
    bool m_bConverting = false;
    SampleConverterComponent m_converter;
    std::vector<int16_t> m_pending; // converted frames not yet handed out
    bool m_bEnded = false;

    // Set-up for the next CreateFile.
    int32_t m_lEncoderRate = 0; // 0: the input format's
    int32_t m_lEncoderChannels = 0;
    int32_t m_lSubtype = 0;     // file-library coding of a WAVE template
    double m_dCompression = -1; // 0..1, -1 = the library's default
    bool m_bConstantBitRate = false;
    QString m_strLastError;
};
