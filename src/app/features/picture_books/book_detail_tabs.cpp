/*
 * Shows a picture book's details as three tables: its page pictures, its lesson-plan web page and
 * its comments. In the picture table a cell loads its own image and then tells the table, which
 * reloads so that the row takes the picture's height. The web table keeps a request until it is
 * told to reload, then hangs the finished page on itself as the table header. For comments, a
 * frame object computes every rectangle and the row height once, the cell copies them, and taps
 * travel from cell to table to the owner's handlers, except likes, which the table sends itself.
 * After the owner changes an array, the table has to be reloaded for the rows to follow.
 */
#include "app/features/picture_books/book_detail_tabs.h"

#include "app/features/picture_books/picture_book_support.h"
#include "app/features/picture_books/ui_names.h"

#include "app/common/app_image.h"
#include "app/common/web/web_address.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/media/image_loader.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cstdlib>

namespace sprout {

using namespace picture_books;

namespace {

// Makes the grey full-width band with one centred line that both the picture table and the comment
// table show when they have nothing to list. The width is read from the screen at the moment of
// the call.
std::shared_ptr<UIView> textBand(double height, const std::string& text)
{
    auto band = UIView::make<UIView>(CGRect(0, 0, screenWidth(), height));
    band->setBackgroundColor(UIColor::rgb(245, 245, 245));
    auto label = UIView::make<UILabel>(CGRect(0, 0, screenWidth(), height));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setFont(UIFont::systemFontOfSize(15));
    label->setText(text);
    band->addSubview(label);
    return band;
}

}

// MARK: - ElectronicBookCell

ElectronicBookCell::ElectronicBookCell()
    : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier)
{
    setBackgroundColor(UIColor::whiteColor());
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    m_preview = UIView::make<UIImageView>(CGRect(0, 0, screenWidth(), kDefaultHeight));
    // The label starts at 12 and is 20 narrower than the screen, so the right-aligned page number
    // ends 8 points from the right edge: on a 375-point screen it spans 12 to 367.
    m_pageLabel = UIView::make<UILabel>(CGRect(12, 12, screenWidth() - 20, 20));
    m_pageLabel->setFont(UIFont::systemFontOfSize(12));
    m_pageLabel->setTextColor(UIColor { 0, 0, 0, 0.5 });
    m_pageLabel->setTextAlignment(NSTextAlignment::Right);
    contentView()->addSubview(m_preview);
    contentView()->addSubview(m_pageLabel);
}

// Stretches the preview to the screen width and keeps the picture's proportions.
// BookElectronicTableView::heightForRow uses the same formula for the row, so the two have to
// change together or the picture no longer fills its row.
void ElectronicBookCell::fit(const platform::UIImagePtr& image)
{
    // The width is a divisor below, so an image without one is dropped and the preview stays as it
    // was.
    if (!image || image->size.width <= 0)
        return;
    const double width = screenWidth();
    auto frame = m_preview->frame();
    // An 800 by 600 picture on a 375-point screen becomes 375 wide and 600 * 375 / 800 = 281.25
    // high.
    m_preview->setFrame(CGRect(frame.origin.x, frame.origin.y, width, image->size.height * width / image->size.width));
    m_preview->setImage(image);
}

void ElectronicBookCell::setImageUrl(const std::string& url)
{
    if (url.empty())
        return;
    // Remembered before the load starts, because the completion compares against it to tell
    // whether the cell still shows this page.
    m_imageUrl = url;
    // A cached picture is fitted at once and onImageLoaded stays silent. That handler reloads the
    // table, which calls this method again for the visible rows, so reporting cache hits too would
    // make the reloads feed themselves.
    if (auto cached = platform::ImageLoader::shared().cachedImage(url)) {
        fit(platform::UIImage::imageWithImage(*cached));
        return;
    }
    m_preview->setImage(appImageNamed("banner_plaveholder.jpg"));
    std::weak_ptr<ElectronicBookCell> weak = std::static_pointer_cast<ElectronicBookCell>(shared_from_this());
    platform::ImageLoader::shared().loadImage(url, {}, [weak, url](const platform::ImagePtr& image) {
        auto cell = weak.lock();
        // The cell may have been reused while the picture was on its way. If it started with page
        // 3 and now shows page 7, the addresses differ and the late picture is dropped.
        if (!cell || !image || cell->m_imageUrl != url)
            return;
        cell->fit(platform::UIImage::imageWithImage(*image));
        if (cell->onImageLoaded)
            cell->onImageLoaded(url);
    });
}

