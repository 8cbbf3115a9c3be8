// The engine settings: defaults, limits, the legacy key, the dialog, the
// settings object, and the tagged engine log.
#include "AudioTestSupport.h"
#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneModule.h"
#include "common/testsupport/ScriptedPrompter.h"
#include "audio/module/cFluvSettings.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "common/helpers/cqdSettingsFunctions.h"
#include "audio/module/frmSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Both key names come from the engine's constants, so the tests write exactly where the code under
// test reads.
const QString kKey = QString::fromLatin1(kFluvaneSettingsKey);
const QString kLegacy = QString::fromLatin1(kFluvaneLegacyKey);

class EngineSettingsTest : public ::testing::Test
{
protected:
    // Each test starts with both keys deleted, the in-memory settings replaced by a
    // default-constructed value and the prompter's record cleared. Without this, values one test
    // stores would carry into the next.
    void SetUp() override
    {
        qdSettingsFunctions.DeleteRegistryKey(hkLocalMachine, kKey);
        qdSettingsFunctions.DeleteRegistryKey(hkLocalMachine, kLegacy);
        EngineSettings() = FluvaneEngineSettings{};
        TestPrompter().Reset();
    }
    // It can write to either key. An ASSERT inside a helper returns only from the helper, not from
    // the test that called it.
    static void Long(const QString& key, const char* name, int32_t value)
    {
        ASSERT_TRUE(qdSettingsFunctions.WriteRegistryLong(hkLocalMachine, key, QString::fromLatin1(name), value));
    }
    // It writes text, and only to the settings key; the pipe levels are stored as text.
    static void Text(const char* name, const QString& value)
    {
        ASSERT_TRUE(qdSettingsFunctions.WriteRegistryString(hkLocalMachine, kKey, QString::fromLatin1(name), value));
    }
};

TEST_F(EngineSettingsTest, NeitherKeyGivesTheDefaults)
{
    // With both keys empty, the read still marks the settings Loaded and gives every field its
    // default.
    ReadEngineSettings();
    const FluvaneEngineSettings& s = EngineSettings();
    EXPECT_TRUE(s.Loaded);
    EXPECT_TRUE(s.FlushBuffers);
    EXPECT_EQ(s.FadeModePCM, 2);
    EXPECT_EQ(s.SampleRate, 44100);
    EXPECT_EQ(s.Channels, 2);
    EXPECT_EQ(s.PlayBufferLengthMS, 250);
    EXPECT_EQ(s.TotalPlayBufferLengthMS, 4000);
    EXPECT_FLOAT_EQ(s.DigigramAnalogPipeLevel, -10.0f);
    EXPECT_FLOAT_EQ(s.DigigramDigitalPipeLevel, -10.0f);
}

TEST_F(EngineSettingsTest, LegacyKeySuppliesDefaultsLimited)
{
    // The legacy key names the fade mode "FadeMode". Its 7 comes out as 2, while FlushBuffers 0 is
    // read as false.
    Long(kLegacy, "FadeMode", 7);
    Long(kLegacy, "FlushBuffers", 0);
    ReadEngineSettings();
    EXPECT_EQ(EngineSettings().FadeModePCM, 2);
    EXPECT_FALSE(EngineSettings().FlushBuffers);

    // The settings key wins over the legacy key; its fade mode is not limited.
    Long(kKey, "FadeModePCM", 7);
    // 5 is read as true, so any nonzero value seen here counts as on, and the settings key now
    // overrides the legacy 0.
    Long(kKey, "FlushBuffers", 5);
    ReadEngineSettings();
    EXPECT_EQ(EngineSettings().FadeModePCM, 7);
    EXPECT_TRUE(EngineSettings().FlushBuffers);
}

