#include "demo/server_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

namespace sprout {

namespace asio = boost::asio;
namespace beast = boost::beast;

namespace {

// What one turn of reading takes from a connection before the others have
// theirs: a connection's first turn takes the least, and each next turn as
// much as it has sent since it was last answered, up to the most. A short
// request is read whole in its first turn, and a client that sends much
// pays for its turns as it goes, however it frames it.
constexpr size_t kFirstSlice = 4 * 1024;
constexpr size_t kReadSlice = 1024 * 1024;
// What one read takes at most, into the I/O thread's buffer.
constexpr size_t kReadBytes = 64 * 1024;
// What is read away from a refused connection before it closes, so that the
// refusal reaches the client rather than a reset; the rest is never read.
constexpr size_t kRefusalDrainBytes = 1024 * 1024;
// What a connection's socket holds of a reply that is not yet sent at
// most, before the server waits for the client to take more: the reply's
// bytes wait in the server's memory, one reply a connection, rather than
// in the system's buffers, several replies deep for a client that does
// not read.
constexpr size_t kUnsentLow = 128 * 1024;
// What a file's bytes are handed to the socket in at a time.
constexpr size_t kFileSlice = 1024 * 1024;
// How long the turns of reading last before whatever else waits on the
// I/O thread (an accept, a write, a reply made ready) has its turn.
constexpr auto kTurnsFor = std::chrono::milliseconds(5);
// How often a spooled body waiting for memory to be read back looks again.
constexpr auto kMemoryRetry = std::chrono::milliseconds(20);
// Memory given back by requests and replies after which the I/O thread
// hands free memory back to the system, and how often at most: the
// allocator keeps what large bodies and replies freed otherwise, scattered
// between what is still in use.
constexpr size_t kReturnMemoryAfter = size_t(8) << 20;
// Once the replies together hold three quarters of the memory budget,
// only a work queue whose replies hold less than this part of it makes
// more (a person's small replies beside crowds of large ones).
constexpr size_t kLittleHeld = 64;
constexpr auto kReturnMemoryEvery = std::chrono::milliseconds(200);

// Sends what the socket takes now, without waiting (a refusal, a one-line
// interim answer); false when the connection failed.
bool sendNow(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The buffer each I/O thread reads into; what the parser leaves is kept by
// the connection, so one waiting on its client holds none of it.
std::array<char, kReadBytes>& readBuffer()
{
    thread_local std::array<char, kReadBytes> buffer;
    return buffer;
}

// Large blocks (a reply, a body read back) are each mapped on their own and
// handed back to the system when they are freed. The allocator otherwise
// raises the size it maps from each time such a block is freed, after which
// they come from the heaps of the threads that made them (the pool's), and
// each of those heaps keeps up to twice that size at its top where trimming
// never reaches: the pool's threads held megabytes each long after a crowd
// of large replies had gone. Pinning the size at the allocator's own default
// (128 KB) keeps it from moving; it is the same for the whole process.
void keepLargeBlocksMapped()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] { ::mallopt(M_MMAP_THRESHOLD, 128 * 1024); });
#endif
}

}

ServerCore::ServerCore(LoopbackLimits limits_, std::atomic<size_t>& buffered_, std::atomic<size_t>& spooled_, DispatchContext context_)
    : limits(std::move(limits_))
    , buffered(buffered_)
    , spooled(spooled_)
    , context(std::move(context_))
    , pool(limits.workers, [this](const std::string& queue) { return mayMakeReply(queue); })
{
    keepLargeBlocksMapped();
}

void ServerCore::released(size_t bytes)
{
    m_released.fetch_add(bytes);
    // The pool goes before what counts memory, and stops first.
    if (!stopping.load())
        pool.roomMade();
}

HeldMemory ServerCore::holdReply(const std::string& queue, size_t bytes)
{
    buffered.fetch_add(bytes);
    m_repliesHeld.fetch_add(bytes);
    {
        std::lock_guard lock(m_sharesMutex);
        m_shares[queue] += bytes;
    }
    return HeldMemory(bytes, [this, queue](size_t held) {
        {
            std::lock_guard lock(m_sharesMutex);
            if (auto share = m_shares.find(queue); share != m_shares.end() && (share->second -= held) == 0)
                m_shares.erase(share);
        }
        m_repliesHeld.fetch_sub(held);
        buffered.fetch_sub(held);
        released(held);
    });
}

