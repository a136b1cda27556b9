/*
 * Lists topic circles as chips in two sections, joined and not joined, and either lets the person
 * rearrange them or, with onlyShowJoinTopic, choose one joined circle to publish to. A load fills
 * m_joinedArray and m_unJoinedArray, sectionList hands them to the grid, and a tap or a delete
 * moves the shared circle objects between them, followed by reloadData(). submitTopicCircles sends
 * the arrangement, and its answer goes out as notifications and to updateCloumnHandler. m_isEdit
 * drives the header's button and the chips' delete buttons; a chosen circle is kept with its index
 * until publishTopicAction.
 */
#include "app/common/compose/edit_discover_cloumn_view_controller.h"

#include "app/common/app_image.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "restapi/gen/models_topics.h"
#include "restapi/gen/topic_posts_resources.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

namespace {

constexpr const char* kCellIdentifier = "collectionViewCellID";
constexpr const char* kHeaderIdentifier = "collectionViewHeaderID";
// submitTopicCircles posts under this name. Names are matched as exact strings, so a change of
// spelling here alone would cut its observers off.
constexpr const char* kAddTopicCircleMenuNotification = "AddTopicCiccleMenu";

double chooserWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }
// Four chips share a row, with 45 points left over for insets and gaps: on a screen 375 wide a
// chip is (375 - 45) / 4 = 82.5.
double chipWidth() { return (chooserWidth() - 45) / 4; }
UIColor accent() { return kAccentColor; }
UIColor chipText() { return UIColor::blackColor().colorWithAlphaComponent(0.8); }

}

// --- Chip ---------------------------------------------------------------------

EditDiscoverCloumnCell::EditDiscoverCloumnCell()
{
    const double width = chipWidth();
    m_bgView = std::make_shared<platform::UIView>(CGRect { 0, 0, width, 30 });
    m_bgView->setBackgroundColor(UIColor { 0.973, 0.973, 0.973, 1 });
    m_bgView->layer().borderWidth = 1;
    m_bgView->layer().borderColor = UIColor { 0.937, 0.937, 0.937, 1 };
    m_bgView->layer().cornerRadius = 5;
    addSubview(m_bgView);
    m_cityName = std::make_shared<platform::UILabel>(CGRect { 4, 0, width - 8, 30 });
    m_cityName->setTextAlignment(platform::NSTextAlignment::Center);
    m_cityName->setFont(platform::UIFont::systemFontOfSize(13));
    m_cityName->setTextColor(chipText());
    m_bgView->addSubview(m_cityName);
    m_deleteBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    // The button runs 5 points past the chip's top and right edges: it starts at y = -5 and ends
    // at width - 15 + 20 = width + 5.
    m_deleteBtn->setFrame(CGRect { width - 15, -5, 20, 20 });
    m_deleteBtn->setImage(appImageNamed("topic_icon_delete_black"), platform::UIControlStateNormal);
    m_deleteBtn->setAccessibilityIdentifier("deleteCircle");
    m_deleteBtn->setHidden(true);
    // No shared_ptr owns the cell yet while its constructor runs, so the closure takes the plain
    // pointer; the cell holds the button.
    m_deleteBtn->addTarget([this](platform::UIControl&) { deleteBtnAction(); }, platform::UIControlEventTouchUpInside);
    addSubview(m_deleteBtn);
}

void EditDiscoverCloumnCell::deleteBtnAction()
{
    if (delectDiscoverCloumnBolck && m_topicCircleMenu)
        delectDiscoverCloumnBolck(m_topicCircleMenu);
}

void EditDiscoverCloumnCell::setTopicCircleMenu(const std::shared_ptr<TopicCircleMenu>& menu)
{
    // A null menu is stored too, so deleteBtnAction then does nothing, but the chip keeps the look
    // of the circle before it.
    m_topicCircleMenu = menu;
    if (!menu)
        return;
    m_cityName->setText(menu->name);
    m_cityName->setTextColor(menu->editeable ? chipText() : accent());
    m_deleteBtn->setHidden(!menu->isEdit);
}

