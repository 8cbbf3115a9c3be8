// An FTP client connection on an internet session: logs in once, then stores
// files and sends the file commands the upload needs. Paths are remote paths
// as the server takes them ("dir/file.txt" relative to the login folder,
// "/dir/file.txt" from the server's root); they are sent as they are, without
// changing the working folder. A path holding CR, LF or NUL is refused, since
// it would add commands of its own to the control connection.
//
// Every member blocks its thread until the server has answered (connect
// time-out 30 s, no answer for 60 s ends a step). The user name and password
// are kept only to log in and are never written anywhere.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class cInternetSession;

class cFtpConnection
{
public:
    // strHost: a host name or an IPv4 address; lPort 1 to 65535. An empty
    // user name logs in anonymously; an empty password is sent as none.
    // bPassive: the server opens the data connections (else this side does).
    cFtpConnection(const cInternetSession& session, const QString& strHost, int32_t lPort, const QString& strUserName,
                   const QString& strPassword, bool bPassive);
    ~cFtpConnection();
    cFtpConnection(const cFtpConnection&) = delete;
    cFtpConnection& operator=(const cFtpConnection&) = delete;

    // Connects and logs in. False when the host cannot be reached, refuses
    // the login or the session is not open.
    bool Open();
    bool IsOpen() const { return m_bOpen; }

    // True when the server reports a modification time for the path (a file
    // that exists); false for a missing path, a folder or a refusal.
    bool FileExists(const QString& strPath);
    bool Rename(const QString& strFrom, const QString& strTo);
    bool Delete(const QString& strPath);

    enum class StoreResult
    {
        Stored,      // every byte was sent and the server confirmed the file
        OpenFailed,  // the server refused the file before any byte was asked for
        WriteFailed, // the transfer broke off after it had started
        Aborted,     // the reader asked to stop
    };
    // Gives up to lMax bytes of the file into pBuffer: the count given, or -1
    // to stop the transfer. Called again until lLength bytes were given.
    using ChunkReader = std::function<int64_t(char* pBuffer, int64_t lMax)>;
    // Stores lLength bytes (image type, unchanged) under strPath, replacing
    // any file of that name.
    StoreResult Store(const QString& strPath, int64_t lLength, const ChunkReader& fnRead);

    // The server's last complete answer (all lines of a multi-line answer,
    // joined by CR LF); empty before the first.
    QString LastResponse() const { return m_strLastResponse; }

    static bool IsSafePath(const QString& strPath);

private:
    struct Handle;
    bool RunCommands(const QStringList& lstCommands);
    void PrepareHandle();
    QByteArray UrlOf(const QString& strPath) const;
    static size_t OnResponseLine(char* pData, size_t lSize, size_t lCount, void* pUser);

    Handle* m_pHandle = nullptr;
    bool m_bSessionOpen = false;
    QString m_strHost;
    int32_t m_lPort = 21;
    QByteArray m_baUserName;
    QByteArray m_baPassword;
    bool m_bPassive = true;
    bool m_bOpen = false;
    QString m_strPending;
    QString m_strLastResponse;
};
