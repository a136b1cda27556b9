/*
 * Drives the publishing form, and at the end the slideshow player, against a fake back end. The
 * fixture scripts the topic reply, builds the form through the screen registry, pushes it and lets
 * pending work settle, so a test starts from a loaded form. Tests then act through the form's own
 * methods or its controls and compare three things: what is on screen, what requestRecord-style
 * state the form would send, and which requests reached the back end. Replies for one address are
 * queued in the order they are scripted, so scripting has to come before the action that uses
 * them.
 */
#include "growth_record_test_support.h"

#include "app/features/growth_record/image_player_view_controller.h"
#include "app/features/growth_record/publish_view_controller.h"

#include "app/common/compose/comment_image_view.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/informations.h"

#include "restapi/gen/models_children.h"

#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/drawing.h"
#include "platform/ui/driver.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_snapshot.h"

namespace sprout {
namespace {

// The fixture is itself a CloudManagerDelegate, but it hears nothing until a test adds it to the
// manager. Only the publishing test does so, and it removes it again before the fixture goes.
class PublisherTest : public GrowthRecordScreenTest, public CloudManagerDelegate {
protected:
    // Arguments reach the screen as the registry's JSON, the way any caller opens it. The result
    // is null if the registry builds some other type.
    std::shared_ptr<PublishViewController> openPublisher(nlohmann::json arguments)
    {
        // The doubled comma is deliberate: it gives an empty middle piece, which must not become a
        // topic, so the form ends with two topics and not three.
        backend.on("GET", std::string(kShowApi) + "label", ScriptedReply::text("亲子时光,,才艺展示"));
        auto screen = std::dynamic_pointer_cast<PublishViewController>(ScreenRegistry::shared().instantiate("PublishViewController", arguments));
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }

    static platform::UIImagePtr picture() { return platform::UIImage::imageWithColor(platform::UIColor::redColor(), { 8, 6 }, 1); }

    void didReceiveNewChildRecordWithChildId(int64_t childId) override { events.push_back(childId); }

