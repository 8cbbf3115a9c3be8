#include "cComLogFile.h"

#include "CommonModule.h"
#include "StartupRules.h"
#include "VelmarStartup.h"
#include "WireNumbers.h"
#include "qdLogItem.h"
#include "qdLogItemHD.h"
#include "qdLogItems.h"

#include <algorithm>

cComLogFile::cComLogFile(ProfileFolderSource fnProfileFolder, LocalClock fnClock)
    : m_fnProfileFolder(std::move(fnProfileFolder)), m_fnClock(std::move(fnClock)),
      m_pItems(std::make_shared<qdLogItems>())
{
}

cComLogFile::~cComLogFile() = default;

void cComLogFile::SetProfileFolderSource(ProfileFolderSource fnProfileFolder)
{
    m_fnProfileFolder = std::move(fnProfileFolder);
}

void cComLogFile::SetClock(LocalClock fnClock)
{
    m_fnClock = std::move(fnClock);
}

QString cComLogFile::ComLogFileName(const QDateTime& dtLocal) const
{
    std::optional<QString> strFolder;
    if (m_fnProfileFolder)
        strFolder = m_fnProfileFolder();
    else if (gPlayoutGeneral)
        strFolder = gPlayoutGeneral->ProfileFolder(4);
    // An empty folder would put the log at the top of the file system.
    if (!strFolder || strFolder->isEmpty())
        return QString();
    QString strFolder4 = *strFolder;
    while (strFolder4.size() > 1 && strFolder4.endsWith(QLatin1Char('/')))
        strFolder4.chop(1);
    return StartupRules::CommLogFolderFor(strFolder4) + QLatin1Char('/') + dtLocal.date().toString(QStringLiteral("yyyy-MM-dd"))
        + QLatin1Char('-') + qdSystemFunctions.ComputerName() + QStringLiteral(".log");
}

void cComLogFile::WriteToComLogFile(const QString& strComLog)
{
    WriteDebug(QStringLiteral("WriteToComLogFile:") + strComLog, dbmStandard);

    const QDateTime dtNow = m_fnClock ? m_fnClock() : QDateTime::currentDateTime();
    const QString strFile = ComLogFileName(dtNow);
    if (strFile.isEmpty())
        return;

    QString strLine = strComLog;
    if (strLine.endsWith(QLatin1String("\r\n")))
        strLine.chop(2);
    qdGeneralFunctions.AppendToFile(strFile, true, strLine);
}

bool cComLogFile::SetCurrentZorbaneItems(const QString& LogItemInformation)
{
    m_pItems->Clear();
    m_Received.clear();
    if (LogItemInformation.isEmpty())
        return true;

    const QStringList aryItems = LogItemInformation.split(QLatin1Char(','));
    for (qsizetype i = 1; i < aryItems.size(); ++i) {
        auto pItem = std::make_shared<qdLogItem>();
        if (!pItem->Deserialise(aryItems.at(i), true))
            continue;
        m_pItems->Add(pItem);
        m_Received.push_back(Snapshot(pItem, aryItems.at(i)));
    }
    return true;
}

QString cComLogFile::GetCurrentZorbaneItemsSerialisation() const
{
    QString strList;
    for (int32_t i = 1; i <= m_pItems->Count(); ++i) {
        const std::shared_ptr<qdLogItem> pItem = m_pItems->Item(i);
        if (!pItem)
            continue;
        const auto itReceived = std::find_if(m_Received.begin(), m_Received.end(), [&](const ReceivedItem& r) {
            return r.Item.lock() == pItem;
        });
        const QString strItem = (itReceived != m_Received.end() && Unchanged(*itReceived, *pItem))
            ? itReceived->Text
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
    if (r.Type != item.Type || r.Title != item.Title || r.Artist != item.Artist || r.HDReference != item.HDReference
        || r.Length != item.Length || r.HasHD != static_cast<bool>(item.HD))
        return false;
    return !item.HD || (r.InEn1 == item.HD->InEn(1) && r.EnType == item.HD->EnType);
}

QString cComLogFile::ItemText(const qdLogItem& item)
{
    QString strText = item.Serialise(false);
    if (item.HD) {
        strText = qdGeneralFunctions.AddParameterValue(strText, QStringLiteral("HDInEn"),
                                                       WireNumbers::FormatSingle(item.HD->InEn(1)),
                                                       QStringLiteral("="), 0, QStringLiteral(" "));
        strText = qdGeneralFunctions.AddParameterValue(strText, QStringLiteral("HDEnType"),
                                                       QString::number(item.HD->EnType), QStringLiteral("="), 0,
                                                       QStringLiteral(" "));
    }
    return strText;
}
