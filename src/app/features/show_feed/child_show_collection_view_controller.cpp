/*
 * Fills a two-column grid with shows, page by page, and lets each tile send a like. loadData()
 * asks for a first page from the current time and footerRefresh() for the next from the last
 * show's record time; both go through getData() to pageArrived(), where m_firstIn decides between
 * replacing and appending. Tiles and list share the same show objects, so a like counted through
 * the delegate is seen by both. A tap hands the ids of all loaded shows to the detail pager, which
 * reports deletions back. Arguments must be set before viewDidLoad(), which starts the first load.
 */
#include "app/features/show_feed/child_show_collection_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/show/show_detail_opening.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "restapi/resources.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/simple_class_model.h"

#include "platform/ui/animation.h"
#include "platform/ui/collection_view_layout.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace sprout {

namespace {

std::shared_ptr<UICollectionViewFlowLayout> gridLayout()
{
    // The 15 is the left inset, the right inset and the gap between the columns, 5 each. A screen
    // 375 wide gives tiles 180 wide and, at 4 to 3, 240 high.
    const double width = (UIScreen::mainScreen().bounds().width() - 15) / 2;
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setItemSize(CGSize { width, width * 4 / 3 });
    layout->setSectionInset(UIEdgeInsets { 5, 5, 5, 5 });
    layout->setMinimumInteritemSpacing(5);
    layout->setMinimumLineSpacing(5);
    // Every tile has the same size: the layout places them by arithmetic, so
    // a grid holding many pages opens as fast as one holding one.
    layout->setUniformItemSize(true);
    return layout;
}

// Counts below 10000 are written in full; from there on they are given in units of 万 with one
// decimal, so 9999 stays "9999", 10000 becomes "1.0万" and 12345 becomes "1.2万". The buffer has
// room for the largest int64_t.
std::string tileCountText(int64_t flowers)
{
    if (flowers < 10000)
        return std::to_string(flowers);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f万", static_cast<double>(flowers) / 10000.0);
    return text;
}

}

// MARK: - ChildShowCollectionCell

const std::shared_ptr<UIImageView>& ChildShowCollectionCell::imgView()
{
    // Made on first use and added to the content view then. configureModel() asks for it before it
    // adds the button and the strip, which keeps the picture beneath them.
    if (!m_imgView) {
        m_imgView = UIView::make<UIImageView>(contentView()->bounds());
        m_imgView->setContentMode(UIViewContentMode::ScaleAspectFill);
        m_imgView->setClipsToBounds(true);
        contentView()->addSubview(m_imgView);
    }
    return m_imgView;
}

