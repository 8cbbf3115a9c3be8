/*
 * Keeps one set of engine settings per thread in a thread-local record that starts from the struct
 * defaults and is filled from the machine-wide registry store on demand. ReadEngineSettings reads
 * the fade mode and flush flag from the legacy key first and uses them as the defaults for the
 * current key, so a value stored only under the legacy key carries over. The buffer-length getters
 * read lazily through the Loaded flag, and SaveEngineSettings writes back the dialog's values. A
 * tagged log line goes through the module's debug writer, and a closed-range test sits beside
 * them.
 */
#include "audio/base/Fluvane3_FN.h"

#include "audio/base/FluvaneModule.h"
#include "audio/base/FluvaneNumbers.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "common/helpers/cqdSettingsFunctions.h"

#include <algorithm>

namespace {
// A setting changed on one thread is not seen by any other thread, which keeps its own copy.
thread_local FluvaneEngineSettings t_settings;

QString Key()
{
    return QString::fromLatin1(kFluvaneSettingsKey);
}
QString LegacyKey()
{
    return QString::fromLatin1(kFluvaneLegacyKey);
}

int32_t ReadLong(const QString& strKey, const char* szName, int32_t lDefault)
{
    return qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, strKey, QString::fromLatin1(szName), lDefault);
}

// Levels are stored as text, so "-12.5 dB" reads as -12.5, and a missing value reads as "-10";
// with the range -110..0 a stored "25" becomes 0.
float ReadLevel(const char* szName, double dMin, double dMax)
{
    const QString text = qdSettingsFunctions.ReadRegistryString(hkLocalMachine, Key(), QString::fromLatin1(szName),
                                                                QStringLiteral("-10"));
    return float(qdGeneralFunctions.ClampDouble(LeadingNumber(text), dMin, dMax));
}
} // namespace

FluvaneEngineSettings& EngineSettings()
{
    return t_settings;
}

void ReadEngineSettings()
{
    FluvaneEngineSettings& s = t_settings;
    // Only the legacy fade mode is limited, so a legacy 5 becomes 2; a value under the current key
    // is taken as it stands.
    const int32_t legacyFade = qdGeneralFunctions.ClampLong(ReadLong(LegacyKey(), "FadeMode", 2), 0, 2);
    s.FadeModePCM = ReadLong(Key(), "FadeModePCM", legacyFade);
    // The legacy flush value is not limited; any nonzero value means true.
    const int32_t legacyFlush = ReadLong(LegacyKey(), "FlushBuffers", 1);
    s.FlushBuffers = ReadLong(Key(), "FlushBuffers", legacyFlush) != 0;
    s.SampleRate = ReadLong(Key(), "SampleRate", 44100);
    s.Channels = ReadLong(Key(), "Channels", 2);
    // A stored 5 becomes 10 and a stored 0 becomes 10; the total length has a floor of 20.
    s.PlayBufferLengthMS = std::max(10, ReadLong(Key(), "PlayBufferLengthMS", 250));
    s.TotalPlayBufferLengthMS = std::max(20, ReadLong(Key(), "TotalPlayBufferLengthMS", 4000));
    s.DigigramAnalogPipeLevel = ReadLevel("DigigramAnalogPipeLevel", -110.0, 0.0);
    s.DigigramDigitalPipeLevel = ReadLevel("DigigramDigitalPipeLevel", -110.0, 18.1);
    // Set last, so the getters read the store once per thread and not again after this.
    s.Loaded = true;
}

void SaveEngineSettings()
{
    const FluvaneEngineSettings& s = t_settings;
    // The buffer lengths are not written here, so they change only through the store itself.
    qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, Key(), QStringLiteral("FlushBuffers"), s.FlushBuffers ? 1 : 0,
                                          1);
    qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, Key(), QStringLiteral("FadeModePCM"), s.FadeModePCM, -1);
    qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, Key(), QStringLiteral("SampleRate"), s.SampleRate, 44100);
    qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, Key(), QStringLiteral("Channels"), s.Channels, 2);
    qdSettingsFunctions.WriteRegistryString(hkLocalMachine, Key(), QStringLiteral("DigigramAnalogPipeLevel"),
                                            FloatText(s.DigigramAnalogPipeLevel), QStringLiteral("-10"));
    qdSettingsFunctions.WriteRegistryString(hkLocalMachine, Key(), QStringLiteral("DigigramDigitalPipeLevel"),
                                            FloatText(s.DigigramDigitalPipeLevel), QStringLiteral("-10"));
}

int32_t GetPlayBufferLengthMS()
{
    // The first call on a thread fills every setting, not only this one.
    if (!t_settings.Loaded)
        ReadEngineSettings();
    return t_settings.PlayBufferLengthMS;
}

int32_t GetTotalPlayBufferLengthMS()
{
    if (!t_settings.Loaded)
        ReadEngineSettings();
    return t_settings.TotalPlayBufferLengthMS;
}

void EngineLog(const QString& strTag, int32_t lReference, const QString& strText, int32_t lLevel, int32_t lIndent)
{
    // Returns before any text is built, so a disabled log costs only this test.
    if (qdGeneralFunctions.DebugMode() == 0)
        return;
    QString prefix = strTag;
    // Tag "Play", reference 3 and text "x" give "Play(3):x"; an empty tag with reference 0 gives
    // just "x".
    if (lReference != 0)
        prefix += QLatin1Char('(') + QString::number(lReference) + QLatin1Char(')');
    if (!prefix.isEmpty())
        prefix += QLatin1Char(':');
    FluvaneWriteDebug(prefix + strText, lLevel, lIndent);
}

bool WithinTolerance(double dValue, double dTarget, double dTolerance)
{
    // Both ends count, so 9.5 against target 10 with tolerance 0.5 is inside.
    return dTarget - dTolerance <= dValue && dValue <= dTarget + dTolerance;
}
