/*
 * Drives the topic editor, its circle chooser and the upload HUD against a scripted backend. Each
 * TopicComposeTest case registers the editor, opens it by name with JSON arguments inside a
 * presented navigation controller, and then checks requests, HUD texts, views or the stack. A
 * groupId among the arguments decides the path: with one the editor publishes directly, without
 * one it goes on to the chooser, which sends once a circle is picked. Creating a post returns an
 * id as plain text, and the picture uploads and the completion call carry that id in their paths.
 * Replies are scripted before the tap that causes the request.
 */
#include "app/common/compose/edit_discover_cloumn_view_controller.h"
#include "app/common/compose/publish_topic_post_view_controller.h"
#include "app/common/compose/upload_progress_hud.h"
#include "app/common/photo_picker/album_common_photo_browser.h"

#include "../support/screen_test.h"

#include "core/helpers/screen_registry.h"
#include "core/model/json_mapper.h"

#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/string_table.h"


#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sprout {
namespace {

// Ends in a slash, so endpoint names are appended without one.
constexpr const char* kComposeTopicApi = "/api/rest/topic/v40/";

platform::UIImagePtr topicPicture() { return platform::UIImage::imageWithColor(platform::UIColor::rgb(0, 120, 200), { 8, 6 }, 1); }

TEST(ComposeUploadHUD, LabelsCountFromTheNextPictureAndNeverDivideByZero)
{
    auto shown = std::make_shared<platform::ProgressHUD>(platform::CGRect { 0, 0, 100, 100 });
    auto& hud = *shown;
    setUploadProgress(hud, 1, 3, 2);
    EXPECT_EQ(hud.labelText(), "正在上传: 2 / 3");
    // The bar shows the share already done, 1 of 3, while the label names the picture now going
    // up, the second.
    EXPECT_DOUBLE_EQ(hud.progress(), 1.0 / 3);
    // With a total of zero a plain division would give NaN, which does not equal 0, so the check
    // below would catch it.
    setUploadProgress(hud, 0, 0, 0);
    EXPECT_EQ(hud.progress(), 0);
    failUploadProgress(hud, 2);
    EXPECT_EQ(hud.labelText(), "发送失败,请检查您的网络");
    EXPECT_EQ(hud.mode(), platform::ProgressHUDMode::Text);
    EXPECT_EQ(hud.margin(), 10);
}

class TopicComposeTest : public ScreenTest {
protected:
    // Only the root is shown here. The cases open the editor themselves because their arguments
    // differ.
    void SetUp() override
    {
        ScreenTest::SetUp();
        TestAccount parent;
        parent.classes = { { 101, "小一班" } };
        signInAs(parent);
        root = std::make_shared<platform::UIViewController>();
        navigation = showInNavigation(root);
    }

    // Creates the editor through the registry, as the app does when it opens a screen by name, and
    // presents it on root in a navigation controller of its own. SetUpRegistry has to run before
    // this. The member presented is overwritten on each call and refers to the latest editor's
    // stack.
    std::shared_ptr<PublishTopicPostViewController> openEditor(nlohmann::json arguments)
    {
        auto screen = std::dynamic_pointer_cast<PublishTopicPostViewController>(
            ScreenRegistry::shared().instantiate("PublishTopicPostViewController", arguments));
        // ASSERT_NE returns without a value and so does not compile in a function that returns
        // one; hence EXPECT_NE here.
        EXPECT_NE(screen, nullptr);
        presented = platform::UINavigationController::make(screen);
        root->presentViewController(presented, false);
        settle();
        return screen;
    }

    // Scripts the list the chooser loads as it opens, so it has to be called before the tap that
    // leads there.
    void joinedCircles(nlohmann::json list) { backend.on("GET", std::string(kComposeTopicApi) + "menu/joined", ScriptedReply::json(list)); }

    // The registry is shared by the whole process, so an entry left by an earlier test is dropped
    // before the real one is put in. GoogleTest calls only SetUp by itself; each case calls this
    // one explicitly.
    void SetUpRegistry()
    {
        ScreenRegistry::shared().unregisterScreen("PublishTopicPostViewController");
        PublishTopicPostViewController::registerScreen();
    }

