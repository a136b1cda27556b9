// What a reply becomes, and which failures are handed to the error mapping,
// for each worker; no network.
#include "service/cm_error.h"
#include "service/http_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <set>

namespace sprout {
namespace {

using Worker = HttpUtil::Worker;

// Feeds statuses and bodies straight into HttpUtil::processReply and checks both halves of the
// outcome: the result, which is null, JSON or raw bytes, and the error, if one is reported. Shape
// tells the table test which of the three to compare. The remaining tests pin down the helpers
// around a request: null removal, reading service codes, building errors, escaping addresses, the
// request time and the multipart boundary. They share no state, so they can run in any order.
enum class Shape { Null, Json, Bytes };

struct ReplyCase {
    const char* name;
    Worker worker;
    int32_t status;
    // No value means that no reply arrived, which is reported as an error; an empty string is a
    // reply without content.
    std::optional<std::string> body;
    Shape shape;
    nlohmann::json json;     // the expected value when the shape is Json
    bool reported;           // handed to the error mapping
    int64_t serviceStatus;   // of the reported error
    std::string errorInfo;   // of the reported error
};

TEST(ReplyHandlingTest, ResultAndReportedErrorPerWorker)
{
    // 0x89 and 0xff cannot occur in these places in UTF-8, so this body cannot pass as text and
    // has to come back as bytes.
    const std::string binary("\x89PNG\r\n\x1a\n\xff", 9);
    // Status 204 gives an empty object whatever the body holds, while an empty 200 gives null.
    // Text that does not parse to an object or array is wrapped under "responseString", and so is
    // JSON nested 300 levels deep. The result is filled in for failures too, so a caller can still
    // read the body next to the error. A service code is taken from an object only: the array in
    // "array 500" holds errorCode 1, yet 0 is reported.
    const std::vector<ReplyCase> cases {
        { "204 json", Worker::Json, 204, "", Shape::Json, nlohmann::json::object(), false, 0, "" },
        { "204 with a body", Worker::Multipart, 204, "{\"a\":1}", Shape::Json, nlohmann::json::object(), false, 0, "" },
        { "object", Worker::Json, 200, R"({"a":null,"b":[1,null]})", Shape::Json, { { "b", { 1, nullptr } } }, false, 0, "" },
        { "plain ok", Worker::Json, 200, "ok", Shape::Json, { { "responseString", "ok" } }, false, 0, "" },
        { "bare string literal", Worker::Json, 200, "\"id\"", Shape::Json, { { "responseString", "\"id\"" } }, false, 0, "" },
        { "binary", Worker::Json, 200, binary, Shape::Bytes, nullptr, false, 0, "" },
        { "empty 200", Worker::Json, 200, "", Shape::Null, nullptr, false, 0, "" },
        { "no reply json", Worker::Json, 0, std::nullopt, Shape::Null, nullptr, true, 0, "" },
        { "no reply multipart", Worker::Multipart, 0, std::nullopt, Shape::Null, nullptr, true, 0, "" },
        { "service error", Worker::Json, 403, R"({"errorCode":2013,"moreInfo":"wrong"})", Shape::Json,
          { { "errorCode", 2013 }, { "moreInfo", "wrong" } }, true, 2013, "wrong" },
        { "code as text", Worker::Multipart, 400, R"({"errorCode":"7001","moreInfo":null})", Shape::Json,
          { { "errorCode", "7001" } }, true, 7001, "" },
        { "html 500 json", Worker::Json, 500, "<html>x</html>", Shape::Json, { { "responseString", "<html>x</html>" } }, true, 0, "" },
        { "html 500 multipart", Worker::Multipart, 500, "<html>x</html>", Shape::Json,
          { { "responseString", "<html>x</html>" } }, true, 0, "" },
        // A refusal in plain words is told in them, a long text is no message.
        { "words 400 multipart", Worker::Multipart, 400, " 名字太长\n", Shape::Json,
          { { "responseString", " 名字太长\n" } }, true, 0, "名字太长" },
        { "words 403 json", Worker::Json, 403, "Forbidden", Shape::Json, { { "responseString", "Forbidden" } }, true, 0, "Forbidden" },
        { "long text 400", Worker::Multipart, 400, std::string(201, 'x'), Shape::Json,
          { { "responseString", std::string(201, 'x') } }, true, 0, "" },
        { "binary 502 multipart", Worker::Multipart, 502, binary, Shape::Bytes, nullptr, true, 0, "" },
        { "array 500", Worker::Json, 500, R"([{"errorCode":1}])", Shape::Json, { { { "errorCode", 1 } } }, true, 0, "" },
        { "redirect", Worker::Json, 302, "", Shape::Null, nullptr, true, 0, "" },
        { "too deep", Worker::Json, 200, std::string(300, '[') + std::string(300, ']'), Shape::Json,
          { { "responseString", std::string(300, '[') + std::string(300, ']') } }, false, 0, "" },
    };
    for (const ReplyCase& c : cases) {
        HttpUtil::ReplyOutcome outcome = HttpUtil::processReply(c.worker, c.status, c.body);

        switch (c.shape) {
        case Shape::Null:
            EXPECT_TRUE(outcome.result.isNull()) << c.name;
            break;
        case Shape::Json:
            EXPECT_EQ(outcome.result.json(), c.json) << c.name;
            break;
        case Shape::Bytes:
            // Rows with the Bytes shape must have a body, since it is dereferenced here.
            EXPECT_EQ(outcome.result.bytes(), *c.body) << c.name;
            break;
        }
        // Fails for a missing error as well as for an unexpected one, and ends the test at the
        // first such row.
        ASSERT_EQ(outcome.error != nullptr, c.reported) << c.name;
        if (outcome.error) {
            EXPECT_EQ(outcome.error->httpStatus, c.status) << c.name;
            EXPECT_EQ(outcome.error->serviceStatus, c.serviceStatus) << c.name;
            EXPECT_EQ(outcome.error->errorInfo, c.errorInfo) << c.name;
        }
    }
}

TEST(ReplyHandlingTest, NullRemovalKeepsNullsThatStandDirectlyInArrays)
{
    auto input = nlohmann::json::parse(R"({"a": null, "d": {"x": null, "n": 1}, "l": [null, {"only": null}]})");

    // Keys "a" and "x" go because their values are null. The null in the list stays, so the
    // elements keep their positions, and the object that loses its one key stays as an empty
    // object.
    EXPECT_EQ(JSONObjectByRemovingKeysWithNullValues(input), nlohmann::json::parse(R"({"d": {"n": 1}, "l": [null, {}]})"));
    EXPECT_EQ(JSONObjectByRemovingKeysWithNullValues(nullptr), nullptr);
}

TEST(ReplyHandlingTest, ServiceCodesAreReadLikeTheServiceWritesThem)
{
    // Text is read as leading blanks, a sign and digits up to the first other character, so "
    // -12abc" gives -12 and "abc" gives 0. Fractions are cut off, not rounded: 7000.9 gives 7000.
    // Values too large for 64 bits stop at INT64_MAX, and null or an array counts as 0.
    const std::pair<nlohmann::json, int64_t> cases[] {
        { 2013, 2013 },
        { "2013", 2013 },
        { " -12abc", -12 },
        { "abc", 0 },
        { 7000.9, 7000 },
        { true, 1 },
        { nullptr, 0 },
        { nlohmann::json::array(), 0 },
        { "99999999999999999999", INT64_MAX },
        { 1e300, INT64_MAX },
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(integerValue(value), expected) << value.dump();
}

TEST(ReplyHandlingTest, RequestsMayReportAnEmptyTextInsteadOfMoreInfo)
{
    HttpResult reply = HttpResult::fromJson({ { "errorCode", 2030 }, { "moreInfo", "bad phone" } });

    CMErrorPtr withInfo = CMError::errorWithReply(400, reply);
    // The option blanks the message only; the service code is still read from the reply.
    CMErrorPtr withoutInfo = CMError::errorWithReply(400, reply, CMErrorText::Empty);

    EXPECT_EQ(withInfo->errorInfo, "bad phone");
    EXPECT_EQ(withoutInfo->errorInfo, "");
    EXPECT_EQ(withoutInfo->serviceStatus, 2030);
}

TEST(ReplyHandlingTest, AddressEscapingNeverDecodes)
{
    // A percent sign followed by two hex digits is taken as already escaped and left alone, so
    // "%26" does not turn into a separator. Any other percent sign becomes "%25": "%zz" gives
    // "%25zz". Characters outside ASCII are escaped byte by byte in UTF-8, so "中" becomes three
    // escapes.
    const std::pair<std::string, std::string> cases[] {
        { "http://h:80/a/b?x=1&y=%26z", "http://h:80/a/b?x=1&y=%26z" },
        { "http://h/a?q=a b", "http://h/a?q=a%20b" },
        { "http://h/a?q=中", "http://h/a?q=%E4%B8%AD" },
        { "http://h/a?q=100%", "http://h/a?q=100%25" },
        { "http://h/a?q=%zz", "http://h/a?q=%25zz" },
        { "http://h/a?q=#x", "http://h/a?q=%23x" },
        { "http://h/a?q=\"<>{}|\\^`", "http://h/a?q=%22%3C%3E%7B%7D%7C%5C%5E%60" },
        { "http://h/a/:b?c=d/e:f@g+h", "http://h/a/:b?c=d/e:f@g+h" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(HttpUtil::escapeAddress(input), expected);
}

TEST(ReplyHandlingTest, ReqtimeIsSecondsFollowedByATailFrom100To998)
{
    std::set<std::string> tails;
    for (int i = 0; i < 3000; ++i) {
        long long before = static_cast<long long>(std::time(nullptr));
        std::string value = HttpUtil::reqtime();
        // The last three characters are the tail and the rest are the seconds: "1700000000345"
        // splits into 1700000000 and 345.
        long long seconds = std::stoll(value.substr(0, value.size() - 3));
        int tail = std::stoi(value.substr(value.size() - 3));
        ASSERT_GE(seconds, before);
        // The clock may move on to the next second between the two readings, so one second more is
        // allowed.
        ASSERT_LE(seconds, before + 1);
        ASSERT_GE(tail, 100);
        ASSERT_LE(tail, 998);
        tails.insert(value.substr(value.size() - 3));
    }
    // The range allows 899 different tails. A tail that was constant or changed only with the
    // second would yield far too few over 3000 quick calls.
    EXPECT_GT(tails.size(), 100u) << "the tail is drawn anew for every request";
}

TEST(ReplyHandlingTest, BoundaryIsTheFixedOneUnlessAPartHoldsIt)
{
    EXPECT_EQ(HttpUtil::multipartBoundary({ { "a", "b" } }), "asdfaksjasdf");
    EXPECT_EQ(HttpUtil::multipartBoundary({}), "asdfaksjasdf");
    // The fixed boundary appears once in a part's content and once in a part's name. In either
    // place a receiver could take it for the end of the part, so another boundary has to be
    // chosen. The checks ask only that the new one is absent from all names and contents, not what
    // it looks like.
    for (const MultipartParts& parts : { MultipartParts { { "a", "xxasdfaksjasdfxx" } },
                                         MultipartParts { { "asdfaksjasdf", "b" } } }) {
        std::string boundary = HttpUtil::multipartBoundary(parts);
        for (const auto& [name, content] : parts) {
            EXPECT_EQ(name.find(boundary), std::string::npos);
            EXPECT_EQ(content.find(boundary), std::string::npos);
        }
    }
}

}
}
