/*
 * Builds the shared error value for a failed request, from ready-made parts or from the reply,
 * where the second way ends in the first. Transport failure and session key keep their defaults
 * here, for the caller to fill in.
 */
#include "service/cm_error.h"
#include "service/http_result.h"

namespace sprout {

std::shared_ptr<CMError> CMError::errorWithHttpStatus(int64_t httpStatus, int64_t serviceStatus,
                                                      std::string_view errorInfo)
{
    auto error = std::make_shared<CMError>();
    error->httpStatus = httpStatus;
    error->serviceStatus = serviceStatus;
    error->errorInfo = std::string(errorInfo);
    return error;
}

std::shared_ptr<CMError> CMError::errorWithReply(int64_t httpStatus, const HttpResult& reply, CMErrorText text)
{
    int64_t serviceStatus = 0;
    std::string info;
    if (reply.isDictionary()) {
        const nlohmann::json& dictionary = reply.json();
        if (auto it = dictionary.find("errorCode"); it != dictionary.end())
            serviceStatus = integerValue(*it);
        // A numeric moreInfo is kept as its JSON text, so 42 becomes "42"; other types leave the
        // text empty.
        if (auto it = dictionary.find("moreInfo"); text == CMErrorText::MoreInfo && it != dictionary.end()) {
            if (it->is_string())
                info = it->get<std::string>();
            else if (it->is_number())
                info = it->dump();
        }
    }
    return errorWithHttpStatus(httpStatus, serviceStatus, info);
}

}
