#include "common/internet/cWinINET.h"

#include "common/CommonModule.h"
#include "common/internet/IcmpEcho.h"
#include "common/internet/UrlCodecs.h"
#include "common/internet/cFtpConnection.h"
#include "common/internet/cInternetSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <curl/curl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

constexpr int32_t kPingPayloadBytes = 32;
constexpr int32_t kPingTtl = 255;
constexpr int32_t kPingNoReply = -255;
constexpr int32_t kPingFailed = -1;
// Longest host name the resolver is asked for.
constexpr int32_t kMaxHostNameLength = 255;
constexpr int32_t kLastResponseBuffer = 1024;

QString RemoteFolderOf(const QString& strPath)
{
    const qsizetype lSlash = strPath.lastIndexOf(QLatin1Char('/'));
    return lSlash < 0 ? QString() : strPath.left(lSlash);
}

QString RemoteExtensionOf(const QString& strPath)
{
    const QString strName = strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype lPoint = strName.lastIndexOf(QLatin1Char('.'));
    return lPoint < 0 ? QString() : strName.mid(lPoint + 1);
}

// "host", "host:port"; false for a port that is not a number in 1..65535.
bool SplitHostPort(const QString& strHostPart, QString& strHost, int32_t& lPort)
{
    const qsizetype lColon = strHostPart.lastIndexOf(QLatin1Char(':'));
    lPort = 21;
    strHost = strHostPart;
    if (lColon < 0)
        return true;
    strHost = strHostPart.left(lColon);
    bool bOk = false;
    const int lValue = strHostPart.mid(lColon + 1).toInt(&bOk);
    if (!bOk || lValue < 1 || lValue > 65535)
        return false;
    lPort = lValue;
    return true;
}

// The name of a new temporary file for the remote side. The local file that
// the name generator makes to hold the name is not needed and is removed.
QString TemporaryRemoteName(const QString& strExtension)
{
    const QString strLocal = GetTempFile(QString(), strExtension);
    if (strLocal.isEmpty())
        return QString();
    const QFileInfo info(strLocal);
    if (info.exists() && info.size() == 0)
        QFile::remove(strLocal);
    return info.fileName();
}

struct DownloadContext
{
    QSaveFile* pFile = nullptr;
    bool bPeriodicDoevents = false;
    int64_t lChunks = 0;
    bool bWriteFailed = false;
};

size_t OnDownloadData(char* pData, size_t lSize, size_t lCount, void* pUser)
{
    auto* pContext = static_cast<DownloadContext*>(pUser);
    const size_t lBytes = lSize * lCount;
    size_t lDone = 0;
    while (lDone < lBytes) {
        const size_t lChunk = std::min<size_t>(lBytes - lDone, cWinINET::kDownloadChunkBytes);
        ++pContext->lChunks;
        if (pContext->bPeriodicDoevents && (pContext->lChunks - 1) % 10 == 0)
            QCoreApplication::processEvents();
        if (pContext->pFile->write(pData + lDone, static_cast<qint64>(lChunk)) != static_cast<qint64>(lChunk)) {
            pContext->bWriteFailed = true;
            return 0; // ends the transfer
        }
        lDone += lChunk;
    }
    return lBytes;
}

// The URL for the debug log without user name, password and login options.
// It is read by the transfer library's own URL reader, with the same rules as
// the transfer (a missing scheme guessed), so whatever the transfer takes as
// user info is what is left out; a text it cannot read is not logged at all.
QString UrlForLog(const QString& strUrl)
{
    QString strOut = QStringLiteral("(unreadable URL)");
    CURLU* pUrl = curl_url();
    if (!pUrl)
        return strOut;
    const QByteArray baUrl = strUrl.toUtf8();
    if (curl_url_set(pUrl, CURLUPART_URL, baUrl.constData(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) ==
        CURLUE_OK) {
        curl_url_set(pUrl, CURLUPART_USER, nullptr, 0);
        curl_url_set(pUrl, CURLUPART_PASSWORD, nullptr, 0);
        curl_url_set(pUrl, CURLUPART_OPTIONS, nullptr, 0);
        char* pszUrl = nullptr;
        if (curl_url_get(pUrl, CURLUPART_URL, &pszUrl, 0) == CURLUE_OK && pszUrl)
            strOut = QString::fromUtf8(pszUrl);
        curl_free(pszUrl);
    }
    curl_url_cleanup(pUrl);
    return strOut;
}

// The caller's session, else a new one kept in pOwn; null when that one
// cannot be opened.
cInternetSession* SessionOrOwn(cInternetSession* hInternet, std::unique_ptr<cInternetSession>& pOwn)
{
    if (hInternet)
        return hInternet;
    pOwn = std::make_unique<cInternetSession>();
    return pOwn->IsOpen() ? pOwn.get() : nullptr;
}

} // namespace