    std::shared_ptr<platform::UIViewController> root;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::UINavigationController> presented;
};

// The title takes the keyboard as the editor opens: the bar lies right on
// the keyboard, in the room the editor's stack gives its view. When the
// keyboard goes (the picture button's re-layout puts it away), the bar goes
// down by its height to the view's foot, from the system keyboard and from
// the emoji one alike.
TEST_F(TopicComposeTest, TheToolBarRidesOnTheKeyboardAndGoesDownToTheFoot)
{
    SetUpRegistry();
    // Both keyboards are tried because the bar's place is worked out from the height of the one
    // that is showing.
    for (const bool emoji : { false, true }) {
        auto screen = openEditor({ { "isSelectTopicCircle", true } });
        ASSERT_NE(screen, nullptr);
        if (emoji)
            screen->changeKeyboard(true);
        ASSERT_TRUE(platform::UIKeyboard::isVisible());
        const double room = screen->view()->bounds().height();
        EXPECT_EQ(screen->toolView()->frame().maxY(), room - platform::UIKeyboard::frame().height()) << emoji;
        EXPECT_EQ(platform::whereOutOfSight(*screen->toolView()), std::nullopt) << emoji;
        // This stands for what the picture button does: laying the view out again puts the
        // keyboard away.
        screen->resetView();
        EXPECT_FALSE(platform::UIKeyboard::isVisible());
        EXPECT_EQ(screen->toolView()->frame(), platform::CGRect(0, room - 44, screen->view()->bounds().width(), 44)) << emoji;
        // root can present one controller at a time, so this editor has to go before the next
        // round opens another.
        presented->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(TopicComposeTest, TheTitleIsCheckedAndWithoutACircleTheChooserComesFirst)
{
    SetUpRegistry();
    auto screen = openEditor({ { "isSelectTopicCircle", true } });
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), std::optional<std::string>("发表话题"));
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), std::optional<std::string>("下一步"));
    // The first four taps each bring a new message and the fifth repeats the last one.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(platform::tapNavigationItem(false, "下一步"));
    // Four characters, one below the minimum of five, so this title is refused for its length and
    // no longer for being empty.
    ASSERT_TRUE(platform::typeInto("title", "春天来了"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "下一步"));
    EXPECT_EQ(hudTexts(), (std::vector<std::string> { "您还没有输入标题", "没有标题不能发布", "真的需要标题", "必须输入标题才能发布!!!",
                              "必须输入标题才能发布!!!", "标题不能少于5个字！" }));

    // A circle nobody joined: the empty state, and "完成" asks for a choice.
    joinedCircles(nlohmann::json::array());
    // Typing adds to the title: four characters and these two make six, which passes the minimum.
    ASSERT_TRUE(platform::typeInto("title", "的花"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "下一步"));
    settle();
    auto chooser = std::dynamic_pointer_cast<EditDiscoverCloumnViewController>(presented->topViewController());
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isShowingNoJoined());
    EXPECT_EQ(chooser->noJoiedLabel()->text(), "您没有加入话题圈，请加入后再发布！");
    // The editor's chooser is the grid from the bar to the screen's foot
    // and the message: no way from it to the manage mode.
    ASSERT_LT(chooser->view()->bounds().height(), 568) << "laid out below the bar";
    EXPECT_EQ(chooser->collectionView()->frame(), chooser->view()->bounds());
    // Only visible views are gathered, and the comparison covers their order too, so a manage
    // control left showing would fail it.
    std::vector<std::shared_ptr<platform::UIView>> shown;
    for (const auto& view : chooser->view()->subviews())
        if (!view->isHidden())
            shown.push_back(view);
    EXPECT_EQ(shown, (std::vector<std::shared_ptr<platform::UIView>> { chooser->collectionView(), chooser->noJoiedLabel() }));
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    EXPECT_EQ(hudTexts().back(), "请选择您要发布的圈子");
    // Asking for a choice must not send anything, so no post may have been created.
    EXPECT_EQ(requestsTo("POST", std::string(kComposeTopicApi) + "create/topic_post").size(), 0u);
}