TEST_F(EngineSettingsTest, ValuesAreLimitedWhenRead)
{
    struct Case
    {
        const char* name;
        int32_t stored;
        // A pointer to member lets one loop check a different field in each case.
        int32_t FluvaneEngineSettings::*field;
        int32_t expected;
    };
    // A play buffer below 10 becomes 10, and a total of 0 or less becomes 20. Values in range, as
    // well as SampleRate and Channels, come back as stored.
    const Case cases[] = {
        {"PlayBufferLengthMS", 5, &FluvaneEngineSettings::PlayBufferLengthMS, 10},
        {"PlayBufferLengthMS", 10, &FluvaneEngineSettings::PlayBufferLengthMS, 10},
        {"PlayBufferLengthMS", 400, &FluvaneEngineSettings::PlayBufferLengthMS, 400},
        {"TotalPlayBufferLengthMS", 0, &FluvaneEngineSettings::TotalPlayBufferLengthMS, 20},
        {"TotalPlayBufferLengthMS", -50, &FluvaneEngineSettings::TotalPlayBufferLengthMS, 20},
        {"TotalPlayBufferLengthMS", 8000, &FluvaneEngineSettings::TotalPlayBufferLengthMS, 8000},
        {"SampleRate", 12345, &FluvaneEngineSettings::SampleRate, 12345}, // not limited
        {"Channels", 6, &FluvaneEngineSettings::Channels, 6},
    };
    for (const Case& c : cases) {
        // Each case rewrites one value and rereads everything. Values left by earlier cases are
        // under other names or are overwritten.
        Long(kKey, c.name, c.stored);
        ReadEngineSettings();
        EXPECT_EQ(EngineSettings().*c.field, c.expected) << c.name << " stored " << c.stored;
    }
}

TEST_F(EngineSettingsTest, PipeLevelsAreReadFromTheStartOfTheTextAndLimited)
{
    struct Case
    {
        const char* analog;
        const char* digital;
        float analogExpected;
        float digitalExpected;
    };
    // Text is read from its start: leading spaces are skipped, trailing "dB" is ignored, "3,5"
    // stops at the comma, and no number gives 0. Then analog is capped at 0 (5 → 0) and digital is
    // held within -110 to 18.1 (25 → 18.1, -200 → -110).
    const Case cases[] = {
        {"-20.5", "25", -20.5f, 18.1f},         {"abc", "abc", 0.0f, 0.0f},     {"5", "-200", 0.0f, -110.0f},
        {"  -12.25dB", "18.1", -12.25f, 18.1f}, {"-110", "3,5", -110.0f, 3.0f}, // a comma is not a decimal mark
    };
    for (const Case& c : cases) {
        Text("DigigramAnalogPipeLevel", QString::fromLatin1(c.analog));
        Text("DigigramDigitalPipeLevel", QString::fromLatin1(c.digital));
        ReadEngineSettings();
        EXPECT_FLOAT_EQ(EngineSettings().DigigramAnalogPipeLevel, c.analogExpected) << c.analog;
        EXPECT_FLOAT_EQ(EngineSettings().DigigramDigitalPipeLevel, c.digitalExpected) << c.digital;
    }
}

TEST_F(EngineSettingsTest, SaveWritesTheDialogValuesOnly)
{
    // The store says 300 and memory is then set to 999; after the save and reread, 300 proves the
    // save leaves buffer lengths alone.
    Long(kKey, "PlayBufferLengthMS", 300);
    ReadEngineSettings();
    FluvaneEngineSettings& s = EngineSettings();
    s.FlushBuffers = false;
    s.FadeModePCM = 1;
    s.SampleRate = 48000;
    s.Channels = 1;
    s.PlayBufferLengthMS = 999;
    s.DigigramAnalogPipeLevel = -12.5f;
    s.DigigramDigitalPipeLevel = 3.25f;
    // Saving writes only the settings key, nothing to the legacy key, and writes the pipe levels
    // as short decimal text.
    SaveEngineSettings();

    EXPECT_EQ(qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, kKey, QStringLiteral("FlushBuffers"), -9), 0);
    EXPECT_EQ(
        qdSettingsFunctions.ReadRegistryString(hkLocalMachine, kKey, QStringLiteral("DigigramAnalogPipeLevel"), {}),
        QStringLiteral("-12.5"));
    EXPECT_EQ(
        qdSettingsFunctions.ReadRegistryString(hkLocalMachine, kKey, QStringLiteral("DigigramDigitalPipeLevel"), {}),
        QStringLiteral("3.25"));
    EXPECT_FALSE(
        qdSettingsFunctions.ReadRegistryString(hkLocalMachine, kLegacy, QStringLiteral("FlushBuffers"), {}).size());

    // Resetting memory before the reread proves the values come from the store. s still refers to
    // the object EngineSettings() returns, so it shows the reread values.
    EngineSettings() = FluvaneEngineSettings{};
    ReadEngineSettings();
    EXPECT_FALSE(s.FlushBuffers);
    EXPECT_EQ(s.FadeModePCM, 1);
    EXPECT_EQ(s.SampleRate, 48000);
    EXPECT_EQ(s.Channels, 1);
    EXPECT_EQ(s.PlayBufferLengthMS, 300); // buffer lengths change only in the store
    EXPECT_FLOAT_EQ(s.DigigramAnalogPipeLevel, -12.5f);
    EXPECT_FLOAT_EQ(s.DigigramDigitalPipeLevel, 3.25f);
}

