/*
 * Runs the screen that forwards a share card to class groups, teacher groups or private contacts
 * against a fake backend. open() scripts the contacts reply, pushes the screen over a plain
 * content screen and settles; a test then taps a row, answers the confirmation alert and settles
 * again. The outcome is read from the recorded requests, the HUD texts and the screen on top of
 * the navigation stack. HUDs, alerts, the current account, the store, the clock and the dispatch
 * mode are shared by the whole process, so SetUp() and TearDown() bring them to a known state.
 */
#include "app/common/media/audio_book_player.h"
#include "app/common/share/inside_forward_select_view_controller.h"
#include "app/common/share/share_card_info.h"

#include "app/common/app_delegate_base.h"
#include "app/common/base_view_controller.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

using nlohmann::json;

constexpr const char* kForwardContactsPath = "/api/rest/v1/relation/share/contacts";

// Adds nothing to the base; it gives the tests an application delegate that can hold the window.
class ForwardTestDelegate : public AppDelegateBase { };

// The type decides the section a target lands in: 1 is a class group, 2 a teacher group and 3 a
// private contact. The type and id also form the end of the path a card is sent to.
json forwardTarget(int64_t type, int64_t id, const std::string& title)
{
    return { { "dataId", id }, { "dataType", type }, { "title", title }, { "picture", "/files/t.jpg" }, { "desp", "说明" } };
}

// The targets are mixed on purpose of the tests' sorting checks: the private contact comes first
// and the two class groups lie apart. Type 4 is unknown to the screen and must not show up in the
// list or in a search.
json forwardContacts(bool enabled = true)
{
    return { { "shareEnable", enabled },
             { "shareableModels",
               json::array({ forwardTarget(3, 600, "王老师(班主任)"), forwardTarget(1, 5, "大一班"), forwardTarget(2, 900, "老师群"),
                             forwardTarget(4, 77, "大班活动"), forwardTarget(1, 7, "小二班") }) } };
}

class ShareForwardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A port of 0 would mean that the fake backend is not listening, and no later request
        // could reach it.
        ASSERT_NE(backend.port(), 0);
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        // Both keep what earlier tests have shown, and hudTexts() reads that history, so it has to
        // start empty.
        platform::ProgressHUD::clearShownHUDs();
        platform::AlertCenter::shared().clearHistory();

        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = "FORWARD-SESSION";
        account->loginInfo->userId = 500;
        account->loginInfo->isLogined = 1;
        UserProfile profile;
        profile.userId = 500;
        profile.displayName = "我自己";
        // The profile is kept twice: as JSON inside the login info, which has to be filled before
        // the account is saved, and as an object on the current account.
        account->loginInfo->userProfileJson = JSONString(profile);
        DBManager::sharedInstance().saveAccountInfo(*account);
        account->userProfile = std::make_shared<UserProfile>(profile);
        // The stored contacts are cleared after the sign-in, so that targets left by an earlier
        // test cannot fill lists which a test expects to be empty.
        manager.setCurrentAccount(account);
        (void)DBManager::sharedInstance().cleanTableData<ShareContactsModel>();

        // The member keeps the delegate alive for as long as the test runs.
        delegate = std::make_shared<ForwardTestDelegate>();
        delegate->setWindow(window);
        platform::UIApplication::sharedApplication().setDelegate(delegate);
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        // Closing one alert may uncover another, so the loop goes on until none is left. No
        // animation is used, so the clock need not move.
        while (auto alert = platform::AlertCenter::shared().topAlert())
            alert->dismissWithClickedButtonIndex(0, false);
        settle();
        // Taking the screens out of the window while the test clock still runs lets the work this
        // causes finish in the second settle().
        window->setRootViewController(nullptr);
        settle();
        // Other suites of this binary expect the screen's placeholder.
        ScreenRegistry::shared().unregisterScreen("InsideForwardSelectViewController");
        manager.setCurrentAccount(nullptr);
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    // Runs queued work until nothing is left and fails if that takes longer than 20 seconds. The
    // tests call it after each step that leads to a request, since replies are not handled before
    // then.
    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }

    // The content screen with the forwarding screen pushed over it.
    std::shared_ptr<InsideForwardSelectViewController> open(const ShareCardInfoPtr& card, int64_t kind, int64_t id,
                                                            const json& contacts = forwardContacts())
    {
        // The reply has to be in place before the push, because the screen asks for its targets as
        // it opens.
        backend.on("GET", kForwardContactsPath, ScriptedReply::json(contacts));
        content = std::make_shared<BaseViewController>();
        navigation = platform::UINavigationController::make(content);
        window->setRootViewController(navigation);
        auto screen = InsideForwardSelectViewController::create();
        // Card, kind and content id are set before the push, as the screen builds the native call
        // from the kind and the id when a card is sent.
        screen->setShareCardInfo(card);
        screen->setShareCardFromType(kind);
        screen->setContentId(id);
        navigation->pushViewController(screen, false);
        settle();
        // Gives the rows their cells, which the tests need in order to tap a row by its text.
        window->layoutIfNeeded();
        return screen;
    }

    // Carries no native call, so a test can see the screen add one. Each call makes a new card, so
    // a change to one does not reach another test.
    static ShareCardInfoPtr showCard()
    {
        auto card = std::make_shared<ShareCardInfo>();
        card->title = "宝宝的成长记";
        card->content = "第一次自己穿鞋";
        card->imageUrl = "/files/show/1.jpg";
        card->shareUrl = "http://web.example:80/shared_record.shtml?public_key=abc";
        return card;
    }

    static std::vector<std::string> titles(const std::vector<std::shared_ptr<ShareContactsModel>>& list)
    {
        std::vector<std::string> out;
        for (const auto& target : list)
            out.push_back(target->title);
        return out;
    }

    // The backend also records the request for the contacts, so the list is narrowed to the PUT
    // requests that send a message, in the order they arrived.
    std::vector<RecordedRequest> sends() const
    {
        std::vector<RecordedRequest> out;
        for (const auto& request : backend.requests())
            if (request.method == "PUT" && request.path.starts_with("/api/rest/v1/chat/send/"))
                out.push_back(request);
        return out;
    }

    // Includes HUDs that have already gone, which lets a test read the message of a finished send;
    // back() is the latest one.
    static std::vector<std::string> hudTexts()
    {
        std::vector<std::string> out;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            out.push_back(hud->labelText());
        return out;
    }

    // Echoes the receiver from the request path. The content type 5 is the same number the screen
    // sends as its type parameter.
    static json sentReply(int64_t type, int64_t id)
    {
        return { { "id", 9001 }, { "receiverType", type }, { "receiverId", id }, { "contentType", 5 }, { "content", "{}" },
                 { "senderId", 500 }, { "sendTime", 1 } };
    }

    CloudManager& manager = CloudManager::sharedInstance();
    // A backend for each test, so scripted replies and recorded requests do not carry over.
    FakeBackend backend;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<ForwardTestDelegate> delegate;
    std::shared_ptr<BaseViewController> content;
    std::shared_ptr<platform::UINavigationController> navigation;
};

// The audio-book bar over the screen a card comes from fades out as the
// picker comes; the player stays in the window.
TEST_F(ShareForwardTest, ThePickerFadesTheAudioBookBar)
{
    // The player's list request gets an empty list, so it has a reply without any books to show.
    backend.on("GET", "/api/rest/v4/book/list", ScriptedReply::json(json::array()));
    // The player is held in static state; it is reset here and again at the end, so neither an
    // earlier test nor a later one sees this one's bar.
    LumoAudioBookListView::resetForTesting();
    LumoAudioBookListView::showAudioBookListView();
    // One second lets the bar finish appearing. It has to be fully opaque first, or an alpha of 0
    // later would not prove a fade.
    clock->advance(std::chrono::seconds(1));
    settle();
    auto player = LumoAudioBookListView::getAudioBookListView();
    ASSERT_EQ(player->alpha(), 1);

    open(showCard(), 1, 12);
    clock->advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(player->alpha(), 0);
    // Faded out but not removed: the view is still found in the window by its tag.
    EXPECT_EQ(window->viewWithTag(LumoAudioBookListView::kPlayerTag), player);
    LumoAudioBookListView::resetForTesting();
}

