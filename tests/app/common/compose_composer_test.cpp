/*
 * Checks the picture-and-text composer, from its plain records and small views up to the whole
 * screen. The record, picture item and tool bar cases build their objects directly, while the
 * ComposerTest cases push a small subclass of the composer onto a navigation stack and drive it
 * with taps, typed text and alert answers. Results are read from the screen's accessors and from
 * the HUD texts and alerts collected by the fixture. The screen's dataSource holds the picture
 * models and contentItems() the rows made from them, so a case that writes dataSource itself has
 * to ask for a refresh before it looks at the rows.
 */
#include "app/common/compose/public_publish_view_controller.h"
#include "app/common/compose/publish_submission.h"

#include "../support/screen_test.h"

#include "core/model/json_mapper.h"

#include "platform/media/assets_library.h"
#include "platform/ui/alert.h"
#include "platform/ui/color.h"
#include "platform/ui/driver.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"

#include "support/photo_fixtures.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

namespace sprout {
namespace {

// The scale of 1 makes points and pixels the same, so a test can hold size.width directly against
// the 1280 limit. The default size is far below that limit and is not scaled.
UIImagePtr picture(double width = 8, double height = 6)
{
    return UIImage::imageWithColor(platform::UIColor::redColor(), { width, height }, 1);
}

// Stands for a picture the server already has: it carries an id and is marked as not to be sent
// again. The image stays null until a test sets one. The caption is a set but empty string by
// default, which differs from a new item, whose descriptionStr has no value at all.
std::shared_ptr<PublicPublishModel> stored(int64_t picId, std::string caption = {})
{
    auto item = getPubModel();
    item->picId = picId;
    item->isNotSubmitImg = true;
    item->descriptionStr = std::move(caption);
    return item;
}

// Counts pieces, not bytes: "字" repeated 1001 times is 3003 bytes of UTF-8 but 1001 UTF-16 units,
// and the length limits below are measured in those units.
std::string repeat(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// --- Records -------------------------------------------------------------------

TEST(ComposeRecords, ANewItemIsEmptyAndSentWithItsPicture)
{
    auto item = getPubModel();
    EXPECT_EQ(item->image, nullptr);
    // No value means that nobody has entered a caption yet; an empty string would be a caption
    // that was set and is blank.
    EXPECT_FALSE(item->descriptionStr.has_value());
    EXPECT_EQ(item->pictureIndex, 0);
    EXPECT_EQ(item->picId, 0);
    EXPECT_FALSE(item->isNotSubmitImg);
}

TEST(ComposeRecords, NumberingRestartsAtOneAndKeptIdsFollowDisplayOrder)
{
    PubModelList items { stored(31), getPubModel(), stored(33), getPubModel() };
    // A leftover index shows that numbering overwrites what is there instead of only filling in
    // zeros.
    items[0]->pictureIndex = 7;
    // New items have picId 0 and are left out of the kept ids, yet they still take a place in the
    // numbering: the four items get 1, 2, 3, 4 while only 31 and 33 are returned.
    EXPECT_EQ(numberPubModels(items), (std::vector<int64_t> { 31, 33 }));
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->pictureIndex, static_cast<int32_t>(i + 1));
    // The four before it removed: the fifth picture is sent as the first.
    PubModelList fifthOnly { stored(35) };
    numberPubModels(fifthOnly);
    EXPECT_EQ(fifthOnly[0]->pictureIndex, 1);
}

TEST(ComposeRecords, RemovedIdsFollowTheLoadOrderWhateverTheOrderNow)
{
    struct Case {
        const char* what;
        std::vector<int64_t> loaded;
        std::vector<int64_t> kept;
        const char* removed;
    };
    // The result walks the loaded ids and keeps those missing from the kept list, joined by
    // commas. With 11, 12, 13, 14 loaded and 13, 11 kept, it yields "12,14" even though the kept
    // order is reversed. Nothing removed gives an empty string, and a single id gets no comma.
    const Case cases[] = {
        { "none removed", { 11, 12, 13, 14 }, { 11, 12, 13, 14 }, "" },
        { "second and fourth of four", { 11, 12, 13, 14 }, { 13, 11 }, "12,14" },
        { "all removed", { 11, 12 }, {}, "11,12" },
        { "no pictures at all", {}, {}, "" },
        { "one removed", { 5 }, {}, "5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(removedPictureIds(c.loaded, c.kept), c.removed) << c.what;
}

TEST(ComposeRecords, EditBodiesCarryTheirKeys)
{
    TopicPostCreateRequest topic;
    topic.topicId = 88;
    topic.groupId = 3;
    topic.title = "标题";
    topic.content = "内容";
    topic.pictureIds = "12,14";
    auto json = keyValues(topic);
    // The member topicId travels under the key "id". The next check makes sure that it is not sent
    // a second time under its own name.
    EXPECT_EQ(json["id"], 88);
    EXPECT_FALSE(json.contains("topicId"));
    EXPECT_EQ(json["groupId"], 3);
    EXPECT_EQ(json["pictureIds"], "12,14");

    // The fields are filled by position: title, content, then the removed picture ids.
    ClassNoticeRequest notice { "通知", "内容", "" };
    auto noticeJson = keyValues(notice);
    EXPECT_EQ(noticeJson["title"], "通知");
    // An empty list of ids is still sent as a key with an empty string. A missing key would read
    // as null here, which does not equal "".
    EXPECT_EQ(noticeJson["pictureIds"], "");
}

// --- Picture item and tool bar -------------------------------------------------------

TEST(ComposePictureItem, TagsCaptionsAndTheDeleteButtonReportTheIndex)
{
    auto item = PublicPublishContentView::make({ 0, 0, 300, 70 });
    // The row's index is carried inside the tags: index 2 becomes 102 on the image and the delete
    // button and 1002 on the text view. The callbacks below report plain 2, so the base has to be
    // taken off again.
    item->setImgTag(2 + PublicPublishContentView::kImageTagBase, 2 + PublicPublishContentView::kTextTagBase);
    std::vector<std::pair<int64_t, std::string>> told;
    std::vector<int64_t> deleted;
    item->textViewDelegatehandle = [&](int64_t index, const std::string& text) { told.emplace_back(index, text); };
    item->deleteBtnHandle = [&](int64_t index) { deleted.push_back(index); };

    EXPECT_EQ(item->imgV()->tag(), 102);
    EXPECT_EQ(item->deleteBtn()->tag(), 102);
    EXPECT_EQ(item->textView()->tag(), 1002);
    // Starting to edit already reports once, with the text as it stands, so the composer knows
    // which row is being edited before a character is typed.
    item->textViewDidBeginEditing(*item->textView());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(int64_t { 2 }, std::string()));

    // 1001 characters: the composer hears the cut text.
    item->textView()->setText(repeat("字", 1001));
    // The delegate method is called by hand, so the check does not rest on whether setText
    // notifies anyone.
    item->textViewDidChange(*item->textView());
    EXPECT_EQ(platform::utf16Length(item->textView()->text()), 1000u);
    EXPECT_EQ(platform::utf16Length(told.back().second), 1000u);
    // A cut never splits a character outside the basic plane.
    item->textView()->setText(repeat("a", 999) + "😀");
    item->textViewDidChange(*item->textView());
    EXPECT_EQ(item->textView()->text(), repeat("a", 999));

    item->deleteBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(deleted, (std::vector<int64_t> { 2 }));

    // Layout: a 10-point margin, the picture a square at the left, the
    // delete button in the top right corner.
    EXPECT_EQ(item->bgView()->frame(), platform::CGRect(10, 0, 280, 70));
    EXPECT_EQ(item->imgV()->frame(), platform::CGRect(0, 0, 70, 70));
    EXPECT_EQ(item->deleteBtn()->frame(), platform::CGRect(275, 0, 25, 25));
}

TEST(ComposePictureItem, AStoredCaptionShowsAndAnEmptyOneKeepsThePlaceholder)
{
    auto item = PublicPublishContentView::make({ 0, 0, 300, 70 });
    auto model = stored(5, "滑梯");
    model->image = picture();
    item->configViewWithPubModel(*model);
    EXPECT_EQ(item->textView()->text(), "滑梯");
    EXPECT_EQ(item->imgV()->image(), model->image);

    auto empty = PublicPublishContentView::make({ 0, 0, 300, 70 });
    // The caption is set but empty, and it must leave the text empty, since the placeholder is
    // what tells the user to type here.
    empty->configViewWithPubModel(*stored(6, ""));
    EXPECT_EQ(empty->textView()->text(), "");
    EXPECT_EQ(empty->textView()->placeholder(), "请输入图片描述...");
}

TEST(ComposeToolBar, TheSwitchReportsTrueThenFalseAndChangesItsImage)
{
    auto bar = PublicPublishToolBar::initWithFrame({ 0, 0, 320, 44 });
    std::vector<bool> told;
    bar->changeKeyBoardCallBack = [&](bool emoji) { told.push_back(emoji); };
    // The image names what the next tap brings: the keyboard picture while the emoji input is in
    // use, the emoticon picture otherwise. State, callback and image have to change together.
    bar->changeKeyBoardAction();
    EXPECT_TRUE(bar->usingEmotion());
    EXPECT_EQ(bar->emotionBtn()->currentImage()->name, "topic_keyboardbutton_background");
    bar->changeKeyBoardAction();
    EXPECT_EQ(told, (std::vector<bool> { true, false }));
    EXPECT_FALSE(bar->usingEmotion());
    EXPECT_EQ(bar->emotionBtn()->currentImage()->name, "topic_emoticonbutton_background");
}

// Both buttons sit centred on the bar's height, the picture 10 from the left
// and the switch 5 after it, whatever height the bar is given.
TEST(ComposeToolBar, ButtonsAreCentredOnTheBarFromTheLeft)
{
    // Two heights show that the vertical place is worked out and not fixed: 44 gives a top of 4.5
    // and 60 gives 12.5. The switch's x of 50 is 10 + 35 + 5.
    for (double height : { 44.0, 60.0 }) {
        auto bar = PublicPublishToolBar::initWithFrame({ 0, 524, 320, height });
        // The bar is in no window here, so layout is forced before the frames are read.
        bar->layoutIfNeeded();
        const double top = (height - 35) / 2;
        EXPECT_EQ(bar->selectPicBtn()->frame(), platform::CGRect(10, top, 35, 35)) << height;
        EXPECT_EQ(bar->emotionBtn()->frame(), platform::CGRect(50, top, 35, 35)) << height;
        EXPECT_EQ(bar->selectPicBtn()->currentImage()->name, "topic_toolbar_picture");
        int picked = 0;
        bar->selectPicCallBack = [&] { ++picked; };
        EXPECT_TRUE(bar->selectPicBtn()->tap());
        EXPECT_EQ(picked, 1);
    }
}

// --- The composer ---------------------------------------------------------------

// The composer as an extending screen sees it: "提交" counts, checks and
// fills the submission for a new post.
class TestComposer : public PublicPublishViewController {
public:
    // The check comes first and the submission is filled only when it passes. That lets a test
    // tell a refused attempt from an accepted one by whether momentProfile is still null.
    void submitData() override
    {
        ++submits;
        if (checkContent())
            restructureData();
    }
    int submits { 0 };

protected:
    void viewDidLoad() override
    {
        PublicPublishViewController::viewDidLoad();
        setTitle(std::string("测试"));
    }
};

class ComposerTest : public ScreenTest {
protected:
    // The account is signed in before the composer is created, so its class 101 is known when the
    // screen loads and can turn up as the classId of the submission. The composer is pushed over a
    // plain root so that leaving it has a screen to go back to.
    void SetUp() override
    {
        ScreenTest::SetUp();
        TestAccount teacher;
        teacher.userType = 2;
        teacher.classes = { { 101, "小一班" } };
        signInAs(teacher);
        auto root = std::make_shared<platform::UIViewController>();
        navigation = showInNavigation(root);
        screen = std::make_shared<TestComposer>();
        navigation->pushViewController(screen, false);
        settle();
    }

    std::vector<std::string> notes() { return hudTexts(); }

    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<TestComposer> screen;
};

TEST_F(ComposerTest, BuildsTheFieldsTheBarAndTheButtons)
{
    EXPECT_EQ(screen->titleView()->placeholder(), std::optional<std::string>("请输入标题,不超过50字!"));
    EXPECT_EQ(screen->contentView()->placeholder(), "请输入内容...");
    // Before any picture is added the area is one row high, 70 on a screen 320 wide. This differs
    // from a refresh with an empty list, which brings it down to 0.
    EXPECT_EQ(screen->bgContentView()->frame().size.height, (platform::UIScreen::mainScreen().bounds().size.width - 40) * 0.25);
    ASSERT_NE(screen->navigationItem().leftBarButtonItem(), nullptr);
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem()->title(), std::optional<std::string>("取消"));
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), std::optional<std::string>("提交"));
    EXPECT_EQ(screen->publishCount(), 0);
}

