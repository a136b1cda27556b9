/*
 * Pins down how a share card is written as JSON text, read back, turned into a target to open, and
 * shown in a card view. The plain tests work on ShareCardInfo values: a kind number becomes an
 * action name, the text carries that action with a content id, and the reader and
 * shareCardTarget() take it from there. The view tests hand cards to one TopicShareCardView and
 * check its labels, picture and frames, with a layout pass before frames are compared.
 */
#include "app/common/share/share_card_info.h"
#include "app/common/share/topic_share_card_view.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace sprout {
namespace {

using Kind = ShareCardTarget::Kind;

// Fills in the five properties a card can carry, so a test that needs one absent resets it
// afterwards. The id travels as a string inside the native call.
ShareCardInfo shareTestCard(std::int64_t kind, std::int64_t id)
{
    ShareCardInfo card;
    card.title = "大一班的春游";
    card.content = "一起去公园";
    card.imageUrl = "/files/album/1.jpg";
    card.shareUrl = "http://web.example/shared_record.shtml?public_key=K";
    card.shareNativeCall = std::make_shared<ShareNativeCall>(ShareNativeCall { getShareActionString(kind), std::to_string(id) });
    return card;
}

TEST(ShareCard, TextOfEachKindCarriesItsActionPrettyPrinted)
{
    struct Case {
        std::int64_t kind;
        const char* action;
        const char* label;
    };
    // The action name goes into the card's text and the label is what a person sees. Kind 7 has an
    // action but no label; kinds 9 and 0 have neither, and a card is still written for them with
    // an empty action.
    const Case cases[] = {
        { 1, "babyShow", "成长记" },     { 2, "topicPost", "话题" },      { 3, "classPicture", "相册" },
        { 4, "classAnnouncements", "公告" }, { 5, "parentTask", "课程表" }, { 6, "kinderArchive", "园区档案" },
        { 7, "otherAction", "" },         { 8, "pictureBook", "绘本" },    { 9, "", "" },
        { 0, "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getShareActionString(c.kind), c.action);
        EXPECT_EQ(getShareActionTitle(c.action), c.label);
        const std::string text = shareCardText(shareTestCard(c.kind, 42));
        // Pretty-printed: one key per line.
        EXPECT_NE(text.find("\n"), std::string::npos);
        auto json = nlohmann::json::parse(text);
        // The key is spelled "aciton" in the text itself, and the reader looks for the same
        // spelling, so changing it on one side would lose the action.
        EXPECT_EQ(json["shareNativeCall"], (nlohmann::json { { "aciton", c.action }, { "content", "42" } }));
        EXPECT_EQ(json["title"], "大一班的春游");
        // Title, content, image address, share address and native call: nothing is added beyond
        // the properties that were set.
        EXPECT_EQ(json.size(), 5u);
    }
}

TEST(ShareCard, UnsetPropertiesAreLeftOutNeverNull)
{
    ShareCardInfo card;
    card.title = "页面";
    card.content = "http://web.example/a";
    card.shareUrl = "http://web.example/a";
    card.shareNativeCall = std::make_shared<ShareNativeCall>(ShareNativeCall { "otherAction", "0" });
    // The image address was never set, so its key must be missing altogether; a null value would
    // fail the loop below.
    auto json = nlohmann::json::parse(shareCardText(card));
    EXPECT_FALSE(json.contains("imageUrl"));
    for (const auto& [key, value] : json.items())
        EXPECT_FALSE(value.is_null()) << key;
    auto back = shareCardFromText(shareCardText(card));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->imageUrl);
    EXPECT_EQ(back->shareNativeCall->aciton, "otherAction");
}

TEST(ShareCard, ReaderAcceptsAnyLayoutAndRejectsNonObjects)
{
    // The keys come in a different order here and without line breaks. The content "17abc" yields
    // the id 17, as reading stops at the first non-digit.
    auto compact = shareCardFromText(R"({"shareNativeCall":{"content":"17abc","aciton":"topicPost"},"title":"T"})");
    ASSERT_TRUE(compact);
    EXPECT_EQ(compact->title, "T");
    EXPECT_FALSE(compact->content);
    EXPECT_EQ(shareCardContentId(*compact), 17);

    auto spaced = shareCardFromText("\n  {\n \"title\" :\t\"S\" \n}\n");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->title, "S");
    EXPECT_FALSE(spaced->shareNativeCall);
    // Without a native call there is no content to read, and the id is 0.
    EXPECT_EQ(shareCardContentId(*spaced), 0);