TEST_F(TopicComposeTest, ChoosingACircleMarksOnlyTheLastAndSendsAtOnce)
{
    SetUpRegistry();
    // The third circle is not joined although it is in the reply. The chooser has to filter it out
    // itself and offer two.
    joinedCircles({ { { "id", 1 }, { "name", "育儿交流" }, { "joined", true }, { "editable", false }, { "showType", 1 } },
        { { "id", 2 }, { "name", "亲子手工" }, { "joined", true }, { "editable", true }, { "showType", 2 } },
        { { "id", 3 }, { "name", "绘本阅读" }, { "joined", false }, { "editable", true }, { "showType", 2 } } });
    // The reply is the new post's id as plain text, and the completion call below is expected
    // under the same 501.
    backend.on("POST", std::string(kComposeTopicApi) + "create/topic_post", ScriptedReply::text("501"));
    backend.on("POST", std::string(kComposeTopicApi) + "notify_transfer_completed/501", ScriptedReply::text("ok"));
    auto screen = openEditor({ { "isSelectTopicCircle", true } });
    int sent = 0;
    screen->didSendTopicPostCallBack = [&sent] { ++sent; };
    ASSERT_TRUE(platform::typeInto("title", "周末做风筝"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "下一步"));
    settle();
    auto chooser = std::dynamic_pointer_cast<EditDiscoverCloumnViewController>(presented->topViewController());
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->joinedArray().size(), 2u) << "only joined circles are offered";
    EXPECT_FALSE(chooser->isShowingNoJoined());
    // The two selections in a row show that the choice is exclusive: the second clears the first.
    chooser->selectItemAtIndex(0);
    chooser->selectItemAtIndex(1);
    EXPECT_FALSE(chooser->joinedArray()[0]->isSelected);
    EXPECT_TRUE(chooser->joinedArray()[1]->isSelected);
    EXPECT_EQ(chooser->selectGroupIndex(), 1);
    ASSERT_TRUE(platform::tapNavigationItem(false, "完成"));
    settle();
    auto creates = requestsTo("POST", std::string(kComposeTopicApi) + "create/topic_post");
    ASSERT_EQ(creates.size(), 1u);
    // The circle's id is sent and not its position: index 1 holds the circle with id 2.
    EXPECT_EQ(creates[0].jsonBody()["groupId"], 2);
    EXPECT_EQ(creates[0].jsonBody()["title"], "周末做风筝");
    EXPECT_EQ(hudTexts().back(), "发布成功");
    EXPECT_EQ(platform::ProgressHUD::shownHUDs().back()->detailsLabelText(), "请到我的话题查看");
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the editor and its chooser are gone";
}

TEST_F(TopicComposeTest, PicturesGoUpWithTheirDescriptionsAndAFailureKeepsEverything)
{
    SetUpRegistry();
    // With a circle given, the button reads "发布" instead of "下一步", even though isSelectTopicCircle
    // is true: there is nothing left to choose.
    auto screen = openEditor({ { "isSelectTopicCircle", true }, { "groupId", 7 } });
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), std::optional<std::string>("发布"));
    screen->appendPictures({ topicPicture(), topicPicture(), topicPicture() });
    ASSERT_EQ(screen->imgDescArray().size(), 3u);
    // A picture's side is a quarter of the width less 40, and each row adds 10. On a screen 320
    // wide that is 70, so three rows take 240.
    const double side = (platform::UIScreen::mainScreen().bounds().size.width - 40) / 4;
    EXPECT_DOUBLE_EQ(screen->imgBackgroundView()->frame().size.height, 3 * (side + 10));
    // The descriptions are named from 1, so this is the first picture's, and it has to arrive with
    // the first upload.
    ASSERT_TRUE(platform::typeInto("description-1", "第一张"));
    ASSERT_TRUE(platform::typeInto("title", "公园里的秋天"));

    // The first picture is refused every time: the failure note, nothing
    // lost, and the button works again.
    backend.on("POST", std::string(kComposeTopicApi) + "create/topic_post", ScriptedReply::text("502"));
    for (int i = 0; i < 3; ++i)
        backend.on("POST", std::string(kComposeTopicApi) + "create/502/picture", ScriptedReply::error(500, 500, "坏了"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "发布"));
    settle();
    advance(3);
    EXPECT_EQ(hudTexts().back(), "发送失败,请检查您的网络");
    EXPECT_EQ(presented->topViewController(), screen);
    EXPECT_EQ(screen->titleText(), "公园里的秋天");
    EXPECT_EQ(screen->imgTempArray().size(), 3u);
    // The sending flag has to be cleared on failure, since the same button is tapped again below.
    EXPECT_FALSE(screen->isSending());

    // The second attempt creates a new post with the id 503. The different id keeps its uploads
    // apart from the refused ones, so exactly three are counted.
    backend.on("POST", std::string(kComposeTopicApi) + "create/topic_post", ScriptedReply::text("503"));
    for (int i = 0; i < 3; ++i)
        backend.on("POST", std::string(kComposeTopicApi) + "create/503/picture", ScriptedReply::text("ok"));
    backend.on("POST", std::string(kComposeTopicApi) + "notify_transfer_completed/503", ScriptedReply::text("ok"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "发布"));
    settle();
    auto uploads = requestsTo("POST", std::string(kComposeTopicApi) + "create/503/picture");
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(partNamed(uploads[0], "description"), "第一张");
    EXPECT_EQ(partNamed(uploads[1], "description"), "") << "an empty description is sent as an empty part";
    EXPECT_EQ(hudTexts().back(), "发布成功");
}