// The bar keeps its sides and foot on the view's: at the foot of what is
// seen on a pushed screen before any keyboard came, on the keyboard while
// one is up, and back at the foot after.
TEST_F(ComposerTest, TheToolBarRestsAtTheFootOfTheViewAndRidesTheKeyboard)
{
    auto bar = screen->toolBar();
    const CGRect room = screen->view()->bounds();
    // The bar is 44 high and as wide as the view: in a view 504 high it would rest at y 460.
    const CGRect atRest { 0, room.height() - 44, room.width(), 44 };
    EXPECT_EQ(bar->frame(), atRest);
    EXPECT_EQ(platform::whereOutOfSight(*bar->selectPicBtn()), std::nullopt);
    ASSERT_TRUE(screen->contentView()->becomeFirstResponder());
    // Only the bar's lower edge is compared, since that is what touches the keyboard. The
    // keyboard's height is asked for and not written down, so the check holds for any height.
    EXPECT_EQ(bar->frame().maxY(), room.height() - platform::UIKeyboard::frame().height());
    screen->contentView()->resignFirstResponder();
    EXPECT_EQ(bar->frame(), atRest);
}

// A text taller than the room follows its caret: the title and everything
// under it go up by what does not fit between the bars and the tool bar
// riding the keyboard, so the text's last line ends just above the bar,
// whatever the text's length.
TEST_F(ComposerTest, ALongTextEndsJustAboveTheToolBarOnTheKeyboard)
{
    ASSERT_TRUE(platform::typeInto("title", "春游通知"));
    for (int lines : { 14, 25, 60 }) {
        SCOPED_TRACE(lines);
        std::string text;
        for (int i = 1; i <= lines; ++i)
            text += "第" + std::to_string(i) + "行\n";
        ASSERT_TRUE(platform::typeInto("content", text));
        ASSERT_TRUE(screen->contentView()->isFirstResponder());
        // Read after typing, because focusing the text is what brings up the keyboard and lifts
        // the bar.
        const double barTop = screen->toolBar()->frame().minY();
        ASSERT_LT(barTop, screen->view()->bounds().height() - 44) << "the keyboard is up";
        // The text's frame is measured in the scrolled content and the bar's in the view, so the
        // scroll offset is taken off first. A foot at 900 with an offset of 650 lies at 250 on the
        // screen.
        const double textFoot = screen->contentView()->frame().maxY() - screen->tableView()->contentOffset().y;
        EXPECT_LE(textFoot, barTop);
        // The lower bound matters as much as the upper one: without it, a text scrolled much too
        // far up would pass as well. The last line has to end within 20 points of the bar.
        EXPECT_GT(textFoot, barTop - 20);
        // A negative top means that the title has scrolled out above, so the whole content moved
        // and not just the text inside its own field.
        EXPECT_LT(screen->titleTop(), 0);
    }
}