    // Valid JSON that is not an object is refused just like broken text; the last entry is an
    // object cut off after its colon.
    for (const char* text : { "", "not json", "[1,2]", "\"text\"", "42", "{\"title\":" })
        EXPECT_FALSE(shareCardFromText(text)) << text;
    // Values of the wrong type read as absent.
    auto odd = shareCardFromText(R"({"title":5,"shareNativeCall":"x","shareUrl":null})");
    // A wrong type costs the single property and not the card: the object itself is still
    // accepted.
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->title);
    EXPECT_FALSE(odd->shareNativeCall);
    EXPECT_FALSE(odd->shareUrl);
}

TEST(ShareCard, ContentIdReadsLeadingDigits)
{
    struct Case {
        const char* content;
        std::int64_t id;
    };
    // A sign is accepted and trailing text is ignored. The largest 64-bit value still reads
    // exactly, while a number beyond it gives 0 instead of being clamped, the same result as for
    // text without digits.
    const Case cases[] = { { "42", 42 }, { "0", 0 }, { "12ab", 12 }, { "abc", 0 }, { "", 0 },
                           { "-3", -3 }, { "9223372036854775807", INT64_MAX }, { "99999999999999999999", 0 } };
    for (const auto& c : cases) {
        ShareCardInfo card;
        card.shareNativeCall = std::make_shared<ShareNativeCall>(ShareNativeCall { "babyShow", c.content });
        EXPECT_EQ(shareCardContentId(card), c.id) << c.content;
    }
}

TEST(ShareCard, TapOpensByExactActionName)
{
    struct Case {
        const char* action;
        const char* shareUrl;
        Kind kind;
    };
    const Case cases[] = {
        { "topicPost", "http://a", Kind::TopicPost },
        { "babyShow", "http://a", Kind::BabyShow },
        { "classPicture", nullptr, Kind::ClassPicture },
        { "classAnnouncements", nullptr, Kind::ClassAnnouncements },
        { "kinderArchive", nullptr, Kind::KinderArchive },
        { "pictureBook", nullptr, Kind::PictureBook },
        { "parentTask", "http://a", Kind::Nothing },
        { "otherAction", "http://a", Kind::WebPage },
        { "otherAction", "", Kind::Nothing },
        { "otherAction", nullptr, Kind::Nothing },
        { "", "https://a", Kind::WebPage },
        { "TopicPost", "http://a", Kind::WebPage },
        // Another user's card never reaches a scheme other than http(s).
        { "otherAction", "tel:10086", Kind::Nothing },
        { "otherAction", "corvil_native_call:{}", Kind::Nothing },
    };
    for (const auto& c : cases) {
        ShareCardInfo card;
        // A null leaves the property unset, which is a different input from the empty address in
        // the case list; both must open nothing.
        if (c.shareUrl)
            card.shareUrl = c.shareUrl;
        card.shareNativeCall = std::make_shared<ShareNativeCall>(ShareNativeCall { c.action, "42" });
        auto target = shareCardTarget(card);
        EXPECT_EQ(target.kind, c.kind) << c.action << " " << (c.shareUrl ? c.shareUrl : "-");
        // A web page target is identified by its address, the native ones by the number read from
        // the content.
        if (target.kind == Kind::WebPage) {
            EXPECT_EQ(target.address, c.shareUrl);
        } else if (target.kind != Kind::Nothing) {
            EXPECT_EQ(target.contentId, 42);
        }
    }
}

TEST(ShareCard, CutsBackOffToACharacterBoundary)
{
    // The limit counts UTF-16 units while the strings are UTF-8. "ab" plus the emoji is 2 + 2 = 4
    // units, so a cut at 3 would split the pair and the whole emoji goes; "a" plus the emoji is
    // exactly 3 and stays. Each of the Chinese characters is one unit, though three bytes.
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    EXPECT_EQ(cutToUtf16Units("abc", 3), "abc");
    EXPECT_EQ(cutToUtf16Units("abcd", 3), "abc");
    EXPECT_EQ(cutToUtf16Units("ab" + emoji, 3), "ab");
    EXPECT_EQ(cutToUtf16Units("a" + emoji + "b", 3), "a" + emoji);
    EXPECT_EQ(cutToUtf16Units("汉字汉字", 2), "汉字");
    EXPECT_EQ(cutToUtf16Units(emoji, 1), "");
}