bool ServerCore::mayMakeReply(const std::string& queue)
{
    const size_t budget = limits.maxBufferedBytes;
    const size_t replies = m_repliesHeld.load();
    if (buffered.load() >= budget && replies != 0)
        return false;
    if (replies < budget / 4 * 3)
        return true;
    // The last quarter of the budget is kept for the requests being read
    // and for the replies of those who hold little: crowds that never read
    // their large replies, of one person or of several, must not take it
    // all between them.
    std::lock_guard lock(m_sharesMutex);
    auto share = m_shares.find(queue);
    return share == m_shares.end() || share->second < budget / kLittleHeld;
}

bool ServerCore::reserveMemory(size_t bytes)
{
    const size_t budget = limits.maxBufferedBytes;
    size_t held = buffered.load();
    do {
        if (bytes > budget || held + bytes > budget)
            return false;
    } while (!buffered.compare_exchange_weak(held, held + bytes));
    return true;
}

void ServerCore::returnMemorySoon()
{
    if (m_returnScheduled)
        return;
    m_returnScheduled = true;
    m_returnTimer.expires_after(kReturnMemoryEvery);
    m_returnTimer.async_wait([this](const beast::error_code& error) {
        m_returnScheduled = false;
        if (error || m_released.load() < kReturnMemoryAfter)
            return;
        m_released = 0;
#if defined(__GLIBC__)
        ::malloc_trim(0);
#endif
    });
}

void ServerCore::readSoon(std::shared_ptr<ServerConnection> connection)
{
    connection->waitsForTurn = true;
    m_readable.push_back(std::move(connection));
    if (m_turnsPosted)
        return;
    m_turnsPosted = true;
    asio::post(io, [this] { giveTurns(); });
}

void ServerCore::giveTurns()
{
    m_turnsPosted = false;
    std::vector<std::shared_ptr<ServerConnection>> turns;
    turns.swap(m_readable);
    std::stable_sort(turns.begin(), turns.end(), [](const auto& a, const auto& b) { return a->received() < b->received(); });
    const auto unset = Clock::time_point();
    auto longest = std::min_element(turns.begin(), turns.end(), [&](const auto& a, const auto& b) {
        return a->passedOverSince != unset && (b->passedOverSince == unset || a->passedOverSince < b->passedOverSince);
    });
    if (longest != turns.end() && (*longest)->passedOverSince != unset)
        std::rotate(turns.begin(), longest, longest + 1);
    const auto now = Clock::now();
    const auto until = now + kTurnsFor;
    for (size_t turn = 0; turn < turns.size(); ++turn) {
        auto& connection = turns[turn];
        if (turn > 0 && Clock::now() >= until) {
            if (connection->passedOverSince == unset)
                connection->passedOverSince = now;
            m_readable.push_back(std::move(connection));
            continue;
        }
        connection->passedOverSince = unset;
        connection->readTurn();
    }
    if (!m_readable.empty() && !m_turnsPosted) {
        m_turnsPosted = true;
        asio::post(io, [this] { giveTurns(); });
    }
}

ServerConnection::ServerConnection(ServerCore& core, asio::ip::tcp::socket socket)
    : m_core(core)
    , m_stream(std::move(socket))
    , m_timer(core.io)
    , m_framer(core.limits.bodyInMemoryBytes, core.limits.spoolFolder, [&core] {
        return SpoolFile(core.spooled, core.limits.maxSpooledBytes, core.spoolFiles,
                         [&core] { return core.descriptorsTaken() < core.connectionCap; });
    })
{
}

ServerConnection::~ServerConnection()
{
    // Closed with the server's io_context when the server stops.
    if (m_phase != Phase::Closed)
        m_core.open.fetch_sub(1);
    m_core.buffered.fetch_sub(m_charged);
    m_core.released(m_charged);
}