cWinINET::cWinINET(QObject* parent) : QObject(parent) { }

cWinINET::~cWinINET() = default;

QString cWinINET::GetUploadResultDescription(int32_t eResult)
{
    switch (eResult) {
    case urSuccess: return QStringLiteral("Upload Successful");
    case urNoInternetConnection: return QStringLiteral("No Internet Connection");
    case urCannotConnect: return QStringLiteral("Unable to connect to server");
    case urCannotWriteDestination: return QStringLiteral("Unable to write destination file");
    case urCannotReadSource: return QStringLiteral("Unable to read source file");
    case urCancelled: return QStringLiteral("The user cancelled the operation");
    default: return QString();
    }
}

int32_t cWinINET::UploadFile(const QString& fName, const QString& Destination, const QString& UserName,
                             const QString& Password, cInternetSession* hInternet, cFtpConnection* hConnection,
                             bool UploadToTempFile, bool PassiveUpload)
{
    WriteDebug(QStringLiteral("Start UploadFile ") + fName, dbmStandard, qdIndent);
    auto Finish = [](int32_t lResult) {
        WriteDebug(QStringLiteral("End UploadFile Result=") + QString::number(lResult) + QStringLiteral(" ") +
                       GetUploadResultDescription(lResult),
                   dbmStandard, qdOutdent);
        return lResult;
    };

    std::unique_ptr<cInternetSession> pOwnSession;
    if (!hInternet)
        hConnection = nullptr; // a given connection belongs to a given session
    hInternet = SessionOrOwn(hInternet, pOwnSession);
    if (!hInternet)
        return Finish(urNoInternetConnection);

    std::unique_ptr<cFtpConnection> pOwnConnection;
    QString strRemotePath;
    if (!hConnection) {
        QString strDestination = Destination;
        if (!strDestination.contains(QLatin1Char('/')))
            strDestination += QLatin1Char('/');
        const qsizetype lSlash = strDestination.indexOf(QLatin1Char('/'));
        strRemotePath = strDestination.mid(lSlash + 1);
        QString strHost;
        int32_t lPort = 21;
        if (!SplitHostPort(strDestination.left(lSlash), strHost, lPort))
            return Finish(urCannotConnect);
        WriteDebug(QStringLiteral("Connecting to ") + strHost + QLatin1Char(':') + QString::number(lPort) +
                       (PassiveUpload ? QStringLiteral(" (passive)") : QStringLiteral(" (active)")),
                   dbmDetail);
        pOwnConnection =
            std::make_unique<cFtpConnection>(*hInternet, strHost, lPort, UserName, Password, PassiveUpload);
        if (!pOwnConnection->Open()) {
            m_strLastResponse = pOwnConnection->LastResponse();
            return Finish(urCannotConnect);
        }
        hConnection = pOwnConnection.get();
    } else {
        strRemotePath = Destination;
        if (!hConnection->Open()) {
            m_strLastResponse = hConnection->LastResponse();
            return Finish(urCannotConnect);
        }
    }
    cFtpConnection& connection = *hConnection;

    if (strRemotePath.isEmpty() || strRemotePath.endsWith(QLatin1Char('/')) ||
        !cFtpConnection::IsSafePath(strRemotePath)) {
        WriteDebug(QStringLiteral("Exit UploadFile as the remote path is not a file name"), dbmStandard);
        return Finish(urCannotWriteDestination);
    }

    // The local file is checked and opened before anything is written on the
    // server, so a missing or empty source never replaces a remote file.
    QFile local(fName);
    const int64_t lLength = QFileInfo::exists(fName) ? static_cast<int64_t>(QFileInfo(fName).size()) : -1;
    if (lLength < 1 || !local.open(QIODevice::ReadOnly)) {
        WriteDebug(QStringLiteral("Exit UploadFile as the local file is missing, empty or unreadable"), dbmStandard);
        return Finish(urCannotReadSource);
    }

    QString strRemoteName = strRemotePath;
    if (UploadToTempFile) {
        const QString strTempName = TemporaryRemoteName(RemoteExtensionOf(strRemotePath));
        if (strTempName.isEmpty())
            return Finish(urCannotWriteDestination);
        const QString strFolder = RemoteFolderOf(strRemotePath);
        // A path without a folder keeps its temporary file in the same folder.
        strRemoteName =
            strRemotePath.contains(QLatin1Char('/')) ? strFolder + QLatin1Char('/') + strTempName : strTempName;
    }
    WriteDebug(QStringLiteral("Uploading ") + QString::number(lLength) + QStringLiteral(" bytes as ") + strRemoteName,
               dbmStandard);

    bool bCancelled = false;
    bool bReadFailed = false;
    int64_t lSent = 0;
    const cFtpConnection::ChunkReader fnRead = [&](char* pBuffer, int64_t lMax) -> int64_t {
        const int64_t lWanted = std::min<int64_t>(lMax, kUploadChunkBytes);
        const int64_t lGot = local.read(pBuffer, lWanted);
        if (lGot <= 0) {
            // A read error, or a file that shrank while it was being sent.
            bReadFailed = true;
            return -1;
        }
        lSent += lGot;
        const long lPercent = std::lrint(static_cast<double>(lSent) * 100.0 / static_cast<double>(lLength));
        const int16_t iProgress =
            static_cast<int16_t>(qdGeneralFunctions.ClampLong(static_cast<int32_t>(lPercent), 0, 100));
        bool bCancel = false;
        emit UploadProgress(bCancel, iProgress);
        if (bCancel) {
            bCancelled = true;
            return -1;
        }
        return lGot;
    };
    const cFtpConnection::StoreResult eStored = connection.Store(strRemoteName, lLength, fnRead);
    local.close();
    m_strLastResponse = connection.LastResponse();

    int32_t lResult = urSuccess;
    if (bCancelled) {
        WriteDebug(QStringLiteral("Upload cancelled; removing ") + strRemoteName, dbmStandard);
        connection.Delete(strRemoteName);
        lResult = urCancelled;
    } else if (bReadFailed || eStored != cFtpConnection::StoreResult::Stored) {
        lResult = bReadFailed ? urCannotReadSource : urCannotWriteDestination;
        WriteDebug(QStringLiteral("Upload failed: ") + GetUploadResultDescription(lResult), dbmStandard);
        // A partial temporary file is of no use to anyone; the final file
        // was never touched.
        if (UploadToTempFile && eStored != cFtpConnection::StoreResult::OpenFailed)
            connection.Delete(strRemoteName);
    } else if (UploadToTempFile) {
        const QString strOld = strRemotePath + QStringLiteral(".old");
        const bool bHadFinal = connection.FileExists(strRemotePath);
        if (bHadFinal && !connection.Rename(strRemotePath, strOld)) {
            WriteDebug(QStringLiteral("Could not move the existing file aside; ") + strRemoteName +
                           QStringLiteral(" stays on the server"),
                       dbmStandard);
            lResult = urCannotWriteDestination;
        } else if (!connection.Rename(strRemoteName, strRemotePath)) {
            WriteDebug(QStringLiteral("Could not move the temporary file to ") + strRemotePath, dbmStandard);
            connection.Delete(strRemoteName);
            if (bHadFinal)
                connection.Rename(strOld, strRemotePath);
            lResult = urCannotWriteDestination;
        } else if (bHadFinal) {
            connection.Delete(strOld);
        }
        m_strLastResponse = connection.LastResponse();
    }
    return Finish(lResult);
}

