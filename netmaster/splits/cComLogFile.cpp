/*
 * Appends communication-log lines to the day's file and keeps the list of current on-air items. A
 * line goes from WriteToComLogFile through CurrentFileName, which rebuilds the name at most once a
 * second or when folder or date change, to AppendLine. AppendLine writes at once, or inside an
 * EventBatch event gathers lines in m_Pending until a deferred FlushPending. WriteNow keeps one
 * descriptor open in m_DayFile and reopens it when the name changes or the file was removed or
 * replaced. Each received item is snapshotted, so an unchanged item is given back as its received
 * text.
 */
#include "netmaster/splits/cComLogFile.h"

#include "netmaster/contracts/EventBatch.h"

#include <unordered_map>

#include "common/CommonModule.h"
#include "netmaster/contracts/WireNumbers.h"
#include "netmaster/contracts/qdLogItem.h"
#include "netmaster/contracts/qdLogItemHD.h"
#include "netmaster/contracts/qdLogItems.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// m_pItems is made here and afterwards only cleared, never replaced, so GetCurrentZorbaneItems
// always hands out the same live collection.
cComLogFile::cComLogFile(ProfileFolderSource fnProfileFolder, LocalClock fnClock)
    : m_fnProfileFolder(std::move(fnProfileFolder)), m_fnClock(std::move(fnClock)),
      m_pItems(std::make_shared<qdLogItems>())
{ }

cComLogFile::~cComLogFile()
{
    // The deferred flush that AppendLine registers under this object is cancelled first, since its
    // callback uses this; the gathered lines are then written here, before the descriptor is
    // closed.
    EventBatch::Cancel(this);
    FlushPending();
    CloseDayFile();
}

void cComLogFile::SetProfileFolderSource(ProfileFolderSource fnProfileFolder)
{
    m_fnProfileFolder = std::move(fnProfileFolder);
}

void cComLogFile::SetClock(LocalClock fnClock)
{
    m_fnClock = std::move(fnClock);
}

QString cComLogFile::CommLogFolderFor(const QString& strPlayoutFolder4)
{
    return strPlayoutFolder4 + QStringLiteral("/Velmar Network Master");
}

QString cComLogFile::ComLogFileName(const QDateTime& dtLocal) const
{
    std::optional<QString> strFolder;
    if (m_fnProfileFolder)
        strFolder = m_fnProfileFolder();
    // An empty folder would put the log at the top of the file system.
    if (!strFolder || strFolder->isEmpty())
        return QString();
    QString strFolder4 = *strFolder;
    // Trailing slashes are dropped but a lone "/" is kept: "/srv/p4//" becomes "/srv/p4".
    while (strFolder4.size() > 1 && strFolder4.endsWith(QLatin1Char('/')))
        strFolder4.chop(1);
    // The computer name is looked up on every call, which is why CurrentFileName caches the
    // result.
    return CommLogFolderFor(strFolder4) + QLatin1Char('/') + dtLocal.date().toString(QStringLiteral("yyyy-MM-dd")) +
        QLatin1Char('-') + qdSystemFunctions.ComputerName() + QStringLiteral(".log");
}

void cComLogFile::WriteToComLogFile(const QString& strComLog)
{
    if (qdGeneralFunctions.DebugMode() != 0)
        WriteDebug(QStringLiteral("WriteToComLogFile:") + strComLog, dbmStandard);

    const QString strFile = CurrentFileName();
    // Without a file name the open descriptor is closed too, so nothing stays open while there is
    // no playout interface.
    if (strFile.isEmpty()) {
        CloseDayFile();
        return;
    }

    QByteArray line = strComLog.toUtf8();
    // Only one final CR LF is removed: "a\r\n\r\n" becomes "a\r\n" and then gets its own pair, so
    // one blank line still reaches the file.
    if (line.endsWith("\r\n"))
        line.chop(2);
    line.append("\r\n");
    AppendLine(strFile, line);
}

QDateTime cComLogFile::LocalNow()
{
    // An injected clock is used as it is, with no caching.
    if (m_fnClock)
        return m_fnClock();
    // Reading the local time makes the C library look at the time-zone file
    // again; only the date is needed, and a new date (or summer time) falls
    // on a whole second.
    const qint64 iSecond = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (!m_NowCache.Valid || iSecond != m_NowCache.Second) {
        m_NowCache.Local = QDateTime::currentDateTime();
        m_NowCache.Second = iSecond;
        m_NowCache.Valid = true;
    }
    return m_NowCache.Local;
}

