#include "common/internet/cInternetSession.h"

#include <curl/curl.h>
#include <mutex>

namespace {

bool StartTransferLibrary()
{
    static std::once_flag s_once;
    static bool s_bStarted = false;
    std::call_once(s_once, [] { s_bStarted = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return s_bStarted;
}

} // namespace

cInternetSession::cInternetSession() : m_bOpen(StartTransferLibrary()) { }

QString cInternetSession::AgentName() const
{
    return QStringLiteral("Quendra Internet Transfer 3");
}
