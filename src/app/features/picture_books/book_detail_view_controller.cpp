/*
 * Runs one picture book's detail screen: viewDidLoad builds the header and tables, wires their
 * callbacks, then sends two independent requests, one for the book and one for its pages. The
 * book's answer fills the header and the hot experiences and only then asks for the latest ones,
 * which later loads extend from the last row's id. Callbacks and requests hold the screen weakly,
 * so an answer that comes after it is gone changes nothing. Scroll progress, sent as a
 * notification, shows or dismisses the audio player, and m_canRemoveNotification decides whether
 * that observer outlives a disappearance.
 */
#include "app/features/picture_books/book_detail_view_controller.h"

#include "app/features/picture_books/picture_book_homes.h"
#include "app/features/picture_books/picture_book_support.h"
#include "app/features/picture_books/ui_names.h"

#include "app/common/app_image.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/share/general_share_view.h"
#include "app/common/share/inside_forward_select_view_controller.h"

#include "kit/fenk_parallax_header.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/window.h"

#include <nlohmann/json.hpp>

#include <map>

namespace sprout {

using namespace picture_books;

namespace {

}

// MARK: - BookDetailHeaderView

BookDetailHeaderView::BookDetailHeaderView()
    : UIView(CGRect(0, 0, screenWidth(), kHeight))
{
    const double W = screenWidth();
    auto background = UIView::make<UIImageView>(appImageNamed("pictureBookBg.jpg"));
    background->setFrame(CGRect(0, 0, W, kHeight));
    background->setContentMode(UIViewContentMode::ScaleAspectFill);
    background->setClipsToBounds(true);
    addSubview(background);
    m_cover = UIView::make<UIImageView>(CGRect(12, 12, 60, 80));
    m_cover->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_cover->setClipsToBounds(true);
    addSubview(m_cover);
    auto dim = UIView::make<UIView>(CGRect(12, 12, 65, 80));
    dim->setBackgroundColor(UIColor { 0, 0, 0, 0.2 });
    addSubview(dim);
    m_play = UIView::make<UIImageView>(appImageNamed("ic_video_play"));
    // Centres the 55-point icon on the 60 by 80 cover at (12, 12): the cover's middle is (42, 52),
    // so the origin is (14.5, 24.5). The icon ends at 79.5 and the caption starts 5 points higher,
    // at 74.5, which keeps it inside the cover's bottom edge at 92.
    m_play->setFrame(CGRect(12 + 30 - 27.5, 12 + 40 - 27.5, 55, 55));
    // The icon and its caption start hidden, and stay so until the loaded book tells whether it
    // has audio.
    m_play->setHidden(true);
    m_play->setUserInteractionEnabled(true);
    m_playTint = UIView::make<UILabel>(CGRect(12, m_play->frame().maxY() - 5, 60, 15));
    m_playTint->setText("点击播放");
    m_playTint->setFont(UIFont::systemFontOfSize(12));
    m_playTint->setTextColor(UIColor::whiteColor());
    m_playTint->setTextAlignment(NSTextAlignment::Center);
    m_playTint->setHidden(true);
    m_playTint->setUserInteractionEnabled(true);
    addSubview(m_play);
    addSubview(m_playTint);
    m_name = UIView::make<UILabel>(CGRect(80, 15, W - 80 - 12, 34));
    m_name->setFont(UIFont::systemFontOfSize(14));
    m_name->setTextColor(UIColor::whiteColor());
    m_name->setNumberOfLines(2);
    addSubview(m_name);
    m_desp = UIView::make<UILabel>(CGRect(80, 49, W - 80 - 12, 45));
    m_desp->setFont(UIFont::systemFontOfSize(12));
    m_desp->setTextColor(UIColor::whiteColor());
    m_desp->setNumberOfLines(3);
    addSubview(m_desp);
}

// Fills the header from the book; null leaves what is shown. It needs shared_from_this, so the
// header must already be owned by a shared_ptr, which is why the taps are wired here and not in
// the constructor.
void BookDetailHeaderView::setBook(const std::shared_ptr<PictureBook>& book)
{
    if (!book)
        return;
    loadPicture(m_cover, book->cover, 6, kBookPlaceholder);
    std::weak_ptr<BookDetailHeaderView> weak = std::static_pointer_cast<BookDetailHeaderView>(shared_from_this());
    // The closure is stored on subviews the header owns, so a strong capture would keep the header
    // alive in a cycle. The block is looked up at tap time, so it may be assigned before or after
    // setBook.
    auto play = [weak] {
        if (auto header = weak.lock(); header && header->playAudioPictrueBookBlock)
            header->playAudioPictrueBookBlock();
    };
    m_play->onTap = play;
    m_playTint->onTap = play;
    m_desp->setText(book->desp);
    m_name->setText(book->title);
}

// The argument means "show": true reveals the icon and its caption, false hides both. Callers pass
// the book's audio flag straight in, without negating it.
void BookDetailHeaderView::setPlayImageViewHidden(bool show)
{
    m_play->setHidden(!show);
    m_playTint->setHidden(!show);
}

// MARK: - BookDetailNewViewController

BookDetailNewViewController::~BookDetailNewViewController()
{
    // Drops the scroll observer for a screen destroyed while m_canRemoveNotification was false,
    // when viewDidDisappear leaves it registered.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Takes the opener's inputs by name. A value that idValue can't read keeps the earlier one, and
// the key still counts as handled; other keys go to the base class. The mode has to arrive before
// viewDidLoad, which reads it to decide on the tabs.
void BookDetailNewViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "bookId") {
        if (auto id = idValue(value))
            m_bookId = *id;
        return;
    }
    if (key == "bookDetailFromAppBuild") {
        if (auto mode = idValue(value))
            m_mode = *mode;
        return;
    }
    OrvySegmentedPagerController::setValue(key, value);
}