    // One entry per notice, in order of arrival, so comparing with a one-element list also proves
    // that no second notice came.
    std::vector<int64_t> events;
};

// Follows the grid from empty to full and back. Below nine pictures a trailing add cell follows
// them: none gives 1 cell, eight give 9. At nine pictures the add cell is gone and the count stays
// 9, so only the tags tell the two states apart.
TEST_F(PublisherTest, GridGrowsToNinePicturesAndDeletes)
{
    auto screen = openPublisher({ { "isRightItem", true }, { "childId", kRecordChild } });
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "发表成长记");
    EXPECT_EQ(screen->topicArray(), (std::vector<std::string> { "亲子时光", "才艺展示" }));
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    // Four cells share a line, and 35 points are left for the space around them. On a screen 320
    // points wide a side would be (320 - 35) / 4 = 71.25.
    const double side = (width - 35) / 4;
    // Looks the cells up afresh on every call, because the grid changes between checks. The cast
    // leaves out the other subviews, and the order is that of the subviews.
    auto cells = [&] {
        std::vector<std::shared_ptr<CommentImageView>> found;
        for (const auto& view : screen->inputBgView()->subviews())
            if (auto cell = std::dynamic_pointer_cast<CommentImageView>(view))
                found.push_back(cell);
        return found;
    };
    EXPECT_EQ(cells().size(), 1u);
    // Tag 0 marks the add cell; picture cells count up from kFirstPictureTag.
    EXPECT_EQ(cells()[0]->tag(), 0);
    screen->appendPictures(std::vector<platform::UIImagePtr>(8, picture()));
    EXPECT_EQ(cells().size(), 9u);
    // Nine cells at four a line make three lines. The first is within side + 90 and each of the
    // other two adds side + 5, so a side of 71.25 gives 161.25 + 152.5 = 313.75.
    EXPECT_DOUBLE_EQ(screen->inputBgView()->frame().size.height, side + 90 + 2 * (side + 5));
    // Eight plus two would be ten: the list takes one more and drops the rest.
    screen->appendPictures({ picture(), picture() });
    EXPECT_EQ(screen->imgTempArray().size(), 9u);
    EXPECT_EQ(cells().size(), 9u) << "no add cell at nine pictures";
    EXPECT_EQ(cells()[8]->tag(), CommentImageView::kFirstPictureTag + 8);
    ASSERT_NE(cells()[2]->deleteButton(), nullptr);
    // The tile is placed before its picture, so its delete button sits in its top right corner.
    EXPECT_DOUBLE_EQ(cells()[2]->deleteButton()->frame().origin.x, side - 20);
    // Deleting goes through the tile's own button. With eight pictures left there is room again,
    // so the add cell returns as the last one.
    ASSERT_TRUE(cells()[2]->deleteButton()->tap());
    EXPECT_EQ(screen->imgTempArray().size(), 8u);
    EXPECT_EQ(cells().back()->tag(), 0);
}

TEST_F(PublisherTest, DatePublicSwitchAndTextRules)
{
    auto screen = openPublisher({ { "isRightItem", true }, { "childId", kRecordChild } });
    // A date that is allowed comes back without its leading zeros and raises no message.
    EXPECT_EQ(screen->setPublishTime(std::string("2020年01月02日")), "2020年1月2日");
    auto notes = hudTexts();
    EXPECT_EQ(std::find(notes.begin(), notes.end(), "请选择正确时间"), notes.end());
    // A day in the future is replaced by today, and the person is told to choose a proper time.
    EXPECT_EQ(screen->setPublishTime(std::string("2100年01月01日")), DateHelper::formaterDate(DateHelper::now(), 3));
    EXPECT_EQ(hudTexts().back(), "请选择正确时间");
    // The next refusal shows the same words as the last one, so only a growing count proves that a
    // new message appeared.
    const size_t shown = hudTexts().size();
    EXPECT_EQ(screen->setPublishTime(std::string("1960年01月01日")), DateHelper::formaterDate(DateHelper::now(), 3)) << "no record is of a day before 1970";
    EXPECT_EQ(hudTexts().size(), shown + 1);
    EXPECT_EQ(hudTexts().back(), "请选择正确时间");
    EXPECT_EQ(screen->setPublishTime(std::nullopt), "");

    // A label goes only with a public record.
    screen->switchAction(true);
    EXPECT_FALSE(screen->rowWithTag(PublishViewController::kTopicRowTag)->isHidden());
    EXPECT_EQ(screen->descLabel()->text(), "公开的照片会被所有人看到");
    screen->topicLabel()->setText("才艺展示");
    EXPECT_EQ(screen->recordRequest()->label, "才艺展示");
    EXPECT_EQ(screen->recordRequest()->purview, 1);
    // The topic label still holds its text here. The request must leave it out because the record
    // is private, not because the text was cleared.
    screen->switchAction(false);
    EXPECT_EQ(screen->recordRequest()->label, "");
    EXPECT_EQ(screen->recordRequest()->purview, 0);

    // One character over the limit of 500. Each is a single byte, so size() counts characters here
    // too.
    std::string text(501, 'a');
    screen->textView()->setText(text);
    screen->textViewDidChange(*screen->textView());
    EXPECT_EQ(screen->textView()->text().size(), 500u);
    // A typed line break is refused.
    EXPECT_FALSE(screen->textViewShouldChangeTextInRange(*screen->textView(), {}, "\n"));
}

// Each row's title label is as wide as its title: the picture draws every
// title whole, the public row's "投稿到:" in its 50 points too.
TEST_F(PublisherTest, EachRowsTitleIsDrawnWhole)
{
    auto screen = openPublisher({ { "isRightItem", true }, { "childId", kRecordChild } });
    // The topic row is for public records, so the switch goes on before the rows are drawn.
    screen->switchAction(true);
    const std::pair<int64_t, std::string> rows[] = {
        { PublishViewController::kDateRowTag, "日期:" },
        { PublishViewController::kOpenRowTag, "公开:" },
        { PublishViewController::kTopicRowTag, "投稿到:" },
    };
    for (const auto& [tag, title] : rows) {
        auto row = screen->rowWithTag(tag);
        ASSERT_NE(row, nullptr) << title;
        platform::displayViewTree(*row);
        platform::CGContext picture;
        platform::renderViewInContext(*row, picture);
        std::vector<std::string> drawn;
        // Reads the strings from the recorded drawing operations. A shortened title would be
        // recorded as a different string, so only an exact match counts.
        for (const auto& op : picture.operations())
            if (op.name == "text")
                drawn.push_back(op.text);
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), title), drawn.end()) << title << " drawn as " << (drawn.empty() ? "" : drawn.front());
    }
}

