#pragma once

// One connection of the loopback server: an asynchronous loop on the
// server's io_context that reads a request whole, hands it to the work
// pool, writes the reply, and begins again with the next request (one
// sent behind it already or a new one), until the client closes, asks
// for the close, breaks a limit or runs past a deadline. Every step but
// the work runs on the server's one I/O thread, so a client that does not
// read its reply costs its socket and that reply, never a thread.
//
// Deadlines are the stream's own (tcp_stream::expires_at): the idle
// time-out while no request is under way, the head's deadline and then
// the request's from a request's first byte, and the request's again for
// writing its reply. The stream closes the socket when one passes.
//
// While a request is answered (waiting its turn in the pool, being worked
// on, its reply being written or taken) the connection watches its socket
// for a reset or an error, the client gone: it closes at once, and its
// request, if it has not started, is withdrawn from the pool unrun.

#include "demo/loopback_server.h"
#include "demo/request_dispatch.h"
#include "demo/request_framing.h"
#include "demo/spool_file.h"
#include "demo/work_pool.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sprout {

class ServerConnection;

// What the server's connections share: its limits and counts, its work
// pool, and the connections open. Owned by the server; the connections
// set, the counters' changes on close and the memory's return belong to
// the I/O thread.
struct ServerCore {
    using Clock = std::chrono::steady_clock;

    ServerCore(LoopbackLimits limits, std::atomic<size_t>& buffered, std::atomic<size_t>& spooled, DispatchContext context);

    // Connections and spool files open: the descriptors the server holds.
    size_t descriptorsTaken() const { return open.load() + spoolFiles.load(); }
    // Takes `bytes` of the memory budget if it has room; false otherwise.
    bool reserveMemory(size_t bytes);
    // Counts memory given back (on any thread): a job held back for want
    // of room looks again.
    void released(size_t bytes);
    // Counts a reply made for a request of that work queue against the
    // memory budget and the queue's share of it, until what it gives is
    // let go (on any thread).
    HeldMemory holdReply(const std::string& queue, size_t bytes);
    // Whether a job of the work queue may make its reply now: the replies
    // together hold at most three quarters of the memory budget but for
    // the queues (a person's, say) whose replies hold little (under a
    // sixty-fourth of it), so that crowds of clients that do not take
    // theirs, of one person or several, leave room for the requests being
    // read and for everyone else's replies; and none starts while the
    // budget is spent unless no reply holds any of it (the requests
    // waiting then hold it all, and only answering them gives it back).
    // Called by the pool.
    bool mayMakeReply(const std::string& queue);
    // Bytes the replies made and not yet sent hold.
    size_t repliesHeld() const { return m_repliesHeld.load(); }
    // Hands the allocator's free pages back to the system soon, once much
    // has been given back since it last did (on the I/O thread).
    void returnMemorySoon();
    // Gives the connection a turn of reading soon: the bytes that have come
    // are read in turns across every connection (see giveTurns).
    void readSoon(std::shared_ptr<ServerConnection> connection);

    // Declared in the order they must go, last to first: what the
    // connections count in outlives the io_context, which outlives what
    // lives on it (the pool's jobs and the turns hold connections).
    const LoopbackLimits limits;
    // maxConnections, within what the process may open.
    size_t connectionCap { 1 };
    std::atomic<size_t>& buffered;
    std::atomic<size_t>& spooled;
    std::atomic<size_t> spoolFiles { 0 };
    std::atomic<size_t> open { 0 };
    std::atomic<size_t> accepted { 0 };
    std::atomic<bool> stopping { false };
    // What the connections' answers need.
    const DispatchContext context;

private:
    // Memory given back since free memory was last returned to the system.
    std::atomic<size_t> m_released { 0 };
    // Bytes the replies made and not yet sent hold, in all and by work
    // queue.
    std::atomic<size_t> m_repliesHeld { 0 };
    std::mutex m_sharesMutex;
    // guarded by m_sharesMutex
    std::unordered_map<std::string, size_t> m_shares;

public:
    boost::asio::io_context io { 1 };
    WorkPool pool;
    // I/O thread only.
    std::unordered_set<ServerConnection*> connections;

private:
    // Reads the connections whose bytes have come, a slice each, for a
    // bounded time: those that have sent least since they were last
    // answered first, so a person's short request is read before bodies
    // that have run long, however many there are or however they are
    // framed; and first of all the one passed over longest, so that every
    // connection has its turn in time however many have sent less. Those
    // left have theirs after whatever else waits on the I/O thread.
    void giveTurns();

    // Connections whose bytes wait for a turn.
    std::vector<std::shared_ptr<ServerConnection>> m_readable;
    bool m_turnsPosted { false };
    bool m_returnScheduled { false };
    boost::asio::steady_timer m_returnTimer { io };
};