// Takes a zero-based index and shows it one-based: index 0 of 12 pages reads "1/12页".
void ElectronicBookCell::setPageIndex(int64_t index, int64_t allPages)
{
    m_pageLabel->setText(std::to_string(index + 1) + "/" + std::to_string(allPages) + "页");
}

// MARK: - BookElectronicTableView

std::shared_ptr<BookElectronicTableView> BookElectronicTableView::make()
{
    // The table is its own data source and delegate. Both setters are handed the owning pointer,
    // which does not exist yet inside the constructor, so the wiring happens here; a table built
    // without make() has neither.
    auto table = std::make_shared<BookElectronicTableView>();
    table->setDataSource(table);
    table->setDelegate(table);
    return table;
}

BookElectronicTableView::BookElectronicTableView()
{
    setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    setBackgroundColor(UIColor::rgb(245, 245, 245));
    setTableFooterView(UIView::make<UIView>());
}

// An empty result stands for "no picture", whether the page names none or no address could be
// built from it. Callers test for the empty string and nothing else.
std::string BookElectronicTableView::pageAddress(const PictureBookImagesDTO& page)
{
    return page.picture.empty() ? "" : MyHelper::createImageUrl(page.picture, 0).value_or("");
}

// Gives a row its picture's scaled height once the image cache holds the picture, and the cell's
// default height until then. A null page also gets the default; a row outside the array gets 200.
double BookElectronicTableView::heightForRow(int64_t row) const
{
    if (row < 0 || row >= static_cast<int64_t>(dataSourceArray.size()))
        return 200;
    const auto& page = dataSourceArray[static_cast<size_t>(row)];
    const std::string url = page ? pageAddress(*page) : "";
    // The width test protects the division below. A cached 750 by 1000 picture on a 375-point
    // screen gives a row of 1000 * 375 / 750 = 500.
    if (!url.empty())
        if (auto cached = platform::ImageLoader::shared().cachedImage(url); cached && cached->width() > 0) {
            auto image = platform::UIImage::imageWithImage(*cached);
            return image->size.height * screenWidth() / image->size.width;
        }
    return ElectronicBookCell::kDefaultHeight;
}

// Called by a cell when its download ends. The whole table is reloaded, not just the picture's
// row, so that heightForRow is asked again and now finds the picture in the cache. With no rows on
// screen there is nothing to correct.
void BookElectronicTableView::updateCellImageData(const std::string& url)
{
    if (url.empty() || indexPathsForVisibleRows().empty())
        return;
    reloadData();
}

int64_t BookElectronicTableView::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(dataSourceArray.size());
}

std::shared_ptr<UITableViewCell> BookElectronicTableView::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                          const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ElectronicBookCell>(table.dequeueReusableCellWithIdentifier(ElectronicBookCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<ElectronicBookCell>();
    // The array can have changed since the table counted its rows, so the index is checked again
    // before use.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(dataSourceArray.size())) {
        const auto& page = dataSourceArray[static_cast<size_t>(indexPath.row)];
        if (page)
            cell->setImageUrl(pageAddress(*page));
        cell->setPageIndex(indexPath.row, static_cast<int64_t>(dataSourceArray.size()));
    }
    // Held weakly because the table keeps its cells and the cells keep this handler; a strong
    // pointer would tie them in a cycle and neither would be released.
    std::weak_ptr<BookElectronicTableView> weak = std::static_pointer_cast<BookElectronicTableView>(shared_from_this());
    cell->onImageLoaded = [weak](const std::string& url) {
        if (auto table = weak.lock())
            table->updateCellImageData(url);
    };
    return cell;
}

double BookElectronicTableView::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    return heightForRow(indexPath.row);
}

// Must test the same condition as tableViewViewForFooterInSection below: 150 points go with the
// band that method returns, and 0 with its null.
double BookElectronicTableView::tableViewHeightForFooterInSection(UITableView&, int64_t)
{
    return dataSourceArray.empty() ? 150 : 0;
}

std::shared_ptr<UIView> BookElectronicTableView::tableViewViewForFooterInSection(UITableView&, int64_t)
{
    return dataSourceArray.empty() ? textBand(150, kEmptyText) : nullptr;
}

