/*
 * Drives the child information page and the screens around it against scripted backend replies,
 * then checks what they show, which requests they send and how they page. A test scripts a reply
 * first, opens the screen through the storyboard or the screen registry, lets the queued work
 * settle, and only then reads rows, alerts or recorded requests. That order matters, because
 * opening a screen already sends its first fetch. The cell tests skip the navigation and configure
 * cells from a model directly.
 */
#include "growth_record_test_support.h"

#include "app/features/growth_record/baby_message_view_controller.h"
#include "app/features/growth_record/child_info_cells.h"
#include "app/features/growth_record/family_merge_controller.h"
#include "app/features/growth_record/more_visitor_table_view_controller.h"
#include "app/features/growth_record/record_message_list_view_controller.h"

#include "app/common/records/child_interests_hand_back.h"
#include "app/support/texts_showing_nothing.h"

#include "core/helpers/screen_registry.h"
#include "core/model/json_mapper.h"
#include "core/model/member_records.h"

#include "restapi/gen/models_children.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"

namespace sprout {
namespace {

// Adds to the shared fixture one way to open a storyboard scene and one to open a screen by its
// registered name. Both push onto the same navigation controller, so a test that opens two pages
// has the later one on top.
class ChildInfoTest : public GrowthRecordScreenTest {
protected:
    void TearDown() override
    {
        // The registries are shared objects that outlive a single test, so the names and the scene
        // are taken out here; otherwise a later test would start with what this one left
        // registered.
        for (const char* name : { ChildRecordMessageListViewController::kClassName, FamilyMergeController::kClassName, MoreVisitorTableViewController::kClassName })
            ScreenRegistry::shared().unregisterScreen(name);
        platform::StoryboardRegistry::shared().unregisterScene(kChildRecordStoryboard, kBabyMessageScene);
        GrowthRecordScreenTest::TearDown();
    }

    // Builds the child reply. A parent left out is an absent key, not a null one. The father
    // carries the id kRecordMe and the mother an id of her own. The interests hold an empty piece
    // between two commas on purpose: four names remain, and the row heights below count four, not
    // five.
    static nlohmann::json detail(int64_t childId, bool withFather, bool withMother)
    {
        nlohmann::json json { { "id", childId }, { "displayName", "小明" }, { "birthday", 1640995200000 }, { "gender", 1 }, { "classId", 5 },
            { "classChildStatus", 2 }, { "schoolId", 9 }, { "interesting", "画画,,唱歌,跳舞,踢球" },
            { "recordPictures", nlohmann::json::array({ { { "picture", "/r/1.png" } } }) } };
        if (withFather)
            json["father"] = { { "userId", kRecordMe }, { "userName", "张爸爸" } };
        if (withMother)
            json["mother"] = { { "userId", 777 }, { "userName", "刘妈妈" } };
        return json;
    }

    // The reply is scripted and childId is set before the push, since the page needs both when it
    // loads. The cast gives null if the scene builds some other class, which the row test asserts
    // against before it uses the page.
    std::shared_ptr<BabyMessageViewController> openPage(int64_t childId, const nlohmann::json& reply)
    {
        backend.on("GET", "/api/rest/v1/relation/child/" + std::to_string(childId), ScriptedReply::json(reply));
        auto page = platform::UIStoryboard::storyboardWithName(kChildRecordStoryboard).instantiateViewControllerWithIdentifier(kBabyMessageScene);
        page->setValue("childId", childId);
        navigation->pushViewController(page, false);
        settle();
        return std::dynamic_pointer_cast<BabyMessageViewController>(page);
    }

