#include "demo/demo_support.h"

#include <algorithm>

#include "platform/foundation/random.h"

#include <openssl/sha.h>

#include <charconv>
#include <chrono>

namespace sprout {

using nlohmann::json;

namespace {

std::string demoHex(const unsigned char* bytes, size_t length)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

}

int64_t demoNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string demoPasswordHash(const std::string& password)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), digest);
    return demoHex(digest, sizeof digest);
}

std::string demoRandomText(size_t bytes)
{
    std::vector<std::uint8_t> buffer(bytes);
    platform::randomBytes(buffer);
    return demoHex(buffer.data(), buffer.size());
}

std::optional<int64_t> demoNumber(std::string_view text)
{
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::vector<std::string>> demoSegments(std::string_view path, std::string_view prefix)
{
    if (path.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    path.remove_prefix(prefix.size());
    std::vector<std::string> segments;
    while (!path.empty()) {
        size_t slash = path.find('/');
        segments.emplace_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

std::optional<int64_t> demoField(const json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    if (!it->is_number_integer())
        return std::nullopt;
    return it->get<int64_t>();
}

bool demoIsMobile(std::string_view phone)
{
    return phone.size() == 11 && phone[0] == '1' && std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ScriptedReply demoBadRequest(const char* reason)
{
    return ScriptedReply::error(400, 400, reason);
}

ScriptedReply demoNotServed(const RecordedRequest& request)
{
    return ScriptedReply::error(404, 404, "演示服务器尚不支持此请求：" + request.method + " " + request.path);
}

ScriptedReply demoSessionExpired()
{
    return ScriptedReply::error(401, 401, "登录已失效，请重新登录");
}

ScriptedReply demoForbidden()
{
    return ScriptedReply::error(403, 403, "没有权限");
}

json demoRelation(sqlite3* db, int64_t userId, const std::string& sessionKey)
{
    DemoStatement profile(db, "select account, displayName, userType, schoolId, schoolMaster, gender, picture, updateTime from users where id = ?",
                          { userId });
    if (!profile.step())
        return json::object();
    json result;
    result["account"] = profile.text(0);
    result["sessionKey"] = sessionKey;
    result["updateTime"] = profile.integer(7);
    result["userProfile"] = { { "id", userId },
                              { "schoolId", profile.integer(3) },
                              { "userType", profile.integer(2) },
                              { "account", profile.text(0) },
                              { "displayName", profile.text(1) },
                              { "cellphone", profile.text(0) },
                              { "picture", profile.text(6) },
                              { "gender", profile.integer(5) },
                              { "schoolMaster", profile.integer(4) != 0 } };
    json children = json::array();
    // A teacher's sign-in carries the children of the classes taught, so
    // the application treats the teacher as an account with children and
    // opens the dashboard rather than the child form.
    DemoStatement kids(db, profile.integer(2) == kDemoTeacherType
                                 ? "select c.id, c.displayName, c.picture, c.birthday, c.classId, c.gender from teaching t join children c on c.classId = t.classId where t.userId = ? order by c.id"
                                 : "select c.id, c.displayName, c.picture, c.birthday, c.classId, c.gender from guardians g join children c on c.id = g.childId where g.userId = ? order by c.id",
                       { userId });
    while (kids.step())
        children.push_back({ { "id", kids.integer(0) }, { "displayName", kids.text(1) }, { "picture", kids.text(2) },
                             { "birthday", kids.integer(3) }, { "classId", kids.integer(4) }, { "gender", kids.integer(5) } });
    result["children"] = children;
    json classes = json::array();
    DemoStatement rows(db, profile.integer(2) == kDemoTeacherType
                                 ? "select c.id, c.schoolId, c.className from teaching t join classes c on c.id = t.classId where t.userId = ? order by c.id"
                                 : "select distinct c.id, c.schoolId, c.className from guardians g join children k on k.id = g.childId join classes c on c.id = k.classId where g.userId = ? order by c.id",
                       { userId });
    while (rows.step())
        classes.push_back({ { "classId", rows.integer(0) }, { "schoolId", rows.integer(1) }, { "className", rows.text(2) } });
    result["classes"] = classes;
    return result;
}

}
