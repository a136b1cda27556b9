#include "app/features/picture_books/publish_book_exp_view_controller.h"

#include "picture_books_test_support.h"

#include "kit/placeholder_text_view.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"

namespace sprout {
namespace {

class PublishTest : public PictureBooksTest {
protected:
    std::shared_ptr<PublishBookExpViewController> open()
    {
        signInAs();
        auto home = std::make_shared<platform::UIViewController>();
        navigation = showInNavigation(home);
        auto publisher = std::make_shared<PublishBookExpViewController>();
        publisher->setValue("bookId", 7);
        navigation->pushViewController(publisher, false);
        settle();
        return publisher;
    }
    static std::string lastAlertMessage()
    {
        const auto& history = platform::AlertCenter::shared().history();
        auto custom = history.empty() ? nullptr : std::dynamic_pointer_cast<platform::CustomAlertView>(history.back());
        return custom ? custom->message().value_or("") : "";
    }
    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(PublishTest, ChecksTheLengthInCharactersBeforeSending)
{
    auto publisher = open();
    const std::pair<std::string, const char*> cases[] = {
        { "四个字啊", "绘本心得内容太少了" },
        { std::string(501, 'a'), "绘本心得内容太多了" },
    };
    for (const auto& [text, message] : cases) {
        publisher->contentView()->setText(text);
        publisher->publishBookRepayPost();
        EXPECT_EQ(lastAlertMessage(), message);
        platform::AlertCenter::shared().answer(0);
    }
    EXPECT_TRUE(requestsTo("POST", "/api/rest/v4/book/reply/save").empty());
}

TEST_F(PublishTest, SendsTheExperienceAndItsPicturesOnceAndGoesBack)
{
    auto publisher = open();
    backend.on("POST", "/api/rest/v4/book/reply/save", ScriptedReply::text("ok"));
    publisher->addPicture(platform::UIImage::imageWithColor(platform::UIColor::redColor(), { 2000, 1000 }, 1));
    publisher->addPicture(platform::UIImage::imageWithColor(platform::UIColor::blackColor(), { 10, 10 }, 1));
    ASSERT_EQ(publisher->imgTempArray().size(), 2u);
    EXPECT_EQ(publisher->imgTempArray()[0]->size.width, 1280);
    publisher->contentView()->setText("五个字正好");
    publisher->publishBookRepayPost();
    publisher->publishBookRepayPost();
    settle();
    auto sent = requestsTo("POST", "/api/rest/v4/book/reply/save");
    ASSERT_EQ(sent.size(), 1u);
    std::vector<std::string> parts;
    for (const auto& part : sent[0].parts)
        parts.push_back(part.name);
    EXPECT_EQ(parts, (std::vector<std::string> { "pictureBookReply", "firstPicture", "secondPicture" }));
    EXPECT_NE(sent[0].parts[0].content.find("五个字正好"), std::string::npos);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(PublishTest, AFailedPublishKeepsTheTextAndAsksBeforeLeaving)
{
    auto publisher = open();
    backend.on("POST", "/api/rest/v4/book/reply/save", ScriptedReply::error(500, 500, "坏了"));
    publisher->contentView()->setText("五个字正好");
    publisher->publishBookRepayPost();
    settle();
    EXPECT_NE(std::find(hudTexts().begin(), hudTexts().end(), "发布失败"), hudTexts().end());
    EXPECT_EQ(publisher->contentView()->text(), "五个字正好");
    publisher->backPage();
    EXPECT_EQ(lastAlertMessage(), "Exit the editor?");
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(PublishTest, TypingStopsAtFiveThousandCharactersWithoutSplittingOne)
{
    auto publisher = open();
    publisher->contentView()->setText(std::string(4999, 'a'));
    publisher->contentView()->setSelectedRange({ 4999, 0 });
    // A character outside the basic plane counts twice: it does not fit.
    publisher->contentView()->insertText("😀");
    EXPECT_EQ(publisher->contentView()->text().size(), 4999u);
    publisher->contentView()->insertText("b😀");
    EXPECT_EQ(publisher->contentView()->text(), std::string(4999, 'a') + "b");
}

}
}