    // The arguments reach the screen when the registry creates it, before it is pushed, so its
    // first fetch can already use them. An object of another type comes back as null.
    template<typename Screen>
    std::shared_ptr<Screen> openByName(const char* name, const nlohmann::json& arguments)
    {
        auto screen = std::dynamic_pointer_cast<Screen>(ScreenRegistry::shared().instantiate(name, arguments));
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
};

TEST_F(ChildInfoTest, RowsAndTapsForOnesOwnChildAndAnothers)
{
    auto mine = openPage(kRecordChild, detail(kRecordChild, true, false));
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->isMine());
    EXPECT_EQ(mine->title(), "小明");
    EXPECT_TRUE(mine->navigationItem().rightBarButtonItem());
    auto table = mine->tableView();
    // Height 0 is how a row is left out while the row numbers stay fixed. One's own child loses
    // row 2, another's child loses rows 1 and 3. Row 4 holds the interests: 65 for the bare row
    // and 60 for each of the two lines that four names take, 185 in total.
    const std::vector<double> mineHeights { 106, 61, 0, 138, 185 };
    for (int64_t row = 0; row < 5; ++row)
        EXPECT_DOUBLE_EQ(mine->tableViewHeightForRowAtIndexPath(*table, { 0, row }), mineHeights[static_cast<size_t>(row)]) << row;