void BookDetailNewViewController::viewDidLoad()
{
    OrvySegmentedPagerController::viewDidLoad();
    // Any value at or below 0 other than 0 itself serves as "no progress seen yet": the first
    // report then acts whether it is positive or exactly 0.
    m_oldScaleH = -100;
    m_firstIn = true;
    m_canOpenAudioView = true;
    // The teachers' catalogue asks for the lesson plan; every other opener
    // leaves the two tabs.
    if (m_mode != 1)
        m_mode = 2;
    setPageName("绘本详情");
    setTitle(kBookDetailTitle);
    // The tables, header and bar button are owned by this screen and keep these closures, so
    // capturing the screen strongly would stop it from ever being released.
    auto weak = weakOf(this);
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("分享", [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->rightBarAction();
    }));

    auto pager = segmentedPager();
    pager->setMinimumHeaderHeight(-44);
    pager->setBackgroundColor(UIColor::whiteColor());
    pager->segmentedControl()->setBackgroundColor(UIColor::whiteColor());
    pager->setSegmentedControlPosition(OrvySegmentedPager::ControlTop);

    m_electronicTb = BookElectronicTableView::make();
    m_commentTb = BookCommentTableView::make();
    if (m_mode == 1)
        m_teacherTb = BookTeacherTableView::make();
    // Skips null pages just as loadElectronicBookData does when it fills the table, so a row
    // number means the same page in both lists. With pages A, null, B the table has rows A and B,
    // and row 1 opens B.
    m_electronicTb->didElectronicTbSelectedRowHandler = [weak](int64_t row) {
        auto screen = weak.lock();
        if (!screen || !screen->m_electronicBook)
            return;
        std::vector<std::string> paths;
        for (const auto& page : screen->m_electronicBook->pictureBookImages)
            if (page)
                paths.push_back(page->picture);
        screen->openPhotos(paths, row, true);
    };
    m_commentTb->didCommentTbSelectedRowHandler = [weak](int64_t slot, const std::vector<std::string>& pictures) {
        if (auto screen = weak.lock())
            screen->openPhotos(pictures, slot, false);
    };
    m_commentTb->didCommentTbLookUserProCardHandler = [weak](int64_t userId) {
        auto screen = weak.lock();
        if (!screen || !screen->navigationController())
            return;
        LumoAudioBookListView::dismissAudioBookListView();
        // Set before the push, so that the viewDidDisappear it causes keeps the scroll observer.
        // viewDidAppear turns the flag back on when the user returns.
        screen->m_canRemoveNotification = false;
        auto card = ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", userId } });
        card->setHidesBottomBarWhenPushed(true);
        screen->navigationController()->pushViewController(card, true);
    };
    m_commentTb->didPublishCommentHandler = [weak] {
        if (auto screen = weak.lock())
            screen->openPublisher();
    };
    m_commentTb->didDeleteCommentHandler = [weak](int64_t rid) {
        if (auto screen = weak.lock())
            screen->deleteComment(rid);
    };

    m_header = std::make_shared<BookDetailHeaderView>();
    m_header->playAudioPictrueBookBlock = [weak] {
        auto screen = weak.lock();
        // The play icon follows the book's audio flag, but playing depends on audioCanPlay, so a
        // tap on a visible icon can do nothing.
        if (screen && screen->m_book && screen->m_book->audioCanPlay)
            LumoAudioBookListView::getAudioBookListView()->playAppointAudioBook(screen->m_book);
    };
    auto holder = UIView::make<UIView>(CGRect(0, 0, screenWidth(), BookDetailHeaderView::kHeight));
    holder->setBackgroundColor(UIColor::whiteColor());
    holder->addSubview(m_header);
    pager->setParallaxHeaderView(holder, 3, BookDetailHeaderView::kHeight);
    pager->reloadData();

    // Requested last, because the answers write into the header and tables without checking that
    // they exist.
    loadBookDetailData();
    loadElectronicBookData();
    m_observing = true;
    platform::NotificationCenter::defaultCenter().addObserver(this, UIScrollViewParallaxHeader::kCurrentOffsetYNotification,
        [weak](const platform::Notification& note) {
            auto screen = weak.lock();
            // The pointer form of any_cast gives null for another payload type instead of
            // throwing, so such a notification is dropped by the check below.
            const auto* values = std::any_cast<std::map<std::string, std::string>>(&note.object);
            if (!screen || !values)
                return;
            auto found = values->find(UIScrollViewParallaxHeader::kScaleProgressKey);
            if (found == values->end())
                return;
            // std::stod throws on text that isn't a number or is out of range. That report is
            // ignored and the next one is handled as usual.
            try {
                screen->receiveCurrentOffsetY(std::stod(found->second));
            } catch (const std::exception&) {
            }
        });
}