TEST_F(ShareForwardTest, ListsTargetsInThreeSectionsWithHeaders)
{
    auto screen = open(showCard(), 1, 42);
    // The reply names the private contact first, so these lists show that the targets are sorted
    // by type while keeping the reply's order within a type: class 5 before class 7.
    EXPECT_EQ(titles(screen->groupDataArrays()), (std::vector<std::string> { "大一班", "小二班" }));
    EXPECT_EQ(titles(screen->teacherDataArrays()), (std::vector<std::string> { "老师群" }));
    EXPECT_EQ(titles(screen->parentDataArrays()), (std::vector<std::string> { "王老师(班主任)" }));
    EXPECT_EQ(screen->pageName(), "内部转发选择页");

    auto& table = *screen->tableView();
    EXPECT_EQ(screen->numberOfSectionsInTableView(table), 3);
    const char* headers[] = { "班级群", "老师群", "私聊" };
    for (int64_t section = 0; section < 3; ++section) {
        EXPECT_DOUBLE_EQ(screen->tableViewHeightForHeaderInSection(table, section), 35);
        auto header = screen->tableViewViewForHeaderInSection(table, section);
        ASSERT_TRUE(header);
        // The header's first subview is taken to be its label, so a view added before it would
        // break this check.
        auto label = std::dynamic_pointer_cast<platform::UILabel>(header->subviews().at(0));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), headers[section]);
    }
    EXPECT_TRUE(platform::visibleViewWithText("小二班"));
    // The type 4 target matches none of the three sections and is dropped without a trace.
    EXPECT_FALSE(platform::visibleViewWithText("大班活动"));
    // The loading HUD is gone.
    EXPECT_TRUE(platform::ProgressHUD::visibleHUDs().empty());
}

TEST_F(ShareForwardTest, OnlyPrivateContactsShowOneHeader)
{
    json contacts { { "shareEnable", true }, { "shareableModels", json::array({ forwardTarget(3, 600, "张妈妈") }) } };
    auto screen = open(showCard(), 1, 42, contacts);
    auto& table = *screen->tableView();
    // Empty sections keep their index but have a header height of 0 and no header view, so private
    // contacts remain section 2 even when they are alone.
    EXPECT_DOUBLE_EQ(screen->tableViewHeightForHeaderInSection(table, 0), 0);
    EXPECT_DOUBLE_EQ(screen->tableViewHeightForHeaderInSection(table, 1), 0);
    EXPECT_FALSE(screen->tableViewViewForHeaderInSection(table, 0));
    EXPECT_DOUBLE_EQ(screen->tableViewHeightForHeaderInSection(table, 2), 35);
    EXPECT_TRUE(platform::visibleViewWithText("私聊"));
    EXPECT_FALSE(platform::visibleViewWithText("班级群"));
}