    auto other = openPage(kRecordStrangerChild, detail(kRecordStrangerChild, false, true));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->isMine());
    EXPECT_FALSE(other->navigationItem().rightBarButtonItem());
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    // The record row grows with the screen: a third of the width less 92, plus 80. On a screen 320
    // points wide that is 228 / 3 + 80 = 156.
    const std::vector<double> otherHeights { 106, 0, (width - 92) / 3 + 80, 0, 65 + 2 * 60 };
    for (int64_t row = 0; row < 5; ++row)
        EXPECT_DOUBLE_EQ(other->tableViewHeightForRowAtIndexPath(*other->tableView(), { 0, row }), otherHeights[static_cast<size_t>(row)]) << row;
    // The record row opens the growth record through the record house.
    scriptHouse(kRecordStrangerChild);
    // Row 2 is the one that has a height only for another's child. The tap must lead to exactly
    // one house request, which is why its replies are scripted just before it.
    other->tableViewDidSelectRowAtIndexPath(*other->tableView(), { 0, 2 });
    settle();
    EXPECT_EQ(requestsTo("GET", "/api/rest/lumo/show/v40/showHouse").size(), 1u);
}

// Stands in for the interests editor, a scene of another area: it keeps
// what the page hands it, and the test answers as the editor would.
class InterestsEditorStandIn : public platform::UIViewController, public ChildInterestsHandBack {
public:
    // Keeps the page's callback instead of calling it, so the test decides when the choice comes
    // back. The argument is optional, which sets an empty list of entries apart from no list.
    void setInterestListBlook(std::function<void(const std::optional<InterestEntries>&)> block) override { handBack = std::move(block); }
    std::function<void(const std::optional<InterestEntries>&)> handBack;
};

TEST_F(ChildInfoTest, TheInterestsEditorHandsItsSavedChoiceBackToThePage)
{
    std::shared_ptr<InterestsEditorStandIn> editor;
    // The factory writes into the local pointer, so a null editor proves that the scene was never
    // built, and a set one is the very instance the page was given.
    platform::StoryboardRegistry::shared().registerScene(kChildInterestsStoryboard, kChildInterestsScene, [&editor] {
        editor = std::make_shared<InterestsEditorStandIn>();
        return editor;
    });
    // A failed ASSERT returns from the test at once, so the scene is unregistered by a destructor.
    // It is declared after editor and therefore destroyed before it, so the factory is gone before
    // the variable it refers to.
    struct Unregister {
        ~Unregister() { platform::StoryboardRegistry::shared().unregisterScene(kChildInterestsStoryboard, kChildInterestsScene); }
    } unregister;

    // Another's child: the row opens nothing.
    auto other = openPage(kRecordStrangerChild, detail(kRecordStrangerChild, false, true));
    other->tableViewDidSelectRowAtIndexPath(*other->tableView(), { 0, BabyMessageViewController::kInterestRow });
    settle();
    EXPECT_EQ(editor, nullptr);

    auto page = openPage(kRecordChild, detail(kRecordChild, true, false));
    page->tableViewDidSelectRowAtIndexPath(*page->tableView(), { 0, BabyMessageViewController::kInterestRow });
    settle();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(navigation->topViewController(), editor);
    // The editor gets the interests exactly as the server sent them, empty piece included. The
    // detail model travels as a keyed value and is mapped back to a ChildDetailModel to read its
    // id.
    EXPECT_EQ(editor->valueForKey("currentInteresting"), "画画,,唱歌,跳舞,踢球");
    auto given = editor->valueForKey("detailModel");
    ASSERT_TRUE(given);
    EXPECT_EQ(objectWithKeyValues<ChildDetailModel>(*given)->childId, kRecordChild);
    ASSERT_TRUE(editor->handBack);

    // The editor has saved before it hands back; the page shows the choice
    // at once and does not fetch the child again on the way back.
    const std::string detailPath = "/api/rest/v1/relation/child/" + std::to_string(kRecordChild);
    // Opening the page has already fetched the child, so the count is taken here and compared
    // after the return. An absolute number would tie the test to how often the page loads on
    // opening.
    const size_t fetches = requestsTo("GET", detailPath).size();
    // Entries pair an id with a name, and the page joins only the names with commas: "绘画,游泳". Two
    // names fit one line, hence 65 + 60 = 125 below.
    editor->handBack(InterestEntries { { "1002", "绘画" }, { "1012", "游泳" } });
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(page->childDetailModel()->interesting, "绘画,游泳");
    EXPECT_DOUBLE_EQ(page->tableViewHeightForRowAtIndexPath(*page->tableView(), { 0, BabyMessageViewController::kInterestRow }), 125);
    // Layout is forced before the search, because the new name can only be found once the row's
    // cell has been built into the window.
    window->layoutIfNeeded();
    EXPECT_NE(platform::findViewWithText(window, "游泳"), nullptr);
    EXPECT_EQ(requestsTo("GET", detailPath).size(), fetches);

    // An empty choice empties the row.
    page->interestsChosen(InterestEntries {});
    EXPECT_EQ(page->childDetailModel()->interesting, "");
    EXPECT_DOUBLE_EQ(page->tableViewHeightForRowAtIndexPath(*page->tableView(), { 0, BabyMessageViewController::kInterestRow }), 65);
}

// Works on bare cells, with no page or backend. An empty slot on one's own child reports the
// relation to invite, while a filled slot reports the parent to open.
TEST_F(ChildInfoTest, FamilySlotsInviteOrOpen)
{
    auto cell = FamilyCell::make();
    ChildDetailModel model;
    std::vector<std::string> invited;
    std::vector<int64_t> opened;
    cell->AlertBlook = [&invited](const std::string& relation) { invited.push_back(relation); };
    // A null parent is recorded as -1 rather than dereferenced, so a wrong call would show up as a
    // failed comparison instead of a crash.
    cell->CurrentParentBlook = [&opened](const std::shared_ptr<SimpleUserModel>& parent) { opened.push_back(parent ? parent->userId : -1); };
    cell->configCell(model, true);
    ASSERT_TRUE(cell->relationBtn_one->tap());
    ASSERT_TRUE(cell->relationBtn_two->tap());
    EXPECT_EQ(invited, (std::vector<std::string> { "爸爸", "妈妈" }));

    // Another's child with only a mother: she takes the first slot.
    model.mother = std::make_shared<SimpleUserModel>();
    model.mother->userId = 777;
    // The same cell is configured again, so the first button has to drop its invitation to the
    // father and open the mother, user 777. The second slot is hidden because another's child
    // offers no invitations.
    cell->configCell(model, false);
    EXPECT_TRUE(cell->relationBtn_two->isHidden());
    EXPECT_EQ(cell->relationLabel_0ne->text(), "妈妈");
    ASSERT_TRUE(cell->relationBtn_one->tap());
    EXPECT_EQ(opened, (std::vector<int64_t> { 777 }));

    InterestCell interests(platform::UITableViewCellStyle::Default, "");
    // Splitting ",,," gives only empty pieces. None of them counts, so the row keeps its bare 65,
    // while the four real names after it take two lines and 185.
    model.interesting = ",,,";
    EXPECT_DOUBLE_EQ(interests.configInterestWithChildDetailModel(model, true), 65);
    model.interesting = "a,b,c,d";
    EXPECT_DOUBLE_EQ(interests.configInterestWithChildDetailModel(model, true), 185);
    AddKindergartenCell kindergarten(platform::UITableViewCellStyle::Default, "");
    model.classId = 5;
    // A class id alone does not put the child in a class: with classId 5 and status 1, isInClass()
    // is still false.
    model.classChildStatus = 1;
    kindergarten.configCellWithChildDetailModel(model);
    EXPECT_EQ(kindergarten.titleLabel->text(), "我的幼儿园");
    EXPECT_FALSE(model.isInClass());
}

// The cells are configured with an empty model, so the rounding must come from the cells
// themselves and not depend on any data. The radius is checked together with clipping, since a
// rounded layer does not cut its content unless the view clips.
TEST_F(ChildInfoTest, EveryRowsTitlePictureAndTheFamilySlotsAreRoundedAndClipped)
{
    ChildDetailModel model;
    AddKindergartenCell kindergarten(platform::UITableViewCellStyle::Default, "");
    kindergarten.configCellWithChildDetailModel(model);
    RecordCell record(platform::UITableViewCellStyle::Default, "");
    record.configCellImgWithChildIdImgArr({}, true);
    InterestCell interests(platform::UITableViewCellStyle::Default, "");
    interests.configInterestWithChildDetailModel(model, true);
    auto family = FamilyCell::make();
    family->configCell(model, true);

    struct Case {
        const char* what;
        std::shared_ptr<platform::UIView> view;
        double radius;
    };
    const Case cases[] = {
        { "kindergarten title", kindergarten.titleImg, 2 },
        { "record title", record.titleImg, 2 },
        { "interests title", interests.titleImg, 2 },
        { "family title", family->titleImg, 2 },
        { "father's slot", family->relationBtn_one, 5 },
        { "mother's slot", family->relationBtn_two, 5 },
    };
    // The trace names the view in a failure message, and the null check comes first because the
    // next lines dereference the pointer.
    for (const auto& [what, view, radius] : cases) {
        SCOPED_TRACE(what);
        ASSERT_NE(view, nullptr);
        EXPECT_DOUBLE_EQ(view->layer().cornerRadius, radius);
        EXPECT_TRUE(view->clipsToBounds());
    }
}

TEST_F(ChildInfoTest, InvitationChecksTheNumberAndShowsTheResult)
{
    auto page = openPage(kRecordChild, detail(kRecordChild, true, false));
    // Digits of another script are no number either.
    std::vector<std::string> wrong { "12345" };
    for (const auto& number : mobilesOfOtherDigits())
        wrong.push_back(number);
    for (const auto& number : wrong) {
        SCOPED_TRACE(number);
        page->inviteParent("妈妈");
        ASSERT_TRUE(platform::typeIntoAlert("1", number));
        ASSERT_TRUE(platform::answerAlert("确定"));
        settle();
        // The input alert has been answered by now, so the top alert is the complaint about the
        // number. It is dismissed at the end of the round; left open, it would still be on top
        // when the next number is typed.
        auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(topAlert());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), "请输入正确的手机号");
        ASSERT_TRUE(platform::answerAlert("确定"));
    }
    // The number is part of the request path, so the search goes by prefix. It runs once after the
    // loop and covers all the wrong numbers together.
    for (const auto& request : backend.requests())
        EXPECT_FALSE(request.path.starts_with("/api/rest/v1/family/edit/")) << request.path;

    // The result word in the reply picks the note: "gender" means the invitation failed, "ok" that
    // it was sent. Notes pile up over the rounds, so only the last one is compared.
    for (auto [reply, note] : { std::pair { "gender", "邀请失败，性别冲突，请核对后再试。" }, std::pair { "ok", "邀请成功" } }) {
        backend.on("GET", "/api/rest/v1/family/edit/13912345678", ScriptedReply::json({ { "result", reply } }));
        page->inviteParent("妈妈");
        ASSERT_TRUE(platform::typeIntoAlert("1", "13912345678"));
        ASSERT_TRUE(platform::answerAlert("确定"));
        settle();
        EXPECT_EQ(hudTexts().back(), note);
    }
}

