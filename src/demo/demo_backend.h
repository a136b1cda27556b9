#pragma once

// The demo back end: the REST API the application speaks, served on a
// loopback port from a SQLite database seeded from the fixture in
// resources/demo/. It lets a person run the application with no server:
// sign in with one of the printed accounts, see the school, chat. What the
// application writes (a sent message) is kept until the process ends, or,
// for a school kept in a file, until the file is removed.
//
// Requests that read (GET, HEAD) are answered side by side, each on a
// connection of its own to the school's file (a write-ahead log lets them
// read while another writes); every change is made on one connection, one
// request at a time, as its own transaction. A read that turns out to
// write is answered again on that connection. Once the log has grown past
// its bound the writing connection folds it back into the school's file,
// new reads held back for that moment, so it stays bounded however the
// reads overlap. A HEAD is answered as its GET, its body left out, and
// whatever that GET would change is undone.
//
// It checks every API request's signature with a salt it makes at start
// (the application is given the same salt), serves the fixture's pictures
// under /demo/pictures/, and answers a request it does not serve with an
// error reply whose "moreInfo" says so.

#include "demo/loopback_server.h"
#include "demo/request_dispatch.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace sprout {

// Points every host setting the application reads (API and web host and
// their ports, the image and file hosts) at one server.
void pointHostSettingsAt(const std::string& host, int port);

// A sign-in the demo offers, printed at start.
struct DemoAccount {
    std::string role;      // "老师" or "家长"
    std::string account;   // the phone number
    std::string password;
};

class DemoBackend {
public:
    // The fixture the demo seeds from: "demo/school.sql" under the setting
    // "resourcesDirectory", else under resources/ beside the binary, else
    // under the source tree's resources/.
    static std::filesystem::path defaultFixture();

    // Seeds a fresh database from the fixture and starts serving. Null, with
    // the reason in `error`, when the fixture cannot be read or loaded or no
    // port can be opened. With a `keptFile` the school lives in that file:
    // made from the fixtures when the file is missing (or was made from
    // other fixtures), opened as it was left otherwise, so what a person
    // did survives a restart; without one it lives in a temporary file for
    // this run, removed when the demo ends (and, when its process was
    // killed, by the next demo that starts).
    // Its server takes `limits` (a benchmark sets the workers).
    static std::unique_ptr<DemoBackend> start(const std::filesystem::path& fixture, std::string* error,
        const std::filesystem::path& keptFile = {}, const LoopbackLimits& limits = {});

    // Where the terminal keeps the demo school: in the data home.
    static std::filesystem::path keptFileIn(const std::filesystem::path& dataHome) { return dataHome / "demo_school.sqlite"; }
    // Where a school kept there keeps the files uploaded to it.
    static std::filesystem::path keptFilesIn(const std::filesystem::path& dataHome) { return dataHome / "demo_files"; }
    // The folder this demo keeps uploaded files in.
    const std::filesystem::path& filesFolder() const { return m_filesFolder; }

    ~DemoBackend();
    DemoBackend(const DemoBackend&) = delete;
    DemoBackend& operator=(const DemoBackend&) = delete;

    // True when the school was opened from its file as a run before left it
    // (false when it was made from the fixtures this time).
    bool resumed() const { return m_resumed; }

    int port() const { return m_server->port(); }
    std::string baseUrl() const { return m_server->baseUrl(); }
    const std::string& salt() const { return m_server->salt(); }

    // Points this process's settings at the demo: every host and port, and
    // the salt.
    void useAsServer() const;

    // Runs each area's seed hook: what a person's run needs beyond the
    // fixtures (the files the video recorder stand-in sends).
    void seedAreas() const;

    std::vector<DemoAccount> accounts() const;

    // The contents of the messages stored for one conversation, oldest
    // first: what a check of "it reached the server" reads.
    std::vector<std::string> messageContents(int64_t receiverType, int64_t receiverId) const;