TEST_F(ComposerTest, EmptyTitlesEscalateAndAMissingTextDoesNotAdvance)
{
    // Together with the sixth tap below, this walks through all the title messages: the first four
    // taps each give a new one, and the fifth and sixth repeat the fourth. The count goes on
    // rising past the last message, to 6.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    // A text alone does not help; the title is what is missing.
    screen->contentView()->setText("内容");
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    EXPECT_EQ(notes(), (std::vector<std::string> { "您还没有输入标题", "没有标题不能发", "真的需要标题", "必须输入标题才能发布!!!",
                           "必须输入标题才能发布!!!", "必须输入标题才能发布!!!" }));
    EXPECT_EQ(screen->publishCount(), 6);

    // A title of spaces passes; a missing text does not, and does not count.
    screen->titleView()->setText("   ");
    screen->contentView()->setText("");
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    EXPECT_EQ(notes().back(), "您还没有输入内容");
    EXPECT_EQ(screen->publishCount(), 6);
    // Still null, so the refused attempt left nothing half filled in the submission.
    EXPECT_EQ(screen->subPubModel()->momentProfile, nullptr);

    screen->contentView()->setText("明天春游");
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    auto moment = screen->subPubModel()->momentProfile;
    ASSERT_NE(moment, nullptr);
    EXPECT_EQ(moment->title, "   ");
    EXPECT_EQ(moment->content, "明天春游");
    // No class was chosen in this test; the id is that of the account's only class.
    EXPECT_EQ(moment->classId, 101);
}