QString cComLogFile::CurrentFileName()
{
    const QDateTime dtNow = LocalNow();
    std::optional<QString> strFolder;
    if (m_fnProfileFolder)
        strFolder = m_fnProfileFolder();
    // The name holds the computer's name as well: it is put together again
    // at least once a second.
    const qint64 iSecond = QDateTime::currentMSecsSinceEpoch() / 1000;
    // The name is rebuilt when the second, the folder (including a change between none and some)
    // or the local date differs; otherwise the cached name, possibly empty, is returned.
    if (!m_NameCache.Valid || iSecond != m_NameCache.Second || strFolder != m_NameCache.Folder ||
        dtNow.date() != m_NameCache.Date) {
        m_NameCache.Name = ComLogFileName(dtNow);
        m_NameCache.Folder = strFolder;
        m_NameCache.Date = dtNow.date();
        m_NameCache.Second = iSecond;
        m_NameCache.Valid = true;
    }
    return m_NameCache.Name;
}

bool cComLogFile::OpenDayFile(const QString& strFile)
{
    CloseDayFile();
    // The folder must exist already; O_CREAT makes only the file, with mode 0644 less the umask,
    // and O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(strFile).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat info
    { };
    // Device and inode identify the opened file, so DayFileStillThere can tell when another file
    // has taken its name.
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return false;
    }
    m_DayFile.Fd = fd;
    m_DayFile.Name = strFile;
    m_DayFile.Device = info.st_dev;
    m_DayFile.Inode = info.st_ino;
    m_DayFile.CheckedAt = std::chrono::steady_clock::now();
    return true;
}

void cComLogFile::CloseDayFile()
{
    if (m_DayFile.Fd >= 0)
        ::close(m_DayFile.Fd);
    m_DayFile = DayFile{};
}

bool cComLogFile::DayFileStillThere()
{
    struct stat info
    { };
    // Removed: a new file is started with the next line, as when it was
    // opened for every line.
    if (::fstat(m_DayFile.Fd, &info) != 0 || info.st_nlink == 0)
        return false;
    // Renamed away (rotated) and perhaps replaced: looked up by its name at
    // most once a second.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_DayFile.CheckedAt < std::chrono::seconds(1))
        return true;
    m_DayFile.CheckedAt = now;
    struct stat named
    { };
    // A failed stat (renamed away, no new file yet) also counts as gone; WriteNow then reopens
    // with O_CREAT, which makes a fresh file under the name.
    return ::stat(QFile::encodeName(m_DayFile.Name).constData(), &named) == 0 && named.st_dev == m_DayFile.Device &&
        named.st_ino == m_DayFile.Inode;
}

void cComLogFile::AppendLine(const QString& strFile, const QByteArray& line)
{
    if (!EventBatch::Active()) {
        WriteNow(strFile, line);
        return;
    }
    // A new day's file inside one event: what was gathered goes to the old one.
    if (!m_Pending.isEmpty() && strFile != m_PendingFile)
        FlushPending();
    m_PendingFile = strFile;
    m_Pending.append(line);
    // Defer is asked on every gathered line, always with this object as key.
    EventBatch::Defer(this, [this] { FlushPending(); });
}

void cComLogFile::FlushPending()
{
    if (m_Pending.isEmpty())
        return;
    QByteArray bytes;
    // The swap empties m_Pending before the write, so a later line starts a new batch even if this
    // write fails.
    bytes.swap(m_Pending);
    WriteNow(m_PendingFile, bytes);
}

void cComLogFile::WriteNow(const QString& strFile, const QByteArray& line)
{
    if (m_DayFile.Fd >= 0 && (strFile != m_DayFile.Name || !DayFileStillThere()))
        CloseDayFile();
    // If the file cannot be opened, the line, or the event's lines, are dropped without report.
    if (m_DayFile.Fd < 0 && !OpenDayFile(strFile))
        return;
    // One write per line, or per event's lines: O_APPEND puts them whole at
    // the end, after whatever another writer added.
    ssize_t n = ::write(m_DayFile.Fd, line.constData(), size_t(line.size()));
    // An interrupted write is not retried; any other failure gets one reopen and one more write.
    if (n < 0 && errno != EINTR) {
        // The descriptor went bad (the file system went away and came back):
        // once more on a fresh one.
        if (OpenDayFile(strFile))
            n = ::write(m_DayFile.Fd, line.constData(), size_t(line.size()));
    }
}

