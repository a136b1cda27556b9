/*
 * Drives the child form and the favourites list against scripted server replies and checks both
 * what is sent and what the screens keep. The child tests edit fields, tap save and read the
 * multipart request back through sentProfile() and sentPicture(). The favourites tests script
 * pages by the id they start from, then scroll, swipe, tap or retry and compare the rows with the
 * paths asked. Replies must be scripted before the action that triggers the request. Favourites
 * carry two ids, and several tests depend on which one is used where.
 */
#include "app/features/me_settings/child_info_view_controller.h"
#include "app/features/me_settings/my_collected_view_controller.h"
#include "me_settings_test_support.h"

#include "app/support/fake_topic_post.h"
#include "app/support/texts_showing_nothing.h"

#include "app/common/profile/my_collected_cell.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/media/image.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

constexpr const char* kUpdateChildPath = "/api/rest/v1/relation/child/update";
// The id to continue from is appended: 0 for the first page, then the smallest id already in the
// list.
constexpr const char* kFavouritesPrefix = "/api/rest/v3/user/favourite/list/";
constexpr const char* kDeletePrefix = "/api/rest/v3/user/favourite/delete/";

class ChildInfoTest : public MeSettingsScreenTest {
protected:
    // Opens the form for child 80, the first id setChildren() hands out, in an account of user
    // type 1. Gender and birthday are written into the account's own child object before the scene
    // is made, so the form loads them. Returns null if the scene has another type.
    std::shared_ptr<ChildInfoViewController> openChild(int64_t gender)
    {
        signIn(1);
        setChildren({ kMeClass });
        auto child = manager.currentAccount()->children.front();
        child->gender = gender;
        child->birthday = static_cast<int64_t>(DateHelper::changeTime(DateHelper::getDateFromString("2021年03月05日", 0)));
        auto scene = UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier("ChildInfo");
        // The key is called "childModel", but the value handed over is the child's id.
        scene->setValue("childModel", child->childId);
        // An empty screen sits below the form so that a successful save has something to go back
        // to: the stack shrinks from two to one.
        navigation = UINavigationController::make(std::make_shared<UIViewController>());
        window->setRootViewController(navigation);
        navigation->pushViewController(scene, false);
        settle();
        return std::dynamic_pointer_cast<ChildInfoViewController>(scene);
    }
    // Reads the latest update request. Gives JSON null when nothing was sent or no part is named
    // "ChildProfile". Malformed content does not throw, because exceptions are switched off in
    // parse(); it yields a discarded value, for which is_object() is false.
    nlohmann::json sentProfile() const
    {
        auto sent = requestsTo("POST", kUpdateChildPath);
        if (sent.empty())
            return nullptr;
        for (const auto& part : sent.back().parts)
            if (part.name == "ChildProfile")
                return nlohmann::json::parse(part.content, nullptr, false);
        return nullptr;
    }
    // Call it only after an update was sent, since back() needs a non-empty list. Any part other
    // than "ChildProfile" counts as the picture.
    bool sentPicture() const
    {
        auto sent = requestsTo("POST", kUpdateChildPath);
        for (const auto& part : sent.back().parts)
            if (part.name != "ChildProfile")
                return true;
        return false;
    }
};

TEST_F(ChildInfoTest, BirthdaysReadWithOrWithoutPadding)
{
    auto padded = ChildInfoViewController::birthdayFromText("2021年03月05日");
    ASSERT_TRUE(padded);
    EXPECT_EQ(ChildInfoViewController::birthdayFromText("2021年3月5日"), padded);
    EXPECT_FALSE(ChildInfoViewController::birthdayFromText("三月五日"));
    // Has the right shape but names no real date: month 13 and day 40 must be refused, not rolled
    // over into the next year.
    EXPECT_FALSE(ChildInfoViewController::birthdayFromText("2021年13月40日"));
}

