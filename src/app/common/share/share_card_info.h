#pragma once

// The share card: a chat message of content type 5 that points at content
// inside the application (a show, a topic post, a class album or notice, a
// kindergarten's page, a picture book or a web page). One definition of its
// record, its JSON text and its kinds for every builder and reader.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// What a card opens: the action name (the key is spelled "aciton" on the
// wire, as every reader expects) and the content id in decimal.
struct ShareNativeCall {
    std::optional<std::string> aciton;
    std::optional<std::string> content;
};

struct ShareCardInfo {
    std::optional<std::string> title;
    std::optional<std::string> content;  // description; a web page card's address
    std::optional<std::string> imageUrl; // image host path or full address
    std::optional<std::string> shareUrl; // public web address of the content
    std::shared_ptr<ShareNativeCall> shareNativeCall;
};
using ShareCardInfoPtr = std::shared_ptr<ShareCardInfo>;

// Card kinds a builder hands to the forwarding screen.
enum class ShareCardKind : std::int64_t {
    BabyShow = 1,
    TopicPost = 2,
    ClassPicture = 3,
    ClassAnnouncements = 4,
    ParentTask = 5,
    KinderArchive = 6,
    OtherAction = 7,
    PictureBook = 8,
};

inline constexpr const char* kShareActionOther = "otherAction";
// The picture of a web page card, on the image host.
inline constexpr const char* kShareLinkDefaultPicture = "/files/app/link_default_4";
inline constexpr const char* kShareCardPlaceholder = "childshow_placeholder";
// Descriptions the share panel and the album detail put on a card are cut
// to this many UTF-16 units.
inline constexpr std::size_t kShareCardContentLimit = 200;
inline constexpr const char* kShareNotInClassMessage = "您还没有加入班级圈，无法分享到班级圈！";

// The action name of a card kind; "" for a number outside the kinds.
std::string getShareActionString(std::int64_t kind);
// The kind label a card view shows for an action name; "" for
// "otherAction", an unknown name or none.
std::string getShareActionTitle(std::string_view action);

// The card text: the set properties as one pretty-printed JSON object;
// properties not set are left out, never written as null.
std::string shareCardText(const ShareCardInfo& card);
// Reads a card text (any whitespace, key order, missing keys); nothing when
// the text is not a JSON object. Values of the wrong type read as absent.
ShareCardInfoPtr shareCardFromText(std::string_view text);
// The id a card names: the leading decimal digits of its native call's
// content (an optional sign first); 0 without digits or beyond 64 bits.
std::int64_t shareCardContentId(const ShareCardInfo& card);

// What a chat opens for a tapped card, by exact action name.
struct ShareCardTarget {
    enum class Kind { Nothing, TopicPost, BabyShow, ClassPicture, ClassAnnouncements, KinderArchive, PictureBook, WebPage };
    Kind kind { Kind::Nothing };
    std::int64_t contentId { 0 };
    std::string address; // for WebPage: the card's shareUrl
};
ShareCardTarget shareCardTarget(const ShareCardInfo& card);

// The text cut to at most the limit in UTF-16 units, backing off so that no
// character as a person sees it (an emoji sequence, a flag) is split.
std::string cutToUtf16Units(std::string_view text, std::size_t limit);

}