    // The requests served so far (recording is on for tests).
    LoopbackServer& server() { return *m_server; }

private:
    // A connection that only reads, for one request at a time.
    struct Reader;
    // Whose the sessions seen so far are, for the server's work
    // queues and shares of its memory (LoopbackServer::setPersonOf).
    class People;
    // Which connection a request is answered on.
    enum class Connection { Reading, Writing };
    // Whether what a request changed on the writing connection stays: a
    // HEAD is answered as its GET and keeps nothing the GET would change.
    enum class Changes { Kept, Undone };

    DemoBackend();

    std::optional<ScriptedReply> handle(const RecordedRequest& request);
    // A sign-in: its password hashed ahead on a reader, outside the lock,
    // then tried on the writing connection, and its session remembered as
    // its account's.
    std::optional<ScriptedReply> signIn(const RecordedRequest& request);
    // Remembers whose session the request names, when that is not known
    // yet and some session of that key is open.
    void rememberSession(const RecordedRequest& request);
    // Answers the request on `db`: the writing connection (locked for each
    // use) or a reader of this request's own.
    std::optional<ScriptedReply> answerOn(sqlite3* db, Connection connection, const RecordedRequest& request,
        Changes changes = Changes::Kept);
    // A signed request, the database locked or a reader's own.
    std::optional<ScriptedReply> answerSigned(sqlite3* db, const RecordedRequest& request);
    // Answers a request that reads on a reader in one read transaction;
    // nullopt when it must be answered on the writing connection instead
    // (it changes the school, or no reader can be opened).
    std::optional<std::optional<ScriptedReply>> answerReading(const RecordedRequest& request);
    // A reader free for a request, opened when none is; null when it
    // cannot be opened. Given back with giveBack().
    Reader* takeReader();
    void giveBack(Reader* reader);
    // A read transaction's start and end: a start waits while the log is
    // being folded.
    void beginReading();
    void endReading();
    // After each commit of the writing connection (its lock held): folds
    // the write-ahead log into the school's file once it has grown past its
    // bound, else copies what it can as SQLite would on its own.
    static int logCommitted(void* demo, sqlite3* db, const char* name, int frames);
    // Holds new read transactions back until those open have ended, then
    // copies the whole log into the school's file and cuts it to nothing:
    // while reads overlap without end (more readers than workers), the log
    // can never start over by itself.
    void foldLog();

    std::filesystem::path m_fixtureFolder;  // its pictures served under /demo/pictures/
    std::filesystem::path m_filesFolder;    // the files uploaded to it
    bool m_filesTemporary { false };        // removed when the demo ends
    std::filesystem::path m_schoolFile;     // the school's database
    std::filesystem::path m_schoolFolder;   // a temporary school's, removed when the demo ends
    // The temporary folders' locks, held while the demo runs: a folder
    // whose lock nobody holds belongs to a demo that is gone.
    FileHandle m_schoolFolderLock;
    FileHandle m_filesFolderLock;
    bool m_resumed { false };
    mutable std::mutex m_dbMutex;
    // guarded by m_dbMutex: the connection that writes
    sqlite3* m_db { nullptr };
    std::mutex m_readersMutex;
    // guarded by m_readersMutex: every reader open, and those free now
    std::vector<std::unique_ptr<Reader>> m_readers;
    std::vector<Reader*> m_freeReaders;
    std::unique_ptr<People> m_people;
    std::mutex m_readingMutex;
    std::condition_variable m_readingChanged;
    // guarded by m_readingMutex: read transactions open, and whether new
    // ones wait for the log to be folded
    int m_reading { 0 };
    bool m_folding { false };
    // guarded by m_dbMutex: the log's length, in frames, at which it is
    // folded next (further on after a fold that found reads not ending)
    int m_logFramesToFold { 0 };
    int m_logFramesBound { 0 };
    // Last, so it stops serving before the database closes.
    std::unique_ptr<LoopbackServer> m_server;
};

}