TEST_F(EngineSettingsTest, BufferGettersReadTheStoreOnlyWhenNeverRead)
{
    Long(kKey, "PlayBufferLengthMS", 100);
    Long(kKey, "TotalPlayBufferLengthMS", 2000);
    // The settings were reset in SetUp, so this first getter loads the store; the load also brings
    // in the total buffer of 2000.
    EXPECT_EQ(GetPlayBufferLengthMS(), 100);
    Long(kKey, "PlayBufferLengthMS", 120);
    // The second write is not seen, because the settings already count as loaded and the getter
    // does not read again.
    EXPECT_EQ(GetPlayBufferLengthMS(), 100); // already loaded
    EXPECT_EQ(GetTotalPlayBufferLengthMS(), 2000);
}

TEST_F(EngineSettingsTest, SettingsObjectReadsAgainOnCreation)
{
    Long(kKey, "SampleRate", 48000);
    Long(kKey, "FadeModePCM", 0);
    // Creating the object rereads the store: rate and fade mode come from it, and the remaining
    // fields come back as defaults.
    cFluvSettings settings;
    EXPECT_EQ(settings.SampleRate(), 48000);
    // A stored fade mode of 0 is returned as fmNormal.
    EXPECT_EQ(settings.FadeModePCM(), fmNormal);
    EXPECT_EQ(settings.Channels(), 2);
    EXPECT_TRUE(settings.FlushBuffers());
    EXPECT_EQ(settings.PlayBufferLengthMS(), 250);
    EXPECT_EQ(settings.TotalPlayBufferLengthMS(), 4000);
    // SetDebugMode changes the shared level that qdGeneralFunctions reports, so the old value is
    // put back for later tests.
    const int32_t before = settings.DebugMode();
    settings.SetDebugMode(10);
    EXPECT_EQ(qdGeneralFunctions.DebugMode(), 10);
    settings.SetDebugMode(before);
}

