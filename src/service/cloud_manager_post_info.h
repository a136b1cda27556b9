#pragma once

// The raw upload side of the service facade: four helpers that send bytes
// or named parts to a complete address and hand back the reply as text.
// The picture uploads of every facade area are built on them.
// CloudManager inherits these; call them on CloudManager::sharedInstance().
//
// Each helper blocks its thread for one request (never call it on the main
// queue), builds no address and touches no store. The result is the reply
// text for a status from 200 to 299: a bare number or text as written, else
// the body of a reply that was not a JSON object or array; nullopt for any
// other status, no reply, or a JSON reply without a text.

#include "service/http_util.h"

#include <optional>
#include <string>

namespace sprout {

class CloudManagerPostInfo {
public:
    CloudManagerPostInfo(const CloudManagerPostInfo&) = delete;
    CloudManagerPostInfo& operator=(const CloudManagerPostInfo&) = delete;

    // data is the raw body; nullopt sends none.
    std::optional<std::string> putData(const std::optional<std::string>& data, const std::string& toUrl);
    std::optional<std::string> postData(const std::optional<std::string>& data, const std::string& toUrl);
    std::optional<std::string> putMultipart(const MultipartParts& parts, const std::string& toUrl);
    std::optional<std::string> postMultipart(const MultipartParts& parts, const std::string& toUrl);

protected:
    CloudManagerPostInfo() = default;
    ~CloudManagerPostInfo() = default;
};

// How often one picture of an upload sequence is tried before the sequence
// ends with failure.
inline constexpr int kPictureUploadAttempts = 3;

// Sends one picture of an upload sequence: beforeAttempt runs before every
// attempt (the sequences report progress there), attempt sends it and says
// whether the server accepted it. Tries again after a failure until
// kPictureUploadAttempts attempts are used; true when one succeeded.
template <typename BeforeAttempt, typename Attempt>
bool uploadPictureWithRetries(BeforeAttempt&& beforeAttempt, Attempt&& attempt)
{
    for (int tried = 0; tried < kPictureUploadAttempts; ++tried) {
        beforeAttempt();
        if (attempt())
            return true;
    }
    return false;
}

}
