/*
 * Fetches a ranked list of children and shows it as a wall of tiles whose size shrinks with the
 * place. The fetch callback hands the reply to a background queue, where sectionsOf numbers and
 * groups it, and the main queue then stores the groups and reloads the collection. The layout and
 * data source callbacks read that stored grouping, and the section index picks tile size, crown
 * and image rule. The layout spacing, itemSizeForSection and the cell's own picture sizes depend
 * on the same numbers and have to change together.
 */
#include "app/features/show_feed/rank_list_collection_view_controller.h"

#include "app/common/app_image.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "restapi/resources.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/collection_view_layout.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

namespace sprout {

namespace {

// The tile widths in itemSizeForSection are worked out against these insets and gaps. On a
// 320-point screen the insets leave 310: two tiles of 152 plus a gap of 5 take 309, and three of
// 100 plus two gaps take exactly 310. A larger inset or gap would push the last tile of a row onto
// the next one.
std::shared_ptr<UICollectionViewFlowLayout> rankLayout()
{
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setSectionInset(UIEdgeInsets { 5, 5, 2, 5 });
    layout->setMinimumInteritemSpacing(5);
    layout->setMinimumLineSpacing(5);
    return layout;
}

}

// Assigns just the base part of the new object, so its rank stays 0 until sectionsOf sets it. The
// copy leaves the reply's own entry unchanged.
std::shared_ptr<ExpChildShowRank> ExpChildShowRank::getShowRankWithRank(const GenChildShowRank& rank)
{
    auto made = std::make_shared<ExpChildShowRank>();
    static_cast<GenChildShowRank&>(*made) = rank;
    return made;
}

// MARK: - RankListCollectionViewCell

RankListCollectionViewCell::RankListCollectionViewCell()
{
    m_mainImageView = UIView::make<UIImageView>();
    m_mainImageView->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_mainImageView->setClipsToBounds(true);
    m_crownView = UIView::make<UIImageView>();
    m_crownView->setImage(appImageNamed("crown"));
    m_infoLabel = UIView::make<UILabel>();
    m_infoLabel->setFont(UIFont::boldSystemFontOfSize(11));
    m_infoLabel->setTextColor(UIColor::whiteColor());
    m_rankLabel = UIView::make<UILabel>();
    m_rankLabel->setFont(UIFont::systemFontOfSize(10));
    m_rankLabel->setTextColor(kDarkTextColor);
    m_rankLabel->setBackgroundColor(UIColor { 1, 1, 1, 0.8 });
    m_rankLabel->setTextAlignment(NSTextAlignment::Center);
    // Half of the 15-point side that configureModel gives this label, which makes the badge a
    // circle.
    m_rankLabel->layer().cornerRadius = 7.5;
    m_rankLabel->setClipsToBounds(true);
    m_sevenDayView = UIView::make<UIImageView>();
    m_sevenDayView->setImage(appImageNamed("hot"));
    m_sevenDayLabel = UIView::make<UILabel>();
    m_sevenDayLabel->setFont(UIFont::systemFontOfSize(10));
    m_sevenDayLabel->setTextColor(UIColor::whiteColor());
    m_sevenDayLabel->setTextAlignment(NSTextAlignment::Center);
    // Later subviews are drawn above earlier ones, so the picture has to be added first or it
    // would cover the crown, labels and badge.
    for (const auto& view : std::vector<std::shared_ptr<UIView>> { m_mainImageView, m_crownView, m_infoLabel, m_rankLabel, m_sevenDayView, m_sevenDayLabel })
        contentView()->addSubview(view);
}

// Fills and lays out the tile in one pass. The rule goes into the image URL and also selects the
// picture's frame, from which the positions of the labels, the badge and the "hot" image are
// derived.
void RankListCollectionViewCell::configureModel(const std::shared_ptr<ExpChildShowRank>& model, bool displayCrown, int32_t rule)
{
    if (!model)
        return;
    // The screen width, not the cell's bounds, is the base here because the controller passes the
    // same width to itemSizeForSection.
    const double width = UIScreen::mainScreen().bounds().width();
    // Set in both directions because a reused cell may come from a section with the other crown
    // setting.
    m_crownView->setHidden(!displayCrown);
    m_isFirst = model->rank == 1;
    UIImageViewExpandWebCache::setImageWithURLStr(m_mainImageView, MyHelper::createImageUrl(model->childPicture, rule).value_or(""),
        appImageNamed("child_header_default"));
    m_infoLabel->setText(model->childName + " " + DateHelper::formaterAge(static_cast<double>(model->childBirthday), 0));
    m_rankLabel->setText(std::to_string(model->rank));
    m_sevenDayLabel->setText(std::to_string(model->sevenDayTotal));
    // A hidden crown keeps its old frame, which does no harm since the frame is set again whenever
    // the crown is shown.
    if (displayCrown) {
        const double side = m_isFirst ? 30 : 25;
        m_crownView->setFrame(CGRect(5, 5, side, side));
    }
    // These sizes repeat itemSizeForSection, with rule 1 for section 0, rule 2 for section 1 and
    // other rules for the later one. At width 320 they are 310 by 180, 152 by 100 and 100 by 100.
    // If the two places differ, the picture no longer fills its cell.
    CGRect picture;
    if (rule == 1)
        picture = CGRect(0, 0, width - 10, width * 180 / 320);
    else if (rule == 2)
        picture = CGRect(0, 0, width / 2 - 8, width * 100 / 320);
    else
        picture = CGRect(0, 0, (width - 20) / 3, (width - 20) / 3);
    m_mainImageView->setFrame(picture);
    const double w = picture.width();
    const double h = picture.height();
    const double infoHeight = MyHelper::textFrameWithString(m_infoLabel->text(), static_cast<float>(width), 11).height;
    // The name ends at w - 23, which leaves 5 points before the place badge that starts at w - 18.
    m_infoLabel->setFrame(CGRect(5, h - 23, w - 5 - 23, infoHeight + 2));
    m_rankLabel->setFrame(CGRect(w - 18, h - 18, 15, 15));
    const double countWidth = MyHelper::textFrameWithString(m_sevenDayLabel->text(), static_cast<float>(width), 10).width;
    // The count is right-aligned against a 5-point margin, so its left edge moves with the
    // number's width, and the image is placed from that width. For w = 100 and a text width of 12,
    // the label spans 81 to 95 and the image 69 to 79, a gap of 2.
    m_sevenDayLabel->setFrame(CGRect(w - 5 - countWidth - 2, 5, countWidth + 2, 10));
    m_sevenDayView->setFrame(CGRect(w - (m_sevenDayLabel->frame().width() + 2 + 5 + 10), 5, 10, 10));
}

// MARK: - RankListCollectionViewController

RankListCollectionViewController::RankListCollectionViewController()
    : BaseCollectionViewController(rankLayout())
{
}

// Works on its argument alone and touches no controller state, which is what lets loadData run it
// off the main thread.
std::vector<std::vector<std::shared_ptr<ExpChildShowRank>>> RankListCollectionViewController::sectionsOf(
    const std::vector<std::shared_ptr<GenChildShowRank>>& reply)
{
    std::vector<std::shared_ptr<ExpChildShowRank>> first;
    std::vector<std::shared_ptr<ExpChildShowRank>> second;
    std::vector<std::shared_ptr<ExpChildShowRank>> rest;
    int64_t place = 0;
    for (const auto& entry : reply) {
        // The place is counted before the null check, so a null entry still uses up its place: A,
        // null, C gives ranks 1 and 3.
        ++place;
        if (!entry)
            continue;
        auto ranked = ExpChildShowRank::getShowRankWithRank(*entry);
        // Five entries without nulls end up as {1}, {2, 3} and {4, 5}.
        ranked->rank = place;
        (place == 1 ? first : place <= 3 ? second : rest).push_back(ranked);
    }
    std::vector<std::vector<std::shared_ptr<ExpChildShowRank>>> sections;
    // The list holds pointers because elements of an initializer list are const, and moving from
    // them would copy the vectors instead.
    for (auto* section : { &first, &second, &rest }) {
        if (!section->empty())
            sections.push_back(std::move(*section));
    }
    return sections;
}

// The section index alone decides the size. The height of the first two kinds scales with the
// screen: at width 640 a tile of section 0 is 630 by 360.
CGSize RankListCollectionViewController::itemSizeForSection(int64_t section, double width)
{
    if (section == 0)
        return { width - 10, width * 180 / 320 };
    if (section == 1)
        return { width / 2 - 8, width * 100 / 320 };
    return { (width - 20) / 3, (width - 20) / 3 };
}

void RankListCollectionViewController::viewDidLoad()
{
    BaseCollectionViewController::viewDidLoad();
    setPageName(kPageName);
    auto collection = collectionView();
    collection->setBackgroundColor(UIColor::whiteColor());
    // Held weakly so that the block stored in the header does not keep the controller alive.
    // shared_from_this needs a shared owner, so this setup cannot move into the constructor.
    std::weak_ptr<RankListCollectionViewController> weak = std::static_pointer_cast<RankListCollectionViewController>(shared_from_this());
    collection->setRefreshHeader(RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto rank = weak.lock())
            rank->loadData();
    }));
    // Registered before the first load, since dequeuing by this identifier relies on it.
    collection->registerClass<RankListCollectionViewCell>(RankListCollectionViewCell::kReuseIdentifier);
    loadData();
}

