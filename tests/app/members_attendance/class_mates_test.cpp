/*
 * Runs the class members screens of teachers and parents, the invitation form, the task header and
 * the move of a child to another class against scripted service replies. A test scripts its
 * replies first and then pushes the screen, because the push starts the load; settle() lets
 * pending work finish before the outcome is read. The test then compares the screen's state and
 * views, and the requests the backend recorded, with what it expects. The fixture signs in as a
 * teacher of class 101, and one test signs in again as a parent.
 */
#include "app/features/members_attendance/class_mates_parent_view_controller.h"
#include "app/features/members_attendance/class_mates_view_controller.h"
#include "app/features/members_attendance/invite_parent_view_controller.h"
#include "app/features/members_attendance/teacher_task_header_view.h"

#include "members_attendance_test_support.h"

#include "app/common/phone/dial.h"
#include "app/common/share/recommend_share_cell.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/screen.h"

#include <nlohmann/json.hpp>

namespace sprout {
namespace {

constexpr const char* kTeacherViewPath = "/api/rest/v1/relation/class/101/members/teacher";
constexpr const char* kParentViewPath = "/api/rest/v1/relation/class/101/members/parent";
constexpr const char* kInvitePath = "/api/rest/v4/teacher/invite/add/101/single";

nlohmann::json parentJson(int64_t id, const char* name, const char* phone)
{
    return { { "userId", id }, { "userName", name }, { "userPhone", phone } };
}

// A parent left out is sent as an explicit JSON null, not as a missing key, so the model has to
// read null as no parent.
nlohmann::json childJson(int64_t id, const char* name, nlohmann::json father = nullptr, nlohmann::json mother = nullptr)
{
    return { { "id", id }, { "displayName", name }, { "picture", "" }, { "father", father }, { "mother", mother } };
}

nlohmann::json inviteeJson(int64_t id, const char* name, const char* phone)
{
    return { { "id", id }, { "inviteeUserName", name }, { "inviteePhone", phone } };
}

class ClassMatesTest : public MembersScreenTest {
protected:
    // The base fixture signs in a parent, so signing in again as user type 2 has to come after it
    // to take effect.
    void SetUp() override
    {
        MembersScreenTest::SetUp();
        signInWithChildren(2);
    }

    // The reply is scripted before the push because the push loads the list and settles. The
    // result is null if the registry gives a screen of another class, since push casts it.
    std::shared_ptr<ClassMatesViewController> openTeacherView(const nlohmann::json& reply)
    {
        backend.on("GET", kTeacherViewPath, ScriptedReply::json(reply));
        return push<ClassMatesViewController>(ScreenRegistry::shared().instantiate("ClassMatesViewController"));
    }

