#pragma once

// The texts that fill the class chat's page to its size for the tests and
// benchmarks of large replies: each 500 characters (the most a chat text
// takes) of three bytes, numbered so that none is taken for a resend.
// Header-only.

#include <string>

namespace sprout {

inline std::string longChatText(int number)
{
    std::string text = std::to_string(number) + " ";
    for (size_t characters = text.size(); characters < 500; ++characters)
        text += "\xE5\xAD\x97";
    return text;
}

}
