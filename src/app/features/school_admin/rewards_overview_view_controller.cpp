/*
 * Shows a fixed table of reward rows filled from one downloaded profile, and leads from it to
 * sharing, settlement, bank card and rules screens. viewDidLoad() builds the cells and then starts
 * the load; its answer fills the labels, the navigation toolbar and, if there is an activity, a
 * tappable footer card. The profile is kept as shared state: sharing takes its link from it, and
 * the bank card screen reports changes back into it. Callbacks that outlive a call hold the screen
 * weakly, so a late answer or tap finds either a live screen or nothing. The toolbar belongs to
 * the navigation controller, so it is shown and hidden as this screen comes and goes.
 */
#include "app/features/school_admin/rewards_overview_view_controller.h"

#include "app/features/school_admin/bank_card_view_controllers.h"
#include "app/features/school_admin/settlement_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/share/action_sheet_view.h"
#include "app/common/share/recommend_share_cell.h"
#include "app/common/share/share_footer_view.h"
#include "app/common/share/share_record_util.h"
#include "app/common/web/my_web_view_controller.h"
#include "app/common/web/web_address.h"

#include "kit/button_expand.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/user_defaults.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"

#include <algorithm>

namespace sprout {

namespace {

const UIColor kRewardsAccent = kAccentColor;

double rewardsScreenWidth() { return UIScreen::mainScreen().bounds().width(); }

// Empty text counts as no height at all and is not measured, so a missing title or content adds
// nothing to the card.
double rewardsTextHeight(const std::string& text, double width, int64_t fontSize)
{
    return text.empty() ? 0.0 : MyHelper::textFrameWithString(text, static_cast<float>(width), fontSize).height;
}

}

// MARK: - RecommendFooterView

double RecommendFooterView::heightWithModel(const BonusActivity* activity)
{
    // Measures 10 points narrower than the labels are laid out (the screen width less 65), so the
    // estimate wraps no later than the real text. The fixed 35 covers the 5-point margins above
    // and below the card, 10 above the title, 5 between the texts and 10 below them. The minimum
    // of 70, also used without an activity, leaves a 60-point card around the 40-point icon.
    const double width = rewardsScreenWidth() - 75;
    double height = 35;
    if (activity) {
        height += rewardsTextHeight(activity->activityTitle, width, 15);
        height += rewardsTextHeight(activity->activityContent, width, 13);
    }
    return std::max(height, 70.0);
}

std::shared_ptr<RecommendFooterView> RecommendFooterView::initWithModel(const std::shared_ptr<BonusActivity>& activity,
                                                                        std::function<void()> handler)
{
    // The frame must be set before initializeWithModel(), which lays everything out from bounds().
    // Both take their text from the same activity; change the spacing in one and heightWithModel()
    // has to follow.
    auto view = UIView::make<RecommendFooterView>(CGRect(0, 0, rewardsScreenWidth(), heightWithModel(activity.get())));
    view->callBack = std::move(handler);
    view->initializeWithModel(activity.get());
    return view;
}

void RecommendFooterView::initializeWithModel(const BonusActivity* activity)
{
    setBackgroundColor(UIColor::clearColor());
    const auto bounds = this->bounds();
    m_card = UIView::make<UIView>(CGRect(0, 5, bounds.width(), bounds.height() - 10));
    m_card->setBackgroundColor(UIColor::whiteColor());
    m_card->layer().cornerRadius = 3;
    m_card->setClipsToBounds(true);
    m_card->layer().borderWidth = 1;
    m_card->layer().borderColor = UIColor { 0, 0, 0, 0.1 };
    addSubview(m_card);

    m_button = UIButton::buttonWithType(UIButtonType::Custom);
    m_button->setFrame(m_card->bounds());
    m_button->setBackgroundImage(appImageNamed("chat_input_voice_btn"), UIControlStateHighlighted);
    // The view owns the card, the card the button and the button this handler, so a strong pointer
    // here would close a cycle. callBack is looked up at the tap, and an empty one is simply
    // skipped.
    std::weak_ptr<RecommendFooterView> weak = std::static_pointer_cast<RecommendFooterView>(shared_from_this());
    m_button->addTarget([weak](UIControl&) {
        auto view = weak.lock();
        if (view && view->callBack)
            view->callBack();
    },
        UIControlEventTouchUpInside);
    m_card->addSubview(m_button);

    const double cardHeight = m_card->bounds().height();
    // Centred vertically: in the smallest card, 60 high, the icon starts at 10.
    auto icon = UIView::make<UIImageView>(CGRect(10, (cardHeight - 40) / 2, 35, 40));
    icon->setImage(appImageNamed("Recommend_sharemoneyicon"));
    m_button->addSubview(icon);

    const double left = 10 + 35 + 10;
    // Kept from going negative when the view is narrower than the icon and margins together.
    const double width = std::max(0.0, bounds.width() - left - 10);
    const std::string title = activity ? activity->activityTitle : std::string();
    const std::string content = activity ? activity->activityContent : std::string();
    const double titleHeight = rewardsTextHeight(title, width, 15);
    m_titleLabel = UIView::make<UILabel>(CGRect(left, 10, width, titleHeight));
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(15));
    m_titleLabel->setTextColor(kRewardsAccent);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setText(title);
    m_button->addSubview(m_titleLabel);
    // Starts 5 points below the title. With an empty title of height 0 the content moves up to 15.
    m_contentLabel = UIView::make<UILabel>(CGRect(left, 10 + titleHeight + 5, width, rewardsTextHeight(content, width, 13)));
    m_contentLabel->setFont(UIFont::systemFontOfSize(13));
    m_contentLabel->setTextColor(UIColor::darkGrayColor());
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setText(content);
    m_button->addSubview(m_contentLabel);
}

