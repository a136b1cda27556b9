/*
 * These tests drive the picture-book experience editor through its own methods, its buttons and
 * the delegate calls a picker or viewer would make. They then read back the requests sent, the
 * alerts raised, the texts flashed on the HUD and the frames of its views. Each test starts with
 * open(), which puts the editor on a navigation stack above an empty home screen. Steps that
 * finish later are followed by settle() before their result is read. The alert history, the
 * settings and the photos directory are shared beyond a single test, so steps that touch them
 * answer, clear or delete what they leave.
 */
#include "app/features/picture_books/publish_book_exp_view_controller.h"

#include "picture_books_test_support.h"

#include "app/common/compose/topic_tool_view.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/photo_picker/kebz_image_picker_controller.h"

#include "kit/placeholder_text_view.h"

#include "platform/media/assets_library.h"
#include "platform/foundation/settings.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/table_view.h"
#include "platform/ui/navigation_controller.h"

#include "support/photo_fixtures.h"

#include <filesystem>

namespace sprout {
namespace {

class PublishTest : public PictureBooksTest {
protected:
    // The empty home screen lies under the editor, so the depth of the stack tells where a person
    // is: two controllers mean still editing, one means gone back. The book's id is set before the
    // push, so that it is in place when the editor appears.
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
    // Reads the newest alert in the history, whether or not it has been answered. The result is
    // empty when there was no alert, when the newest one is not a CustomAlertView and when it has
    // no message, so an empty string does not tell these apart.
    static std::string lastAlertMessage()
    {
        const auto& history = platform::AlertCenter::shared().history();
        auto custom = history.empty() ? nullptr : std::dynamic_pointer_cast<platform::CustomAlertView>(history.back());
        return custom ? custom->message().value_or("") : "";
    }
    // Null until open() has run; tests use it for the stack's depth and for what is presented over
    // it.
    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(PublishTest, ChecksTheLengthInCharactersBeforeSending)
{
    auto publisher = open();
    // The first text is four characters but twelve bytes in UTF-8, so a count of bytes would let
    // it pass a minimum of five. The tests below send a five-character text, which puts the lower
    // edge between the two.
    const std::pair<std::string, const char*> cases[] = {
        { "四个字啊", "绘本心得内容太少了" },
        { std::string(501, 'a'), "绘本心得内容太多了" },
    };
    for (const auto& [text, message] : cases) {
        publisher->contentView()->setText(text);
        publisher->publishBookRepayPost();
        EXPECT_EQ(lastAlertMessage(), message);
        // The alert is answered before the next case raises its own. The two messages differ, so a
        // first alert left in the history cannot satisfy the second case.
        platform::AlertCenter::shared().answer(0);
    }
    EXPECT_TRUE(requestsTo("POST", "/api/rest/v4/book/reply/save").empty());
}

TEST_F(PublishTest, SendsTheExperienceAndItsPicturesOnceAndGoesBack)
{
    auto publisher = open();
    backend.on("POST", "/api/rest/v4/book/reply/save", ScriptedReply::text("ok"));
    // One picture is over the size limit and one far below it. The first goes in 2000 wide and is
    // held 1280 wide, which shows that shrinking happens on adding and not on sending.
    publisher->addPicture(platform::UIImage::imageWithColor(platform::UIColor::redColor(), { 2000, 1000 }, 1));
    publisher->addPicture(platform::UIImage::imageWithColor(platform::UIColor::blackColor(), { 10, 10 }, 1));
    ASSERT_EQ(publisher->imgTempArray().size(), 2u);
    EXPECT_EQ(publisher->imgTempArray()[0]->size.width, 1280);
    publisher->contentView()->setText("五个字正好");
    publisher->publishBookRepayPost();
    // The second call comes before settle(), while the first request is still unanswered. It must
    // add no request, hence the single entry expected in sent.
    publisher->publishBookRepayPost();
    settle();
    auto sent = requestsTo("POST", "/api/rest/v4/book/reply/save");
    ASSERT_EQ(sent.size(), 1u);
    std::vector<std::string> parts;
    for (const auto& part : sent[0].parts)
        parts.push_back(part.name);
    // The order matters as well as the names: the text part comes first, which the check on
    // parts[0] relies on, and the pictures are named by their place in the list.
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
    // The failure text is looked for anywhere among the HUD texts, so the check does not depend on
    // what else was shown before or after it.
    EXPECT_NE(std::find(hudTexts().begin(), hudTexts().end(), "发布失败"), hudTexts().end());
    EXPECT_EQ(publisher->contentView()->text(), "五个字正好");
    // With text still in the editor, going back raises a question first. It is left unanswered
    // here, so both controllers must still be on the stack.
    publisher->backPage();
    EXPECT_EQ(lastAlertMessage(), "Exit the editor?");
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(PublishTest, TheStripFollowsTheTextWhileTypingAndAfter)
{
    auto publisher = open();
    ASSERT_TRUE(publisher->contentView()->focus());
    // Typing: the text reaches down to the tool bar, the strip below it.
    EXPECT_EQ(publisher->contentView()->frame().maxY(), publisher->toolView()->frame().origin.y - 5);
    // Together the two gaps put the strip behind the bar while typing: with the bar's top at 300,
    // the text ends at 295 and the strip starts at 305.
    EXPECT_EQ(publisher->imgBackgroundView()->frame().origin.y, publisher->contentView()->frame().maxY() + 10);
    // Done: one short line keeps a line's box; a long text grows it.
    publisher->contentView()->setText("短");
    publisher->backPage();
    platform::AlertCenter::shared().answer(0);
    // A single character gives the smallest box, 35 high; the 400 characters below must come out
    // higher, with the strip still 10 below them.
    EXPECT_EQ(publisher->contentView()->frame().size.height, 35);
    publisher->contentView()->setText(std::string(400, 'x'));
    publisher->publishBookRepayPost();
    platform::AlertCenter::shared().answer(0);
    EXPECT_GT(publisher->contentView()->frame().size.height, 35);
    EXPECT_EQ(publisher->imgBackgroundView()->frame().origin.y, publisher->contentView()->frame().maxY() + 10);
}

TEST_F(PublishTest, ALongTextScrollsInItsTableAndCannotBeTypedIntoWhileDragged)
{
    auto publisher = open();
    auto table = publisher->tableView();
    ASSERT_NE(table, nullptr);
    // The text and the picture strip are both children of the table's header, so they scroll
    // together as one piece.
    EXPECT_EQ(table->tableHeaderView(), publisher->headerView());
    EXPECT_EQ(publisher->contentView()->superview(), publisher->headerView());
    EXPECT_EQ(publisher->imgBackgroundView()->superview(), publisher->headerView());
    // Short: the header fills the table, so a tap below the text lands on it.
    EXPECT_EQ(publisher->headerView()->frame().size.height, table->frame().size.height);

    publisher->contentView()->setText(std::string(3000, 'x'));
    publisher->addPicture(platform::UIImage::imageWithColor(platform::UIColor::redColor(), { 10, 10 }, 1));
    // The finger goes down: the text is laid out at its size, the header
    // reaches past the pictures, and nothing can be typed meanwhile.
    publisher->scrollViewWillBeginDragging(*table);
    EXPECT_FALSE(publisher->contentView()->isFirstResponder());
    EXPECT_FALSE(publisher->contentView()->isEditable());
    EXPECT_GT(publisher->contentView()->frame().size.height, table->frame().size.height);
    EXPECT_EQ(publisher->headerView()->frame().size.height, publisher->imgBackgroundView()->frame().maxY() + 15);
    // The false says that no coasting follows the drag, so the motion ends here and the text must
    // be editable again at once.
    publisher->scrollViewDidEndDragging(*table, false);
    EXPECT_TRUE(publisher->contentView()->isEditable());

    // A person drags the list: it moves past the first screen and the text
    // takes typing again afterwards.
    ASSERT_TRUE(platform::scrollBy(0, -400));
    settle();
    EXPECT_GT(table->contentOffset().y, 0);
    EXPECT_TRUE(publisher->contentView()->isEditable());
    // Typing again starts from the top.
    publisher->contentView()->focus();
    EXPECT_EQ(table->contentOffset().y, 0);
    // Back to a short text, the header shrinks to the table again.
    publisher->contentView()->setText("短短的");
    publisher->publishBookRepayPost();
    platform::AlertCenter::shared().answer(0);
    // The header takes the larger of two heights, the table's own and the strip's bottom plus 15.
    // In a table 400 high, a strip ending at 300 gives 400, and one ending at 900 gives 915.
    EXPECT_EQ(publisher->headerView()->frame().size.height,
              std::max(table->frame().size.height, publisher->imgBackgroundView()->frame().maxY() + 15));
}

// The bar rests on the view's foot, rides on the keyboard, and goes back
// down to the foot, not short of it, when the keyboard goes.
TEST_F(PublishTest, TheToolBarSitsOnTheKeyboardAndGoesBackDown)
{
    auto publisher = open();
    const double viewHeight = publisher->view()->bounds().size.height;
    // The whole frame is kept, so the last check catches a change of size or of horizontal place
    // as well as of height.
    const auto resting = publisher->toolView()->frame();
    EXPECT_EQ(resting.maxY(), viewHeight);
    ASSERT_TRUE(publisher->contentView()->focus());
    EXPECT_EQ(publisher->toolView()->frame().maxY(), viewHeight - platform::UIKeyboard::kSystemKeyboardHeight);
    publisher->contentView()->resignFirstResponder();
    settle();
    EXPECT_EQ(publisher->toolView()->frame(), resting);
}

TEST_F(PublishTest, TypingStopsAtFiveThousandCharactersWithoutSplittingOne)
{
    auto publisher = open();
    publisher->contentView()->setText(std::string(4999, 'a'));
    // An empty selection after the last character puts the cursor at the end, where insertText()
    // then writes. One unit of room is left.
    publisher->contentView()->setSelectedRange({ 4999, 0 });
    // A character outside the basic plane counts twice: it does not fit.
    publisher->contentView()->insertText("😀");
    EXPECT_EQ(publisher->contentView()->text().size(), 4999u);
    // The insertion is cut to what fits and not refused as a whole: "b" takes the 5000th place and
    // the emoji, which needs two more, is dropped entire.
    publisher->contentView()->insertText("b😀");
    EXPECT_EQ(publisher->contentView()->text(), std::string(4999, 'a') + "b");
}

TEST_F(PublishTest, TheEmojiKeyboardWritesIntoTheTextAndItsSendKeyPublishes)
{
    auto publisher = open();
    backend.on("POST", "/api/rest/v4/book/reply/save", ScriptedReply::text("ok"));
    // One tap does two things: it swaps in the emoji keyboard and gives the text the focus, which
    // it did not have.
    publisher->toolView()->EmotionBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(publisher->contentView()->inputView(), publisher->emojiInputView());
    EXPECT_TRUE(publisher->contentView()->isFirstResponder());
    publisher->contentView()->setText("我们读了");
    publisher->contentView()->setSelectedRange({ 4, 0 });
    publisher->setEmojiFromEmojiInputView("😀");
    publisher->setEmojiFromEmojiInputView("🌸");
    // Deleting must take away a whole emoji. The flower is two UTF-16 units, so removing one unit
    // would leave half a character behind.
    publisher->deleteEmoji();
    EXPECT_EQ(publisher->contentView()->text(), "我们读了😀");
    // Back to the system keyboard.
    publisher->toolView()->EmotionBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    // A null input view stands for the system keyboard.
    EXPECT_EQ(publisher->contentView()->inputView(), nullptr);
    // The keyboard's own send key publishes what is there.
    publisher->emojiInputView()->sendButton()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    settle();
    auto sent = requestsTo("POST", "/api/rest/v4/book/reply/save");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].parts[0].content.find("我们读了😀"), std::string::npos);
}

TEST_F(PublishTest, TheLibraryPickerAllowsWhatIsLeftAndThreeRefuseMore)
{
    auto publisher = open();
    const auto photos = platform::ALAssetsLibrary::photosDirectory();
    // The directory lives on disk and may hold photos from earlier runs, which would upset the
    // count of two assets below.
    std::filesystem::remove_all(photos);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(fixtures::writeAgedPhoto(photos / ("p" + std::to_string(i) + ".png"), 2000, 1000, 100 - i));
    auto groups = platform::ALAssetsLibrary().groups(platform::ALAssetsGroupAll, nullptr);
    ASSERT_TRUE(groups && !groups->empty());
    auto assets = groups->front()->assets();
    ASSERT_EQ(assets.size(), 2u);

    publisher->addPicture(platform::UIImage::imageWithColor(platform::UIColor::redColor(), { 10, 10 }, 1));
    publisher->toolView()->selectPicBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    ASSERT_TRUE(platform::answerAlert("从手机相册选择"));
    settle();
    // Three pictures are allowed and one is already held, so 3 - 1 = 2 may still be chosen.
    EXPECT_EQ(publisher->pickerMaximum(), 2);
    auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto picker = std::dynamic_pointer_cast<KebzImagePickerController>(presented->viewControllers().front());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->maximumNumberOfSelection(), 2u);
    publisher->kebz_imagePickerControllerDidSelectAssets(*picker, assets);
    settle();
    EXPECT_EQ(hudTexts().back(), "正在处理...");
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    ASSERT_EQ(publisher->imgTempArray().size(), 3u);
    // Index 0 is the small picture added by hand; index 1 is the first library photo, shrunk from
    // 2000 to 1280 like a picture added directly.
    EXPECT_EQ(publisher->imgTempArray()[1]->size.width, 1280);
    EXPECT_EQ(publisher->imgBackgroundView()->subviews().size(), 3u);