// Resets the tile completely before filling it, since a reused tile still carries its former show.
// A null model ends after the reset and leaves an empty tile. The frame must be set before the
// call, because every position is worked out from bounds().
void ChildShowCollectionCell::configureModel(const std::shared_ptr<GenChildShow>& model, bool displayLikeButton)
{
    const double width = bounds().width();
    const double height = bounds().height();
    imgView()->setFrame(CGRect(0, 0, width, height));
    // Takes the former show's picture away at once, so it is not seen while the new one loads.
    imgView()->setImage(nullptr);
    m_model = model;
    // The button and the strip are made once and kept: a reused tile takes
    // them off and puts back those its show has.
    if (m_zanBtn) {
        // A null m_zanBtn means that the tile shows no button now, which the reply in
        // zanBtnClick() checks; the button itself lives on in m_keptZanBtn.
        m_zanBtn->removeFromSuperview();
        m_zanBtn = nullptr;
    }
    if (m_contentLabel) {
        m_contentLabel->removeFromSuperview();
        m_contentLabel = nullptr;
    }
    if (!m_model)
        return;
    if (displayLikeButton) {
        if (!m_keptZanBtn) {
            m_keptZanBtn = UIButton::buttonWithType(UIButtonType::Custom);
            m_keptZanBtn->setImage(appImageNamed("zan"), UIControlStateNormal);
            m_keptZanBtn->setContentMode(UIViewContentMode::ScaleAspectFit);
            m_keptZanBtn->setTitleFont(UIFont::systemFontOfSize(11));
            // The target is added only when the button is made. Adding it on every reuse would
            // send several likes for one tap.
            m_keptZanBtn->addTarget(targetAction(std::static_pointer_cast<ChildShowCollectionCell>(shared_from_this()),
                                        &ChildShowCollectionCell::zanBtnClick),
                UIControlEventTouchUpInside);
        }
        m_zanBtn = m_keptZanBtn;
        // The button is 38 wide and ends 5 points from the right edge: on a tile 180 wide it spans
        // 137 to 175.
        m_zanBtn->setFrame(CGRect(width - 43, 3, 38, 38));
        // The button outlives the show it was liked on, so a running like animation would
        // otherwise carry over to the next show.
        m_zanBtn->layer().removeAnimationForKey(kAnimationKey);
        m_zanBtn->setTitle(tileCountText(m_model->flowers), UIControlStateNormal);
        contentView()->addSubview(m_zanBtn);
    }
    if (!m_model->content.empty()) {
        if (!m_keptContentLabel) {
            m_keptContentLabel = UIView::make<UILabel>(CGRect());
            m_keptContentLabel->setFont(UIFont::systemFontOfSize(12));
            m_keptContentLabel->setTextColor(UIColor::whiteColor());
            m_keptContentLabel->setBackgroundColor(UIColor { 0, 0, 0, 0.3 });
        }
        m_contentLabel = m_keptContentLabel;
        m_contentLabel->setFrame(CGRect(0, height - 20, width, 20));
        m_contentLabel->setText(" " + m_model->content);
        contentView()->addSubview(m_contentLabel);
    }
    std::string picture;
    // The list of pictures may be empty or begin with a null entry; the picture name then stays
    // empty.
    if (!m_model->childRecordPictures.empty() && m_model->childRecordPictures.front())
        picture = m_model->childRecordPictures.front()->picture;
    UIImageViewExpandWebCache::setImageWithURLStr(imgView(), MyHelper::createImageUrl(picture, 7).value_or(""), appImageNamed(kPlaceholder));
}

// Sends a like for the show on the tile, and does nothing without a show or when
// isVisitorLogined() is false. The count changes only once the reply confirms the like.
void ChildShowCollectionCell::zanBtnClick()
{
    if (!m_model || !MyHelper::isVisitorLogined())
        return;
    MyHelper::addZadTrackCustomEvent("lumoshow_school_addlike", std::nullopt);
    std::weak_ptr<ChildShowCollectionCell> weak = std::static_pointer_cast<ChildShowCollectionCell>(shared_from_this());
    // The reply needs the show that was tapped, not the one the tile holds by then, so the
    // callback keeps its own pointer to it.
    auto model = m_model;
    LuMoShowResource::likeLuMoShowWithRecordId(model->sid, nullptr, [weak, model](bool success, std::optional<std::string> text) {
        if (!success)
            return;
        // The request counts as a success here too, but the text "-1" stands for a show already
        // liked: the user gets a message and the count stays.
        if (text.value_or("") == "-1") {
            HudHelper::showMessage(ChildShowCollectionCell::kAlreadyLiked, nullptr);
            return;
        }
        auto cell = weak.lock();
        // The tile may show another show by now; the count goes to the show liked.
        if (!cell || cell->m_model != model || !cell->m_zanBtn)
            return;
        auto animation = CAKeyframeAnimation::animationWithKeyPath("transform.scale");
        // The button swells from 1.2 to 2.5 times its size and shrinks back to 1.2. The key given
        // below is the one configureModel() removes.
        animation->values = { 1.2, 1.6, 2.0, 2.5, 2.2, 2.0, 1.6, 1.2 };
        cell->m_zanBtn->layer().addAnimation(animation, kAnimationKey);
        // The title must be set before the delegate is told, as the delegate raises flowers on
        // this same object. With 7 flowers the title reads 8; in the other order it would read 9.
        cell->m_zanBtn->setTitle(std::to_string(model->flowers + 1), UIControlStateNormal);
        if (auto delegate = cell->m_delegate.lock())
            delegate->didLikeChildShow(model->sid);
    });
}

// MARK: - ChildShowCollectionViewController

ChildShowCollectionViewController::ChildShowCollectionViewController()
    : BaseCollectionViewController(gridLayout())
{
}

