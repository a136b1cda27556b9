// Which server addresses the terminal takes.
#include "terminal/server_address.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

TEST(ServerAddressTest, OnlyHttpAddressesWithAHostAndAValidPortAreTaken)
{
    struct Case {
        const char* url;
        bool valid;
        const char* host;
        int port;
    };
    const Case cases[] = {
        { "http://api.example.org", true, "api.example.org", 80 },
        { "http://127.0.0.1:8080/", true, "127.0.0.1", 8080 },
        { "http://school.test:81/api/rest", true, "school.test", 81 },
        { "https://api.example.org", false, "", 0 },
        { "api.example.org", false, "", 0 },
        { "http://", false, "", 0 },
        { "http://host:0", false, "", 0 },
        { "http://host:65536", false, "", 0 },
        { "http://host:80x", false, "", 0 },
        { "http://user@host", false, "", 0 },
    };
    for (const auto& c : cases) {
        std::string error;
        auto address = parseServerAddress(c.url, &error);
        ASSERT_EQ(address.has_value(), c.valid) << c.url << " " << error;
        if (address) {
            EXPECT_EQ(address->host, c.host) << c.url;
            EXPECT_EQ(address->port, c.port) << c.url;
        } else {
            EXPECT_FALSE(error.empty()) << c.url;
        }
    }
}

}
}
