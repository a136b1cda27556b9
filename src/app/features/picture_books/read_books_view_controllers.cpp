/*
 * Drives two paged lists of borrowed books, one for a child and one for a school. The child's
 * screen starts with the membership request: vipArrived either puts the table on screen and begins
 * loading loans, or shows the guide page with its apply button. Opening the membership page sets
 * m_getVip, so the membership is read again when the screen next appears. In both screens
 * m_history supplies the rows and the cursor for the next page, m_loading keeps requests from
 * overlapping, and pageArrived adds what came. Replies hold the screen weakly, so one that arrives
 * after the screen is gone changes nothing.
 */
#include "app/features/picture_books/read_books_view_controllers.h"

#include "app/features/picture_books/ui_names.h"

#include "app/features/picture_books/book_cells.h"
#include "app/features/picture_books/books_list_view_controller.h"
#include "app/features/picture_books/picture_book_support.h"

#include "app/common/app_image.h"
#include "app/common/lists/paged_table.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/web/web_address.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/foundation/log.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

namespace sprout {

using namespace picture_books;

namespace {

CGSize screenSize() { return UIScreen::mainScreen().bounds().size; }

}

// The size is cast to signed before the comparison, so a negative row is not turned into a huge
// unsigned number. With three loans, rows 0 to 2 give a record, while -1 and 3 give null.
std::shared_ptr<BorrowBookHistory> loanAt(const std::vector<std::shared_ptr<BorrowBookHistory>>& loans, int64_t row)
{
    if (row < 0 || row >= static_cast<int64_t>(loans.size()))
        return nullptr;
    return loans[static_cast<size_t>(row)];
}

// MARK: - MyReadBooksViewController

void MyReadBooksViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName(kTitle);
    m_firstIn = true;
    m_getVip = false;
    loadVipInfo();
    // Called for its effect: the table and its banner header are built now, though the table joins
    // the view only once vipArrived finds the membership open.
    tableView();
}

void MyReadBooksViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // True only after vipInviteClicked, so an ordinary return, for example from a book's detail,
    // does not ask for the membership again.
    if (m_getVip)
        loadVipInfo();
}

void MyReadBooksViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Rebuilding the header counts the unread messages again, so the button shows the new number
    // after a visit to the messages. Once the count is 0, createHeaderUiView clears m_isReadMsg
    // and these rebuilds stop. The field is tested directly because tableView() would create the
    // table.
    if (m_isReadMsg && m_tableView)
        m_tableView->setTableHeaderView(createHeaderUiView());
}

// Builds the table on first use and returns the same one afterwards. It needs shared_from_this(),
// so the screen must already be owned by a shared_ptr; calling this from a constructor would fail.
const std::shared_ptr<UITableView>& MyReadBooksViewController::tableView()
{
    if (m_tableView)
        return m_tableView;
    const auto size = screenSize();
    m_tableView = UIView::make<UITableView>(CGRect(0, 0, size.width, size.height - 105));
    auto self = std::static_pointer_cast<MyReadBooksViewController>(shared_from_this());
    m_tableView->setDataSource(self);
    m_tableView->setDelegate(self);
    configureBookListTable(*m_tableView, listBackgroundColor());
    m_tableView->setRowHeight(MyBookBorrowingViewCell::kRowHeight);
    m_tableView->setSectionHeaderHeight(MyBorrowingBookHeaderView::kHeight);
    m_tableView->setTableHeaderView(createHeaderUiView());
    return m_tableView;
}

// Asks for the membership of childId, which the owner must set before the view loads. A reply
// without a membership leaves the screen and m_getVip as they were, so a refresh due after the
// membership page is tried again at the next appearance.
void MyReadBooksViewController::loadVipInfo()
{
    auto hud = HudHelper::showMessag("", view());
    LumoAudioBookListView::initAudioData();
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncrequestGetVipChildInfoByChildId(childId,
        [weak, hud](std::shared_ptr<PictureBookVip> vip, CMErrorPtr) {
            // Hidden before the screen is checked, so the progress view goes away on a failed
            // reply too, or when the screen no longer exists.
            if (hud)
                hud->hide(true);
            if (auto screen = weak.lock(); screen && vip)
                screen->vipArrived(vip);
        });
}

