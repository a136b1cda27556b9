// The address builder: where "?" and "&" go, what is encoded once and what
// stands as written, and where the session key lands.
#include "service/service_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sprout {
namespace {

// A built address beside the text it must equal. Because the field is a std::string, each
// ServiceAddress chain is converted while the table is being filled, and the loop only compares
// finished text.
struct AddressCase {
    const char* name;
    std::string built;
    const char* expected;
};

// Callers pass raw text: in "a b/c%20?&" the "%" itself becomes "%25", so text that was already
// encoded would come out encoded twice. An id list keeps its commas only while it holds nothing
// but ids; in "1,2&x=3" the commas are encoded along with the rest. The separator depends on what
// is there already: "?" when there is no query, nothing after a trailing "?" or "&", otherwise
// "&".
TEST(ServiceAddressTest, BuildsEachKindOfValueOnce)
{
    // There is no "?" in this base, so the first parameter has to bring it. Its own ":" and "/"
    // must come through unencoded.
    const std::string base = "http://h:80/api/rest/v3";
    const std::vector<AddressCase> cases {
        { "fixed path as written", ServiceAddress(base).path("/school/class/list"), "http://h:80/api/rest/v3/school/class/list" },
        { "ids as digits, negative too", ServiceAddress(base).path("/a").id(int64_t { 31 }).id(-2).path("/b"),
          "http://h:80/api/rest/v3/a/31/-2/b" },
        { "a text segment encoded once", ServiceAddress(base).segment("a b/c%20?&"),
          "http://h:80/api/rest/v3/a%20b%2Fc%2520%3F%26" },
        { "non-ASCII segment", ServiceAddress(base).segment("同意"), "http://h:80/api/rest/v3/%E5%90%8C%E6%84%8F" },
        { "first parameter after ?, later after &",
          ServiceAddress(base).query("a", "1").query("b", int32_t { 2 }).query("c", size_t { 3 }),
          "http://h:80/api/rest/v3?a=1&b=2&c=3" },
        { "a query value with delimiters", ServiceAddress(base).query("keyword", "x=1&offset=9#+"),
          "http://h:80/api/rest/v3?keyword=x%3D1%26offset%3D9%23%2B" },
        { "an empty value keeps its name", ServiceAddress(base).query("title", ""), "http://h:80/api/rest/v3?title=" },
        { "an id list keeps its commas", ServiceAddress(base).idListQuery("childRecordIds", "5001,5002"),
          "http://h:80/api/rest/v3?childRecordIds=5001,5002" },
        { "anything else in an id list is encoded", ServiceAddress(base).idListQuery("ids", "1,2&x=3"),
          "http://h:80/api/rest/v3?ids=1%2C2%26x%3D3" },
        { "booleans as the service spells them", ServiceAddress(base).flag("isDesc", true).flag("isSender", false),
          "http://h:80/api/rest/v3?isDesc=true&isSender=false" },
        { "a fixed query stands as written", ServiceAddress(base).path("/list").fixedQuery("type=CLASS_NOTICE").query("n", 1),
          "http://h:80/api/rest/v3/list?type=CLASS_NOTICE&n=1" },
        { "an empty fixed query adds nothing", ServiceAddress(base).fixedQuery("").query("n", 1), "http://h:80/api/rest/v3?n=1" },
        { "a base already ending in ? takes no separator", ServiceAddress("http://w/pay.shtml?").query("a", "1"),
          "http://w/pay.shtml?a=1" },
        { "a base ending in & takes none either", ServiceAddress("http://w/pay.shtml?x=1&").query("a", "1"),
          "http://w/pay.shtml?x=1&a=1" },
        { "an empty query the endpoint expects", ServiceAddress(base).path("/class?&").withSessionKey("k"),
          "http://h:80/api/rest/v3/class?&sessionKey=k" },
        { "a path ending in / before the query", ServiceAddress(base).path("/user").id(31).path("/").withSessionKey("k"),
          "http://h:80/api/rest/v3/user/31/?sessionKey=k" },
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.name;
}

// The key lands at the point in the chain where withSessionKey() is called, so the order of calls
// decides the order on the wire. A key of "a&sessionKey=b" comes out as "a%26sessionKey%3Db",
// still one value and not a second key. An empty key leaves "sessionKey=" in place rather than
// dropping the parameter.
TEST(ServiceAddressTest, PlacesTheSessionKeyWhereItIsAskedForAndEncodesIt)
{
    const std::string base = "http://h:80/v1";
    const std::vector<AddressCase> cases {
        { "the only parameter", ServiceAddress(base).path("/x").withSessionKey("K+y/1= 子"),
          "http://h:80/v1/x?sessionKey=K%2By%2F1%3D%20%E5%AD%90" },
        { "last", ServiceAddress(base).query("minDataId", 5).withSessionKey("k"), "http://h:80/v1?minDataId=5&sessionKey=k" },
        { "first, before other parameters", ServiceAddress(base).withSessionKey("k").query("type", 2),
          "http://h:80/v1?sessionKey=k&type=2" },
        { "an empty key still names the parameter", ServiceAddress(base).withSessionKey(""), "http://h:80/v1?sessionKey=" },
        { "a key that looks like a query", ServiceAddress(base).withSessionKey("a&sessionKey=b"),
          "http://h:80/v1?sessionKey=a%26sessionKey%3Db" },
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.name;
}

// Without an argument the key comes from the signed-in account. This test signs nobody out itself,
// so it depends on other tests in the same process clearing the account they set.
TEST(ServiceAddressTest, WithoutASignedInAccountTheKeyIsEmpty)
{
    // The conversion is spelled out because EXPECT_EQ takes its arguments as they are and would
    // otherwise be handed the ServiceAddress, not its text.
    EXPECT_EQ(std::string(ServiceAddress("http://h/v1").withSessionKey()), "http://h/v1?sessionKey=");
}

}
}
