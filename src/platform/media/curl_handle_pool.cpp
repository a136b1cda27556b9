#include "platform/media/curl_handle_pool.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace sprout::platform {

CurlHandlePool& CurlHandlePool::shared()
{
    static CurlHandlePool* s_pool = new CurlHandlePool;
    return *s_pool;
}

CurlHandlePool::CurlHandlePool()
{
    m_curl = curlLibrary(nullptr);
    if (!m_curl)
        return;
    m_share = m_curl->curl_share_init();
    if (!m_share)
        return;
    m_curl->curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, lockShared);
    m_curl->curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, unlockShared);
    m_curl->curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    m_curl->curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    m_curl->curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

void CurlHandlePool::lockShared(CURL*, curl_lock_data data, curl_lock_access, void* self)
{
    static_cast<CurlHandlePool*>(self)->m_shareLocks[static_cast<size_t>(data) % kShareLocks].lock();
}

void CurlHandlePool::unlockShared(CURL*, curl_lock_data data, void* self)
{
    static_cast<CurlHandlePool*>(self)->m_shareLocks[static_cast<size_t>(data) % kShareLocks].unlock();
}

CURL* CurlHandlePool::take(const std::string& origin)
{
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find_if(m_idle.begin(), m_idle.end(), [&](const auto& entry) { return entry.first == origin; });
        if (found != m_idle.end() && !found->second.empty()) {
            CURL* handle = found->second.back();
            found->second.pop_back();
            return handle;
        }
    }
    if (!m_curl)
        return nullptr;
    CURL* handle = m_curl->curl_easy_init();
    if (handle && m_share)
        m_curl->curl_easy_setopt(handle, CURLOPT_SHARE, m_share);
    return handle;
}

void CurlHandlePool::give(const std::string& origin, CURL* handle, bool healthy)
{
    if (!handle)
        return;
    if (!healthy) {
        m_curl->curl_easy_cleanup(handle);
        return;
    }
    m_curl->curl_easy_reset(handle);
    CURL* surplus = nullptr;
    std::vector<CURL*> dropped;
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find_if(m_idle.begin(), m_idle.end(), [&](const auto& entry) { return entry.first == origin; });
        if (found == m_idle.end()) {
            if (m_idle.size() >= kMaxOrigins) {
                dropped = std::move(m_idle.front().second);
                m_idle.erase(m_idle.begin());
            }
            m_idle.emplace_back(origin, std::vector<CURL*>());
            found = std::prev(m_idle.end());
        }
        if (found->second.size() < kMaxIdlePerOrigin)
            found->second.push_back(handle);
        else
            surplus = handle;
    }
    if (surplus)
        m_curl->curl_easy_cleanup(surplus);
    for (CURL* old : dropped)
        m_curl->curl_easy_cleanup(old);
}

std::string CurlHandlePool::originOf(std::string_view url)
{
    size_t hostStart = url.find("://");
    hostStart = hostStart == std::string_view::npos ? 0 : hostStart + 3;
    std::string origin(url.substr(0, url.find_first_of("/?#", hostStart)));
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return origin;
}

CurlLease::CurlLease(std::string_view url)
    : m_origin(CurlHandlePool::originOf(url))
    , m_handle(CurlHandlePool::shared().take(m_origin))
{
}

CurlLease::~CurlLease()
{
    CurlHandlePool::shared().give(m_origin, m_handle, m_healthy);
}

}