void MyReadBooksViewController::vipArrived(const std::shared_ptr<PictureBookVip>& vip)
{
    m_vip = vip;
    if (vip->vipOpen) {
        // Taking the table out and adding it again makes it the last subview, so it lies over a
        // guide shown earlier. It also reaches past the apply button: on a screen 640 high the
        // table ends at 535 and the button at 473.
        if (m_tableView && m_tableView->superview())
            m_tableView->removeFromSuperview();
        view()->addSubview(tableView());
        asyncLoadData();
    } else {
        // The id in the reply replaces the screen's own, and vipInviteClicked then puts it in the
        // address it opens.
        childId = vip->childId;
        showGuide();
    }
    // Cleared only here, once a membership has really arrived.
    m_getVip = false;
}

void MyReadBooksViewController::showGuide()
{
    const auto size = screenSize();
    // The guide and the button are made together, so testing m_guide covers both and repeated
    // calls add no second pair. The address below is still requested on each call, since the new
    // membership record may carry another one.
    if (!m_guide) {
        m_guide = UIView::make<UIWebView>(CGRect(0, 0, size.width, size.height - 215));
        view()->addSubview(m_guide);
        m_applyButton = UIButton::buttonWithType(UIButtonType::Custom);
        // The button sits 13 points under the guide and is centred by taking half its width from
        // the middle. On a 320 by 640 screen the guide is 425 high and the button starts at x 100,
        // y 438.
        m_applyButton->setFrame(CGRect(size.width / 2 - 60, size.height - 215 + 13, 120, 35));
        m_applyButton->setBackgroundColor(UIColor { 1.0, 0.392, 0.294, 1 });
        m_applyButton->setTitle("申请借阅", UIControlStateNormal);
        m_applyButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        m_applyButton->addTarget(targetAction(weakOf(this).lock(), &MyReadBooksViewController::vipInviteClicked),
                                 UIControlEventTouchUpInside);
        view()->addSubview(m_applyButton);
    }
    // The guide is the service's own page: an address elsewhere is not
    // loaded into the application.
    if (isServiceWebAddress(m_vip->guideUrl))
        m_guide->loadRequest(NSURLRequest::requestWithURL(m_vip->guideUrl));
    else
        NSLog("picture books: the membership guide address is not the service's, not loaded");
}

void MyReadBooksViewController::vipInviteClicked()
{
    // Set before leaving, so that viewWillAppear reloads the membership on return and an
    // application or renewal made there shows up.
    m_getVip = true;
    // The parameter is appended without a separator, so the base address must already end where a
    // parameter can follow. For child 42 the text added is "childId=42".
    const std::string address
        = CloudManager::sharedInstance().uriPayHaveNativeStr(true) + "childId=" + std::to_string(childId);
    if (auto navigation = navigationController())
        navigation->pushViewController(ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", address } }),
                                       true);
}

