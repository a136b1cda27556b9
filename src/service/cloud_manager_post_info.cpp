/*
 * Sends one blocking request per call and reduces the reply to plain text. The four senders differ
 * in verb and body form but share one path: an HttpUtil call with no extra headers fills status,
 * then replyText turns status and reply into the result. The two data senders first wrap their
 * bytes through rawBodyOrNull, while the multipart senders pass their parts on unchanged.
 */
#include "service/cloud_manager_post_info.h"

#include "service/http_result.h"
#include "service/request_helpers.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

namespace sprout {
namespace {

std::optional<std::string> replyText(const HttpResult& result, int32_t status)
{
    // Callers start status at 0, so a request that never sets it also ends here.
    if (status < 200 || status > 299)
        return std::nullopt;
    if (result.isJson()) {
        const nlohmann::json& value = result.json();
        if (value.is_string())
            return value.get<std::string>();
        // A bare 42 comes back as "42" and true as "true"; objects, arrays and null go on to
        // responseString().
        if (value.is_number() || value.is_boolean())
            return value.dump();
    }
    // A body that was neither JSON nor text has no text to hand back.
    return result.responseString();
}

nlohmann::json rawBodyOrNull(const std::optional<std::string>& data)
{
    // An empty string still goes through rawBody; just nullopt becomes JSON null.
    if (!data)
        return nullptr;
    return sprout::rawBody(*data);
}

}

std::optional<std::string> CloudManagerPostInfo::putData(const std::optional<std::string>& data, const std::string& toUrl)
{
    int32_t status = 0;
    HttpResult result = HttpUtil::httpPut(toUrl, {}, rawBodyOrNull(data), &status);
    return replyText(result, status);
}

std::optional<std::string> CloudManagerPostInfo::postData(const std::optional<std::string>& data, const std::string& toUrl)
{
    int32_t status = 0;
    HttpResult result = HttpUtil::httpPost(toUrl, {}, rawBodyOrNull(data), &status);
    return replyText(result, status);
}

std::optional<std::string> CloudManagerPostInfo::putMultipart(const MultipartParts& parts, const std::string& toUrl)
{
    int32_t status = 0;
    HttpResult result = HttpUtil::httpPutMultipart(toUrl, {}, parts, &status);
    return replyText(result, status);
}

std::optional<std::string> CloudManagerPostInfo::postMultipart(const MultipartParts& parts, const std::string& toUrl)
{
    int32_t status = 0;
    HttpResult result = HttpUtil::httpPostMultipart(toUrl, {}, parts, &status);
    return replyText(result, status);
}

}