// Goes after setTopicCircleMenu, whose colour it overrides: in choose mode the accent marks the
// selected circle instead. With false it leaves the colour as it is.
void EditDiscoverCloumnCell::setIsOnlyMineShow(bool onlyMine)
{
    if (onlyMine && m_topicCircleMenu)
        m_cityName->setTextColor(m_topicCircleMenu->isSelected ? accent() : chipText());
}

// --- Header ---------------------------------------------------------------------

TrainCollectionCityHeader::TrainCollectionCityHeader()
{
    setBackgroundColor(UIColor::whiteColor());
    m_label = std::make_shared<platform::UILabel>(CGRect { 12, 15, 240, 20 });
    m_label->setFont(platform::UIFont::systemFontOfSize(16));
    m_label->setTextColor(chipText());
    addSubview(m_label);
    auto line = std::make_shared<platform::UIView>(CGRect { 0, 44, chooserWidth(), 1 });
    line->setBackgroundColor(UIColor::rgb(223, 223, 223));
    addSubview(line);
    m_editBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_editBtn->setFrame(CGRect { chooserWidth() - 60, 12, 50, 25 });
    m_editBtn->setTitleFont(platform::UIFont::systemFontOfSize(13));
    m_editBtn->setTitle(std::string("编辑"), platform::UIControlStateNormal);
    m_editBtn->setTitleColor(accent(), platform::UIControlStateNormal);
    m_editBtn->setTitleColor(UIColor { 0.672, 0.282, 0.184, 1 }, platform::UIControlStateSelected);
    m_editBtn->setBackgroundColor(UIColor::whiteColor());
    m_editBtn->layer().borderWidth = 1;
    m_editBtn->layer().borderColor = accent();
    m_editBtn->layer().cornerRadius = 5;
    m_editBtn->setAccessibilityIdentifier("editCircles");
    m_editBtn->setHidden(true);
    m_editBtn->addTarget([this](platform::UIControl&) { editBtnClick(); }, platform::UIControlEventTouchUpInside);
    addSubview(m_editBtn);
}

void TrainCollectionCityHeader::setText(const std::string& text)
{
    // kChooseText acts as a key here: the label gets the full question in its place, while other
    // texts are shown as given.
    m_label->setText(text == kChooseText ? "您要将话题发布到下方哪个圈子?" : text);
}

void TrainCollectionCityHeader::setEditBtnHidden(bool hidden) { m_editBtn->setHidden(hidden); }

void TrainCollectionCityHeader::setEditBtnTitle(bool state)
{
    // The state is what the next tap will ask for, not the current mode. True reads 编辑 and a tap
    // then starts editing; false reads 完成 and a tap ends it.
    m_editBtnState = state;
    m_editBtn->setTitle(std::string(state ? "编辑" : "完成"), platform::UIControlStateNormal);
}

void TrainCollectionCityHeader::editBtnClick()
{
    // The title is not changed here. The screen takes the state and reloads the grid, and the
    // header gets its new title as it is configured again.
    if (editButtonCurrentStateBolck)
        editButtonCurrentStateBolck(m_editBtnState);
}

// --- Screen -----------------------------------------------------------------------

void EditDiscoverCloumnViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_isEdit = false;
    setTitle(std::string(onlyShowJoinTopic ? "选择圈子" : "话题圈"));
    view()->setBackgroundColor(UIColor::whiteColor());
    // The grid must exist before the load starts, because promotResulteWithArr reloads it when the
    // answer comes. onlyShowJoinTopic has to be set before the view loads: title, query and the 完成
    // button are settled here.
    configCollectionView();
    configJoinedArray();
    if (!onlyShowJoinTopic)
        return;
    std::weak_ptr<EditDiscoverCloumnViewController> weak = std::static_pointer_cast<EditDiscoverCloumnViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("完成", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->publishTopicAction();
    }));
}

