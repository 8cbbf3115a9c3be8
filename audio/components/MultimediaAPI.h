// The audio engine's small multimedia procedures: the report of a failed
// device call, packing two 16-bit values, reading the format and data length
// of a WAVE file, writing an empty WAVE template file, and filling a list of
// sample rates.
#pragma once

#include "audio/components/WaveFormatRecord.h"
#include <QString>
#include <cstdint>

class QObject;

// Answers lResult unchanged. When it is not 0 and bReportErrors is on, shows
// the code's text (or "The Windows(TM) Multimedia Sub-System has returned with
// an unknown error, the code was: " and the code) in an information box titled
// with the library's title, followed by " - " and strContext when that is not
// empty. The box is non-modal: device calls are checked inside the handlers of
// the event loop, where a modal box would let the handler run again.
int32_t CheckMultimediaResult(int32_t lResult, bool bReportErrors, const QString& strContext);

// lLow in the low 16 bits and lHigh in the high 16 bits, each taken as a
// 16-bit value (0..65535, or -32768..-1 as its two's complement). A value
// outside -32768..65535 does not fit: the answer is 0 and *pbOverflow (when
// given) is set.
int32_t PackWords(int32_t lLow, int32_t lHigh, bool* pbOverflow = nullptr);

// Fills rFormat with the first min(size of the "fmt " chunk, 18) bytes of the
// file's format record and lDataLength with the size of its "data" chunk (0
// when there is none). Answers 0 on success (also for an empty "fmt " chunk,
// rFormat then untouched); -1 for a missing, empty or unreadable file;
// mmioChunkNotFound (265) when the RIFF "WAVE" form or the "fmt " chunk is
// missing; mmioBadChunk (266) when a chunk claims more bytes than its parent
// or the file holds (a truncated file or a lying size).
int32_t ReadWaveFormat(const QString& strFileName, WaveFormatRecord& rFormat, int32_t& lDataLength);

// Writes an empty WAVE file (RIFF header, "fmt " chunk of the tag's largest
// record, "data" chunk of size 0) for the rate, channels and format tag; an
// existing file is replaced. True when the file was written. Logs through the
// library's debug log.
bool CreateAudioFile(const QString& strFileName, int32_t lSampleRate, int16_t iChannels, int16_t iFormatTag);

// Fills a QComboBox or QListWidget with the rates whose bit is set in lFlags
// (1 8000, 2 11025, 4 22050, 8 33075, 16 44100, 32 48000, 64 96000; the rate
// as the entry's item data) and selects the last entry whose bit or rate
// equals lSelected. Any other object is left alone.
void FillSampleRateList(QObject* pList, int32_t lFlags, int32_t lSelected);
