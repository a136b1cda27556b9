/*
 * Checks the screen that switches class recruiting on or off and binds a class to it. open()
 * scripts the record that the screen loads; flip() and pick() then change the switch and the
 * class, and savedBody() saves and returns what was posted. The tests mainly compare the loaded
 * record and the user's changes with the two ids in that body. Saves without a class or without a
 * loaded record must stop at an alert.
 */
#include "app/features/school_admin/recruit_class_view_controller.h"
#include "rewards_test_support.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

constexpr const char* kRewardsRecruitPath = "/api/rest/v3/school/class/recruit";
constexpr const char* kRewardsRecruitSavePath = "/api/rest/v3/school/class/recruit/save";

// The helpers are public because the case lambdas call them through a RewardsRecruitTest
// reference, which protected members would not allow from a derived test class.
class RewardsRecruitTest : public RewardsScreenTest {
public:
    void open(const ScriptedReply& loaded)
    {
        backend.on("GET", kRewardsRecruitPath, loaded);
        auto root = std::make_shared<UIViewController>();
        navigation = showInNavigation(root);
        screen = std::dynamic_pointer_cast<ManagerRecruitClassStateController>(
            ScreenRegistry::shared().instantiate("ManagerRecruitClassStateController"));
        ASSERT_TRUE(screen);
        navigation->pushViewController(screen, false);
        settle();
    }
    // The value is set before the event is sent, so the handler finds the new state. In UIKit
    // setOn does not send the event by itself, hence the explicit send.
    void flip(bool on)
    {
        screen->recruiteSwitch()->setOn(on);
        screen->recruiteSwitch()->sendActionsForControlEvents(UIControlEventValueChanged);
    }
    // The list must be open before a row can be chosen, as the handler takes the list as an
    // argument. Rows count from 0, so pick(1) chooses the second class.
    void pick(int64_t row)
    {
        screen->selectRecruitClass();
        settle();
        auto list = screen->listView();
        ASSERT_TRUE(list);
        screen->popoverListViewDidSelectRowAtIndexPath(*list, { 0, row });
        settle();
    }
    json savedBody()
    {
        screen->saveRecruitClassSettingClick();
        settle();
        // Requests of earlier passes in the same test stay recorded, so the newest one is taken.
        // If nothing was sent, the result is a null json, which matches none of the expected ids.
        auto sent = requestsTo("POST", kRewardsRecruitSavePath);
        return sent.empty() ? json() : sent.back().jsonBody();
    }
    static ScriptedReply record(int64_t recruitClassId, int64_t joinClassId, const std::string& name)
    {
        json reply = { { "recruitClassId", recruitClassId }, { "joinClassId", joinClassId } };
        // An empty name leaves the key out of the reply instead of sending an empty text.
        if (!name.empty())
            reply["joinClassName"] = name;
        return ScriptedReply::json(reply);
    }

    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<ManagerRecruitClassStateController> screen;
};

}

TEST_F(RewardsRecruitTest, TheLoadedRecordSetsSwitchRowAndLabel)
{
    struct Case {
        int64_t recruitClassId;
        std::string name;
        bool on;
        std::string label;
    };
    // A positive recruitClassId turns the switch on and shows the class row; 0 and -1 both mean
    // off and hide it. The label follows the name alone: it reads 中二班 even while the row is
    // hidden, and falls back to the prompt without a name.
    for (const auto& c : { Case { 24900, "小一班", true, "小一班" }, Case { 0, "中二班", false, "中二班" }, Case { -1, "", false, "请绑定班级" } }) {
        open(record(c.recruitClassId, 101, c.name));
        EXPECT_EQ(screen->recruiteSwitch()->isOn(), c.on) << c.recruitClassId;
        EXPECT_EQ(screen->bingClassView()->isHidden(), !c.on) << c.recruitClassId;
        EXPECT_EQ(screen->classCheckLable()->text(), c.label) << c.recruitClassId;
    }
    EXPECT_EQ(hudTexts().front(), "正在加载...");
    EXPECT_EQ(screen->currentClassItems().size(), 2u);
}

TEST_F(RewardsRecruitTest, SavesSendWhatTheScreenShows)
{
    backend.on("POST", kRewardsRecruitSavePath, ScriptedReply::json({ { "recruitClassId", 24900 }, { "joinClassId", 101 }, { "joinClassName", "小一班" } }));
    struct Case {
        const char* what;
        int64_t loaded;
        std::function<void(RewardsRecruitTest&)> act;
        std::string recruit;
        std::string join;
    };
    // An untouched record sends its own id back, 24900. Any change that ends with the switch on
    // sends "0", even off and on again, so the old id is not restored. Ending with the switch off
    // sends "-1", also where 0 was loaded. The ids load as numbers but are posted as strings.
    const std::vector<Case> cases {
        { "off with a name, turned on", 0, [](RewardsRecruitTest& t) { t.flip(true); }, "0", "101" },
        { "on, turned off and on again", 24900, [](RewardsRecruitTest& t) { t.flip(false); t.flip(true); }, "0", "101" },
        { "on, turned off", 24900, [](RewardsRecruitTest& t) { t.flip(false); }, "-1", "101" },
        { "on, left as it was", 24900, [](RewardsRecruitTest&) { }, "24900", "101" },
        { "on, another class picked", 24900, [](RewardsRecruitTest& t) { t.pick(1); }, "0", "102" },
        { "off, a class picked, left off", 0, [](RewardsRecruitTest& t) { t.pick(1); }, "-1", "102" },
    };
    for (const auto& c : cases) {
        // Each case starts from a newly loaded screen, because the id to send depends on what was
        // changed since loading.
        open(record(c.loaded, 101, "小一班"));
        c.act(*this);
        auto body = savedBody();
        EXPECT_EQ(body["recruitClassId"], c.recruit) << c.what;
        EXPECT_EQ(body["joinClassId"], c.join) << c.what;
    }
}

