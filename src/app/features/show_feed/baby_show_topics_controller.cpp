/*
 * Shows special topics as table rows, each with a name, a picture count and four pictures side by
 * side, and opens a topic's show grid on a tap. viewDidLoad() sets up the table, its refresh
 * header and its footer button, then calls loadData(), which the header's block calls again on a
 * refresh. The reply refills m_dataSource and reloads the table, whose row methods read that list
 * by index. A cell builds its views in initialize() and refills them in configModel(). Callbacks
 * hold the page weakly, so a reply that comes after the page has gone does nothing.
 */
#include "app/features/show_feed/baby_show_topics_controller.h"

#include "app/common/app_image.h"

#include "app/features/show_feed/show_feed_support.h"

#include "app/features/show_feed/child_show_collection_view_controller.h"
#include "app/features/show_feed/topic_table_view_controller.h"

#include "kit/image_web_cache.h"

#include "restapi/resources.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

namespace sprout {

using namespace show_feed;

namespace {

constexpr const char* kPlaceholder = "childshow_placeholder";


}

// MARK: - BabyShowTopicsCell

BabyShowTopicsCell::BabyShowTopicsCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : LMTableViewCell(style, std::move(reuseIdentifier))
{
}

// The model is not read: the height follows from the screen width alone. The white card takes the
// picture side plus 60, and 5 points of background stay above and below it. On a screen 320 wide
// that is 78.5 + 70 = 148.5.
double BabyShowTopicsCell::heightCellWithModel(const std::shared_ptr<GenChildRecordChannelTopicModel>&)
{
    return (screenWidth() - 6) / 4 + 70;
}

void BabyShowTopicsCell::initialize()
{
    const double width = screenWidth();
    // Four pictures and three gaps of 2 fill the width exactly: at 320, 4 x 78.5 + 6.
    // heightCellWithModel() repeats this formula, so the two must change together.
    const double side = (width - 6) / 4;
    contentView()->setBackgroundColor(kGroupedBackground);
    m_bgView = UIView::make<UIView>(CGRect(0, 5, width, side + 60));
    m_bgView->setBackgroundColor(UIColor::whiteColor());
    contentView()->addSubview(m_bgView);
    m_typeLabel = UIView::make<UILabel>(CGRect(10, 10, 30, 26));
    m_typeLabel->setFont(UIFont::systemFontOfSize(15));
    m_typeLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_bgView->addSubview(m_typeLabel);
    m_countLabel = UIView::make<UILabel>(CGRect(width - 15 - 100, 10.5, 100, 25));
    m_countLabel->setFont(UIFont::systemFontOfSize(13));
    m_countLabel->setTextColor(UIColor { 0, 0, 0, 0.5 });
    m_countLabel->setTextAlignment(NSTextAlignment::Right);
    m_bgView->addSubview(m_countLabel);
    for (size_t i = 0; i < m_images.size(); ++i) {
        auto image = UIView::make<UIImageView>(CGRect(static_cast<double>(i) * (side + 2), 46, side, side));
        image->setContentMode(UIViewContentMode::ScaleAspectFill);
        // Aspect fill lets a picture that is not square spill over its frame; clipping keeps it
        // off its neighbours.
        image->setClipsToBounds(true);
        m_bgView->addSubview(image);
        m_images[i] = image;
    }
}

void BabyShowTopicsCell::configModel(const std::shared_ptr<GenChildRecordChannelTopicModel>& model)
{
    if (!model)
        return;
    const double width = screenWidth();
    m_typeLabel->setText(model->topicName);
    auto nameFrame = m_typeLabel->frame();
    // The label is widened to fit its text, measured at the font size 15 set in initialize(), plus
    // 30 to spare: a name measuring 60 gets a label 90 wide.
    m_typeLabel->setFrame(CGRect(nameFrame.minX(), nameFrame.minY(), MyHelper::textFrameWithString(model->topicName, static_cast<float>(width), 15).width + 30, 26));
    m_countLabel->setText(std::to_string(model->topicImagesCount) + "张");
    const std::array<const std::string*, 4> pictures { &model->topicImage1, &model->topicImage2, &model->topicImage3, &model->topicImage4 };
    // All four views are set on every call, whatever the topic's count, because a reused cell
    // still holds the pictures of its former topic.
    for (size_t i = 0; i < m_images.size(); ++i)
        UIImageViewExpandWebCache::setImageWithURLStr(m_images[i], MyHelper::createImageUrl(*pictures[i], i == 0 ? 1 : 5).value_or(""), appImageNamed(kPlaceholder));
}

// MARK: - BabyShowTopicsController

void BabyShowTopicsController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kPageName);
    auto table = tableView();
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setBackgroundColor(kGroupedBackground);
    // The table holds the header block and the footer button, and the page holds the table; a
    // strong pointer in either would keep the page alive in a circle.
    std::weak_ptr<BabyShowTopicsController> weak = std::static_pointer_cast<BabyShowTopicsController>(shared_from_this());
    table->setRefreshHeader(RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto topics = weak.lock())
            topics->loadData();
    }));
    table->registerClass([](const std::string& identifier) { return LMTableViewCell::create<BabyShowTopicsCell>(UITableViewCellStyle::Default, identifier); },
        BabyShowTopicsCell::kReuseIdentifier);
    // The older list of the feed's topics is offered below the special ones.
    auto older = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    older->setFrame(CGRect(0, 0, screenWidth(), 44));
    older->setTitle(TopicTableViewController::kTitle, platform::UIControlStateNormal);
    older->setTitleFont(UIFont::systemFontOfSize(14));
    older->setTitleColor(kDimmed, platform::UIControlStateNormal);
    older->addTarget([weak](platform::UIControl&) {
        auto topics = weak.lock();
        auto navigation = topics ? topics->navigationController() : nullptr;
        if (!navigation)
            return;
        auto list = std::make_shared<TopicTableViewController>();
        list->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(list, true);
    }, platform::UIControlEventTouchUpInside);
    table->setTableFooterView(older);
    loadData();
}

