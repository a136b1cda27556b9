#include "app/features/class_chat/class_switch.h"

#include "app/common/app_image.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/informations.h"

#include "kit/colors.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <charconv>

namespace sprout {

using namespace platform;

namespace {

constexpr UIColor kClassSwitchAccent = kAccentColor;
// The system's dark text.
constexpr UIColor kClassSwitchDarkText = kDarkTextColor;

std::shared_ptr<UILabel> makeClassSwitchBadge()
{
    auto badge = UIView::make<UILabel>(CGRect(0, 0, SwitchClassButton::kBadgeSize, SwitchClassButton::kBadgeSize));
    badge->setBackgroundColor(UIColor::redColor());
    badge->setTextColor(UIColor::whiteColor());
    badge->setFont(UIFont::boldSystemFontOfSize(10));
    badge->setTextAlignment(NSTextAlignment::Center);
    badge->layer().borderWidth = 1;
    badge->layer().borderColor = UIColor::whiteColor();
    // A round label: half its height, clipped.
    badge->layer().cornerRadius = SwitchClassButton::kBadgeSize / 2;
    badge->setClipsToBounds(true);
    badge->setHidden(true);
    return badge;
}

void showClassSwitchBadge(UILabel& badge, int64_t count)
{
    badge.setText(classSwitchBadgeText(count));
    badge.setHidden(count == 0);
}

}

std::string classSwitchBadgeText(int64_t count)
{
    return std::to_string(std::min<int64_t>(count, 99));
}

// MARK: - SwitchClassButton

SwitchClassButton::SwitchClassButton(const CGRect& frame)
    : UIButton(frame)
{
}

std::shared_ptr<SwitchClassButton> SwitchClassButton::make(const CGRect& frame)
{
    auto button = UIView::make<SwitchClassButton>(frame);
    button->setImage(appImageNamed(kImage), UIControlStateNormal);
    button->setAccessibilityIdentifier("switchClassButton");
    button->m_msgCountLabel = makeClassSwitchBadge();
    button->addSubview(button->m_msgCountLabel);
    return button;
}

void SwitchClassButton::setMsgCount(int64_t count)
{
    m_msgCount = count;
    m_msgCountLabel->setFrame(CGRect(frame().width() - 8, 5, kBadgeSize, kBadgeSize));
    showClassSwitchBadge(*m_msgCountLabel, count);
}

// MARK: - SwitchClassCellTableViewCell

SwitchClassCellTableViewCell::SwitchClassCellTableViewCell(std::string reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, std::move(reuseIdentifier))
{
}

std::shared_ptr<SwitchClassCellTableViewCell> SwitchClassCellTableViewCell::make(std::string reuseIdentifier)
{
    auto cell = UIView::make<SwitchClassCellTableViewCell>(std::move(reuseIdentifier));
    cell->m_classNameLabel = UIView::make<UILabel>(CGRect(15, 10, 200, 25));
    cell->m_classNameLabel->setFont(UIFont::systemFontOfSize(17));
    cell->m_badgeLabel = makeClassSwitchBadge();
    cell->contentView()->addSubview(cell->m_classNameLabel);
    cell->contentView()->addSubview(cell->m_badgeLabel);
    return cell;
}

void SwitchClassCellTableViewCell::configUI(const std::shared_ptr<SimpleClassModel>& cls)
{
    configUI(cls ? std::string_view(cls->className) : std::string_view(), cls ? cls->classId : 0);
}

void SwitchClassCellTableViewCell::configUI(const std::shared_ptr<ClassProfile>& cls)
{
    configUI(cls ? std::string_view(cls->className) : std::string_view(), cls ? cls->classId : 0);
}

void SwitchClassCellTableViewCell::configUI(std::string_view className, int64_t classId)
{
    m_classNameLabel->setText(std::string(className));
    m_classNameLabel->setTextColor(classId == CloudManager::sharedInstance().getCurrentClassId() ? kClassSwitchAccent
                                                                                                 : kClassSwitchDarkText);
    // Counted with the shared rows (private chats, teachers' group, recipes),
    // so such an item shows in every class's row.
    const int64_t count = ClassGroupMenu::getNotificationCountWithClassId(classId);
    if (count != 0) {
        const double screenWidth = UIScreen::mainScreen().bounds().width();
        const double width = MyHelper::textFrameWithString(className, static_cast<float>(screenWidth * 3 / 5), 17).width;
        m_badgeLabel->setFrame(CGRect(width + 20, 13, SwitchClassButton::kBadgeSize, SwitchClassButton::kBadgeSize));
    }
    showClassSwitchBadge(*m_badgeLabel, count);
}

// MARK: - ClassSwitcher

ClassSwitcher::ClassSwitcher(std::weak_ptr<UIViewController> menu, std::function<void()> reloadMenu,
    std::function<void()> refreshTitle)
    : m_menu(std::move(menu))
    , m_reloadMenu(std::move(reloadMenu))
    , m_refreshTitle(std::move(refreshTitle))
{
}

std::shared_ptr<ClassSwitcher> ClassSwitcher::make(std::weak_ptr<UIViewController> menu, std::function<void()> reloadMenu,
    std::function<void()> refreshTitle)
{
    auto switcher = std::shared_ptr<ClassSwitcher>(new ClassSwitcher(std::move(menu), std::move(reloadMenu), std::move(refreshTitle)));
    CloudManager::sharedInstance().addDelegate(std::static_pointer_cast<CloudManagerDelegate>(switcher));
    return switcher;
}

ClassSwitcher::~ClassSwitcher()
{
    CloudManager::sharedInstance().removeDelegate(this);
}

std::vector<std::shared_ptr<SimpleClassModel>> ClassSwitcher::readClasses()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    if (!account)
        return {};
    std::vector<std::shared_ptr<SimpleClassModel>> classes;
    for (const auto& cls : account->classes)
        if (cls)
            classes.push_back(cls);
    return classes;
}

