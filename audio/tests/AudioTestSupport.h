// Small signal and file helpers shared by the audio tests.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStandardPaths>
#include <cmath>
#include <cstdint>
#include <vector>

namespace audiotest {

// A sine of the given frequency and amplitude (fraction of full scale),
// interleaved over the channels (the same on each).
inline std::vector<int16_t> Sine(double dHz, int lRate, int lChannels, int64_t lFrames, double dAmplitude = 0.5)
{
    std::vector<int16_t> out(size_t(lFrames) * size_t(lChannels));
    for (int64_t i = 0; i < lFrames; ++i) {
        const auto v = int16_t(std::lround(std::sin(2.0 * M_PI * dHz * double(i) / lRate) * dAmplitude * 32767.0));
        for (int c = 0; c < lChannels; ++c)
            out[size_t(i) * size_t(lChannels) + size_t(c)] = v;
    }
    return out;
}

// The frequency of a steady tone in one channel, from the time between the
// first and the last upward zero crossing in [lFrom, lTo) frames.
inline double ToneFrequency(const std::vector<int16_t>& samples, int lRate, int lChannels, int lChannel, int64_t lFrom,
                            int64_t lTo)
{
    double first = -1, last = -1;
    int crossings = 0;
    const int64_t frames = int64_t(samples.size()) / lChannels;
    lTo = std::min(lTo, frames);
    for (int64_t i = std::max<int64_t>(lFrom, 1); i < lTo; ++i) {
        const double a = samples[size_t((i - 1) * lChannels + lChannel)];
        const double b = samples[size_t(i * lChannels + lChannel)];
        if (a < 0 && b >= 0) {
            const double at = double(i - 1) + (-a) / (b - a); // interpolated crossing
            if (first < 0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    if (crossings == 0)
        return 0;
    return crossings * double(lRate) / (last - first);
}

// A folder inside the test's home (QUENDRA_HOME is a fresh temporary folder).
inline QString TestFolder(const QString& strName)
{
    const QString path = QString::fromLocal8Bit(qgetenv("QUENDRA_HOME")) + QLatin1Char('/') + strName;
    QDir().mkpath(path);
    return path;
}

inline bool WriteBytes(const QString& strPath, const QByteArray& baBytes)
{
    QFile f(strPath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(baBytes) == baBytes.size();
}

inline QByteArray ReadBytes(const QString& strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 16-bit PCM WAVE file's bytes whose header says lRate and lChannels.
inline QByteArray WaveBytes(uint32_t lRate, uint16_t lChannels, const std::vector<int16_t>& samples)
{
    QByteArray out;
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&out](uint16_t v) {
        out.append(char(v & 0xff));
        out.append(char(v >> 8));
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.append("RIFF");
    put32(36 + dataBytes);
    out.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(lChannels);
    put32(lRate);
    put32(lRate * lChannels * 2);
    put16(uint16_t(lChannels * 2));
    put16(16);
    out.append("data");
    put32(dataBytes);
    for (int16_t v : samples)
        put16(uint16_t(v));
    return out;
}

} // namespace audiotest
