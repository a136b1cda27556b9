/*
 * Shows one user's profile card as a table: the header view on top, a section for each teacher
 * album and each child, a last section with topic posts, and a "more" footer when there are posts.
 * The card starts from a profile handed in by the caller, and viewDidLoad builds the table, then
 * the header, then asks the server for the full profile. The reply fills three lists, from which
 * sectionAt derives what each section number stands for, and refreshAllUI redraws everything.
 * Header taps come back through closures that hold the card weakly and lead to other screens or to
 * a follow request.
 */
#include "app/features/profiles_inbox/profile_card_home_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/media/drix_photo.h"
#include "app/common/media/drix_photo_browser.h"
#include "app/features/profiles_inbox/profile_header_view.h"
#include "app/common/records/child_record_opener.h"
#include "app/common/web/my_web_view_controller.h"
#include "app/common/web/web_link.h"
#include "app/features/profiles_inbox/profile_card_rows.h"
#include "app/features/profiles_inbox/profile_support.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/json_mapper.h"

#include "restapi/gen/users_resources.h"

#include "platform/foundation/log.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"

namespace sprout {

namespace {

constexpr double kCardSectionHeader = 35;
constexpr double kCardFooterHeight = 50;
const UIColor kCardSectionGrey { 0.937, 0.937, 0.937, 1 };

// Accepts a JSON integer or a string that is a number to its last character. "12" gives 12, while
// "12a" stops after two of three characters and gives nothing, as does the fraction 12.5.
// std::stoll throws on text without a number and on values too large for it; both end as an empty
// result.
std::optional<int64_t> cardInteger(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_string()) {
        try {
            size_t used = 0;
            const std::string text = value.get<std::string>();
            int64_t number = std::stoll(text, &used);
            if (used == text.size())
                return number;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

}

std::shared_ptr<ProfileCardHomeViewController> ProfileCardHomeViewController::self()
{
    // Works only while a shared_ptr owns the card, so it must not be called from a constructor.
    return std::static_pointer_cast<ProfileCardHomeViewController>(shared_from_this());
}

std::shared_ptr<ProfileCardHomeViewController> ProfileCardHomeViewController::makeWithArguments(const nlohmann::json& arguments)
{
    auto card = std::make_shared<ProfileCardHomeViewController>();
    card->setStoryboardIdentity("", "ProfileCardHomeViewController");
    // The empty profile comes first so that single values such as "userId" have an object to land
    // in.
    card->setProfile(std::make_shared<UserProfile>());
    if (arguments.is_object())
        for (const auto& [key, value] : arguments.items())
            card->setValue(key, value);
    return card;
}

void ProfileCardHomeViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    BaseViewController::setValue(key, value);
    // A value may arrive on a card that did not come from makeWithArguments, so the profile is
    // created on demand.
    if (!m_profile)
        m_profile = std::make_shared<UserProfile>();
    // Values handed by other areas are checked: an id must be a whole number.
    if (key == "profile") {
        // Replaces the whole profile, including fields set by earlier keys. A value that cannot be
        // mapped leaves the present profile in place.
        if (auto profile = objectWithKeyValues<UserProfile>(value))
            m_profile = profile;
    } else if (key == "userId") {
        // A rejected id is logged and the previous one kept, so a bad argument does not stop the
        // card from opening.
        if (auto id = cardInteger(value))
            m_profile->userId = *id;
        else
            platform::NSLog("profile card: the user id handed over is no number");
    } else if (key == "displayName" && value.is_string()) {
        m_profile->displayName = value.get<std::string>();
    } else if (key == "picture" && value.is_string()) {
        m_profile->picture = value.get<std::string>();
    } else if (key == "userType") {
        if (auto type = cardInteger(value))
            m_profile->userType = *type;
    }
}

void ProfileCardHomeViewController::pushForUserId(int64_t userId, const std::shared_ptr<UIViewController>& viewController)
{
    auto card = makeWithArguments({ { "userId", userId } });
    // Has to be set before the push, because the navigation controller reads it while pushing.
    card->setHidesBottomBarWhenPushed(true);
    if (auto navigation = viewController ? viewController->navigationController() : nullptr)
        navigation->pushViewController(card, true);
}

void ProfileCardHomeViewController::pushForUser(const std::shared_ptr<UserProfile>& user, const std::shared_ptr<UIViewController>& viewController)
{
    auto card = makeWithArguments(nlohmann::json::object());
    // Without a user the card keeps the empty profile from makeWithArguments, so m_profile is not
    // replaced by null.
    if (user)
        card->setProfile(user);
    if (auto navigation = viewController ? viewController->navigationController() : nullptr)
        navigation->pushViewController(card, true);
}

int64_t ProfileCardHomeViewController::cardUserId() const
{
    // The id in the server's reply wins over the one handed in by the caller. Before the reply the
    // caller's id is used, and 0 if there is no profile at all.
    if (m_userHouseP && m_userHouseP->userProfile)
        return m_userHouseP->userProfile->sid;
    return m_profile ? m_profile->userId : 0;
}

void ProfileCardHomeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName(kPageName);
    if (!m_profile)
        m_profile = std::make_shared<UserProfile>();
    if (!m_profile->displayName.empty())
        setTitle(m_profile->displayName);
    view()->setBackgroundColor(UIColor::whiteColor());
    // loadHouseProfile appends to these lists, so they must be empty before it runs or entries
    // would show twice.
    m_teacherAlbumDataSource.clear();
    m_houseChildDataSource.clear();
    m_topicPostDataSource.clear();