void BookDetailNewViewController::viewDidAppear(bool animated)
{
    OrvySegmentedPagerController::viewDidAppear(animated);
    m_canRemoveNotification = true;
    // False after the last handled progress was 0, so coming back to a screen in that state
    // doesn't bring the player up again.
    if (m_canOpenAudioView)
        LumoAudioBookListView::showAudioBookListView();
    // Set by openPublisher, so the latest experiences are fetched again on return whether or not
    // something was published. It is cleared first, so one visit causes one refresh.
    if (m_publishComment) {
        m_publishComment = false;
        headerrefreshCommentData();
    }
}

void BookDetailNewViewController::viewDidDisappear(bool animated)
{
    OrvySegmentedPagerController::viewDidDisappear(animated);
    // Removes the observer only when no push asked to keep it. m_observing makes the removal
    // happen once, even if the screen disappears again.
    if (m_canRemoveNotification && m_observing) {
        m_observing = false;
        platform::NotificationCenter::defaultCenter().removeObserver(this, UIScrollViewParallaxHeader::kCurrentOffsetYNotification);
    }
}

// Acts only on crossings between zero and positive, not on every scroll step. From -100, a
// progress of 0.8 shows the player, 0.4 does nothing, 0 dismisses it, a second 0 does nothing, and
// 0.2 shows it again. Negative progress matches neither branch and leaves the state alone.
void BookDetailNewViewController::receiveCurrentOffsetY(double progress)
{
    if (progress > 0 && m_oldScaleH <= 0) {
        m_oldScaleH = progress;
        m_canOpenAudioView = true;
        LumoAudioBookListView::showAudioBookListView();
    } else if (progress == 0 && m_oldScaleH != 0) {
        m_oldScaleH = 0;
        m_canOpenAudioView = false;
        LumoAudioBookListView::dismissAudioBookListView();
    }
}