TEST_F(ChildInfoTest, SavingUntouchedSendsTheSameChildWithoutAPicture)
{
    backend.on("POST", kUpdateChildPath, ScriptedReply::json({ { "id", 80 }, { "displayName", "宝宝80" } }));
    auto screen = openChild(2);
    ASSERT_TRUE(screen);
    // A stored gender of 2 is shown as 男 and goes out as 1, so saving an untouched form can still
    // change this number.
    EXPECT_EQ(screen->childSexTF()->text(), "男");
    EXPECT_EQ(screen->childBirthTF()->text(), "2021年3月5日");
    // Read before the save, so the comparison is with the value the form was opened with and not
    // with one the reply may have set.
    const int64_t birthday = manager.currentAccount()->children.front()->birthday;
    ASSERT_TRUE(tapNavigationItem(false, "保存"));
    settle();
    auto profile = sentProfile();
    ASSERT_TRUE(profile.is_object());
    EXPECT_EQ(profile["id"], 80);
    EXPECT_EQ(profile["displayName"], "宝宝80");
    EXPECT_EQ(profile["gender"], 1);
    EXPECT_EQ(profile["birthday"], birthday);
    EXPECT_FALSE(profile.contains("interesting")) << "the form does not show the interests: an empty text would clear them";
    EXPECT_FALSE(sentPicture());
    // One screen left means the form closed itself after the server accepted the update.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(ChildInfoTest, ANameOfSpacesIsRefusedAndNothingIsSent)
{
    auto screen = openChild(0);
    screen->childNameTF()->setText("  \t ");
    ASSERT_TRUE(tapNavigationItem(false, "保存"));
    settle();
    EXPECT_EQ(alertsShown(), (std::vector<std::string> { "|孩子名字不能为空" }));
    // The refused text is also wiped from the field, not left there as invisible spaces.
    EXPECT_EQ(screen->childNameTF()->text(), "");
    EXPECT_TRUE(requestsTo("POST", kUpdateChildPath).empty());

    // A name of characters that show nothing is as blank.
    for (const auto& name : namesShowingNothing()) {
        SCOPED_TRACE(name);
        // The alert of the round before is still up and must be answered before the next tap.
        // Clearing the history then lets the comparison expect exactly one alert per name.
        ASSERT_TRUE(answerAlert("知道了"));
        AlertCenter::shared().clearHistory();
        screen->childNameTF()->setText(name);
        ASSERT_TRUE(tapNavigationItem(false, "保存"));
        settle();
        EXPECT_EQ(alertsShown(), (std::vector<std::string> { "|孩子名字不能为空" }));
    }
    EXPECT_TRUE(requestsTo("POST", kUpdateChildPath).empty());
}

TEST_F(ChildInfoTest, AnUnreadableBirthdayKeepsTheStoredOneAndTheChildWaitsForTheServer)
{
    // The refusal lets one test check two things: the request carries the edited values, while the
    // child in the account stays unchanged.
    backend.on("POST", kUpdateChildPath, ScriptedReply::error(500, 500, "服务器忙"));
    auto screen = openChild(0);
    auto child = manager.currentAccount()->children.front();
    const int64_t birthday = child->birthday;
    // Text that is no date must not send an empty or zero birthday; the stored value goes out
    // instead.
    screen->childBirthTF()->setText("不知道");
    // The spaces around the name are trimmed before sending, which leaves "新名字".
    screen->childNameTF()->setText("  新名字 ");
    screen->childSexTF()->setText("男");
    // Hands the form a cropped picture directly, without going through the picker and the crop
    // screen.
    screen->cropDidFinish(UIImage::imageWithImage(Image::filled(1000, 800, PixelFormat::Rgb8, PixelColor {})));
    ASSERT_TRUE(tapNavigationItem(false, "保存"));
    settle();
    auto profile = sentProfile();
    EXPECT_EQ(profile["birthday"], birthday);
    EXPECT_EQ(profile["displayName"], "新名字");
    EXPECT_EQ(profile["gender"], 1);
    EXPECT_TRUE(sentPicture());
    EXPECT_EQ(child->displayName, "宝宝80") << "a refused update leaves the child as it was";
    // The request carried gender 1, yet the model keeps the 0 it was opened with: edits reach the
    // account's child only once the server agrees.
    EXPECT_EQ(child->gender, 0);
}

class FavouritesTest : public MeSettingsScreenTest {
protected:
    // Builds a page with ids falling from `from`: favourites(20, 10) holds 20 down to 11. The
    // favouriteId is the id plus 500, so code that mixes up the two ids fails visibly.
    static nlohmann::json favourites(int64_t from, int64_t count, const char* type = "TOPIC_POST")
    {
        nlohmann::json page = nlohmann::json::array();
        for (int64_t id = from; id > from - count; --id)
            page.push_back({ { "id", id }, { "favouriteId", id + 500 }, { "type", type }, { "typeName", "育儿话题" },
                             { "title", "标题" + std::to_string(id) }, { "content", "内容" }, { "favouriteUserName", "张伟" },
                             { "updateTime", 1000 } });
        return page;
    }
    std::shared_ptr<MyCollectedViewController> openFavourites()
    {
        auto screen = std::dynamic_pointer_cast<MyCollectedViewController>(ScreenRegistry::shared().instantiate("MyCollectedViewController"));
        EXPECT_TRUE(screen);
        navigation = UINavigationController::make(screen);
        window->setRootViewController(navigation);
        settle();
        return screen;
    }
    // The suffixes of the page requests in the order they were sent, which is the paging id of
    // each one.
    std::vector<std::string> pathsAsked() const
    {
        std::vector<std::string> paths;
        for (const auto& request : backend.requests())
            if (request.path.starts_with(kFavouritesPrefix))
                paths.push_back(request.path.substr(std::string(kFavouritesPrefix).size()));
        return paths;
    }
};

TEST_F(FavouritesTest, PagesAreAskedFromTheSmallestIdShown)
{
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(favourites(20, 10)));
    // The first page ends at id 11, so the next request asks for 11 and gets 10, 9 and 8. The one
    // after asks for 8, and its empty answer ends the list.
    backend.on("GET", std::string(kFavouritesPrefix) + "11", ScriptedReply::json(favourites(10, 3, "NEWS")));
    backend.on("GET", std::string(kFavouritesPrefix) + "8", ScriptedReply::json(nlohmann::json::array()));
    auto screen = openFavourites();
    EXPECT_EQ(screen->dataSource().size(), 10u);
    ASSERT_TRUE(screen->footer());
    // The list scrolls on until the footer says there is no more.
    for (int i = 0; i < 4 && screen->footer()->state() != RefreshState::NoMoreData; ++i) {
        scrollToEnd();
        settle();
        advance(1);
        settle();
    }
    EXPECT_EQ(screen->dataSource().size(), 13u);
    EXPECT_EQ(pathsAsked(), (std::vector<std::string> { "0", "11", "8" }));
    EXPECT_EQ(screen->footer()->state(), RefreshState::NoMoreData);
    // Row 12 is the last of the 13 rows, id 8 from the second page. Its type is "NEWS", but the
    // label shows the typeName.
    auto cell = std::dynamic_pointer_cast<MyCollectedCell>(screen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(12, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->typeLabel()->text(), "来自: 育儿话题");
    EXPECT_EQ(cell->titleLabel()->text(), "标题8");
}

TEST_F(FavouritesTest, NoFavouritesShowTheEmptyStateAndAFailureOffersToTryAgain)
{
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(nlohmann::json::array()));
    auto screen = openFavourites();
    // An empty list gets no footer, so there is nothing to pull for a further page.
    EXPECT_FALSE(screen->footer());
    EXPECT_TRUE(visibleViewWithText(MyCollectedViewController::kEmptyText));

    // Drops the empty page scripted above, so that it cannot answer the second opening.
    backend.clearScript();
    // Replies for the same path are used in the order they were added: the opening gets the error,
    // the retry gets the three rows.
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::error(500, 500, "服务器忙"));
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(favourites(3, 3)));
    screen = openFavourites();
    EXPECT_FALSE(visibleViewWithText(MyCollectedViewController::kEmptyText)) << "a failure is no empty list";
    // The failure text doubles as the retry button, and tapping it asks for the first page again.
    ASSERT_TRUE(tapText(MyCollectedViewController::kFailedText));
    settle();
    EXPECT_EQ(screen->dataSource().size(), 3u);
    EXPECT_TRUE(screen->footer());
}