    const auto screen = UIScreen::mainScreen().bounds();
    m_tableView = UIView::make<UITableView>(CGRect(0, 0, screen.width(), screen.height() - 64), platform::UITableViewStyle::Plain);
    m_tableView->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);
    m_tableView->setBackgroundColor(kGroupedTableBackgroundColor);
    // Both cell kinds must be registered before the first reload, since
    // tableViewCellForRowAtIndexPath dequeues them by these identifiers.
    m_tableView->registerClass([](const std::string& identifier) -> std::shared_ptr<UITableViewCell> {
        return UIView::make<ChildGrowthPictureCell>(identifier);
    }, ChildGrowthPictureCell::kReuseIdentifier);
    m_tableView->registerClass([](const std::string& identifier) -> std::shared_ptr<UITableViewCell> {
        return LMTableViewCell::create<TopicDetailCell>(identifier);
    }, TopicDetailCell::kReuseIdentifier);
    auto me = self();
    m_tableView->setDataSource(std::static_pointer_cast<platform::UITableViewDataSource>(me));
    m_tableView->setDelegate(std::static_pointer_cast<platform::UITableViewDelegate>(me));
    view()->addSubview(m_tableView);

    std::weak_ptr<ProfileCardHomeViewController> weak = me;
    // The table must exist before this call: initWithFrame runs the completion before it returns,
    // and the completion needs m_tableView to attach the header. It uses its own argument because
    // m_headerView is not assigned yet at that moment. The height of 200 is only a start; the
    // header sets its own.
    m_headerView = ProfileCardHeaderView::initWithFrame(CGRect(0, 0, screen.width(), 200), [weak](const std::shared_ptr<ProfileCardHeaderView>& header) {
        if (auto card = weak.lock(); card && card->m_tableView)
            card->m_tableView->setTableHeaderView(header);
    });
    m_headerView->fanceAndFocusActionHandler = [weak](int64_t tag) {
        if (auto card = weak.lock())
            card->fanceAndFocusAction(tag);
    };
    m_headerView->headerActionHandler = [weak] {
        if (auto card = weak.lock())
            card->showAvatar();
    };
    // One handler serves both buttons of the follow bar, and the flag matters only for the follow
    // button.
    m_headerView->addFanceAndFocusActionHandler = [weak](int64_t tag, bool followed) {
        auto card = weak.lock();
        if (!card)
            return;
        if (tag == ProfileCardHeaderView::kFollowButtonTag)
            card->addFocusActionHaveFocus(followed);
        else if (tag == ProfileCardHeaderView::kMessageButtonTag)
            card->openChat();
    };
    m_tableView->setTableFooterView(UIView::make<UIView>());
    // Comes last because the reply ends in refreshAllUI, which uses both the header and the table
    // without checking them.
    loadHouseProfile();
}

