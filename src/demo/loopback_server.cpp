#include "demo/loopback_server.h"

#include "demo/request_dispatch.h"
#include "demo/request_framing.h"
#include "demo/server_connection.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <new>
#include <utility>
#include <vector>

namespace sprout {

namespace asio = boost::asio;

namespace {

// Connections taken in a row that each closed another to make room: the
// next one waits until what was already read has had its turn (a request
// that arrived whole is then under way, one whose client has gone is
// closed), so a flood of connections does not close them all unread.
constexpr size_t kRoomMadeInARow = 4;
// How long accepting waits after it failed (no descriptor free, say).
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);

}

std::string RecordedRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const
{
    return headerCount(name) > 0;
}

size_t RecordedRequest::headerCount(std::string_view name) const
{
    return static_cast<size_t>(std::count_if(headers.begin(), headers.end(),
                                             [&](const auto& h) { return equalsIgnoringCase(h.first, name); }));
}

std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const
{
    for (const auto& [key, value] : query) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

nlohmann::json RecordedRequest::jsonBody() const
{
    nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
    return value.is_discarded() ? nlohmann::json() : value;
}

ScriptedReply ScriptedReply::json(const nlohmann::json& value, int status)
{
    ScriptedReply reply;
    reply.status = status;
    // A reply must always go out, whatever bytes the data holds.
    reply.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return reply;
}

ScriptedReply ScriptedReply::text(std::string body, int status, std::string contentType)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

ScriptedReply ScriptedReply::error(int status, int64_t errorCode, std::string moreInfo)
{
    return json({ { "errorCode", errorCode }, { "moreInfo", std::move(moreInfo) } }, status);
}

ScriptedReply ScriptedReply::noContent()
{
    ScriptedReply reply;
    reply.status = 204;
    reply.contentType.clear();
    return reply;
}

ScriptedReply ScriptedReply::dropped()
{
    ScriptedReply reply;
    reply.dropConnection = true;
    return reply;
}

ScriptedReply ScriptedReply::fromFile(std::filesystem::path file, std::string contentType)
{
    ScriptedReply reply;
    reply.file = std::move(file);
    reply.contentType = std::move(contentType);
    return reply;
}

// What the server runs on: the I/O thread and its io_context, the
// listening socket, and what the connections share.
struct LoopbackServer::State {
    State(LoopbackLimits limits, std::atomic<size_t>& buffered, std::atomic<size_t>& spooled, DispatchContext context)
        : core(std::move(limits), buffered, spooled, std::move(context))
    {
    }

    // Declared before what lives on its io_context, so that it goes last.
    // Accepts the next connection, and so on while the server runs.
    void accept();
    // Takes a connection accepted, making room for it under the cap or
    // refusing it 503; true when the next accept should wait its turn.
    bool take(asio::ip::tcp::socket& socket);
    // Closes the connections being answered whose clients have reset them
    // and whose resets the I/O thread has not come to yet (accepting takes
    // every connection waiting before it looks at the rest): the cap counts
    // live clients only.
    void closeThoseGone();

    ServerCore core;
    asio::ip::tcp::acceptor acceptor { core.io };
    asio::steady_timer acceptRetry { core.io };
    // Connections taken in a row that closed another to make room.
    size_t roomMade { 0 };
    // Whether this wake of accepting has looked for clients gone.
    bool sweptThisWake { false };
    std::thread thread;
};

LoopbackServer::LoopbackServer(std::string salt, Handler handler, LoopbackLimits limits, int preferredPort)
    : m_salt(std::move(salt))
    , m_handler(std::move(handler))
{
    // The answers run on the pool and the server outlives its pool, so
    // they may call back into it.
    DispatchContext context { m_salt, m_handler, [this](const RecordedRequest& head) { return refusesUnsigned(head); },
                              [this](RecordedRequest request) { record(std::move(request)); },
                              [this](const RecordedRequest& request) { return workQueueFor(request); } };
    m_state = std::make_unique<State>(limits, m_buffered, m_spooled, std::move(context));
    ServerCore& core = m_state->core;
    asio::ip::tcp::acceptor& acceptor = m_state->acceptor;
    boost::system::error_code error;
    const bool preferred = preferredPort > 0 && preferredPort < 65536;
    auto listen = [&](int port) {
        acceptor.close(error);
        acceptor.open(asio::ip::tcp::v4(), error);
        if (error)
            return false;
        acceptor.set_option(asio::socket_base::reuse_address(true), error);
        acceptor.bind({ asio::ip::address_v4::loopback(), static_cast<unsigned short>(port) }, error);
        if (!error)
            acceptor.listen(asio::socket_base::max_listen_connections, error);
        if (!error)
            acceptor.non_blocking(true, error);
        return !error;
    };
    if (!listen(preferred ? preferredPort : 0) && (!preferred || !listen(0))) {
        acceptor.close(error);
        return;
    }
    m_port = acceptor.local_endpoint(error).port();
    if (error) {
        m_port = 0;
        return;
    }
    // Connections never take more than half the descriptors the process
    // may open: the rest are the application's, and an accept that fails
    // for want of one would leave the listening socket ready forever.
    core.connectionCap = std::max<size_t>(core.limits.maxConnections, 1);
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        core.connectionCap = std::max<size_t>(std::min<size_t>(core.connectionCap, files.rlim_cur / 2), 1);
    m_state->accept();
    m_state->thread = std::thread([&core] { core.io.run(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (!m_state)
        return;
    ServerCore& core = m_state->core;
    core.stopping = true;
    // Connections between requests and slow clients are closed at once; a
    // request being answered finishes its handler, and its reply is not
    // sent.
    asio::post(core.io, [state = m_state.get()] {
        boost::system::error_code ignored;
        state->acceptor.close(ignored);
        std::vector<ServerConnection*> open(state->core.connections.begin(), state->core.connections.end());
        for (ServerConnection* connection : open)
            connection->close();
        state->core.io.stop();
    });
    if (m_state->thread.joinable())
        m_state->thread.join();
    core.io.stop();
    core.pool.stop();
    m_state.reset();
}

void LoopbackServer::State::accept()
{
    // The server joins its I/O thread before its state goes, so the
    // accept's handler may hold it.
    acceptor.async_accept([this](const boost::system::error_code& error, asio::ip::tcp::socket socket) {
        if (error == asio::error::operation_aborted || core.stopping)
            return;
        if (error) {
            acceptRetry.expires_after(kAcceptRetry);
            acceptRetry.async_wait([this](const boost::system::error_code& waited) {
                if (!waited)
                    accept();
            });
            return;
        }
        core.accepted.fetch_add(1);
        sweptThisWake = false;
        // Every connection waiting is taken now, as a crowd that connects
        // over and over would otherwise keep a new one waiting behind it.
        bool wait = take(socket);
        while (!wait) {
            asio::ip::tcp::socket next(core.io);
            boost::system::error_code failed;
            acceptor.accept(next, failed);
            if (failed)
                break;
            core.accepted.fetch_add(1);
            wait = take(next);
        }
        if (wait)
            asio::post(core.io, [this] { accept(); });
        else
            accept();
    });
}

bool LoopbackServer::State::take(asio::ip::tcp::socket& socket)
{
    const auto now = ServerCore::Clock::now();
    bool full = core.descriptorsTaken() >= core.connectionCap;
    if (full && !std::exchange(sweptThisWake, true)) {
        closeThoseGone();
        full = core.descriptorsTaken() >= core.connectionCap;
    }
    bool madeRoom = false;
    if (full) {
        // The connection that has sent least for longest makes room: one
        // idle or dripping its head long since, never one just taken whose
        // request may be whole already. One whose bytes wait unread (a
        // request come whole since it was last read) is passed over while
        // another will do. One with a request being answered never is.
        ServerConnection* slowest = nullptr;
        ServerConnection* slowestOfAll = nullptr;
        double slowestPace = 0;
        double slowestOfAllPace = 0;
        for (ServerConnection* connection : core.connections) {
            if (!connection->waitsOnClient())
                continue;
            const double pace = connection->pace(now);
            if (!slowestOfAll || pace < slowestOfAllPace) {
                slowestOfAll = connection;
                slowestOfAllPace = pace;
            }
            if (slowest && pace >= slowestPace)
                continue;
            if (connection->hasUnreadBytes())
                continue;
            slowest = connection;
            slowestPace = pace;
        }
        if (!slowest)
            slowest = slowestOfAll;
        if (slowest) {
            slowest->close();
            full = false;
            madeRoom = true;
        }
    }
    std::shared_ptr<ServerConnection> connection;
    if (!full) {
        try {
            connection = std::make_shared<ServerConnection>(core, std::move(socket));
        } catch (const std::bad_alloc&) {
        }
    }
    if (!connection) {
        boost::system::error_code ignored;
        (void)::send(socket.native_handle(), serviceUnavailableRefusal().data(), serviceUnavailableRefusal().size(),
                     MSG_NOSIGNAL | MSG_DONTWAIT);
        socket.close(ignored);
        return false;
    }
    core.open.fetch_add(1);
    connection->start();
    if (!madeRoom) {
        roomMade = 0;
        return false;
    }
    if (++roomMade < kRoomMadeInARow)
        return false;
    roomMade = 0;
    return true;
}

void LoopbackServer::State::closeThoseGone()
{
    std::vector<ServerConnection*> answering;
    std::vector<pollfd> polled;
    for (ServerConnection* connection : core.connections) {
        if (connection->waitsOnClient())
            continue;
        answering.push_back(connection);
        polled.push_back({ connection->descriptor(), 0, 0 });
    }
    // One look at them all: a reset shows as an error and a hang-up, a
    // half-close (whose requests are still answered) as neither.
    if (polled.empty() || ::poll(polled.data(), polled.size(), 0) <= 0)
        return;
    for (size_t i = 0; i < polled.size(); ++i) {
        if (polled[i].revents & (POLLERR | POLLHUP))
            answering[i]->close();
    }
}

std::string LoopbackServer::host()
{
    return "127.0.0.1";
}

std::string LoopbackServer::baseUrl() const
{
    return "http://" + host() + ":" + std::to_string(m_port);
}

void LoopbackServer::setRejectUnsigned(bool reject)
{
    std::lock_guard lock(m_mutex);
    m_rejectUnsigned = reject;
}

void LoopbackServer::setUnsignedAllowed(UnsignedAllowed allowed)
{
    std::lock_guard lock(m_mutex);
    m_unsignedAllowed = std::move(allowed);
}

bool LoopbackServer::refusesUnsigned(const RecordedRequest& head) const
{
    UnsignedAllowed allowed;
    {
        std::lock_guard lock(m_mutex);
        if (!m_rejectUnsigned)
            return false;
        allowed = m_unsignedAllowed;
    }
    return !allowed || !allowed(head);
}

void LoopbackServer::setPersonOf(PersonOf personOf)
{
    std::lock_guard lock(m_mutex);
    m_personOf = std::move(personOf);
}

std::string LoopbackServer::workQueueFor(const RecordedRequest& request) const
{
    PersonOf personOf;
    {
        std::lock_guard lock(m_mutex);
        personOf = m_personOf;
    }
    // An unsigned request names nobody: whoever sends it stays among the
    // unsigned ones, whatever session it names.
    std::string queue = workQueueOf(request);
    if (personOf && queue != kUnsignedWorkQueue)
        if (std::string person = personOf(request); !person.empty())
            return "person " + person;
    return queue;
}

std::vector<RecordedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t LoopbackServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

bool LoopbackServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

void LoopbackServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

size_t LoopbackServer::connectionsAccepted() const
{
    return m_state ? m_state->core.accepted.load() : 0;
}

size_t LoopbackServer::connectionsOpen() const
{
    return m_state ? m_state->core.open.load() : 0;
}

void LoopbackServer::setRecording(bool record)
{
    std::lock_guard lock(m_mutex);
    m_recording = record;
}

void LoopbackServer::record(RecordedRequest request)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_recording)
            return;
        m_requests.push_back(std::move(request));
    }
    m_changed.notify_all();
}

}