// Clears the selection at once, so the same page can be tapped again, and passes on the zero-based
// row.
void BookElectronicTableView::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, false);
    if (didElectronicTbSelectedRowHandler)
        didElectronicTbSelectedRowHandler(indexPath.row);
}

// MARK: - BookTeacherTableView

std::shared_ptr<BookTeacherTableView> BookTeacherTableView::make() { return std::make_shared<BookTeacherTableView>(); }

BookTeacherTableView::BookTeacherTableView()
{
    setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    setBackgroundColor(UIColor::rgb(245, 245, 245));
    setTableFooterView(UIView::make<UIView>(CGRect(0, 0, screenWidth(), 100)));
}

// Only prepares the request. Nothing is loaded until reloadTeacherTB is called, so the address has
// to be set first.
void BookTeacherTableView::setTecherUrl(const std::string& url)
{
    m_techerUrl = url;
    // The lesson plan is the service's own page: an address elsewhere (or
    // of another scheme) is not loaded into the application.
    if (url.empty())
        return;
    if (isServiceWebAddress(url))
        m_request = platform::NSURLRequest::requestWithURL(url);
    else
        NSLog("picture books: the lesson-plan address is not the service's, not loaded");
}

// Creates the web view on first use, not in the constructor, since its delegate is this table and
// shared_from_this needs an owner already in place. Its own scrolling is switched off because the
// page is laid out at full height as the table's header and the table scrolls it.
const std::shared_ptr<platform::UIWebView>& BookTeacherTableView::webView()
{
    if (!m_webView) {
        m_webView = UIView::make<platform::UIWebView>(CGRect(0, 0, screenWidth(), platform::UIScreen::mainScreen().bounds().size.height));
        m_webView->setDelegate(std::static_pointer_cast<BookTeacherTableView>(shared_from_this()));
        m_webView->setScalesPageToFit(true);
        m_webView->scrollView()->scrollEnabled = false;
    }
    return m_webView;
}

// Without a request the web view is not even created. With one, each call loads the page again.
void BookTeacherTableView::reloadTeacherTB()
{
    if (m_request)
        webView()->loadRequest(*m_request);
    reloadData();
}

bool BookTeacherTableView::webViewShouldStartLoadWithRequest(platform::UIWebView&, const platform::NSURLRequest& request,
                                                             platform::UIWebViewNavigationType)
{
    // A link or redirect of the page may not take the tab elsewhere.
    return isServiceWebAddress(request.URL);
}

// The web view enters the table only here, so until a first load finishes the tab shows no page.
// The frame is set before the view is handed over as header, because the table takes the header's
// height from it.
void BookTeacherTableView::webViewDidFinishLoad(platform::UIWebView& web)
{
    // A page that reports no height keeps the view's own height rather than
    // collapsing to nothing.
    const std::string heightText = web.stringByEvaluatingJavaScriptFromString("document.body.offsetHeight");
    char* end = nullptr;
    const double height = std::strtod(heightText.c_str(), &end);
    CGRect frame = web.frame();
    // The whole text has to be a number: "812" leaves the end pointer on the terminator and sets
    // the height, while "812px" stops at the "p" and leaves the frame alone.
    if (!heightText.empty() && end && *end == '\0' && height >= 0)
        frame.size.height = height;
    web.setFrame(frame);
    setTableHeaderView(m_webView);
}

void BookTeacherTableView::webViewDidFailLoadWithError(platform::UIWebView&, const platform::NSError&)
{
    NSLog("LumoDetailWebViewController 详情加载失败");
}

// MARK: - BookCommentCellFrame

BookCommentCellFrame::BookCommentCellFrame(std::shared_ptr<PictureBookReply> reply)
    : m_reply(std::move(reply))
{
    layout();
}

// Negative counts show as "0" too. Both layout() and the cell's button title use this text, so the
// measured width belongs to the count that is shown.
std::string BookCommentCellFrame::likeText(int64_t likeCount)
{
    return likeCount <= 0 ? "0" : countText(likeCount);
}

// Collects the pictures that are set, in the order first, second, third. A missing reply gives an
// empty list.
std::vector<std::string> BookCommentCellFrame::pictures() const
{
    std::vector<std::string> found;
    if (!m_reply)
        return found;
    for (const auto* picture : { &m_reply->firstPicture, &m_reply->secondPicture, &m_reply->thirdPicture })
        if (!picture->empty())
            found.push_back(*picture);
    return found;
}

