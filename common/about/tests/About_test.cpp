// The about box: logo, version and build date, links, the click sound and the
// system-information button; and the click sound on ALSA's null device.
#include "common/about/AlsaClickSound.h"
#include "common/about/IClickSound.h"
#include "common/about/IProgramStarter.h"
#include "common/about/SystemInformation.h"
#include "common/about/frmAbout.h"
#include "common/helpers/qdHelpers.h"

#include "common/testsupport/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

// An IClickSound that records the path of each Play call and counts Stop calls. Play sets Playing
// and Stop clears it, and IsPlaying reports only that flag, so the tests can see whether the about
// box stopped a sound it started.
class RecordingSound : public IClickSound
{
public:
    QStringList Played;
    int Stops = 0;
    bool Playing = false;
    bool Play(const QString& strFile) override
    {
        Played << strFile;
        Playing = true;
        return true;
    }
    void Stop() override
    {
        ++Stops;
        Playing = false;
    }
    bool IsPlaying() const override { return Playing; }
};

// An IProgramStarter that answers only from its lists. FindExecutable gives /usr/bin/ and the name
// only for names in OnPath, and IsExecutable is true only for paths in Executables. StartDetached
// records each call and always reports success.
class RecordingStarter : public IProgramStarter
{
public:
    QStringList OnPath;      // names found on the search path (as /usr/bin/<name>)
    QStringList Executables; // paths that may be run
    QStringList Started;     // "program|arg1|arg2"
    QString FindExecutable(const QString& strName) const override
    {
        return OnPath.contains(strName) ? QStringLiteral("/usr/bin/") + strName : QString();
    }
    bool IsExecutable(const QString& strPath) const override { return Executables.contains(strPath); }
    bool StartDetached(const QString& strProgram, const QStringList& Arguments) override
    {
        // Joining the program and its arguments with '|' keeps the argument boundaries visible, so
        // an argument that holds blanks or a semicolon shows up as one piece.
        Started << (QStringList{strProgram} + Arguments).join(QLatin1Char('|'));
        return true;
    }
};

class About : public ::testing::Test
{
protected:
    // The shared test prompter is reset so messages from earlier tests are not counted. The
    // application name and version set here are what the box shows in its title, its version text
    // and the e-mail subject.
    void SetUp() override
    {
        TestPrompter().Reset();
        QCoreApplication::setApplicationName(QStringLiteral("Velmar Network Master"));
        QCoreApplication::setApplicationVersion(QStringLiteral("3.6.2"));
        m_pSound = std::make_shared<RecordingSound>();
        m_pStarter = std::make_shared<RecordingStarter>();
    }
    // Uses the temporary folder as the program folder with a fixed program file name. It injects
    // the recording sound and starter, and a URL opener that records each URL and returns true, so
    // nothing real is played, started or opened.
    frmAbout::Setup MakeSetup()
    {
        frmAbout::Setup setup;
        setup.ProgramFolder = m_Dir.path();
        setup.ProgramFileName = QStringLiteral("VelmarNetMaster3");
        setup.Sound = m_pSound;
        setup.Starter = m_pStarter;
        setup.OpenUrl = [this](const QUrl& url) {
            m_Opened << url;
            return true;
        };
        return setup;
    }
    // Creates or overwrites a file in the temporary folder; a second call replaces the contents,
    // which the broken-logo step relies on.
    void Write(const QString& strName, const QByteArray& baBytes)
    {
        QFile file(m_Dir.filePath(strName));
        file.open(QIODevice::WriteOnly);
        file.write(baBytes);
    }

    QTemporaryDir m_Dir;
    std::shared_ptr<RecordingSound> m_pSound;
    std::shared_ptr<RecordingStarter> m_pStarter;
    QList<QUrl> m_Opened;
};

// The first box lives in its own block, so it is destroyed before about.bmp is written. A valid
// 120x60 red BMP then replaces the built-in logo, which is checked at its centre pixel (60, 30).
// Text bytes under the same name fall back to the built-in logo.
TEST_F(About, LogoBuiltInOrFromTheFileBesideTheProgram)
{
    {
        frmAbout box(MakeSetup());
        EXPECT_TRUE(box.ShowsBuiltInLogo());
        EXPECT_EQ(box.windowTitle(), QStringLiteral("About Velmar Network Master"));
    }
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(m_Dir.filePath(QStringLiteral("about.bmp")), "BMP"));
    frmAbout box(MakeSetup());
    EXPECT_FALSE(box.ShowsBuiltInLogo());
    EXPECT_EQ(box.Logo()->pixmap().toImage().pixelColor(60, 30), QColor(Qt::red));

    Write(QStringLiteral("about.bmp"), "not a picture");
    frmAbout broken(MakeSetup());
    EXPECT_TRUE(broken.ShowsBuiltInLogo());
}