TEST_F(TopicComposeTest, AtTwentyPicturesOnlyTheLimitIsShown)
{
    SetUpRegistry();
    auto screen = openEditor({ { "groupId", 7 } });
    // The vector repeats one and the same image 17 times. The editor must count every entry and
    // may not treat equal images as one.
    screen->appendPictures(std::vector<platform::UIImagePtr>(17, topicPicture()));
    screen->addImage();
    ASSERT_TRUE(platform::answerAlert("从手机相册选择"));
    settle();
    // The picker allows what is left.
    EXPECT_NE(presented->presentedViewController(), nullptr);
    // Dismissing from the editor's stack closes the picker above it, and the editor stays open for
    // the next step.
    presented->dismissViewControllerAnimated(false);
    settle();
    // Only three of the five fit: 17 + 5 would be 22, and the list stops at 20.
    screen->appendPictures(std::vector<platform::UIImagePtr>(5, topicPicture()));
    EXPECT_EQ(screen->imgTempArray().size(), 20u);
    screen->addImage();
    EXPECT_EQ(alertsShown().back(), "提示|最多只可选择20张照片");
    ASSERT_TRUE(platform::answerAlert("我知道了"));
}

TEST_F(TopicComposeTest, PicturesUnselectedInTheViewerLeaveWithTheirDescriptions)
{
    SetUpRegistry();
    AlbumCommonViewController::setPhotoBrowserOpener([](AlbumCommonViewController& screen, size_t, bool) {
        // The person unselects the first and the third in the viewer.
        screen.navigationController()->pushViewController(std::make_shared<platform::UIViewController>(), false);
        screen.photoBrowserPhotoAtIndexSelectedChanged(0, false);
        screen.photoBrowserPhotoAtIndexSelectedChanged(2, false);
    });
    auto screen = openEditor({ { "groupId", 7 } });
    screen->appendPictures({ topicPicture(), topicPicture(), topicPicture() });
    screen->imgDescArray()[1]->setText("留下");
    screen->showPicture(1);
    settle();
    // Going back from the viewer is what the user does next, and the editor's lists are checked
    // only after it.
    presented->popViewControllerAnimated(false);
    settle();
    ASSERT_EQ(screen->imgTempArray().size(), 1u);
    // The caption belonged to the middle picture, so its survival shows that pictures and
    // descriptions were removed at the same positions.
    EXPECT_EQ(screen->captions(), (std::vector<std::string> { "留下" }));
    AlbumCommonViewController::setPhotoBrowserOpener([](AlbumCommonViewController& screen, size_t, bool) {
        screen.navigationController()->pushViewController(std::make_shared<platform::UIViewController>(), false);
        screen.photoBrowserPhotoAtIndexSelectedChanged(0, false);
    });
    // Indices start at zero, and one picture is left. Unselecting it empties the list and brings
    // the area's height down to 0.
    screen->showPicture(0);
    settle();
    presented->popViewControllerAnimated(false);
    settle();
    EXPECT_TRUE(screen->imgTempArray().empty());
    EXPECT_EQ(screen->imgBackgroundView()->frame().size.height, 0);
    // Later tests in this process open the real viewer.
    AlbumCommonViewController::setPhotoBrowserOpener(openAlbumCommonPhotoBrowser);
}

