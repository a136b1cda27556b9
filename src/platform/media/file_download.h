#pragma once

#include "platform/foundation/ns_error.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout::platform {

// Downloads one address (http or https) to a file with libcurl, off the
// main thread. The bytes go to "<file>.download" beside the file and are
// renamed onto it only when the whole response arrived with a success
// status, so a failed or cancelled download leaves no partial file where
// the finished one belongs. Progress and completion come on the main queue;
// progress at most once per whole percent (or per 64 KB when the length is
// unknown) and once at the end; the completion exactly once, also after
// cancel() and after the exit cancelled every transfer
// (CurlHandlePool::cancelEveryTransfer), both of which remove the partial
// file. A download is capped in size (the setting "maxDownloadBytes") and
// in time (the setting "downloadTimeoutSeconds"); its folders and file are
// made readable by the owner only, as the data home is, and a link in the
// partial file's place is refused rather than written through.
class FileDownload : public std::enable_shared_from_this<FileDownload> {
public:
    // Bytes received so far, and the expected total (-1 when unknown).
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;
    // Null error on success.
    using Completion = std::function<void(const std::optional<NSError>& error)>;

    static constexpr const char* kMaxDownloadBytesKey = "maxDownloadBytes";
    static constexpr std::int64_t kDefaultMaxDownloadBytes = 512LL * 1024 * 1024;
    static constexpr const char* kDownloadTimeoutKey = "downloadTimeoutSeconds";
    static constexpr std::int64_t kDefaultDownloadTimeoutSeconds = 600;

    static std::shared_ptr<FileDownload> make(std::string url, std::filesystem::path destination);

    FileDownload(std::string url, std::filesystem::path destination);
    FileDownload(const FileDownload&) = delete;
    FileDownload& operator=(const FileDownload&) = delete;

    Progress onProgress;

    // Starts once; false when already started.
    bool start(Completion completion);
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    const std::filesystem::path& destination() const { return m_destination; }

private:
    std::optional<NSError> run(const std::shared_ptr<FileDownload>& self);

    const std::string m_url;
    const std::filesystem::path m_destination;
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_started { false };
};

}