int32_t cWinINET::DownloadFile(const QString& Source, const QString& fName, int32_t CallingReference,
                               const QString& UserName, const QString& Password, cInternetSession* hInternet,
                               cFtpConnection* hConnection, bool PeriodicDoevents)
{
    WriteDebug(QStringLiteral("Start DownloadFile ") + UrlForLog(Source) + QStringLiteral(" to ") + fName, dbmStandard,
               qdIndent);
    auto Finish = [](int32_t lResult) {
        WriteDebug(QStringLiteral("End DownloadFile Result=") + QString::number(lResult), dbmStandard, qdOutdent);
        return lResult;
    };

    std::unique_ptr<cInternetSession> pOwnSession;
    hInternet = SessionOrOwn(hInternet, pOwnSession);
    if (!hInternet)
        return Finish(urNoInternetConnection);

    CURL* pCurl = curl_easy_init();
    if (!pCurl)
        return Finish(urNoInternetConnection);
    std::unique_ptr<CURL, void (*)(CURL*)> curlGuard(pCurl, curl_easy_cleanup);

    // The data goes to a temporary file beside fName that replaces it only
    // when everything arrived.
    QSaveFile file(fName);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        WriteDebug(QStringLiteral("Exit DownloadFile as the local file cannot be made: ") + file.errorString(),
                   dbmStandard);
        return Finish(urCannotWriteDestination);
    }

    DownloadContext context;
    context.pFile = &file;
    context.bPeriodicDoevents = PeriodicDoevents;
    const QByteArray baUrl = Source.toUtf8();
    const QByteArray baAgent = hInternet->AgentName().toUtf8();
    char szError[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(pCurl, CURLOPT_URL, baUrl.constData());
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_USERAGENT, baAgent.constData());
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(pCurl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(pCurl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(pCurl, CURLOPT_BUFFERSIZE, static_cast<long>(kDownloadChunkBytes));
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &OnDownloadData);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, szError);
    const CURLcode code = curl_easy_perform(pCurl);

    if (context.bWriteFailed) {
        file.cancelWriting();
        WriteDebug(QStringLiteral("Exit DownloadFile as the local file could not be written"), dbmStandard);
        return Finish(urCannotWriteDestination);
    }
    if (code != CURLE_OK) {
        file.cancelWriting();
        long lStatus = 0;
        curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &lStatus);
        WriteDebug(
            QStringLiteral("Exit DownloadFile as the source could not be read: ") +
                QString::fromUtf8(szError[0] ? szError : curl_easy_strerror(code)) +
                (lStatus ? QStringLiteral(" (status ") + QString::number(lStatus) + QLatin1Char(')') : QString()),
            dbmStandard);
        return Finish(urCannotReadSource);
    }
    if (!file.commit()) {
        WriteDebug(QStringLiteral("Exit DownloadFile as the local file could not be replaced: ") + file.errorString(),
                   dbmStandard);
        return Finish(urCannotWriteDestination);
    }
    return Finish(urSuccess);
}