int64_t BookDetailNewViewController::numberOfPagesInSegmentedPager(OrvySegmentedPager&) { return m_mode == 1 ? 3 : 2; }

std::optional<std::string> BookDetailNewViewController::segmentedPagerTitleForSectionAtIndex(OrvySegmentedPager&, int64_t index)
{
    // The order must match segmentedPagerViewForPageAtIndex. The third title is reachable only in
    // mode 1; in mode 2, index 2 gives nullopt although the array holds an entry for it.
    static const char* titles[] = { "电子绘本", "心得", "绘本教案" };
    if (index < 0 || index >= (m_mode == 1 ? 3 : 2))
        return std::nullopt;
    return titles[index];
}

std::shared_ptr<UIView> BookDetailNewViewController::segmentedPagerViewForPageAtIndex(OrvySegmentedPager&, int64_t index)
{
    if (index == 0)
        return m_electronicTb;
    if (index == 1)
        return m_commentTb;
    if (index == 2 && m_teacherTb)
        return m_teacherTb;
    // An index without a table gets an empty view, so the pager is never handed null.
    return UIView::make<UIView>();
}

// Answers from the list openPhotos filled last. The index is unsigned, so the upper bound is the
// only check needed; past the end it gives null.
ZoviPhotoPtr BookDetailNewViewController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    return index < m_photos.size() ? m_photos[index] : nullptr;
}

// Loads the book and spreads it over the header, the lesson plan, the hot experiences and the
// audio player. The HUD is captured strongly and hidden before the screen is checked, so it goes
// away on failure and when the screen is already gone.
void BookDetailNewViewController::loadBookDetailData()
{
    auto hud = HudHelper::showMessag("", nullptr);
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncrequestGetBookDetailByschoolBookId(m_bookId,
        [weak, hud](std::shared_ptr<PictureBook> book, CMErrorPtr) {
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen || !book)
                return;
            screen->m_book = book;
            screen->m_header->setBook(book);
            screen->m_header->setPlayImageViewHidden(book->audio);
            if (screen->m_teacherTb) {
                screen->m_teacherTb->setTecherUrl(book->explainUrl);
                screen->m_teacherTb->reloadTeacherTB();
            }
            screen->m_commentTb->pictureBook = book;
            // The hot rows must be in place before asyncLoadCommentData, because the first page's
            // answer looks at this list to decide whether the table gets a footer. Null replies
            // are left out, so a frame made here has a reply.
            if (book->hotPictureBookReply)
                for (const auto& reply : *book->hotPictureBookReply)
                    if (reply)
                        screen->m_commentTb->hotcommentArray.push_back(std::make_shared<BookCommentCellFrame>(reply));
            screen->m_commentTb->reloadCommentTB();
            screen->asyncLoadCommentData();
            LumoAudioBookListView::getAudioBookListView()->changeAudioBookWithPicBook(book);
        });
}

void BookDetailNewViewController::loadElectronicBookData()
{
    auto hud = HudHelper::showMessag("", nullptr);
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncRequestGetElectronicBookByBookId(m_bookId,
        [weak, hud](std::shared_ptr<ElectronicPictureBook> pages, CMErrorPtr) {
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            // Without pages the table is still reloaded, with its list unchanged. Answers are
            // appended rather than replaced, which relies on this being called once, from
            // viewDidLoad.
            if (pages) {
                screen->m_electronicBook = pages;
                for (const auto& page : pages->pictureBookImages)
                    if (page)
                        screen->m_electronicTb->dataSourceArray.push_back(page);
            }
            screen->m_electronicTb->reloadElectronicTB();
            screen->segmentedPager()->reloadData();
        });
}

// Asks for the page after the last latest row, or from 0 when there is none. If the list ends with
// rid 80, the request carries 80. Hot rows don't count towards this position.
void BookDetailNewViewController::asyncLoadCommentData()
{
    const auto& latest = m_commentTb->bookCommentArray;
    loadCommentDataByMinDataId(latest.empty() ? 0 : latest.back()->bookComment()->rid, false);
}