void EditDiscoverCloumnViewController::configCollectionView()
{
    auto bounds = platform::UIScreen::mainScreen().bounds();
    auto layout = std::make_shared<platform::UICollectionViewFlowLayout>();
    m_collectionView = std::make_shared<platform::UICollectionView>(CGRect { 0, 0, bounds.size.width, bounds.size.height }, layout);
    // Made at the screen's size, it follows the view as the stack lays it
    // out below the bar, so its foot stays on the screen's.
    m_collectionView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    m_collectionView->setBackgroundColor(UIColor::whiteColor());
    m_collectionView->registerClass<EditDiscoverCloumnCell>(kCellIdentifier);
    m_collectionView->registerClassForSupplementaryViewOfKind([] { return std::make_shared<TrainCollectionCityHeader>(); },
                                                              platform::UICollectionElementKindSectionHeader, kHeaderIdentifier);
    auto self = std::static_pointer_cast<EditDiscoverCloumnViewController>(shared_from_this());
    m_collectionView->setDataSource(std::static_pointer_cast<platform::UICollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::static_pointer_cast<platform::UICollectionViewDelegateFlowLayout>(self));
    view()->addSubview(m_collectionView);
}

std::shared_ptr<TopicCircleMenu> EditDiscoverCloumnViewController::getCircleMenuWithGenMenu(const GenTopicMenuDTO& menu)
{
    // isSelected and isEdit are not taken from the answer and keep their defaults, so the fresh
    // objects of a load carry no choice of their own.
    auto circle = std::make_shared<TopicCircleMenu>();
    circle->topicMenuId = menu.sid;
    circle->name = menu.name;
    circle->joined = menu.joined;
    circle->editeable = menu.editable;
    circle->showType = menu.showType;
    circle->website = menu.website;
    return circle;
}

void EditDiscoverCloumnViewController::configJoinedArray()
{
    std::weak_ptr<EditDiscoverCloumnViewController> weak = std::static_pointer_cast<EditDiscoverCloumnViewController>(shared_from_this());
    // Each load takes a new number, and an answer is used just when its number is still the
    // latest. If load 2 starts before load 1 has answered, the late answer of 1 is dropped and
    // cannot overwrite the newer list.
    const unsigned load = ++m_loadNumber;
    auto loaded = [weak, load](bool, std::optional<std::vector<std::shared_ptr<GenTopicMenuDTO>>> menus) {
        auto screen = weak.lock();
        // A failed load leaves the grid empty, without the empty-state text.
        if (!screen || load != screen->m_loadNumber || !menus)
            return;
        screen->promotResulteWithArr(*menus);
    };
    if (onlyShowJoinTopic)
        TopicPostResource::getTopicMenuJoinedloadingView(view(), loaded);
    else
        TopicPostResource::getAllTopicMenuDTOsloadingView(view(), loaded);
}

void EditDiscoverCloumnViewController::promotResulteWithArr(const std::vector<std::shared_ptr<GenTopicMenuDTO>>& menus)
{
    m_cloumnArray.clear();
    m_joinedArray.clear();
    m_unJoinedArray.clear();
    for (const auto& menu : menus) {
        if (!menu)
            continue;
        auto circle = getCircleMenuWithGenMenu(*menu);
        m_cloumnArray.push_back(circle);
        // Choose mode lists only the joined ones (what it asked for).
        if (circle->joined)
            m_joinedArray.push_back(circle);
        else if (!onlyShowJoinTopic)
            m_unJoinedArray.push_back(circle);
    }
    // A chosen circle that is gone from the list is chosen no more.
    if (m_selectTopicGroup) {
        // The load made new objects, so the old choice is found again by its id, not by pointer.
        // The search reads m_selectTopicGroup and has to finish before that is reset. If circle 9
        // was chosen at index 0 and now comes second, the index becomes 1.
        auto kept = std::find_if(m_joinedArray.begin(), m_joinedArray.end(),
            [this](const auto& circle) { return circle->topicMenuId == m_selectTopicGroup->topicMenuId; });
        m_selectTopicGroup = nullptr;
        m_selectGroupIndex = -1;
        if (kept != m_joinedArray.end()) {
            (*kept)->isSelected = true;
            m_selectTopicGroup = *kept;
            m_selectGroupIndex = static_cast<int32_t>(kept - m_joinedArray.begin());
        }
    }
    m_collectionView->reloadData();
    if (onlyShowJoinTopic && m_joinedArray.empty())
        view()->addSubview(noJoiedLabel());
    else if (m_noJoiedLabel)
        m_noJoiedLabel->removeFromSuperview();
}