void ProfileCardHomeViewController::loadHouseProfile()
{
    // The request may outlive the screen, so the closure holds the card weakly and a late reply is
    // dropped once the card is gone.
    std::weak_ptr<ProfileCardHomeViewController> weak = self();
    UserHouseResource::getNewUserHouseProfileWithUserId(m_profile->userId, view(),
        [weak](bool success, std::shared_ptr<GenNewUserHouseProfile> reply) {
            auto card = weak.lock();
            // A failed load leaves the card as it was made; the transport
            // has told the person already.
            if (!card || !success || !reply)
                return;
            card->m_userHouseP = reply;
            // Null entries are left out here in all three lists; the table methods rely on that
            // and dereference the items without a check.
            for (const auto& item : reply->houseChildItems)
                if (item)
                    card->m_houseChildDataSource.push_back(item);
            for (const auto& item : reply->teacherAlbum)
                if (item)
                    card->m_teacherAlbumDataSource.push_back(item);
            for (const auto& post : reply->topicPosts)
                if (post)
                    card->m_topicPostDataSource.push_back(post);
            card->refreshAllUI();
        });
}

void ProfileCardHomeViewController::refreshAllUI()
{
    if (m_userHouseP) {
        // The header goes first because it may insert the follow bar, which grows it and attaches
        // it to the table again through its completion.
        m_headerView->refreshHeaderWithUserHouseProfile(*m_userHouseP);
        if (m_userHouseP->userProfile && !m_userHouseP->userProfile->displayName.empty())
            setTitle(m_userHouseP->userProfile->displayName);
    }
    m_tableView->reloadData();
    rebuildFooter();
}

void ProfileCardHomeViewController::rebuildFooter()
{
    const double width = UIScreen::mainScreen().bounds().width();
    // The button for more posts makes sense only below at least one post; otherwise an empty view
    // replaces any earlier footer.
    if (m_topicPostDataSource.empty()) {
        m_tableView->setTableFooterView(UIView::make<UIView>());
        return;
    }
    auto footer = UIView::make<UIView>(CGRect(0, 0, width, kCardFooterHeight));
    footer->setBackgroundColor(kCardSectionGrey);
    auto more = UIView::make<UIButton>(CGRect(0, 0, view()->bounds().width(), kCardFooterHeight));
    more->setTitle(kMoreTitle, platform::UIControlStateNormal);
    more->setTitleFont(UIFont::systemFontOfSize(14));
    more->setTitleColor(UIColor { 0.427, 0.427, 0.427, 1 }, platform::UIControlStateNormal);
    std::weak_ptr<ProfileCardHomeViewController> weak = self();
    more->addTarget([weak](UIControl&) {
        if (auto card = weak.lock())
            card->lookMoreButtonClick();
    }, platform::UIControlEventTouchUpInside);
    footer->addSubview(more);
    m_tableView->setTableFooterView(footer);
}

// Albums come first, then children, then one section for posts. With 2 albums and 3 children,
// sections 0 and 1 are albums, 2 to 4 are children and 5 holds the posts; section 3 gives child
// index 3 - 2 = 1. A number outside the first two ranges, even a negative one, counts as the posts
// section.
ProfileCardHomeViewController::Section ProfileCardHomeViewController::sectionAt(int64_t section) const
{
    const auto albums = static_cast<int64_t>(m_teacherAlbumDataSource.size());
    const auto children = static_cast<int64_t>(m_houseChildDataSource.size());
    if (section >= 0 && section < albums)
        return { SectionKind::TeacherAlbum, static_cast<size_t>(section) };
    if (section >= albums && section < albums + children)
        return { SectionKind::Child, static_cast<size_t>(section - albums) };
    return { SectionKind::TopicPosts, 0 };
}