TEST_F(ShareForwardTest, SearchFindsTitlesGroupsFirstWithoutHeaders)
{
    auto screen = open(showCard(), 1, 42);
    ASSERT_TRUE(platform::typeInto("searchBar", "班"));
    settle();
    // Matches come in section order, with class groups ahead of the private contact whose title
    // has the character in brackets. The teacher group does not contain it, and the type 4 target
    // does but is left out.
    EXPECT_EQ(titles(screen->searchReasult()), (std::vector<std::string> { "大一班", "小二班", "王老师(班主任)" }));
    auto& results = *screen->searchController()->searchResultsTableView();
    // The same delegate methods serve both tables, so the result table has to be told apart from
    // the main one: a single section of three rows and no header.
    EXPECT_EQ(screen->numberOfSectionsInTableView(results), 1);
    EXPECT_EQ(screen->tableViewNumberOfRowsInSection(results, 0), 3);
    EXPECT_DOUBLE_EQ(screen->tableViewHeightForHeaderInSection(results, 0), 0);
    // Targets of an unknown type are not found either.
    screen->filterContentForSearchText("大班", "");
    EXPECT_TRUE(screen->searchReasult().empty());
    // The search is case-sensitive.
    screen->filterContentForSearchText("老师", "");
    // The teacher group comes before the private contact, although the reply lists them the other
    // way round.
    EXPECT_EQ(titles(screen->searchReasult()), (std::vector<std::string> { "老师群", "王老师(班主任)" }));
}

TEST_F(ShareForwardTest, ConfirmedCardGoesOutAsTypeFiveAndReturns)
{
    auto card = showCard();
    auto screen = open(card, 1, 42);
    // The path ends in the target's type and id, so 1/5 is the class group with id 5.
    backend.on("PUT", "/api/rest/v1/chat/send/1/5", ScriptedReply::json(sentReply(1, 5)));
    ASSERT_TRUE(platform::tapRowWithText("大一班"));
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(platform::AlertCenter::shared().topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "宝宝的成长记");
    // The card's title heads the alert and the message stays unset, as the preview takes its
    // place.
    EXPECT_FALSE(alert->message());
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "取消", "发送" }));
    ASSERT_TRUE(screen->shareCardView());
    EXPECT_DOUBLE_EQ(screen->shareCardView()->frame().size.width, 270);
    EXPECT_TRUE(platform::findViewWithText(screen->shareCardView(), "第一次自己穿鞋"));
    EXPECT_EQ(alert->contentView(), screen->shareCardView()) << "the preview shows in the alert";

    ASSERT_TRUE(platform::answerAlert("发送"));
    // Read before settle(), while the request is still on its way; afterwards the latest HUD is
    // the one that reports the result.
    EXPECT_EQ(hudTexts().back(), "正在分享...");
    settle();
    auto sent = sends();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("type"), "5");
    auto body = json::parse(sent[0].body);
    // Kind 1 becomes the action "babyShow" and the id 42 is sent as a string. The card handed in
    // had no native call at all.
    EXPECT_EQ(body["shareNativeCall"], (json { { "aciton", "babyShow" }, { "content", "42" } }));
    EXPECT_EQ(body["imageUrl"], "/files/show/1.jpg");
    // The body is the pretty-printed card text, so it spans several lines.
    EXPECT_NE(sent[0].body.find("\n"), std::string::npos);
    // The caller's card carries the native call from now on.
    ASSERT_TRUE(card->shareNativeCall);
    EXPECT_EQ(card->shareNativeCall->aciton, "babyShow");

    EXPECT_EQ(hudTexts().back(), "分享成功");
    // A successful send pops the screen, which leaves the content screen on top.
    EXPECT_EQ(navigation->topViewController(), content);
}

