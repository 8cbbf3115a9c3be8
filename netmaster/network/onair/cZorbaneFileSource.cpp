/*
 * Turns the on-air information file into log items. ReadFromConfigFile fills the item templates
 * from a serial profile. Each CheckSource then reads the file, cuts it into entries and runs one
 * template's six text-field rules over each entry. In LinePerItem mode the entries are the file's
 * lines, all cut by the first template; otherwise the whole text is handed once to each template
 * in turn. The shared qdLogItems collection is cleared and refilled only after every early exit
 * has passed, so holders of LogItems() see the new items in place.
 */
#include "netmaster/network/onair/cZorbaneFileSource.h"

#include "common/CommonModule.h"
#include "netmaster/network/onair/cTextField.h"
#include "netmaster/contracts/qdLogItem.h"
#include "netmaster/contracts/qdLogItems.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Play status of an entry.
constexpr int32_t kPlaying = 5; // lsPlaying
constexpr int32_t kCued = 11;   // lsCued

void Log(const QString& strText, int32_t lIndent = qdNone)
{
    WriteDebug(strText, dbmStandard, lIndent);
}

// Section name of template lNumber, counted from 1: 1 gives "ZorbaneItem.Current", 2 gives
// "ZorbaneItem.Next01" and 12 gives "ZorbaneItem.Next11".
QString SectionOfTemplate(size_t lNumber)
{
    if (lNumber == 1)
        return QStringLiteral("ZorbaneItem.Current");
    return QStringLiteral("ZorbaneItem.Next") + QStringLiteral("%1").arg(lNumber - 1, 2, 10, QLatin1Char('0'));
}

} // namespace

struct cZorbaneFileSource::ItemTemplate
{
    cTextField Title;
    cTextField Artist;
    cTextField Type;
    cTextField Status;
    cTextField HDReference;
    cTextField Length;
};

cZorbaneFileSource::cZorbaneFileSource() : m_pLogItems(std::make_shared<qdLogItems>())
{
    // One template always exists, so index 0 is valid in LinePerItem mode even before any profile
    // is read.
    m_templates.push_back(std::make_unique<ItemTemplate>());
}

cZorbaneFileSource::~cZorbaneFileSource() = default;

// Adds empty templates up to lIndex so that sections can be read in order without sizing the
// vector first; templates that already exist are kept and only added to.
cZorbaneFileSource::ItemTemplate& cZorbaneFileSource::TemplateAt(size_t lIndex)
{
    while (m_templates.size() <= lIndex)
        m_templates.push_back(std::make_unique<ItemTemplate>());
    return *m_templates[lIndex];
}

bool cZorbaneFileSource::ReadFromConfigFile(const QString& Filename)
{
    if (!(qdFileFunctions.FileLength(Filename) > 0))
        return false;
    // A missing LinePerItem key counts as 1, so line-per-item is the default.
    m_bLinePerItem = cTextField::ReadIniInteger(Filename, QStringLiteral("ZorbaneSourceSettings"),
                                                QStringLiteral("LinePerItem"), 1) != 0;
    // Reads sections 1, 2, 3... until the first one that is empty or missing, so a gap ends the
    // list and later sections are never read. In LinePerItem mode only the first section is read,
    // since only template 1 is used.
    for (size_t lNumber = 1;; ++lNumber) {
        const QString strSection = SectionOfTemplate(lNumber);
        if (qdSettingsFunctions.ReadIniSection(strSection, Filename).isEmpty())
            break;
        ItemTemplate& item = TemplateAt(lNumber - 1);
        item.Title.ReadFromConfigFile(Filename, strSection, QStringLiteral("Title"));
        item.Artist.ReadFromConfigFile(Filename, strSection, QStringLiteral("Artist"));
        item.Type.ReadFromConfigFile(Filename, strSection, QStringLiteral("Type"));
        item.Status.ReadFromConfigFile(Filename, strSection, QStringLiteral("Status"));
        item.HDReference.ReadFromConfigFile(Filename, strSection, QStringLiteral("HDReference"));
        item.Length.ReadFromConfigFile(Filename, strSection, QStringLiteral("Length"));
        if (m_bLinePerItem)
            break;
    }
    return true;
}

bool cZorbaneFileSource::IsFilePath() const
{
    // The literal "\\\\" is two backslashes, the start of a UNC path; a drive path is recognised
    // by the colon at index 1.
    return SourceLocation.startsWith(QLatin1String("\\\\")) || SourceLocation.startsWith(QLatin1Char('/')) ||
        (SourceLocation.size() >= 2 && SourceLocation.at(1) == QLatin1Char(':'));
}

