/*
 * Turns a push payload into a screen and shows it in the right tab. The payload's type selects a
 * row of a fixed table; that row says whether the current class must change first, how the screen
 * is made and set up, and which tab it belongs to. Building the route and showing it are separate
 * steps, so a caller can take just the screen. Class switching, the dashboard and tab positions
 * come from hooks kept under a mutex, which must be installed beforehand: without a switcher the
 * class stays as it is, and without the other two nothing is shown.
 */
#include "core/helpers/my_helper.h"

#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/store/db_manager.h"

#include "platform/foundation/log.h"
#include "platform/foundation/open_hooks.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view_controller.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace sprout {

namespace {

std::mutex s_hooksMutex;
// guarded by s_hooksMutex
MyHelperHooks s_hooks;

// A number given as a number or as its decimal text; 0 for anything else.
// A text counts up to its first character that is not part of the number.
std::int64_t int64Value(const nlohmann::json& value)
{
    // Kept apart from the floating-point branch so that large ids do not pass through a double,
    // which is exact only up to 2^53.
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // Converting a double outside the range (or not a number) is
        // undefined: such an id is no id.
        double number = value.get<double>();
        constexpr double kLimit = 9223372036854775808.0; // 2^63
        // Both comparisons are false for NaN, so it gives 0 as well. Inside the range the fraction
        // is cut off: 12.9 becomes 12.
        return number > -kLimit && number < kLimit ? static_cast<std::int64_t>(number) : 0;
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise turn a good number into 0.
        errno = 0;
        long long number = std::strtoll(text.c_str(), nullptr, 10);
        // On overflow strtoll returns the nearest limit, which would look like a real id; 0 is
        // returned instead. "12ab" gives 12, and "ab" gives 0.
        return errno == ERANGE ? 0 : number;
    }
    return 0;
}

// Unlike int64Value, keeps text as it came, since a WEB_URL payload carries an address in dataId.
// Numbers become their JSON text, and everything else, including an absent value, becomes an empty
// string.
std::string textValue(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number())
        return value.dump();
    return {};
}

std::int64_t currentClassId()
{
    return DBManager::sharedInstance().getLongInformationItem(KEY_CURRENT_CLASS_ID);
}

// Without a current account no class qualifies, and null entries in the class list are skipped.
bool isAccountClass(std::int64_t classId)
{
    auto account = AccountInfo::currentAccount();
    if (!account)
        return false;
    return std::any_of(account->classes.begin(), account->classes.end(),
        [&](const auto& model) { return model && model->classId == classId; });
}

// Says how dataId leads to the class to make current: not at all, as the class id itself, or as a
// child id whose class is looked up.
enum class ClassSwitch { None, ToDataId, ToChildClass };

struct RouteContext {
    std::int64_t dataId;
    // A reference into the payload or to a static null value, so a context must not be kept beyond
    // the pushRouteWithPayload call that built it.
    const nlohmann::json& rawDataId;
};

using Configure = void (*)(UIViewController&, const RouteContext&);
using Make = UIViewControllerPtr (*)(const RouteContext&);

// One push type and all that opening it needs. The rows use capture-free lambdas, which convert to
// the plain function pointers here; anything that depends on the payload reaches them through
// RouteContext.
struct RouteRow {
    std::string_view type;
    ClassSwitch classSwitch;
    // May return null, which makes pushRouteWithPayload give no route. TEACHER_WEEK_SUMMARY_REPLY
    // uses this: its type is listed but opens nothing.
    Make make;
    Configure configure;
    bool hidesBar;
    PushTab tab;
};

UIViewControllerPtr scene(const char* storyboard, const char* identifier)
{
    return MyHelper::viewControllerWithStoryboardName(storyboard, identifier);
}

UIViewControllerPtr screen(const char* className, nlohmann::json arguments = nlohmann::json::object())
{
    return ScreenRegistry::shared().instantiate(className, arguments);
}

// Fills the configure column of rows without settings, because pushRouteWithPayload calls that
// pointer without a null check.
void noSettings(UIViewController&, const RouteContext&) { }

