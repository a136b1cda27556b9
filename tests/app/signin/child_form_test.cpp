/*
 * Drives the form for creating or editing a child, the interest chooser, two cells and two guide
 * screens as a person would, by taps, typed text and answered alerts. The fixtures put a screen on
 * a navigation stack in the window, and a scripted backend records what was sent. A test thus
 * compares three things: the alerts or notes shown, the requests, and where the navigation ended
 * up. The account and the screen size are shared state, so a test that depends on them sets them
 * before it builds the screen.
 */
#include "app/features/signin/baby_interest_view_controller.h"
#include "app/features/signin/child_form_cells.h"
#include "app/features/signin/create_baby_view_controller.h"
#include "app/features/signin/guide_join_school_view_controller.h"
#include "app/features/signin/signin_support.h"
#include "signin_test_support.h"

#include "app/support/texts_showing_nothing.h"

#include "core/helpers/hint_view.h"
#include "core/model/account_info.h"
#include "core/model/user_profile.h"

#include "kit/custom_picker_view.h"
#include "kit/image_expand.h"

#include "platform/foundation/paths.h"
#include "platform/media/image.h"
#include "platform/media/image_codec.h"
#include "platform/ui/driver.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/dump.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

constexpr const char* kCreateChildPath = "/api/rest/v1/relation/child/create";
constexpr const char* kUpdateChildPath = "/api/rest/v1/relation/child/update";
constexpr const char* kInterestsPath = "/api/rest/v1/child/interesting";

// The sign-in record the creation answers with: the account's children,
// each (id, class id).
nlohmann::json accountWithChildren(const std::vector<std::pair<int64_t, int64_t>>& children)
{
    // The children keep the order given here, which lets a test put the newest child first or last
    // and find out whether the form goes by position or by id.
    auto result = userLoginResult("13800000000", "FORM-KEY", 0);
    for (auto [id, classId] : children)
        result["children"].push_back({ { "id", id }, { "displayName", "宝宝" + std::to_string(id) }, { "classId", classId } });
    return result;
}

class ChildFormTest : public SigninScreenTest {
protected:
    // Gender 0 yields the relationship "妈妈", so a test that does not care about that rule is not
    // stopped by it. A test that needs another gender signs in again before it opens the form.
    void SetUp() override
    {
        SigninScreenTest::SetUp();
        signInParent(0);
    }
    // The cloud manager is one object for the whole process. Without this the account would still
    // be signed in when the next test starts.
    void TearDown() override
    {
        SigninScreenTest::TearDown();
        CloudManager::sharedInstance().setCurrentAccount(nullptr);
    }

    // Builds a new account on each call, so a second sign-in within a test replaces the first one
    // completely and leaves nothing of it behind.
    void signInParent(int64_t gender)
    {
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = "FORM-KEY";
        account->userProfile = std::make_shared<UserProfile>();
        account->userProfile->gender = gender;
        CloudManager::sharedInstance().setCurrentAccount(account);
    }

    // Opens the form as the sign-in screen or the invitation would, at the
    // root of a navigation stack (or above a first screen).
    std::shared_ptr<CreateBabyDetailViewController> openForm(const nlohmann::json& values = nlohmann::json::object(),
        std::shared_ptr<ChildDetailModel> detail = nullptr, bool aboveRoot = false)
    {
        auto scene = UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("CreatebabyDetail");
        auto form = std::dynamic_pointer_cast<CreateBabyDetailViewController>(scene);
        EXPECT_TRUE(form);
        // Values are set by key, the way a scene is given them, and before the form is shown, so
        // that it builds its rows and bar buttons from them.
        for (const auto& [key, value] : values.items())
            form->setValue(key, value);
        // Without a detail the form creates a child, and with one it edits that child. The two
        // ways end in different requests, a PUT to the create path and a POST to the update path.
        form->setDetailModel(std::move(detail));
        navigation = std::make_shared<UINavigationController>();
        // With a plain screen below it the form can be popped, and a stack of one screen then
        // tells a test that the form has closed. At the root it has nowhere to go back to.
        if (aboveRoot)
            navigation->setViewControllers({ std::make_shared<UIViewController>(), form }, false);
        else
            navigation->setViewControllers({ form }, false);
        window->setRootViewController(navigation);
        settle();
        return form;
    }

    std::shared_ptr<UIView> viewWithIdentifier(const std::string& identifier)
    {
        // Table rows get their views in the layout pass, so a search made before it could miss a
        // field that is about to appear.
        window->layoutIfNeeded();
        return findViewWithIdentifier(window, identifier);
    }
    // Chooses today on the birthday panel.
    void chooseBirthday()
    {
        // A failed ASSERT leaves only this helper and not the test that called it, so the test
        // runs on and may report further failures that follow from the first.
        auto field = std::dynamic_pointer_cast<UITextField>(viewWithIdentifier("birthTF"));
        ASSERT_TRUE(field);
        ASSERT_TRUE(field->tap());
        ASSERT_TRUE(tapText("确定"));
        settle();
    }
    // Presses the button of whichever screen is on top. The same helper therefore confirms the
    // form and also the interest chooser opened from it.
    void finish()
    {
        ASSERT_TRUE(tapNavigationItem(false, "完成"));
        settle();
    }

