#pragma once

// Which addresses an album's video and cover are fetched from. They come
// from the server, so a value is taken only as a server path (put behind
// the file host) or a full http(s) address on the configured file or image
// host; a "file:" address only when it is one the recorder just wrote
// (the editors hand those over themselves, never from a server value).

#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// The file host's address of a server value; nullopt for anything else
// (another host, another scheme, "file:", blanks or control characters).
std::optional<std::string> albumServerFileAddress(std::string_view value);
// True for a "file:" address of a local file the recorder wrote.
bool albumIsLocalFile(std::string_view address);
// The local path of a "file:" address ("file://" + absolute path).
std::optional<std::string> albumLocalPath(std::string_view address);

}
