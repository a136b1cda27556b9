/*
 * Lists the signed-in account's children, one row each with name, age and picture, and opens the
 * growth record of the one tapped. The list is copied from the account each time the screen
 * appears, and the row count, cells and taps all read that copy, so they agree with one another
 * until the next reload. With no account or no children, a note in the table footer takes the
 * place of rows.
 */
#include "app/features/growth_record/baby_show_parent_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/records/child_record_opener.h"

#include "service/cloud_manager.h"

#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/user_profile.h"

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

namespace sprout {

using platform::NSIndexPath;
using platform::UITableView;
using platform::UITableViewCell;

namespace {

constexpr const char* kChildCell = "BabyShowChildCell";
constexpr int32_t kAvatarRule = 3;

}

void BabyShowParentViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("成长记");
    setTitle(std::string("成长记"));
    tableView()->registerClass([](const std::string& identifier) {
        // The subtitle style supplies the second label, which carries the age.
        return std::make_shared<UITableViewCell>(platform::UITableViewCellStyle::Subtitle, identifier);
    }, kChildCell);
}

void BabyShowParentViewController::viewWillAppear(bool animated)
{
    BaseTableViewController::viewWillAppear(animated);
    // Done on each appearance rather than once at load, so children added or deleted on another
    // screen show up on return.
    reloadChildren();
}

void BabyShowParentViewController::reloadChildren()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    m_children = account ? account->children : std::vector<std::shared_ptr<ClassChildModel>> {};
    auto table = tableView();
    // Clears the note left by an earlier empty list before deciding whether it is needed now.
    table->setTableFooterView(nullptr);
    if (m_children.empty()) {
        auto note = std::make_shared<platform::UILabel>(platform::CGRect { 0, 0, table->frame().size.width, 80 });
        note->setText("还没有孩子的成长记");
        note->setTextAlignment(platform::NSTextAlignment::Center);
        table->setTableFooterView(note);
    }
    table->reloadData();
}

int64_t BabyShowParentViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_children.size());
}

std::shared_ptr<UITableViewCell> BabyShowParentViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kChildCell, indexPath);
    // A row outside the current list gets a plain cell back instead of reading past the end.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_children.size()))
        return cell;
    const auto& child = *m_children[static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setText(child.displayName + "的成长记");
    if (auto detail = cell->detailTextLabel())
        detail->setText(DateHelper::formaterAge(static_cast<double>(child.birthday), 0));
    if (auto picture = cell->imageView())
        UIImageViewExpandWebCache::setImageWithURL(picture, MyHelper::createImageUrl(child.picture, kAvatarRule), appImageNamed("child_header_default"));
    return cell;
}

void BabyShowParentViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // The same bounds check as for cells, needed because the row is used as an index below.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_children.size()))
        return;
    auto account = CloudManager::sharedInstance().currentAccount();
    // Falls back to 0 when there is no account or profile; the record is still opened.
    const int64_t userId = account && account->userProfile ? account->userProfile->userId : 0;
    pushChildRecordForChild(m_children[static_cast<size_t>(indexPath.row)]->childId, userId, shared_from_this());
}

}