TEST_F(EngineSettingsTest, DialogShowsStoredValuesAndOkWritesThem)
{
    Long(kKey, "FadeModePCM", 7);
    Long(kKey, "SampleRate", 22050);
    Long(kKey, "Channels", 1);
    Long(kKey, "FlushBuffers", 0);
    Text("DigigramDigitalPipeLevel", QStringLiteral("12"));
    // The constructor loads the stored values into the controls.
    frmSettings dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quendra Fluvane Settings"));
    // A stored 7 selects this entry, yet OK below writes 2. The dialog stores the value of the
    // selected entry, not the value it loaded.
    EXPECT_EQ(dialog.comboFadeModePCM->currentText(), QStringLiteral("Start Fading quickly, then slow down"));
    // Five rates are offered; 22050 is shown with a thousands separator.
    EXPECT_EQ(dialog.comboSampleRate->count(), 5);
    EXPECT_EQ(dialog.comboSampleRate->currentText(), QStringLiteral("22,050Hz"));
    EXPECT_EQ(dialog.comboChannels->currentText(), QStringLiteral("Mono"));
    EXPECT_FALSE(dialog.chkFlushBuffers->isChecked());
    // No analog level is stored, so the box shows the default of -10.
    EXPECT_EQ(dialog.txtDigigramAnalogLevel->text(), QStringLiteral("-10"));
    EXPECT_EQ(dialog.txtDigigramDigitalLevel->text(), QStringLiteral("12"));

    // Only the flush box changes; rate and channels stay as loaded, so no restart message is
    // expected.
    dialog.chkFlushBuffers->setChecked(true);
    dialog.cmdOK_Click();
    EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty()); // rate and channels unchanged
    // OK writes every dialog value, including the fade mode and flush setting, and not just the
    // one that changed.
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, kKey, QStringLiteral("FadeModePCM"), -9), 2);
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, kKey, QStringLiteral("FlushBuffers"), -9), 1);
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, kKey, QStringLiteral("SampleRate"), -9), 22050);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(EngineSettingsTest, DialogWarnsOfARestartWhenTheCardFormatChanges)
{
    Long(kKey, "SampleRate", 96000); // not in the list: nothing selected, the stored rate stays
    frmSettings dialog;
    // An index of -1 means no entry is selected.
    EXPECT_EQ(dialog.comboSampleRate->currentIndex(), -1);
    // A change of channels alone counts as a card format change and brings exactly one message.
    dialog.comboChannels->setCurrentIndex(1); // Mono
    dialog.cmdOK_Click();
    ASSERT_EQ(TestPrompter().MessageTexts().size(), 1);
    EXPECT_TRUE(TestPrompter().MessageTexts().at(0).startsWith(
        QStringLiteral("The changes to the Sound Card's samplerate/channels")));
    // With no rate selected the stored 96000 is kept, while Channels is written as the new 1.
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, kKey, QStringLiteral("SampleRate"), -9), 96000);
    EXPECT_EQ(qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, kKey, QStringLiteral("Channels"), -9), 1);
}

