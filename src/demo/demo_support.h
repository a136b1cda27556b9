#pragma once

// What the demo's request handlers share: statements on its database, the
// signed-in user a request comes from, path and body readers, the common
// replies, and the list of areas that serve their own requests.

#include "demo/loopback_server.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sprout {

constexpr int64_t kDemoReceiverClass = 1;
constexpr int64_t kDemoReceiverSchool = 2;
constexpr int64_t kDemoReceiverPrivate = 3;
constexpr int64_t kDemoTeacherType = 2;
constexpr int64_t kDemoDayMs = 24 * 60 * 60 * 1000;

using DemoValue = std::variant<int64_t, std::string>;

// One prepared statement with bound values; rows read by column index.
class DemoStatement {
public:
    DemoStatement(sqlite3* db, const char* sql, const std::vector<DemoValue>& values = {})
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            m_statement = nullptr;
            return;
        }
        int index = 1;
        for (const auto& value : values) {
            if (const auto* number = std::get_if<int64_t>(&value))
                sqlite3_bind_int64(m_statement, index++, *number);
            else
                sqlite3_bind_text(m_statement, index++, std::get<std::string>(value).c_str(), -1, SQLITE_TRANSIENT);
        }
    }
    ~DemoStatement() { sqlite3_finalize(m_statement); }
    DemoStatement(const DemoStatement&) = delete;
    DemoStatement& operator=(const DemoStatement&) = delete;

    bool step() { return m_statement && sqlite3_step(m_statement) == SQLITE_ROW; }
    bool run() { return m_statement && sqlite3_step(m_statement) == SQLITE_DONE; }
    int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string text(int column) const
    {
        const unsigned char* value = sqlite3_column_text(m_statement, column);
        return value ? reinterpret_cast<const char*>(value) : "";
    }

private:
    sqlite3_stmt* m_statement { nullptr };
};

// What one signed-in user may see.
struct DemoUser {
    int64_t id { 0 };
    int64_t userType { 0 };
    int64_t schoolId { 0 };
    std::vector<int64_t> classIds;

    bool inClass(int64_t classId) const { return std::find(classIds.begin(), classIds.end(), classId) != classIds.end(); }
};

int64_t demoNowMs();
std::string demoRandomText(size_t bytes);
std::string demoPasswordHash(const std::string& password);
std::optional<int64_t> demoNumber(std::string_view text);
// The path's segments after the prefix, or nullopt when it does not start so.
std::optional<std::vector<std::string>> demoSegments(std::string_view path, std::string_view prefix);
// An integer member of a request body: 0 when absent, nullopt when it is
// there but not an integer.
std::optional<int64_t> demoField(const nlohmann::json& object, const char* key);
// Eleven digits starting with 1: what the demo takes for a mobile number.
bool demoIsMobile(std::string_view phone);
ScriptedReply demoNotServed(const RecordedRequest& request);
// A refused request: 400 with the reason as the reply's "moreInfo".
ScriptedReply demoBadRequest(const char* reason);
ScriptedReply demoSessionExpired();
ScriptedReply demoForbidden();

// An area of the application whose requests the demo serves in a file of
// its own (src/demo/areas/). `claims` says whether a request is the area's
// (before the session is checked, so an expired session is told apart from
// an unknown request); `serve` answers it for a signed-in user, with the
// database locked. Extra fixture files beside school.sql ("*.sql", loaded in
// name order after it) hold the areas' own tables and rows.
struct DemoArea {
    const char* name;
    bool (*claims)(const RecordedRequest& request);
    std::optional<ScriptedReply> (*serve)(sqlite3* db, const RecordedRequest& request, const DemoUser& user);
    // Requests of the area made before anyone has signed in (registration,
    // its verification code), answered without a session; null for none.
    std::optional<ScriptedReply> (*serveWithoutSession)(sqlite3* db, const RecordedRequest& request) = nullptr;
    // Web pages the in-app browser fetches (GET, outside /api/), unsigned as
    // from any web host; nullopt for a path the area has no page for.
    std::optional<ScriptedReply> (*servePage)(const RecordedRequest& request) = nullptr;
};

// What a sign-in or a synchronisation hands the application for the user:
// account, profile, children and classes, with the session key.
nlohmann::json demoRelation(sqlite3* db, int64_t userId, const std::string& sessionKey);

// Every area, in the order they are asked (demo_areas.cpp).
std::span<const DemoArea> demoAreas();

}