    static std::vector<int64_t> sectionTypes(const ClassMatesViewController& screen)
    {
        std::vector<int64_t> types;
        for (const auto& section : screen.dataSource())
            types.push_back(section.sectionType);
        return types;
    }
};

}

// The reply's keys decide the sections: invitees give type 1, join requests type 2 and children
// type 3, in that order, and a group absent from the reply gets no section. The title counts the
// children alone, so a class with one join request still reads 0.
TEST_F(ClassMatesTest, SectionsComeInOrderWithTheirHeightsAndTheTitleCountsTheChildren)
{
    struct Case {
        const char* name;
        nlohmann::json reply;
        std::vector<int64_t> types;
        std::string title;
    };
    const nlohmann::json children = nlohmann::json::array({ childJson(301, "张小明"), childJson(302, "刘欣怡") });
    const std::vector<Case> cases {
        { "nothing", nlohmann::json::object(), {}, "Class Mates (0)" },
        { "children only", { { "childMembers", children } }, { 3 }, "Class Mates (2)" },
        { "invitees and children", { { "invitees", { inviteeJson(1, "孙丽", "13900014002") } }, { "childMembers", children } }, { 1, 3 },
            "Class Mates (2)" },
        { "all three", { { "invitees", { inviteeJson(1, "孙丽", "13900014002") } }, { "applingMembers", { childJson(401, "赵乐乐") } },
                           { "childMembers", children } },
            { 1, 2, 3 }, "Class Mates (2)" },
        { "join requests only", { { "applingMembers", { childJson(401, "赵乐乐") } } }, { 2 }, "Class Mates (0)" },
    };
    for (const auto& c : cases) {
        // Without this the reply of the case before could still answer the new screen's load.
        backend.clearScript();
        auto screen = openTeacherView(c.reply);
        ASSERT_TRUE(screen) << c.name;
        EXPECT_EQ(sectionTypes(*screen), c.types) << c.name;
        EXPECT_EQ(screen->title().value_or(""), c.title) << c.name;
        auto table = screen->tableView();
        ASSERT_EQ(table->numberOfSections(), static_cast<int64_t>(c.types.size())) << c.name;
        for (size_t s = 0; s < c.types.size(); ++s) {
            // A join request row is 100 high, the rows of the other two types 65.
            const double expected = c.types[s] == 2 ? 100 : 65;
            EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*table, platform::NSIndexPath::indexPathForRow(0, static_cast<int64_t>(s))),
                expected)
                << c.name;
            EXPECT_STREQ(ClassMatesViewController::headerTextOfSection(c.types[s]),
                c.types[s] == 1 ? "已邀请,还未激活的家长" : c.types[s] == 2 ? "申请加入班级" : "班级成员");
        }
        // The footer with its invite button is there in every case.
        EXPECT_TRUE(platform::visibleViewWithText(ClassMatesViewController::kInviteButtonTitle)) << c.name;
    }
    EXPECT_GE(requestsTo("GET", kTeacherViewPath).size(), cases.size());
}

// A load that fails must leave both the sections and the title of the last good reply alone. The
// second load is started by hand on the same screen, so there is something to lose.
TEST_F(ClassMatesTest, AFailedLoadKeepsTheSectionsOfTheLastReply)
{
    auto screen = openTeacherView({ { "childMembers", { childJson(301, "张小明") } } });
    ASSERT_EQ(sectionTypes(*screen), (std::vector<int64_t> { 3 }));
    backend.clearScript();
    backend.on("GET", kTeacherViewPath, ScriptedReply::error(500, 1, "down"));
    screen->loadClassMemberData();
    settle();
    EXPECT_EQ(sectionTypes(*screen), (std::vector<int64_t> { 3 }));
    EXPECT_EQ(screen->title().value_or(""), "Class Mates (1)");
}

// People are gathered in section order: invitees, then join requests, then children, and within a
// child the mother comes before the father. An entry lacking a name or a phone number is dropped
// on its own: the second child loses both parents, one for each reason, while the third still
// gives its father.
TEST_F(ClassMatesTest, TheContactsScreenIsHandedTheKnownPeopleMothersFirstIncompleteOnesLeftOut)
{
    ClassMembersResponse response;
    auto invitee = std::make_shared<TeacherInviteModel>();
    invitee->inviteeUserName = "孙丽";
    invitee->inviteePhone = "13900014002";
    response.invitees.push_back(invitee);
    auto parent = [](const char* name, const char* phone) {
        auto user = std::make_shared<SimpleUserModel>();
        user->userName = name;
        user->userPhone = phone;
        return user;
    };
    auto first = std::make_shared<ClassChildMember>();
    first->father = parent("张伟", "13900000001");
    first->mother = parent("李娜", "13900000009");
    auto second = std::make_shared<ClassChildMember>();
    second->father = parent("", "13900000003");
    second->mother = parent("刘芳", "");
    auto third = std::make_shared<ClassChildMember>();
    third->father = parent("陈强", "13900000004");
    response.childMembers = { first, second, third };
    auto waiting = std::make_shared<ClassChildMember>();
    waiting->mother = parent("赵敏", "13900014001");
    response.applingMembers = { waiting };

    const auto people = classMatesKnownPeople(ClassMateSource::sourcesWithResponse(response));
    std::vector<std::string> names;
    for (const auto& person : people)
        names.push_back(person.userName + "/" + person.userPhone);
    EXPECT_EQ(names, (std::vector<std::string> { "孙丽/13900014002", "赵敏/13900014001", "李娜/13900000009", "张伟/13900000001",
                         "陈强/13900000004" }));
}