// Works downwards: header, text, pictures, delete button, each placed from the bottom of the one
// before. It has to run again when the reply changes, as likeReply does after raising the count.
// Without a reply the rectangles and cellHeight keep their initial values.
void BookCommentCellFrame::layout()
{
    if (!m_reply)
        return;
    const double W = screenWidth();
    m_own = MyHelper::isCurrentUser(m_reply->senderId);
    userHeaderF = CGRect(8, 10, 35, 35);
    // Name and time begin 8 points right of the picture and end at W - 120, which leaves the right
    // side to the like button.
    userNameF = CGRect(51, 10, W - 171, 20);
    timeLabelF = CGRect(51, userNameF.maxY() - 2, W - 171, 20);
    const double likeWidth = MyHelper::textFrameWithString(likeText(m_reply->likeCount), 120, 12).width;
    // The button grows to the left while its right edge stays 8 points from the screen's. The
    // extra 40 points leave room for the words before the count: a count 20 wide on a 375-point
    // screen gives a width of 60 at x = 307.
    likeBtnF = CGRect(W - (likeWidth + 40) - 8, 25, likeWidth + 40, 25);
    hotImageViewF = CGRect(5, 2, 20, 14);
    const double contentHeight = MyHelper::textFrameWithString(m_reply->content, static_cast<float>(W - 16), 13).height;
    contentLabelF = CGRect(8, userHeaderF.maxY() + 10, W - 16, contentHeight + 2);
    double bottom = contentLabelF.maxY();
    // Cleared first because layout() may run more than once on the same object.
    for (auto& rect : imageViewF)
        rect = CGRect();
    if (!pictures().empty()) {
        // The 30 points are the left margin of 8, two gaps of 8 and 6 on the right. At 375 a
        // picture is 115 wide and the slots start at 8, 131 and 254. One picture is enough for all
        // three slots to get a place; the cell hides the unused ones.
        const double side = (W - 30) / 3;
        for (int slot = 0; slot < 3; ++slot)
            imageViewF[slot] = CGRect(8 + slot * (side + 8), contentLabelF.maxY() + 5, side, 0.7 * side);
        bottom = imageViewF[0].maxY();
    }
    deleteBtnF = CGRect(W - 40, bottom + 5, 30, 20);
    // Only the current user's own comment makes room for the delete button. With the pictures
    // ending at 172.5, someone else's row is 182.5 high; an own row has its button from 177.5 to
    // 197.5 and is 207.5 high.
    cellHeight = 10 + (m_own ? deleteBtnF.maxY() : bottom);
}

// MARK: - BookCommentViewCell

BookCommentViewCell::BookCommentViewCell()
    : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    m_userLogo = UIView::make<UIImageView>();
    m_userLogo->layer().cornerRadius = 3;
    m_userLogo->setClipsToBounds(true);
    m_userLogo->setUserInteractionEnabled(true);
    m_hot = UIView::make<UIImageView>(appImageNamed("book_hot_comment"));
    m_hot->setContentMode(UIViewContentMode::ScaleAspectFit);
    m_name = UIView::make<UILabel>();
    m_name->setFont(UIFont::systemFontOfSize(12));
    m_name->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_time = UIView::make<UILabel>();
    m_time->setFont(UIFont::systemFontOfSize(11));
    m_time->setTextColor(UIColor { 0, 0, 0, 0.5 });
    m_like = UIButton::buttonWithType(UIButtonType::Custom);
    m_like->setTitleFont(UIFont::systemFontOfSize(12));
    m_like->setTitleColor(UIColor { 0, 0, 0, 0.5 }, UIControlStateNormal);
    m_content = UIView::make<UILabel>();
    m_content->setFont(UIFont::systemFontOfSize(13));
    m_content->setTextColor(UIColor { 0, 0, 0, 0.5 });
    // Zero lifts the line limit. The frame was measured for the whole text, so a limit would cut
    // it off inside its own space.
    m_content->setNumberOfLines(0);
    m_delete = UIButton::buttonWithType(UIButtonType::Custom);
    m_delete->setTitle("删除", UIControlStateNormal);
    m_delete->setTitleColor(UIColor { 0, 0, 0, 0.5 }, UIControlStateNormal);
    m_delete->setTitleFont(UIFont::systemFontOfSize(12));
    // The casts give the list a single element type. The order matters as well: later views lie on
    // top, and the hot badge overlaps the upper edge of the user picture.
    for (const auto& view : { std::static_pointer_cast<UIView>(m_userLogo), std::static_pointer_cast<UIView>(m_hot),
             std::static_pointer_cast<UIView>(m_name), std::static_pointer_cast<UIView>(m_time),
             std::static_pointer_cast<UIView>(m_like), std::static_pointer_cast<UIView>(m_content),
             std::static_pointer_cast<UIView>(m_delete) })
        contentView()->addSubview(view);
    for (int slot = 0; slot < 3; ++slot) {
        m_pictures[slot] = UIView::make<UIImageView>();
        m_pictures[slot]->setTag(slot);
        m_pictures[slot]->setContentMode(UIViewContentMode::ScaleAspectFill);
        m_pictures[slot]->setClipsToBounds(true);
        m_pictures[slot]->setUserInteractionEnabled(true);
        contentView()->addSubview(m_pictures[slot]);
    }
}