    std::shared_ptr<UINavigationController> navigation;
};

}

TEST_F(ChildFormTest, RulesFailInOrderAndNothingIsSent)
{
    // The account is replaced before the form opens, since the relationship is worked out from the
    // gender of the parent signed in.
    signInParent(5); // no relationship follows from this gender
    openForm();
    finish();
    ASSERT_TRUE(answerAlert("确定"));
    ASSERT_TRUE(typeInto("nameTF", "小明"));
    finish();
    ASSERT_TRUE(answerAlert("确定"));
    chooseBirthday();
    finish();
    ASSERT_TRUE(answerAlert("确定"));
    // A name typed and erased counts as missing.
    ASSERT_TRUE(typeInto("nameTF", ""));
    finish();
    EXPECT_EQ(alertsShown(), (std::vector<std::string> { "|名字不能为空", "|生日不能为空", "|请选择与孩子关系", "|名字不能为空" }));
    EXPECT_TRUE(requestsTo("PUT", kCreateChildPath).empty());
}

TEST_F(ChildFormTest, ANameThatShowsNothingIsNoName)
{
    // Gender 1 supplies the relationship and the birthday is chosen below, so the name is the only
    // rule left that can fail.
    signInParent(1);
    openForm();
    chooseBirthday();
    for (const auto& name : namesShowingNothing()) {
        SCOPED_TRACE(name);
        // The history is emptied for each name, so the comparison holds exactly the alert of this
        // pass and a name let through cannot hide behind an earlier one.
        AlertCenter::shared().clearHistory();
        ASSERT_TRUE(typeInto("nameTF", name));
        finish();
        EXPECT_EQ(alertsShown(), (std::vector<std::string> { "|名字不能为空" }));
        ASSERT_TRUE(answerAlert("确定"));
    }
    EXPECT_TRUE(requestsTo("PUT", kCreateChildPath).empty());
}

TEST_F(ChildFormTest, RelationshipFollowsTheParentsGenderUnlessInvitedByATeacher)
{
    struct Case {
        int64_t gender;
        bool fromTeacherInvite;
        std::optional<std::string> relationship;
        bool opensChooser;
    };
    // Genders 0 and 1 settle the relationship, and its row then opens nothing. Gender 2 leaves it
    // open, and so does a teacher's invitation even for gender 0, where "妈妈" would otherwise
    // follow.
    const Case cases[] = {
        { 0, false, "妈妈", false },
        { 1, false, "爸爸", false },
        { 2, false, std::nullopt, true },
        { 0, true, std::nullopt, true },
    };
    for (const auto& c : cases) {
        // Joins both inputs in one number for the trace: gender 2 gives 20, and gender 0 with the
        // invitation gives 1.
        SCOPED_TRACE(c.gender * 10 + c.fromTeacherInvite);
        signInParent(c.gender);
        auto form = openForm({ { "isFromTeacherInviteVC", c.fromTeacherInvite } });
        EXPECT_EQ(form->relationshipString(), c.relationship);
        // The teacher-invited parent has no way back.
        const auto& left = form->navigationItem().leftBarButtonItems;
        ASSERT_EQ(left.size(), 1u);
        // There is one left item in both situations. The one with a custom view is the way back,
        // and the invited parent gets an item without it.
        EXPECT_EQ(left.front()->customView() == nullptr, c.fromTeacherInvite);
        ASSERT_TRUE(tapRow(1, 0));
        settle();
        auto chooser = std::dynamic_pointer_cast<RelationshipYouAndBabyViewController>(navigation->topViewController());
        EXPECT_EQ(chooser != nullptr, c.opensChooser);
        if (chooser) {
            // The second row of the chooser is "爸爸". Picking it closes the chooser and fills in
            // the form below, which must be the same form object as before.
            ASSERT_TRUE(tapRow(0, 1));
            settle();
            EXPECT_EQ(navigation->topViewController(), form);
            EXPECT_EQ(form->relationshipString(), "爸爸");
        }
    }
}