void ServerConnection::start()
{
    m_core.connections.insert(this);
    beast::error_code ignored;
    m_stream.socket().non_blocking(true, ignored);
    const int low = static_cast<int>(kUnsentLow);
    ::setsockopt(m_stream.socket().native_handle(), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &low, sizeof low);
    m_lastUsed = Clock::now();
    m_stream.expires_after(m_core.limits.idleTimeout);
    readMore();
}

void ServerConnection::close()
{
    if (m_phase == Phase::Closed)
        return;
    m_phase = Phase::Closed;
    m_gone = true;
    m_core.connections.erase(this);
    m_core.open.fetch_sub(1);
    m_timer.cancel();
    m_stream.close();
    // Work nobody waits for costs no worker. The job holds this connection,
    // so it goes once whoever closed it has let it go.
    if (WorkPool::Job job = m_core.pool.withdraw(m_queue, std::exchange(m_ticket, 0)))
        asio::post(m_core.io, [job = std::move(job)] {});
    m_core.returnMemorySoon();
}

bool ServerConnection::hasUnreadBytes()
{
    if (waitsForTurn)
        return true;
    char byte = 0;
    return ::recv(m_stream.socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

double ServerConnection::pace(Clock::time_point now) const
{
    double held = std::chrono::duration<double, std::milli>(now - m_lastUsed).count();
    return (static_cast<double>(m_received) + 1) / (std::max(held, 0.0) + 1);
}

void ServerConnection::account()
{
    const size_t now = m_framer.footprint() + m_held;
    if (now >= m_charged) {
        m_core.buffered.fetch_add(now - m_charged);
    } else {
        m_core.buffered.fetch_sub(m_charged - now);
        m_core.released(m_charged - now);
    }
    m_charged = now;
}

void ServerConnection::readMore()
{
    // The wait for the client reads its first byte, under the stream's
    // deadline; the rest that has come is read when it is in.
    m_stream.async_read_some(asio::buffer(&m_probe, 1),
                             [self = shared_from_this()](const beast::error_code& error, size_t) { self->onReadable(error); });
}

void ServerConnection::onReadable(beast::error_code error)
{
    if (m_phase != Phase::Reading)
        return;
    if (error) {
        // The client closed, the connection failed, or a deadline passed.
        close();
        return;
    }
    m_framer.append(std::string_view(&m_probe, 1));
    ++m_received;
    account();
    m_core.readSoon(shared_from_this());
}

void ServerConnection::readTurn()
{
    waitsForTurn = false;
    if (m_phase != Phase::Reading)
        return;
    // Memory running out while one connection is read ends that
    // connection's request alone.
    try {
        const int fd = m_stream.socket().native_handle();
        // At most this turn's slice, and at most the room the memory budget
        // has: one byte more is over it.
        const size_t budget = m_core.limits.maxBufferedBytes;
        const size_t room = budget - std::min(budget, m_core.buffered.load());
        const size_t slice = std::clamp(m_received, kFirstSlice, kReadSlice);
        auto& buffer = readBuffer();
        // The byte the wait read is this turn's first.
        size_t taken = 1;
        bool peerOpen = true;
        while (taken <= room && taken < slice) {
            const size_t left = room - taken;
            const size_t want = std::min(left < buffer.size() ? left + 1 : buffer.size(), slice - taken);
            ssize_t n = ::recv(fd, buffer.data(), want, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                peerOpen = errno == EAGAIN || errno == EWOULDBLOCK;
                break;
            }
            if (n == 0) {
                peerOpen = false;
                break;
            }
            m_framer.append(std::string_view(buffer.data(), static_cast<size_t>(n)));
            taken += static_cast<size_t>(n);
            m_received += static_cast<size_t>(n);
        }
        account();
        if (taken > room) {
            waitForRoom();
            return;
        }
        m_roomWaitSince = {};
        advance(peerOpen);
    } catch (const std::bad_alloc&) {
        refuseNow(serviceUnavailableRefusal());
    }
}

void ServerConnection::waitForRoom()
{
    // Replies that are made give their room back as they are sent, or when
    // their clients' deadlines pass; requests being read may hold theirs
    // for long, and a read beside them is refused at once.
    const auto now = Clock::now();
    if (m_roomWaitSince == Clock::time_point())
        m_roomWaitSince = now;
    if (m_core.repliesHeld() == 0 || now >= (m_timed ? m_started : m_roomWaitSince) + m_core.limits.requestDeadline) {
        refuseNow(serviceUnavailableRefusal());
        return;
    }
    // What is still unread waits in the socket meanwhile.
    m_timer.expires_after(kMemoryRetry);
    m_timer.async_wait([self = shared_from_this()](const beast::error_code& error) {
        if (!error && self->m_phase == Phase::Reading)
            self->m_core.readSoon(self);
    });
}

void ServerConnection::advance(bool peerOpen)
{
    const Framing framing = m_framer.frame();
    account();
    if (std::string_view refusal = framingRefusal(framing); !refusal.empty()) {
        refuseNow(refusal);
        return;
    }
    if (framing == Framing::Bad) {
        close();
        return;
    }
    if (!peerOpen)
        m_peerOpen = false;
    // A request that must be signed is checked as soon as what its
    // signature covers is in: the head, and the body's first bytes when it
    // has that many. A refused one is answered 403 with the rest of its
    // body, by length or chunked, never read.
    if (framing == Framing::Incomplete && m_framer.hasHead() && !m_checked && m_core.context.refusesUnsigned
        && m_core.context.refusesUnsigned(m_framer.request())) {
        const EarlySignature early = checkSignatureEarly(m_framer.request(), m_core.context.salt);
        if (early != EarlySignature::NotYet) {
            m_checked = true;
            if (early == EarlySignature::Fails) {
                dispatch(true);
                return;
            }
        }
    }
    if (framing == Framing::Complete) {
        dispatch(false);
        return;
    }
    if (m_framer.hasHead() && !m_continueSent && equalsIgnoringCase(m_framer.request().header("Expect"), "100-continue")) {
        m_continueSent = true;
        if (!sendNow(m_stream.socket().native_handle(), "HTTP/1.1 100 Continue\r\n\r\n")) {
            close();
            return;
        }
    }
    // The deadlines run from the request's first byte: a shorter one for
    // its head, so a client dripping a head holds a connection briefly,
    // and one for the whole request.
    if (!m_timed && m_framer.underWay()) {
        m_timed = true;
        m_started = Clock::now();
    }
    if (m_timed) {
        const auto& limits = m_core.limits;
        m_stream.expires_at(m_started + (m_framer.hasHead() ? limits.requestDeadline : std::min(limits.headDeadline, limits.requestDeadline)));
    }
    if (!m_peerOpen) {
        close();
        return;
    }
    readMore();
}

void ServerConnection::refuseNow(std::string_view reply)
{
    sendNow(m_stream.socket().native_handle(), reply);
    endAfterRefusal();
    close();
}

void ServerConnection::endAfterRefusal()
{
    const int fd = m_stream.socket().native_handle();
    ::shutdown(fd, SHUT_WR);
    auto& buffer = readBuffer();
    for (size_t drained = 0; drained < kRefusalDrainBytes;) {
        ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n <= 0)
            break;
        drained += static_cast<size_t>(n);
    }
}

void ServerConnection::dispatch(bool refused)
{
    m_phase = Phase::Answering;
    watchForReset();
    AnswerTerms terms;
    terms.refused = refused;
    // A client that has closed its side may have sent more requests whole
    // behind this one: the connection stays for their answers, in order,
    // and closes after the last.
    terms.keepAlive = m_framer.keepAlive() && (m_peerOpen || m_framer.hasWaitingBytes());
    // The taken bytes stay counted (see account) until the reply is out.
    auto taken = std::make_shared<TakenRequest>(m_framer.take(refused));
    m_timed = false;
    m_checked = false;
    m_continueSent = false;
    if (!taken->spool.isOpen()) {
        answer(std::move(taken), terms);
        return;
    }
    // A spooled body is read back for its handler once the memory budget
    // has room for it, and for its parts beside it when it is multipart.
    const bool multipart = taken->request.header("Content-Type").rfind("multipart/form-data", 0) == 0;
    const size_t needed = multipart ? 2 * taken->spool.length : taken->spool.length;
    reserveThenAnswer(std::move(taken), terms, needed, Clock::now() + m_core.limits.requestDeadline);
}

void ServerConnection::watchForReset()
{
    if (m_watching)
        return;
    m_watching = true;
    // A reset or a failed socket ends the wait without an error; bytes
    // that come (a request pipelined, the client's half-close) do not, as
    // their requests are still answered.
    m_stream.socket().async_wait(asio::ip::tcp::socket::wait_error, [self = shared_from_this()](const beast::error_code& error) {
        if (!error)
            self->close();
    });
}

void ServerConnection::reserveThenAnswer(std::shared_ptr<TakenRequest> taken, AnswerTerms terms, size_t needed, Clock::time_point until)
{
    if (m_core.reserveMemory(needed)) {
        m_held += needed;
        m_charged += needed;
        answer(std::move(taken), terms);
        return;
    }
    // Room comes back as other requests are answered; a body larger than
    // the whole budget never finds it.
    if (needed > m_core.limits.maxBufferedBytes || Clock::now() >= until) {
        terms.noRoom = true;
        answer(std::move(taken), terms);
        return;
    }
    m_timer.expires_after(kMemoryRetry);
    m_timer.async_wait([self = shared_from_this(), taken = std::move(taken), terms, needed, until](const beast::error_code& error) mutable {
        if (!error && self->m_phase == Phase::Answering)
            self->reserveThenAnswer(std::move(taken), terms, needed, until);
    });
}

void ServerConnection::answer(std::shared_ptr<TakenRequest> taken, AnswerTerms terms)
{
    // A request waits for its turn among its work queue's (its person's or
    // its session's), each queue taking turns, and for room for its reply, up to the
    // request's deadline; past it, it is answered 503 unread.
    std::string queue = m_core.context.queueOf ? m_core.context.queueOf(taken->request) : workQueueOf(taken->request);
    const auto deadline = Clock::now() + m_core.limits.requestDeadline;
    m_queue = queue;
    m_ticket = m_core.pool.post(queue, deadline, [self = shared_from_this(), taken = std::move(taken), terms, queue](bool late) mutable {
        std::shared_ptr<PreparedReply> reply;
        // Nobody waits for the reply of a connection that has closed.
        if (!self->m_gone.load()) {
            terms.noRoom = terms.noRoom || late;
            try {
                reply = std::make_shared<PreparedReply>(answerRequest(std::move(*taken), terms, self->m_core.context));
                reply->held = self->m_core.holdReply(queue, reply->wire.capacity());
            } catch (const std::exception&) {
                // Whatever one request's answer fails on ends that connection
                // alone.
            }
        }
        asio::post(self->m_core.io, [self, reply = std::move(reply)]() mutable { self->deliver(std::move(reply)); });
    });
}

void ServerConnection::deliver(std::shared_ptr<PreparedReply> reply)
{
    m_ticket = 0;
    if (m_phase != Phase::Answering)
        return;
    if (!reply) {
        finish(nullptr, false);
        return;
    }
    if (reply->delay.count() <= 0) {
        write(std::move(reply));
        return;
    }
    m_timer.expires_after(reply->delay);
    m_timer.async_wait([self = shared_from_this(), reply = std::move(reply)](const beast::error_code& error) mutable {
        if (!error && self->m_phase == Phase::Answering)
            self->write(std::move(reply));
    });
}

void ServerConnection::write(std::shared_ptr<PreparedReply> reply)
{
    // Writing the reply has the request's deadline: a client that takes
    // longer loses the connection, and meanwhile holds only this reply.
    const auto deadline = Clock::now() + m_core.limits.requestDeadline;
    m_replyDeadline = deadline;
    m_stream.expires_at(deadline);
    const asio::const_buffer wire = asio::buffer(reply->wire);
    asio::async_write(m_stream, wire, [self = shared_from_this(), reply = std::move(reply), deadline](const beast::error_code& error, size_t) mutable {
        if (error || self->m_phase != Phase::Answering) {
            self->finish(std::move(reply), false);
            return;
        }
        if (!reply->file.isOpen()) {
            self->finish(std::move(reply), true);
            return;
        }
        // The head's memory goes before the file's bytes, which may take long.
        std::string().swap(reply->wire);
        reply->held.reset();
        self->sendFile(std::move(reply), 0, deadline);
    });
}

void ServerConnection::sendFile(std::shared_ptr<PreparedReply> reply, size_t offset, Clock::time_point deadline)
{
    const int fd = m_stream.socket().native_handle();
    off_t at = static_cast<off_t>(offset);
    while (static_cast<size_t>(at) < reply->fileLength) {
        ssize_t n = ::sendfile(fd, reply->file.fd(), &at, std::min(reply->fileLength - static_cast<size_t>(at), kFileSlice));
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        // A file shorter than it was, or a connection that failed.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || Clock::now() >= deadline) {
            finish(std::move(reply), false);
            return;
        }
        // The socket takes more later.
        const size_t sent = static_cast<size_t>(at);
        waitWritable(deadline, [self = shared_from_this(), reply = std::move(reply), sent, deadline](const beast::error_code& error) mutable {
            if (error || self->m_phase != Phase::Answering)
                self->finish(std::move(reply), false);
            else
                self->sendFile(std::move(reply), sent, deadline);
        });
        return;
    }
    finish(std::move(reply), true);
}

