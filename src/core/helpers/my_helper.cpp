/*
 * Builds the addresses of images, files and web pages, tests texts for emoji and mobile numbers,
 * and keeps a server address in the user defaults. An image address grows in steps: host, path and
 * "@!", then a scale rule's name, then a width bucket taken from the main screen. The hosts are
 * looked up in the settings on each call rather than kept here. Builders that take a path or key
 * answer none for an empty one, so callers must check before use.
 */
#include "core/helpers/my_helper.h"

#include "core/app_config.h"
#include "core/model/account_info.h"
#include "core/store/db_manager.h"
#include "platform/foundation/format.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/screen.h"

#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>

namespace sprout {

namespace {

constexpr const char* kServerAddressKey = "kServerAddress";

std::string imageHostBase()
{
    return platform::Settings::shared().value("imageHostBase", "http://img.corvil.com");
}

std::string fileHostBase()
{
    return platform::Settings::shared().value("fileHostBase", "http://file.corvil.com");
}

// The position is the rule number callers pass, so the order must not change. Each name ends in a
// dash because the width follows it directly.
constexpr std::array<const char*, 8> kScaleRules = {
    "scale-width-match-height-wrap-",
    "scale-16x9-",
    "scale-square-half-",
    "scale-square-quarter-",
    "scale-square-six-",
    "scale-square-three-",
    "scale-width-quarter-height-wrap-",
    "scale-9x16-half-",
};

// Addresses that already name their server. "https:" counts too: putting a
// host in front of it would only make a broken address.
bool isFullAddress(std::string_view address)
{
    return address.starts_with("file:") || address.starts_with("http:") || address.starts_with("https:");
}

// The base must already end in "@!". The precision in "%.*s" is needed because a string_view need
// not end in a null byte. A rule outside 0..7 contributes no name, leaving only the width after
// "@!".
std::string sizedAddress(std::string_view base, std::int32_t rule)
{
    return platform::stringWithFormat("%.*s%s%d", int(base.size()), base.data(),
        MyHelper::getImageScaleRuleName(rule).c_str(), MyHelper::getDeviceResolution());
}

// start and length count UTF-16 units, and the range must hold at least one unit.
bool isEmojiSequence(const icu::UnicodeString& text, int32_t start, int32_t length)
{
    char16_t first = text.charAt(start);
    if (length >= 2) {
        char16_t second = text.charAt(start + 1);
        if (first >= 0xD800 && first <= 0xDBFF) {
            // Joins a surrogate pair into its code point: D83D DE00 gives 0x3D * 0x400 + 0x200 +
            // 0x10000 = 0x1F600, which lies in the range.
            std::int32_t codePoint = (first - 0xD800) * 0x400 + (second - 0xDC00) + 0x10000;
            return codePoint >= 0x1D000 && codePoint <= 0x1F77F;
        }
        // U+20E3 is the combining keycap, so a digit directly followed by it counts; other pairs
        // that do not start with a high surrogate do not.
        return second == 0x20E3;
    }
    // The first range also covers arrows and mathematical operators, so "→" (U+2192) answers true.
    return (first >= 0x2100 && first <= 0x27FF) || (first >= 0x2B05 && first <= 0x2B07)
        || (first >= 0x2934 && first <= 0x2935) || (first >= 0x3297 && first <= 0x3299) || first == 0x00A9
        || first == 0x00AE || first == 0x303D || first == 0x3030 || first == 0x2B55 || first == 0x2B1C
        || first == 0x2B1B || first == 0x2B50;
}

}

std::int32_t MyHelper::getDeviceResolution()
{
    const platform::UIScreen& screen = platform::UIScreen::mainScreen();
    auto pixels = static_cast<std::int64_t>(screen.bounds().width() * screen.scale());
    // Upper bounds are inclusive, and anything above 720 shares the largest bucket: 375 points at
    // scale 2 are 750 pixels and give 1280.
    if (pixels <= 320)
        return 320;
    if (pixels <= 480)
        return 480;
    if (pixels <= 640)
        return 640;
    if (pixels <= 720)
        return 720;
    return 1280;
}

std::string MyHelper::getImageScaleRuleName(std::int32_t index)
{
    // The negative test has to come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (index < 0 || index >= std::int32_t(kScaleRules.size()))
        return {};
    return kScaleRules[size_t(index)];
}

std::optional<std::string> MyHelper::createImageBaseUrl(std::string_view path)
{
    if (path.empty())
        return std::nullopt;
    if (isFullAddress(path))
        return std::string(path);
    return imageHostBase() + std::string(path) + "@!";
}

std::optional<std::string> MyHelper::createImageUrl(std::string_view path, std::int32_t andScaleRuleDefine)
{
    std::optional<std::string> base = createImageBaseUrl(path);
    // The image server's rules apply to its own paths only; a full address
    // with a rule glued on would point nowhere.
    if (!base || isFullAddress(path))
        return base;
    return sizedAddress(*base, andScaleRuleDefine);
}

std::optional<std::string> MyHelper::createWebImageUrl(std::string_view address, std::int32_t scaleRuleDefine)
{
    if (address.empty())
        return std::nullopt;
    if (!address.starts_with("/files/"))
        return std::string(address);
    return sizedAddress(imageHostBase() + std::string(address) + "@!", scaleRuleDefine);
}

std::optional<std::string> MyHelper::createFileUrl(std::string_view path)
{
    if (path.empty())
        return std::nullopt;
    if (isFullAddress(path))
        return std::string(path);
    return fileHostBase() + std::string(path);
}

std::string MyHelper::webBaseUrl()
{
    // The configured web port (80 unless set): a web host on another port,
    // as the demo's is, would otherwise serve none of these pages.
    return "http://" + webHostName() + ":" + webPortText();
}

std::string MyHelper::getNotPayBookUrl()
{
    std::string sessionKey;
    // The pointer declared in the condition keeps the account alive while its key is read. Missing
    // login info leaves the key empty, just as a missing account does.
    if (std::shared_ptr<AccountInfo> account = AccountInfo::currentAccount(); account && account->loginInfo)
        sessionKey = account->loginInfo->sessionKey;
    return platform::stringWithFormat("%s/app/pay/book_child_pay.shtml?childId=%ld&sessionKey=%s", webBaseUrl().c_str(),
        long(DBManager::sharedInstance().getCurrentChildId()), platform::urlEncode(sessionKey).c_str());
}

std::optional<std::string> MyHelper::createSharedUrl(std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    // Encoding keeps a "&" or "#" inside the key from ending the parameter early.
    return webBaseUrl() + "/shared_record.shtml?public_key=" + platform::urlEncode(key);
}

// Walks the text by user-perceived characters, so a surrogate pair or a base with its combining
// marks is judged as one piece. If the iterator cannot be created, the answer is false.
bool MyHelper::stringContainsEmoji(std::string_view text)
{
    icu::UnicodeString units = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return false;
    characters->setText(units);
    int32_t start = characters->first();
    // start trails end by one boundary, so each pass sees one character. An empty text gives DONE
    // at once and the loop is skipped.
    for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; start = end, end = characters->next()) {
        if (isEmojiSequence(units, start, end - start))
            return true;
    }
    return false;
}