TEST_F(ChildFormTest, CreatingSendsTheChildAndRoutesByTheNewestChild)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, int64_t>> children;
        bool fromSchoolInvite;
        const char* expected; // "DashBoard", "guide", "invite"
    };
    // Newest means the highest id, not the last place in the list. The second case lists child 81
    // first and without a class, followed by child 80 in class 5, and still has to reach the guide
    // for 81.
    const Case cases[] = {
        { "newest child in a class", { { 80, 0 }, { 81, 5 } }, false, "DashBoard" },
        { "newest child in no class", { { 81, 0 }, { 80, 5 } }, false, "guide" },
        { "from a school invitation", { { 81, 0 } }, true, "invite" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests of the earlier cases are dropped, so the count of one below speaks for this
        // case alone.
        backend.clearRequests();
        backend.on("PUT", kCreateChildPath, ScriptedReply::json(accountWithChildren(c.children)));
        signInParent(1);
        bool handlerCalled = false;
        // The key given to the form differs from the "FORM-KEY" of the account, so the query value
        // checked below can only have come from the form.
        auto form = openForm({ { "sessionKey", "NEW-KEY" }, { "isFromSchoolInviteVC", c.fromSchoolInvite } }, nullptr, true);
        form->fromSchoolInvoteVCHandler = [&handlerCalled] { handlerCalled = true; };
        ASSERT_TRUE(typeInto("nameTF", "小明"));
        chooseBirthday();
        // Boy.
        ASSERT_TRUE(tapText("男孩"));
        finish();

        auto sent = requestsTo("PUT", kCreateChildPath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].queryValue("sessionKey"), "NEW-KEY");
        auto body = sent[0].jsonBody();
        EXPECT_EQ(body["displayName"], "小明");
        EXPECT_GT(body["birthday"].get<int64_t>(), 0);
        EXPECT_EQ(body["gender"], 1);
        // The parent signed in has gender 1, and the relationship "爸爸" that follows from it is
        // sent as this word.
        EXPECT_EQ(body["createBy"], "FATHER");
        EXPECT_EQ(body["interesting"], "");
        EXPECT_TRUE(form->createBabySuccess());
        EXPECT_EQ(UserDefaults::standard().boolForKey(kFromLoginKey), false);
        // Reading a missing flag as a bool also gives false. Asking for the object as well proves
        // that false was really stored.
        EXPECT_TRUE(UserDefaults::standard().objectForKey(kFromLoginKey).has_value());

        const std::string expected = c.expected;
        if (expected == "DashBoard") {
            // A presentation may be held by the form or by the navigation controller around it, so
            // both are asked.
            auto presented = form->presentedViewController() ? form->presentedViewController() : navigation->presentedViewController();
            ASSERT_TRUE(presented);
            EXPECT_EQ(presented->storyboardIdentifier(), "DashBoard");
        } else if (expected == "guide") {
            auto guide = std::dynamic_pointer_cast<GuideJoinSchoolViewController>(navigation->topViewController());
            ASSERT_TRUE(guide);
            ASSERT_TRUE(guide->childModel());
            EXPECT_EQ(guide->childModel()->childId, 81);
        } else {
            // A school invitation gets its handler called and the form popped, which leaves just
            // the first screen. Neither the dashboard nor the guide takes part.
            EXPECT_TRUE(handlerCalled);
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
        }
        // Takes down the screens of this case, a presented dashboard included, before the next one
        // fills the window.
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(ChildFormTest, AFailedCreationKeepsTheForm)
{
    // The refusal must leave the success flag unset and the typed name in place, so that the
    // person can try again without filling in the form a second time.
    backend.on("PUT", kCreateChildPath, ScriptedReply::error(500, 500, "服务器错误"));
    auto form = openForm();
    ASSERT_TRUE(typeInto("nameTF", "小明"));
    chooseBirthday();
    finish();
    settle();
    EXPECT_FALSE(form->createBabySuccess());
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_EQ(form->displayName(), "小明");
}

// Whatever the service answers a refused save with, its own words when it
// gives some, else words its status gives, the person reads them in the
// panel the application puts over the window, and the form keeps the name.
TEST_F(ChildFormTest, EveryRefusedSaveIsToldInWords)
{
    struct Case {
        const char* shape;
        ScriptedReply reply;
        const char* told;
    };
    // The service's own words win when it has some, except for code 2006, where the application's
    // table has a text and "ignored" must not appear. Markup does not count as words, so the 502
    // page falls back to the text for its status, as the JSON without words and the empty body do.
    const Case cases[] {
        { "a common code with words", ScriptedReply::error(400, 400, "字数超过5000限制"), "字数超过5000限制" },
        { "a code from 7000", ScriptedReply::error(400, 7400, "名字不能超过100个字"), "名字不能超过100个字" },
        { "a code the table names", ScriptedReply::error(400, 2006, "ignored"), "设备序列号为空" },
        { "not allowed", ScriptedReply::error(403, 403, "没有权限"), "没有权限" },
        { "JSON without words", ScriptedReply::json({ { "errorCode", 12 } }, 400), "服务器没有接受这个请求" },
        { "plain words", ScriptedReply::text("名字太长了", 400), "名字太长了" },
        { "a page of markup", ScriptedReply::text("<html><body>Bad Gateway</body></html>", 502, "text/html"),
          "服务器出了点问题，请稍后再试" },
        { "no body", ScriptedReply::text("", 404), "要找的内容不存在或已被删除" },
    };
    // The hooks belong to the whole process, and this one captures the test and its window. The
    // earlier hooks are kept and put back after the loop, because a later error would otherwise
    // call into a fixture that is gone.
    CMErrorHooks previous = CloudManager::setErrorHooks({
        {},
        {},
        [this](const std::string& title, const std::string& detail) { (void)customHintView::showHintConfirmAddTo(window, title, detail); },
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        backend.on("POST", kUpdateChildPath, c.reply);
        auto detail = std::make_shared<ChildDetailModel>();
        detail->childId = 81;
        detail->displayName = "小红";
        detail->birthday = 1'400'000'000'000;
        // With interests set, the form does not stop to ask about them, so finishing leads
        // straight to the request that is refused.
        detail->interesting = "绘画";
        auto form = openForm(nlohmann::json::object(), detail, true);
        ASSERT_TRUE(typeInto("nameTF", "小红红"));
        finish();
        settle();
        auto panel = customHintView::hintViewInView(window);
        ASSERT_TRUE(panel);
        // The panel sets each line of its detail in a label of its own.
        std::string read;
        // The lambda calls itself, so it needs a named function object that it can capture by
        // reference. A plain auto variable could not be used inside its own initializer.
        std::function<void(const UIViewPtr&)> readLines = [&](const UIViewPtr& view) {
            if (auto label = std::dynamic_pointer_cast<UILabel>(view))
                read += label->text();
            for (const auto& subview : view->subviews())
                readLines(subview);
        };
        readLines(panel);
        // The texts are strung together without a break, the title first. The first case reads
        // "操作失败字数超过5000限制", however many labels the detail was split into.
        EXPECT_EQ(read, std::string("操作失败") + c.told);
        EXPECT_EQ(navigation->topViewController(), form);
        EXPECT_EQ(form->displayName(), "小红红");
        // Removed here so that the lookup in the next case cannot find this panel and take it for
        // its own.
        customHintView::dismissHintInView(window);
    }
    CloudManager::setErrorHooks(std::move(previous));
}

// The birthday's input view is the kit's date panel, the keyboard's size,
// with its own "取消" and "确定" along the top.
TEST_F(ChildFormTest, CancellingTheDatePanelChangesNothing)
{
    auto form = openForm();
    auto field = std::dynamic_pointer_cast<UITextField>(viewWithIdentifier("birthTF"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(field->tap());
    // The panel is reached through the field's input view, which shows that the tap brings up the
    // date panel in place of a keyboard.
    auto panel = std::dynamic_pointer_cast<CustomPickerView>(field->inputView());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->pickerType(), CustomPickerView::kDateType);
    EXPECT_EQ(panel->frame().size, CGSize(UIScreen::mainScreen().bounds().width(), 216));
    EXPECT_EQ(panel->backgroundColor(), std::nullopt);
    auto cancel = findViewWithText(panel, "取消");
    ASSERT_TRUE(cancel && cancel->tap());
    EXPECT_EQ(field->text(), "");
    // A birthday of 0 means that none was chosen, which is the value the rule for a missing
    // birthday relies on.
    EXPECT_EQ(form->birthday(), 0);
}

TEST_F(ChildFormTest, EditingWithoutANewPictureSendsNoPicturePart)
{
    auto detail = std::make_shared<ChildDetailModel>();
    detail->childId = 81;
    detail->displayName = "小红";
    detail->birthday = 1'400'000'000'000;
    detail->interesting = "绘画";
    // The reply leaves out the interests on purpose. The model handed to the success handler must
    // still have "绘画", so it cannot be built from the reply alone.
    backend.on("POST", kUpdateChildPath, ScriptedReply::json({ { "id", 81 }, { "displayName", "小红" }, { "birthday", 1'400'000'000'000 } }));
    std::shared_ptr<ChildDetailModel> changed;
    auto form = openForm(nlohmann::json::object(), detail, true);
    form->changeMsgSuccessHandler = [&changed](const std::shared_ptr<ChildDetailModel>& model) { changed = model; };
    finish();
    auto sent = requestsTo("POST", kUpdateChildPath);
    ASSERT_EQ(sent.size(), 1u);
    // The edit goes out as a multipart request. An untouched picture means that the profile is the
    // only part, and the picture that the form shows is not uploaded again.
    ASSERT_EQ(sent[0].parts.size(), 1u);
    EXPECT_EQ(sent[0].parts[0].name, "ChildProfile");
    auto profile = nlohmann::json::parse(sent[0].parts[0].content);
    EXPECT_EQ(profile["id"], 81);
    EXPECT_EQ(profile["interesting"], "绘画");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->interesting, "绘画");
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(ChildFormTest, APictureChosenInTheFormIsSent)
{
    // The picture is 1000 by 800, larger than the limit, so it has to be scaled before sending. At
    // 640 / 1000 = 0.64 it becomes 640 by 512.
    auto picture = UIImage::imageWithImage(Image::filled(1000, 800, PixelFormat::Rgb8, PixelColor::fromComponents(0, 0, 1)));
    auto bytes = UIImageExpand::imageToData(picture);
    ASSERT_TRUE(bytes);
    // The picker takes a file from disk, so the encoded picture is first written to the data
    // folder.
    const auto file = dataHome() / "child-picture.jpg";
    ASSERT_TRUE(writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
    auto detail = std::make_shared<ChildDetailModel>();
    detail->childId = 81;
    detail->displayName = "小红";
    detail->birthday = 1'400'000'000'000;
    backend.on("POST", kUpdateChildPath, ScriptedReply::json({ { "id", 81 }, { "displayName", "小红" } }));
    auto form = openForm(nlohmann::json::object(), detail, true);

    auto button = std::dynamic_pointer_cast<UIButton>(viewWithIdentifier("headerImgBtn"));
    ASSERT_TRUE(button && button->tap());
    ASSERT_TRUE(answerAlert("从手机相册选取"));
    settle();
    auto picker = std::dynamic_pointer_cast<UIImagePickerController>(navigation->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->allowsEditing());
    ASSERT_TRUE(picker->pickFile(file));
    settle();
    // This flag tells a newly picked picture from the one the form merely displays, and it goes
    // with the second part in the request.
    EXPECT_TRUE(form->isSelectedHeaderImg());
    finish();
    // The child has no interests yet: sent anyway, later.
    ASSERT_TRUE(answerAlert("稍后完善"));
    settle();
    auto sent = requestsTo("POST", kUpdateChildPath);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].parts.size(), 2u);
    EXPECT_EQ(sent[0].parts[1].name, "Picture");
    // Scaled so that the longer side is at most 640.
    const auto& content = sent[0].parts[1].content;
    // The bytes sent are decoded again, because the size of the real upload is what counts and not
    // that of an image kept in the form.
    auto sentPicture = decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    ASSERT_TRUE(sentPicture);
    EXPECT_EQ(sentPicture.value().width(), 640);
}

TEST_F(ChildFormTest, EditingAChildWithoutInterestsAsksFirst)
{
    auto detail = std::make_shared<ChildDetailModel>();
    detail->childId = 81;
    detail->displayName = "小红";
    detail->birthday = 1'400'000'000'000;
    backend.on("POST", kUpdateChildPath, ScriptedReply::json({ { "id", 81 }, { "displayName", "小红" } }));
    auto form = openForm(nlohmann::json::object(), detail, true);
    // The stored child has no interests; the picture shown is the
    // placeholder, so it is the interests the alert names.
    ASSERT_TRUE(form->headerImg());
    finish();
    ASSERT_EQ(alertsShown().size(), 1u);
    EXPECT_NE(alertsShown().back().find("您未设置孩子兴趣"), std::string::npos) << alertsShown().back();
    EXPECT_TRUE(requestsTo("POST", kUpdateChildPath).empty());

    // "立即完善" stays in the form with nothing sent.
    ASSERT_TRUE(answerAlert("立即完善"));
    settle();
    EXPECT_TRUE(requestsTo("POST", kUpdateChildPath).empty());
    EXPECT_EQ(navigation->topViewController(), form);

    // "稍后完善" sends the edit as it stands.
    finish();
    ASSERT_TRUE(answerAlert("稍后完善"));
    settle();
    auto sent = requestsTo("POST", kUpdateChildPath);
    // The form was finished twice, and the one request belongs to the second time, when the person
    // chose to send without interests.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent[0].parts[0].content)["interesting"], "");
}

TEST_F(ChildFormTest, InterestsChosenInTheChooserComeBackToTheForm)
{
    auto form = openForm();
    ASSERT_TRUE(tapRow(2, 0));
    settle();
    auto chooser = std::dynamic_pointer_cast<BabyInterestViewController>(navigation->topViewController());
    ASSERT_TRUE(chooser);
    // Taps on two tags select both, since a tap toggles its own tag and leaves the others alone.
    // Their names come back joined by a comma.
    ASSERT_TRUE(tapText("绘画"));
    ASSERT_TRUE(tapText("游泳"));
    finish();
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_EQ(form->interestString(), "绘画,游泳");
    // One row of tags under the title.
    EXPECT_DOUBLE_EQ(form->tableViewHeightForRowAtIndexPath(*form->tableView(), NSIndexPath::indexPathForRow(0, 2)), 109);
}

// The chooser on its own.

class InterestChooserTest : public SigninScreenTest {
protected:
    // A missing current value means that nothing is selected at first. Without a detail the
    // chooser only hands its selection back, and with one it saves to the service before that.
    std::shared_ptr<BabyInterestViewController> open(std::optional<std::string> current, std::shared_ptr<ChildDetailModel> detail = nullptr)
    {
        chooser = std::make_shared<BabyInterestViewController>();
        chooser->setCurrentInteresting(std::move(current));
        chooser->setDetailModel(std::move(detail));
        chooser->InterestListBlook = [this](const std::optional<InterestEntries>& selection) {
            handedBack = selection;
            calls++;
        };
        // The controller is local, and the window keeps it alive as its root. The plain screen
        // below gives the chooser something to return to.
        auto navigation = std::make_shared<UINavigationController>();
        navigation->setViewControllers({ std::make_shared<UIViewController>(), chooser }, false);
        window->setRootViewController(navigation);
        settle();
        return chooser;
    }
    bool selected(const std::string& name)
    {
        // What a person sees: after the layout pass that loads the table.
        window->layoutIfNeeded();
        // A name without a button counts as not selected, so the caller gets a plain yes or no in
        // either situation.
        auto button = std::dynamic_pointer_cast<UIButton>(findViewWithText(window, name));
        return button && button->isSelected();
    }

    std::shared_ptr<BabyInterestViewController> chooser;
    std::optional<InterestEntries> handedBack;
    // Counted apart from the selection, because an empty selection looks the same whether it was
    // handed back or the block did not run.
    int calls { 0 };
};

TEST_F(InterestChooserTest, PreselectedInterestsComeBackUntouched)
{
    open("绘画,游泳");
    EXPECT_TRUE(selected("绘画"));
    EXPECT_TRUE(selected("游泳"));
    EXPECT_FALSE(selected("主持"));
    ASSERT_TRUE(tapNavigationItem(false, "完成"));
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(joinInterestNames(handedBack), "绘画,游泳");
}

TEST_F(InterestChooserTest, ASeventhInterestIsRefused)
{
    open(std::nullopt);
    // Six is the limit, and these taps reach it exactly. The seventh tap must leave its tag
    // unselected, raise the alert and keep the six as they are.
    for (const char* name : { "主持", "演讲", "绘画", "书法", "英语", "珠心算" })
        ASSERT_TRUE(tapText(name));
    ASSERT_TRUE(tapText("钢琴"));
    EXPECT_FALSE(selected("钢琴"));
    EXPECT_EQ(alertsShown(), std::vector<std::string> { "|最多给孩子选择六个兴趣哦!" });
    ASSERT_TRUE(answerAlert("确定"));
    EXPECT_EQ(chooser->selectedDic()->size(), 6u);
}

TEST_F(InterestChooserTest, AnUnknownStoredInterestStaysUntilTheFirstTap)
{
    // "飞行" is not among the tags on offer. It stays in the text while nothing is touched, but a
    // tap rebuilds the text from the selected tags, and a name without a tag is lost then.
    open("飞行,绘画");
    EXPECT_EQ(chooser->interestingWithDic(), "飞行,绘画");
    ASSERT_TRUE(tapText("游泳"));
    EXPECT_EQ(chooser->interestingWithDic(), "绘画,游泳");
}

TEST_F(InterestChooserTest, FromTheChildInformationOnlyAChangeIsSent)
{
    auto detail = std::make_shared<ChildDetailModel>();
    detail->childId = 81;
    backend.on("POST", kInterestsPath, ScriptedReply::json({ { "result", "ok" } }));
    // The stored order is "游泳,绘画". Taking "游泳" off and putting it back selects the same two again,
    // so the comparison has to be made on the set and not on the joined text.
    open("游泳,绘画", detail);
    // No tap, then taps that restore the same set (in another order).
    ASSERT_TRUE(tapNavigationItem(false, "完成"));
    ASSERT_TRUE(tapText("游泳"));
    ASSERT_TRUE(tapText("游泳"));
    ASSERT_TRUE(tapNavigationItem(false, "完成"));
    settle();
    EXPECT_EQ(hudTexts(), (std::vector<std::string> { "请您修改孩子兴趣后再提交", "请您修改孩子兴趣后再提交" }));
    EXPECT_TRUE(requestsTo("POST", kInterestsPath).empty());

    ASSERT_TRUE(tapText("看书"));
    ASSERT_TRUE(tapNavigationItem(false, "完成"));
    settle();
    auto sent = requestsTo("POST", kInterestsPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].jsonBody()["id"], 81);
    // The names do not follow the order of the taps: "看书" was chosen last and stands in the
    // middle.
    EXPECT_EQ(sent[0].jsonBody()["interesting"], "绘画,看书,游泳");
    // The detail is shared with whoever opened the chooser and is changed in place once the save
    // succeeds, so the opener sees the new interests in its own model.
    EXPECT_EQ(detail->interesting, "绘画,看书,游泳");
    EXPECT_EQ(calls, 1);
}

// As the child information page opens it: by scene, with the child's key
// values and its block through the hand-back interface.
TEST_F(InterestChooserTest, OpenedForAChildByKeyItSavesBeforeHandingBackAndStaysWhenRefused)
{
    chooser = std::dynamic_pointer_cast<BabyInterestViewController>(
        platform::UIStoryboard::storyboardWithName(kChildInterestsStoryboard).instantiateViewControllerWithIdentifier(kChildInterestsScene));
    ASSERT_NE(chooser, nullptr);
    chooser->setValue("detailModel", { { "id", 81 }, { "displayName", "小明" }, { "interesting", "绘画" } });
    chooser->setValue("currentInteresting", "绘画");
    // The cast to a reference throws if the chooser does not implement the hand-back interface, so
    // the test fails here and not at a later call.
    auto& receiver = dynamic_cast<ChildInterestsHandBack&>(*chooser);
    receiver.setInterestListBlook([this](const std::optional<InterestEntries>& selection) {
        handedBack = selection;
        calls++;
    });
    auto navigation = std::make_shared<UINavigationController>();
    navigation->setViewControllers({ std::make_shared<UIViewController>(), chooser }, false);
    window->setRootViewController(navigation);
    settle();

    // No change: the note, nothing sent, the screen stays.
    ASSERT_TRUE(tapNavigationItem(false, "完成"));
    settle();
    EXPECT_EQ(hudTexts(), std::vector<std::string> { "请您修改孩子兴趣后再提交" });
    EXPECT_TRUE(requestsTo("POST", kInterestsPath).empty());
    EXPECT_EQ(navigation->topViewController(), chooser);

    // A refused save: the alert, no hand-back, the screen stays to try again.
    backend.on("POST", kInterestsPath, ScriptedReply::error(403, 403, "没有权限"));
    ASSERT_TRUE(tapText("游泳"));
    ASSERT_TRUE(tapNavigationItem(false, "完成"));
    settle();
    EXPECT_EQ(alertsShown(), std::vector<std::string> { "|修改兴趣失败" });
    ASSERT_TRUE(answerAlert("确定"));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(navigation->topViewController(), chooser);

    // The body is plain text and not JSON. The save still counts as done, so the chooser must not
    // depend on reading an answer.
    backend.on("POST", kInterestsPath, ScriptedReply::text("ok"));
    ASSERT_TRUE(tapNavigationItem(false, "完成"));
    settle();
    auto sent = requestsTo("POST", kInterestsPath);
    // The refused request and the repeated one make two. The second is sent without another tap on
    // a tag, which shows that the selection outlived the refusal.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].jsonBody()["id"], 81);
    EXPECT_EQ(sent[1].jsonBody()["interesting"], "绘画,游泳");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(joinInterestNames(handedBack), "绘画,游泳");
    EXPECT_NE(navigation->topViewController(), chooser);
}

TEST_F(InterestChooserTest, CancelAsksAndHandsNothingBack)
{
    open("绘画");
    ASSERT_TRUE(tapNavigationItem(true, "取消"));
    EXPECT_EQ(alertsShown(), std::vector<std::string> { "|退出此次编辑?" });
    // Even a confirmed exit must not run the block, so the opener keeps the interests it had.
    ASSERT_TRUE(answerAlert("确定"));
    settle();
    EXPECT_EQ(calls, 0);
}

// The cells.

TEST(ChildFormCells, InterestTagsLayOutThreeToARow)
{
    // The tag width is worked out from the screen width, so the screen is fixed at 320 before the
    // cell is laid out and the numbers below hold.
    UIScreen::mainScreen().setBounds(CGRect(0, 0, 320, 568));
    auto cell = LMTableViewCell::create<BabyInterestCell>(UITableViewCellStyle::Default, "BabyInterestCell");
    // Collects the tags afresh at each call, since configuring the cell replaces them and an
    // earlier list would hold views no longer in use.
    auto tags = [&cell] {
        std::vector<std::shared_ptr<UIView>> found;
        for (const auto& view : cell->contentView()->subviews())
            if (view->tag() == BabyInterestCell::kInterestTagLabel)
                found.push_back(view);
        return found;
    };
    // The cell takes 49 for the title and 60 for a row of tags. Four tags need two rows, 49 + 2 *
    // 60 = 169, and the fourth starts the second row at 49 + 60 = 109.
    EXPECT_DOUBLE_EQ(cell->configCellInterstWithStr("绘画,游泳,看书,摄影"), 169);
    auto four = tags();
    ASSERT_EQ(four.size(), 4u);
    EXPECT_DOUBLE_EQ(four[3]->frame().origin.x, 25);
    EXPECT_DOUBLE_EQ(four[3]->frame().origin.y, 109);
    // Two margins of 25 and two gaps of 20 use up 90 of the width, which leaves 230 / 3, about
    // 76.7, for a tag. The second one therefore starts near 121.7.
    EXPECT_DOUBLE_EQ(four[1]->frame().origin.x, 25 + (320 - 90) / 3.0 + 20);

    // Reconfiguring drops the old tags; "" is one empty entry.
    EXPECT_DOUBLE_EQ(cell->configCellInterstWithStr(""), 49);
    EXPECT_TRUE(tags().empty());
    EXPECT_FALSE(cell->changeLabel()->isHidden());
    // No value and an empty text give the same height, but the label shown for the empty text is
    // hidden when there is no value.
    EXPECT_DOUBLE_EQ(cell->cellHeightWithDic(std::nullopt), 49);
    EXPECT_TRUE(cell->changeLabel()->isHidden());
}

TEST(ChildFormCells, SexButtonsFollowTheGender)
{
    auto cell = LMTableViewCell::create<SexCell>(UITableViewCellStyle::Default, "SexCell");
    // Starts at a value that is neither gender, so the 1 read below can only come from the block.
    // Gender 0 selects the girl's button and 1 the boy's.
    int64_t reported = -1;
    cell->sexBlock = [&reported](int64_t gender) { reported = gender; };
    cell->setBtnImageWithChildGender(0);
    EXPECT_TRUE(cell->girlBtn()->isSelected());
    EXPECT_FALSE(cell->boyBtn()->isSelected());
    cell->sexBtnAction(*cell->boyBtn());
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(cell->boyBtn()->isSelected());
    EXPECT_FALSE(cell->girlBtn()->isSelected());
}

// The guides.

TEST_F(ChildFormTest, TheSecondGuideIsSizedByTheScreen)
{
    UIScreen::mainScreen().setBounds(CGRect(0, 0, 320, 568));
    auto guide = std::make_shared<GuideAfterJoinSchoolViewController>();
    window->setRootViewController(guide);
    settle();
    auto header = guide->tableView()->tableHeaderView();
    ASSERT_TRUE(header);
    // On a screen 320 wide the pictures come to 220 * 372 / 584, about 140.14 each, and twice that
    // plus 183 gives about 463.27. The second check allows 0.05 around the rounded 463.3.
    EXPECT_NEAR(header->frame().size.height, 2 * (220.0 * 372 / 584) + 183, 1e-9);
    EXPECT_NEAR(header->frame().size.height, 463.3, 0.05);
}

TEST_F(ChildFormTest, LeavingTheGuidePresentsTheDashboardOnlyFromSignIn)
{
    auto child = std::make_shared<ClassChildModel>();
    child->childId = 81;
    child->displayName = "宝宝";
    for (bool fromSignIn : { true, false }) {
        SCOPED_TRACE(fromSignIn);
        auto stack = std::make_shared<UINavigationController>();
        auto first = fromSignIn ? UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("login")
                                : std::make_shared<UIViewController>();
        // The login scene is a navigation controller, and the screen inside it is what has to lie
        // under the guide. It is taken out and its old stack emptied, so that it belongs to the
        // new stack alone.
        auto bottom = fromSignIn ? std::dynamic_pointer_cast<UINavigationController>(first)->topViewController() : first;
        if (fromSignIn)
            std::dynamic_pointer_cast<UINavigationController>(first)->setViewControllers({}, false);
        auto guide = std::make_shared<GuideJoinSchoolViewController>();
        guide->setChildModel(child);
        stack->setViewControllers({ bottom, guide }, false);
        window->setRootViewController(stack);
        settle();
        EXPECT_EQ(guide->nameL()->text(), "宝宝");
        // The same button has two outcomes, decided by the screen at the bottom of the stack.
        // Above the sign-in screen it presents the dashboard, and above any other it goes back to
        // that screen.
        ASSERT_TRUE(tapNavigationItem(true, "加入幼儿园"));
        settle();
        if (fromSignIn) {
            auto presented = guide->presentedViewController() ? guide->presentedViewController() : stack->presentedViewController();
            ASSERT_TRUE(presented);
            EXPECT_EQ(presented->storyboardIdentifier(), "DashBoard");
        } else {
            EXPECT_EQ(stack->viewControllers().size(), 1u);
        }
        window->setRootViewController(nullptr);
        settle();
    }
}
