/*
 * Lets a user's classes be chosen from a list of tickable rows, with a header that names the user
 * and the classes ticked. Loading copies the given class records into row models, a tap flips the
 * flag in the row model and redraws its cell and the header, and finishing sends the ids of the
 * ticked rows. The row models are thus the single source for cells, header and request, and the
 * given records are left unchanged by taps.
 */
#include "app/features/school_setup/class_manager_adjust_class_controller.h"

#include "app/common/app_image.h"

#include "restapi/call_frame.h"
#include "restapi/resources.h"

#include "core/helpers/my_helper.h"

#include "kit/colors.h"

#include "platform/foundation/format.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <optional>

namespace sprout {

namespace {

const UIColor kGroupedBackground = kGroupedTableBackgroundColor;

}

// MARK: - AdjustClassCell

AdjustClassCell::AdjustClassCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    m_titleL = UIView::make<UILabel>();
    m_titleL->setFont(UIFont::systemFontOfSize(17));
    m_titleL->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_subTitleL = UIView::make<UILabel>();
    m_subTitleL->setFont(UIFont::systemFontOfSize(15));
    m_subTitleL->setTextColor(UIColor { 0, 0, 0, 0.5 });
    m_selectImgV = UIView::make<UIImageView>();
    contentView()->addSubview(m_titleL);
    contentView()->addSubview(m_subTitleL);
    contentView()->addSubview(m_selectImgV);
}

void AdjustClassCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // At a width of 320 the tick image starts at 280 and the texts are 255 wide, ending at 270,
    // which leaves a gap of 10. The lower bound of 0 keeps a very narrow cell from getting a
    // negative text width.
    m_selectImgV->setFrame(CGRect(width - 10 - 30, 15, 30, 30));
    const double textWidth = std::max(0.0, width - 15 - 10 - 30 - 10);
    m_titleL->setFrame(CGRect(15, 5, textWidth, 25));
    m_subTitleL->setFrame(CGRect(15, 35, textWidth, 20));
}

void AdjustClassCell::configModel(const AdjustClassModel& model)
{
    m_titleL->setText(model.className);
    // The casts match %lld on platforms where int64_t is not long long.
    m_subTitleL->setText(stringWithFormat("%s 老师:%lld, 孩子:%lld", typeStringWithType(model.classType).c_str(),
        static_cast<long long>(model.teacherCount), static_cast<long long>(model.childCount)));
    // The image depends only on the model, so configuring the cell again is enough to show a
    // changed tick.
    m_selectImgV->setImage(appImageNamed(model.isSelected ? "CellGreenSelected" : "CellGraySelected"));
}

// MARK: - ClassManagerAdjustClassController

void ClassManagerAdjustClassController::viewDidLoad()
{
    // The user and the class records must be set before the view loads, because configData reads
    // them from here.
    BaseTableViewController::viewDidLoad();
    setPageName("班级管理调整班级页面");
    setTitle(std::string("调整班级"));
    auto self = std::static_pointer_cast<ClassManagerAdjustClassController>(shared_from_this());
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("完成", targetAction(self, &ClassManagerAdjustClassController::finishAction)));
    // The row class is registered before the rows are built: building them
    // reloads the table, which asks for its cells at once.
    configTable();
    configData();
}

void ClassManagerAdjustClassController::configData()
{
    m_dataSource.clear();
    std::string message = "管理：";
    bool first = true;
    const int64_t teacherId = currentUserModel ? currentUserModel->userId : 0;
    for (const auto& record : classDataSource) {
        // Skipped records make row numbers differ from positions in classDataSource, so each row
        // carries its own class id.
        if (!record || !record->cls)
            continue;
        // A class starts ticked when the user is already among its users, so finishing without a
        // change sends the same classes again.
        const bool member = std::any_of(record->usersArray.begin(), record->usersArray.end(),
            [teacherId](const auto& user) { return user && user->userId == teacherId; });
        if (member) {
            message += (first ? "" : "、") + record->cls->className;
            first = false;
        }
        m_dataSource.push_back(AdjustClassModel { record->cls->classId, record->cls->className, record->cls->type,
            static_cast<int64_t>(record->usersArray.size()), static_cast<int64_t>(record->childCount), member });
    }
    // Stored before the header is built, which measures this text to find its height.
    m_adjustClassMsg = message;
    tableView()->reloadData();
    configHeaderView();
}

void ClassManagerAdjustClassController::configTable()
{
    auto table = tableView();
    table->setTableFooterView(UIView::make<UIView>());
    table->setBackgroundColor(kGroupedBackground);
    table->registerClass([](const std::string& identifier) {
        return std::static_pointer_cast<UITableViewCell>(std::make_shared<AdjustClassCell>(UITableViewCellStyle::Default, identifier));
    },
        AdjustClassCell::kReuseIdentifier);
}

