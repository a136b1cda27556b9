/*
 * Lists the children of the current class and opens the record page of the one tapped. viewDidLoad
 * sets up the table and starts the load; the reply's non-null children are appended to
 * m_dataSource, and the rows and the count in the title are then refreshed from it. The table
 * callbacks work from that list alone and check a row against its size before indexing it. The
 * registration function at the end lets the screen be made by name.
 */
#include "app/features/members_attendance/class_mates_parent_view_controller.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"

#include <nlohmann/json.hpp>

namespace sprout {

void ClassMatesParentViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kPageName);
    tableView()->registerClass(
        [](const std::string& identifier) -> std::shared_ptr<UITableViewCell> {
            return LMTableViewCell::create<ClassMatesCell>(UITableViewCellStyle::Default, identifier);
        },
        kReuseIdentifier);
    // The load appends to the list and does not replace it, so the list has to be empty
    // beforehand.
    m_dataSource.clear();
    loadClassMemberData();
    navigationItem().backBarButtonItem = platform::UIBarButtonItem::withTitleAndStyle(platform::findLocalizedString("Back").value_or(""), platform::UIBarButtonItemStyle::Plain);
}

void ClassMatesParentViewController::loadClassMemberData()
{
    const int64_t classId = CloudManager::sharedInstance().getCurrentClassId();
    auto hud = HudHelper::showMessag("", nullptr);
    // A weak link, so a request still under way does not keep a closed screen alive.
    std::weak_ptr<ClassMatesParentViewController> weak
        = std::static_pointer_cast<ClassMatesParentViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncGetClassChildMembersByClassId(classId,
        [weak, hud](OptionalRecordList<ClassChildMember> list, CMErrorPtr) {
            // The spinner is hidden before the screen is looked up, so it goes away even when the
            // screen was closed during the request.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            if (list)
                for (const auto& child : *list)
                    if (child)
                        screen->m_dataSource.push_back(child);
            // Runs for a missing list too: on a first load that fails, the title ends in "(0)".
            screen->tableView()->reloadData();
            screen->setTitle(localizedString("Class Mates") + " (" + std::to_string(screen->m_dataSource.size()) + ")");
        });
}

int64_t ClassMatesParentViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<UITableViewCell> ClassMatesParentViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ClassMatesCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier, indexPath));
    if (!cell)
        cell = LMTableViewCell::create<ClassMatesCell>(UITableViewCellStyle::Default, std::string(kReuseIdentifier));
    cell->setDelegate(std::static_pointer_cast<ClassMatesCellDelegate>(
        std::static_pointer_cast<ClassMatesParentViewController>(shared_from_this())));
    // A row outside the list leaves this null, and configureModel then empties the cell, so a
    // reused one does not keep showing its former child.
    std::shared_ptr<ClassChildMember> child;
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size()))
        child = m_dataSource[static_cast<size_t>(indexPath.row)];
    // 3 marks a class member; ClassMatesViewController passes 2 for its join requests.
    cell->configureModel(child, 3);
    return cell;
}

void ClassMatesParentViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    const auto& child = m_dataSource[static_cast<size_t>(indexPath.row)];
    if (!child)
        return;
    MyHelper::addZadTrackCustomEvent("classgroup_classmember_childportrait", std::nullopt);
    auto record = UIStoryboard::storyboardWithName("ChildRecord").instantiateViewControllerWithIdentifier("BabyMessage");
    if (!record || !navigationController())
        return;
    // The page learns its child through this key, which is set before the push so that it is there
    // when the page appears.
    record->setValue("childId", child->childId);
    navigationController()->pushViewController(record, true);
}

void registerClassMatesParentScreen()
{
    ScreenRegistry::shared().registerScreen("ClassMatesParentViewController",
        [](const nlohmann::json&) {
            auto screen = std::make_shared<ClassMatesParentViewController>();
            // Screens made in code carry their class name as the scene, as
            // a placeholder for them would.
            screen->setStoryboardIdentity("", "ClassMatesParentViewController");
            return std::static_pointer_cast<UIViewController>(screen);
        });
}

}
