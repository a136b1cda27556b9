// Reply handling on arbitrary status and body bytes: parsing, null removal,
// the text and raw-bytes shapes and the error extraction must never crash,
// hang or leak, and must keep their promises.
#include "service/cm_error.h"
#include "service/cm_error_presentation.h"
#include "service/http_util.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Counts only a null held as an object member: {"a":null} and [{"a":null}] give true, while a bare
// null and [null] give false, because array elements are searched but not tested themselves.
bool holdsNullEntry(const nlohmann::json& value)
{
    if (value.is_object()) {
        for (const auto& item : value.items()) {
            if (item.value().is_null() || holdsNullEntry(item.value()))
                return true;
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            if (holdsNullEntry(element))
                return true;
        }
    }
    return false;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sprout;
    if (size < 3)
        return 0;
    // Low byte first, then folded into 0 to 699: bytes 0xCC 0x00 give 204, and 0xBC 0x02 (700)
    // wraps to 0.
    auto status = static_cast<int32_t>((data[0] | data[1] << 8) % 700);
    auto worker = (data[2] & 1) ? HttpUtil::Worker::Multipart : HttpUtil::Worker::Json;
    // Bit 1 of the third byte means no body at all, which is kept apart from the empty body that a
    // three-byte input with the bit clear gives.
    std::optional<std::string> body;
    if (!(data[2] & 2))
        body = std::string(reinterpret_cast<const char*>(data + 3), size - 3);

    HttpUtil::ReplyOutcome outcome = HttpUtil::processReply(worker, status, body);

    if (status == 204 && !outcome.result.isDictionary())
        std::abort();
    if (outcome.result.isJson() && holdsNullEntry(outcome.result.json()))
        std::abort();
    // `!body` is tested first, so an absent body is never dereferenced; a bytes result without a
    // body aborts too.
    if (outcome.result.isBytes() && (!body || outcome.result.bytes() != *body))
        std::abort();
    bool success = status >= 200 && status <= 299;
    if (success && outcome.error)
        std::abort();
    if (outcome.error) {
        if (outcome.error->httpStatus != status)
            std::abort();
        (void)CMErrorPresentation::forError(*outcome.error);
    }
    (void)outcome.result.responseString();
    (void)CMError::errorWithReply(status, outcome.result, CMErrorText::Empty);
    return 0;
}
