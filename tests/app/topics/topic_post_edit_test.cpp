/*
 * Opens the edit screen on a post with stored pictures, changes it and checks what is sent when it
 * is submitted. The post itself goes first, with the ids of removed pictures; then each kept
 * picture sends its description and place, each new one its image, and a last call reports the
 * transfer as complete. The fixture puts a root screen underneath and counts reloads, so success
 * shows as one reload and a return to the root. Answers must be scripted before the submit button
 * is tapped.
 */
#include "app/features/topics/topic_post_edit_view_controller.h"

#include "topics_test_support.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/driver.h"
#include "platform/ui/progress_hud.h"

#include "support/photo_fixtures.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace sprout {
namespace {

platform::UIImagePtr editPicture() { return platform::UIImage::imageWithColor(platform::UIColor::rgb(0, 120, 200), { 8, 6 }, 1); }

class TopicEditTest : public TopicsScreenTest {
protected:
    void SetUp() override
    {
        TopicsScreenTest::SetUp();
        root = std::make_shared<platform::UIViewController>();
        show(root);
    }

    // Stored pictures get the ids 61, 62 and so on, with descriptions numbered from 1. Their
    // addresses lead to the scripted backend, which serves the bytes of a freshly written photo,
    // so the screen can load them like real ones. With 0 the post has no pictures.
    std::shared_ptr<TopicPostEditViewController> openEdit(int pictures)
    {
        const auto file = testScratchFolder() / "compose_topic_edit.png";
        EXPECT_TRUE(fixtures::writeAgedPhoto(file, 10, 10, 0));
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        nlohmann::json list = nlohmann::json::array();
        for (int i = 1; i <= pictures; ++i) {
            const std::string path = "/topicpics/" + std::to_string(i) + ".png";
            backend.on("GET", path, ScriptedReply::text(bytes, 200, "image/png"));
            list.push_back({ { "id", 60 + i }, { "picture", backend.baseUrl() + path }, { "description", "图" + std::to_string(i) } });
        }
        nlohmann::json post { { "id", 88 }, { "title", "我们的菜园" }, { "content", "种了番茄" }, { "menuId", 4 }, { "imageTextList", list } };
        auto screen = std::dynamic_pointer_cast<TopicPostEditViewController>(
            ScreenRegistry::shared().instantiate("TopicPostEditViewController", { { "topicPostModel", post } }));
        EXPECT_NE(screen, nullptr);
        screen->reloadTopicDetailBlock = [this] { ++reloads; };
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }

    static std::string api(const std::string& rest) { return std::string(kTopicsBase) + "/" + rest; }

    std::shared_ptr<platform::UIViewController> root;
    int reloads { 0 };
};

TEST_F(TopicEditTest, KeptRemovedAndNewPicturesTravelTheirOwnWays)
{
    auto screen = openEdit(3);
    EXPECT_EQ(screen->title(), std::optional<std::string>("话题编辑"));
    ASSERT_EQ(screen->dataSource.size(), 3u);
    EXPECT_EQ(screen->titleView()->text(), "我们的菜园");
    EXPECT_EQ(screen->contentItems()[2]->textView()->text(), "图3");

    // The second stored picture goes, two new ones come.
    screen->dataSource.erase(screen->dataSource.begin() + 1);
    screen->appendPictures({ editPicture(), editPicture() });
    backend.on("POST", api("edit/topic_post"), ScriptedReply::text("88"));
    for (int64_t id : { 61, 63 })
        backend.on("POST", api("edit/" + std::to_string(id) + "/picture"), ScriptedReply::text("ok"));
    for (int i = 0; i < 2; ++i)
        backend.on("POST", api("create/88/picture"), ScriptedReply::text("ok"));
    backend.on("POST", api("notify_transfer_completed/88"), ScriptedReply::text("ok"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();

    auto edits = requestsTo("POST", api("edit/topic_post"));
    ASSERT_EQ(edits.size(), 1u);
    auto body = edits[0].jsonBody();
    EXPECT_EQ(body["id"], 88);
    EXPECT_EQ(body["groupId"], 4);
    EXPECT_EQ(body["pictureIds"], "62");
    auto kept = requestsTo("POST", api("edit/63/picture"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(partNamed(kept[0], "picture")) << "a kept picture is not sent again";
    // Places count from 1 after the removal: 61 is 1, 63 moves up from 3 to 2, and the new
    // pictures take 3 and 4.
    EXPECT_EQ(partNamed(kept[0], "pictureIndex"), "2");
    auto added = requestsTo("POST", api("create/88/picture"));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(partNamed(added[1], "pictureIndex"), "4");
    EXPECT_TRUE(partNamed(added[1], "picture"));
    EXPECT_EQ(hudTexts().back(), "正在上传: 4 / 4") << "the finished label shows the count on both sides";
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(TopicEditTest, WithoutPicturesTheEditEndsAtTheCheckMarkAndFailuresStay)
{
    auto screen = openEdit(0);
    // Two characters, below the minimum of five, so the title is refused with a message of its
    // own.
    screen->titleView()->setText("菜园");
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    EXPECT_EQ(hudTexts().back(), "标题不能少于5个字！");
    screen->titleView()->setText("");
    // Submitted twice on purpose: the second refusal must read the same as the first.
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    EXPECT_EQ(hudTexts().back(), "必须输入标题才能发布!!!") << "no escalation on the edit screen";

    screen->titleView()->setText("我们的小菜园");
    backend.on("POST", api("edit/topic_post"), ScriptedReply::error(500, 500, "坏了"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    EXPECT_EQ(hudTexts().back(), "发送失败,请检查您的网络");
    // After a failure the screen stays open with the edit, so the same button can send it again
    // below.
    EXPECT_EQ(navigation->topViewController(), screen);

    backend.on("POST", api("edit/topic_post"), ScriptedReply::text("88"));
    backend.on("POST", api("notify_transfer_completed/88"), ScriptedReply::text("ok"));
    ASSERT_TRUE(platform::tapNavigationItem(false, "提交"));
    settle();
    auto hud = platform::ProgressHUD::shownHUDs().back();
    EXPECT_EQ(hud->mode(), platform::ProgressHUDMode::CustomView);
    // With nothing removed the field is still sent, as an empty string.
    EXPECT_EQ(requestsTo("POST", api("edit/topic_post")).back().jsonBody()["pictureIds"], "");
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(navigation->topViewController(), root);
}

}
}
