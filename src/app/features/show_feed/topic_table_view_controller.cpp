/*
 * Draws a table of topics, one picture card per row, and opens a grid of shows for the tapped one.
 * Loading the view registers the cell class and starts one fetch; the blocking request runs on a
 * background queue, and its result goes back to the main queue, where the list is replaced and the
 * table reloaded. The row count, the cells and the taps read that same list, so it is changed on
 * the main queue alone. The cell lays out its views once in initialize and is refilled for
 * whichever topic its row shows.
 */
#include "app/features/show_feed/topic_table_view_controller.h"

#include "app/common/app_image.h"

#include "app/features/show_feed/child_show_collection_view_controller.h"
#include "app/features/show_feed/show_feed_support.h"

#include "service/cloud_manager.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"

namespace sprout {

using show_feed::screenWidth;

// MARK: - TopicTableViewCell

double TopicTableViewCell::height()
{
    // A card of 273 plus a margin of 5 above and below makes 283 on a 320-wide screen; other
    // widths scale it, so 375 gives about 331.6.
    return screenWidth() * 283 / 320;
}

// Works out the frames from the screen width, so the static height and this layout must change
// together. At width 320, s is 1, c is 310 and o is about 96.7: the big picture covers two of
// three columns, two small ones stack beside it and three stand below. The numbers added to o
// leave gaps of 3 between columns and a right margin of 10, since 2 * o + 12 + o - 2 equals c -
// 10.
void TopicTableViewCell::initialize()
{
    const double width = screenWidth();
    const double s = width / 320;
    const double c = width - 10;
    const double o = (c - 20) / 3;
    auto card = UIView::make<UIView>(CGRect(5, 5, c, 273 * s));
    card->setBackgroundColor(UIColor::whiteColor());
    card->setClipsToBounds(true);
    card->layer().cornerRadius = 3;
    card->layer().borderWidth = 1;
    card->layer().borderColor = UIColor(0, 0, 0, 0.1);
    contentView()->addSubview(card);
    // The large picture starts at 10 and is 0.4375 of the width high, so 13 adds that top margin
    // and a gap of 3. At width 320 the lower row starts at 153.
    const double secondRow = 0.4375 * width + 13;
    const std::array<CGRect, 6> frames {
        CGRect(10, 10, 2 * o - 1, 0.4375 * width),
        CGRect(2 * o + 12, 10, o - 2, 68.5 * s),
        CGRect(2 * o + 12, 68.5 * s + 13, o - 2, 68.5 * s),
        CGRect(10, secondRow, o - 2, 80 * s),
        CGRect(o + 11, secondRow, o - 2, 80 * s),
        CGRect(2 * o + 12, secondRow, o - 2, 80 * s),
    };
    // The order of the frames is the order of the topic's pictures: index 0 is the large one, and
    // configureTopic relies on that.
    for (size_t i = 0; i < frames.size(); ++i) {
        m_topicImageViews[i] = UIView::make<UIImageView>(frames[i]);
        // Aspect fill lets a picture run over its frame, so the clipping below is needed to keep
        // it off its neighbours.
        m_topicImageViews[i]->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        m_topicImageViews[i]->setClipsToBounds(true);
        card->addSubview(m_topicImageViews[i]);
    }
    const double labelY = secondRow + 85 * s;
    m_topicLabel = UIView::make<UILabel>(CGRect(10, labelY, c - 80, 30 * s));
    m_topicLabel->setFont(UIFont::systemFontOfSize(14));
    m_countLabel = UIView::make<UILabel>(CGRect(c - 80, labelY, 70, 30 * s));
    m_countLabel->setFont(UIFont::systemFontOfSize(14));
    m_countLabel->setTextAlignment(platform::NSTextAlignment::Right);
    card->addSubview(m_topicLabel);
    card->addSubview(m_countLabel);
}

// The cast is unchecked, so the caller must pass a pointer that really holds a ChildTopic. A null
// pointer is fine, as configureTopic returns early on it.
void TopicTableViewCell::configureModel(const std::shared_ptr<void>& model)
{
    configureTopic(std::static_pointer_cast<ChildTopic>(model));
}

void TopicTableViewCell::configureTopic(const std::shared_ptr<ChildTopic>& topic)
{
    // A null topic leaves the cell showing what it showed before.
    if (!topic)
        return;
    const std::array<const std::string*, 6> pictures { &topic->topicImage1, &topic->topicImage2, &topic->topicImage3, &topic->topicImage4,
        &topic->topicImage5, &topic->topicImage6 };
    // All six views are set on each call, with "" where no address can be made, because a reused
    // cell would otherwise keep pictures of its earlier topic.
    for (size_t i = 0; i < pictures.size(); ++i)
        UIImageViewExpandWebCache::setImageWithURLStr(m_topicImageViews[i], MyHelper::createImageUrl(*pictures[i], i == 0 ? 1 : 5).value_or(""),
            appImageNamed("childshow_placeholder"));
    m_topicLabel->setText("#" + topic->topicName + "#");
    m_countLabel->setText(std::to_string(topic->topicImagesCount) + "张");
}

// MARK: - TopicTableViewController

TopicTableViewController::TopicTableViewController()
    : BaseTableViewController(platform::UITableViewStyle::Plain)
{
}

void TopicTableViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    auto table = tableView();
    // Registered before any data arrives, since dequeuing with an index path needs a known class
    // for the identifier.
    table->registerClass([](const std::string& identifier) { return LMTableViewCell::create<TopicTableViewCell>(UITableViewCellStyle::Default, identifier); },
        TopicTableViewCell::kReuseIdentifier);
    table->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);
    table->setBackgroundColor(show_feed::kGroupedBackground);
    loadData();
}