TEST_F(ShareForwardTest, CancelSendsNothing)
{
    auto screen = open(showCard(), 1, 42);
    ASSERT_TRUE(platform::tapRowWithText("老师群"));
    ASSERT_TRUE(platform::answerAlert("取消"));
    settle();
    // The alert was up but unanswered until now, so an empty list shows that tapping the row alone
    // does not send.
    EXPECT_TRUE(sends().empty());
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(ShareForwardTest, FailedSendStaysAndTheCardCanGoAgain)
{
    auto screen = open(showCard(), 1, 42);
    // The failure is scripted for this one target, 3/600; the second attempt goes to another path
    // with a reply of its own.
    backend.on("PUT", "/api/rest/v1/chat/send/3/600", ScriptedReply::error(500, 500, "保存失败"));
    ASSERT_TRUE(platform::tapRowWithText("王老师(班主任)"));
    ASSERT_TRUE(platform::answerAlert("发送"));
    settle();
    EXPECT_EQ(hudTexts().back(), "分享失败");
    EXPECT_EQ(navigation->topViewController(), screen);
    // Moves past the failure message before the second attempt, so the two do not overlap.
    clock->advance(std::chrono::seconds(1));
    settle();

    backend.on("PUT", "/api/rest/v1/chat/send/1/7", ScriptedReply::json(sentReply(1, 7)));
    ASSERT_TRUE(platform::tapRowWithText("小二班"));
    ASSERT_TRUE(platform::answerAlert("发送"));
    settle();
    auto sent = sends();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, "/api/rest/v1/chat/send/3/600");
    EXPECT_EQ(sent[1].path, "/api/rest/v1/chat/send/1/7");
    // Equal bodies show that the failed attempt left the card unchanged: the native call added for
    // the first send is neither doubled nor lost.
    EXPECT_EQ(sent[0].body, sent[1].body);
    EXPECT_EQ(hudTexts().back(), "分享成功");
}

TEST_F(ShareForwardTest, WebPageCardCarriesOtherActionAndZero)
{
    auto card = std::make_shared<ShareCardInfo>();
    card->title = "园所新闻";
    card->content = "http://web.example/news/1";
    card->shareUrl = "http://web.example/news/1";
    // Kind 7 has no record behind it, so the id is 0 and the native call carries the text "0"
    // rather than leaving the content out.
    auto screen = open(card, 7, 0);
    backend.on("PUT", "/api/rest/v1/chat/send/2/900", ScriptedReply::json(sentReply(2, 900)));
    ASSERT_TRUE(platform::tapRowWithText("老师群"));
    ASSERT_TRUE(platform::answerAlert("发送"));
    settle();
    auto sent = sends();
    ASSERT_EQ(sent.size(), 1u);
    auto body = json::parse(sent[0].body);
    EXPECT_EQ(body["shareNativeCall"], (json { { "aciton", "otherAction" }, { "content", "0" } }));
    // The card has no picture, so the key is missing from the body and not sent as null.
    EXPECT_FALSE(body.contains("imageUrl"));
}

TEST_F(ShareForwardTest, AWebPageCardHandedAsARecordArrivesWhole)
{
    // The browser opens the screen by name with the card as a record.
    InsideForwardSelectViewController::registerScreen();
    const std::string address = "http://web.example/app/help/rules.shtml?from=corvil";
    // The arguments hold the card as a nested record and leave out the content id, which is why
    // the body further down carries "0".
    auto made = ScreenRegistry::shared().instantiate("InsideForwardSelectViewController",
        { { "shareCardFromType", 7 }, { "shareCardInfo", { { "title", "使用规则" }, { "content", address }, { "shareUrl", address } } } });
    auto screen = std::dynamic_pointer_cast<InsideForwardSelectViewController>(made);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->shareCardInfo());
    // The registry has made the screen already, so the steps of open() are repeated here without
    // its create() call.
    backend.on("GET", kForwardContactsPath, ScriptedReply::json(forwardContacts()));
    content = std::make_shared<BaseViewController>();
    navigation = platform::UINavigationController::make(content);
    window->setRootViewController(navigation);
    navigation->pushViewController(screen, false);
    settle();

    backend.on("PUT", "/api/rest/v1/chat/send/1/5", ScriptedReply::json(sentReply(1, 5)));
    ASSERT_TRUE(platform::tapRowWithText("大一班"));
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(platform::AlertCenter::shared().topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "使用规则");
    // The card's content is the address itself, so finding it in the preview shows that the nested
    // record was read and not just its title.
    EXPECT_TRUE(platform::findViewWithText(screen->shareCardView(), address)) << "the preview shows the address";
    ASSERT_TRUE(platform::answerAlert("发送"));
    settle();

    auto sent = sends();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("type"), "5");
    auto body = json::parse(sent[0].body);
    EXPECT_EQ(body["title"], "使用规则");
    EXPECT_EQ(body["content"], address);
    EXPECT_EQ(body["shareUrl"], address);
    EXPECT_FALSE(body.contains("imageUrl"));
    EXPECT_EQ(body["shareNativeCall"], (json { { "aciton", "otherAction" }, { "content", "0" } }));
    EXPECT_EQ(hudTexts().back(), "分享成功");
    EXPECT_EQ(navigation->topViewController(), content);
}