std::optional<QString> cWinINET::URLEncode(const QString& SourceString, bool ReplaceSpaces) const
{
    return UrlEncodeText(SourceString, ReplaceSpaces);
}

std::optional<QString> cWinINET::URLEncode2(const QString& sWork) const
{
    return UrlEncodeText2(sWork);
}

std::optional<QString> cWinINET::URLEncodeB2(const QByteArray& sWork) const
{
    return UrlEncodeBytes2(sWork);
}

QByteArray cWinINET::URLDecodeB2(const QString& sWork) const
{
    return UrlDecodeBytes2(sWork);
}

QString cWinINET::URLDecode2(const QString& sWork) const
{
    return UrlDecodeText2(sWork);
}

QString cWinINET::GetLastInternetResponse() const
{
    if (m_strLastResponse.size() >= kLastResponseBuffer)
        return QString();
    return m_strLastResponse;
}

int32_t cWinINET::PingComputer(const QString& strComputerName)
{
    WriteDebug(QStringLiteral("Start PingComputer ") + strComputerName, dbmDetail, qdIndent);
    auto Finish = [](int32_t lResult) {
        WriteDebug(QStringLiteral("End PingComputer Result=") + QString::number(lResult), dbmDetail, qdOutdent);
        return lResult;
    };

    // A name that does not resolve is not pinged: address 0 would reach this
    // computer itself and report a reply time for a host that does not exist.
    uint32_t ulTarget = 0;
    if (!strComputerName.isEmpty() && strComputerName.size() <= kMaxHostNameLength) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_RAW;
        addrinfo* pResult = nullptr;
        const QByteArray baName = strComputerName.toUtf8();
        if (::getaddrinfo(baName.constData(), nullptr, &hints, &pResult) == 0) {
            if (pResult && qdLowLevelFunctions.HostEntryCheck(pResult) && pResult->ai_addr &&
                pResult->ai_family == AF_INET)
                ulTarget = ntohl(reinterpret_cast<const sockaddr_in*>(pResult->ai_addr)->sin_addr.s_addr);
            ::freeaddrinfo(pResult);
        }
    }
    if (ulTarget == 0) {
        WriteDebug(QStringLiteral("Exit PingComputer as the name does not resolve"), dbmDetail);
        return Finish(kPingNoReply);
    }

    const IcmpEchoResult echo = SendIcmpEcho(ulTarget, QByteArray(kPingPayloadBytes, 'A'), kPingTtl, kPingTimeoutMs);
    switch (echo.eOutcome) {
    case IcmpEchoResult::Outcome::Reply: return Finish(echo.lMilliseconds);
    case IcmpEchoResult::Outcome::NoReply: return Finish(kPingNoReply);
    case IcmpEchoResult::Outcome::Error:
    case IcmpEchoResult::Outcome::NoSocket: break;
    }
    return Finish(kPingFailed);
}