void BookDetailNewViewController::headerrefreshCommentData() { loadCommentDataByMinDataId(0, true); }

// Fetches one page of latest experiences and either appends it or, with replace, starts the list
// over. While a load is running a second append is dropped, since it would carry the same last id
// and add the same rows twice; a replace goes through regardless.
void BookDetailNewViewController::loadCommentDataByMinDataId(int64_t minDataId, bool replace)
{
    if (m_loadingComments && !replace)
        return;
    m_loadingComments = true;
    // Prefers the loaded book's own id and falls back to the opener's when the book hasn't
    // arrived.
    const int64_t bookId = m_book ? m_book->bookId : m_bookId;
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncrequestGetBookCommentListByschoolBookId(bookId, minDataId,
        [weak, replace](OptionalRecordList<PictureBookReply> page, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->m_loadingComments = false;
            auto table = screen->m_commentTb;
            // A missing page means the request failed: the rows stay and only the footer's spinner
            // stops. An empty page is a valid answer and is handled below as the end of the list.
            if (!page) {
                if (auto footer = table->refreshFooter())
                    footer->endRefreshing();
                return;
            }
            // Cleared only once the new page is here, so a failed refresh keeps the rows already
            // shown.
            if (replace)
                table->bookCommentArray.clear();
            for (const auto& reply : *page)
                if (reply)
                    table->bookCommentArray.push_back(std::make_shared<BookCommentCellFrame>(reply));
            if (!replace) {
                // The first append decides on the footer, once. With no hot and no latest rows
                // none is installed, and the flag goes down so later appends don't install one
                // either. With 2 hot rows and an empty page the footer is installed and at once
                // marked as having no more data.
                if (screen->m_firstIn && table->hotcommentArray.empty() && table->bookCommentArray.empty())
                    screen->m_firstIn = false;
                if (screen->m_firstIn) {
                    screen->m_firstIn = false;
                    table->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([weak] {
                        if (auto again = weak.lock())
                            again->asyncLoadCommentData();
                    }));
                }
                if (auto footer = table->refreshFooter()) {
                    footer->endRefreshing();
                    if (page->empty())
                        footer->endRefreshingWithNoMoreData();
                }
            } else if (auto footer = table->refreshFooter()) {
                // The list is back at its first page, so a footer that had reached the end has to
                // allow loading older rows again.
                footer->resetNoMoreData();
            }
            table->reloadCommentTB();
        });
}

// Deletes on the server first and touches the list only on success. The row is then removed
// locally without another fetch; if it was the last one, the next page is asked for from the new
// last row's rid.
void BookDetailNewViewController::deleteComment(int64_t rid)
{
    auto hud = HudHelper::showMessag("", nullptr);
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncPostDeleteBookCommentByreplyId(rid, [weak, hud, rid](bool deleted, CMErrorPtr) {
        auto screen = weak.lock();
        if (deleted && screen) {
            if (hud)
                hud->setLabelText("删除成功");
            auto& latest = screen->m_commentTb->bookCommentArray;
            auto found = std::find_if(latest.begin(), latest.end(),
                [rid](const auto& frame) { return frame->bookComment() && frame->bookComment()->rid == rid; });
            if (found != latest.end())
                latest.erase(found);
            screen->m_commentTb->reloadData();
        }
        // Outside the success branch, so the HUD also closes when the deletion failed or the
        // screen is gone.
        if (hud)
            hud->hide(true, 0.5);
    });
}