void ClassSwitcher::createNavItem()
{
    if (auto menu = m_menu.lock())
        menu->navigationItem().setRightBarButtonItem(nullptr);
    std::weak_ptr<ClassSwitcher> weak = shared_from_this();
    dispatchAsyncGlobal([weak] {
        auto classes = readClasses();
        dispatchAsyncMain([weak, classes = std::move(classes)]() mutable {
            auto switcher = weak.lock();
            if (!switcher)
                return;
            switcher->m_classArray = std::move(classes);
            switcher->installButton();
            if (switcher->m_refreshTitle)
                switcher->m_refreshTitle();
        });
    });
}

void ClassSwitcher::installButton()
{
    m_switchButton = nullptr;
    auto menu = m_menu.lock();
    if (!menu || m_classArray.size() < 2)
        return;
    m_switchButton = SwitchClassButton::make(CGRect(10, 5, 30, 44));
    std::weak_ptr<ClassSwitcher> weak = shared_from_this();
    m_switchButton->addTarget([weak](UIControl&) {
        if (auto switcher = weak.lock())
            switcher->changeClass();
    }, UIControlEventTouchUpInside);
    menu->navigationItem().setRightBarButtonItem(UIBarButtonItem::withCustomView(m_switchButton));
    if (auto stored = Informations::getValueByName(KEY_TAB_CLASS_GROUP_EXCEPT_CURRENT_BADGE)) {
        int64_t count = 0;
        const auto* end = stored->data() + stored->size();
        if (std::from_chars(stored->data(), end, count).ptr == end)
            m_switchButton->setMsgCount(count);
    }
}

void ClassSwitcher::didUpdateClassGroupMenuNotiCountExceptCurrentClass(int64_t count)
{
    if (m_switchButton)
        m_switchButton->setMsgCount(count);
}

void ClassSwitcher::changeClass()
{
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto popover = PopoverListView::initWithFrame(CGRect(0, 0, screen.width() * 3 / 5, screen.height() - 200));
    popover->titleName()->setText(kPopoverTitle);
    popover->setTag(0);
    popover->setDatasource(shared_from_this());
    popover->setDelegate(weak_from_this());
    m_popover = popover;
    std::weak_ptr<ClassSwitcher> weak = shared_from_this();
    dispatchAsyncGlobal([weak, popover] {
        auto classes = readClasses();
        dispatchAsyncMain([weak, popover, classes = std::move(classes)]() mutable {
            auto switcher = weak.lock();
            if (!switcher)
                return;
            switcher->m_classArray = std::move(classes);
            std::weak_ptr<ClassSwitcher> weakSwitcher = switcher;
            popover->setCleanButtonOfBlock([weakSwitcher] {
                // The store work stays off the main thread; the menu, if it
                // is still there, reloads once it is done.
                dispatchAsyncGlobal([weakSwitcher] {
                    CloudManager::sharedInstance().cleanClassGroupMenu();
                    dispatchAsyncMain([weakSwitcher] {
                        if (auto live = weakSwitcher.lock(); live && live->m_reloadMenu && live->m_menu.lock())
                            live->m_reloadMenu();
                    });
                });
            });
            popover->show();
        });
    });
}

int64_t ClassSwitcher::popoverListViewNumberOfRowsInSection(PopoverListView& popover, int64_t)
{
    return popover.tag() == 0 ? static_cast<int64_t>(m_classArray.size()) : 0;
}

std::shared_ptr<UITableViewCell> ClassSwitcher::popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
    const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<SwitchClassCellTableViewCell>(
        popover.dequeueReusablePopoverCellWithIdentifier(SwitchClassCellTableViewCell::kReuseIdentifier));
    if (!cell)
        cell = SwitchClassCellTableViewCell::make();
    const int64_t row = indexPath.row;
    cell->configUI(row >= 0 && row < static_cast<int64_t>(m_classArray.size()) ? m_classArray[static_cast<size_t>(row)]
                                                                            : std::shared_ptr<SimpleClassModel>());
    return cell;
}

void ClassSwitcher::popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const NSIndexPath& indexPath)
{
    if (popover.tag() != 0)
        return;
    const int64_t row = indexPath.row;
    if (row < 0 || row >= static_cast<int64_t>(m_classArray.size()))
        return;
    const int64_t classId = m_classArray[static_cast<size_t>(row)]->classId;
    auto& manager = CloudManager::sharedInstance();
    manager.changeCurrentClass(classId);
    manager.asyncRequestClassesRelativeDataWithClassId(classId);
    popover.dismiss();
}

}
