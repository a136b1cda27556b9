#pragma once

#include "platform/media/curl_library.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace sprout::platform {

// Easy handles kept between transfers, per server: each keeps the live
// connections of its last transfers (curl's connection cache), so the next
// request to that server goes out on an open connection with keep-alive
// instead of a new one. Every transfer of the process (the service's
// requests, downloads, pictures, streams, web pages) takes its handle here.
// A handle serves one transfer at a time and is reset to curl's defaults
// (full TLS checks, no redirects) before it is kept. Curl does not support
// one connection cache used by several threads at once, so connections stay
// with their handle; what may be shared (the name cache and TLS sessions)
// goes through one share handle that curl locks through the callbacks here.
// The pool also knows every socket its handles hold, so that the process can
// end every transfer at once when it exits.
class CurlHandlePool {
public:
    // Never destroyed: transfers finishing during exit still find it.
    static CurlHandlePool& shared();

    // A handle for the origin: the one it used last, else a new one; null
    // when curl cannot make one (or cannot be loaded), and once every
    // transfer was cancelled.
    CURL* take(const std::string& origin);
    // Keeps a handle whose transfer ended well for the next transfer to the
    // origin; one that failed (its connection may be in any state), or one
    // past the bounds, is closed.
    void give(const std::string& origin, CURL* handle, bool healthy);

    // The scheme, host and port an address goes to ("http://host:port"), in
    // lower case: the key under which its handles are kept.
    static std::string originOf(std::string_view url);

    // Ends every transfer under way and refuses every later one, for the
    // exit: the sockets of the pool's handles are shut, so a transfer that
    // waits for a reply or receives a slow body fails at once as on a
    // dropped connection (a download then removes its partial file); one
    // still connecting or resolving ends at its next progress check, within
    // about a second. Any thread.
    void cancelEveryTransfer();
    bool isCancelled() const { return m_cancelled.load(); }
    // Lets transfers run again after cancelEveryTransfer(), for tests that
    // go on in the same process.
    void resumeTransfersForTesting();

    // Idle handles kept per origin (each holds its open connections), and
    // origins kept at all; the least recently added origin goes first.
    static constexpr size_t kMaxIdlePerOrigin = 8;
    static constexpr size_t kMaxOrigins = 8;

    CurlHandlePool(const CurlHandlePool&) = delete;
    CurlHandlePool& operator=(const CurlHandlePool&) = delete;

private:
    CurlHandlePool();

    static void lockShared(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void unlockShared(CURL*, curl_lock_data data, void* self);
    static curl_socket_t openSocket(void* self, curlsocktype purpose, struct curl_sockaddr* address);
    static int closeSocket(void* self, curl_socket_t socket);
    static int checkCancelled(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    // What every handle carries, whether new or kept: the socket callbacks
    // and the cancellation check.
    void watch(CURL* handle);

    static constexpr size_t kShareLocks = CURL_LOCK_DATA_LAST;
    const CurlLibrary* m_curl { nullptr };
    CURLSH* m_share { nullptr };
    std::array<std::mutex, kShareLocks> m_shareLocks;

    std::mutex m_mutex;
    // guarded by m_mutex
    std::vector<std::pair<std::string, std::vector<CURL*>>> m_idle;

    std::atomic<bool> m_cancelled { false };
    std::mutex m_socketMutex;
    // guarded by m_socketMutex: the open sockets of the pool's handles,
    // each removed before it is closed, so a number here is never one that
    // something else reopened.
    std::unordered_set<curl_socket_t> m_sockets;
};

// One transfer's handle from the pool, given back when the lease ends: kept
// for the next transfer when keep() was called (the exchange ended well),
// else closed. The options set on it must outlive the transfer only, as
// giving back resets them.
class CurlLease {
public:
    explicit CurlLease(std::string_view url);
    ~CurlLease();
    CurlLease(const CurlLease&) = delete;
    CurlLease& operator=(const CurlLease&) = delete;

    CURL* get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // The transfer ended well: its connection may serve the next one.
    void keep() { m_healthy = true; }

private:
    std::string m_origin;
    CURL* m_handle { nullptr };
    bool m_healthy { false };
};

}