// Gives null for the posts section, which callers use to tell the two layouts apart. The pointer
// leads into one of the lists, so it must not be kept across a change to them.
const std::shared_ptr<GenUserHouseChildItem>* ProfileCardHomeViewController::pictureItem(int64_t section) const
{
    auto at = sectionAt(section);
    if (at.kind == SectionKind::TeacherAlbum)
        return &m_teacherAlbumDataSource[at.index];
    if (at.kind == SectionKind::Child)
        return &m_houseChildDataSource[at.index];
    return nullptr;
}

int64_t ProfileCardHomeViewController::numberOfSectionsInTableView(UITableView&)
{
    // The extra one is the posts section, which is present even without posts so that the
    // numbering in sectionAt holds.
    return static_cast<int64_t>(m_teacherAlbumDataSource.size() + m_houseChildDataSource.size()) + 1;
}

int64_t ProfileCardHomeViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    // An album or child without pictures keeps its section but has no rows. Leaving the section
    // out would shift the numbers that sectionAt maps to list positions. With pictures there is a
    // single row that shows them all.
    if (auto item = pictureItem(section))
        return (*item)->childRecordPictures.empty() ? 0 : 1;
    return static_cast<int64_t>(m_topicPostDataSource.size());
}

double ProfileCardHomeViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (auto item = pictureItem(indexPath.section))
        return (*item)->childRecordPictures.empty() ? 0 : ChildGrowthPictureCell::kHeight;
    const auto row = static_cast<size_t>(indexPath.row);
    // The sign is tested on the original value, since a negative row cast to size_t turns into a
    // huge number.
    if (indexPath.row < 0 || row >= m_topicPostDataSource.size())
        return 0;
    return TopicDetailCell::heightForCellWithModel(*m_topicPostDataSource[row]);
}

double ProfileCardHomeViewController::tableViewHeightForHeaderInSection(UITableView&, int64_t section)
{
    // Sections without content get height 0, which also makes tableViewViewForHeaderInSection
    // return no view for them.
    if (auto item = pictureItem(section))
        return (*item)->childRecordPictures.empty() ? 0 : kCardSectionHeader;
    return m_topicPostDataSource.empty() ? 0 : kCardSectionHeader;
}

std::string ProfileCardHomeViewController::sectionTitle(int64_t section) const
{
    auto at = sectionAt(section);
    switch (at.kind) {
    case SectionKind::TeacherAlbum:
        return m_teacherAlbumDataSource[at.index]->childName + "的相册";
    case SectionKind::Child:
        return m_houseChildDataSource[at.index]->childName + "的成长记";
    case SectionKind::TopicPosts:
        break;
    }
    // Uses the total reported by the server, not the size of the loaded list, so the title may
    // name more posts than there are rows. Before the reply it is 0.
    return "发布了" + std::to_string(m_userHouseP ? m_userHouseP->topicPostCount : 0) + "个话题";
}

std::shared_ptr<UIView> ProfileCardHomeViewController::tableViewViewForHeaderInSection(UITableView& table, int64_t section)
{
    // Asks the height method instead of testing the lists again, so the view and its height cannot
    // disagree about which sections are empty.
    if (tableViewHeightForHeaderInSection(table, section) <= 0)
        return nullptr;
    const double width = UIScreen::mainScreen().bounds().width();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, kCardSectionHeader));
    header->setBackgroundColor(kCardSectionGrey);
    auto label = UIView::make<UILabel>(CGRect(6, 6, width, kCardSectionHeader));
    label->setFont(UIFont::fontWithName("Arial", 13));
    label->setText(sectionTitle(section));
    header->addSubview(label);
    return header;
}