void ServerConnection::waitWritable(Clock::time_point deadline, std::function<void(const beast::error_code&)> then)
{
    m_timer.expires_at(deadline);
    m_timer.async_wait([weak = weak_from_this()](const beast::error_code& error) {
        if (auto self = weak.lock(); self && !error) {
            beast::error_code ignored;
            self->m_stream.socket().cancel(ignored);
        }
    });
    m_stream.socket().async_wait(asio::ip::tcp::socket::wait_write,
                                 [self = shared_from_this(), then = std::move(then)](const beast::error_code& error) {
                                     self->m_timer.cancel();
                                     then(error);
                                 });
}

void ServerConnection::finish(std::shared_ptr<PreparedReply> reply, bool sent)
{
    const bool keepAlive = sent && reply && reply->keepAlive && !m_core.stopping.load();
    const bool refused = reply && reply->refused;
    if (reply) {
        std::string().swap(reply->wire);
        reply->held.reset();
        reply->file = FileHandle();
    }
    m_held = 0;
    account();
    m_core.returnMemorySoon();
    if (m_phase != Phase::Answering)
        return;
    if (!sent) {
        close();
        return;
    }
    if (refused) {
        endAfterRefusal();
        close();
        return;
    }
    if (!keepAlive) {
        ::shutdown(m_stream.socket().native_handle(), SHUT_WR);
        close();
        return;
    }
    awaitTaken();
}

