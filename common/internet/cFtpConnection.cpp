/*
 * An FTP client built on one libcurl easy handle. The handle is created by the first Open call and
 * reused for every later operation. Each operation calls PrepareHandle to reset and re-set the
 * options, sets a URL and performs. Open logs in with a no-body request to the server root.
 * RunCommands sends raw FTP commands as a quote list, and Store uploads through a caller-supplied
 * reader. OnResponseLine collects the server's reply lines into m_strLastResponse. Every operation
 * but Open fails until Open has succeeded.
 */
#include "common/internet/cFtpConnection.h"

#include "common/internet/cInternetSession.h"

#include <QStringList>
#include <QUrl>
#include <curl/curl.h>

// Keeps the libcurl type out of the class declaration; it is owned by the connection and freed in
// the destructor.
struct cFtpConnection::Handle
{
    CURL* pCurl = nullptr;
};

namespace {

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kAnswerTimeoutSeconds = 60;

class CurlList
{
public:
    ~CurlList() { curl_slist_free_all(m_pList); }
    // On failure libcurl returns null without freeing the list it was given. So m_pList is
    // replaced only on success and is still freed by the destructor.
    bool Append(const QByteArray& baLine)
    {
        curl_slist* pNew = curl_slist_append(m_pList, baLine.constData());
        if (!pNew)
            return false;
        m_pList = pNew;
        return true;
    }
    curl_slist* Get() const { return m_pList; }

private:
    curl_slist* m_pList = nullptr;
};

// State shared with OnReadChunk for one upload. lGiven counts the bytes handed over. bAsked
// records that libcurl reached the data phase. bAborted records that the reader failed.
struct StoreContext
{
    const cFtpConnection::ChunkReader* pRead = nullptr;
    int64_t lLength = 0;
    int64_t lGiven = 0;
    bool bAsked = false;
    bool bAborted = false;
};

// Returning 0 once lLength bytes are given ends the upload. Each request is capped at both
// libcurl's buffer and the bytes still owed, so the reader is never asked past the declared
// length. A reader result below 0 or above the cap aborts the transfer.
size_t OnReadChunk(char* pBuffer, size_t lSize, size_t lCount, void* pUser)
{
    auto* pContext = static_cast<StoreContext*>(pUser);
    pContext->bAsked = true;
    const int64_t lLeft = pContext->lLength - pContext->lGiven;
    if (lLeft <= 0)
        return 0;
    const int64_t lMax = std::min<int64_t>(static_cast<int64_t>(lSize * lCount), lLeft);
    const int64_t lGot = (*pContext->pRead)(pBuffer, lMax);
    if (lGot < 0 || lGot > lMax) {
        pContext->bAborted = true;
        return CURL_READFUNC_ABORT;
    }
    pContext->lGiven += lGot;
    return static_cast<size_t>(lGot);
}

} // namespace

// Only whether the session is open now is recorded; later changes to the session are not seen.
// Credentials are kept as UTF-8 for libcurl.
cFtpConnection::cFtpConnection(const cInternetSession& session, const QString& strHost, int32_t lPort,
                               const QString& strUserName, const QString& strPassword, bool bPassive)
    : m_bSessionOpen(session.IsOpen()), m_strHost(strHost), m_lPort(lPort), m_baUserName(strUserName.toUtf8()),
      m_baPassword(strPassword.toUtf8()), m_bPassive(bPassive)
{ }

cFtpConnection::~cFtpConnection()
{
    if (m_pHandle) {
        if (m_pHandle->pCurl)
            curl_easy_cleanup(m_pHandle->pCurl);
        delete m_pHandle;
    }
    // Clears the password bytes before the buffer is released.
    m_baPassword.fill('\0');
}

// CR, LF and NUL are rejected because each would end an FTP command line and begin another.
bool cFtpConnection::IsSafePath(const QString& strPath)
{
    for (QChar ch : strPath) {
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch.unicode() == 0)
            return false;
    }
    return true;
}

QByteArray cFtpConnection::UrlOf(const QString& strPath) const
{
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(m_strHost);
    url.setPort(m_lPort);
    QByteArray baUrl = url.toEncoded(QUrl::RemovePath);
    // A path from the root keeps its leading "/" as "%2F", which the transfer
    // library sends as part of the path instead of taking it as a separator.
    QByteArray baPath = QUrl::toPercentEncoding(strPath, "/");
    if (baPath.startsWith('/'))
        baPath = "%2F" + baPath.mid(1);
    return baUrl + '/' + baPath;
}

// libcurl calls this once per reply line. Lines are joined with CRLF in m_strPending until a final
// line such as "226 Done" moves the whole reply to m_strLastResponse. A "226-" line continues the
// reply. The full byte count is returned, since anything else makes libcurl fail the transfer.
size_t cFtpConnection::OnResponseLine(char* pData, size_t lSize, size_t lCount, void* pUser)
{
    auto* pThis = static_cast<cFtpConnection*>(pUser);
    const size_t lBytes = lSize * lCount;
    QString strLine = QString::fromUtf8(pData, static_cast<qsizetype>(lBytes));
    while (strLine.endsWith(QLatin1Char('\n')) || strLine.endsWith(QLatin1Char('\r')))
        strLine.chop(1);
    if (!pThis->m_strPending.isEmpty())
        pThis->m_strPending += QStringLiteral("\r\n");
    pThis->m_strPending += strLine;
    // A reply ends with a line of three digits and a blank (or nothing else).
    const bool bLast = strLine.size() >= 3 && strLine.at(0).isDigit() && strLine.at(1).isDigit() &&
        strLine.at(2).isDigit() && (strLine.size() == 3 || strLine.at(3) == QLatin1Char(' '));
    if (bLast) {
        pThis->m_strLastResponse = pThis->m_strPending;
        pThis->m_strPending.clear();
    }
    return lBytes;
}

