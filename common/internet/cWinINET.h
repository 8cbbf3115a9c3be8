// The program's internet class: uploads a file to an FTP server in chunks
// with a progress event that can cancel, optionally under a temporary name
// that is moved to its final name only after the whole file arrived; downloads
// a URL (http, https or ftp) into a local file; pings a computer with an ICMP
// echo; encodes and decodes URL texts.
//
// Each user makes its own instance; it keeps nothing between calls except the
// server's last answer. Uploads and downloads block the calling thread for the
// whole transfer, apart from the progress event and, for downloads, the
// optional handling of pending events. User names and passwords are used to
// log in and are never logged.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

class cInternetSession;
class cFtpConnection;

// Results of UploadFile and DownloadFile.
enum enUploadResult : int32_t
{
    urSuccess = 0,
    urNoInternetConnection = 1,
    urCannotConnect = 2,
    urCannotWriteDestination = 3,
    urCannotReadSource = 4,
    urCancelled = 5,
};

class cWinINET : public QObject
{
    Q_OBJECT
public:
    explicit cWinINET(QObject* parent = nullptr);
    ~cWinINET() override;

    // Bytes sent per upload chunk and read per download chunk.
    static constexpr int32_t kUploadChunkBytes = 2048;
    static constexpr int32_t kDownloadChunkBytes = 1024;
    static constexpr int32_t kPingTimeoutMs = 2000;

    // Uploads the local file fName. Without hConnection, Destination is
    // "host[:port]/remote path" (port 21 when none is given) and a connection
    // is opened here with UserName and Password (both empty: anonymous);
    // with hConnection, Destination is the remote path on it. Without
    // hInternet a session is opened here and hConnection is ignored. Handles
    // passed in stay open. With UploadToTempFile the file is sent under a
    // temporary name in the same remote folder, then moved over the final
    // path (the previous file kept as "<path>.old" until the move succeeded).
    // Returns an enUploadResult code.
    int32_t UploadFile(const QString& fName, const QString& Destination, const QString& UserName,
                       const QString& Password, cInternetSession* hInternet, cFtpConnection* hConnection,
                       bool UploadToTempFile, bool PassiveUpload);

    // Downloads the URL Source into the local file fName through a temporary
    // file beside it, which replaces fName only when the whole resource
    // arrived; a failed download leaves fName as it was. An HTTP error status
    // is a failure. CallingReference, UserName, Password and hConnection are
    // not used. With PeriodicDoevents the Qt events of this thread are
    // handled at the 1st, 11th, 21st... chunk. Returns an enUploadResult code:
    // 1 no session, 4 the URL could not be read (also when it broke off),
    // 3 the local file could not be written.
    int32_t DownloadFile(const QString& Source, const QString& fName, int32_t CallingReference, const QString& UserName,
                         const QString& Password, cInternetSession* hInternet, cFtpConnection* hConnection,
                         bool PeriodicDoevents);

    // See UrlCodecs.h. The encoders give nothing for a text longer than
    // 32,767 characters (bytes).
    std::optional<QString> URLEncode(const QString& SourceString, bool ReplaceSpaces) const;
    std::optional<QString> URLEncode2(const QString& sWork) const;
    std::optional<QString> URLEncodeB2(const QByteArray& sWork) const;
    QByteArray URLDecodeB2(const QString& sWork) const;
    QString URLDecode2(const QString& sWork) const;

    // The FTP server's last answer to this instance; empty when there is none
    // or it is 1024 characters or longer.
    QString GetLastInternetResponse() const;

    // Round trip in milliseconds of one echo (32 bytes of "A", time-to-live
    // 255, 2000 ms time-out) to the first IPv4 address of the name; -255 when
    // no reply came or the name does not resolve (nothing is sent then), -1
    // when no ICMP socket could be opened or the network answered with an error.
    int32_t PingComputer(const QString& strComputerName);

    static QString GetUploadResultDescription(int32_t eResult);

signals:
    // After every chunk of an upload: Progress is the percentage sent
    // (0..100). A handler that sets CancelUpload to true ends the upload.
    // Connect directly (same thread): the flag is read when the signal returns.
    void UploadProgress(bool& CancelUpload, int16_t Progress);

private:
    QString m_strLastResponse;
};