class ShareCardViewTest : public ::testing::Test {
protected:
    std::shared_ptr<TopicShareCardView> view = TopicShareCardView::create({ 0, 0, 190, 125 });
};

TEST_F(ShareCardViewTest, ShowsTitleDescriptionAndKindLabel)
{
    auto card = std::make_shared<ShareCardInfo>(shareTestCard(1, 9));
    view->setShareCardInfo(card);
    EXPECT_EQ(view->titleLabel()->text(), "大一班的春游");
    EXPECT_EQ(view->descriptionLabel()->text(), "一起去公园");
    // The label text is padded with two spaces on either side, so a comparison with the bare kind
    // name would fail.
    EXPECT_EQ(view->kindLabel()->text(), "  成长记  ");
    EXPECT_FALSE(view->kindLabel()->isHidden());

    // Nil keeps what was shown.
    view->setShareCardInfo(nullptr);
    EXPECT_EQ(view->shareCardInfo(), card);
    EXPECT_EQ(view->titleLabel()->text(), "大一班的春游");
}

TEST_F(ShareCardViewTest, WebPageAndPictureLessCardsShowPlaceholderWithoutLabel)
{
    // Kind 7 has no label text, so the label is hidden instead of showing an empty box.
    auto web = std::make_shared<ShareCardInfo>(shareTestCard(7, 0));
    web->imageUrl.reset();
    view->setShareCardInfo(web);
    EXPECT_TRUE(view->kindLabel()->isHidden());
    ASSERT_TRUE(view->pictureView()->image());
    EXPECT_EQ(view->pictureView()->image()->name, "childshow_placeholder");

    // Given to the same view as the card before, so the old title has to be replaced by an empty
    // one and not left standing.
    auto bare = std::make_shared<ShareCardInfo>();
    view->setShareCardInfo(bare);
    EXPECT_EQ(view->pictureView()->image()->name, "childshow_placeholder");
    EXPECT_TRUE(view->kindLabel()->isHidden());
    EXPECT_EQ(view->titleLabel()->text(), "");
}

TEST_F(ShareCardViewTest, BackgroundFollowsTheCardHeight)
{
    view->setShareCardInfo(std::make_shared<ShareCardInfo>(shareTestCard(2, 1)));
    view->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(view->backgroundImageView()->frame().size.height, 90);

    view->setFrame({ 0, 0, 190, 155 });
    // Called between the new frame and the layout pass, so the constraints are brought up to date
    // before frames are read. The background is not the card height less a fixed margin: a
    // 125-high card gets 90, which is 35 less, and a 155-high one gets 125, which is 30 less.
    view->updateShareCardConstraint();
    view->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(view->backgroundImageView()->frame().size.height, 125);
    EXPECT_DOUBLE_EQ(view->kindLabel()->frame().origin.y, 120);
    EXPECT_DOUBLE_EQ(view->kindLabel()->frame().origin.x, 8);
    EXPECT_DOUBLE_EQ(view->pictureView()->frame().size.width, 58);
    // The sums show what each position is stacked on: the picture begins at 45, the description at
    // 81, and the title is 162 wide.
    EXPECT_DOUBLE_EQ(view->pictureView()->frame().origin.y, 8 + 32 + 5);
    EXPECT_DOUBLE_EQ(view->descriptionLabel()->frame().origin.x, 18 + 58 + 5);
    EXPECT_DOUBLE_EQ(view->titleLabel()->frame().size.width, 190 - 18 - 10);
}

TEST_F(ShareCardViewTest, DirectTextsFallBackToTheDefaultPicture)
{
    // Without a picture this path shows a different image from the placeholder that a card without
    // a picture gets.
    view->setShareInfo("标题", "内容", nullptr);
    EXPECT_EQ(view->titleLabel()->text(), "标题");
    EXPECT_EQ(view->pictureView()->image()->name, "icon_share_default");
}

}
}