// An update is matched by child id. One for another child is dropped whole; one for the page's own
// child brings the name, the title and the interests.
TEST_F(ChildInfoTest, AnotherChildsChangeLeavesThePageAlone)
{
    auto page = openPage(kRecordChild, detail(kRecordChild, true, false));
    auto other = std::make_shared<ChildDetailModel>();
    other->childId = kRecordOtherChild;
    other->displayName = "小红";
    page->didUpdateChildData(other);
    EXPECT_EQ(page->childDetailModel()->displayName, "小明");
    // The edited model never sets a school, yet the page must still have 9 afterwards. An update
    // is therefore merged field by field and must not replace the page's model.
    auto edited = std::make_shared<ChildDetailModel>();
    edited->childId = kRecordChild;
    edited->displayName = "明明";
    edited->interesting = "游泳";
    page->didUpdateChildData(edited);
    EXPECT_EQ(page->title(), "明明");
    EXPECT_EQ(page->childDetailModel()->interesting, "游泳");
    EXPECT_EQ(page->childDetailModel()->schoolId, 9) << "the page keeps its own class and school";
}

// Runs once for refusing and once for agreeing. A failed answer must keep the page open, leave the
// handler uncalled and let the same button be used again; a successful one calls the handler once
// and leaves the page.
TEST_F(ChildInfoTest, MergeAnswersOnceAndCallsTheHandlerAfterEitherAnswer)
{
    for (const char* button : { "拒绝", "同意" }) {
        auto page = openByName<FamilyMergeController>(kFamilyMergeClassName,
            { { "familyMergeProfile", { { "userId", 2002 }, { "userName", "刘芳" }, { "userPhone", "13900000002" }, { "childName", "欣怡" } } } });
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->requestText(), "刘芳(13900000002)想要和您合并家庭");
        int handled = 0;
        page->setFamilyMergeOperateHandler([&handled] { ++handled; });
        // Without this the second round would also count the two answers of the first.
        backend.clearRequests();
        backend.on("PUT", "/api/rest/v1/family/joinmerge", ScriptedReply::error(500, 500, "坏了"));
        ASSERT_TRUE(platform::tapText(button));
        settle();
        EXPECT_EQ(handled, 0);
        EXPECT_EQ(navigation->topViewController(), page);
        backend.on("PUT", "/api/rest/v1/family/joinmerge", ScriptedReply::text("ok"));
        ASSERT_TRUE(platform::tapText(button));
        // Called directly while the tap's request is still waiting, so it has to stand before
        // settle(). The total is then two requests: the one that failed and the one that
        // succeeded.
        page->operateBtnAction(std::string(button) == "同意" ? FamilyMergeController::kAgreeTag : FamilyMergeController::kRefuseTag);
        settle();
        EXPECT_EQ(handled, 1);
        auto answers = requestsTo("PUT", "/api/rest/v1/family/joinmerge");
        ASSERT_EQ(answers.size(), 2u) << "a second tap while one answer runs sends nothing";
        auto body = nlohmann::json::parse(answers.back().body);
        // The choice is sent as the text "true" or "false", not as a JSON boolean.
        EXPECT_EQ(body["results"], std::string(button) == "同意" ? "true" : "false");
        EXPECT_EQ(body["userId"], 2002);
        EXPECT_NE(navigation->topViewController(), page);
    }
}