// Fills the cell from a frame that has already been laid out and wires its taps. It runs on reused
// cells, so whatever depends on the comment is set both ways, shown or hidden. A missing frame or
// reply leaves the cell untouched.
void BookCommentViewCell::setBookCommentCellFrame(std::shared_ptr<BookCommentCellFrame> frame, bool hot, bool liked)
{
    if (!frame || !frame->bookComment())
        return;
    m_frame = std::move(frame);
    const auto& reply = m_frame->bookComment();
    m_userLogo->setFrame(m_frame->userHeaderF);
    loadPicture(m_userLogo, reply->senderPicture, 4, kChildPlaceholder);
    m_hot->setFrame(m_frame->hotImageViewF);
    m_hot->setHidden(!hot);
    m_name->setFrame(m_frame->userNameF);
    m_name->setText(reply->senderName);
    m_time->setFrame(m_frame->timeLabelF);
    m_time->setText(DateHelper::formaterDate(static_cast<double>(reply->updateTime), 4));
    m_like->setFrame(m_frame->likeBtnF);
    m_like->setTitle((liked ? "已赞 " : "赞 ") + BookCommentCellFrame::likeText(reply->likeCount), UIControlStateNormal);
    m_content->setFrame(m_frame->contentLabelF);
    m_content->setText(reply->content);
    const std::string* paths[] = { &reply->firstPicture, &reply->secondPicture, &reply->thirdPicture };
    for (int slot = 0; slot < 3; ++slot) {
        m_pictures[slot]->setFrame(m_frame->imageViewF[slot]);
        m_pictures[slot]->setHidden(paths[slot]->empty());
        if (!paths[slot]->empty())
            loadPicture(m_pictures[slot], *paths[slot], 3, kBookPlaceholder);
    }
    m_delete->setFrame(m_frame->deleteBtnF);
    m_delete->setHidden(!m_frame->isOwn());

    // The cell owns the views and the views own these handlers, so the cell is captured weakly.
    // The handlers read m_frame when the tap comes, not when they are made, and so report the
    // comment the cell shows by then.
    std::weak_ptr<BookCommentViewCell> weak = std::static_pointer_cast<BookCommentViewCell>(shared_from_this());
    m_userLogo->onTap = [weak] {
        if (auto cell = weak.lock(); cell && cell->bookCommentClickUserLogoBlock)
            cell->bookCommentClickUserLogoBlock(cell->m_frame->bookComment()->senderId);
    };
    for (int slot = 0; slot < 3; ++slot)
        m_pictures[slot]->onTap = [weak, slot] {
            if (auto cell = weak.lock(); cell && cell->bookCommentLookPictureBlock)
                cell->bookCommentLookPictureBlock(slot, cell->m_frame->bookComment());
        };
    // Targets add up, unlike onTap, which is replaced. Without this, a cell filled for the third
    // time would call likeBlock three times for one tap.
    m_like->removeAllTargets();
    m_like->addTarget([weak](UIControl&) {
        if (auto cell = weak.lock(); cell && cell->likeBlock)
            cell->likeBlock(cell->m_frame);
    }, UIControlEventTouchUpInside);
    m_delete->removeAllTargets();
    m_delete->addTarget([weak](UIControl&) {
        if (auto cell = weak.lock(); cell && cell->bookCommentDeleteBlock)
            cell->bookCommentDeleteBlock(cell->m_frame->bookComment()->rid);
    }, UIControlEventTouchUpInside);
}

