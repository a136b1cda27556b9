/*
 * Loads the classes of one kindergarten into a table and sends a join request for the class that
 * is tapped and confirmed. The two replies take different ways back: the class list comes through
 * a callback given with the request, the join outcome through the delegate registered in
 * viewDidLoad. The arguments must be set before the view loads, because the title and the list
 * request read them there.
 */
#include "app/features/school_setup/bind_class_view_controller.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/format.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"

namespace sprout {

using namespace platform;

BindClassViewController::~BindClassViewController()
{
    // The delegate is added only in viewDidLoad, so a screen whose view never loaded has nothing
    // to remove. The raw pointer is used because shared_from_this no longer works during
    // destruction.
    if (m_registered)
        CloudManager::sharedInstance().removeDelegate(static_cast<CloudManagerDelegate*>(this));
}

void BindClassViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "childId" && value.is_number_integer())
        m_childId = value.get<int64_t>();
    else if (key == "schoolId" && value.is_number_integer())
        m_schoolId = value.get<int64_t>();
    else if (key == "fullName" && value.is_string())
        m_fullName = value.get<std::string>();
    // The base class gets every key, including those taken above. A known key with a value of the
    // wrong type leaves its field unchanged.
    UIViewController::setValue(key, value);
}

void BindClassViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    auto self = std::static_pointer_cast<BindClassViewController>(shared_from_this());
    CloudManager::sharedInstance().addDelegate(std::static_pointer_cast<CloudManagerDelegate>(self));
    m_registered = true;
    // The cell class is registered before the list is requested, since the reload after the reply
    // dequeues cells by this identifier.
    tableView()->registerClass([](const std::string& identifier) { return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, identifier); },
        kReuseIdentifier);
    setPageName("绑定班级");
    std::weak_ptr<BindClassViewController> weak = self;
    // The weak pointer lets the screen close while the request is out; a late reply is then
    // dropped. A reply without a list leaves the table empty.
    CloudManager::sharedInstance().asyncRequestGetClassOfKindergarten(m_schoolId, [weak](OptionalRecordList<ClassProfile> classes, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->m_dataSource.clear();
        if (classes)
            for (const auto& cls : *classes)
                if (cls)
                    screen->m_dataSource.push_back(cls);
        screen->tableView()->reloadData();
    });
    setTitle(m_fullName);
}

int64_t BindClassViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<UITableViewCell> BindClassViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kReuseIdentifier, indexPath);
    if (cell && indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size()))
        cell->textLabel()->setText(m_dataSource[static_cast<size_t>(indexPath.row)]->className);
    return cell;
}

void BindClassViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    // The alert acts on the class it named, whatever the list holds when it
    // is answered.
    auto cls = m_dataSource[static_cast<size_t>(indexPath.row)];
    std::weak_ptr<BindClassViewController> weak = std::static_pointer_cast<BindClassViewController>(shared_from_this());
    UIAlertViewBuilder::pelk_showAlertViewWithTitle("提示", stringWithFormat("确定加入【%s】?", cls->className.c_str()),
        UIAlertViewStyle::Default, localizedString("Cancel"), { localizedString("Ok") }, [weak, cls](UIAlertView&, long index) {
            auto screen = weak.lock();
            // Index 1 is the "Ok" button; any other answer sends nothing.
            if (!screen || index != 1)
                return;
            // Set before the request goes out, so that even an outcome delivered at once is taken
            // as this screen's own.
            screen->m_joinSent = true;
            CloudManager::sharedInstance().asyncRequestJoinClassOfKindergarten(cls->classId, screen->m_childId);
        });
}

void BindClassViewController::didJoinClass(bool success)
{
    if (!m_joinSent)
        return;
    m_joinSent = false;
    HudHelper::showMessage(success ? "您的申请已经提交，请等待老师审核" : "申请绑定班级失败，请重试", nullptr);
    // The screen leaves after a failure too, as after a success: the
    // kindergarten search shows what became of the application.
    if (MyHelper::isNavgationVCHaveLoginVC(shared_from_this())) {
        presentViewController(UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("DashBoard"), false);
        // Returning here keeps the stack from also being popped under the dashboard.
        return;
    }
    if (auto navigation = navigationController())
        navigation->popToRootViewControllerAnimated(true);
}

}