// Does not fetch by itself: it starts the header, whose refreshing block from viewDidLoad is what
// calls loadData.
void RankListCollectionViewController::headerRefresh()
{
    MyHelper::addZadTrackCustomEvent("lumoshow_star_refresh", std::nullopt);
    if (auto header = collectionView()->refreshHeader())
        header->beginRefreshing();
}

void RankListCollectionViewController::loadData()
{
    std::weak_ptr<RankListCollectionViewController> weak = std::static_pointer_cast<RankListCollectionViewController>(shared_from_this());
    LuMoShowResource::fetchChildShow_rdloadingView(view(), [weak](bool, std::optional<std::vector<std::shared_ptr<GenChildShowRank>>> reply) {
        auto rank = weak.lock();
        if (!rank)
            return;
        // Ended before the reply is examined, so that the spinner also stops when the fetch
        // brought nothing.
        if (auto header = rank->collectionView()->refreshHeader())
            header->endRefreshing();
        // Without a reply the wall keeps its present content. An empty list is still a reply and
        // clears it.
        if (!reply)
            return;
        dispatchAsyncGlobal([weak, reply = *reply] {
            auto sections = sectionsOf(reply);
            // The sections are replaced and the collection reloaded in the same main-queue block,
            // so the data source callbacks do not see a new grouping before the reload is
            // requested.
            dispatchAsyncMain([weak, sections] {
                if (auto rank = weak.lock()) {
                    rank->m_dataSource = sections;
                    rank->collectionView()->reloadData();
                }
            });
        });
    });
}