TEST_F(ComposerTest, TitleAndTextAreCutWhileTypingAtACharacterBoundary)
{
    ASSERT_TRUE(platform::typeInto("title", repeat("春", 51)));
    EXPECT_EQ(platform::utf16Length(screen->titleView()->text()), 50u);
    // Cleared because typing adds to the text already there, and the next round must start from an
    // empty title.
    screen->titleView()->setText("");
    // 49 letters and an emoji of two units make 51, one over the limit of 50. Half an emoji may
    // not stay, so only the 49 letters do.
    ASSERT_TRUE(platform::typeInto("title", repeat("a", 49) + "😀"));
    EXPECT_EQ(screen->titleView()->text(), repeat("a", 49));

    ASSERT_TRUE(platform::typeInto("content", repeat("b", 5001)));
    // The letters are ASCII, so the size in bytes equals the number of characters.
    EXPECT_EQ(screen->contentView()->text().size(), 5000u);
}

TEST_F(ComposerTest, PicturesStackWithTagsAndTheAreaGrows)
{
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    const double h = (width - 40) * 0.25;
    screen->appendPictures({ picture(), picture(), picture() });
    auto items = screen->contentItems();
    ASSERT_EQ(items.size(), 3u);
    // Rows start every h + 10, so the third ends at 3h + 20 and the area keeps 20 more below it.
    // On a screen 320 wide h is 70: the rows start at 0, 80 and 160, and the area is 250 high.
    EXPECT_DOUBLE_EQ(screen->bgContentView()->frame().size.height, 3 * h + 40);
    for (size_t i = 0; i < items.size(); ++i) {
        // Tags count from zero, so the tag less its base is the position in dataSource. Captions
        // and deletions find their model through it.
        EXPECT_EQ(items[i]->imgV()->tag(), static_cast<int64_t>(100 + i));
        EXPECT_EQ(items[i]->textView()->tag(), static_cast<int64_t>(1000 + i));
        EXPECT_DOUBLE_EQ(items[i]->frame().origin.y, static_cast<double>(i) * (h + 10));
    }
    // The header holds every picture.
    EXPECT_GE(screen->tableHeaderView()->frame().size.height, screen->bgContentView()->frame().maxY());

    // A caption typed under the second picture goes with it.
    ASSERT_TRUE(items[1]->textView()->insertText("秋千"));
    EXPECT_EQ(screen->dataSource[1]->descriptionStr, std::optional<std::string>("秋千"));

    // Deleting asks first; "取消" keeps the picture.
    items[0]->deleteBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(alertsShown().back(), "提示|是否删除此条内容,删除后不能恢复!");
    ASSERT_TRUE(platform::answerAlert("取消"));
    EXPECT_EQ(screen->dataSource.size(), 3u);
    // The row is fetched again instead of reusing the earlier list, so the test does not depend on
    // the old row objects outliving the first alert.
    screen->contentItems()[0]->deleteBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    ASSERT_TRUE(platform::answerAlert("确定"));
    settle();
    ASSERT_EQ(screen->dataSource.size(), 2u);
    // The captioned picture was second and is now first, in the model as well as in the row, so
    // picture and caption moved up together.
    EXPECT_EQ(screen->dataSource[0]->descriptionStr, std::optional<std::string>("秋千"));
    EXPECT_EQ(screen->contentItems()[0]->textView()->text(), "秋千");
    // The remaining rows are tagged anew: the last one had 102 and now has 101. With the old tag,
    // its delete button would report index 2 in a list of two.
    EXPECT_EQ(screen->contentItems()[1]->deleteBtn()->tag(), 101);

    // Clearing the list does not touch the views by itself, so the refresh has to follow.
    screen->dataSource.clear();
    screen->refreshBgcontentView();
    EXPECT_EQ(screen->bgContentView()->frame().size.height, 0);
}