// MARK: - RecommendSchoolController

const std::array<RecommendSchoolController::ShareTarget, 5>& RecommendSchoolController::shareTargets()
{
    // The order matters: the share footer is filled in this order, and the index it reports is
    // looked up here again to find the type to share with.
    static const std::array<ShareTarget, 5> targets { {
        { "微信推荐", "share_platform_wechat", static_cast<int64_t>(ShareTargetCode::WeChatFriend) },
        { "朋友圈推荐", "share_platform_wechat_moment", static_cast<int64_t>(ShareTargetCode::WeChatMoments) },
        { "微博推荐", "share_platform_sina", static_cast<int64_t>(ShareTargetCode::Weibo) },
        { "QQ好友", "share_platform_qqfriend", static_cast<int64_t>(ShareTargetCode::QQFriend) },
        { "QQ空间", "share_platform_qqZone", static_cast<int64_t>(ShareTargetCode::Qzone) },
    } };
    return targets;
}

std::shared_ptr<RecommendSchoolController> RecommendSchoolController::self()
{
    return std::static_pointer_cast<RecommendSchoolController>(shared_from_this());
}

// The rows are appended in display order, and that order must agree with the row constants in
// tableViewDidSelectRowAtIndexPath(). Inserting a row here without changing those would send taps
// to the wrong action.
void RecommendSchoolController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string("推荐奖励"));
    auto me = self();
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("推荐", platform::targetAction(me, &RecommendSchoolController::shareAction)));

    auto row = [this](const std::string& title, UITableViewCellAccessoryType accessory) {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
        cell->textLabel()->setText(title);
        cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
        cell->setAccessoryType(accessory);
        // Each cell is kept for the life of the screen and not recycled, so loadData() can write
        // to the labels inside it whether or not its row is visible.
        m_cells.push_back(cell);
        return cell;
    };
    const double width = rewardsScreenWidth();
    auto valueLabel = [width](const std::shared_ptr<UITableViewCell>& cell, const std::string& text, const UIColor& color) {
        // Ends 40 points from the right edge, leaving room for the disclosure arrow: on a
        // 320-point screen it runs from 130 to 280.
        auto label = UIView::make<UILabel>(CGRect(width - 190, 15, 150, 20));
        label->setFont(UIFont::systemFontOfSize(15));
        label->setTextColor(color);
        label->setTextAlignment(platform::NSTextAlignment::Right);
        label->setText(text);
        cell->contentView()->addSubview(label);
        return label;
    };
    row("推荐幼儿园，赚取推荐奖励", UITableViewCellAccessoryType::DisclosureIndicator);
    m_currentMoneyLabel = valueLabel(row("我的奖励(露莫币)", UITableViewCellAccessoryType::DisclosureIndicator), "0", kRewardsAccent);
    m_codeLabel = valueLabel(row("我的推荐码", UITableViewCellAccessoryType::None), "--", UIColor::blackColor());
    // This row has no arrow, so its value may reach to 15 points from the edge: 145 to 305 on a
    // 320-point screen.
    m_codeLabel->setFrame(CGRect(width - 175, 15, 160, 20));
    row("我的银行卡", UITableViewCellAccessoryType::DisclosureIndicator);
    row("奖励规则", UITableViewCellAccessoryType::DisclosureIndicator);
    // An empty footer stops the table from drawing separators for blank rows below the last one. A
    // loaded activity replaces it with the footer card.
    tableView()->setTableFooterView(UIView::make<UIView>(CGRect(0, 0, width, 0)));
    // Comes last because the answer writes to the labels created above.
    loadData();
}

