// The description of an audio file to make: its type, rate, channels, sample
// size, WAVE format tag and encoder value, with a text form that holds all of
// it (kept by the recorder among its saved properties).
//
// File types and what EncoderValue means for them:
//   2  WAVE (the format tag and bits say which WAVE coding; value unused)
//   4  FLAC (value: compression level 0..8)
//   8  MP3 (value: bit rate in kbit/s)
//   16 WMA (no writer exists for it)
//   32 Ogg Vorbis (value: quality 0..10)
//
// Text form: "FileType=2,SampleRate=44100,Channels=2,BitsPerSample=16,
// FormatTag=1,EncoderValue=0,Profile=,ProfileValue=0", names compared without
// regard to case, the profile text escaped with {XX} for , | " = { } and
// control characters.
#pragma once

#include "audio/base/FluvaneExport.h"
#include "audio/base/FluvaneObjectCount.h"
#include <QString>
#include <cstdint>

enum enAudioFileType : int32_t
{
    aftWave = 2,
    aftFlac = 4,
    aftMp3 = 8,
    aftWma = 16,
    aftOggVorbis = 32,
};

class QDFLUVANE_EXPORT AudioFormat
{
public:
    int32_t FileType() const { return m_lFileType; }
    void SetFileType(int32_t lType) { m_lFileType = lType; }
    int32_t SampleRate() const { return m_lSampleRate; }
    void SetSampleRate(int32_t lRate) { m_lSampleRate = lRate; }
    int32_t Channels() const { return m_lChannels; }
    void SetChannels(int32_t lChannels) { m_lChannels = lChannels; }
    int32_t BitsPerSample() const { return m_lBits; }
    void SetBitsPerSample(int32_t lBits) { m_lBits = lBits; }
    int32_t FormatTag() const { return m_lFormatTag; }
    void SetFormatTag(int32_t lTag) { m_lFormatTag = lTag; }
    int32_t EncoderValue() const { return m_lEncoderValue; }
    void SetEncoderValue(int32_t lValue) { m_lEncoderValue = lValue; }
    // Read only by a WMA writer.
    QString ProfileText() const { return m_strProfile; }
    void SetProfileText(const QString& strProfile) { m_strProfile = strProfile; }
    int32_t ProfileValue() const { return m_lProfileValue; }
    void SetProfileValue(int32_t lValue) { m_lProfileValue = lValue; }

    // Bytes a second of the file's audio (for compressed types the encoder's
    // nominal rate where known, else the uncompressed rate).
    int32_t BytesPerSecond() const;

    QString FormatText() const;
    // Takes the whole format from a text; names left out keep their values.
    // A text without any "name=value", or with a number that is not a whole
    // number in range, is refused: false, nothing changed.
    bool SetFormatText(const QString& strText);

private:
    int32_t m_lFileType = aftWave;
    int32_t m_lSampleRate = 44100;
    int32_t m_lChannels = 2;
    int32_t m_lBits = 16;
    int32_t m_lFormatTag = 1;
    int32_t m_lEncoderValue = 0;
    QString m_strProfile;
    int32_t m_lProfileValue = 0;
    FluvaneObjectToken m_token;
};
