#pragma once
// Two small services the split collection offers the network master window:
//
// - The day's communication-log file. Every line the window logs is appended
//   to "<folder 4>/Velmar Network Master/yyyy-mm-dd-<computer>.log", where
//   folder 4 is the profile folder number 4 of the playout interface and the
//   date is the computer's local date at the moment of writing, so the file
//   changes at local midnight. Start-up creates the folder; nothing here does.
//   Each line is written with one O_APPEND write and ends in CR LF, so a crash
//   loses at most the line being written. The day's file stays open between
//   lines; it is opened again for a new name (a new day, another folder), when
//   it was removed (the next line starts a new one) and when another file has
//   taken its name (rotation, looked up at most once a second).
//
// - The current on-air items: what the on-air side last announced as playing,
//   set from the list text of "SET LOG CURRENTITEMS" and given back as the
//   list text of the answer to "GET LOG CURRENTITEMS". An item text received
//   from a peer is given back exactly as it came, so a relay never alters a
//   field this network master does not know; an item set or changed here is
//   written from its values.
//
// User-interface thread only.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <sys/types.h>
#include <memory>
#include <optional>
#include <vector>

class qdLogItem;
class qdLogItems;

class cComLogFile
{
public:
    // Profile folder number 4 of the playout interface (no final "/" needed);
    // std::nullopt while there is no playout interface, which means the
    // communication log is not written to disk.
    using ProfileFolderSource = std::function<std::optional<QString>()>;
    // The computer's local date and time.
    using LocalClock = std::function<QDateTime()>;

    // An empty source means there is no playout interface (nothing is
    // written); an empty clock is the system clock. The program passes the
    // folder 4 of the playout interface that start-up opens.
    explicit cComLogFile(ProfileFolderSource fnProfileFolder = {}, LocalClock fnClock = {});
    ~cComLogFile();
    cComLogFile(const cComLogFile&) = delete;
    cComLogFile& operator=(const cComLogFile&) = delete;

    // The playout interface is opened after the collection is made.
    void SetProfileFolderSource(ProfileFolderSource fnProfileFolder);
    void SetClock(LocalClock fnClock);

    // The communication-log folder inside folder 4 of the playout interface.
    static QString CommLogFolderFor(const QString& strPlayoutFolder4);

    // The file the line written at dtLocal goes to; empty while there is no
    // playout interface or it gives an empty folder.
    QString ComLogFileName(const QDateTime& dtLocal) const;

    // Appends one communication-log line (already escaped by its writer) as
    // it is, without a time stamp; a final CR LF of the text (only the last
    // pair) is dropped, since every line gets its own. Nothing is written,
    // and nothing reported, without a playout interface or when the append
    // fails.
    void WriteToComLogFile(const QString& strComLog);

    // The collection itself (shared, never null); whoever holds it sees every
    // later change.
    std::shared_ptr<qdLogItems> GetCurrentZorbaneItems() const { return m_pItems; }
    // LogItemInformation is the whole list text: its first comma-separated
    // element (the keyword) is passed over, each further element is one item
    // text. The collection is emptied first; an element that is not an item
    // text is left out. Always true.
    bool SetCurrentZorbaneItems(const QString& LogItemInformation);
    // The items joined with ","; empty when there are none. An item as it was
    // received is its received text; any other item is its serialisation
    // followed, when it has a hard-disk part, by HDInEn (mark 1) and HDEnType.
    QString GetCurrentZorbaneItemsSerialisation() const;

private:
    // The values an item had when its text arrived; while they are unchanged
    // the received text still describes it.
    struct ReceivedItem
    {
        std::weak_ptr<qdLogItem> Item;
        QString Text;
        QString Type, Title, Artist, HDReference;
        float Length = 0.0f;
        bool HasHD = false;
        float InEn1 = 0.0f;
        int32_t EnType = 0;
    };
    static ReceivedItem Snapshot(const std::shared_ptr<qdLogItem>& pItem, const QString& strText);
    static bool Unchanged(const ReceivedItem& received, const qdLogItem& item);
    static QString ItemText(const qdLogItem& item);

    // The local time now (only its date is used).
    QDateTime LocalNow();
    // The file the next line goes to; empty when none.
    QString CurrentFileName();
    bool OpenDayFile(const QString& strFile);
    void CloseDayFile();
    // The open file still is the one its name gives.
    bool DayFileStillThere();
    // Inside an event (EventBatch) lines wait in m_Pending and leave in one
    // write when the event ends; outside one each line is written at once.
    void AppendLine(const QString& strFile, const QByteArray& line);
    void FlushPending();
    void WriteNow(const QString& strFile, const QByteArray& bytes);

    // The day's file while it is open.
    struct DayFile
    {
        int Fd = -1;
        QString Name;
        dev_t Device = 0;
        ino_t Inode = 0;
        std::chrono::steady_clock::time_point CheckedAt;
    };
    DayFile m_DayFile;
    // Lines of the present event for the file m_PendingFile.
    QString m_PendingFile;
    QByteArray m_Pending;
    struct NowCache
    {
        bool Valid = false;
        qint64 Second = 0;
        QDateTime Local;
    };
    NowCache m_NowCache;
    struct NameCache
    {
        bool Valid = false;
        qint64 Second = 0;
        std::optional<QString> Folder;
        QDate Date;
        QString Name;
    };
    NameCache m_NameCache;

    ProfileFolderSource m_fnProfileFolder;
    LocalClock m_fnClock;
    std::shared_ptr<qdLogItems> m_pItems;
    std::vector<ReceivedItem> m_Received;
};