// A table hands used cells back for other entries, so a configure call has to write its labels
// even when the new entry has no value for them. The cells here are filled more than once, with a
// later entry poorer than the first.
TEST_F(ClassMatesTest, ReusedRowsShowNothingOfTheEntryBefore)
{
    auto invited = LMTableViewCell::create<ClassMatesForwardCell>(platform::UITableViewCellStyle::Default, std::string("invite"));
    auto full = std::make_shared<TeacherInviteModel>();
    full->inviteeUserName = "孙丽";
    full->inviteePhone = "13900014002";
    invited->configCellWithTeacherinvitePO(full);
    auto nameless = std::make_shared<TeacherInviteModel>();
    nameless->inviteePhone = "13900014003";
    invited->configCellWithTeacherinvitePO(nameless);
    EXPECT_EQ(invited->nameL()->text(), "");
    EXPECT_EQ(invited->phoneL()->text(), "13900014003");
    // A null entry clears the row too and puts the placeholder picture in place.
    invited->configCellWithTeacherinvitePO(nullptr);
    EXPECT_EQ(invited->phoneL()->text(), "");
    EXPECT_EQ(invited->headerImgV()->image()->name, ClassMatesCell::kPlaceholder);

    auto member = LMTableViewCell::create<ClassMatesCell>(platform::UITableViewCellStyle::Default, std::string("member"));
    auto child = std::make_shared<ClassChildMember>();
    child->displayName = "张小明";
    child->father = std::make_shared<SimpleUserModel>();
    child->father->userName = "张伟";
    member->configureModel(child, 3);
    EXPECT_EQ(member->fatherLabel()->text(), "爸爸:张伟");
    EXPECT_EQ(member->motherLabel()->text(), "妈妈:");
    auto orphan = std::make_shared<ClassChildMember>();
    orphan->displayName = "刘欣怡";
    // The father's name set by the entry before must be gone, leaving the bare prefix, and type 2
    // fills the same labels as type 3.
    member->configureModel(orphan, 2);
    EXPECT_EQ(member->nameLabel()->text(), "刘欣怡");
    EXPECT_EQ(member->fatherLabel()->text(), "爸爸:") << "a join request shows what a member shows";
}