TEST_F(ComposerTest, TheKeyboardSwitchGoesToTheEditedCaptionElseTheText)
{
    screen->appendPictures({ picture(), picture() });
    // The title being edited: the text takes the emoji keyboard.
    ASSERT_TRUE(screen->titleView()->internalTextView()->focus());
    screen->toolBar()->emotionBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_TRUE(screen->contentView()->isFirstResponder());
    EXPECT_EQ(screen->contentView()->inputView(), screen->emojiInputView());
    // Emoji from the input view go to whichever field took the keyboard, here the text.
    // deleteEmoji then has to remove both UTF-16 units of the character, leaving an empty text.
    screen->setEmojiFromEmojiInputView("😀");
    EXPECT_EQ(screen->contentView()->text(), "😀");
    screen->deleteEmoji();
    EXPECT_EQ(screen->contentView()->text(), "");

    // A caption being edited takes it instead; back to the system keyboard.
    auto caption = screen->contentItems()[1]->textView();
    ASSERT_TRUE(caption->focus());
    screen->changeKeyBoard(true);
    EXPECT_EQ(caption->inputView(), screen->emojiInputView());
    EXPECT_TRUE(caption->isFirstResponder());
    screen->setEmojiFromEmojiInputView("🌸");
    // An emoji put in by code has to reach the model just as typed text does, or the caption would
    // show on screen and be missing from the post.
    EXPECT_EQ(screen->dataSource[1]->descriptionStr, std::optional<std::string>("🌸"));
    // The bar has stood at emoji since its first tap, so this second one reports false. A null
    // inputView stands for the system keyboard, and the caption must keep the focus through the
    // change.
    screen->toolBar()->emotionBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(caption->inputView(), nullptr);
    EXPECT_TRUE(caption->isFirstResponder());

    // The keyboard moves the bar; its height is kept after it hides.
    EXPECT_GT(screen->keyboardHeight(), 0);
    // Taken while the keyboard is up, to compare with the bar's place after hiding: a larger y
    // means that it went down.
    const double shown = screen->toolBar()->frame().origin.y;
    screen->hidenKeyBoard();
    EXPECT_GT(screen->toolBar()->frame().origin.y, shown);
    EXPECT_GT(screen->keyboardHeight(), 0);
    // Hiding also undoes the scrolling: 5 is where the title's top lies at rest.
    EXPECT_EQ(screen->titleTop(), 5);
}

