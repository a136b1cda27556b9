/*
 * Checks that only JSON objects and arrays are accepted as containers, and that URL escapes
 * survive a round trip.
 */
#include "platform/foundation/json_util.h"
#include "platform/foundation/url.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sprout::platform;
using nlohmann::json;

TEST(JsonUtil, OnlyObjectsAndArraysCountAsJson)
{
    EXPECT_TRUE(parseJsonContainer(R"({"a":1})"));
    EXPECT_TRUE(parseJsonContainer("[1,2]"));
    for (const char* text : { "ok", "42", "\"quoted\"", "true", "null", "", "{broken" })
        EXPECT_FALSE(parseJsonContainer(text)) << text;
}

TEST(Url, EncodesReservedAndMultibyteCharactersOnce)
{
    EXPECT_EQ(urlEncode("a&b=c#d e"), "a%26b%3Dc%23d%20e");
    // Each UTF-8 byte gets its own escape: two characters of three bytes become six.
    EXPECT_EQ(urlEncode("绘本"), "%E7%BB%98%E6%9C%AC");
    EXPECT_EQ(urlEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(urlDecode(urlEncode("x&y=绘本%")), "x&y=绘本%");
    // A percent sign without two hex digits stays as written.
    EXPECT_EQ(urlDecode("100%"), "100%");
    EXPECT_EQ(urlDecode("%zz%4"), "%zz%4");
}