bool cZorbaneFileSource::CheckSource(bool PreviewMode)
{
    Log(QStringLiteral("Start CheckSource PreviewMode=") +
            (PreviewMode ? QStringLiteral("True") : QStringLiteral("False")),
        qdIndent);
    auto Exit = [](const QString& strReason) {
        Log(QStringLiteral("Exit CheckSource as ") + strReason, qdOutdent);
        return false;
    };
    if (SourceLocation.isEmpty())
        return Exit(QStringLiteral("no SourceLocation"));
    Log(QStringLiteral("SourceLocation=") + SourceLocation);

    // Stays empty for a location that is not a file path, so the entries below are cut from empty
    // text.
    QString strText;
    if (IsFilePath()) {
        if (!qdFileFunctions.FileExists(SourceLocation))
            return Exit(QStringLiteral("file not found"));
        Log(QStringLiteral("Reading FileDateTime of ") + SourceLocation);
        struct stat info
        { };
        if (::stat(QFile::encodeName(SourceLocation).constData(), &info) != 0) {
            const int lError = errno;
            return Exit(QStringLiteral("failed to read FileDateTime of file. Error:") + QString::number(lError) +
                        QStringLiteral(", ") + QString::fromLocal8Bit(std::strerror(lError)));
        }
        // st_mtim holds seconds and nanoseconds; dividing the nanoseconds by 1000000 keeps whole
        // milliseconds, so 5 s and 250000000 ns give 5250 ms.
        const QDateTime dtModified = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(info.st_mtim.tv_sec) * 1000 +
                                                                    info.st_mtim.tv_nsec / 1000000);
        Log(QStringLiteral("LastModified=") + dtModified.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
        // The time is compared and stored before the contents are read; PreviewMode skips both
        // steps, so a preview never hides a change from the next normal check.
        if (!PreviewMode) {
            if (SourceLastModified.isValid() && dtModified == SourceLastModified)
                return Exit(QStringLiteral("file has not changed"));
            SourceLastModified = dtModified;
        }
        QFile file(SourceLocation);
        if (!file.open(QIODevice::ReadOnly))
            return Exit(QStringLiteral("failed to read contents of file. Error:") + QString::number(file.error()) +
                        QStringLiteral(", ") + file.errorString());
        const QByteArray baContent = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return Exit(QStringLiteral("failed to read contents of file. Error:") + QString::number(file.error()) +
                        QStringLiteral(", ") + file.errorString());
        strText = TextCodec::DecodeFileText(baContent);
    }

    QStringList lstEntries;
    int32_t lMin = 1;
    if (m_bLinePerItem) {
        // An empty file still gives one entry, a single blank, and so one item.
        if (strText.isEmpty())
            strText = QStringLiteral(" ");
        // CR LF first becomes CR, then every lone LF becomes CR, so all line-end styles split the
        // same way: "A\r\nB\nC" gives "A", "B" and "C". A trailing line end adds one empty entry.
        strText.replace(QLatin1String("\r\n"), QLatin1String("\r"));
        strText.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        lstEntries = strText.split(QLatin1Char('\r'));
        // Entries are numbered from 0 here and from 1 otherwise, so in the per-template mode
        // lEntry - 1 is a template index.
        lMin = 0;
    } else {
        for (size_t i = 0; i < m_templates.size(); ++i)
            lstEntries.append(strText);
    }
    // For example, three lines give 0..2, and two templates give 1..2.
    const int32_t lMax = lMin + static_cast<int32_t>(lstEntries.size()) - 1;

    // Every exit that returns false lies above this point, so from here the collection is always
    // rebuilt in full.
    m_pLogItems->Clear();
    Log(QStringLiteral("Min=") + QString::number(lMin) + QStringLiteral(" Max=") + QString::number(lMax));
    for (int32_t lEntry = lMin; lEntry <= lMax; ++lEntry) {
        Log(QStringLiteral("Process item ") + QString::number(lEntry));
        const QString& strEntry = lstEntries.at(lEntry - lMin);
        // With LinePerItem every entry uses template 1; otherwise entry n uses template n, which
        // exists because there is one entry per template.
        ItemTemplate& rules = *m_templates[m_bLinePerItem ? 0 : static_cast<size_t>(lEntry - 1)];

        // A status field that reads "C" after trimming, in either case, means cued; with no status
        // rule, or with any other text, the entry counts as playing.
        int32_t lStatus = kPlaying;
        if (rules.Status.HasSettings() &&
            rules.Status.GetField(strEntry, QString()).trimmed().toUpper() == QLatin1String("C"))
            lStatus = kCued;

        auto item = std::make_shared<qdLogItem>();
        item->Type = rules.Type.GetField(strEntry, QString()).trimmed();
        item->Title = rules.Title.GetField(strEntry, QString()).trimmed();
        item->Artist = rules.Artist.GetField(strEntry, QString()).trimmed();
        item->HDReference = rules.HDReference.GetField(strEntry, QString()).trimmed();
        const QString strLength = rules.Length.GetField(strEntry, QString()).trimmed();
        // An empty length leaves the item's Length as constructed; otherwise the text goes through
        // PadLeft with '0' and width 8 before TimeTextToSeconds turns it into seconds.
        if (!strLength.isEmpty()) {
            const QString strPadded = qdGeneralFunctions.PadLeft(strLength, 8, QLatin1Char('0'));
            item->Length = static_cast<float>(qdGeneralFunctions.TimeTextToSeconds(strPadded, 2));
        }
        // A cued first item means nothing is on air: a blank item goes first.
        if (lEntry == lMin && lStatus == kCued)
            m_pLogItems->Add(std::make_shared<qdLogItem>());
        m_pLogItems->Add(item);
    }
    Log(QStringLiteral("Finished CheckSource"), qdOutdent);
    return true;
}