// Empties the table first and then starts the header, whose block calls loadData(). A pull on the
// header differs: it leaves the old rows in place until the reply.
void BabyShowTopicsController::headerRefresh()
{
    MyHelper::addZadTrackCustomEvent("lumoshow_topic_refresh", std::nullopt);
    m_dataSource.clear();
    // The reload follows the clear directly, so the table does not go on counting rows the list no
    // longer has.
    tableView()->reloadData();
    if (auto header = tableView()->refreshHeader())
        header->beginRefreshing();
}

void BabyShowTopicsController::loadData()
{
    std::weak_ptr<BabyShowTopicsController> weak = std::static_pointer_cast<BabyShowTopicsController>(shared_from_this());
    LuMoShowResource::fecthChildTopic_rdloadingView(view(), [weak](bool success, std::optional<std::vector<std::shared_ptr<GenChildRecordChannelTopicModel>>> list) {
        auto topics = weak.lock();
        if (!topics)
            return;
        // Ended before the result is looked at, so a failed request does not leave the header
        // spinning.
        if (auto header = topics->tableView()->refreshHeader())
            header->endRefreshing();
        // On failure the list is left untouched; it is replaced only when a new one has come.
        if (!success || !list)
            return;
        topics->m_dataSource.clear();
        // Null entries are dropped here because a tap reads its topic without a check. A reply of
        // five entries with one null gives four rows.
        for (const auto& topic : *list) {
            if (topic)
                topics->m_dataSource.push_back(topic);
        }
        topics->tableView()->reloadData();
    });
}

int64_t BabyShowTopicsController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<UITableViewCell> BabyShowTopicsController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<BabyShowTopicsCell>(table.dequeueReusableCellWithIdentifier(BabyShowTopicsCell::kReuseIdentifier, indexPath));
    if (!cell)
        return nullptr;
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size()))
        cell->configModel(m_dataSource[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double BabyShowTopicsController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return BabyShowTopicsCell::heightCellWithModel(nullptr);
}

void BabyShowTopicsController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size())) {
        const auto& topic = m_dataSource[static_cast<size_t>(indexPath.row)];
        // Show type 1 makes the grid send school id 0; only type 0 looks up the current school.
        // The channel and title are set before the push because the grid reads them in
        // viewDidLoad().
        auto grid = ChildShowCollectionViewController::make(1);
        grid->setChannelId(topic->channelId);
        grid->setSepecialTitle(topic->topicName);
        grid->setHidesBottomBarWhenPushed(true);
        if (auto navigation = navigationController())
            navigation->pushViewController(grid, true);
    }
    // Runs for an index out of range too, so the tapped row does not stay highlighted.
    table.deselectRowAtIndexPath(indexPath, true);
}

}