// The screen edits its own sections once the service accepts. With requests 401 and 402 and member
// 301, approving 401 leaves request 402 and members 401 and 301; rejecting 402 then leaves just
// the member section. The first argument of didAgreeOrReject is 0 to approve and 1 to reject, the
// second is the child's id.
TEST_F(ClassMatesTest, AnsweringAJoinRequestMovesTheChildWithoutAReload)
{
    auto screen = openTeacherView({ { "applingMembers", { childJson(401, "赵乐乐"), childJson(402, "钱多多") } },
        { "childMembers", { childJson(301, "张小明") } } });
    const size_t loads = requestsTo("GET", kTeacherViewPath).size();
    backend.on("PUT", "/api/rest/v2/class/join/101/401", ScriptedReply::text("ok"));
    backend.on("PUT", "/api/rest/v2/class/join/101/402", ScriptedReply::text("ok"));

    screen->didAgreeOrReject(0, 401);
    settle();
    ASSERT_EQ(sectionTypes(*screen), (std::vector<int64_t> { 2, 3 }));
    // listArray holds one of several list types and std::get throws on the wrong one, so index 1
    // must be the children's section, as checked just above.
    auto children = std::get<std::vector<std::shared_ptr<ClassChildMember>>>(screen->dataSource()[1].listArray);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children.front()->childId, 401) << "the approved child heads the class";
    auto approve = requestsTo("PUT", "/api/rest/v2/class/join/101/401");
    ASSERT_EQ(approve.size(), 1u);
    EXPECT_EQ(approve.front().queryValue("action"), "approve");

    screen->didAgreeOrReject(1, 402);
    settle();
    EXPECT_EQ(sectionTypes(*screen), (std::vector<int64_t> { 3 })) << "the empty join section goes";
    EXPECT_EQ(std::get<std::vector<std::shared_ptr<ClassChildMember>>>(screen->dataSource()[0].listArray).size(), 2u);
    EXPECT_EQ(requestsTo("PUT", "/api/rest/v2/class/join/101/402").front().queryValue("action"), "reject");
    EXPECT_EQ(requestsTo("GET", kTeacherViewPath).size(), loads) << "no reload";

    // Approving into a class without children makes the children's section.
    screen = openTeacherView({ { "applingMembers", { childJson(401, "赵乐乐") } } });
    screen->didAgreeOrReject(0, 401);
    settle();
    EXPECT_EQ(sectionTypes(*screen), (std::vector<int64_t> { 3 }));
}

// A number that fails the mobile check is refused with an alert and no call is opened. A good one
// is shown in a question first, and the tel URL is opened after Call is chosen. The first alert
// has to be answered before the row is tapped, or topAlert() could still return it.
TEST_F(ClassMatesTest, AnInvitedParentIsCalledOnlyOnAMobileNumber)
{
    auto screen = openTeacherView({ { "invitees", { inviteeJson(1, "孙丽", "13900014002") } } });
    screen->callPhoneNum("12345");
    settle();
    auto wrong = std::dynamic_pointer_cast<platform::CustomAlertView>(topAlert());
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->message().value_or(""), "Wrong Number");
    platform::AlertCenter::shared().answer("Ok");
    settle();
    EXPECT_TRUE(platform::UIApplication::sharedApplication().openedURLs().empty());

    auto cell = std::dynamic_pointer_cast<ClassMatesForwardCell>(
        screen->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    // The tap must reach the screen with the phone number of this row's invitee, which the
    // question then shows.
    cell->phoneTapAction();
    settle();
    auto ask = std::dynamic_pointer_cast<platform::CustomAlertView>(topAlert());
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->message().value_or(""), "13900014002");
    platform::AlertCenter::shared().answer("Call");
    settle();
    EXPECT_EQ(platform::UIApplication::sharedApplication().openedURLs(), (std::vector<std::string> { "tel://13900014002" }));
}

// The link belongs to the web host, so inviteUrl must be a path with a single leading slash. Two
// leading slashes name another host in URL syntax, a full address brings its own host, and a path
// without a slash would run into the host name.
TEST_F(ClassMatesTest, TheInvitationLinkIsAPathOfTheWebHostOnly)
{
    struct Case {
        const char* inviteUrl;
        bool offered;
    };
    const std::vector<Case> cases {
        { "/invite/class/101.html", true },
        { "//evil.example/invite", false },
        { "http://evil.example/invite", false },
        { "invite/class/101.html", false },
        { "", false },
    };
    for (const auto& c : cases) {
        auto shared = std::make_shared<SharedInviteModel>();
        shared->inviteUrl = c.inviteUrl;
        auto link = classInviteLink(shared);
        EXPECT_EQ(link.has_value(), c.offered) << c.inviteUrl;
        if (link) {
            EXPECT_TRUE(link->ends_with(c.inviteUrl)) << *link;
        }
    }
    EXPECT_FALSE(classInviteLink(nullptr).has_value());
}