std::shared_ptr<UITableViewCell> RecommendSchoolController::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // The table must be given a cell, so a row outside the list gets a blank one.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_cells.size()))
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    return m_cells[static_cast<size_t>(indexPath.row)];
}

void RecommendSchoolController::loadData()
{
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<RecommendSchoolController> weak = self();
    CloudManager::sharedInstance().asyncRequestGetUserBonusProfileWithCompletion([weak, hud](std::shared_ptr<UserBonusProfile> profile) {
        // Hidden before the screen is checked, so the HUD goes away on failure and after the
        // screen has gone as well.
        if (hud)
            hud->hide(true);
        auto screen = weak.lock();
        if (!screen)
            return;
        // Without a profile there is no link to share and there are no counts to show, so the "推荐"
        // button and the toolbar are taken away. m_profile is left as it was.
        if (!profile) {
            screen->navigationItem().setRightBarButtonItem(nullptr);
            if (auto navigation = screen->navigationController())
                navigation->setToolbarHidden(true, true);
            return;
        }
        // Two 64-bit numbers of at most 20 characters each, the slash and the terminator need 42
        // bytes, so 64 cannot overflow. Three successes out of five recommendations read "3/5".
        char counts[64];
        std::snprintf(counts, sizeof counts, "%lld/%lld", static_cast<long long>(profile->successRecommendCount),
            static_cast<long long>(profile->recommendCount));
        screen->setToolbar(counts);
        if (profile->bonusActivity) {
            // The footer belongs to the table and the table to the screen, so the tap handler
            // holds the screen weakly to avoid a cycle.
            std::weak_ptr<RecommendSchoolController> again = screen;
            screen->tableView()->setTableFooterView(RecommendFooterView::initWithModel(profile->bonusActivity, [again] {
                if (auto shown = again.lock())
                    shown->shareAction();
            }));
        }
        screen->m_currentMoneyLabel->setText(std::to_string(profile->stockBonus));
        screen->m_codeLabel->setText(profile->userInfo ? profile->userInfo->recommendCode : std::string());
        // Moved only after the last read, since the local pointer is empty afterwards. From here
        // on sharing and the bank card row have data to work with.
        screen->m_profile = std::move(profile);
    });
}

std::shared_ptr<UIView> RecommendSchoolController::toolView(const std::string& countText)
{
    const CGRect frame(0, 0, rewardsScreenWidth(), 44);
    auto bar = UIView::make<UIView>(frame);
    bar->setBackgroundColor(UIColor::rgb(247, 247, 247));
    // The title does double duty: MyRecommend() reads it back from the button as the heading of
    // the list it opens, counts included.
    auto button = UIButtonExpand::buttonWithTitle("我推荐的幼儿园(" + countText + ")", kRewardsAccent, frame);
    button->setTitleFont(UIFont::systemFontOfSize(15));
    button->setAccessibilityIdentifier("myRecommendButton");
    button->addTarget(platform::targetAction(self(), &RecommendSchoolController::MyRecommend), UIControlEventTouchUpInside);
    bar->addSubview(button);
    return bar;
}