bool MyHelper::validateMobile(std::string_view text)
{
    // Every digit is an ASCII one: the pattern's "\\d" would take any
    // script's digits (Arabic-Indic, full-width), which no operator's
    // number holds and the service refuses. A comma is no digit either.
    static const char16_t* const kPattern = u"^((14[0-9])|(13[0-9])|(15[0-35-9])|(17[0-9])|(18[0-9]))[0-9]{8}$";
    // Compiled once per thread, on first use. A failed compilation leaves null and is not retried,
    // so that thread then refuses every number.
    thread_local std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError error;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(kPattern, error, status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    }();
    if (!pattern)
        return false;
    // The matcher refers to this string instead of copying it, so it must be a named variable that
    // outlives the matcher.
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    // The order matters: the matcher is used only if its creation succeeded, and the last test
    // catches an error raised during matching itself.
    return U_SUCCESS(status) && matcher->matches(status) && U_SUCCESS(status);
}

bool MyHelper::isTeachersDay(Date date)
{
    // Type 0 leaves out the year only for the current one, so 10 September of another year comes
    // back with its year in front and does not compare equal.
    return DateHelper::formaterDate(DateHelper::changeTime(date), 0) == "9月10日";
}

void MyHelper::saveServerAddress(std::string_view address)
{
    // An empty address keeps the stored one; clearing it takes removeServerAddress.
    if (!address.empty())
        platform::UserDefaults::standard().setString(kServerAddressKey, address);
}

void MyHelper::removeServerAddress()
{
    platform::UserDefaults::standard().removeObjectForKey(kServerAddressKey);
}

std::optional<std::string> MyHelper::getServerAddress()
{
    return platform::UserDefaults::standard().stringForKey(kServerAddressKey);
}

}