const std::shared_ptr<platform::UILabel>& EditDiscoverCloumnViewController::noJoiedLabel()
{
    if (!m_noJoiedLabel) {
        m_noJoiedLabel = std::make_shared<platform::UILabel>(CGRect { 10, 40, chooserWidth() - 20, 40 });
        m_noJoiedLabel->setText(kNoJoinedText);
        m_noJoiedLabel->setFont(platform::UIFont::systemFontOfSize(14));
        m_noJoiedLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
        m_noJoiedLabel->setNumberOfLines(2);
        m_noJoiedLabel->setTextAlignment(platform::NSTextAlignment::Center);
    }
    return m_noJoiedLabel;
}

const std::vector<std::shared_ptr<TopicCircleMenu>>& EditDiscoverCloumnViewController::sectionList(int64_t section) const
{
    // The return is a reference, so the empty case needs a list that outlives the call. The count,
    // the taps, the insets and the headers go through this method, which is how choose mode gets
    // an empty section 1.
    static const std::vector<std::shared_ptr<TopicCircleMenu>> none;
    if (section == 0)
        return m_joinedArray;
    return section == 1 && !onlyShowJoinTopic ? m_unJoinedArray : none;
}

int64_t EditDiscoverCloumnViewController::collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t section)
{
    return static_cast<int64_t>(sectionList(section).size());
}

std::shared_ptr<platform::UICollectionViewCell> EditDiscoverCloumnViewController::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView& collection, const platform::NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<EditDiscoverCloumnCell>(collection.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    const auto& list = sectionList(indexPath.section);
    // The list may have changed since the grid counted it; a row outside it gives back the cell
    // without setting a circle.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(list.size()))
        return cell;
    const auto& circle = list[static_cast<size_t>(indexPath.row)];
    cell->setTopicCircleMenu(circle);
    cell->setIsOnlyMineShow(onlyShowJoinTopic);
    cell->setAccessibilityIdentifier("circle-" + circle->name);
    std::weak_ptr<EditDiscoverCloumnViewController> weak = std::static_pointer_cast<EditDiscoverCloumnViewController>(shared_from_this());
    cell->delectDiscoverCloumnBolck = [weak](const std::shared_ptr<TopicCircleMenu>& tapped) {
        if (auto screen = weak.lock())
            screen->deleteCircle(tapped);
    };
    return cell;
}

std::shared_ptr<platform::UICollectionReusableView> EditDiscoverCloumnViewController::collectionViewViewForSupplementaryElementOfKind(
    platform::UICollectionView& collection, const std::string& kind, const platform::NSIndexPath& indexPath)
{
    auto header = std::dynamic_pointer_cast<TrainCollectionCityHeader>(
        collection.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath));
    if (!header)
        return header;
    // A reused header may still carry the callback of the joined section; without this reset the
    // header of section 1 would keep it.
    header->editButtonCurrentStateBolck = nullptr;
    if (indexPath.section == 1) {
        header->setText("全部话题圈");
        header->setEditBtnHidden(true);
        return header;
    }
    header->setText(onlyShowJoinTopic ? TrainCollectionCityHeader::kChooseText : "我的话题圈");
    header->setEditBtnHidden(onlyShowJoinTopic);
    header->setEditBtnTitle(!m_isEdit);
    std::weak_ptr<EditDiscoverCloumnViewController> weak = std::static_pointer_cast<EditDiscoverCloumnViewController>(shared_from_this());
    header->editButtonCurrentStateBolck = [weak](bool state) {
        if (auto screen = weak.lock())
            screen->editStateChanged(state);
    };
    return header;
}