TEST_F(ChildInfoTest, VisitorsPageByTimeAndEndOnAnEmptyPage)
{
    auto page = nlohmann::json::array();
    // Visitors run from newest to oldest, one second apart. The fiftieth has the time
    // 1765000000000 - 49000 = 1764999951000, and that time ends the path of the next page; the
    // first page ends in 0.
    for (int i = 0; i < 50; ++i)
        page.push_back({ { "userId", 100 + i }, { "userName", "访客" }, { "createTime", 1765000000000 - i * 1000 } });
    const std::string path = "/api/rest/v2/child/show/fetch/visitor/0/";
    backend.on("GET", path + "0", ScriptedReply::json(page));
    backend.on("GET", path + std::to_string(1765000000000 - 49 * 1000), ScriptedReply::json(nlohmann::json::array()));
    auto list = openByName<MoreVisitorTableViewController>(MoreVisitorTableViewController::kClassName, { { "childId", kRecordChild } });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->dataSourceM().size(), 50u);
    // Asks for the second page by hand. The empty reply keeps the 50 rows already loaded and puts
    // the footer into its final state.
    list->loadData();
    settle();
    EXPECT_EQ(requestsTo("GET", path + std::to_string(1765000000000 - 49 * 1000)).size(), 1u);
    EXPECT_EQ(list->dataSourceM().size(), 50u);
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);
    // A list-wide visitors event of someone else's request is not a page.
    EXPECT_EQ(list->title(), "最近访客");
}