    // Full: the picture button says so and offers nothing.
    publisher->toolView()->selectPicBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(lastAlertMessage(), "最多只可选择3张照片");
    // No alert offering the library may be standing now, so there is nothing to answer.
    EXPECT_FALSE(platform::answerAlert("从手机相册选择"));
    std::filesystem::remove_all(photos);
}

TEST_F(PublishTest, ACameraShotIsScaledAndAPictureDeselectedInTheViewerLeaves)
{
    auto publisher = open();
    // The setting is shared by the whole process, so it is cleared again at the end.
    platform::Settings::shared().set("cameraAvailable", "0");
    publisher->toolView()->selectPicBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    ASSERT_TRUE(platform::answerAlert("拍一张"));
    settle();
    auto camera = std::dynamic_pointer_cast<platform::UIImagePickerController>(navigation->presentedViewController());
    ASSERT_NE(camera, nullptr);
    platform::UIImagePickerInfo info;
    // A tall picture shows that the limit holds for height too: 2560 is halved to 1280, where the
    // wide pictures above were limited by their width.
    info.originalImage = platform::UIImage::imageWithColor(platform::UIColor::redColor(), { 1000, 2560 }, 1);
    publisher->imagePickerControllerDidFinishPickingMediaWithInfo(*camera, info);
    settle();
    ASSERT_EQ(publisher->imgTempArray().size(), 1u);
    EXPECT_EQ(publisher->imgTempArray()[0]->size.height, 1280);
    publisher->addPicture(platform::UIImage::imageWithColor(platform::UIColor::blackColor(), { 10, 20 }, 1));
    // The object itself is kept, because after the removal the second picture moves to index 0 and
    // can be told by identity, not by place.
    const auto second = publisher->imgTempArray()[1];

    // The first thumbnail opens the viewer with selection buttons; the first
    // picture deselected, then the second deselected and selected again.
    std::dynamic_pointer_cast<platform::UIButton>(publisher->imgBackgroundView()->subviews()[0])
        ->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    settle();
    auto viewer = std::dynamic_pointer_cast<ZoviPhotoBrowser>(navigation->topViewController());
    ASSERT_NE(viewer, nullptr);
    // The indexes stay those of the two pictures the viewer opened with: after 0 is deselected, 1
    // still means the second picture.
    publisher->photoBrowserPhotoAtIndexSelectedChanged(0, false);
    publisher->photoBrowserPhotoAtIndexSelectedChanged(1, false);
    publisher->photoBrowserPhotoAtIndexSelectedChanged(1, true);
    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_EQ(publisher->imgTempArray().size(), 1u);
    EXPECT_EQ(publisher->imgTempArray()[0], second);
    // The thumbnails must follow the list, one for each picture left.
    EXPECT_EQ(publisher->imgBackgroundView()->subviews().size(), 1u);
    platform::Settings::shared().clear("cameraAvailable");
}

}
}
