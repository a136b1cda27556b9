/*
 * Keeps idle curl handles by origin so that a later transfer can reuse an open connection, and can
 * cut short the transfers of its handles together. A CurlLease takes a handle when built and gives
 * it back when destroyed. Taking attaches the socket and progress callbacks; giving back resets a
 * healthy handle and stores it if there is room. m_mutex guards the idle lists, while
 * m_socketMutex guards the open sockets and changes of the cancel flag.
 */
#include "platform/media/curl_handle_pool.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include <sys/socket.h>
#include <unistd.h>

namespace sprout::platform {

CurlHandlePool& CurlHandlePool::shared()
{
    // Never deleted, so leases that end while static objects are being destroyed still find the
    // pool.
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
    // unlockShared must work out the same index, or it would release a different lock from the one
    // taken here.
    static_cast<CurlHandlePool*>(self)->m_shareLocks[static_cast<size_t>(data) % kShareLocks].lock();
}

void CurlHandlePool::unlockShared(CURL*, curl_lock_data data, void* self)
{
    static_cast<CurlHandlePool*>(self)->m_shareLocks[static_cast<size_t>(data) % kShareLocks].unlock();
}

curl_socket_t CurlHandlePool::openSocket(void* self, curlsocktype, struct curl_sockaddr* address)
{
    auto& pool = *static_cast<CurlHandlePool*>(self);
    // Checking the flag and recording the socket under one lock leaves no gap: cancelEveryTransfer
    // either finds the socket in the set or has already raised the flag.
    std::lock_guard lock(pool.m_socketMutex);
    // A transfer that took its handle just before the exit began gets no
    // connection either.
    if (pool.m_cancelled.load())
        return CURL_SOCKET_BAD;
    const int socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket >= 0)
        pool.m_sockets.insert(socket);
    return socket;
}

int CurlHandlePool::closeSocket(void* self, curl_socket_t socket)
{
    auto& pool = *static_cast<CurlHandlePool*>(self);
    {
        std::lock_guard lock(pool.m_socketMutex);
        // Removed before the close, because the system may reuse the number at once and a later
        // erase could drop another transfer's socket.
        pool.m_sockets.erase(socket);
    }
    return ::close(socket);
}

int CurlHandlePool::checkCancelled(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero result makes curl abort the transfer.
    return static_cast<CurlHandlePool*>(self)->m_cancelled.load() ? 1 : 0;
}

// Runs on every take, since the reset in give clears these options.
void CurlHandlePool::watch(CURL* handle)
{
    // Curl keeps the closing callback with each connection it opens, so a
    // connection kept by an idle handle is still closed through it.
    m_curl->curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    m_curl->curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this);
    m_curl->curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    m_curl->curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, this);
    // A transfer that sets its own progress callback checks isCancelled()
    // there.
    m_curl->curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    m_curl->curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, checkCancelled);
    m_curl->curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
}

CURL* CurlHandlePool::take(const std::string& origin)
{
    if (m_cancelled.load())
        return nullptr;
    CURL* handle = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find_if(m_idle.begin(), m_idle.end(), [&](const auto& entry) { return entry.first == origin; });
        if (found != m_idle.end() && !found->second.empty()) {
            // The handle returned last is taken first, as its connection is the likeliest to be
            // still open.
            handle = found->second.back();
            found->second.pop_back();
        }
    }
    if (!handle && m_curl) {
        handle = m_curl->curl_easy_init();
        // Needed only for new handles: curl_easy_reset leaves the share in place.
        if (handle && m_share)
            m_curl->curl_easy_setopt(handle, CURLOPT_SHARE, m_share);
    }
    if (handle)
        watch(handle);
    return handle;
}

void CurlHandlePool::cancelEveryTransfer()
{
    std::lock_guard lock(m_socketMutex);
    m_cancelled = true;
    // Shutting down wakes transfers waiting on the socket but keeps the descriptor open, so
    // closeSocket remains the one place that closes it.
    for (curl_socket_t socket : m_sockets)
        ::shutdown(socket, SHUT_RDWR);
}

void CurlHandlePool::resumeTransfersForTesting()
{
    std::lock_guard lock(m_socketMutex);
    m_cancelled = false;
}

void CurlHandlePool::give(const std::string& origin, CURL* handle, bool healthy)
{
    if (!handle)
        return;
    if (!healthy) {
        m_curl->curl_easy_cleanup(handle);
        return;
    }
    // Clears the options of the last transfer but keeps live connections, which are what makes
    // pooling worthwhile.
    m_curl->curl_easy_reset(handle);
    // Handles to be freed are only collected under the lock and cleaned up after it, so closing
    // connections does not hold up other threads.
    CURL* surplus = nullptr;
    std::vector<CURL*> dropped;
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find_if(m_idle.begin(), m_idle.end(), [&](const auto& entry) { return entry.first == origin; });
        if (found == m_idle.end()) {
            if (m_idle.size() >= kMaxOrigins) {
                // The front is the origin added earliest, not the one used least recently, because
                // reuse does not move an entry.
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
    // The search starts after "://" so that its slashes do not end the origin. The port stays part
    // of the key; without a scheme, "Host/a" gives "host".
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
    // The handle may be null, for example after a cancel; give then does nothing.
    CurlHandlePool::shared().give(m_origin, m_handle, m_healthy);
}

}