TEST_F(RewardsRecruitTest, ASuccessfulSavePopsWithItsNoteAndAFailedOneStays)
{
    open(record(24900, 101, "小一班"));
    backend.on("POST", kRewardsRecruitSavePath, ScriptedReply::error(500, 500, "坏了"));
    screen->saveRecruitClassSettingClick();
    settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    // The progress text is still the last note, so the failed save has not announced success. The
    // same screen then saves again with a working reply.
    EXPECT_EQ(lastHud(), "正在设置...");

    backend.on("POST", kRewardsRecruitSavePath, ScriptedReply::json({ { "recruitClassId", 24900 }, { "joinClassId", 101 } }));
    screen->saveRecruitClassSettingClick();
    settle();
    EXPECT_NE(navigation->topViewController(), screen);
    EXPECT_EQ(lastHud(), "设置成功");
}

TEST_F(RewardsRecruitTest, ASaveWithoutClassOrBeforeTheSettingArrivedIsRefused)
{
    // The record has neither class nor name, so turning the switch on leaves nothing to bind.
    open(record(0, 0, ""));
    flip(true);
    screen->saveRecruitClassSettingClick();
    settle();
    EXPECT_EQ(alertsShown().back(), "提示|请选择要绑定的班级");
    answerAlert(0);
    EXPECT_TRUE(requestsTo("POST", kRewardsRecruitSavePath).empty());

    // Without a record nothing could say what to save.
    open(ScriptedReply::error(500, 500, "坏了"));
    EXPECT_FALSE(screen->recruiteSwitch()->isOn());
    EXPECT_TRUE(screen->bingClassView()->isHidden());
    EXPECT_EQ(screen->classCheckLable()->text(), "请绑定班级");
    // Switch and class are both set here, so the missing class cannot be the reason for the
    // refusal. The choice still shows in the label although no record was loaded.
    flip(true);
    pick(0);
    EXPECT_EQ(screen->classCheckLable()->text(), "小一班");
    screen->saveRecruitClassSettingClick();
    settle();
    EXPECT_EQ(alertsShown().back(), std::string("提示|") + ManagerRecruitClassStateController::kNotLoaded);
    // The list is still empty after both halves of the test, so neither refusal sent anything.
    EXPECT_TRUE(requestsTo("POST", kRewardsRecruitSavePath).empty());
}

TEST_F(RewardsRecruitTest, TheClassChoiceIsSizedByTheClasses)
{
    const auto bounds = UIScreen::mainScreen().bounds();
    // Three classes give 180 and five give 300, that is 60 per class. One class and six classes
    // both get the screen height less 120 instead.
    for (const auto& [count, height] : std::vector<std::pair<int, double>> { { 1, bounds.height() - 120 }, { 3, 180 }, { 5, 300 },
             { 6, bounds.height() - 120 } }) {
        TestAccount who { .userId = 1001, .userType = 2, .displayName = "王丽", .schoolId = 12, .classes = {}, .childClasses = {}, .sessionKey = "REWARDS-SESSION" };
        for (int i = 0; i < count; ++i)
            who.classes.push_back({ 101 + i, "班级" + std::to_string(i) });
        // The choice lists the classes of the signed-in account, not of the record, so the account
        // is replaced before the screen is opened.
        signInAs(who);
        open(record(24900, 101, "班级0"));
        screen->selectRecruitClass();
        settle();
        ASSERT_TRUE(screen->listView());
        EXPECT_EQ(screen->listView()->frame().height(), height) << count;
        EXPECT_EQ(screen->listView()->frame().width(), bounds.width() - 80);
        EXPECT_EQ(screen->listView()->titleName()->text(), "选择班级");
        EXPECT_EQ(screen->popoverListViewNumberOfRowsInSection(*screen->listView(), 0), count);
        auto cell = screen->popoverListViewCellForRowAtIndexPath(*screen->listView(), { 0, count - 1 });
        EXPECT_EQ(cell->textLabel()->text(), "班级" + std::to_string(count - 1));
        // The list is dismissed so that the next pass starts without one open.
        screen->listView()->dismiss();
        settle();
    }
}

TEST_F(RewardsRecruitTest, HexColours)
{
    struct Case {
        const char* text;
        UIColor colour;
    };
    // Surrounding blanks and a leading # or 0x are dropped, and letter case does not matter.
    // Exactly six hex digits must remain: F8, 66 and 42 give 248, 102 and 66. Five, four or eight
    // digits, or a letter such as G, give the clear colour.
    for (const auto& c : { Case { "#F86642", UIColor::rgb(248, 102, 66) }, Case { " 0xf86642\n", UIColor::rgb(248, 102, 66) },
             Case { "f86642", UIColor::rgb(248, 102, 66) }, Case { "#F8664", UIColor::clearColor() }, Case { "F866", UIColor::clearColor() },
             Case { "#F86642AA", UIColor::clearColor() }, Case { "GG6642", UIColor::clearColor() } })
        EXPECT_EQ(UIColorColorWithCommon::colorWithHexString(c.text), c.colour) << c.text;
    // Colour parts are divided by 255, so 51 becomes 0.2, while the alpha is taken as it is.
    EXPECT_EQ(UIColorColorWithCommon::colorWithIntRed(255, 0, 51, 0.5), (UIColor { 1, 0, 0.2, 0.5 }));
}