// --- Editing a post -------------------------------------------------------------

TEST_F(TopicComposeTest, TheChoosersManageModeJoinsAndLeavesCirclesAndSavesThem)
{
    SetUpRegistry();
    // Circles 1 and 2 start as joined and 3 and 4 do not. Circle 1 is the one that cannot be left:
    // it is not editable and has show type 1.
    const nlohmann::json all = { { { "id", 1 }, { "name", "育儿交流" }, { "joined", true }, { "editable", false }, { "showType", 1 } },
        { { "id", 2 }, { "name", "亲子手工" }, { "joined", true }, { "editable", true }, { "showType", 2 } },
        { { "id", 3 }, { "name", "绘本阅读" }, { "joined", false }, { "editable", true }, { "showType", 2 } },
        { { "id", 4 }, { "name", "健康饮食" }, { "joined", false }, { "editable", true }, { "showType", 2 } } };
    joinedCircles(nlohmann::json::array());
    backend.on("GET", std::string(kComposeTopicApi) + "menus/all", ScriptedReply::json(all));
    const std::string save = std::string(kComposeTopicApi) + "menu/save";
    // The replies are taken in order: joining gets the first, the badge's save gets the 500, and
    // "完成" gets the one after it.
    backend.on("POST", save, ScriptedReply::json(all));
    backend.on("POST", save, ScriptedReply::error(500, 500, "坏了"));
    backend.on("POST", save, ScriptedReply::json(all));
    backend.on("POST", save, ScriptedReply::json(all));
    openEditor({ { "isSelectTopicCircle", true } });
    ASSERT_TRUE(platform::typeInto("title", "周末做风筝啦"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "下一步"));
    settle();
    auto chooser = std::dynamic_pointer_cast<EditDiscoverCloumnViewController>(presented->topViewController());
    ASSERT_TRUE(chooser && chooser->isShowingNoJoined());

    // The same screen managing, as an opener of that mode would push it.
    auto manager = std::make_shared<EditDiscoverCloumnViewController>();
    // Set before the push, so the screen knows its mode by the time it loads. It then lists all
    // circles in two sections instead of just the joined ones.
    manager->onlyShowJoinTopic = false;
    std::vector<std::vector<std::shared_ptr<TopicCircleMenu>>> handedBack;
    manager->updateCloumnHandler = [&handedBack](bool success, const std::vector<std::shared_ptr<TopicCircleMenu>>& circles) {
        EXPECT_TRUE(success);
        handedBack.push_back(circles);
    };
    presented->pushViewController(manager, false);
    settle();
    EXPECT_FALSE(manager->navigationItem().rightBarButtonItem());
    // The lists hold pointers, so circles are compared by name; comparing the lists themselves
    // would compare addresses.
    auto names = [](const std::vector<std::shared_ptr<TopicCircleMenu>>& list) {
        std::vector<std::string> out;
        for (const auto& circle : list)
            out.push_back(circle->name);
        return out;
    };
    EXPECT_EQ(names(manager->joinedArray()), (std::vector<std::string> { "育儿交流", "亲子手工" }));
    EXPECT_EQ(names(manager->unJoinedArray()), (std::vector<std::string> { "绘本阅读", "健康饮食" }));
    EXPECT_EQ(manager->collectionView()->numberOfSections(), 2);
    EXPECT_TRUE(platform::visibleViewWithText("我的话题圈"));
    EXPECT_TRUE(platform::visibleViewWithText("全部话题圈"));

    // Joining outside edit mode saves at once: joined first, then the rest,
    // each in its key/value form; the opener is handed the server's list.
    ASSERT_TRUE(platform::tapItemWithText("绘本阅读"));
    settle();
    auto saves = requestsTo("POST", save);
    ASSERT_EQ(saves.size(), 1u);
    auto body = saves[0].jsonBody();
    // The whole arrangement is sent on every save and not just the circle that changed.
    ASSERT_EQ(body.size(), 4u);
    std::vector<int64_t> order;
    for (const auto& circle : body)
        order.push_back(circle["id"].get<int64_t>());
    EXPECT_EQ(order, (std::vector<int64_t> { 1, 2, 3, 4 }));
    // The key goes out as "editeable" although the list came in with "editable". Comparing the
    // whole object also fails on any key too many or too few.
    EXPECT_EQ(body[2], (nlohmann::json { { "id", 3 }, { "name", "绘本阅读" }, { "joined", true }, { "editeable", true }, { "showType", 2 },
                           { "website", "" }, { "isSelected", false }, { "isEdit", false } }));
    EXPECT_EQ(body[3]["joined"], false);
    ASSERT_EQ(handedBack.size(), 1u);
    EXPECT_EQ(names(handedBack[0]), (std::vector<std::string> { "育儿交流", "亲子手工", "绘本阅读", "健康饮食" }));

    // Edit mode: badges on the circles one may leave; a tap moves one down
    // without saving, a badge moves one and saves (which fails: nothing is
    // said, the arrangement stays), "完成" saves.
    ASSERT_TRUE(platform::tapText("编辑"));
    EXPECT_TRUE(manager->isEdit());
    EXPECT_TRUE(platform::visibleViewWithText("完成"));
    EXPECT_FALSE(manager->joinedArray()[0]->isEdit) << "a circle of show type 1 stays";
    EXPECT_TRUE(manager->joinedArray()[1]->isEdit);
    // Circle 1 has no badge, so this tap must leave it in place, while the next one moves "亲子手工"
    // to the end of the other list.
    ASSERT_TRUE(platform::tapItemWithText("育儿交流"));
    ASSERT_TRUE(platform::tapItemWithText("亲子手工"));
    EXPECT_EQ(names(manager->joinedArray()), (std::vector<std::string> { "育儿交流", "绘本阅读" }));
    EXPECT_EQ(names(manager->unJoinedArray()), (std::vector<std::string> { "健康饮食", "亲子手工" }));
    EXPECT_EQ(requestsTo("POST", save).size(), 1u);
    // Remembered so that the loop further down looks only at HUDs shown from here on.
    const auto hudsBefore = hudTexts().size();
    // Calls what a tap on the badge does, for "绘本阅读" at index 1. This save gets the 500, and the
    // circle still has to stay in the lower list.
    manager->deleteCircle(manager->joinedArray()[1]);
    settle();
    EXPECT_EQ(requestsTo("POST", save).size(), 2u);
    EXPECT_EQ(names(manager->unJoinedArray()), (std::vector<std::string> { "健康饮食", "亲子手工", "绘本阅读" }));
    ASSERT_TRUE(platform::tapText("完成"));
    settle();
    EXPECT_FALSE(manager->isEdit());
    ASSERT_EQ(requestsTo("POST", save).size(), 3u);
    // The third save reflects every move so far: circle 1 is the only joined one left and comes
    // first, and from index 1 on the circles are sent as not joined.
    EXPECT_EQ(requestsTo("POST", save)[2].jsonBody()[0]["id"], 1);
    EXPECT_EQ(requestsTo("POST", save)[2].jsonBody()[1]["joined"], false);
    // Only the loading HUDs of the saves: the failure said nothing.
    for (size_t i = hudsBefore; i < hudTexts().size(); ++i)
        EXPECT_EQ(hudTexts()[i], "");
    // Out of edit mode a joined circle stays where it is.
    ASSERT_TRUE(platform::tapItemWithText("育儿交流"));
    // The same tap that moves a circle down in edit mode does nothing here, so a joined circle
    // cannot be left by accident while browsing.
    EXPECT_EQ(manager->joinedArray().size(), 1u);
}

}
}