// Without a file named like the program in the program folder, the text is only "Version" and the
// application version. Once that file exists, a build date in parentheses is added. Only its shape
// is checked, because the date depends on when the file was written.
TEST_F(About, VersionWithBuildDateOnlyWhenTheProgramFileExists)
{
    {
        frmAbout box(MakeSetup());
        EXPECT_EQ(box.VersionText(), QStringLiteral("Version 3.6.2"));
    }
    Write(QStringLiteral("VelmarNetMaster3"), "program");
    frmAbout box(MakeSetup());
    EXPECT_TRUE(box.VersionText().startsWith(QStringLiteral("Version 3.6.2 (Build Date: ")));
    EXPECT_TRUE(box.VersionText().endsWith(QLatin1Char(')')));
}

// The cases are no .abt file, an empty one and a non-empty one. Only the last plays on a logo
// click and gives the logo a pointing-hand cursor. Each pass removes the file and clears the
// played list, so no case sees what an earlier one left behind.
TEST_F(About, ClickSoundOnlyWithANonEmptySoundFile)
{
    struct Case
    {
        const char* name;
        const char* content; // nullptr: no file
        bool plays;
    };
    const Case cases[] = {
        {"no sound file", nullptr, false}, {"empty sound file", "", false}, {"sound file", "RIFF", true}};
    for (const Case& c : cases) {
        QFile::remove(m_Dir.filePath(QStringLiteral("VelmarNetMaster3.abt")));
        if (c.content)
            Write(QStringLiteral("VelmarNetMaster3.abt"), c.content);
        m_pSound->Played.clear();
        frmAbout box(MakeSetup());
        box.LogoClicked();
        EXPECT_EQ(m_pSound->Played.size(), c.plays ? 1 : 0) << c.name;
        EXPECT_EQ(box.Logo()->cursor().shape(), c.plays ? Qt::PointingHandCursor : Qt::ArrowCursor) << c.name;
    }
    // Only the third case played, so the single recorded path is the program folder, "/", the
    // program file name and ".abt".
    EXPECT_EQ(m_pSound->Played.first(), m_Dir.filePath(QStringLiteral("VelmarNetMaster3.abt")));
}

// Closing the shown box must stop a sound that is still playing. The recording sound keeps playing
// until Stop is called, so the last check fails if closing skips Stop.
TEST_F(About, ClosingStopsTheSound)
{
    Write(QStringLiteral("VelmarNetMaster3.abt"), "RIFF");
    frmAbout box(MakeSetup());
    box.show();
    box.LogoClicked();
    ASSERT_TRUE(m_pSound->IsPlaying());
    box.close();
    EXPECT_FALSE(m_pSound->IsPlaying());
}