// One form goes through three stages: fields refused locally, a refusal by the service, and a
// success. didUpdateInviteParentBlock must fire after the success and not before, and the form
// leaves the stack just then.
TEST_F(ClassMatesTest, TheInvitationFormChecksItsFieldsAndSendsOneRequestAtATime)
{
    auto form = std::dynamic_pointer_cast<InviteParentViewController>(
        platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("InviteParentVCID"));
    ASSERT_TRUE(form);
    form->setClassId(kMembersClass);
    int reported = 0;
    form->didUpdateInviteParentBlock = [&reported] { ++reported; };
    push(form);

    // A missing phone number, or a name of spaces (no name either), is
    // refused as an empty field is, and nothing is sent.
    const std::pair<const char*, const char*> incomplete[] = { { "孙丽", "" }, { " \xE3\x80\x80", "13900011111" } };
    for (const auto& [name, phone] : incomplete) {
        SCOPED_TRACE(name);
        form->nameTF()->setText(name);
        form->phoneTF()->setText(phone);
        form->finished();
        settle();
        auto empty = std::dynamic_pointer_cast<platform::CustomAlertView>(topAlert());
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->message().value_or(""), InviteParentViewController::kEmptyMessage);
        platform::AlertCenter::shared().answer("确定");
        settle();
    }
    EXPECT_TRUE(requestsTo("PUT", kInvitePath).empty());
    // The loop left a name of spaces in the field, which would be refused again.
    form->nameTF()->setText("孙丽");

    // The service refuses: the form stays with what was typed.
    backend.on("PUT", kInvitePath, ScriptedReply::error(400, 7001, "请输入正确的手机号"));
    // Seven digits pass the form: it checks for empty fields and leaves the shape of the number to
    // the service, which answers with the error scripted above.
    form->phoneTF()->setText("1390001");
    form->finished();
    // Read before settle(), while the reply is still outstanding; the second finished() below
    // falls into the same gap and must send nothing.
    EXPECT_TRUE(form->isSending());
    EXPECT_FALSE(form->navigationItem().rightBarButtonItem()->isEnabled()) << "完成 waits for the reply";
    form->finished();
    settle();
    ASSERT_EQ(requestsTo("PUT", kInvitePath).size(), 1u) << "a second tap while sending sends nothing";
    EXPECT_EQ(nlohmann::json::parse(requestsTo("PUT", kInvitePath).front().body),
        (nlohmann::json { { "inviteePhone", "1390001" }, { "inviteeUserName", "孙丽" } }));
    EXPECT_EQ(top(), form);
    EXPECT_EQ(form->phoneTF()->text(), "1390001");
    EXPECT_TRUE(form->navigationItem().rightBarButtonItem()->isEnabled());
    EXPECT_EQ(reported, 0);

    backend.clearScript();
    backend.on("PUT", kInvitePath, ScriptedReply::text("ok"));
    form->phoneTF()->setText("13900014009");
    form->finished();
    settle();
    EXPECT_EQ(reported, 1);
    EXPECT_NE(top(), form) << "the form closes after a success";
}