TEST_F(EngineSettingsTest, DialogCancelStoresNothing)
{
    frmSettings dialog;
    dialog.comboChannels->setCurrentIndex(1);
    // Cancel writes nothing, so the Channels name reads back as empty text, and the dialog is
    // rejected.
    dialog.cmdCancel_Click();
    EXPECT_FALSE(qdSettingsFunctions.ReadRegistryString(hkLocalMachine, kKey, QStringLiteral("Channels"), {}).size());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(EngineSettingsTest, LevelBoxLimitsItsTextWhenLeft)
{
    frmSettings dialog;
    dialog.show();
    struct Case
    {
        QLineEdit* box;
        const char* typed;
        const char* shown;
    };
    // Leaving a box rewrites its text: empty gives the default -10 and analog is capped at 0.
    // Digital is held within -110 to 18.1, and text after the number is dropped.
    const Case cases[] = {
        {dialog.txtDigigramAnalogLevel, "", "-10"},        {dialog.txtDigigramAnalogLevel, "12", "0"},
        {dialog.txtDigigramDigitalLevel, "25", "18.1"},    {dialog.txtDigigramDigitalLevel, "-300", "-110"},
        {dialog.txtDigigramDigitalLevel, "-7.5x", "-7.5"},
    };
    for (const Case& c : cases) {
        c.box->setText(QString::fromLatin1(c.typed));
        // A focus-out event sent directly runs the same limiting as leaving the box by hand.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(c.box, &out);
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(EngineSettingsTest, VersionLineTellsAMissingOrEmptyLibrary)
{
    bool problem = false;
    // A missing library gives the "not installed" line and sets problem.
    EXPECT_EQ(
        frmSettings::VersionLine(audiotest::TestFolder(QStringLiteral("v")) + QStringLiteral("/none.so"), &problem),
        QStringLiteral(" Fluvane(TM) 3 is not installed!"));
    EXPECT_TRUE(problem);
    const QString empty = audiotest::TestFolder(QStringLiteral("v")) + QStringLiteral("/empty.so");
    audiotest::WriteBytes(empty, QByteArray());
    // An empty file gives the "corrupted" line.
    EXPECT_EQ(frmSettings::VersionLine(empty, &problem), QStringLiteral(" Fluvane(TM) 3 is corrupted!"));
    // The version comes from the file name's ending, since "3.1.2" appears only there; the content
    // "x" just makes the file non-empty.
    const QString named = audiotest::TestFolder(QStringLiteral("v")) + QStringLiteral("/libQDFluvane3.so.3.1.2");
    audiotest::WriteBytes(named, QByteArray("x"));
    EXPECT_EQ(frmSettings::VersionLine(named, &problem), QStringLiteral(" Fluvane v3.1.2 installed"));
    // A good library clears problem, even though the call before had set it.
    EXPECT_FALSE(problem);
}

class EngineLogTest : public ::testing::Test
{
protected:
    // Each log test changes the shared debug level, so it is saved here and restored in TearDown.
    void SetUp() override { m_before = qdGeneralFunctions.DebugMode(); }
    void TearDown() override { qdGeneralFunctions.SetDebugMode(m_before); }
    // There is one log file per day in the debug folder under the test home, with the date in its
    // name.
    static QString LogFile()
    {
        return QString::fromLocal8Bit(qgetenv("QUENDRA_HOME")) + QStringLiteral("/debug/QDFluvane3.") +
            QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
    }
    static QStringList Lines()
    {
        // Lines end in CRLF and empty pieces are dropped. A missing file reads as no bytes, and so
        // as no lines.
        return QString::fromUtf8(audiotest::ReadBytes(LogFile())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    int32_t m_before = 0;
};

TEST_F(EngineLogTest, NothingIsWrittenWhileTheDebugLevelIsZero)
{
    qdGeneralFunctions.SetDebugMode(0);
    // Lines are counted before and after, because the day's file may already hold lines from other
    // tests.
    const int before = Lines().size();
    // At debug level 0, a line is written neither at level 5 nor at -1.
    EngineLog(QStringLiteral("PCMPlay"), 4, QStringLiteral("silent line"), 5, 0);
    EngineLog(QStringLiteral("PCMPlay"), 4, QStringLiteral("silent line"), -1, 0);
    EXPECT_EQ(Lines().size(), before);
}

TEST_F(EngineLogTest, LinesCarryTagReferenceAndATimeWithoutHundredths)
{
    qdGeneralFunctions.SetDebugMode(5);
    // A tag with a nonzero reference is written as "PCMPlay(7):", a zero reference drops the
    // bracket, and no tag leaves the bare message.
    EngineLog(QStringLiteral("PCMPlay"), 7, QStringLiteral("Start Something"), 5, 0);
    EngineLog(QStringLiteral("FVP3"), 0, QStringLiteral("Start Form_Load"), 5, 0);
    EngineLog(QString(), 0, QStringLiteral("bare"), 5, 0);
    // Level 10 is above the debug level of 5, so only the three lines before it reach the file.
    EngineLog(QStringLiteral("PCMPlay"), 7, QStringLiteral("buffer detail"), 10, 0); // above the level
    const QStringList lines = Lines();
    ASSERT_GE(lines.size(), 3);
    // The stamp is hours, minutes and seconds followed by spaces, with no fraction; the rest is
    // captured as the message.
    const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d +(.*)$"));
    QStringList messages;
    // mid keeps the last three lines, the ones this test wrote.
    for (const QString& line : lines.mid(lines.size() - 3)) {
        const auto m = stamp.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        messages << m.captured(1);
    }
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("PCMPlay(7):Start Something"), QStringLiteral("FVP3:Start Form_Load"),
                           QStringLiteral("bare")}));
}

TEST(WithinToleranceTest, BothEndsAreIncluded)
{
    struct Case
    {
        double value, target, tolerance;
        bool expected;
    };
    // 0.995 and 1.005 lie exactly at the edges and count as within, and a tolerance of 0 accepts
    // exact equality. 0.9949 and 1.0051 fall just outside.
    const Case cases[] = {
        {0.995, 1, 0.005, true},   {1.005, 1, 0.005, true},   {1, 1, 0, true},
        {0.9949, 1, 0.005, false}, {1.0051, 1, 0.005, false}, {-3, -3.5, 0.5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithinTolerance(c.value, c.target, c.tolerance), c.expected) << c.value << " " << c.target;
}
} // namespace