// The date panel comes up over the rows: the form moves up by what the
// panel would hide of them, as far as the grid above pushed them down, and
// back as the panel goes; the text's own keyboard moves nothing.
TEST_F(PublisherTest, TheDatePanelMovesTheFormUpByWhatItWouldHide)
{
    auto screen = openPublisher({ { "isRightItem", true }, { "childId", kRecordChild } });
    auto dateRow = screen->rowWithTag(PublishViewController::kDateRowTag);
    std::shared_ptr<platform::UIControl> opener;
    // The opener is the control in the date row that is not the date field itself.
    for (const auto& view : dateRow->subviews())
        if (auto control = std::dynamic_pointer_cast<platform::UIControl>(view); control && control != screen->dateField())
            opener = control;
    ASSERT_NE(opener, nullptr);
    struct Case {
        const char* what;
        size_t pictures;
    };
    // Both cases use the same form. The first leaves only the add cell, on one line; the second
    // adds four pictures, which makes five cells and a second line, so the rows below start lower.
    for (const Case c : { Case { "no picture", 0 }, Case { "a second line of pictures", 4 } }) {
        SCOPED_TRACE(c.what);
        screen->appendPictures(std::vector<platform::UIImagePtr>(c.pictures, picture()));
        ASSERT_TRUE(opener->tap());
        ASSERT_TRUE(screen->dateField()->isFirstResponder());
        const double panel = platform::UIKeyboard::frame().height();
        // The expected shift follows the place of the info block: if it started at y 300 and the
        // panel were 216 high, the form would rise by 300 + 145 - 216 = 229.
        const double up = screen->infoBgView()->frame().origin.y + 145 - panel;
        // Without a real shift the checks below would compare with zero or less and prove nothing
        // about the movement.
        ASSERT_GT(up, 0);
        EXPECT_DOUBLE_EQ(screen->offsetY(), up);
        EXPECT_DOUBLE_EQ(screen->bgScroll()->frame().origin.y, -up);
        screen->dateField()->resignFirstResponder();
        EXPECT_DOUBLE_EQ(screen->bgScroll()->frame().origin.y, 0);
    }
    ASSERT_TRUE(screen->textView()->becomeFirstResponder());
    EXPECT_DOUBLE_EQ(screen->bgScroll()->frame().origin.y, 0) << "the text stays where it is typed";
    screen->textView()->resignFirstResponder();
    EXPECT_DOUBLE_EQ(screen->bgScroll()->frame().origin.y, 0);
}