// The group chats share one storyboard scene, so the receiver type tells them apart: "1" for the
// class group, "2" for the teacher group. The type is passed as text, the id as a number.
void chatSettings(UIViewController& chat, const char* receiverType, std::int64_t receiverId)
{
    chat.setValue("receiverType", receiverType);
    chat.setValue("receiverId", receiverId);
}

void currentClassSetting(UIViewController& controller, const RouteContext&)
{
    // Read when the screen is configured, which is after any class switch of the same push.
    // PARENT_ATTENDANCE relies on this order to get the child's class instead of the previous one.
    controller.setValue("currentClassId", currentClassId());
}

// The screens a tapped push opens, by payload type (compared exactly).
const RouteRow kRoutes[] = {
    { "TOPIC_POST", ClassSwitch::None, [](const RouteContext&) { return screen("TopicPostViewController"); },
        [](UIViewController& c, const RouteContext& r) { c.setValue("postId", r.dataId); }, true, PushTab::Discover },
    { "BOOK_DETAIL", ClassSwitch::None, [](const RouteContext&) { return screen("BookDetailNewViewController"); },
        [](UIViewController& c, const RouteContext& r) {
            c.setTitle("绘本详情");
            c.setValue("bookId", r.dataId);
        },
        true, PushTab::ClassGroup },
    { "PICTURE_BOOK", ClassSwitch::None, [](const RouteContext&) { return scene("PictureBooks", "PictrueBooksParents"); },
        [](UIViewController& c, const RouteContext& r) { c.setValue("childId", r.dataId); }, true, PushTab::ClassGroup },
    { "CHAT_MSG_GROUP", ClassSwitch::ToDataId, [](const RouteContext&) { return scene("ClassGroup", "Chat"); },
        [](UIViewController& c, const RouteContext& r) { chatSettings(c, "1", r.dataId); }, false, PushTab::ClassGroup },
    { "CHAT_MSG_TEACHER_GROUP", ClassSwitch::None, [](const RouteContext&) { return scene("ClassGroup", "Chat"); },
        [](UIViewController& c, const RouteContext& r) { chatSettings(c, "2", r.dataId); }, false, PushTab::ClassGroup },
    { "SCHOOL_FOOD", ClassSwitch::None, [](const RouteContext&) { return scene("ClassGroup", "SchoolFood"); }, noSettings,
        false, PushTab::ClassGroup },
    { "PARENT_WEEK_SUMMARY", ClassSwitch::None,
        [](const RouteContext&) { return scene("ClassGroup", "WeekSummaryLiveStatus"); },
        [](UIViewController& c, const RouteContext& r) {
            // Takes the class from the stored current class; this row neither switches class nor
            // uses dataId.
            currentClassSetting(c, r);
            c.setValue("isShowHistoryBtn", true);
        },
        true, PushTab::ClassGroup },
    { "TEACHER_WEEK_SUMMARY_REPLY", ClassSwitch::None, [](const RouteContext&) { return UIViewControllerPtr(); },
        noSettings, false, PushTab::ClassGroup },
    { "SCHOOL_NOTICE", ClassSwitch::ToDataId, [](const RouteContext&) { return scene("ClassGroup", "ClassNotice"); },
        noSettings, false, PushTab::ClassGroup },
    { "PARENT_CLASS_NOTICE", ClassSwitch::ToDataId, [](const RouteContext&) { return scene("ClassGroup", "ClassNotice"); },
        noSettings, false, PushTab::ClassGroup },
    { "PARENT_ALBUM_NEW", ClassSwitch::ToDataId, [](const RouteContext&) { return scene("ClassGroup", "ClassAlbum"); },
        noSettings, false, PushTab::ClassGroup },
    { "PARENT_CLASS_COURSE", ClassSwitch::ToDataId,
        [](const RouteContext&) { return screen("BabyScheduleViewController"); }, noSettings, true, PushTab::ClassGroup },
    { "CHAT_MSG_PEER", ClassSwitch::None, [](const RouteContext&) { return scene("ClassGroup", "PeerChat"); }, noSettings,
        false, PushTab::ClassGroup },
    { "USER_BONUS_STATUS_UPDATE", ClassSwitch::None, [](const RouteContext&) { return scene("Setting", "RecommendSchool"); },
        noSettings, false, PushTab::Setting },
    { "PARENT_ATTENDANCE", ClassSwitch::ToChildClass,
        [](const RouteContext&) { return screen("ParentAttendanceTableViewController"); }, currentClassSetting, true,
        PushTab::ClassGroup },
    // The show detail builds itself from the id, bar hiding included.
    { "BOOK_SHOW", ClassSwitch::None,
        [](const RouteContext& r) { return screen("BabyShowDetailController", { { "showId", r.dataId } }); }, noSettings,
        true, PushTab::ClassGroup },
    { "WEB_URL", ClassSwitch::None,
        [](const RouteContext& r) { return screen("MyWebViewController", { { "address", textValue(r.rawDataId) } }); },
        noSettings, true, PushTab::ClassGroup },
};

}