// Opens the photo viewer on the given pictures, for both the scanned pages and an experience's
// pictures. They share m_photos, which each opening refills before the viewer is created, since
// this screen is its delegate and answers from that list. Without a navigation controller or
// pictures nothing happens.
void BookDetailNewViewController::openPhotos(const std::vector<std::string>& paths, int64_t index, bool fromPages)
{
    auto navigation = navigationController();
    if (!navigation || paths.empty())
        return;
    m_photos.clear();
    // A path that yields no address still adds a photo, with an empty one, so that positions in
    // m_photos keep matching the index passed in.
    for (const auto& path : paths)
        m_photos.push_back(ZoviPhoto::photoWithURL(MyHelper::createImageUrl(path, 0).value_or("")));
    m_canRemoveNotification = false;
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<BookDetailNewViewController>(shared_from_this()));
    browser->setZoomPhotosToFill(false);
    browser->setEnableSwipeToDismiss(true);
    if (fromPages) {
        browser->setDisplayActionButton(false);
        browser->setDisplaySelectionButtons(false);
        browser->setPaddingMultiples(true);
        LumoAudioBookListView::dismissAudioBookListView();
    }
    // Clamped before the cast, because a negative number would turn into a huge unsigned index: -1
    // would become 18446744073709551615.
    browser->setCurrentPhotoIndex(static_cast<std::uint64_t>(std::max<int64_t>(index, 0)));
    navigation->pushViewController(browser, true);
}

void BookDetailNewViewController::openPublisher()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    MyHelper::addZadTrackCustomEvent("classgroup_picturebook_bookdetail_publishcomment", std::nullopt);
    auto publisher = ScreenRegistry::shared().instantiate("PublishBookExpViewController", { { "bookId", m_bookId } });
    publisher->setTitle("发布心得");
    // Both flags are set before the push: one makes the next viewDidAppear refresh the
    // experiences, the other keeps the scroll observer through the disappearance.
    m_publishComment = true;
    m_canRemoveNotification = false;
    navigation->pushViewController(publisher, true);
}

// Fetches the share key first and opens the share view only when it arrives. The request uses the
// opener's book id, so sharing doesn't wait for the book to load.
void BookDetailNewViewController::rightBarAction()
{
    auto weak = weakOf(this);
    CloudManager::sharedInstance().requestPictrueBookSharePublicKey(m_bookId, [weak](std::optional<std::string> key) {
        auto screen = weak.lock();
        if (!screen)
            return;
        MyHelper::addZadTrackCustomEvent("classgroup_picturebook_bookdetail_share", std::nullopt);
        // Without a key the outside targets would share a page of nothing.
        if (!key || key->empty()) {
            HudHelper::showMessage("暂时无法分享，请稍后再试", nullptr);
            return;
        }
        // The book may still be missing here; title, description and cover are then passed as
        // nullopt rather than as empty texts.
        const auto& book = screen->m_book;
        GeneralShareView::sharedWithSharedKey(key, book ? std::optional(book->title) : std::nullopt,
            book ? std::optional(book->desp) : std::nullopt, book ? std::optional(book->cover) : std::nullopt, keyWindow(),
            [weak](const ShareCardInfoPtr& card) {
                if (auto again = weak.lock())
                    again->shareToClass(card);
            });
    });
}

// Sends the card on to the class chat picker. Membership is checked first, so someone signed out
// or without a class gets the alert and no picker; a missing card or navigation controller ends it
// silently.
void BookDetailNewViewController::shareToClass(const ShareCardInfoPtr& card)
{
    auto account = CloudManager::sharedInstance().currentAccount();
    if (!account || !account->isInClass()) {
        platform::CustomAlertView::make("您还没有加入班级圈，无法分享到班级圈！", std::nullopt, "确定", std::nullopt)->show();
        return;
    }
    auto navigation = navigationController();
    if (!navigation || !card)
        return;
    auto forward = std::make_shared<InsideForwardSelectViewController>();
    forward->setShareCardInfo(card);
    forward->setShareCardFromType(8);
    forward->setContentId(m_bookId);
    navigation->pushViewController(forward, true);
}

// Lets other screens open this one by name. The arguments are applied through setValue before the
// screen is handed back, so the book id and mode are set by the time viewDidLoad runs. Arguments
// that aren't an object are ignored, which leaves book id 0 and mode 2.
void registerBookDetailScreen()
{
    ScreenRegistry::shared().registerScreen(BookDetailNewViewController::kClassName, [](const nlohmann::json& arguments) {
        auto screen = std::make_shared<BookDetailNewViewController>();
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return std::static_pointer_cast<platform::UIViewController>(screen);
    }, { "bookId", "bookDetailFromAppBuild" });
}

}
