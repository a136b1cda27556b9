#pragma once

#include "service/transport_failure.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

class HttpResult;

// Which text a request puts into the error it reports.
enum class CMErrorText {
    MoreInfo,  // the reply's "moreInfo"
    Empty,     // an empty text
};

// The error value of the service layer: a failed request.
class CMError {
public:
    int64_t httpStatus { 0 };     // 0 when no reply arrived
    int64_t serviceStatus { 0 };  // the reply's "errorCode"; 0 when it had none
    std::string errorInfo;        // the reply's "moreInfo", or empty
    // Why no reply arrived, when httpStatus is 0 because of the transport.
    TransportFailure transport { TransportFailure::None };
    // The session key the failed request carried ("" for none); unset for
    // an error no request made. A refusal ends only the session it names.
    std::optional<std::string> sessionKey;

    static std::shared_ptr<CMError> errorWithHttpStatus(int64_t httpStatus, int64_t serviceStatus,
                                                        std::string_view errorInfo);
    // The error of a failed reply: its status, its "errorCode" read as an
    // integer and, when asked for, its "moreInfo" text. A reply that is not a
    // dictionary, or lacks the entries, gives service status 0 and no text.
    static std::shared_ptr<CMError> errorWithReply(int64_t httpStatus, const HttpResult& reply,
                                                   CMErrorText text = CMErrorText::MoreInfo);
};

using CMErrorPtr = std::shared_ptr<CMError>;

}