class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
public:
    using Clock = ServerCore::Clock;

    ServerConnection(ServerCore& core, boost::asio::ip::tcp::socket socket);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Begins reading (the idle time-out running).
    void start();
    // Closes it at once, whatever it was doing; a request of its waiting
    // in the pool is withdrawn.
    void close();
    // The socket, for looking at many connections' sockets at once.
    int descriptor() { return m_stream.socket().native_handle(); }

    // Whether it waits on its client for a request (none is being
    // answered), so that it may make room for a new connection.
    bool waitsOnClient() const { return m_phase == Phase::Reading; }
    // Whether bytes have arrived that it has not read yet.
    bool hasUnreadBytes();
    // How little it has sent for how long it has been held: bytes (one
    // more, so that silence still counts) per millisecond since it was
    // opened or last answered.
    double pace(Clock::time_point now) const;
    // Bytes it has sent since it was last answered.
    size_t received() const { return m_received; }
    // Whether bytes it has sent wait for their turn of reading.
    bool waitsForTurn { false };
    // Reads what has come, up to this turn's slice, and acts on it.
    void readTurn();

    // Since when its bytes have waited for a turn that the turns ran out of
    // time for; the epoch while it has none waiting.
    Clock::time_point passedOverSince {};

private:
    enum class Phase { Reading, Answering, Closed };

    void readMore();
    void onReadable(boost::beast::error_code error);
    // Frames what was read and acts on it: a refusal, a request whole, an
    // interim answer, more reading. `peerOpen` false when the client has
    // closed its side (a request it sent whole is still answered).
    void advance(bool peerOpen);
    // The memory budget had no room for what came: while replies made hold
    // some of it, reading waits for them to give it back, up to the
    // request's deadline (then, or when requests hold it all, 503).
    void waitForRoom();
    // Refuses the request under way with a reply of its own and closes.
    void refuseNow(std::string_view reply);
    // Ends the writing side after a refusal and reads away, within a
    // bound, what the client has already sent, so that closing does not
    // reset the connection before the refusal reaches it.
    void endAfterRefusal();
    void dispatch(bool refused);
    // Closes the connection once its socket is reset or fails, while a
    // request is answered; stopped when reading begins again.
    void watchForReset();
    // Waits for the memory a spooled body takes to be read back, up to
    // `until`, then hands the request to the pool.
    void reserveThenAnswer(std::shared_ptr<TakenRequest> taken, AnswerTerms terms, size_t needed, Clock::time_point until);
    void answer(std::shared_ptr<TakenRequest> taken, AnswerTerms terms);
    void deliver(std::shared_ptr<PreparedReply> reply);
    void write(std::shared_ptr<PreparedReply> reply);
    void sendFile(std::shared_ptr<PreparedReply> reply, size_t offset, Clock::time_point deadline);
    // Calls `then` once the socket takes more, or with an error once the
    // deadline passes or the connection fails.
    void waitWritable(Clock::time_point deadline, std::function<void(const boost::beast::error_code&)> then);
    void finish(std::shared_ptr<PreparedReply> reply, bool sent);
    // Waits, within the reply's deadline, until the client has taken the
    // reply but for the last few kilobytes, then goes on with its next
    // request: a client that does not read has one reply made for it,
    // however many it asked for, and holds only that one.
    void awaitTaken();
    // Goes on with the next request, one sent behind the last or a new one.
    void nextRequest();
    // Brings the server's count of buffered bytes in line with what this
    // connection's framer and a body read back take.
    void account();

    ServerCore& m_core;
    // Set once it has closed, for a job waiting its turn to see (on any
    // thread) that nobody waits for its reply any more.
    std::atomic<bool> m_gone { false };
    boost::beast::tcp_stream m_stream;
    // For a scripted delay, a wait for memory and a file's deadline.
    boost::asio::steady_timer m_timer;
    RequestFramer m_framer;
    Phase m_phase { Phase::Reading };
    // The one byte each wait for the client reads: the rest of what has
    // arrived is read at once, into a buffer of the I/O thread's own, so a
    // connection waiting on its client holds no read buffer.
    char m_probe { 0 };
    // What this connection adds to the server's buffered bytes.
    size_t m_charged { 0 };
    // The memory taken for a spooled body read back, until its reply is out.
    size_t m_held { 0 };
    // Until when the reply being written may take.
    Clock::time_point m_replyDeadline;
    // When the request under way began (its first byte), and whether its
    // deadlines run (not the idle time-out).
    Clock::time_point m_started;
    bool m_timed { false };
    // Whether a wait for a reset is under way.
    bool m_watching { false };
    // The request waiting in the pool and its work queue, to withdraw it
    // if the client goes first; 0 once it has started.
    WorkPool::Ticket m_ticket { 0 };
    std::string m_queue;
    Clock::time_point m_lastUsed;
    // Bytes read since m_lastUsed.
    size_t m_received { 0 };
    // Since when reading has waited for room in the memory budget; the
    // epoch while it does not.
    Clock::time_point m_roomWaitSince {};
    bool m_continueSent { false };
    // False once the client has closed its side.
    bool m_peerOpen { true };
    // Whether the request under way has been checked against its signature
    // before its body was whole.
    bool m_checked { false };
};

}