TEST_F(PublisherTest, PublishingSavesThenUploadsEachPictureAndClosesOnce)
{
    auto& delegates = manager;
    // The test framework owns the fixture, so this pointer has a deleter that does nothing; an
    // ordinary one would delete the running test.
    auto listener = std::shared_ptr<CloudManagerDelegate>(this, [](CloudManagerDelegate*) { });
    delegates.addDelegate(listener);
    auto screen = openPublisher({ { "isRightItem", true }, { "childId", kRecordChild } });
    int blocks = 0;
    screen->setDidSendAllRecordBlock([&blocks] { ++blocks; });

    // No picture: the alert, nothing sent.
    screen->publish();
    settle();
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(topAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "请插入图片");
    ASSERT_TRUE(platform::answerAlert("确定"));
    EXPECT_EQ(requestsTo("PUT", std::string(kShowApi) + "create").size(), 0u);

    // A save reply that is no id list is a failed save: the form stays.
    screen->appendPictures({ picture(), picture(), picture() });
    screen->textView()->setText("第一次跳绳");
    // The reply starts with a valid id but holds more than digits and commas. The whole reply is
    // refused, so no picture is sent and the publishing flag is cleared for another try.
    backend.on("PUT", std::string(kShowApi) + "create", ScriptedReply::text("15020&x=1"));
    screen->publish();
    settle();
    EXPECT_EQ(requestsTo("POST", std::string(kShowApi) + "create/picture").size(), 0u);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_FALSE(screen->isPublishing());

    // The retry gets a good id, and the second of its three uploads fails. The failure must not
    // hold back the third picture or keep the form open.
    backend.on("PUT", std::string(kShowApi) + "create", ScriptedReply::text("15020"));
    backend.on("POST", std::string(kShowApi) + "create/picture", ScriptedReply::text("ok"));
    backend.on("POST", std::string(kShowApi) + "create/picture", ScriptedReply::error(500, 500, "坏了"));
    backend.on("POST", std::string(kShowApi) + "create/picture", ScriptedReply::text("ok"));
    screen->publish();
    // Comes before any work has settled, so the first publish is still running and this one must
    // do nothing. Two saves in all: the refused one above and this run's.
    screen->publish();
    settle();
    auto saves = requestsTo("PUT", std::string(kShowApi) + "create");
    ASSERT_EQ(saves.size(), 2u) << "a second tap while publishing sends nothing";
    auto body = saves.back().jsonBody();
    EXPECT_EQ(body["childId"], kRecordChild);
    EXPECT_EQ(body["content"], "第一次跳绳");
    EXPECT_EQ(body["purview"], 0);
    EXPECT_EQ(body["pictureCount"], 3);
    // The time is in milliseconds but falls on a whole second.
    EXPECT_EQ(body["recordTime"].get<int64_t>() % 1000, 0);
    auto uploads = requestsTo("POST", std::string(kShowApi) + "create/picture");
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[0].queryValue("childRecordIds"), "15020");
    // Each picture carries a key of its own, while the record id is the one the save returned.
    EXPECT_NE(uploads[0].queryValue("pictureKey"), uploads[1].queryValue("pictureKey"));
    ASSERT_EQ(uploads[0].parts.size(), 1u);
    EXPECT_EQ(uploads[0].parts[0].name, "picture");
    // The block and the delegate notice come once for the whole run, not once per picture.
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(events, (std::vector<int64_t> { kRecordChild }));
    EXPECT_NE(std::find(hudTexts().begin(), hudTexts().end(), "操作失败"), hudTexts().end());
    EXPECT_NE(navigation->topViewController(), screen);
    // The manager is shared by the whole process, so the fixture has to leave it before it is
    // destroyed.
    delegates.removeDelegate(listener.get());
}

TEST_F(PublisherTest, ExitAsksFirstAndCloses)
{
    auto screen = openPublisher({ { "isRightItem", true } });
    screen->cancelEdit();
    auto alert = topAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(platform::answerAlert("Cancel"));
    settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    screen->cancelEdit();
    ASSERT_TRUE(platform::answerAlert("Exit"));
    settle();
    EXPECT_NE(navigation->topViewController(), screen);
}