void MyHelper::setHooks(MyHelperHooks newHooks)
{
    // The whole set is replaced at once, so a reader sees either the old hooks or the new ones,
    // never a mix. A hook left empty in newHooks removes the earlier one.
    std::lock_guard lock(s_hooksMutex);
    s_hooks = std::move(newHooks);
}

// Returns a copy, so callers run the hooks after the lock is released. A hook may therefore call
// setHooks or hooks itself without deadlocking on the mutex.
MyHelperHooks MyHelper::hooks()
{
    std::lock_guard lock(s_hooksMutex);
    return s_hooks;
}

namespace {

// Runs during static initialisation, only for its effect of declaring the three hook names. Each
// predicate reads the hooks when it is called, so hooks installed later are seen. The variable
// stands below s_hooks and its mutex in the same source, so both are constructed before it.
[[maybe_unused]] const bool kRoutingHooksDeclared
    = platform::OpenHooks::shared().declare("routing.switchClass", [] { return bool(MyHelper::hooks().switchClass); })
    && platform::OpenHooks::shared().declare("routing.dashboard", [] { return bool(MyHelper::hooks().dashboard); })
    && platform::OpenHooks::shared().declare("routing.tabIndex", [] { return bool(MyHelper::hooks().tabIndex); });

}


bool MyHelper::isCurrentClass(const nlohmann::json& classId)
{
    // Both sides are compared as numbers, so the text "12" and the number 12 name the same class.
    return int64Value(classId) == currentClassId();
}

// Does not check that the class belongs to the account; pushRouteWithPayload does that before
// calling, and other callers must do it themselves if they need it.
void MyHelper::switchClass(const nlohmann::json& classId)
{
    std::int64_t id = int64Value(classId);
    // int64Value gives 0 for an unreadable id, so this drops those along with negative ones.
    if (id <= 0)
        return;
    auto installed = MyHelper::hooks();
    if (!installed.switchClass) {
        platform::NSLog("switchClass %lld: no class switcher installed", static_cast<long long>(id));
        return;
    }
    installed.switchClass(id);
}