TEST_F(ShareForwardTest, TheSearchBarHeadsTheListAtItsStandardHeight)
{
    auto screen = open(showCard(), 1, 42);
    auto& table = *screen->tableView();
    // The cast fails if the table's header is some other view, so this also checks that the search
    // bar scrolls at the head of the list.
    auto bar = std::dynamic_pointer_cast<platform::UISearchBar>(table.tableHeaderView());
    ASSERT_TRUE(bar);
    EXPECT_DOUBLE_EQ(bar->frame().size.height, 44);
    EXPECT_DOUBLE_EQ(bar->frame().size.width, table.frame().size.width);
    // The field lies inside the bar, and the first section header below it.
    const auto field = bar->searchField()->frameInWindow();
    EXPECT_GT(field.size.height, 0);
    EXPECT_LE(field.maxY(), bar->frameInWindow().maxY());
    auto header = platform::findViewWithText(window, "班级群");
    ASSERT_TRUE(header);
    EXPECT_GE(header->frameInWindow().minY(), bar->frameInWindow().maxY());

    // Typed results lie below the field, not over it.
    ASSERT_TRUE(platform::typeInto("searchBar", "班"));
    settle();
    auto& results = *screen->searchController()->searchResultsTableView();
    EXPECT_GE(results.frameInWindow().minY(), bar->frameInWindow().maxY());
}

// The results lie in front of the list they search on a ground of their
// own: past their last row the picture shows no header or row of the list.
TEST_F(ShareForwardTest, SearchResultsCoverTheListOnAGroundOfTheirOwn)
{
    // The point is measured before the search starts, while the private section's header is still
    // in view; the picture is then checked at that same place.
    auto screen = open(showCard(), 1, 42);
    auto header = platform::findViewWithText(window, "私聊");
    ASSERT_TRUE(header);
    const platform::CGPoint beneath = platform::pictureRectOfView(*header->superview()).center();
    ASSERT_TRUE(platform::typeInto("searchBar", "班"));
    settle();
    auto& results = *screen->searchController()->searchResultsTableView();
    ASSERT_EQ(results.numberOfRowsInSection(0), 3);
    const platform::CGRect shown = platform::pictureRectOfView(results);
    ASSERT_TRUE(shown.contains(beneath));
    // The three results are 50 high each. The point has to lie within the result table yet below
    // its last row, otherwise the pixel would belong to a result and say nothing about the ground
    // behind it.
    ASSERT_GT(beneath.y, shown.minY() + 3 * 50) << "past the last result";
    auto picture = platform::pictureOfScreen();
    ASSERT_TRUE(picture);
    // Views are measured in points and the bitmap in pixels, so both coordinates are multiplied by
    // the screen scale.
    const double scale = platform::UIScreen::mainScreen().scale();
    EXPECT_EQ(picture->bitmap->pixel(int(beneath.x * scale), int(beneath.y * scale)), (platform::PixelColor { 255, 255, 255 }))
        << "the grey header of the list beneath shows through";
}

TEST_F(ShareForwardTest, ForwardingTurnedOffLeavesAtOnce)
{
    // The contacts are still in the reply, so it is the flag alone that makes the screen pop
    // itself before a target can be chosen.
    open(showCard(), 1, 42, forwardContacts(false));
    EXPECT_EQ(navigation->topViewController(), content);
    EXPECT_TRUE(sends().empty());
}