void MyReadBooksViewController::headerViewClick()
{
    auto navigation = navigationController();
    // The banner can exist before the membership reply has come, so a tap may find no m_vip to
    // take the address from.
    if (!m_vip || !navigation)
        return;
    navigation->pushViewController(
        ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", m_vip->guideUrl } }), true);
}

void MyReadBooksViewController::messageBtnClick() { pushBookMessages(*this); }

// Builds a new header on each call and, as a side effect, records in m_isReadMsg whether it has a
// message button; viewDidAppear relies on that flag. The banner takes 80 points. With unread
// messages the height is 130, which holds the button from 88 to 123.
std::shared_ptr<UIView> MyReadBooksViewController::createHeaderUiView()
{
    const int64_t unread = unreadPictureBookMessageCount();
    const double width = screenSize().width;
    auto header = UIView::make<UIView>(CGRect(0, 0, width, unread > 0 ? 130 : 80));
    header->setBackgroundColor(UIColor::clearColor());
    auto banner = UIView::make<UIImageView>(appImageNamed("book_borrow_header_banner.jpg"));
    banner->setFrame(CGRect(0, 0, width, 80));
    banner->setUserInteractionEnabled(true);
    auto weak = weakOf(this);
    // The screen owns the table, which holds this banner, so a strong capture here would form a
    // cycle and keep the screen alive.
    banner->onTap = [weak] {
        if (auto screen = weak.lock())
            screen->headerViewClick();
    };
    header->addSubview(banner);
    m_isReadMsg = unread > 0;
    if (m_isReadMsg) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRect(width / 2 - 60, 80 + 8, 120, 35));
        button->setBackgroundColor(UIColor { 0.333, 0.337, 0.341, 1 });
        button->layer().cornerRadius = 4;
        button->setImage(appImageNamed("book_new_message"), UIControlStateNormal);
        button->setTitle(std::to_string(unread) + "条新消息", UIControlStateNormal);
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        button->setTitleFont(UIFont::systemFontOfSize(15));
        button->addTarget(targetAction(weak.lock(), &MyReadBooksViewController::messageBtnClick), UIControlEventTouchUpInside);
        header->addSubview(button);
    }
    return header;
}

std::shared_ptr<UIView> MyReadBooksViewController::addEmptyLabel(const CGRect& frame)
{
    auto holder = UIView::make<UIView>(frame);
    // The label is made once and reused, while the holder is new each time and takes the caller's
    // frame.
    if (!m_emptyLabel) {
        m_emptyLabel = UIView::make<UILabel>(CGRect(10, 10, screenSize().width - 25, 60));
        m_emptyLabel->setNumberOfLines(2);
        m_emptyLabel->setTextAlignment(NSTextAlignment::Center);
        m_emptyLabel->setFont(UIFont::systemFontOfSize(15));
        m_emptyLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
        m_emptyLabel->setText(kEmptyText);
    }
    holder->addSubview(m_emptyLabel);
    return holder;
}

void MyReadBooksViewController::asyncLoadData()
{
    // One request at a time: a second one started before the reply would send the same cursor and
    // bring the same loans twice.
    if (m_loading)
        return;
    m_loading = true;
    // The cursor is the id of the last loan held, or 0 for the first page. With loans 90, 87 and
    // 81 loaded, the next request sends 81. The last entry is read without a null test, so
    // m_history must hold no null records.
    const int64_t cursor = m_history.empty() ? 0 : m_history.back()->historyId;
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncrequestGetChildBorrowHistoryByChildId(childId, cursor,
        [weak](OptionalRecordList<BorrowBookHistory> page, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Cleared before the page is handled, on success and failure alike; otherwise
            // asyncLoadData would refuse every later call.
            screen->m_loading = false;
            if (page) {
                screen->pageArrived(*page);
                return;
            }
            const double width = screenSize().width;
            auto table = screen->tableView();
            // After a failure the empty text appears only if no loan is held; with rows on screen
            // a blank view takes the footer's place. m_firstIn is untouched, so the next
            // successful reply still counts as the first.
            table->setTableFooterView(screen->m_history.empty() ? screen->addEmptyLabel(CGRect(10, 25, width - 10, 100))
                                                                : UIView::make<UIView>());
            // A failed page leaves the footer ready for another try.
            if (auto footer = table->refreshFooter())
                footer->endRefreshing();
        });
}

void MyReadBooksViewController::pageArrived(const std::vector<std::shared_ptr<BorrowBookHistory>>& page)
{
    appendPresent(m_history, page);
    auto table = tableView();
    // Only an empty first page brings up the empty text. An empty later page means there are no
    // further loans, and goes to takePageIntoFooter with the rows already shown left in place.
    if (m_firstIn && page.empty()) {
        m_firstIn = false;
        table->setTableFooterView(addEmptyLabel(CGRect(10, 25, screenSize().width - 10, 100)));
        table->setShowsVerticalScrollIndicator(false);
    } else {
        auto weak = weakOf(this);
        takePageIntoFooter(*table, m_firstIn, page.empty(), [weak] {
            if (auto screen = weak.lock())
                screen->asyncLoadData();
        });
    }
    table->reloadData();
}

