#include "app/common/compose/edit_discover_cloumn_view_controller.h"

#include "kit/hud_helper.h"

#include "restapi/gen/models_topics.h"
#include "restapi/gen/topic_posts_resources.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

namespace sprout {

using platform::CGRect;
using platform::CGSize;
using platform::UIColor;

namespace {

constexpr const char* kCellIdentifier = "collectionViewCellID";
constexpr const char* kHeaderIdentifier = "collectionViewHeaderID";

double chooserWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }
double chipWidth() { return (chooserWidth() - 45) / 4; }
UIColor accent() { return UIColor::rgb(248, 102, 66); }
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
}

void EditDiscoverCloumnCell::setTopicCircleMenu(const std::shared_ptr<TopicCircleMenu>& menu)
{
    m_topicCircleMenu = menu;
    if (!menu)
        return;
    m_cityName->setText(menu->name);
    m_cityName->setTextColor(menu->editeable ? chipText() : accent());
}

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
}

void TrainCollectionCityHeader::setText(const std::string& text)
{
    m_label->setText(text == kChooseText ? "您要将话题发布到下方哪个圈子?" : text);
}

// --- Screen -----------------------------------------------------------------------

void EditDiscoverCloumnViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("选择圈子"));
    view()->setBackgroundColor(UIColor::whiteColor());
    configCollectionView();
    configJoinedArray();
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
    const unsigned load = ++m_loadNumber;
    TopicPostResource::getTopicMenuJoinedloadingView(view(), [weak, load](bool, std::optional<std::vector<std::shared_ptr<GenTopicMenuDTO>>> menus) {
        auto screen = weak.lock();
        // A failed load leaves the grid empty, without the empty-state text.
        if (!screen || load != screen->m_loadNumber || !menus)
            return;
        screen->promotResulteWithArr(*menus);
    });
}

void EditDiscoverCloumnViewController::promotResulteWithArr(const std::vector<std::shared_ptr<GenTopicMenuDTO>>& menus)
{
    m_cloumnArray.clear();
    m_joinedArray.clear();
    for (const auto& menu : menus) {
        if (!menu)
            continue;
        auto circle = getCircleMenuWithGenMenu(*menu);
        m_cloumnArray.push_back(circle);
        if (circle->joined)
            m_joinedArray.push_back(circle);
    }
    m_collectionView->reloadData();
    if (onlyShowJoinTopic && m_joinedArray.empty())
        view()->addSubview(noJoiedLabel());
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

int64_t EditDiscoverCloumnViewController::collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t section)
{
    return section == 0 ? static_cast<int64_t>(m_joinedArray.size()) : 0;
}

std::shared_ptr<platform::UICollectionViewCell> EditDiscoverCloumnViewController::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView& collection, const platform::NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<EditDiscoverCloumnCell>(collection.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_joinedArray.size()))
        return cell;
    const auto& circle = m_joinedArray[static_cast<size_t>(indexPath.row)];
    cell->setTopicCircleMenu(circle);
    cell->setIsOnlyMineShow(onlyShowJoinTopic);
    cell->setAccessibilityIdentifier("circle-" + circle->name);
    return cell;
}

std::shared_ptr<platform::UICollectionReusableView> EditDiscoverCloumnViewController::collectionViewViewForSupplementaryElementOfKind(
    platform::UICollectionView& collection, const std::string& kind, const platform::NSIndexPath& indexPath)
{
    auto header = std::dynamic_pointer_cast<TrainCollectionCityHeader>(
        collection.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath));
    if (header)
        header->setText(TrainCollectionCityHeader::kChooseText);
    return header;
}

void EditDiscoverCloumnViewController::collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath& indexPath)
{
    if (indexPath.section == 0)
        selectItemAtIndex(indexPath.row);
}

void EditDiscoverCloumnViewController::selectItemAtIndex(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(m_joinedArray.size()))
        return;
    const auto tapped = m_joinedArray[static_cast<size_t>(index)];
    for (size_t i = 0; i < m_joinedArray.size(); ++i) {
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
    if (section != 0 || m_joinedArray.empty())
        return { 0, 0, 0, 0 };
    return { 10, 5, 10, 5 };
}

CGSize EditDiscoverCloumnViewController::collectionViewLayoutReferenceSizeForHeaderInSection(platform::UICollectionView&,
                                                                                           platform::UICollectionViewFlowLayout&,
                                                                                           int64_t section)
{
    if (section != 0 || m_joinedArray.empty())
        return { 0, 0 };
    return { chooserWidth(), 45 };
}

}