std::shared_ptr<ChildShowCollectionViewController> ChildShowCollectionViewController::make(int64_t showType, bool isRecommend)
{
    auto grid = std::make_shared<ChildShowCollectionViewController>();
    grid->setShowType(showType);
    grid->setIsRecommend(isRecommend);
    return grid;
}

// Sets an argument by name when its JSON type fits. An unknown key, or a known one with the wrong
// type such as a "channelId" given as a string, goes to the base class. Nothing is reloaded here.
void ChildShowCollectionViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "showType" && value.is_number_integer())
        m_showType = value.get<int64_t>();
    else if (key == "isRecommend" && value.is_boolean())
        m_isRecommend = value.get<bool>();
    else if (key == "topic" && value.is_string())
        m_topic = value.get<std::string>();
    else if (key == "channelId" && value.is_number_integer())
        m_channelId = value.get<int64_t>();
    else if (key == "sepecialTitle" && value.is_string())
        m_sepecialTitle = value.get<std::string>();
    else
        BaseCollectionViewController::setValue(key, value);
}

void ChildShowCollectionViewController::viewDidLoad()
{
    BaseCollectionViewController::viewDidLoad();
    setPageName(kPageName);
    // The special title wins over the topic; with neither, the title is empty.
    setTitle(m_sepecialTitle.empty() ? m_topic.value_or("") : m_sepecialTitle);
    auto collection = collectionView();
    collection->setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<ChildShowCollectionViewController> weak = std::static_pointer_cast<ChildShowCollectionViewController>(shared_from_this());
    collection->setRefreshHeader(RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto grid = weak.lock())
            grid->loadData();
    }));
    collection->registerClass<ChildShowCollectionCell>(ChildShowCollectionCell::kReuseIdentifier);
    loadData();
}

// Starts over from the current time. m_firstIn tells pageArrived() to replace the list with the
// next page that succeeds; until then the old tiles stay.
void ChildShowCollectionViewController::loadData()
{
    m_firstIn = true;
    getData(static_cast<int64_t>(DateHelper::changeTime(DateHelper::currentTime())));
}

void ChildShowCollectionViewController::footerRefresh()
{
    // back() on an empty vector is undefined, so with no show to continue from the first page is
    // loaded instead.
    if (m_dataSource.empty()) {
        loadData();
        return;
    }
    getData(m_dataSource.back()->recordTime);
}

void ChildShowCollectionViewController::headerRefresh()
{
    if (auto header = collectionView()->refreshHeader())
        header->beginRefreshing();
}

void ChildShowCollectionViewController::getData(int64_t recordTime)
{
    // School id 0 is sent for every show type but 0, and for type 0 too when there is no current
    // class.
    int64_t schoolId = 0;
    if (m_showType == 0) {
        if (auto current = SimpleClassModel::getCurrentSimpleClass())
            schoolId = current->schoolId;
    }
    std::weak_ptr<ChildShowCollectionViewController> weak = std::static_pointer_cast<ChildShowCollectionViewController>(shared_from_this());
    LuMoShowResource::fetchChildShow_rdWithSchoolId(schoolId, m_topic.value_or(""), m_channelId, m_isRecommend ? "YES" : "NO",
        recordTime, view(), [weak](bool success, std::optional<std::vector<std::shared_ptr<GenChildShow>>> page) {
            if (auto grid = weak.lock())
                grid->pageArrived(success, std::move(page));
        });
}