TEST_F(PublisherTest, ChildChipsWrapAndKeepOneChoice)
{
    // The account's children: one whose name is wider than a line's room.
    auto account = manager.currentAccount();
    // The name must change before the form opens, since the chips are laid out from the account's
    // children at that point.
    account->children[1]->displayName = std::string(60, 'W');
    // Child 5 is not among the account's children, 81 and 82, so the choice falls back to the
    // first of them.
    auto screen = openPublisher({ { "isRightItem", true }, { "needSelectChild", true }, { "childId", 5 } });
    EXPECT_EQ(screen->currentChildId(), kRecordChild);
    auto row = screen->rowWithTag(PublishViewController::kChildRowTag);
    ASSERT_NE(row, nullptr);
    auto first = std::dynamic_pointer_cast<PublicRecordSelectBabyView>(row->viewWithTag(PublishViewController::kFirstChipTag));
    auto second = std::dynamic_pointer_cast<PublicRecordSelectBabyView>(row->viewWithTag(PublishViewController::kFirstChipTag + 1));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isSelected());
    EXPECT_DOUBLE_EQ(second->frame().origin.y, 40) << "the long name starts a new line";
    // The second line starts at 40 and the row ends 35 points below that.
    EXPECT_DOUBLE_EQ(row->frame().size.height, 75);
    screen->selectChildWithTag(PublishViewController::kFirstChipTag + 1);
    EXPECT_EQ(screen->currentChildId(), kRecordOtherChild);
    EXPECT_FALSE(first->isSelected());
    // Choosing the chosen chip again keeps it; a chip does not switch itself off, so there is
    // still one child to publish for.
    screen->selectChildWithTag(PublishViewController::kFirstChipTag + 1);
    EXPECT_TRUE(second->isSelected());
    EXPECT_EQ(screen->recordRequest()->childId, kRecordOtherChild);
}

TEST(PublisherRules, IdListsAndLabels)
{
    EXPECT_TRUE(PublishViewController::isRecordIdList("15020"));
    EXPECT_TRUE(PublishViewController::isRecordIdList("1,2,3"));
    // Covers an empty list, empty entries at the start, the end and the middle, and characters
    // other than digits and commas.
    for (const char* bad : { "", ",1", "1,", "1,,2", "1;2", "-1", "1 2", "../x" })
        EXPECT_FALSE(PublishViewController::isRecordIdList(bad)) << bad;
    // Topics are read more leniently than ids: empty pieces are dropped and the rest kept.
    EXPECT_EQ(PublishViewController::labelsFromText(",a,,b,"), (std::vector<std::string> { "a", "b" }));
}

TEST_F(PublisherTest, SlideshowMusicAndBarsGoTogether)
{
    auto player = std::dynamic_pointer_cast<ImagePlayerViewController>(ScreenRegistry::shared().instantiate("ImagePlayerViewController",
        { { "titleString", "小明的成长记" }, { "pictures", nlohmann::json::array({ "http://127.0.0.1:1/a.png" }) }, { "text1", { "一岁" } } }));
    navigation->presentViewController(player, false);
    settle();
    EXPECT_TRUE(player->isPlaying());
    // No loading text was passed and no picture has been reported, so the caption is empty.
    EXPECT_EQ(player->text1Label()->text(), "");
    EXPECT_TRUE(player->audioPlayer()->url.ends_with("/music/gita.mp3")) << player->audioPlayer()->url;
    // The call toggles: the first pauses the music and the pictures together, the second resumes
    // them.
    player->playMusic();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->kenView()->isPaused());
    player->playMusic();
    EXPECT_FALSE(player->kenView()->isPaused());

    // Also a toggle: the bar opens to 44 points first and closes to 0 on the next call.
    player->hideBar();
    settle();
    EXPECT_DOUBLE_EQ(player->topBarView()->frame().size.height, 44);
    player->hideBar();
    settle();
    EXPECT_DOUBLE_EQ(player->topBarView()->frame().size.height, 0);

    player->didShowImageAtIndex(0);
    EXPECT_EQ(player->text1Label()->text(), "一岁");
    // Only one caption was given, so index 5 lies past the list and must clear the text, not keep
    // the last caption.
    player->didShowImageAtIndex(5);
    EXPECT_EQ(player->text1Label()->text(), "");
    EXPECT_EQ(player->text2Label()->text(), "");
    player->back();
    settle();
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

}
}
