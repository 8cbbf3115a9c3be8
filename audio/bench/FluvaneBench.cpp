// Prints the processor time the audio engine's conversion and stretching take
// per second of audio: sample-rate conversion 48 kHz -> 44.1 kHz stereo, and
// time-stretch of 44.1 kHz stereo to 0.8 and 1.2 times its length with the
// pitch kept. Arrays of 250 ms are handed over as the player does.
//
//   audio_bench [seconds of audio, default 60]
#include "audio/components/SampleConverterComponent.h"
#include "audio/components/TimeStretchComponent.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {
// Processor time of the whole process, so time spent waiting does not count.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Programme-like material: two tones and a little noise, different per channel.
std::vector<int16_t> Material(int lRate, int lSeconds)
{
    // Interleaved stereo: two samples for each frame.
    std::vector<int16_t> out(size_t(lRate) * size_t(lSeconds) * 2);
    unsigned seed = 12345;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        // A linear congruential generator with a fixed seed gives the same material on every run;
        // bits 16 to 30 scale to -0.5..0.5 and then to 5 percent.
        seed = seed * 1103515245u + 12345u;
        const double noise = (double((seed >> 16) & 0x7FFF) / 32768.0 - 0.5) * 0.05;
        const double t = double(i) / lRate;
        // The peak is at most 0.3 + 0.2 + 0.025 of full scale, so the rounded value always fits in
        // 16 bits.
        out[2 * i] = int16_t(
            std::lround((0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 1760 * t) + noise) * 32767));
        out[2 * i + 1] = int16_t(
            std::lround((0.3 * std::sin(2 * M_PI * 330 * t) + 0.1 * std::sin(2 * M_PI * 2500 * t) + noise) * 32767));
    }
    return out;
}

double ConvertBenchmark(int lSeconds)
{
    const std::vector<int16_t> input = Material(48000, lSeconds);
    SampleConverterComponent converter;
    converter.SetInputFormat(48000, 2);
    converter.SetOutputFormat(44100, 2, 16);
    converter.Prepare(1);
    // 12000 frames of two samples, 250 ms at 48 kHz.
    const size_t chunk = 48000 / 4 * 2;
    std::vector<int16_t> out;
    size_t produced = 0;
    const double start = CpuSeconds();
    for (size_t i = 0; i < input.size(); i += chunk) {
        // Counts in frames, so the sample count is halved; the last chunk may be shorter.
        converter.ConvertSamples(input.data() + i, std::min(chunk, input.size() - i) / 2, out);
        produced += out.size();
    }
    // The samples still held back are counted too; the total is halved into frames when printed.
    produced += converter.Flush().size();
    const double used = CpuSeconds() - start;
    std::printf("convert 48000 -> 44100 Hz stereo: %.3f ms CPU per second of audio (%zu frames out)\n",
                used * 1000.0 / lSeconds, produced / 2);
    return used;
}

double StretchBenchmark(int lSeconds, double dRatio)
{
    const std::vector<int16_t> input = Material(44100, lSeconds);
    TimeStretchComponent stretcher;
    stretcher.SetSampleRate(44100);
    stretcher.SetChannels(2);
    const size_t chunk = 44100 / 4 * 2;
    size_t produced = 0;
    std::vector<int16_t> part;
    const double start = CpuSeconds();
    for (size_t i = 0; i < input.size(); i += chunk) {
        part.assign(input.begin() + long(i), input.begin() + long(std::min(input.size(), i + chunk)));
        // A length ratio of 0.8 is passed as 125 and 1.2 as about 83.3; the part changes in place
        // and its new size is counted.
        stretcher.StretchKeepingPitch(part, 100.0 / dRatio);
        produced += part.size();
    }
    produced += stretcher.Flush().size();
    const double used = CpuSeconds() - start;
    std::printf("stretch x%.1f keeping pitch, 44100 Hz stereo: %.3f ms CPU per second of audio in (%zu frames out)\n",
                dRatio, used * 1000.0 / lSeconds, produced / 2);
    return used;
}
} // namespace

int main(int argc, char** argv)
{
    // A text that is not a number reads as 0 and becomes 1 second.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    std::printf("audio engine benchmark, %d s of audio per case\n", seconds);
    ConvertBenchmark(seconds);
    StretchBenchmark(seconds, 0.8);
    StretchBenchmark(seconds, 1.2);
    return 0;
}