void ChildShowCollectionViewController::pageArrived(bool success, std::optional<std::vector<std::shared_ptr<GenChildShow>>> page)
{
    auto collection = collectionView();
    // Ended on success and failure alike, so a failed refresh does not leave the header spinning.
    // The footer may still be null at this point, as it is made only after the first page that
    // succeeds.
    if (auto header = collection->refreshHeader())
        header->endRefreshing();
    auto footer = collection->refreshFooter();
    if (!success) {
        // A failed page ends the footer's loading too, so paging can be tried again.
        if (footer && footer->isRefreshing())
            footer->endRefreshing();
        return;
    }
    if (footer)
        footer->endRefreshing();
    // The REST client's lists hold no null entries (it drops them as the
    // reply is read), so the page is not walked here: opening a list of any
    // length touches only the tiles on screen.
    const size_t added = page ? page->size() : 0;
    // The count was taken above because moving the page out leaves nothing reliable to count. A
    // success without a page counts as 0 and, on a first load, empties the list.
    if (m_firstIn) {
        // The first page becomes the list as it is, however long.
        m_dataSource = page ? std::move(*page) : std::vector<std::shared_ptr<GenChildShow>> {};
        m_firstIn = false;
    } else if (page) {
        // Moves the pointers over, so the shows themselves are neither copied nor recounted.
        m_dataSource.insert(m_dataSource.end(), std::make_move_iterator(page->begin()), std::make_move_iterator(page->end()));
    }
    // The footer is added once, after a first success, since before that there is nothing to
    // continue from. The flag keeps later pages from replacing it.
    if (!m_hasFooter) {
        std::weak_ptr<ChildShowCollectionViewController> weak = std::static_pointer_cast<ChildShowCollectionViewController>(shared_from_this());
        collection->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([weak] {
            if (auto grid = weak.lock())
                grid->footerRefresh();
        }));
        m_hasFooter = true;
    }
    // An empty page marks the end of the list. The footer is read anew from the collection because
    // the local pointer was taken before the footer could be made above, and is null on the first
    // page.
    if (added == 0)
        collection->refreshFooter()->endRefreshingWithNoMoreData();
    // Needed even when nothing was added, as an empty first page may have replaced a filled list.
    collection->reloadData();
}

// Raises the count on the shared show object, so a tile configured with it later shows the new
// number. No reload is needed: the tapped tile has already set its title.
void ChildShowCollectionViewController::didLikeChildShow(int64_t recordId)
{
    for (const auto& show : m_dataSource) {
        if (show->sid == recordId) {
            ++show->flowers;
            return;
        }
    }
}

// Only takes the show out of the list held here and sends no request; an id that is not in the
// list changes nothing. The detail pager calls it through the callback given on a tap.
void ChildShowCollectionViewController::deleteRecordWithRecordId(int64_t recordId)
{
    auto found = std::find_if(m_dataSource.begin(), m_dataSource.end(), [recordId](const auto& show) { return show->sid == recordId; });
    if (found == m_dataSource.end())
        return;
    m_dataSource.erase(found);
    collectionView()->reloadData();
}

int64_t ChildShowCollectionViewController::collectionViewNumberOfItemsInSection(UICollectionView&, int64_t)
{
    return static_cast<int64_t>(m_dataSource.size());
}

std::shared_ptr<UICollectionViewCell> ChildShowCollectionViewController::collectionViewCellForItemAtIndexPath(UICollectionView& collection,
    const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ChildShowCollectionCell>(
        collection.dequeueReusableCellWithReuseIdentifier(ChildShowCollectionCell::kReuseIdentifier, indexPath));
    if (!cell)
        return nullptr;
    // The tile lays itself out for its size, which the layout knows already.
    if (auto attributes = collection.layoutAttributesForItemAtIndexPath(indexPath))
        cell->setFrame(attributes->frame);
    const bool inList = indexPath.item() >= 0 && indexPath.item() < static_cast<int64_t>(m_dataSource.size());
    // An index outside the list gives a null model and so an empty tile, instead of reading past
    // the end.
    cell->configureModel(inList ? m_dataSource[static_cast<size_t>(indexPath.item())] : nullptr, true);
    // The tile keeps the delegate weakly, so grid and tiles do not hold each other alive.
    cell->setDelegate(std::static_pointer_cast<ChildShowCollectionViewController>(shared_from_this()));
    return cell;
}

void ChildShowCollectionViewController::collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    // The ids keep the order of the list, so the tapped item's index is also its place among them.
    // They are a copy: pages that arrive later do not change what the pager was given.
    std::vector<int64_t> ids;
    ids.reserve(m_dataSource.size());
    for (const auto& show : m_dataSource)
        ids.push_back(show->sid);
    // The pager may call back after the grid has gone; the deletion is then ignored.
    std::weak_ptr<ChildShowCollectionViewController> weak = std::static_pointer_cast<ChildShowCollectionViewController>(shared_from_this());
    pushShowDetailOverList(shared_from_this(), std::move(ids), indexPath.item(), [weak](int64_t recordId) {
        if (auto grid = weak.lock())
            grid->deleteRecordWithRecordId(recordId);
    });
}

}