void RecommendSchoolController::setToolbar(const std::string& countText)
{
    // A flexible space on either side keeps the button view centred.
    auto space = UIBarButtonItem::flexibleSpace();
    setToolbarItems({ space, UIBarButtonItem::withCustomView(toolView(countText)), space });
}

// The toolbar is shared by the whole navigation stack, so it counts as this screen's only while it
// is visible and this screen is on top. Otherwise the result is null.
std::shared_ptr<UIToolbar> RecommendSchoolController::shownToolbar() const
{
    auto navigation = navigationController();
    if (!navigation || navigation->isToolbarHidden() || navigation->topViewController().get() != this)
        return nullptr;
    return navigation->toolbar();
}

void RecommendSchoolController::viewWillAppear(bool animated)
{
    BaseTableViewController::viewWillAppear(animated);
    // Paired with viewWillDisappear(), which hides the bar again. Without that, the screens pushed
    // from here would keep the shared toolbar on display.
    if (auto navigation = navigationController())
        navigation->setToolbarHidden(false, animated);
}

void RecommendSchoolController::viewDidAppear(bool animated)
{
    BaseTableViewController::viewDidAppear(animated);
    auto& defaults = UserDefaults::standard();
    // Only the key's presence is tested, so the key itself serves as the value. Later visits find
    // it and write nothing.
    if (!defaults.objectForKey(kSeenKey)) {
        // The Me tab stops marking its rewards row as new once this is set.
        defaults.setString(kSeenKey, kSeenKey);
        (void)defaults.synchronize();
    }
}

void RecommendSchoolController::viewWillDisappear(bool animated)
{
    BaseTableViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController())
        navigation->setToolbarHidden(true, animated);
}

// Does nothing for a null screen or when this one is outside a navigation controller, so callers
// need not check either.
void RecommendSchoolController::pushScreen(const std::shared_ptr<platform::UIViewController>& screen)
{
    if (auto navigation = navigationController(); navigation && screen)
        navigation->pushViewController(screen, true);
}

// Opens the same list as settle(), but headed with the tapped button's text, such as
// "我推荐的幼儿园(3/5)". A sender that is not a UIButton opens the list without that heading.
void RecommendSchoolController::MyRecommend(UIControl& button)
{
    auto list = SettleViewController::make();
    if (auto titled = dynamic_cast<UIButton*>(&button))
        list->setSectionHeaderTitle(titled->currentTitle().value_or(""));
    pushScreen(list);
}

void RecommendSchoolController::settle()
{
    pushScreen(SettleViewController::make());
}

void RecommendSchoolController::recommendIntro()
{
    // Without a usable address from the web host the tap does nothing.
    if (auto rules = webHostAddressWithPath(kRulesPath))
        pushScreen(MyWebViewController::initWithURL(*rules));
}

void RecommendSchoolController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // The recommendation code row has no case of its own and falls to the default: it is only
    // deselected.
    switch (indexPath.row) {
    case ShareRow:
        shareAction();
        break;
    case StockRow:
        settle();
        break;
    case BankCardRow: {
        // The card screen is handed the card the profile carries, so a bound
        // card shows and can be unbound; what it changes comes back here.
        auto card = std::dynamic_pointer_cast<MyBankCardController>(
            platform::UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier(MyBankCardController::kSceneIdentifier));
        if (!card)
            return;
        // Before the profile has loaded the card screen gets no user. The two blocks below also
        // check for the profile, so a change reported without one is dropped.
        card->setUserInfo(m_profile ? m_profile->userInfo : nullptr);
        std::weak_ptr<RecommendSchoolController> weak = self();
        card->addBankCardBlock = [weak](const std::shared_ptr<UserInfo>& info) {
            if (auto screen = weak.lock(); screen && screen->m_profile)
                screen->m_profile->userInfo = info;
        };
        card->deleteBankCardBlock = [weak] {
            auto screen = weak.lock();
            if (screen && screen->m_profile && screen->m_profile->userInfo) {
                // Clears the bank fields on a copy and then swaps the pointer, so other holders of
                // the old UserInfo do not see it change under them. The remaining fields, the
                // recommendation code among them, are kept.
                auto kept = std::make_shared<UserInfo>(*screen->m_profile->userInfo);
                kept->reallyName.clear();
                kept->bankName.clear();
                kept->bankCard.clear();
                screen->m_profile->userInfo = kept;
            }
        };
        pushScreen(card);
        break;
    }
    case RulesRow:
        recommendIntro();
        break;
    default:
        break;
    }
}

