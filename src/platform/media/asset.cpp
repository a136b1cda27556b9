/*
 * Gives ranged access to a picture or video file on disk. The constructor settles the orientation
 * once, while size and getBytes go to the file at each call, so no descriptor stays open between
 * reads.
 */
#include "platform/media/asset.h"

#include "platform/media/image_codec.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace sprout::platform {

FileAssetRepresentation::FileAssetRepresentation(std::filesystem::path path, std::optional<ImageOrientation> orientation)
    : m_path(std::move(path))
{
    if (orientation) {
        // A given orientation spares reading the file; if the file's own cannot be read, the
        // default Up remains.
        m_orientation = *orientation;
    } else if (auto info = readImageInfoFromFile(m_path)) {
        m_orientation = info.value().orientation;
    }
}

std::int64_t FileAssetRepresentation::size() const
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(m_path, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

std::size_t FileAssetRepresentation::getBytes(std::uint8_t* buffer, std::int64_t fromOffset, std::size_t length,
                                              std::string* error) const
{
    if (fromOffset < 0 || length == 0 || !buffer)
        return 0;
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = std::string("cannot open ") + m_path.string() + ": " + std::strerror(errno);
        return 0;
    }
    std::size_t copied = 0;
    while (copied < length) {
        // One read may return less than asked, so the loop goes on until the buffer is full or the
        // file ends.
        const ssize_t got = ::pread(fd, buffer + copied, length - copied, static_cast<off_t>(fromOffset + copied));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (error)
                *error = std::string("cannot read ") + m_path.string() + ": " + std::strerror(errno);
            // Bytes already copied are not counted, so a failed read returns 0 along with its
            // reason.
            copied = 0;
            break;
        }
        if (got == 0)
            break;
        copied += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return copied;
}

}