TEST_F(ComposerTest, CameraShotsAreScaledAndTheLimitRefusesMore)
{
    platform::Settings::shared().set("cameraAvailable", "0");
    screen->toolBar()->selectPicBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    ASSERT_TRUE(platform::answerAlert("拍一张"));
    settle();
    // No camera: the photo library of the same picker.
    auto picker = std::dynamic_pointer_cast<platform::UIImagePickerController>(navigation->presentedViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType(), platform::UIImagePickerControllerSourceType::PhotoLibrary);
    // The picked photo is handed to the delegate method directly, in place of a choice made in the
    // picker.
    platform::UIImagePickerInfo info;
    info.originalImage = picture(2560, 1000);
    screen->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, info);
    settle();
    ASSERT_EQ(screen->dataSource.size(), 1u);
    // 2560 is halved to the limit of 1280. The shot has no server id and is not marked as stored,
    // so it will be uploaded.
    EXPECT_EQ(screen->dataSource[0]->image->size.width, 1280);
    EXPECT_EQ(screen->dataSource[0]->picId, 0);
    EXPECT_FALSE(screen->dataSource[0]->isNotSubmitImg);

    // With a limit of 2, the second shot fills it and a third is refused
    // before any choice is offered.
    screen->maxImgCount = 2;
    screen->appendPictures({ picture() });
    screen->toolBar()->selectPicBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(alertsShown().back(), "提示|最多只可选择2张照片");
    ASSERT_TRUE(platform::answerAlert("我知道了"));
    // The limit holds in appendPictures too and not only behind the button: the extra picture is
    // dropped and the count stays at 2.
    screen->appendPictures({ picture() });
    EXPECT_EQ(screen->dataSource.size(), 2u);
}