std::shared_ptr<UITableViewCell> ProfileCardHomeViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    if (auto item = pictureItem(indexPath.section)) {
        auto cell = table.dequeueReusableCellWithIdentifier(ChildGrowthPictureCell::kReuseIdentifier, indexPath);
        // The cast yields null for a cell of another class, which is then returned without
        // pictures.
        if (auto pictures = std::dynamic_pointer_cast<ChildGrowthPictureCell>(cell))
            pictures->setChildPictureItem((*item)->childRecordPictures);
        if (cell)
            cell->setBackgroundColor(UIColor::clearColor());
        return cell;
    }
    auto cell = table.dequeueReusableCellWithIdentifier(TopicDetailCell::kReuseIdentifier, indexPath);
    const auto row = static_cast<size_t>(indexPath.row);
    auto topic = std::dynamic_pointer_cast<TopicDetailCell>(cell);
    if (topic && indexPath.row >= 0 && row < m_topicPostDataSource.size()) {
        topic->configureModel(*m_topicPostDataSource[row], TopicDetailCell::kCreateTimeKind);
        std::weak_ptr<ProfileCardHomeViewController> weak = self();
        // Set again on each use because cells are recycled. The card owns the table and so its
        // cells, hence the weak pointer here too.
        topic->openWebBlock = [weak](const std::string& link) {
            if (auto card = weak.lock())
                card->openWebLink(link);
        };
    }
    if (cell)
        cell->setBackgroundColor(UIColor::clearColor());
    return cell;
}

void ProfileCardHomeViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // For albums and children the index is already within its list. For posts sectionAt gives only
    // the kind, so the row is checked separately below.
    auto at = sectionAt(indexPath.section);
    auto navigation = navigationController();
    switch (at.kind) {
    case SectionKind::TeacherAlbum:
        pushScreen(ScreenRegistry::shared().instantiate("TeacherAlbumListViewController", { { "userId", cardUserId() } }), false);
        return;
    case SectionKind::Child:
        pushChildRecordForChild(m_houseChildDataSource[at.index]->childId, m_profile->userId, self());
        return;
    case SectionKind::TopicPosts: {
        const auto row = static_cast<size_t>(indexPath.row);
        if (indexPath.row < 0 || row >= m_topicPostDataSource.size())
            return;
        pushScreen(ScreenRegistry::shared().instantiate("TopicPostViewController", { { "postId", m_topicPostDataSource[row]->sid } }), false);
        return;
    }
    }
}

void ProfileCardHomeViewController::scrollViewDidScroll(platform::UIScrollView& scrollView)
{
    // viewDidLoad sets the table's delegate before m_headerView is assigned, so a scroll event in
    // between finds no header. A pull beyond the top gives a negative offset, which stretches the
    // background picture.
    if (m_headerView)
        m_headerView->setOffsetY(scrollView.contentOffset().y);
}

