// Arbitrary JSON into every generated model and through the call frame's
// reply kinds and request building. Nothing may crash, hang or leak; a
// model's dictionary form must read back to the same dictionary; a built
// address must carry its path and query values encoded, with the session key
// last.
#include "restapi/call_frame.h"
#include "restapi/model_mapping.h"
#include "restapi/models.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using Mapper = void (*)(const nlohmann::json&);

template <class T>
void mapModel(const nlohmann::json& value)
{
    (void)sprout::modelsFromJson<T>(value);
    std::shared_ptr<T> model = sprout::modelFromJson<T>(value);
    if (!model)
        return;
    nlohmann::json dictionary = sprout::modelToJson(*model);
    std::shared_ptr<T> again = sprout::modelFromJson<T>(dictionary);
    if (!again || sprout::modelToJson(*again) != dictionary)
        std::abort();
}

#define SPROUT_FUZZ_MAPPER(name) &mapModel<sprout::name>,
constexpr Mapper kMappers[] = { SPROUT_EACH_GEN_MODEL(SPROUT_FUZZ_MAPPER) };
constexpr std::size_t kMapperCount = sizeof kMappers / sizeof kMappers[0];

bool isAddressByte(unsigned char c)
{
    return c > 0x20 && c < 0x7F && c != '#' && c != ' ';
}

void buildRequest(std::string_view text)
{
    // The text splits into a placeholder value, a query value and a key.
    size_t first = text.size() / 3;
    size_t second = 2 * text.size() / 3;
    sprout::RestCall call;
    call.pathTemplate = "/v1/item/{itemId}/detail";
    call.placeholders = { { "itemId", std::string(text.substr(0, first)) } };
    call.query = { { "name", std::string(text.substr(first, second - first)) } };
    std::string key(text.substr(second));
    sprout::RestRequest request = sprout::buildRestRequest(call, "api.example:80", key);
    for (unsigned char c : request.url) {
        if (!isAddressByte(c))
            std::abort();
    }
    if (request.url.rfind("http://api.example:80/api/rest/v1/item/", 0) != 0)
        std::abort();
    // Nothing from the values may add a parameter or a path step.
    if (std::count(request.url.begin(), request.url.end(), '?') != 1 || std::count(request.url.begin(), request.url.end(), '&') != 1)
        std::abort();
    if (request.url.find("&sessionKey=") == std::string::npos)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    buildRequest(rest);
    nlohmann::json value = nlohmann::json::parse(rest, nullptr, false);
    if (value.is_discarded())
        return 0;
    kMappers[data[0] % kMapperCount](value);

    sprout::RestReply reply { 200, value, false };
    (void)sprout::replyText(reply);
    (void)sprout::replyInt(reply);
    nlohmann::json dictionary = sprout::replyDictionary(reply);
    if (!dictionary.is_null() && !dictionary.is_object())
        std::abort();
    return 0;
}
