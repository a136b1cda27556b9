/*
 * Carries the prompt's history between readline's in-memory list and a file. Loading leaves the
 * parsing to readline, while saving joins the entries into one text and replaces the file in one
 * go. Both turn a symbolic link away first, and on failure return false with a one-line reason.
 */
#include "terminal/history_file.h"

#include "platform/foundation/paths.h"

#include <readline/history.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace sprout {

namespace {

bool isLink(const std::filesystem::path& path, std::string& why)
{
    std::error_code ec;
    // A failed status check also yields false here, so a missing file goes on to the read or
    // write.
    if (!std::filesystem::is_symlink(path, ec))
        return false;
    why = path.string() + " is a symbolic link: the history is neither read from it nor written to it";
    return true;
}

}

bool loadHistory(const std::filesystem::path& path, std::string& why)
{
    if (isLink(path, why))
        return false;
    const int failed = ::read_history(path.c_str());
    // read_history() returns 0 or an errno value.
    if (failed == 0 || failed == ENOENT)
        return true;
    why = "cannot read " + path.string() + ": " + std::strerror(failed);
    return false;
}

bool saveHistory(const std::filesystem::path& path, std::string& why)
{
    if (isLink(path, why))
        return false;
    // readline's own writer follows a link and gives what it points to the
    // history's mode; the file is written here instead, replaced whole.
    std::string text;
    // The list is null when there is no history; the file is then written empty.
    if (HIST_ENTRY** entries = ::history_list()) {
        for (HIST_ENTRY** entry = entries; *entry; ++entry) {
            text += (*entry)->line;
            text += '\n';
        }
    }
    if (platform::writeFileAtomically(path, text))
        return true;
    why = "cannot write " + path.string();
    return false;
}

}