// Parents load from their own path, whose reply is a bare array of children instead of an object
// with groups. The title counts the array, and a tap on a row opens the child page with that
// child's id set by key.
TEST_F(ClassMatesTest, ParentsSeeTheChildrenAndOpenAChildsPage)
{
    signInWithChildren(1);
    backend.on("GET", kParentViewPath, ScriptedReply::json(nlohmann::json::array({ childJson(301, "张小明", parentJson(2001, "张伟", "139")),
                                                              childJson(302, "刘欣怡", nullptr, parentJson(2002, "刘芳", "138")) })));
    auto screen = push<ClassMatesParentViewController>(ScreenRegistry::shared().instantiate("ClassMatesParentViewController"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title().value_or(""), "Class Mates (2)");
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    ASSERT_TRUE(platform::tapRowWithText("刘欣怡"));
    settle();
    EXPECT_EQ(top()->storyboardName(), "ChildRecord");
    EXPECT_EQ(top()->storyboardIdentifier(), "BabyMessage");
    EXPECT_EQ(top()->valueForKey("childId").value_or(nullptr), nlohmann::json(302));

    // A fresh screen whose first load fails has no earlier reply to keep, so it shows a count of 0
    // and no rows, unlike the reload on the teacher's screen.
    backend.clearScript();
    backend.on("GET", kParentViewPath, ScriptedReply::error(500, 1, "down"));
    screen = push<ClassMatesParentViewController>(ScreenRegistry::shared().instantiate("ClassMatesParentViewController"));
    EXPECT_EQ(screen->title().value_or(""), "Class Mates (0)");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

// The header is a banner over a button row of 66. The banner is 0 high without an activity, 80
// with a picture and 30 without one, even if the activity has no title; so a picture gives 80 + 66
// = 146. Picture books add a third button. The buttons share the width equally, and their tags,
// counted from 0, are what a tap hands to the block.
TEST(TeacherTaskHeaderTest, HeightsButtonsAndTagsFollowTheActivityAndPictureBooks)
{
    const double W = platform::UIScreen::mainScreen().bounds().width();
    auto activity = [](const char* picture, const char* title) {
        auto made = std::make_shared<SchoolActivity>();
        made->picture = picture;
        made->title = title;
        return made;
    };
    struct Case {
        const char* name;
        bool books;
        std::shared_ptr<SchoolActivity> activity;
        double height;
        size_t buttons;
        double bannerHeight;
    };
    const std::vector<Case> cases {
        { "plain", false, nullptr, 66, 2, 0 },
        { "picture and books", true, activity("/files/a.png", "春游"), 146, 3, 80 },
        { "title only", false, activity("", "春游"), 96, 2, 30 },
        { "neither", true, activity("", ""), 96, 3, 30 },
    };
    for (const auto& c : cases) {
        auto header = TeacherTaskHeaderView::initFrameWithBookState(c.books, c.activity);
        EXPECT_EQ(header->frame().height(), c.height) << c.name;
        ASSERT_EQ(header->rowButtons().size(), c.buttons) << c.name;
        EXPECT_EQ(header->bookBtn() != nullptr, c.books) << c.name;
        for (size_t i = 0; i < c.buttons; ++i) {
            const auto& button = header->rowButtons()[i];
            EXPECT_EQ(button->tag(), static_cast<int64_t>(i)) << c.name;
            EXPECT_DOUBLE_EQ(button->frame().width(), W / static_cast<double>(c.buttons)) << c.name;
            EXPECT_DOUBLE_EQ(button->frame().minY(), c.bannerHeight) << c.name;
        }
        std::vector<int64_t> tapped;
        header->teacherTaskManagementBooksBlock = [&tapped](int64_t tag) { tapped.push_back(tag); };
        for (const auto& button : header->rowButtons())
            button->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
        EXPECT_EQ(tapped.size(), c.buttons) << c.name;
        EXPECT_EQ(tapped.back(), static_cast<int64_t>(c.buttons - 1)) << c.name;
    }
    auto withoutBooks = TeacherTaskHeaderView::initFrameWithBookState(false, nullptr);
    // With no book button there is no badge to show, and the call must simply do nothing.
    withoutBooks->hideBadgeLabel(false);
    EXPECT_FALSE(withoutBooks->bookBtn());
    auto withBooks = TeacherTaskHeaderView::initFrameWithBookState(true, nullptr);
    EXPECT_TRUE(withBooks->bookBtn()->badgeLabel()->isHidden());
    withBooks->hideBadgeLabel(false);
    EXPECT_FALSE(withBooks->bookBtn()->badgeLabel()->isHidden());
    EXPECT_EQ(withBooks->bookBtn()->iconBgView()->frame().width(), 21);
    // 10.5 is half of the 21 above, so the icon background is centred at 0.35 of the row height:
    // 23.1, giving a top of 12.6.
    EXPECT_DOUBLE_EQ(withBooks->bookBtn()->iconBgView()->frame().minY() + 10.5, 0.35 * 66);
}

}

namespace sprout {

// The school and the text in the preview come from sharedInviteModel in the reply that filled the
// list, so the sheet needs no reply of its own scripted.
TEST_F(ClassMatesTest, TheShareSheetPreviewsTheClassAndItsRowOpensTheInvitationPage)
{
    openTeacherView({ { "childMembers", { childJson(301, "张小明") } },
        { "sharedInviteModel", { { "schoolName", "阳光幼儿园" }, { "desp", "邀请您加入班级" }, { "inviteUrl", "/invite/class/101.html" } } } });
    ASSERT_TRUE(platform::tapText(ClassMatesViewController::kInviteButtonTitle));
    settle();
    ASSERT_TRUE(platform::visibleViewWithText("邀请您加入班级")) << "the preview row shows the school and its text";
    ASSERT_TRUE(platform::tapRowWithText("阳光幼儿园"));
    settle();
    advance(1);
    auto page = top();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->className(), "MyWebViewController");
}

// The height is 60 a class, stopped at 300 from five classes on, with 70 instead of 60 for a
// single class. Two children are loaded because changeClass(1) takes the position of the child,
// counted from 0.
TEST_F(ClassMatesTest, TheClassPopoverIsSixtyAClassHighForTwoToFiveClasses)
{
    auto screen = openTeacherView({ { "childMembers", { childJson(301, "张小明"), childJson(302, "刘欣怡") } } });
    const auto classes = [](size_t count) {
        auto list = nlohmann::json::array();
        for (size_t i = 0; i < count; ++i)
            list.push_back({ { "id", 101 + static_cast<int64_t>(i) }, { "className", "班" + std::to_string(i + 1) } });
        return list;
    };
    for (const auto& [count, height] : std::vector<std::pair<size_t, double>> { { 1, 70 }, { 2, 120 }, { 5, 300 }, { 6, 300 } }) {
        backend.on("GET", "/api/rest/v3/school/class/list", ScriptedReply::json(classes(count)));
        screen->changeClass(1);
        settle();
        ASSERT_TRUE(screen->listView()) << count << " classes";
        EXPECT_EQ(screen->listView()->frame().width(), 200) << count << " classes";
        EXPECT_EQ(screen->listView()->frame().height(), height) << count << " classes";
        screen->listView()->dismiss();
        settle();
    }
}

// changeClass(1) asks for the classes and moves the second child, 302. The POST path carries the
// class left, the child and the class chosen: 101, 302, 102. The question names the child and the
// new class, and the list is loaded again after the move, unlike after an answered join request.
TEST_F(ClassMatesTest, AChildMovesToAnotherOfTheTeachersClassesAfterTheQuestion)
{
    auto screen = openTeacherView({ { "childMembers", { childJson(301, "张小明"), childJson(302, "刘欣怡") } } });
    backend.on("GET", "/api/rest/v3/school/class/list",
        ScriptedReply::json(nlohmann::json::array({ { { "id", 101 }, { "className", "小一班" } }, { { "id", 102 }, { "className", "中二班" } } })));
    backend.on("POST", "/api/rest/v3/school/class/101/change/302/102", ScriptedReply::text("ok"));
    const size_t loads = requestsTo("GET", kTeacherViewPath).size();
    screen->changeClass(1);
    settle();
    ASSERT_TRUE(platform::tapRowWithText("中二班"));
    settle();
    auto ask = std::dynamic_pointer_cast<platform::CustomAlertView>(topAlert());
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->message().value_or(""), "您确定要将【刘欣怡】移动到【中二班】吗?");
    platform::AlertCenter::shared().answer("确定");
    settle();
    EXPECT_EQ(requestsTo("POST", "/api/rest/v3/school/class/101/change/302/102").size(), 1u);
    EXPECT_EQ(requestsTo("GET", kTeacherViewPath).size(), loads + 1) << "the list reloads after the move";
}

}