// A missing profile and an unacceptable address both give nullopt, and the callers answer both
// with kBadLink. A returned value therefore also means that m_profile is set.
std::optional<std::string> RecommendSchoolController::recommendPage() const
{
    // The address is the service's path pasted after the web host; anything
    // that does not end up an http(s) page of that host is not opened or sent.
    if (!m_profile || !isWebHostAddress(m_profile->recommendUrl))
        return std::nullopt;
    return m_profile->recommendUrl;
}

void RecommendSchoolController::shareAction()
{
    // Captured by value so that the cell and its height are worked out from the same profile for
    // as long as the sheet is open, even if m_profile is replaced meanwhile.
    auto profile = m_profile;
    auto sheet = ActionSheetView::create([](int64_t) -> int64_t { return 1; },
        [profile](UITableView& table, const NSIndexPath&) -> std::shared_ptr<UITableViewCell> {
            auto cell = std::dynamic_pointer_cast<RecommendShareCell>(table.dequeueReusableCellWithIdentifier(RecommendShareCell::kReuseIdentifier));
            if (!cell)
                cell = LMTableViewCell::create<RecommendShareCell>(UITableViewCellStyle::Default, std::string(RecommendShareCell::kReuseIdentifier));
            cell->configureProfile(profile);
            return cell;
        });
    sheet->setHeight([profile](UITableView&, const NSIndexPath&) { return RecommendShareCell::heightForCellWithModel(profile); });
    std::weak_ptr<RecommendSchoolController> weak = self();
    // The sheet stores the handlers that use this pointer, so a strong one would make it keep
    // itself alive.
    std::weak_ptr<ActionSheetView> weakSheet = sheet;
    const double width = rewardsScreenWidth();
    sheet->addFooter([weak, weakSheet, width]() -> std::shared_ptr<UIView> {
        std::vector<std::string> titles;
        std::vector<std::string> icons;
        // Titles and icons are filled in one pass, so position n in both lists is entry n of
        // shareTargets().
        for (const auto& target : shareTargets()) {
            titles.emplace_back(target.title);
            icons.emplace_back(target.icon);
        }
        return ShareFooterView::create(CGRect(0, 0, width, 90), titles, icons, 5, [weak, weakSheet](int64_t index) {
            // Dismissed before the index is checked, so a tap closes the sheet even if the index
            // matches no target.
            if (auto shown = weakSheet.lock())
                shown->dismiss();
            if (index < 0 || index >= static_cast<int64_t>(shareTargets().size()))
                return;
            if (auto screen = weak.lock())
                screen->sharedSelected(shareTargets()[static_cast<size_t>(index)].type);
        });
    });
    sheet->addSelectionHandler([weak, weakSheet](const NSIndexPath&) {
        if (auto shown = weakSheet.lock())
            shown->dismiss();
        auto screen = weak.lock();
        if (!screen)
            return;
        // The link is looked up at the tap, not when the sheet opened, so it comes from the
        // profile held at that moment.
        auto page = screen->recommendPage();
        if (!page) {
            HudHelper::showMessage(kBadLink, screen->view());
            return;
        }
        screen->pushScreen(MyWebViewController::initWithAddress(*page));
    });
    sheet->setCancelButtonTitle("取消");
    auto navigation = navigationController();
    // Shown over the navigation controller's view when there is one, so the sheet also covers the
    // bars; otherwise over this screen alone.
    sheet->showInView(navigation ? navigation->view() : view());
}

void RecommendSchoolController::sharedSelected(int64_t shareType)
{
    auto page = recommendPage();
    if (!page) {
        HudHelper::showMessage(kBadLink, view());
        return;
    }
    // m_profile can be read without a check here because recommendPage() returns an address only
    // when the profile is set.
    ShareRecordUtil::shareUrl(*page, m_profile->recommendTitle, m_profile->recommendContent,
        appImageNamed("Recommend_sharemoneyicon_weixin"), shareType);
}

}