// Both bounds are tested while the values are still signed, because a negative index cast to
// size_t would become a huge one. An index path that no longer fits the data gives null.
std::shared_ptr<ExpChildShowRank> RankListCollectionViewController::entryAt(const NSIndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(m_dataSource.size()))
        return nullptr;
    const auto& section = m_dataSource[static_cast<size_t>(indexPath.section)];
    if (indexPath.item() < 0 || indexPath.item() >= static_cast<int64_t>(section.size()))
        return nullptr;
    return section[static_cast<size_t>(indexPath.item())];
}

int64_t RankListCollectionViewController::numberOfSectionsInCollectionView(UICollectionView&)
{
    return static_cast<int64_t>(m_dataSource.size());
}

int64_t RankListCollectionViewController::collectionViewNumberOfItemsInSection(UICollectionView&, int64_t section)
{
    if (section < 0 || section >= static_cast<int64_t>(m_dataSource.size()))
        return 0;
    return static_cast<int64_t>(m_dataSource[static_cast<size_t>(section)].size());
}

std::shared_ptr<UICollectionViewCell> RankListCollectionViewController::collectionViewCellForItemAtIndexPath(UICollectionView& collection,
    const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RankListCollectionViewCell>(
        collection.dequeueReusableCellWithReuseIdentifier(RankListCollectionViewCell::kReuseIdentifier, indexPath));
    if (!cell)
        return nullptr;
    // Must agree with itemSizeForSection: the rule chosen here gives the picture the size that the
    // layout gives the cell.
    const int32_t rule = indexPath.section == 0 ? 1 : indexPath.section == 1 ? 2 : 5;
    cell->configureModel(entryAt(indexPath), indexPath.section < 2, rule);
    return cell;
}

CGSize RankListCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath(UICollectionView&, UICollectionViewFlowLayout&,
    const NSIndexPath& indexPath)
{
    return itemSizeForSection(indexPath.section, UIScreen::mainScreen().bounds().width());
}

CGSize RankListCollectionViewController::collectionViewLayoutReferenceSizeForFooterInSection(UICollectionView&, UICollectionViewFlowLayout&,
    int64_t section)
{
    // Leaves 200 points of empty space below the last section. The size is cast to signed before 1
    // is subtracted, so an empty wall yields -1, which matches no section, rather than wrapping
    // round.
    return section == static_cast<int64_t>(m_dataSource.size()) - 1 ? CGSize { 0, 200 } : CGSize { 0, 0 };
}

void RankListCollectionViewController::collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    auto entry = entryAt(indexPath);
    // The entry is tested first, so a tap on a place that has no entry ends before the login check
    // is made.
    if (!entry || !MyHelper::isVisitorLogined())
        return;
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto timeline = ScreenRegistry::shared().instantiate("ChildRecordViewController", { { "childId", entry->childId }, { "userId", 0 } });
    timeline->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(timeline, true);
}

}