// Gives no route for a payload that is not an object, a missing or non-text type, an unknown type,
// a foreign class, or a screen that could not be made. As a side effect it may switch the current
// class, so calling it is more than a lookup.
std::optional<PushRoute> MyHelper::pushRouteWithPayload(const nlohmann::json& payload)
{
    if (!payload.is_object())
        return std::nullopt;
    auto type = payload.find("type");
    if (type == payload.end() || !type->is_string())
        return std::nullopt;
    // Stands in for a missing dataId. It is static because the context holds a reference to it; it
    // reads as id 0 and as empty text.
    static const nlohmann::json kAbsent;
    auto found = payload.find("dataId");
    const nlohmann::json& rawDataId = found == payload.end() ? kAbsent : *found;
    RouteContext context { int64Value(rawDataId), rawDataId };

    const auto* row = std::find_if(std::begin(kRoutes), std::end(kRoutes),
        [&](const RouteRow& route) { return route.type == type->get_ref<const std::string&>(); });
    if (row == std::end(kRoutes))
        return std::nullopt;

    std::int64_t classId = 0;
    // With ToDataId and dataId "25", class 25 becomes current. With ToChildClass, 25 is a child
    // id, and an unknown child leaves classId at 0.
    if (row->classSwitch == ClassSwitch::ToDataId) {
        classId = context.dataId;
    } else if (row->classSwitch == ClassSwitch::ToChildClass) {
        if (auto child = ClassChildModel::getClassChildModelWithChildId(context.dataId))
            classId = child->classId;
    }
    // A class id of 0 or less skips the switch but not the route: the screen then opens with the
    // class that is already current.
    if (classId > 0) {
        // A push names classes by id only; one that is not the account's
        // must not become current.
        if (!isAccountClass(classId)) {
            platform::NSLog("push %s names class %lld, which is not the account's", row->type.data(),
                static_cast<long long>(classId));
            return std::nullopt;
        }
        // Must come before make and configure, since screens may read the current class while they
        // are built or set up.
        switchClass(classId);
    }

    // The type is known at this point, but the screen can still be missing, and configure below
    // dereferences it.
    auto controller = row->make(context);
    if (!controller)
        return std::nullopt;
    row->configure(*controller, context);
    if (row->hidesBar)
        controller->setHidesBottomBarWhenPushed(true);
    return PushRoute { controller, row->tab };
}

// Returns only the screen and drops the tab, for callers that show it themselves. The class switch
// of the route still takes place.
UIViewControllerPtr MyHelper::viewControllerWithNotification(const platform::Notification& notification)
{
    // The pointer form of any_cast yields null when the notification carries another type, where
    // the value form would throw.
    const auto* payload = std::any_cast<nlohmann::json>(&notification.object);
    if (!payload)
        return nullptr;
    auto route = pushRouteWithPayload(*payload);
    return route ? route->screen : nullptr;
}

// All checks come before the first change, so a false result leaves the selected tab and its stack
// as they were.
bool MyHelper::showPushRoute(const PushRoute& route)
{
    if (!route.screen)
        return false;
    auto installed = MyHelper::hooks();
    auto dashboard = installed.dashboard ? installed.dashboard() : nullptr;
    if (!dashboard || !installed.tabIndex)
        return false;
    // The tab's index taken out of its optional once: an optional built in
    // two branches of a conditional is one the optimiser takes for unset.
    const auto found = installed.tabIndex(route.tab);
    // The hook's index is checked against the dashboard's real controllers, as it may name a tab
    // that this dashboard does not have.
    if (!found || *found >= dashboard->viewControllers().size())
        return false;
    const size_t index = *found;
    // The tab must hold a navigation controller, because the screen is pushed onto its stack.
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(dashboard->viewControllers()[index]);
    if (!navigation)
        return false;

    // Has to be read before the selection changes; afterwards the tab the user came from would be
    // lost.
    size_t previous = dashboard->selectedIndex();
    dashboard->setSelectedIndex(index);
    // Clears the target tab first, so the new screen sits directly on the root and going back
    // leads there instead of to an older detail screen. Only the push is animated.
    navigation->popToRootViewControllerAnimated(false);
    navigation->pushViewController(route.screen, true);
    // The tab left behind is reset to its root as well. It is skipped when the push stays in the
    // same tab, where this would remove the screen just pushed, and when the old index is out of
    // range.
    if (previous != index && previous < dashboard->viewControllers().size()) {
        if (auto before = std::dynamic_pointer_cast<platform::UINavigationController>(dashboard->viewControllers()[previous]))
            before->popToRootViewControllerAnimated(false);
    }
    return true;
}

// Builds the route and shows it in one go; true means the screen was pushed. Any class switch
// happens while the route is built, before showPushRoute looks at the dashboard.
bool MyHelper::openViewControllerWithNotification(const platform::Notification& notification)
{
    const auto* payload = std::any_cast<nlohmann::json>(&notification.object);
    if (!payload)
        return false;
    auto route = pushRouteWithPayload(*payload);
    return route && showPushRoute(*route);
}

}
