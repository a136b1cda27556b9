// A demo route's path pattern takes the paths it names and no others: one
// "{name}" part per non-empty segment, literal segments as sent, the query
// left out.
#include "demo/demo_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout {
namespace {

using Values = std::vector<std::pair<std::string_view, std::string_view>>;

// One row of the table: the pattern test hands pattern and path to demoMatchPattern and compares
// the outcome with values. The label in what goes into the trace, so a failure says which row it
// came from. The path may carry a query, as in some rows below.
struct PatternCase {
    const char* what;
    std::string_view pattern;
    std::string_view path;
    // An empty Values is a different answer from nullopt: it means the pattern matches but has no
    // parts to report, as for "/" against "/". The pairs are compared as a vector, so they have to
    // be listed in the order the parts stand in the pattern.
    std::optional<Values> values;  // nullopt: the pattern must not match
};

// Many rows differ from a matching one by a single detail, which pins the edge of the rule. A
// trailing slash counts: "/api/rest/v4/user/attention/{userId}/" takes ".../1001/" but neither
// ".../1001" nor ".../1001//". Nothing is percent-decoded: "138%2F0001" stays one segment, where
// decoding first would split it in two and the match would fail.
const PatternCase kPatternCases[] = {
    { "two parts", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", "/api/rest/v1/chat/send/1/101",
      Values { { "receiverType", "1" }, { "receiverId", "101" } } },
    { "no parts", "/api/rest/v1/relation/syncdata", "/api/rest/v1/relation/syncdata", Values {} },
    { "a part between literals", "/api/rest/v1/classgroup/menu/{schoolId}/{classId}/profile",
      "/api/rest/v1/classgroup/menu/12/101/profile", Values { { "schoolId", "12" }, { "classId", "101" } } },
    { "trailing slash", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", "/api/rest/v1/chat/send/1/101/", std::nullopt },
    { "trailing slash after a literal", "/api/rest/v1/relation/syncdata", "/api/rest/v1/relation/syncdata/", std::nullopt },
    { "trailing slash the pattern has", "/api/rest/v4/user/attention/{userId}/", "/api/rest/v4/user/attention/1001/",
      Values { { "userId", "1001" } } },
    { "trailing slash the path lacks", "/api/rest/v4/user/attention/{userId}/", "/api/rest/v4/user/attention/1001", std::nullopt },
    { "trailing slash doubled", "/api/rest/v4/user/attention/{userId}/", "/api/rest/v4/user/attention/1001//", std::nullopt },
    { "trailing slash with the query after it", "/api/rest/v4/user/attention/{userId}/", "/api/rest/v4/user/attention/1001/?sessionKey=k",
      Values { { "userId", "1001" } } },
    { "extra segment", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", "/api/rest/v1/chat/send/1/101/2", std::nullopt },
    { "missing segment", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", "/api/rest/v1/chat/send/1", std::nullopt },
    { "empty id", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", "/api/rest/v1/chat/send//101", std::nullopt },
    { "empty last id", "/api/rest/v1/chat/revoke/{messageId}", "/api/rest/v1/chat/revoke/", std::nullopt },
    { "doubled slash in a literal", "/api/rest/v1/relation/syncdata", "/api/rest//v1/relation/syncdata", std::nullopt },
    { "literal differs", "/api/rest/v4/book/list", "/api/rest/v4/book/lists", std::nullopt },
    { "literal is a part's place", "/api/rest/v4/book/{bookId}/playinfo", "/api/rest/v4/book/7/detailed", std::nullopt },
    { "literal case differs", "/api/rest/v4/book/list", "/api/rest/v4/book/List", std::nullopt },
    { "percent-encoded part kept as sent", "/api/rest/v1/family/edit/{phone}", "/api/rest/v1/family/edit/%2B8613800000001",
      Values { { "phone", "%2B8613800000001" } } },
    { "encoded slash stays in its segment", "/api/rest/v1/family/edit/{phone}", "/api/rest/v1/family/edit/138%2F0001",
      Values { { "phone", "138%2F0001" } } },
    { "encoded literal is not the literal", "/api/rest/v1/relation/syncdata", "/api/rest/v1/relation/sync%64ata", std::nullopt },
    { "query left out", "/api/rest/v4/book/list", "/api/rest/v4/book/list?offset=0&title=a/b", Values {} },
    { "query after a part", "/api/rest/v1/chat/fetch/update/{syncTime}/profile", "/api/rest/v1/chat/fetch/update/0/profile?sessionKey=k",
      Values { { "syncTime", "0" } } },
    { "query in place of a part", "/api/rest/v1/chat/revoke/{messageId}", "/api/rest/v1/chat/revoke/?id=3", std::nullopt },
    { "path without its leading slash", "/api/rest/version", "api/rest/version", std::nullopt },
    { "root", "/", "/", Values {} },
    { "braces alone are a literal", "/a/{}", "/a/x", std::nullopt },
};

TEST(DemoRoutePatternTest, APatternMatchesWhatItNamesAndNothingElse)
{
    for (const auto& c : kPatternCases) {
        SCOPED_TRACE(c.what);
        auto values = demoMatchPattern(c.pattern, c.path);
        // This has to be an ASSERT: once both sides agree on having a value, c.values can be
        // dereferenced below whenever values is set. A mismatch therefore ends the test, and the
        // rows after it don't run.
        ASSERT_EQ(values.has_value(), c.values.has_value()) << c.pattern << " against " << c.path;
        if (values) {
            EXPECT_EQ(*values, *c.values);
        }
    }
}

// The handler reads the parts by name; a part that is not a whole number
// is no number, however it was encoded.
TEST(DemoRoutePatternTest, APartIsReadByNameAndAsANumberOnlyWhenItIsOne)
{
    // The request and the folder are left blank and the pointers below are null, so the list of
    // parts is what value() and number() have to answer from.
    RecordedRequest request;
    const std::filesystem::path folder;
    // A number must fill the whole segment and fit in int64_t: "-3" is accepted, "1a" and "1.5"
    // are not, and "99999999999999999999" exceeds the maximum of 9223372036854775807. "%31"
    // encodes the digit 1 but is read undecoded, so it gives no number.
    const struct {
        std::string_view segment;
        std::optional<int64_t> number;
    } cases[] = { { "101", 101 }, { "-3", -3 }, { "%31", std::nullopt }, { "1a", std::nullopt }, { "1.5", std::nullopt },
        { "99999999999999999999", std::nullopt } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.segment));
        DemoCall call { nullptr, request, nullptr, folder, { { "classId", c.segment } } };
        // The text comes back unchanged even where number() refuses it, so a handler can still see
        // what was sent.
        EXPECT_EQ(call.value("classId"), c.segment);
        EXPECT_EQ(call.number("classId"), c.number);
        // A name the pattern didn't supply reads as empty text and as no number, rather than as 0,
        // which could pass for a real id.
        EXPECT_EQ(call.value("childId"), "");
        EXPECT_EQ(call.number("childId"), std::nullopt);
    }
}

TEST(DemoRoutePatternTest, ARouteTakesItsMethodAndAFilesRouteEverythingUnderItsPrefix)
{
    // A DemoRoute needs a handler, but this test looks only at whether a route matches, so this
    // one gives no reply.
    const auto none = [](const DemoCall&) -> std::optional<ScriptedReply> { return std::nullopt; };
    const DemoRoute send { "PUT", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", none, DemoAccess::SignedIn };
    // With DemoAccess::Files the pattern works as a prefix, and its final slash marks the
    // boundary: "/demo/files/" itself matches, while "/demo/files" and "/demo/filesx/0123abcd.jpg"
    // don't. The prefix must also start the path, which rules out "/other/demo/files/a.jpg".
    const DemoRoute files { "GET", "/demo/files/", none, DemoAccess::Files };
    // Methods are compared with case, so "put" doesn't reach a "PUT" route.
    const struct {
        const DemoRoute& route;
        std::string_view method;
        std::string_view path;
        bool matches;
    } cases[] = {
        { send, "PUT", "/api/rest/v1/chat/send/1/101", true },
        { send, "POST", "/api/rest/v1/chat/send/1/101", false },
        { send, "put", "/api/rest/v1/chat/send/1/101", false },
        { files, "GET", "/demo/files/0123abcd.jpg", true },
        { files, "GET", "/demo/files/0123abcd.jpg@!200x200?sessionKey=k", true },
        { files, "GET", "/demo/files/", true },
        { files, "GET", "/demo/filesx/0123abcd.jpg", false },
        { files, "GET", "/demo/files", false },
        { files, "GET", "/other/demo/files/a.jpg", false },
        { files, "POST", "/demo/files/a.jpg", false },
    };
    // EXPECT lets the remaining rows run after a mismatch; the method and path are printed because
    // the rows have no label.
    for (const auto& c : cases)
        EXPECT_EQ(demoRouteMatches(c.route, c.method, c.path), c.matches) << c.method << " " << c.path;
}

}
}