// The reset clears every option, callbacks included, so each step must set all of them again.
// NOCWD sends the full path in one command without changing directory. FTPPORT "-" turns on active
// mode. A transfer slower than 1 byte/s for 60 s is aborted. Clearing m_strPending drops a partial
// reply from an earlier step.
void cFtpConnection::PrepareHandle()
{
    CURL* pCurl = m_pHandle->pCurl;
    // Reset keeps the open control connection for the next step.
    curl_easy_reset(pCurl);
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(pCurl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kAnswerTimeoutSeconds);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_TIME, kAnswerTimeoutSeconds);
    curl_easy_setopt(pCurl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    if (!m_bPassive)
        curl_easy_setopt(pCurl, CURLOPT_FTPPORT, "-");
    if (!m_baUserName.isEmpty()) {
        curl_easy_setopt(pCurl, CURLOPT_USERNAME, m_baUserName.constData());
        if (!m_baPassword.isEmpty())
            curl_easy_setopt(pCurl, CURLOPT_PASSWORD, m_baPassword.constData());
    }
    curl_easy_setopt(pCurl, CURLOPT_HEADERFUNCTION, &cFtpConnection::OnResponseLine);
    curl_easy_setopt(pCurl, CURLOPT_HEADERDATA, this);
    m_strPending.clear();
}

// Calling it again after success does nothing. The port must lie in 1..65535, and the host must
// pass QUrl's strict check before any network use. Logging in is a no-body request to the root;
// its success alone sets m_bOpen.
bool cFtpConnection::Open()
{
    if (m_bOpen)
        return true;
    if (!m_bSessionOpen || m_strHost.isEmpty() || m_lPort < 1 || m_lPort > 65535)
        return false;
    {
        QUrl urlCheck;
        urlCheck.setHost(m_strHost, QUrl::StrictMode);
        if (!urlCheck.isValid() || urlCheck.host().isEmpty())
            return false;
    }
    if (!m_pHandle) {
        m_pHandle = new Handle;
        m_pHandle->pCurl = curl_easy_init();
    }
    if (!m_pHandle->pCurl)
        return false;
    PrepareHandle();
    const QByteArray baUrl = UrlOf(QString());
    curl_easy_setopt(m_pHandle->pCurl, CURLOPT_URL, baUrl.constData());
    curl_easy_setopt(m_pHandle->pCurl, CURLOPT_NOBODY, 1L);
    m_bOpen = curl_easy_perform(m_pHandle->pCurl) == CURLE_OK;
    return m_bOpen;
}

bool cFtpConnection::RunCommands(const QStringList& lstCommands)
{
    if (!m_bOpen)
        return false;
    CurlList list;
    for (const QString& strCommand : lstCommands) {
        // Every command must pass IsSafePath, or none is sent.
        if (!IsSafePath(strCommand) || !list.Append(strCommand.toUtf8()))
            return false;
    }
    PrepareHandle();
    const QByteArray baUrl = UrlOf(QString());
    curl_easy_setopt(m_pHandle->pCurl, CURLOPT_URL, baUrl.constData());
    curl_easy_setopt(m_pHandle->pCurl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_pHandle->pCurl, CURLOPT_QUOTE, list.Get());
    const CURLcode code = curl_easy_perform(m_pHandle->pCurl);
    // The quote list is cleared here because CurlList frees it when this function returns, and the
    // handle must not keep a pointer to it.
    curl_easy_setopt(m_pHandle->pCurl, CURLOPT_QUOTE, nullptr);
    return code == CURLE_OK;
}

bool cFtpConnection::FileExists(const QString& strPath)
{
    // Relies on a failed quote command failing the whole perform, so a missing file or a refused
    // MDTM gives false.
    return !strPath.isEmpty() && RunCommands({QStringLiteral("MDTM ") + strPath});
}

bool cFtpConnection::Rename(const QString& strFrom, const QString& strTo)
{
    if (strFrom.isEmpty() || strTo.isEmpty())
        return false;
    return RunCommands({QStringLiteral("RNFR ") + strFrom, QStringLiteral("RNTO ") + strTo});
}

bool cFtpConnection::Delete(const QString& strPath)
{
    return !strPath.isEmpty() && RunCommands({QStringLiteral("DELE ") + strPath});
}

// A path ending in "/" names a directory and is refused. After the transfer, a reader failure
// gives Aborted. Success needs CURLE_OK and exactly lLength bytes given. Otherwise WriteFailed if
// libcurl ever asked for data, else OpenFailed.
cFtpConnection::StoreResult cFtpConnection::Store(const QString& strPath, int64_t lLength, const ChunkReader& fnRead)
{
    if (!m_bOpen || strPath.isEmpty() || strPath.endsWith(QLatin1Char('/')) || !IsSafePath(strPath))
        return StoreResult::OpenFailed;
    StoreContext context;
    context.pRead = &fnRead;
    context.lLength = lLength;
    PrepareHandle();
    CURL* pCurl = m_pHandle->pCurl;
    const QByteArray baUrl = UrlOf(strPath);
    curl_easy_setopt(pCurl, CURLOPT_URL, baUrl.constData());
    curl_easy_setopt(pCurl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(pCurl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(lLength));
    curl_easy_setopt(pCurl, CURLOPT_READFUNCTION, &OnReadChunk);
    curl_easy_setopt(pCurl, CURLOPT_READDATA, &context);
    const CURLcode code = curl_easy_perform(pCurl);
    if (context.bAborted)
        return StoreResult::Aborted;
    if (code == CURLE_OK && context.lGiven == lLength)
        return StoreResult::Stored;
    return context.bAsked ? StoreResult::WriteFailed : StoreResult::OpenFailed;
}