TEST_F(FavouritesTest, SwipingDeletesOnTheServerAndAFailureKeepsTheRow)
{
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(favourites(5, 3)));
    // Row 1 of the ids 5, 4, 3 is 4. The delete path takes this id and not the favouriteId 504.
    backend.on("DELETE", std::string(kDeletePrefix) + "4", ScriptedReply::error(500, 500, "服务器忙"));
    backend.on("DELETE", std::string(kDeletePrefix) + "4", ScriptedReply::text("ok"));
    auto screen = openFavourites();
    ASSERT_TRUE(swipeToDelete(0, 1));
    settle();
    EXPECT_EQ(screen->dataSource().size(), 3u);
    EXPECT_EQ(hudTexts().back(), MyCollectedViewController::kDeleteFailedText);
    // The failed delete left the row in place, so the same position still means id 4 and can be
    // swiped again.
    ASSERT_TRUE(swipeToDelete(0, 1));
    settle();
    ASSERT_EQ(screen->dataSource().size(), 2u);
    // The row below moved up: ids 5 and 3 remain. userFavouriteId holds the "id" of the reply.
    EXPECT_EQ(screen->dataSource()[1]->userFavouriteId, 3);
}

TEST_F(FavouritesTest, OnlyTopicPostsOpen)
{
    auto page = favourites(2, 1);
    // Row 0 is a TOPIC_POST with id 2, row 1 a NEWS entry with id 1. The second is tapped first,
    // while the stack still has one screen, so an unwanted push would show.
    page.push_back(favourites(1, 1, "NEWS").front());
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(page));
    auto screen = openFavourites();
    ASSERT_TRUE(tapRow(0, 1));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    ASSERT_TRUE(tapRow(0, 0));
    settle();
    auto post = navigation->topViewController();
    EXPECT_EQ(post->storyboardIdentifier(), "TopicPostViewController");
    // The post is opened by its favouriteId, 2 + 500, not by the id of the favourite entry.
    EXPECT_EQ(post->valueForKey("postId"), nlohmann::json(502));
    // Also takes the favouriteId. Passing the entry's id 2 would match no row here, as the rows
    // carry 502 and 501.
    screen->cancelCollect(502);
    EXPECT_EQ(screen->dataSource().size(), 1u);
}

TEST_F(FavouritesTest, APostTakenOutOfTheFavouritesOnItsScreenLeavesTheList)
{
    // Has to exist before the row is tapped, so that the tap opens a FakeTopicPost, whose
    // `cancelled` block the test can call.
    FakeTopicPostRegistration registration;
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(favourites(5, 3)));
    auto screen = openFavourites();
    ASSERT_TRUE(tapRow(0, 1));
    settle();
    auto post = std::dynamic_pointer_cast<FakeTopicPost>(navigation->topViewController());
    ASSERT_TRUE(post);
    ASSERT_TRUE(post->cancelled) << "the post screen gets the list's block";
    // Row 1 is id 4, so its post is 504. The list must drop it while it lies under the post
    // screen, before the pop brings it back.
    post->cancelled(504);
    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_EQ(screen->dataSource().size(), 2u);
    EXPECT_EQ(screen->dataSource()[1]->favouriteId, 503);
    // The table is asked as well as the data source: the two must agree on the number of rows once
    // the list is visible again.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
}

}