void ClassManagerAdjustClassController::configHeaderView()
{
    const double width = UIScreen::mainScreen().bounds().width();
    const double nameLine = 18;
    const double message = MyHelper::textFrameWithString(m_adjustClassMsg, static_cast<float>(width - 30), 15).height;
    // A message 36 high gives a panel of 75: the name takes 10 to 28, the message 33 to 69, and 6
    // remain below. The header adds 10 more, where the grouped background shows as a gap above the
    // first row.
    const double panelHeight = message + nameLine + 10 + 5 + 1 + 5;
    auto header = UIView::make<UIView>(CGRect(0, 0, width, panelHeight + 10));
    header->setBackgroundColor(kGroupedBackground);
    auto panel = UIView::make<UIView>(CGRect(0, 0, width, panelHeight));
    panel->setBackgroundColor(UIColor::whiteColor());
    auto name = UIView::make<UILabel>(CGRect(15, 10, width - 30, nameLine));
    name->setFont(UIFont::systemFontOfSize(15));
    name->setTextColor(UIColor { 0, 0, 0, 0.8 });
    name->setText(currentUserModel ? currentUserModel->userName : "");
    auto line = UIView::make<UILabel>(CGRect(15, 10 + nameLine + 5, width - 30, message));
    line->setFont(UIFont::systemFontOfSize(15));
    line->setTextColor(UIColor { 0, 0, 0, 0.8 });
    // Zero lifts the line limit, so a long list of classes wraps into the height measured above.
    line->setNumberOfLines(0);
    line->setText(m_adjustClassMsg);
    panel->addSubview(name);
    panel->addSubview(line);
    header->addSubview(panel);
    tableView()->setTableHeaderView(header);
}

void ClassManagerAdjustClassController::refreshHeaderData()
{
    std::string names;
    // Names are joined in row order, not in the order of the taps: ticked rows A and C give "A、C".
    for (const auto& row : m_dataSource)
        if (row.isSelected)
            names += (names.empty() ? "" : "、") + row.className;
    m_adjustClassMsg = "管理：" + (names.empty() ? std::string(kNoClass) : names);
    // The whole header is rebuilt, not just its text, because a longer or shorter message changes
    // the panel's height.
    configHeaderView();
}

int64_t ClassManagerAdjustClassController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<UITableViewCell> ClassManagerAdjustClassController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<AdjustClassCell>(table.dequeueReusableCellWithIdentifier(AdjustClassCell::kReuseIdentifier, indexPath));
    if (cell && indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size()))
        cell->configModel(m_dataSource[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void ClassManagerAdjustClassController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_dataSource.size()))
        return;
    // A reference, not a copy: the flipped flag must stay in the list, where the header and
    // finishAction read it.
    auto& row = m_dataSource[static_cast<size_t>(indexPath.row)];
    row.isSelected = !row.isSelected;
    // Without a cell for the row there is nothing to redraw; the row gets its tick from the model
    // when its cell is next built.
    if (auto cell = std::dynamic_pointer_cast<AdjustClassCell>(table.cellForRowAtIndexPath(indexPath)))
        cell->configModel(row);
    refreshHeaderData();
}

void ClassManagerAdjustClassController::finishAction()
{
    // The full set of ticked classes is gathered, not just the changes, so classes the user
    // already had are included while they stay ticked.
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& row : m_dataSource)
        if (row.isSelected)
            ids.push_back(row.classId);
    // With nothing ticked the alert is shown and no request is sent, so the user cannot be left
    // without a class from here.
    if (ids.empty()) {
        CustomAlertView::make("请选择老师要管理的班级", "(至少要选择一个班级)", "确定", std::nullopt)->show();
        return;
    }
    std::weak_ptr<ClassManagerAdjustClassController> weak = std::static_pointer_cast<ClassManagerAdjustClassController>(shared_from_this());
    // Declared outside the condition so that the key's scope lasts through the request call below;
    // with an empty sessionKey no scope is opened.
    std::optional<ScopedRestSessionKey> key;
    if (!sessionKey.empty())
        key.emplace(sessionKey);
    ClassResource::doAdjustTeacherClassWithClassIds(ids, currentUserModel ? currentUserModel->userId : 0, view(),
        [weak](bool success, std::optional<std::string>) {
            auto screen = weak.lock();
            // After a failure the screen stays open with its ticks, so the user can finish again.
            if (!screen || !success)
                return;
            // The handler runs before the pop, while this screen is still on the navigation stack.
            if (screen->adjustClassSuccessHandler)
                screen->adjustClassSuccessHandler();
            if (auto navigation = screen->navigationController())
                navigation->popViewControllerAnimated(true);
        });
}

}