bool cComLogFile::SetCurrentZorbaneItems(const QString& LogItemInformation)
{
    // Collection and snapshots are emptied together, so an old received text can never stand for a
    // new item.
    m_pItems->Clear();
    m_Received.clear();
    if (LogItemInformation.isEmpty())
        return true;

    const QStringList aryItems = LogItemInformation.split(QLatin1Char(','));
    // Element 0 is the keyword; a text of only the keyword leaves the list empty.
    for (qsizetype i = 1; i < aryItems.size(); ++i) {
        auto pItem = std::make_shared<qdLogItem>();
        if (!pItem->Deserialise(aryItems.at(i), true))
            continue;
        m_pItems->Add(pItem);
        // The snapshot holds the item weakly, so an item later dropped from the collection expires
        // and its text is no longer used.
        m_Received.push_back(Snapshot(pItem, aryItems.at(i)));
    }
    return true;
}

QString cComLogFile::GetCurrentZorbaneItemsSerialisation() const
{
    // One look-up table per call: a peer's item list may hold thousands of items.
    std::unordered_map<const qdLogItem*, const ReceivedItem*> received;
    received.reserve(m_Received.size());
    for (const ReceivedItem& r : m_Received)
        if (const std::shared_ptr<qdLogItem> pHeld = r.Item.lock())
            received.emplace(pHeld.get(), &r);
    QString strList;
    for (int32_t i = 1; i <= m_pItems->Count(); ++i) {
        const std::shared_ptr<qdLogItem> pItem = m_pItems->Item(i);
        if (!pItem)
            continue;
        const auto itReceived = received.find(pItem.get());
        // The received text is reused only for the very same item object whose compared fields
        // still equal the snapshot; any difference writes the item from its values.
        const QString strItem = (itReceived != received.end() && Unchanged(*itReceived->second, *pItem))
            ? itReceived->second->Text
            : ItemText(*pItem);
        if (i > 1)
            strList += QLatin1Char(',');
        strList += strItem;
    }
    return strList;
}

cComLogFile::ReceivedItem cComLogFile::Snapshot(const std::shared_ptr<qdLogItem>& pItem, const QString& strText)
{
    ReceivedItem r;
    r.Item = pItem;
    r.Text = strText;
    r.Type = pItem->Type;
    r.Title = pItem->Title;
    r.Artist = pItem->Artist;
    r.HDReference = pItem->HDReference;
    r.Length = pItem->Length;
    r.HasHD = static_cast<bool>(pItem->HD);
    if (pItem->HD) {
        r.InEn1 = pItem->HD->InEn(1);
        r.EnType = pItem->HD->EnType;
    }
    return r;
}

bool cComLogFile::Unchanged(const ReceivedItem& r, const qdLogItem& item)
{
    if (r.Type != item.Type || r.Title != item.Title || r.Artist != item.Artist || r.HDReference != item.HDReference ||
        r.Length != item.Length || r.HasHD != static_cast<bool>(item.HD))
        return false;
    // Of the hard-disk part only mark 1 of InEn and EnType are compared; both sides must agree on
    // having one.
    return !item.HD || (r.InEn1 == item.HD->InEn(1) && r.EnType == item.HD->EnType);
}

QString cComLogFile::ItemText(const qdLogItem& item)
{
    QString strText = item.Serialise(false);
    // HDInEn and HDEnType are added as name=value parameters; an item without a hard-disk part
    // gets neither.
    if (item.HD) {
        strText = qdGeneralFunctions.AddParameterValue(strText, QStringLiteral("HDInEn"),
                                                       WireNumbers::FormatSingle(item.HD->InEn(1)), QStringLiteral("="),
                                                       0, QStringLiteral(" "));
        strText =
            qdGeneralFunctions.AddParameterValue(strText, QStringLiteral("HDEnType"), QString::number(item.HD->EnType),
                                                 QStringLiteral("="), 0, QStringLiteral(" "));
    }
    return strText;
}