// Needs the controller to be owned by a shared_ptr already, because of shared_from_this. A second
// call replaces the list as a whole when its reply comes in.
void TopicTableViewController::loadData()
{
    auto hud = HudHelper::showMessag("", view());
    // Held weakly so that a slow request doesn't keep a closed screen alive.
    std::weak_ptr<TopicTableViewController> weak = std::static_pointer_cast<TopicTableViewController>(shared_from_this());
    platform::dispatchAsyncGlobal([weak, hud] {
        auto topics = CloudManager::sharedInstance().requestGetTopic();
        platform::dispatchAsyncMain([weak, hud, topics = std::move(topics)] {
            // Hidden before the checks below, so that the HUD also goes away after a failure or
            // when the screen is gone.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            // A failure leaves the list as it was.
            if (!screen || !topics)
                return;
            screen->m_dataSource.clear();
            // Null entries are dropped here, which lets the tap handler read topicName without a
            // check of its own.
            for (const auto& topic : *topics)
                if (topic)
                    screen->m_dataSource.push_back(topic);
            screen->tableView()->reloadData();
        });
    });
}

int64_t TopicTableViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<UITableViewCell> TopicTableViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<TopicTableViewCell>(table.dequeueReusableCellWithIdentifier(TopicTableViewCell::kReuseIdentifier, indexPath));
    // A row outside the list still returns a cell, just not refilled.
    if (cell && indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size()))
        cell->configureTopic(m_dataSource[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double TopicTableViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return TopicTableViewCell::height();
}

void TopicTableViewController::tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath&)
{
    cell.setBackgroundColor(show_feed::kGroupedBackground);
}

void TopicTableViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_dataSource.size())) {
        auto grid = ChildShowCollectionViewController::make(1);
        // The topic name is handed over before the push, so the grid has it by the time it is
        // shown.
        grid->setTopic(m_dataSource[static_cast<size_t>(indexPath.row)]->topicName);
        if (auto navigation = navigationController())
            navigation->pushViewController(grid, true);
    }
    // Done for a row outside the list too, so no row stays highlighted on return.
    table.deselectRowAtIndexPath(indexPath, true);
}

}