// MARK: - BookCommentTableView

std::shared_ptr<BookCommentTableView> BookCommentTableView::make()
{
    auto table = std::make_shared<BookCommentTableView>();
    table->setDataSource(table);
    table->setDelegate(table);
    return table;
}

BookCommentTableView::BookCommentTableView()
{
    setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    setBackgroundColor(UIColor::rgb(245, 245, 245));
}

// The one place that ties section numbers to data: 1 is the hot list, 2 the newest. Section 0
// holds just the write button in its header, so it gets null, and callers treat null as no rows.
const std::vector<std::shared_ptr<BookCommentCellFrame>>* BookCommentTableView::listOf(int64_t section) const
{
    if (section == 1)
        return &hotcommentArray;
    if (section == 2)
        return &bookCommentArray;
    return nullptr;
}

// To be called after either array changes. The "nothing here" band appears only when both lists
// are empty; otherwise an empty view replaces it, which also removes a band left from before.
void BookCommentTableView::reloadCommentTB()
{
    setTableFooterView(hotcommentArray.empty() && bookCommentArray.empty() ? textBand(150, kEmptyText) : UIView::make<UIView>());
    reloadData();
}

bool BookCommentTableView::isLiked(int64_t rid) const
{
    return std::find(m_liked.begin(), m_liked.end(), rid) != m_liked.end();
}

// Sends the like and updates the list only after the service has answered. A rid waits in m_liking
// during the request and moves to m_liked on success, and the cells read m_liked to choose between
// "赞" and "已赞".
void BookCommentTableView::likeReply(const std::shared_ptr<BookCommentCellFrame>& frame)
{
    if (!frame || !frame->bookComment())
        return;
    const int64_t rid = frame->bookComment()->rid;
    // One like per experience while the list shows it: a second tap, or one
    // while the first is on its way, sends nothing.
    if (isLiked(rid) || std::find(m_liking.begin(), m_liking.end(), rid) != m_liking.end())
        return;
    m_liking.push_back(rid);
    std::weak_ptr<BookCommentTableView> weak = std::static_pointer_cast<BookCommentTableView>(shared_from_this());
    CloudManager::sharedInstance().asyncPostLikeBookCommentByreplyId(rid,
        [weak, frame, rid](std::optional<std::string> reply, CMErrorPtr) {
            auto table = weak.lock();
            if (!table)
                return;
            // Removed on success and failure alike. After a failure the rid is in neither list, so
            // the user can try again.
            std::erase(table->m_liking, rid);
            if (!reply)
                return;
            MyHelper::addZadTrackCustomEvent("classgroup_picturebook_bookdetail_addlike", std::nullopt);
            table->m_liked.push_back(rid);
            // The order counts: the new number first, then the layout that measures it, then the
            // reload that draws both. Going from 9 to 10, for example, needs a wider button.
            frame->bookComment()->likeCount += 1;
            frame->layout();
            table->reloadData();
        });
}

int64_t BookCommentTableView::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    const auto* list = listOf(section);
    return list ? static_cast<int64_t>(list->size()) : 0;
}