TEST_F(ChildInfoTest, MessageListsPageByIdWithRowsByType)
{
    const std::string path = std::string(kShowApi) + std::to_string(kRecordChild) + "/0/messages";
    // Three replies are scripted for one path and used in order, as the pages differ only in their
    // query. The first row's 300 letters wrap and push it above the 80 points that the
    // one-character message takes.
    backend.on("GET", path, ScriptedReply::json({ { { "id", 30 }, { "userId", 5 }, { "userName", "甲" }, { "childRecordId", 15014 },
                                                       { "message", std::string(300, 'x') }, { "childRecordPicture", "/p.png" } },
                                                     { { "id", 20 }, { "userId", 6 }, { "userName", "乙" }, { "childRecordId", 15011 }, { "message", "好" } } }));
    backend.on("GET", path, ScriptedReply::json({ { { "id", 20 }, { "userId", 6 }, { "userName", "乙" }, { "childRecordId", 15011 } } }));
    backend.on("GET", path, ScriptedReply::json(nlohmann::json::array()));
    auto list = openByName<ChildRecordMessageListViewController>(ChildRecordMessageListViewController::kClassName,
        { { "msgType", 3 }, { "childId", kRecordChild } });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "收到的评论");
    ASSERT_EQ(list->dataSource().size(), 2u);
    auto table = list->tableView();
    EXPECT_GT(list->tableViewHeightForRowAtIndexPath(*table, { 0, 0 }), 80);
    EXPECT_DOUBLE_EQ(list->tableViewHeightForRowAtIndexPath(*table, { 0, 1 }), 80);
    list->loadData();
    settle();
    list->loadData();
    settle();
    auto pages = requestsTo("GET", path);
    ASSERT_EQ(pages.size(), 3u);
    // Paging goes by the id of the last row: 0 to begin with, then 20. The second reply repeats
    // row 20 and is appended without a duplicate check, so 2 + 1 = 3 rows remain after the empty
    // third page.
    EXPECT_EQ(pages[0].queryValue("minDataId"), "0");
    EXPECT_EQ(pages[0].queryValue("type"), "3");
    EXPECT_EQ(pages[1].queryValue("minDataId"), "20");
    EXPECT_EQ(list->dataSource().size(), 3u) << "a repeated row is appended in full";
    EXPECT_EQ(table->refreshFooter()->state(), platform::RefreshState::NoMoreData);

    GenChildShowVisitMessage visit;
    // Heights come from a static method, so they can be checked without a table: 60 for type 2
    // without a picture, 80 for type 1 with one.
    EXPECT_DOUBLE_EQ(ChildRecordMessageListCell::heightWithModel(visit, 2), 60);
    visit.childRecordPicture = "/p.png";
    EXPECT_DOUBLE_EQ(ChildRecordMessageListCell::heightWithModel(visit, 1), 80);
}

}
}