void EditDiscoverCloumnViewController::collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath& indexPath)
{
    selectItemAtIndexPath(indexPath);
}

namespace {

// Circles shown as a page of their own or with every post's circle name
// stay in "我的话题圈".
bool circleStaysJoined(const TopicCircleMenu& circle) { return circle.showType == 1 || circle.showType == 3; }

}

void EditDiscoverCloumnViewController::selectItemAtIndexPath(const platform::NSIndexPath& indexPath)
{
    const auto& list = sectionList(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(list.size()))
        return;
    if (onlyShowJoinTopic) {
        selectItemAtIndex(indexPath.row);
        return;
    }
    // A copy of the pointer, not a reference into the list: the erase below would leave a
    // reference pointing at another circle or past the end.
    const auto circle = list[static_cast<size_t>(indexPath.row)];
    if (indexPath.section == 1) {
        m_unJoinedArray.erase(m_unJoinedArray.begin() + indexPath.row);
        circle->joined = true;
        // Joined while editing, a circle gets its delete button at once, unless it is one that
        // must stay.
        circle->isEdit = m_isEdit && !circleStaysJoined(*circle);
        m_joinedArray.push_back(circle);
        m_collectionView->reloadData();
        // While editing, the move waits for 完成, whose editStateChanged(false) sends the whole
        // arrangement; otherwise it is saved now.
        if (!m_isEdit)
            submitTopicCircles();
        return;
    }
    // A joined chip reacts to a tap just in edit mode, and circles with showType 1 or 3 do not
    // leave even then.
    if (!m_isEdit || circleStaysJoined(*circle))
        return;
    m_joinedArray.erase(m_joinedArray.begin() + indexPath.row);
    circle->isEdit = false;
    circle->joined = false;
    m_unJoinedArray.push_back(circle);
    m_collectionView->reloadData();
}

void EditDiscoverCloumnViewController::editStateChanged(bool state)
{
    m_isEdit = state;
    // Circles that stay are skipped, so editing gives their chips no delete button. On leaving
    // edit mode the marks are cleared before the save, so the body sent below has isEdit false for
    // the circles changed here.
    for (const auto& circle : m_joinedArray)
        if (!circleStaysJoined(*circle))
            circle->isEdit = m_isEdit;
    m_collectionView->reloadData();
    if (!state)
        submitTopicCircles();
}

void EditDiscoverCloumnViewController::deleteCircle(const std::shared_ptr<TopicCircleMenu>& circle)
{
    if (!m_isEdit || !circle)
        return;
    // Matched by pointer: after a new load the lists hold new objects, and a delete from an old
    // chip finds nothing and ends here.
    auto found = std::find(m_joinedArray.begin(), m_joinedArray.end(), circle);
    if (found == m_joinedArray.end())
        return;
    m_joinedArray.erase(found);
    circle->isEdit = false;
    circle->joined = false;
    m_unJoinedArray.push_back(circle);
    m_collectionView->reloadData();
    // Unlike a tap on the chip, the delete button saves at once and leaves edit mode on, so 完成
    // later sends the arrangement again.
    submitTopicCircles();
}

nlohmann::json EditDiscoverCloumnViewController::circleKeyValues(const TopicCircleMenu& circle)
{
    // These keys are the format of the body sent; editeable is spelled as the field is, and id
    // carries topicMenuId.
    return { { "id", circle.topicMenuId }, { "name", circle.name }, { "joined", circle.joined }, { "editeable", circle.editeable },
        { "showType", circle.showType }, { "website", circle.website }, { "isSelected", circle.isSelected }, { "isEdit", circle.isEdit } };
}

