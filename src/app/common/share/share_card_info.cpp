/*
 * Turns share cards into JSON text and back, maps kind numbers to action names and labels, and
 * decides what a tapped card opens. A sender looks up the action name and writes the card with
 * shareCardText(); a reader parses it with shareCardFromText() and passes the result to
 * shareCardTarget(). A property that is not set stays unset in both directions, so a missing key
 * is never confused with an empty text.
 */
#include "app/common/share/share_card_info.h"

#include "platform/foundation/json_util.h"
#include "platform/foundation/log.h"
#include "platform/foundation/utf8.h"
#include "platform/ui/text_range.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace sprout {

namespace {

// Ties a kind number to its action name and label. The numbers have to agree with ShareCardKind,
// and a kind that opens its own screen also needs an entry in shareCardTarget().
struct ShareCardKindRow {
    std::int64_t kind;
    const char* action;
    const char* title;
};

// Kind 7 has no label: its card shows the default link picture instead.
constexpr std::array<ShareCardKindRow, 8> kShareCardKindRows { {
    { 1, "babyShow", "成长记" },
    { 2, "topicPost", "话题" },
    { 3, "classPicture", "相册" },
    { 4, "classAnnouncements", "公告" },
    { 5, "parentTask", "课程表" },
    { 6, "kinderArchive", "园区档案" },
    { 7, kShareActionOther, "" },
    { 8, "pictureBook", "绘本" },
} };

std::optional<std::string> shareCardString(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    // A value of another type, such as the number 12, counts as missing; get<std::string>() would
    // throw on it.
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

bool shareCardIsWebAddress(std::string_view address)
{
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (address.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i])
                return false;
        return true;
    };
    return startsWithNoCase("http://") || startsWithNoCase("https://");
}

}

std::string getShareActionString(std::int64_t kind)
{
    for (const auto& row : kShareCardKindRows)
        if (row.kind == kind)
            return row.action;
    return "";
}

std::string getShareActionTitle(std::string_view action)
{
    for (const auto& row : kShareCardKindRows)
        if (action == row.action)
            return row.title;
    return "";
}

std::string shareCardText(const ShareCardInfo& card)
{
    nlohmann::json object = nlohmann::json::object();
    auto put = [&](nlohmann::json& into, const char* key, const std::optional<std::string>& value) {
        if (value)
            into[key] = *value;
    };
    put(object, "title", card.title);
    put(object, "content", card.content);
    put(object, "imageUrl", card.imageUrl);
    put(object, "shareUrl", card.shareUrl);
    // A native call with neither field set is still written, as an empty object, and reads back as
    // a call with both fields unset rather than as no call.
    if (card.shareNativeCall) {
        nlohmann::json call = nlohmann::json::object();
        put(call, "aciton", card.shareNativeCall->aciton);
        put(call, "content", card.shareNativeCall->content);
        object["shareNativeCall"] = std::move(call);
    }
    return platform::prettyJson(object);
}

ShareCardInfoPtr shareCardFromText(std::string_view text)
{
    auto parsed = platform::parseJsonContainer(text);
    if (!parsed || !parsed->is_object())
        return nullptr;
    auto card = std::make_shared<ShareCardInfo>();
    card->title = shareCardString(*parsed, "title");
    card->content = shareCardString(*parsed, "content");
    card->imageUrl = shareCardString(*parsed, "imageUrl");
    card->shareUrl = shareCardString(*parsed, "shareUrl");
    // A native call that is not an object is skipped, and the rest of the card is still read.
    if (auto it = parsed->find("shareNativeCall"); it != parsed->end() && it->is_object()) {
        card->shareNativeCall = std::make_shared<ShareNativeCall>();
        card->shareNativeCall->aciton = shareCardString(*it, "aciton");
        card->shareNativeCall->content = shareCardString(*it, "content");
    }
    return card;
}

std::int64_t shareCardContentId(const ShareCardInfo& card)
{
    if (!card.shareNativeCall || !card.shareNativeCall->content)
        return 0;
    std::string_view text = *card.shareNativeCall->content;
    // std::from_chars() accepts neither leading whitespace nor a plus sign, so both are removed
    // first: " +42" reads as 42.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    (void)end;
    // Where the digits stop is ignored, so "42abc" gives 42. No digits and a number too large for
    // 64 bits are both errors and give 0.
    return error == std::errc() ? id : 0;
}

ShareCardTarget shareCardTarget(const ShareCardInfo& card)
{
    using Kind = ShareCardTarget::Kind;
    const std::string action = card.shareNativeCall ? card.shareNativeCall->aciton.value_or("") : "";
    static const std::array<std::pair<const char*, Kind>, 6> kNative { {
        { "topicPost", Kind::TopicPost },
        { "babyShow", Kind::BabyShow },
        { "classPicture", Kind::ClassPicture },
        { "classAnnouncements", Kind::ClassAnnouncements },
        { "kinderArchive", Kind::KinderArchive },
        { "pictureBook", Kind::PictureBook },
    } };
    // Returns before the address is looked at, so such a card opens nothing even when it has a
    // shareUrl.
    if (action == "parentTask")
        return {};
    // A known action wins over the shareUrl, and its target is returned even when the id reads as
    // 0. Other names, "otherAction" among them, fall through to the web address.
    for (const auto& [name, kind] : kNative)
        if (action == name)
            return { kind, shareCardContentId(card), {} };
    const std::string address = card.shareUrl.value_or("");
    if (address.empty())
        return {};
    // A card comes from another user: only a web address opens, never a
    // scheme that would reach another application.
    if (!shareCardIsWebAddress(address)) {
        platform::logLine("share card: not opening an address that is not http(s)");
        return {};
    }
    return { Kind::WebPage, 0, address };
}

std::string cutToUtf16Units(std::string_view text, std::size_t limit)
{
    return platform::prefixWithinUtf16Units(text, limit);
}

}