TEST_F(ShareForwardTest, FailedTargetRequestLeavesEmptyListsSilently)
{
    // open() would script a successful reply, so the screen is set up by hand here. The lists can
    // be empty only because SetUp() has cleared the stored contacts.
    backend.on("GET", kForwardContactsPath, ScriptedReply::error(500, 500, "错误"));
    content = std::make_shared<BaseViewController>();
    navigation = platform::UINavigationController::make(content);
    window->setRootViewController(navigation);
    auto screen = InsideForwardSelectViewController::create();
    screen->setShareCardInfo(showCard());
    navigation->pushViewController(screen, false);
    settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_TRUE(screen->groupDataArrays().empty());
    // No response is kept from the error, and neither a HUD nor an alert stays up; the screen
    // remains open.
    EXPECT_FALSE(screen->shareContactsResponse());
    EXPECT_TRUE(platform::ProgressHUD::visibleHUDs().empty());
    EXPECT_TRUE(platform::AlertCenter::shared().visibleAlerts().empty());
}

TEST_F(ShareForwardTest, OpensByClassNameWithItsArguments)
{
    InsideForwardSelectViewController::registerScreen();
    ShareCardInfo card = *showCard();
    // Here the card arrives as JSON text and the content id as a string, while the browser case
    // passes a nested record. Both forms must be understood: "31" becomes the number 31.
    auto made = ScreenRegistry::shared().instantiate(
        "InsideForwardSelectViewController",
        { { "shareCardInfo", shareCardText(card) }, { "shareCardFromType", 8 }, { "contentId", "31" } });
    auto screen = std::dynamic_pointer_cast<InsideForwardSelectViewController>(made);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->shareCardFromType(), 8);
    EXPECT_EQ(screen->contentId(), 31);
    ASSERT_TRUE(screen->shareCardInfo());
    EXPECT_EQ(screen->shareCardInfo()->title, "宝宝的成长记");
    // Setting a null card keeps the present one, so the screen is not left without a card to send.
    screen->setShareCardInfo(nullptr);
    EXPECT_TRUE(screen->shareCardInfo());
}

}
}

namespace sprout {
namespace {

TEST_F(ShareForwardTest, ForwardingNeedsAClass)
{
    // Scripted up front although the first attempt never opens the screen; the second one does and
    // asks for the contacts.
    backend.on("GET", kForwardContactsPath, ScriptedReply::json(forwardContacts()));
    content = std::make_shared<BaseViewController>();
    navigation = platform::UINavigationController::make(content);
    window->setRootViewController(navigation);
    settle();

    // No child in a class yet.
    EXPECT_FALSE(InsideForwardSelectViewController::forwardCard(content, showCard(), 2, 5, "您还没有加入班级，无法分享到班级圈！"));
    // The refusal returns null and shows the text passed by the caller as the alert's title, with
    // a single button and no message. The content screen stays on top.
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(platform::AlertCenter::shared().topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "您还没有加入班级，无法分享到班级圈！");
    EXPECT_FALSE(alert->message());
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string> { "确定" });
    EXPECT_EQ(navigation->topViewController(), content);
    // Closed by hand, so the alert is out of the way for the second attempt.
    alert->dismissWithClickedButtonIndex(0, false);

    auto child = std::make_shared<ClassChildModel>();
    child->childId = 70;
    child->classId = 5;
    // Added straight to the current account, which is where forwardCard() must look for a child in
    // a class. The class id 5 and the content id 5 below have nothing to do with each other.
    manager.currentAccount()->children.push_back(child);
    // The same card, kind and id now lead to a pushed screen, so the child is what made the
    // difference. The message is left to its default.
    auto screen = InsideForwardSelectViewController::forwardCard(content, showCard(), 2, 5);
    ASSERT_TRUE(screen);
    settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    EXPECT_EQ(screen->shareCardFromType(), 2);
    EXPECT_EQ(screen->contentId(), 5);
}

}
}
