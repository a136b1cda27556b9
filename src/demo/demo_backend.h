#pragma once

// The demo back end: the REST API the application speaks, served on a
// loopback port from a SQLite database seeded from the fixture in
// resources/demo/. It lets a person run the application with no server:
// sign in with one of the printed accounts, see the school, chat. What the
// application writes (a sent message) is kept until the process ends, or,
// for a school kept in a file, until the file is removed.
//
// It checks every API request's signature with a salt it makes at start
// (the application is given the same salt), serves the fixture's pictures
// under /demo/pictures/, and answers a request it does not serve with an
// error reply whose "moreInfo" says so.

#include "demo/loopback_server.h"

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
    // did survives a restart; without one it lives in memory for this run.
    static std::unique_ptr<DemoBackend> start(const std::filesystem::path& fixture, std::string* error,
        const std::filesystem::path& keptFile = {});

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
    DemoBackend() = default;

    std::optional<ScriptedReply> handle(const RecordedRequest& request);
    // A signed request, the database locked.
    std::optional<ScriptedReply> answerSigned(const RecordedRequest& request);

    std::filesystem::path m_fixtureFolder;  // its pictures served under /demo/pictures/
    std::filesystem::path m_filesFolder;    // the files uploaded to it
    bool m_filesTemporary { false };        // removed when the demo ends
    bool m_resumed { false };
    mutable std::mutex m_dbMutex;
    // guarded by m_dbMutex
    sqlite3* m_db { nullptr };
    // Last, so it stops serving before the database closes.
    std::unique_ptr<LoopbackServer> m_server;
};

}
