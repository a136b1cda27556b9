#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace sprout {

// A back end named by the "serverURL" setting or --server: "http://host[:port]".
struct ServerAddress {
    std::string host;
    int port { 80 };
};

// Parses the address; nullopt, with the reason in `error`, when it is not
// an http address with a host and a port from 1 to 65535.
std::optional<ServerAddress> parseServerAddress(const std::string& url, std::string* error);

// Opens and closes a TCP connection to the server within the time-out, so a
// wrong address is reported at start instead of as a hang later. False, with
// the reason in `error`, when it cannot be reached.
bool probeServer(const ServerAddress& address, std::chrono::milliseconds timeout, std::string* error);

// Points every host setting (API, web) and its port at the server.
void useServerAddress(const ServerAddress& address);

}