int64_t MyReadBooksViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_history.size());
}

std::shared_ptr<UITableViewCell> MyReadBooksViewController::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                            const NSIndexPath& indexPath)
{
    auto cell = MyBookBorrowingViewCell::cellWithTableView(table);
    cell->setBorrowBookHistory(loanAt(m_history, indexPath.row));
    return cell;
}

double MyReadBooksViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return MyBookBorrowingViewCell::kRowHeight;
}

double MyReadBooksViewController::tableViewHeightForHeaderInSection(UITableView&, int64_t)
{
    return MyBorrowingBookHeaderView::kHeight;
}

std::shared_ptr<UIView> MyReadBooksViewController::tableViewViewForHeaderInSection(UITableView&, int64_t)
{
    auto header = std::make_shared<MyBorrowingBookHeaderView>();
    auto weak = weakOf(this);
    // Renewing takes the same path as applying, so the membership is read again afterwards.
    header->bookVipRenewalsBlock = [weak] {
        if (auto screen = weak.lock())
            screen->vipInviteClicked();
    };
    header->setVipInfo(m_vip);
    return header;
}

void MyReadBooksViewController::tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath&)
{
    cell.setSeparatorInset({});
}

void MyReadBooksViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // A row without a record opens nothing, but the selection is cleared either way.
    if (auto record = loanAt(m_history, indexPath.row))
        pushBookDetail(*this, record->bookId);
    table.deselectRowAtIndexPath(indexPath, true);
}

// MARK: - OtherReadBooksViewController

void OtherReadBooksViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kTitle);
    m_firstIn = true;
    configureBookListTable(*tableView(), listBackgroundColor());
    // The first page is requested at once, without a membership step, so schoolId must be set
    // before the view loads.
    asyncLoadData();
}

void OtherReadBooksViewController::asyncLoadData()
{
    if (m_loading)
        return;
    m_loading = true;
    // Same cursor rule as in the child's list: the last loan's id, or 0 when nothing is loaded.
    const int64_t cursor = m_history.empty() ? 0 : m_history.back()->historyId;
    auto hud = HudHelper::showMessag("", view());
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncrequestGetChildBorrowHistoryBySchoolId(schoolId, cursor,
        [weak, hud](OptionalRecordList<BorrowBookHistory> page, CMErrorPtr) {
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->m_loading = false;
            // A failure adds no rows, so the cursor stays the same and the next try asks for the
            // same page again.
            if (page)
                screen->pageArrived(*page);
            else if (auto footer = screen->tableView()->refreshFooter())
                footer->endRefreshing();
        });
}

void OtherReadBooksViewController::pageArrived(const std::vector<std::shared_ptr<BorrowBookHistory>>& page)
{
    auto weak = weakOf(this);
    // The row list and the first-page flag are both handed over here, where the child's list
    // appends its records itself. The callback is what loads the next page.
    takePageIntoRows(*tableView(), m_history, page, m_firstIn, kEmptyText, [weak] {
        if (auto screen = weak.lock())
            screen->asyncLoadData();
    });
}

int64_t OtherReadBooksViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_history.size());
}

std::shared_ptr<UITableViewCell> OtherReadBooksViewController::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                               const NSIndexPath& indexPath)
{
    auto cell = OtherBookBorrowingViewCell::cellWithTableView(table);
    cell->setBorrowBookhistory(loanAt(m_history, indexPath.row));
    return cell;
}

double OtherReadBooksViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return OtherBookBorrowingViewCell::kRowHeight;
}

void OtherReadBooksViewController::tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath&)
{
    cell.setSeparatorInset({});
}

void OtherReadBooksViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    if (auto record = loanAt(m_history, indexPath.row))
        pushBookDetail(*this, record->bookId);
    table.deselectRowAtIndexPath(indexPath, true);
}

}