void EditDiscoverCloumnViewController::submitTopicCircles()
{
    // The joined circles come first, then the others, each group in the order it has on screen.
    auto body = nlohmann::json::array();
    for (const auto* list : { &m_joinedArray, &m_unJoinedArray })
        for (const auto& circle : *list)
            body.push_back(circleKeyValues(*circle));
    std::weak_ptr<EditDiscoverCloumnViewController> weak = std::static_pointer_cast<EditDiscoverCloumnViewController>(shared_from_this());
    // A failed save says nothing and keeps the arrangement on screen.
    TopicPostResource::saveTopicMenuDTOsWithMenus(body, view(),
        [weak](bool success, std::optional<std::vector<std::shared_ptr<GenTopicMenuDTO>>> saved) {
            auto screen = weak.lock();
            if (!screen || !success || !saved)
                return;
            // Built from the server's answer, not from the screen's lists, which stay as they are.
            // A notification goes out for each joined circle in the answer, also for those joined
            // before; its values are strings, so id 12 travels as "12".
            std::vector<std::shared_ptr<TopicCircleMenu>> circles;
            for (const auto& menu : *saved)
                if (menu)
                    circles.push_back(getCircleMenuWithGenMenu(*menu));
            // The Discover pages learn of circles joined here as of one
            // joined in a column (a page it has already stays one page).
            for (const auto& circle : circles)
                if (circle->joined)
                    platform::NotificationCenter::defaultCenter().postNotificationName(kAddTopicCircleMenuNotification, {},
                        { { "topicMenuId", std::to_string(circle->topicMenuId) }, { "name", circle->name },
                            { "showType", std::to_string(circle->showType) }, { "joined", "YES" } });
            if (screen->updateCloumnHandler)
                screen->updateCloumnHandler(true, circles);
        });
}

void EditDiscoverCloumnViewController::selectItemAtIndex(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(m_joinedArray.size()))
        return;
    const auto tapped = m_joinedArray[static_cast<size_t>(index)];
    for (size_t i = 0; i < m_joinedArray.size(); ++i) {
        // Compared by id, so circles sharing an id are marked together and the last one's index is
        // kept: with ids 7, 9, 7 a tap on the first gives index 2. The tapped circle matches
        // itself, so the index is valid after the loop.
        const bool chosen = m_joinedArray[i]->topicMenuId == tapped->topicMenuId;
        m_joinedArray[i]->isSelected = chosen;
        if (chosen)
            m_selectGroupIndex = static_cast<int32_t>(i);
    }
    m_selectTopicGroup = m_joinedArray[static_cast<size_t>(m_selectGroupIndex)];
    m_collectionView->reloadData();
}

void EditDiscoverCloumnViewController::publishTopicAction()
{
    if (!m_selectTopicGroup) {
        HudHelper::showMessage("请选择您要发布的圈子", nullptr);
        return;
    }
    // The index counts within m_joinedArray, the list shown in choose mode. Closing the screen is
    // left to the callback.
    if (selectDiscoverCloumnBolck)
        selectDiscoverCloumnBolck(m_selectTopicGroup, m_selectGroupIndex);
}

CGSize EditDiscoverCloumnViewController::collectionViewLayoutSizeForItemAtIndexPath(platform::UICollectionView&,
                                                                                    platform::UICollectionViewFlowLayout&,
                                                                                    const platform::NSIndexPath&)
{
    return { chipWidth(), 30 };
}

platform::UIEdgeInsets EditDiscoverCloumnViewController::collectionViewLayoutInsetForSectionAtIndex(platform::UICollectionView&,
                                                                                                   platform::UICollectionViewFlowLayout&,
                                                                                                   int64_t section)
{
    // An empty section gets neither inset nor header, so it takes no room; outside choose mode
    // this hides 全部话题圈 once every circle is joined.
    if (sectionList(section).empty())
        return { 0, 0, 0, 0 };
    return { 10, 5, 10, 5 };
}

CGSize EditDiscoverCloumnViewController::collectionViewLayoutReferenceSizeForHeaderInSection(platform::UICollectionView&,
                                                                                           platform::UICollectionViewFlowLayout&,
                                                                                           int64_t section)
{
    if (sectionList(section).empty())
        return { 0, 0 };
    // 45 is where the header's dividing line ends, which lies at y = 44 and is 1 high.
    return { chooserWidth(), 45 };
}

}