void ServerConnection::awaitTaken()
{
    const int fd = m_stream.socket().native_handle();
    int unsent = 0;
    if (::ioctl(fd, SIOCOUTQNSD, &unsent) != 0 || unsent < static_cast<int>(kUnsentLow)) {
        nextRequest();
        return;
    }
    if (Clock::now() >= m_replyDeadline) {
        close();
        return;
    }
    // The socket is writable again once what is unsent falls under its low
    // mark (set when the connection was taken).
    waitWritable(m_replyDeadline, [self = shared_from_this()](const beast::error_code& error) {
        if (self->m_phase != Phase::Answering)
            return;
        if (error)
            self->close();
        else
            self->awaitTaken();
    });
}

void ServerConnection::nextRequest()
{
    // A wait for a reset beside a read would keep the read from being
    // tried at once; a reset while reading fails the read.
    if (std::exchange(m_watching, false)) {
        beast::error_code ignored;
        m_stream.socket().cancel(ignored);
    }
    m_phase = Phase::Reading;
    m_lastUsed = Clock::now();
    m_received = m_framer.waitingBytes();
    m_stream.expires_after(m_core.limits.idleTimeout);
    // A request sent right behind the last one may be whole already, also
    // when the client has closed its side since.
    if (m_framer.hasWaitingBytes()) {
        try {
            advance(m_peerOpen);
        } catch (const std::bad_alloc&) {
            refuseNow(serviceUnavailableRefusal());
        }
    } else if (!m_peerOpen) {
        ::shutdown(m_stream.socket().native_handle(), SHUT_WR);
        close();
    } else {
        readMore();
    }
}

}