void ProfileCardHomeViewController::pushScreen(const std::shared_ptr<UIViewController>& screen, bool hideBottomBar)
{
    auto navigation = navigationController();
    // Callers pass on what a factory returned without testing it; a missing screen or navigation
    // controller makes the push do nothing.
    if (!screen || !navigation)
        return;
    // False leaves the screen's own setting as it is; it does not force the bottom bar to show.
    if (hideBottomBar)
        screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

void ProfileCardHomeViewController::fanceAndFocusAction(int64_t tag)
{
    // Follows and fans share one screen and one tracking event; only the selected index differs,
    // tag 1 giving 0 and tag 2 giving 1. Tag 3 opens a web page, and other tags are ignored.
    if (tag == 1 || tag == 2) {
        MyHelper::addZadTrackCustomEvent("other_header_fansandattention", std::nullopt);
        auto focus = platform::UIStoryboard::storyboardWithName("Friend").instantiateViewControllerWithIdentifier("FocusFriend");
        if (!focus)
            return;
        // The profile travels as JSON, the same form in which setValue on this card accepts a
        // "profile".
        focus->setValue("profile", keyValues(*m_profile));
        focus->setValue("selectedIndex", tag == 1 ? 0 : 1);
        pushScreen(focus, true);
    } else if (tag == 3) {
        MyHelper::addZadTrackCustomEvent("other_header_experience", std::nullopt);
        pushScreen(MyWebViewController::initWithURL(MyHelper::webBaseUrl() + "/xieyi/level.html"), false);
    }
}

void ProfileCardHomeViewController::showAvatar()
{
    // Only the picture from the server's reply is used, not one handed in by the caller.
    const std::string picture = m_userHouseP && m_userHouseP->userProfile ? m_userHouseP->userProfile->picture : "";
    auto photo = std::make_shared<DrixPhoto>();
    photo->url = MyHelper::createImageUrl(picture, 0).value_or("");
    // This image view is not added to any parent; it exists to give the photo a source picture,
    // with the placeholder standing in while the address loads.
    auto source = UIView::make<UIImageView>();
    UIImageViewExpandWebCache::setImageWithURLStr(source, photo->url, appImageNamed(ProfileHeaderView::kAvatarPlaceholder));
    photo->setSrcImageView(source);
    auto browser = DrixPhotoBrowser::create();
    browser->setPhotos({ photo });
    browser->setCurrentPhotoIndex(0);
    browser->show();
}

void ProfileCardHomeViewController::openChat()
{
    MyHelper::addZadTrackCustomEvent("other_header_pirvatechat_message", std::nullopt);
    auto chat = platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("Chat");
    if (!chat)
        return;
    // The receiver is set before the push, so the chat screen knows it by the time it appears.
    chat->setValue("receiverType", 3);
    chat->setValue("receiverId", cardUserId());
    pushScreen(chat, false);
}

void ProfileCardHomeViewController::openWebLink(const std::string& link)
{
    // The text comes from a post, so it has to pass as a web address first; anything else is
    // logged without the link itself and nothing opens.
    auto address = webLinkAddress(link);
    if (!address) {
        platform::NSLog("profile card: not opening a link that is not a web address");
        return;
    }
    pushScreen(MyWebViewController::initWithAddress(*address), false);
}

void ProfileCardHomeViewController::lookMoreButtonClick()
{
    // A fresh profile that carries only the id, so the next screen gets no name or picture from
    // here.
    UserProfile owner;
    owner.userId = cardUserId();
    pushScreen(ScreenRegistry::shared().instantiate("PubulishMeViewController", { { "profile", keyValues(owner) } }), true);
}

void ProfileCardHomeViewController::addFocusActionHaveFocus(bool followed)
{
    const int64_t userId = cardUserId();
    std::weak_ptr<ProfileCardHomeViewController> weak = self();
    auto& manager = CloudManager::sharedInstance();
    // The flag is the state before the tap: true sends the request to unfollow, false the one to
    // follow. The button is not switched in advance; it changes only when the server confirms, so
    // a failed request leaves it as it was.
    if (followed) {
        manager.asyncPostRemoveFocusByattentionUserId(userId, [weak](bool success, CMErrorPtr) {
            auto card = weak.lock();
            if (!card || !success)
                return;
            HudHelper::showSuccess(kUnfollowedText, profileKeyWindowView(), 2);
            // Also updates the flag that the header sends with the next tap, so that tap asks for
            // the opposite action.
            card->m_headerView->refreshFocusAndMsgViewWithHaveBeenFocus(false);
        });
        return;
    }
    manager.asyncPutAddFocusByattentionUserId(userId, [weak](bool success, CMErrorPtr) {
        auto card = weak.lock();
        if (!card || !success)
            return;
        // Tracked only after the server has accepted, so failed attempts are not counted as
        // follows.
        MyHelper::addZadTrackCustomEvent("other_header_addattention", std::nullopt);
        HudHelper::showSuccess(kFollowedText, profileKeyWindowView(), 1);
        card->m_headerView->refreshFocusAndMsgViewWithHaveBeenFocus(true);
    });
}

}