TEST_F(ComposerTest, AlbumPicksGoToTheEndAndTheNextPickAllowsWhatIsLeft)
{
    auto photos = platform::ALAssetsLibrary::photosDirectory();
    // The folder is emptied first so that the library holds exactly the three photos written
    // below, which the asset count relies on.
    std::filesystem::remove_all(photos);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(fixtures::writeAgedPhoto(photos / ("p" + std::to_string(i) + ".png"), 2000, 1000, 100 - i));
    auto groups = platform::ALAssetsLibrary().groups(platform::ALAssetsGroupAll, nullptr);
    ASSERT_TRUE(groups && !groups->empty());
    auto assets = groups->front()->assets();
    ASSERT_EQ(assets.size(), 3u);

    screen->maxImgCount = 20;
    screen->appendPictures({ picture(), picture() });
    screen->toolBar()->selectPicBtn()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    ASSERT_TRUE(platform::answerAlert("从手机相册选择"));
    settle();
    // The picker may offer what is left of the limit: 20 - 2 = 18 here, and 20 - 5 = 15 once three
    // more are in.
    EXPECT_EQ(screen->pickerMaximum(), 18);
    auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto picker = std::dynamic_pointer_cast<KebzImagePickerController>(presented->viewControllers().front());
    ASSERT_NE(picker, nullptr);
    screen->kebz_imagePickerControllerDidSelectAssets(*picker, assets);
    settle();
    EXPECT_EQ(hudTexts().back(), "正在处理...");
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    ASSERT_EQ(screen->dataSource.size(), 5u);
    // Index 4 is the last album photo, behind the two pictures that were there before. It was 2000
    // wide, so it has been scaled to 1280 like a camera shot.
    EXPECT_EQ(screen->dataSource[4]->image->size.width, 1280);
    EXPECT_EQ(screen->pickerMaximum(), 15);
    std::filesystem::remove_all(photos);
}