// The web link opens the support URL unchanged. The e-mail link opens a mailto URL to the support
// address whose subject is the application name, " Version " and the version. The subject is fully
// decoded so that encoded blanks compare equal.
TEST_F(About, LinksOpenTheWebPageAndANewEmail)
{
    frmAbout box(MakeSetup());
    box.SupportWebClicked();
    box.SupportEmailClicked();
    ASSERT_EQ(m_Opened.size(), 2);
    EXPECT_EQ(m_Opened[0], QUrl(QStringLiteral("https://quendra.example/support")));
    EXPECT_EQ(m_Opened[1].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(m_Opened[1].path(), QStringLiteral("support@quendra.example"));
    EXPECT_EQ(QUrlQuery(m_Opened[1]).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Velmar Network Master Version 3.6.2"));
}

// Each case writes the configured command under RegistryKey/CommandValue and then runs Start. A
// configured command is split into a program and arguments without a shell, so the quoted text
// stays one argument. A configured program that is not executable falls back to a known program on
// the path; the second case shows hardinfo taken over kinfocenter. With nothing configured, the
// first known program found is started. With nothing found, Start returns false and shows the
// unavailable message once.
TEST_F(About, SystemInformationProgram)
{
    const QString strKey = QString::fromLatin1(SystemInformation::RegistryKey);
    const QString strValue = QString::fromLatin1(SystemInformation::CommandValue);
    struct Case
    {
        const char* name;
        const char* command; // configured; "" for none
        QStringList executables;
        QStringList onPath;
        QStringList started;
        bool unavailable;
    };
    const Case cases[] = {
        {"configured command with arguments, no shell",
         "/opt/tools/sysinfo --summary \"a b; rm -rf x\"",
         {"/opt/tools/sysinfo"},
         {"hardinfo"},
         {"/opt/tools/sysinfo|--summary|a b; rm -rf x"},
         false},
        {"configured program missing: a known one on the path",
         "/opt/missing",
         {},
         {"kinfocenter", "hardinfo"},
         {"/usr/bin/hardinfo"},
         false},
        {"no configuration: the first known program on the path", "", {}, {"lshw-gtk"}, {"/usr/bin/lshw-gtk"}, false},
        {"nothing at all: the unavailable message", "", {}, {}, {}, true},
    };
    for (const Case& c : cases) {
        // The prompter is reset in each pass, so only this case's messages are compared.
        TestPrompter().Reset();
        // An empty command is written for the unconfigured cases, so a previous case's setting
        // never carries over.
        qdSettingsFunctions.WriteRegistryString(hkLocalMachine, strKey, strValue, QString::fromUtf8(c.command),
                                                QString());
        RecordingStarter starter;
        starter.Executables = c.executables;
        starter.OnPath = c.onPath;
        EXPECT_EQ(SystemInformation::Start(starter), !c.unavailable) << c.name;
        EXPECT_EQ(starter.Started, c.started) << c.name;
        EXPECT_EQ(TestPrompter().MessageTexts(),
                  c.unavailable ? QStringList{QStringLiteral("System Information Is Unavailable At This Time")}
                                : QStringList())
            << c.name;
    }
}

// Writes a mono 16-bit PCM WAV at 8000 samples per second through libsndfile and returns the path,
// or an empty text when the file cannot be created. The length is frames divided by 8000: 4000
// frames last half a second and 800 last a tenth.
QString WriteTone(const QString& strPath, int iFrames)
{
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* pFile = sf_open(strPath.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!pFile)
        return QString();
    std::vector<short> samples(size_t(iFrames), 0);
    // i % 16 < 8 makes samples 0-7 high and 8-15 low, a square wave with a 16-sample period, which
    // is 500 Hz at 8000 samples per second.
    for (int i = 0; i < iFrames; ++i)
        samples[size_t(i)] = short((i % 16) < 8 ? 8000 : -8000);
    sf_writef_short(pFile, samples.data(), iFrames);
    sf_close(pFile);
    return strPath;
}

// On ALSA's "null" device, Play of the half-second tone must return within 200 ms, showing it does
// not wait. The sound must then end by itself. A second Play followed at once by Stop must leave
// nothing playing.
TEST(AlsaClickSoundTest, PlaysOnTheNullDeviceWithoutWaitingAndStops)
{
    QTemporaryDir dir;
    const QString strTone = WriteTone(dir.filePath(QStringLiteral("click.wav")), 4000); // half a second
    ASSERT_FALSE(strTone.isEmpty());
    AlsaClickSound sound(QStringLiteral("null"));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(sound.Play(strTone));
    EXPECT_LT(timer.elapsed(), 200) << "Play returns without waiting for the sound";
    // Events are processed in 20 ms steps, with a 5 s limit on the whole wait, so a sound that
    // never ends fails the test instead of hanging it.
    while (sound.IsPlaying() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(sound.IsPlaying()) << "the sound ends by itself";

    ASSERT_TRUE(sound.Play(strTone));
    sound.Stop();
    EXPECT_FALSE(sound.IsPlaying());
}

// An unknown device and a file that is not a sound both make Play return false with nothing
// playing, and neither shows a message through the prompter.
TEST(AlsaClickSoundTest, NoDeviceOrNoSoundFileIsNoError)
{
    TestPrompter().Reset();
    QTemporaryDir dir;
    const QString strTone = WriteTone(dir.filePath(QStringLiteral("click.wav")), 800);
    AlsaClickSound missingDevice(QStringLiteral("no_such_device_here"));
    EXPECT_FALSE(missingDevice.Play(strTone));
    EXPECT_FALSE(missingDevice.IsPlaying());
    QFile junk(dir.filePath(QStringLiteral("junk.abt")));
    junk.open(QIODevice::WriteOnly);
    junk.write("not a sound file at all");
    junk.close();
    AlsaClickSound sound(QStringLiteral("null"));
    EXPECT_FALSE(sound.Play(junk.fileName()));
    EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty());
}

} // namespace