std::shared_ptr<UITableViewCell> BookCommentTableView::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                       const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<BookCommentViewCell>(table.dequeueReusableCellWithIdentifier(BookCommentViewCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<BookCommentViewCell>();
    const auto* list = listOf(indexPath.section);
    // A row the list no longer has still needs a cell, so one is returned without being filled.
    if (!list || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(list->size()))
        return cell;
    const auto& frame = (*list)[static_cast<size_t>(indexPath.row)];
    // Section 1 is what marks a comment as hot. Whether it is liked is looked up by rid at each
    // fill, so the mark survives reuse and reloads.
    cell->setBookCommentCellFrame(frame, indexPath.section == 1, frame->bookComment() && isLiked(frame->bookComment()->rid));
    std::weak_ptr<BookCommentTableView> weak = std::static_pointer_cast<BookCommentTableView>(shared_from_this());
    cell->bookCommentClickUserLogoBlock = [weak](int64_t userId) {
        if (auto self = weak.lock(); self && self->didCommentTbLookUserProCardHandler)
            self->didCommentTbLookUserProCardHandler(userId);
    };
    cell->bookCommentLookPictureBlock = [weak](int64_t slot, const std::shared_ptr<PictureBookReply>& reply) {
        auto self = weak.lock();
        if (!self || !self->didCommentTbSelectedRowHandler || !reply)
            return;
        self->didCommentTbSelectedRowHandler(slot, BookCommentCellFrame(reply).pictures());
    };
    cell->likeBlock = [weak](const std::shared_ptr<BookCommentCellFrame>& liked) {
        if (auto self = weak.lock())
            self->likeReply(liked);
    };
    cell->bookCommentDeleteBlock = [weak](int64_t rid) {
        if (auto self = weak.lock(); self && self->didDeleteCommentHandler)
            self->didDeleteCommentHandler(rid);
    };
    return cell;
}

// The height was worked out in BookCommentCellFrame::layout, so nothing is measured while
// scrolling.
double BookCommentTableView::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    const auto* list = listOf(indexPath.section);
    if (!list || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(list->size()))
        return 0;
    return (*list)[static_cast<size_t>(indexPath.row)]->cellHeight;
}

// These heights have to match the views built in the next method: 50 for the write bar, 45 for a
// list title, and 0 where that method returns null for an empty list.
double BookCommentTableView::tableViewHeightForHeaderInSection(UITableView&, int64_t section)
{
    if (section == 0)
        return 50;
    const auto* list = listOf(section);
    return list && !list->empty() ? 45 : 0;
}

std::shared_ptr<UIView> BookCommentTableView::tableViewViewForHeaderInSection(UITableView&, int64_t section)
{
    const double W = screenWidth();
    if (section == 0) {
        auto bar = UIView::make<UIView>(CGRect(0, 0, W, 50));
        bar->setBackgroundColor(UIColor::whiteColor());
        auto write = UIButton::buttonWithType(UIButtonType::Custom);
        write->setFrame(CGRect(10, 8, W - 20, 35));
        write->layer().cornerRadius = 4;
        write->setBackgroundColor(UIColor::rgb(223, 223, 223, 0.5));
        write->setImage(appImageNamed("location_write_penicon"), UIControlStateNormal);
        write->setTitle("我来写心得...", UIControlStateNormal);
        write->setTitleColor(UIColor::rgb(177, 177, 178), UIControlStateNormal);
        write->setTitleFont(UIFont::systemFontOfSize(13));
        std::weak_ptr<BookCommentTableView> weak = std::static_pointer_cast<BookCommentTableView>(shared_from_this());
        write->addTarget([weak](UIControl&) {
            if (auto self = weak.lock(); self && self->didPublishCommentHandler)
                self->didPublishCommentHandler();
        }, UIControlEventTouchUpInside);
        bar->addSubview(write);
        return bar;
    }
    const auto* list = listOf(section);
    if (!list || list->empty())
        return nullptr;
    auto bar = UIView::make<UIView>(CGRect(0, 0, W, 45));
    bar->setBackgroundColor(UIColor::whiteColor());
    auto strip = UIView::make<UIView>(CGRect(0, 10, W, 35));
    strip->setBackgroundColor(UIColor::whiteColor());
    auto label = UIView::make<UILabel>(CGRect(12, 0, 120, 25));
    label->setFont(UIFont::systemFontOfSize(16));
    label->setTextColor(UIColor { 0, 0, 0, 0.8 });
    // The number comes from the book record, not from the rows in the list, so the two can differ.
    // Without a book it is 0; a hotCommentCount of 3 reads "热门心得(3)".
    const int64_t count = pictureBook ? (section == 1 ? pictureBook->hotCommentCount : pictureBook->commentCount) : 0;
    label->setText((section == 1 ? "热门心得(" : "最新心得(") + std::to_string(count) + ")");
    strip->addSubview(label);
    // The strip begins 10 points down, so y = 34 inside it puts the line at 44 in the 45-point
    // bar, just above the first row.
    auto line = UIView::make<UIView>(CGRect(0, 34, W, 0.5));
    line->setBackgroundColor(UIColor::rgb(223, 223, 223));
    strip->addSubview(line);
    bar->addSubview(strip);
    return bar;
}

}