TEST_F(ComposerTest, LeavingAsksAndDiscards)
{
    screen->titleView()->setText("草稿");
    ASSERT_TRUE(platform::tapNavigationItem(true, "取消"));
    EXPECT_EQ(alertsShown().back(), "提示|您确定要放弃编辑吗???");
    // The alert's button has the same title as the bar button that opened it, but here it means
    // staying, so both the screen and the draft must still be there.
    ASSERT_TRUE(platform::answerAlert("取消"));
    settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(screen->titleView()->text(), "草稿");
    ASSERT_TRUE(platform::tapNavigationItem(true, "取消"));
    ASSERT_TRUE(platform::answerAlert("确定"));
    settle();
    EXPECT_NE(navigation->topViewController(), screen);
}

TEST_F(ComposerTest, RefreshAllUIShowsAPreFilledPost)
{
    screen->titleStr = "运动会";
    screen->content = "周五举行";
    auto first = stored(41, "接力");
    first->image = picture();
    screen->dataSource = { first, stored(42) };
    // The fields above are plain data, and this call copies them into the title, the text and the
    // picture rows.
    screen->refreshAllUI();
    EXPECT_EQ(screen->titleView()->text(), "运动会");
    EXPECT_EQ(screen->contentView()->text(), "周五举行");
    ASSERT_EQ(screen->contentItems().size(), 2u);
    EXPECT_EQ(screen->contentItems()[0]->textView()->text(), "接力");
    // A stored picture whose image is missing still gets a row, so its caption and place are not
    // lost.
    EXPECT_EQ(screen->contentItems()[1]->imgV()->image(), nullptr);
}

TEST_F(ComposerTest, PreFillingDownloadsStoredPicturesOffTheMainThreadAndKeepsOneThatFailed)
{
    const auto file = testScratchFolder() / "compose_prefill.png";
    // A real image file is written and its bytes served, so the download goes through actual
    // decoding. The width of 12 is looked for again below.
    ASSERT_TRUE(fixtures::writeAgedPhoto(file, 12, 9, 0));
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The pictures are fetched from plain addresses, so the backend has to accept requests without
    // a signature here.
    backend.setRejectUnsigned(false);
    backend.on("GET", "/stored/1.png", ScriptedReply::text(bytes, 200, "image/png"));
    backend.on("GET", "/stored/2.png", ScriptedReply::error(404, 404, "gone"));

    screen->titleStr = "春游";
    screen->content = "带水壶";
    screen->preFill({ { 51, backend.baseUrl() + "/stored/1.png", "草地" }, { 52, backend.baseUrl() + "/stored/2.png", "" } }, 3);
    settle();
    EXPECT_EQ(hudTexts().front(), "正在加载...");
    ASSERT_EQ(screen->dataSource.size(), 2u);
    ASSERT_NE(screen->dataSource[0]->image, nullptr);
    EXPECT_EQ(screen->dataSource[0]->image->size.width, 12);
    EXPECT_EQ(screen->dataSource[0]->picId, 51);
    EXPECT_TRUE(screen->dataSource[0]->isNotSubmitImg);
    // The failed picture keeps its place and its id with a null image. If it were dropped, its id
    // would count as removed: loaded 51, 52 with only 51 kept gives "52", and saving would ask for
    // the deletion of a picture the user never touched.
    EXPECT_EQ(screen->dataSource[1]->image, nullptr);
    EXPECT_EQ(screen->dataSource[1]->picId, 52);
    EXPECT_EQ(screen->titleView()->text(), "春游");
    ASSERT_EQ(screen->contentItems().size(), 2u);
    EXPECT_EQ(screen->contentItems()[0]->textView()->text(), "草地");
}

}
}
