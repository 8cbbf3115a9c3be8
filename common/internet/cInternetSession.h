// The internet handle of the transfer class: one per caller, standing for a
// session that names the program to servers by a fixed agent name and uses
// the proxy settings of the environment (http_proxy, ftp_proxy, no_proxy...).
// FTP connections and downloads are made on a session. Not copyable; used on
// the thread that made it.
#pragma once

#include <QString>

class cInternetSession
{
public:
    cInternetSession();
    cInternetSession(const cInternetSession&) = delete;
    cInternetSession& operator=(const cInternetSession&) = delete;

    // False when the transfer library could not be started; nothing can be
    // transferred on such a session.
    bool IsOpen() const { return m_bOpen; }
    // The agent name sent to HTTP servers.
    QString AgentName() const;

private:
    bool m_bOpen = false;
};
