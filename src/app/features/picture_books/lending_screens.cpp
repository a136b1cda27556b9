/*
 * Lends, returns and lists picture books for a child. A scanned or typed code goes through the
 * shared IsbnLending steps: look the code up, then lend at once when one book matches, or push a
 * chooser when several do. After a loan the scanner reports through its block and pops, while the
 * chooser and the typed entry hand the record to the teachers' home. Replies arrive through weak
 * handles, so a closed screen is left alone, and flags such as m_lookingUp, m_sending and
 * m_loading keep a second request from starting while one runs.
 */
#include "app/features/picture_books/lending_screens.h"

#include "app/features/picture_books/book_cells.h"
#include "app/features/picture_books/members_books_view_controller.h"
#include "app/features/picture_books/picture_book_homes.h"
#include "app/features/picture_books/picture_book_support.h"
#include "app/features/picture_books/read_books_view_controllers.h"
#include "app/features/picture_books/ui_names.h"

#include "app/common/app_image.h"
#include "app/common/media/audio_book_player.h"

#include "kit/hud_helper.h"
#include "kit/placeholder_text_view.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/application.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace sprout {

using namespace picture_books;

namespace {

// The view that carries progress and result messages. The navigation controller's view outlasts a
// pop of the screen; the screen's own view is used only when there is no navigation controller.
std::shared_ptr<UIView> navigationView(platform::UIViewController& screen)
{
    auto navigation = screen.navigationController();
    return navigation ? navigation->view() : screen.view();
}

std::shared_ptr<UIButton> wideButton(const std::string& title, double top)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRect(10, top, screenWidth() - 20, 40));
    button->setTitle(title, UIControlStateNormal);
    button->setTitleFont(UIFont::systemFontOfSize(16));
    button->layer().cornerRadius = 2;
    button->setClipsToBounds(true);
    return button;
}

}

// Walks the navigation stack for the teachers' home, hands the record to the first
// MembersBooksViewController among its pages and then pops to the home. False means there is no
// navigation controller or no such home, and nothing has changed. A home without that page is
// still popped to and still gives true.
bool returnLoanToTeachersHome(platform::UIViewController& from, const std::shared_ptr<BorrowBookHistory>& record)
{
    auto navigation = from.navigationController();
    if (!navigation)
        return false;
    for (const auto& screen : navigation->viewControllers()) {
        auto home = std::dynamic_pointer_cast<TeacherBooksMangerViewController>(screen);
        if (!home)
            continue;
        for (const auto& page : home->pages())
            if (auto desk = std::dynamic_pointer_cast<MembersBooksViewController>(page)) {
                desk->refreshTableView(record);
                break;
            }
        // The pop changes the stack being walked, so the loop must not go on after it; hence the
        // return right behind.
        navigation->popToViewController(home, true);
        return true;
    }
    return false;
}

// MARK: - BookReturnAndLostViewController

void BookReturnAndLostViewController::setBorrowBookHistroy(std::shared_ptr<BorrowBookHistory> record)
{
    // A null record is dropped, so this never puts null in place of a record already held. The
    // lost-book alert counts on that.
    if (record)
        m_record = std::move(record);
}

void BookReturnAndLostViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("绘本还书丢书");
    const auto size = UIScreen::mainScreen().bounds().size;
    m_tableView = UIView::make<UITableView>(CGRect(0, 0, size.width, size.height - 50), platform::UITableViewStyle::Grouped);
    m_tableView->setRowHeight(105);
    // Needs the screen to be owned by a shared_ptr already, so this setup cannot move into a
    // constructor.
    auto self = std::static_pointer_cast<BookReturnAndLostViewController>(shared_from_this());
    m_tableView->setDataSource(self);
    m_tableView->setDelegate(self);
    m_tableView->setBackgroundColor(listBackgroundColor());
    m_tableView->setTableFooterView(UIView::make<UIView>());
    auto header = std::make_shared<BorrowingHistoryHeaderView>();
    // The header takes m_record here, once, so the record has to be set before the view loads; the
    // cell reads it again each time it is asked for.
    header->setViewWithBookInfo(m_record, true);
    m_tableView->setTableHeaderView(header);
    view()->addSubview(m_tableView);
}

std::shared_ptr<UITableViewCell> BookReturnAndLostViewController::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                                  const NSIndexPath&)
{
    auto cell = MyBookBorrowingViewCell::cellWithTableView(table);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->setBorrowBookHistory(m_record);
    return cell;
}

// Builds new buttons each time the table asks for the footer, and the two members then point at
// the latest pair. The enabled state is therefore worked out from m_settled and m_sending: a
// footer rebuilt during a request or after a return comes up with both buttons disabled.
std::shared_ptr<UIView> BookReturnAndLostViewController::tableViewViewForFooterInSection(UITableView&, int64_t)
{
    auto footer = UIView::make<UIView>(CGRect(0, 0, screenWidth(), 100));
    footer->setBackgroundColor(UIColor::clearColor());
    m_returnButton = wideButton("归还绘本", 20);
    m_returnButton->setBackgroundColor(UIColor::rgb(0, 194, 48));
    m_returnButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_loseButton = wideButton("绘本已丢失", 75);
    m_loseButton->setBackgroundColor(UIColor::whiteColor());
    m_loseButton->setTitleColor(UIColor { 0, 0, 0, 0.8 }, UIControlStateNormal);
    m_loseButton->layer().borderWidth = 0.5;
    m_loseButton->layer().borderColor = UIColor { 0, 0, 0, 0.5 };
    auto self = weakOf(this).lock();
    m_returnButton->addTarget(targetAction(self, &BookReturnAndLostViewController::bookReturnClick), UIControlEventTouchUpInside);
    m_loseButton->addTarget(targetAction(self, &BookReturnAndLostViewController::bookLosedClick), UIControlEventTouchUpInside);
    m_returnButton->setEnabled(!m_settled && !m_sending);
    m_loseButton->setEnabled(!m_settled && !m_sending);
    footer->addSubview(m_returnButton);
    footer->addSubview(m_loseButton);
    return footer;
}

// Common end of both requests, with the texts to show passed in. A success tells the block and
// leaves both buttons off; a failure clears only m_sending, so both buttons work again and the
// request can be repeated.
void BookReturnAndLostViewController::settled(bool succeeded, const char* success, const char* failure)
{
    m_sending = false;
    // Looked up before the block runs, since the block may take this screen off the navigation
    // stack.
    auto host = navigationView(*this);
    if (succeeded) {
        // A settled loan is neither returned twice nor reported lost after
        // its return: both buttons stay off.
        m_settled = true;
        if (bookReturnAndLostDidBlock)
            bookReturnAndLostDidBlock(true);
        HudHelper::showSuccess(success, host, 0.5);
    } else {
        HudHelper::showError(failure, host, 0.5);
    }
    if (m_returnButton)
        m_returnButton->setEnabled(!m_settled);
    if (m_loseButton)
        m_loseButton->setEnabled(!m_settled);
}

// Sends at once, without asking. m_sending turns away a second tap on this button, and the other
// one is disabled so that a loss cannot be reported while the return is under way. The reply ends
// in settled, which sets both buttons again.
void BookReturnAndLostViewController::bookReturnClick()
{
    if (!m_record || m_settled || m_sending)
        return;
    m_sending = true;
    if (m_loseButton)
        m_loseButton->setEnabled(false);
    auto hud = HudHelper::showMessag("", navigationView(*this));
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncPostReturnBookByChildIdAndHistoryId(m_record->childId, m_record->historyId,
        [weak, hud](bool returned, CMErrorPtr) {
            if (hud)
                hud->hide(true);
            if (auto screen = weak.lock())
                screen->settled(returned, "还书成功", "还书失败");
        });
}

// Unlike a return, a loss is confirmed in an alert first, and the request starts only from the
// alert's answer.
void BookReturnAndLostViewController::bookLosedClick()
{
    if (!m_record || m_settled || m_sending)
        return;
    auto weak = weakOf(this);
    auto alert = platform::CustomAlertView::make("绘本丢失", "您确定这本绘本已经丢失，或由于其他原因无法归还",
        platform::localizedString("Cancel"), platform::localizedString("确定"), [weak](bool, long index) {
            auto screen = weak.lock();
            // Checked again because the state may have changed while the alert was open. Index 1
            // is the confirming button, the second of the two titles passed; with another index
            // nothing is sent. m_record was checked before the alert and is not put back to null
            // by its setter.
            if (!screen || index != 1 || screen->m_settled || screen->m_sending)
                return;
            screen->m_sending = true;
            auto hud = HudHelper::showMessag("", navigationView(*screen));
            if (screen->m_returnButton)
                screen->m_returnButton->setEnabled(false);
            CloudManager::sharedInstance().asyncPostLostBorrowBookByHistoryId(screen->m_record->historyId,
                [weak, hud](bool lost, CMErrorPtr) {
                    if (hud)
                        hud->hide(true);
                    // Locked again from the weak handle instead of capturing screen, so a screen
                    // closed during the request is not kept alive until the reply.
                    if (auto again = weak.lock())
                        again->settled(lost, "提交成功", "提交失败");
                });
        });
    alert->show();
}

// MARK: - BorrowedBookHistoryController

void BorrowedBookHistoryController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("绘本阅读历史");
    m_firstIn = true;
    auto table = tableView();
    table->setRowHeight(105);
    table->setTableFooterView(UIView::make<UIView>());
    table->setBackgroundColor(listBackgroundColor());
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    table->setContentInset(UIEdgeInsets { 0, 0, 50, 0 });
    table->setSeparatorInset({});
    loadVipInfo();
}

// Loads the child's record first and the history after it, whatever the outcome: without a record
// the table gets no header, but the loans are still fetched.
void BorrowedBookHistoryController::loadVipInfo()
{
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncrequestGetVipChildInfoByChildId(childId, [weak](std::shared_ptr<PictureBookVip> vip, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (vip) {
            screen->m_vip = vip;
            auto header = std::make_shared<BorrowingHistoryHeaderView>();
            header->setVipInfo(vip);
            screen->tableView()->setTableHeaderView(header);
        }
        screen->asyncLoadCommentData();
    });
}

void BorrowedBookHistoryController::asyncLoadCommentData()
{
    if (m_loading)
        return;
    m_loading = true;
    // The cursor is the id of the last loan held, or 0 when there is none: after loans 90 and 85
    // it is 85. pageArrived keeps null records out, so the last entry can be read without a check.
    const int64_t cursor = m_history.empty() ? 0 : m_history.back()->historyId;
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncrequestGetChildBorrowHistoryByChildId(childId, cursor,
        [weak](OptionalRecordList<BorrowBookHistory> page, CMErrorPtr) {
            if (auto screen = weak.lock()) {
                screen->m_loading = false;
                // Null stands for a failed request, an empty vector for the end of the history.
                // The pointer reaches into this reply's own data and is valid only during the
                // call.
                screen->pageArrived(page ? &*page : nullptr);
            }
        });
}

// Appends the loans and brings the empty text up to date before failure, end and ordinary page
// part ways, so the text can also show after a first request that failed.
void BorrowedBookHistoryController::pageArrived(const std::vector<std::shared_ptr<BorrowBookHistory>>* page)
{
    if (page)
        for (const auto& record : *page)
            if (record)
                m_history.push_back(record);
    if (m_history.empty()) {
        // Made once, then added and removed as needed; the superview test keeps it from being
        // added twice.
        if (!m_emptyLabel) {
            m_emptyLabel = UIView::make<UILabel>(CGRect(0, 125, screenWidth(), 25));
            m_emptyLabel->setText(kEmptyText);
            m_emptyLabel->setTextAlignment(NSTextAlignment::Center);
            m_emptyLabel->setFont(UIFont::systemFontOfSize(15));
            m_emptyLabel->setTextColor(UIColor { 0, 0, 0, 0.8 });
        }
        if (!m_emptyLabel->superview())
            view()->addSubview(m_emptyLabel);
    } else if (m_emptyLabel) {
        m_emptyLabel->removeFromSuperview();
    }
    auto table = tableView();
    // Returns before m_firstIn is touched, so when the first request fails, the next page that
    // does arrive still counts as the first.
    if (!page) {
        // A failed page leaves the footer ready for another try.
        if (auto footer = table->refreshFooter())
            footer->endRefreshing();
        return;
    }
    // An empty first page clears the flag here, which skips the footer below: there is nothing to
    // page through.
    if (m_firstIn && page->empty()) {
        m_firstIn = false;
        table->setShowsVerticalScrollIndicator(false);
    }
    // The footer is set up with the first page that is not empty. Its block holds the screen
    // weakly, because the footer hangs on the screen's own table and a strong handle would close a
    // circle.
    if (m_firstIn) {
        m_firstIn = false;
        auto weak = weakOf(this);
        table->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([weak] {
            if (auto screen = weak.lock())
                screen->asyncLoadCommentData();
        }));
    }
    // The spinner is stopped first and the end marked second, so that for an empty page the
    // no-more-data state is the last one set.
    if (auto footer = table->refreshFooter()) {
        footer->endRefreshing();
        if (page->empty())
            footer->endRefreshingWithNoMoreData();
    }
    table->reloadData();
}

int64_t BorrowedBookHistoryController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_history.size());
}

std::shared_ptr<UITableViewCell> BorrowedBookHistoryController::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                                const NSIndexPath& indexPath)
{
    auto cell = MyBookBorrowingViewCell::cellWithTableView(table);
    cell->setBorrowBookHistory(loanAt(m_history, indexPath.row));
    return cell;
}

void BorrowedBookHistoryController::tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath&)
{
    cell.setSeparatorInset({});
}

void BorrowedBookHistoryController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (auto record = loanAt(m_history, indexPath.row))
        pushBookDetail(*this, record->bookId);
}

// MARK: - IsbnLending

void IsbnLending::getScanReasultFromServer(const std::string& code, const std::shared_ptr<UIView>& hudHost)
{
    // One code at a time: a second code while a lookup runs is not sent.
    if (m_lookingUp)
        return;
    // Stays set through the lookup and, for a single match, on through the loan itself; each
    // outcome reported to the screen clears it.
    m_lookingUp = true;
    auto hud = HudHelper::showMessag("正在借阅...", hudHost);
    auto weak = lendingHandle();
    CloudManager::sharedInstance().asyncRequestGetBookListByISBN(code, [weak, hud](OptionalRecordList<PictureBook> books, CMErrorPtr) {
        if (hud)
            hud->hide(true);
        auto lending = weak.lock();
        if (!lending)
            return;
        // A failed request and a code that matches no book are treated alike.
        if (!books || books->empty()) {
            lending->m_lookingUp = false;
            HudHelper::showError("绘本借阅失败", keyWindow(), 0.5);
            lending->lookupFailed();
            return;
        }
        // Several books share the code, so the person chooses. The flag is cleared now because the
        // chooser page makes the loan itself and never reports back here. The first book is marked
        // because the chooser starts with the first book's id as its choice.
        if (books->size() > 1) {
            lending->m_lookingUp = false;
            if ((*books)[0])
                (*books)[0]->isSelected = true;
            lending->pushSelectScanReasultPageByBookArrays(*books);
            return;
        }
        // A single match is lent without a question, and m_lookingUp stays on until that reply
        // comes.
        lending->borrowBookByBookIdForChild((*books)[0] ? (*books)[0]->bookId : 0);
    });
}

// Sets m_lookingUp itself, so the flag also holds when this is called without a lookup before it.
// It is cleared before lookupFailed or lent runs, so either of them can start a new lookup.
void IsbnLending::borrowBookByBookIdForChild(int64_t bookId)
{
    m_lookingUp = true;
    auto weak = lendingHandle();
    CloudManager::sharedInstance().asyncPutBorrowBookByBookId(childId, bookId, [weak](std::shared_ptr<BorrowBookHistory> record, CMErrorPtr) {
        auto lending = weak.lock();
        if (!lending)
            return;
        lending->m_lookingUp = false;
        if (!record) {
            HudHelper::showError("绘本借阅失败", keyWindow(), 0.5);
            lending->lookupFailed();
            return;
        }
        lending->lent(record);
    });
}

// The chooser gets the child along with the books, as it sends the loan on its own. Without a
// navigation controller nothing is pushed.
void IsbnLending::pushSelectScanReasultPageByBookArrays(std::vector<std::shared_ptr<PictureBook>> books)
{
    auto& screen = lendingScreen();
    if (auto navigation = screen.navigationController())
        navigation->pushViewController(std::make_shared<ScanISBNReasultViewController>(std::move(books), childId), true);
}

// MARK: - VarqQRCodeScanController

std::vector<std::string> VarqQRCodeScanController::lendingCodeTypes()
{
    using namespace platform;
    // hasAvailableCodeType compares whole strings, so an entry must be spelled exactly as the
    // platform reports the type of a scanned code.
    return { AVMetadataObjectTypeQRCode, AVMetadataObjectTypeUPCECode, AVMetadataObjectTypeEAN8Code,
             AVMetadataObjectTypeEAN13Code, AVMetadataObjectTypeAztecCode, AVMetadataObjectTypeCode39Code,
             "com.intermec.Code93", AVMetadataObjectTypePDF417Code, AVMetadataObjectTypeCode128Code,
             "org.iso.Code39Mod43" };
}

VarqQRCodeScanController::VarqQRCodeScanController()
{
}

// shared_from_this throws unless a shared_ptr already owns the screen, so this must not be called
// from a constructor.
std::weak_ptr<IsbnLending> VarqQRCodeScanController::lendingHandle()
{
    return std::static_pointer_cast<VarqQRCodeScanController>(shared_from_this());
}

// Only type 2 brings the button for typing the code. Another value leaves the navigation bar as it
// was, including a button set earlier.
void VarqQRCodeScanController::setType(int64_t type)
{
    m_type = type;
    if (type != 2)
        return;
    auto weak = weakOf(this);
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("输入条码", [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->writeBookISBN();
    }));
}

bool VarqQRCodeScanController::hasAvailableCodeType(const std::string& type) const
{
    return std::find(availableCodeTypes.begin(), availableCodeTypes.end(), type) != availableCodeTypes.end();
}

// The child is passed on, so a typed code lends to the same child as a scan would.
void VarqQRCodeScanController::writeBookISBN()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto entry = std::make_shared<WriteISBNBorrowBookViewController>();
    entry->childId = childId;
    entry->setTitle("输入条形码");
    navigation->pushViewController(entry, true);
}

// Builds the views on the first appearance only, with m_scanArea as the sign that this is done,
// but asks for the capture session each time, because viewWillDisappear takes it down.
void VarqQRCodeScanController::viewWillAppear(bool animated)
{
    platform::UIViewController::viewWillAppear(animated);
    if (!m_scanArea) {
        const auto size = UIScreen::mainScreen().bounds().size;
        const double W = size.width;
        const double H = size.height;
        view()->setBackgroundColor(UIColor::blackColor());
        m_scanArea = UIView::make<UIImageView>(appImageNamed("qrcodeArea.png"));
        // A square 60 points in from each side: at 375 wide it measures 255, from y 20 to 275, and
        // the hint starts 15 lower at 290.
        m_scanArea->setFrame(CGRect(60, 20, W - 120, W - 120));
        m_scanArea->setContentMode(UIViewContentMode::ScaleToFill);
        auto hint = UIView::make<UILabel>(CGRect(10, m_scanArea->frame().maxY() + 15, W - 20, 40));
        hint->setText("扫描绘本条形码\n可以借阅绘本哦");
        hint->setTextColor(UIColor::whiteColor());
        hint->setTextAlignment(NSTextAlignment::Center);
        hint->setNumberOfLines(0);
        hint->setFont(UIFont::systemFontOfSize(14));
        // Ends at H - 64, the preview height that configureCaptureSession works with: on a screen
        // 667 high the panel runs from 463 to 603.
        auto panel = UIView::make<UIView>(CGRect(0, H - 204, W, 140));
        panel->setBackgroundColor(UIColor { 0, 0, 0, 0.7 });
        auto panelLabel = UIView::make<UILabel>(CGRect(0, 10, W, 20));
        panelLabel->setText("条形码位置");
        panelLabel->setTextColor(UIColor::whiteColor());
        panelLabel->setTextAlignment(NSTextAlignment::Center);
        panelLabel->setFont(UIFont::systemFontOfSize(13));
        auto line = UIView::make<UIView>(CGRect(10, 35, W - 20, 0.5));
        line->setBackgroundColor(UIColor { 1, 1, 1, 0.4 });
        auto prompt = UIView::make<UIImageView>(appImageNamed("Qcode_Prompt_for_action"));
        prompt->setFrame(CGRect(W / 2 - 72, 45.5, 145, 80));
        panel->addSubview(panelLabel);
        panel->addSubview(line);
        panel->addSubview(prompt);
        view()->addSubview(m_scanArea);
        view()->addSubview(hint);
        view()->addSubview(panel);
        setAllowScanAreaMask(true);
    }
    // Comes after the views, since the area in which codes are read is worked out from the frame
    // of m_scanArea.
    configureCaptureSession();
}

void VarqQRCodeScanController::viewDidAppear(bool animated)
{
    platform::UIViewController::viewDidAppear(animated);
    LumoAudioBookListView::dismissAudioBookListView();
}

// Stops the camera while another page covers this one. The last code is forgotten with it, so
// coming back allows a new scan.
void VarqQRCodeScanController::viewWillDisappear(bool animated)
{
    platform::UIViewController::viewWillDisappear(animated);
    removeCaptureSession();
}

// Takes the old mask out before adding a new one, so repeated calls do not pile up layers. The
// cast is there because the list holds CALayer pointers; pointers are compared, so only this mask
// is removed.
void VarqQRCodeScanController::setAllowScanAreaMask(bool allow)
{
    m_allowMask = allow;
    auto& layers = view()->layer().sublayers;
    if (m_mask)
        std::erase(layers, std::static_pointer_cast<platform::CALayer>(m_mask));
    m_mask = nullptr;
    if (allow && m_scanArea)
        configureScanMaskWithScanRect(m_scanArea->frame());
}

// Dims everything but rect. A rect without width or height is logged and adds no layer.
void VarqQRCodeScanController::configureScanMaskWithScanRect(const CGRect& rect)
{
    if (rect.width() == 0 || rect.height() == 0) {
        NSLog("VarqQRCode Error: A scan rect must be a rect");
        return;
    }
    const auto bounds = view()->bounds();
    const double VW = bounds.width();
    const double VH = bounds.height();
    const double x = rect.origin.x, y = rect.origin.y, w = rect.width(), h = rect.height();
    // One closed line draws both edges: down the right side to y, across to the rectangle, round
    // it and back along the same cut. At 375 wide with rect (60, 20, 255, 255) it passes (375,
    // 20), (60, 20), (60, 275), (315, 275), (315, 20) and (375, 20) again. The stretch between 315
    // and 375 is travelled both ways and encloses nothing.
    m_mask = std::make_shared<platform::CAShapeLayer>();
    // The outer edge clockwise, the scan rectangle against it, so a
    // non-zero fill leaves the rectangle clear.
    m_mask->path = { { 0, 0 }, { VW, 0 }, { VW, y }, { x, y }, { x, y + h }, { x + w, y + h }, { x + w, y }, { VW, y },
                     { VW, VH }, { 0, VH }, { 0, 0 } };
    m_mask->fillColor = UIColor { 0, 0, 0, 0.7 };
    m_mask->frame = bounds;
    view()->layer().sublayers.push_back(m_mask);
}

std::vector<CGPoint> VarqQRCodeScanController::scanAreaMaskPath() const
{
    return m_mask ? m_mask->path : std::vector<CGPoint> {};
}

void VarqQRCodeScanController::configureCaptureSession()
{
    if (m_session)
        return;
    // Set before the camera check, as a session already held is what ends this method at the top.
    m_session = std::make_shared<platform::AVCaptureSession>();
    m_session->setSessionPreset(platform::AVCaptureSessionPresetHigh);
    // Without a camera the idle session stays in place, since removeCaptureSession passes over one
    // that is not running. Later appearances then return at the top and the alert is not repeated.
    if (!platform::AVCaptureSession::cameraAvailable()) {
        platform::CustomAlertView::make("提示", "请在设备的 设置-->隐私-->相机 中允许访问相机", "确定", std::nullopt)->show();
        return;
    }
    m_output = std::make_shared<platform::AVCaptureMetadataOutput>();
    m_output->setDelegate(std::static_pointer_cast<VarqQRCodeScanController>(shared_from_this()));
    m_output->setMetadataObjectTypes(availableCodeTypes);
    // Only codes inside the square are read: the square in the preview's
    // unit rectangle (the preview fills the width and the height less 64).
    const auto size = UIScreen::mainScreen().bounds().size;
    const double previewHeight = size.height - 64;
    // On a screen 375 by 667 the preview is 603 high, and the square of side 255 at (60, 20)
    // becomes about x 0.16, y 0.033, width 0.68 and height 0.423. The size tests keep the
    // divisions away from zero; if one fails, no area is set.
    if (m_scanArea && size.width > 0 && previewHeight > 0) {
        const auto area = m_scanArea->frame();
        m_output->setRectOfInterest({ area.origin.x / size.width, area.origin.y / previewHeight, area.width() / size.width,
                                      area.height() / previewHeight });
    }
    m_session->addOutput(m_output);
    m_session->startRunning();
    platform::AVCaptureSession::setCurrent(m_session);
}

void VarqQRCodeScanController::removeCaptureSession()
{
    if (!m_session || !m_session->isRunning())
        return;
    m_session->stopRunning();
    m_session = nullptr;
    m_output = nullptr;
    // While a code is held the delegate passes over new ones, so it has to go before the next
    // session can read any.
    m_codeInfo.reset();
}

// A camera can report the same code again and again, so the first accepted one is kept in
// m_codeInfo and later ones are passed over until it is reset. Objects of another type or without
// text are skipped one by one: in a batch of an empty code and a readable one, the second is still
// sent.
void VarqQRCodeScanController::captureOutputDidOutputMetadataObjects(
    platform::AVCaptureMetadataOutput&, const std::vector<platform::AVMetadataMachineReadableCodeObject>& objects)
{
    for (const auto& object : objects) {
        if (m_codeInfo)
            return;
        if (!hasAvailableCodeType(object.type) || object.stringValue.empty())
            continue;
        m_codeInfo = object.stringValue;
        getScanReasultFromServer(*m_codeInfo, navigationView(*this));
    }
}

// The block learns of the loan first. The view for the message is fetched before the pop, because
// a popped screen has no navigation controller any more and the message would land on a view that
// is going away.
void VarqQRCodeScanController::lent(const std::shared_ptr<BorrowBookHistory>& record)
{
    if (bookBorrowFinishBlock)
        bookBorrowFinishBlock(record);
    auto navigation = navigationController();
    auto host = navigationView(*this);
    if (navigation)
        navigation->popViewControllerAnimated(true);
    HudHelper::showSuccess("绘本借阅成功", host, 0.5);
}

// MARK: - ScanISBNReasultViewController

namespace {

// A row of the chooser, with the choice drawn as a background and a radio picture. The cell's own
// selection style is off, so its look comes from the book's isSelected and changes only when
// setBook runs again.
class ScanBookReasulCell : public UITableViewCell {
public:
    ScanBookReasulCell()
        : UITableViewCell(UITableViewCellStyle::Default, "scanBookReasulCell")
    {
        setSelectionStyle(UITableViewCellSelectionStyle::None);
        setBackgroundColor(UIColor::whiteColor());
        m_background = UIView::make<UIView>(CGRect(0, 0, screenWidth(), 105));
        m_cover = UIView::make<UIImageView>(CGRect(12, 12, 60, 80));
        m_cover->setContentMode(UIViewContentMode::ScaleAspectFill);
        m_cover->setClipsToBounds(true);
        m_title = UIView::make<UILabel>(CGRect(80, 12, screenWidth() - 92, 17));
        m_title->setFont(UIFont::systemFontOfSize(14));
        m_title->setTextColor(UIColor { 0, 0, 0, 0.8 });
        // The 43 points kept free on the right clear the radio picture, which takes the last 38
        // (28 wide, 10 from the edge).
        m_desp = UIView::make<UILabel>(CGRect(80, 34, screenWidth() - 80 - 43, 42));
        m_desp->setFont(UIFont::systemFontOfSize(11));
        m_desp->setTextColor(UIColor { 0, 0, 0, 0.5 });
        m_desp->setNumberOfLines(3);
        // Placed from the bottom: 105 - 8 - 15 puts the top at 82 and leaves 8 points under the
        // text.
        m_comments = UIView::make<UILabel>(CGRect(80, 105 - 8 - 15, 120, 15));
        m_comments->setFont(UIFont::systemFontOfSize(12));
        m_comments->setTextColor(UIColor { 0, 0, 0, 0.5 });
        m_radio = UIView::make<UIImageView>(CGRect(screenWidth() - 10 - 28, 36, 28, 24));
        // The braced list needs a single element type, so each pointer is cast to UIView first.
        for (const auto& view : { std::static_pointer_cast<UIView>(m_cover), std::static_pointer_cast<UIView>(m_title),
                 std::static_pointer_cast<UIView>(m_desp), std::static_pointer_cast<UIView>(m_comments),
                 std::static_pointer_cast<UIView>(m_radio) })
            m_background->addSubview(view);
        contentView()->addSubview(m_background);
    }
    void setBook(const std::shared_ptr<PictureBook>& book)
    {
        if (!book)
            return;
        loadPicture(m_cover, book->cover, 6, kBookPlaceholder);
        m_title->setText(book->title);
        m_desp->setText(book->desp);
        m_comments->setText(countText(book->commentCount) + "条心得");
        // Set for both states and not just for a chosen book, because a reused cell may have shown
        // the opposite.
        m_background->setBackgroundColor(book->isSelected ? UIColor { 0.965, 0.965, 0.965, 1 } : UIColor::whiteColor());
        m_radio->setImage(appImageNamed(book->isSelected ? "radiobutton_selected" : "radiobutton_normal"));
    }
    std::string className() const override { return "ScanBookReasulCell"; }

private:
    std::shared_ptr<UIView> m_background;
    std::shared_ptr<UIImageView> m_cover;
    std::shared_ptr<UILabel> m_title;
    std::shared_ptr<UILabel> m_desp;
    std::shared_ptr<UILabel> m_comments;
    std::shared_ptr<UIImageView> m_radio;
};

}

ScanISBNReasultViewController::ScanISBNReasultViewController(std::vector<std::shared_ptr<PictureBook>> books, int64_t childId)
    : m_books(std::move(books))
    , m_childId(childId)
{
    // Null entries go first, so the other methods can use each book without a test. The first one
    // left is the initial choice.
    std::erase(m_books, nullptr);
    if (!m_books.empty())
        m_selectBookId = m_books.front()->bookId;
}

void ScanISBNReasultViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("扫描借阅绘本页面");
    const auto size = UIScreen::mainScreen().bounds().size;
    view()->setBackgroundColor(listBackgroundColor());
    m_tableView = UIView::make<UITableView>(CGRect(0, 0, size.width, size.height - 90));
    auto self = std::static_pointer_cast<ScanISBNReasultViewController>(shared_from_this());
    m_tableView->setDataSource(self);
    m_tableView->setDelegate(self);
    m_tableView->setBackgroundColor(UIColor::clearColor());
    m_tableView->setTableFooterView(UIView::make<UIView>());
    m_tableView->setSeparatorInset({});
    view()->addSubview(m_tableView);
    auto bottom = UIView::make<UIView>(CGRect(0, size.height - 134, size.width, 80));
    bottom->setBackgroundColor(UIColor::whiteColor());
    auto inner = UIView::make<UIView>(CGRect(0, 10, size.width, 65));
    inner->setBackgroundColor(UIColor::whiteColor());
    auto lend = wideButton("借阅绘本", 10);
    lend->setBackgroundColor(UIColor { 0, 0.761, 0.188, 1 });
    lend->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    lend->addTarget(targetAction(self, &ScanISBNReasultViewController::bookBorrowClick), UIControlEventTouchUpInside);
    inner->addSubview(lend);
    bottom->addSubview(inner);
    view()->addSubview(bottom);
}

void ScanISBNReasultViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    LumoAudioBookListView::dismissAudioBookListView();
}

int64_t ScanISBNReasultViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_books.size());
}

// Takes a cell from the pool when it is of the right class and makes one otherwise. The identifier
// has to match the one in the cell's constructor, or none would be found for reuse.
std::shared_ptr<UITableViewCell> ScanISBNReasultViewController::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                                const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ScanBookReasulCell>(table.dequeueReusableCellWithIdentifier("scanBookReasulCell"));
    if (!cell)
        cell = std::make_shared<ScanBookReasulCell>();
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_books.size()))
        cell->setBook(m_books[static_cast<size_t>(indexPath.row)]);
    return cell;
}

// The choice is held by id, not by row, and each book's mark is rewritten from it: with ids 7 and
// 9, a tap on 9 clears 7 and marks 9. The whole table is reloaded because the row that loses the
// mark changes too. Entries with the same id are marked together.
void ScanISBNReasultViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_books.size()))
        return;
    m_selectBookId = m_books[static_cast<size_t>(indexPath.row)]->bookId;
    for (const auto& book : m_books)
        book->isSelected = book->bookId == m_selectBookId;
    table.reloadData();
}

void ScanISBNReasultViewController::bookBorrowClick()
{
    if (m_lending)
        return;
    // An id of 0 or below counts as no choice, and nothing is sent.
    if (m_selectBookId <= 0) {
        HudHelper::showSuccess("请选择要借阅的绘本", keyWindow(), 0.5);
        return;
    }
    m_lending = true;
    auto hud = HudHelper::showMessag("", view());
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncPutBorrowBookByBookId(m_childId, m_selectBookId,
        [weak, hud](std::shared_ptr<BorrowBookHistory> record, CMErrorPtr) {
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->m_lending = false;
            // After a failure the page stays open with m_lending cleared, so the loan can be tried
            // again with the same book or another.
            if (!record) {
                HudHelper::showError("绘本借阅失败", keyWindow(), 0.5);
                return;
            }
            // Goes back to the teachers' home when there is one on the stack. The message is put
            // on the key window because this page may have left the screen by then.
            returnLoanToTeachersHome(*screen, record);
            HudHelper::showSuccess("绘本借阅成功", keyWindow(), 0.5);
        });
}

// MARK: - WriteISBNBorrowBookViewController

namespace {

// One row of the help table: two texts and the names of two pictures, line drawn above the title
// and picture below the description.
struct HelpStep {
    const char* title;
    const char* desp;
    const char* line;
    const char* picture;
};

// The cell and height methods both test for row > 1 to match these two entries; a further step
// needs both tests changed as well.
constexpr HelpStep kHelpSteps[] = {
    { "找到条形码", "翻到回本后面，找到下方的条形码", "Qcode_Prompt_for_title1", "Qcode_Prompt_for_steps1.jpg" },
    { "找到并输入条形码编码", "点击 \"输入条形码借阅\" 将条形码下方的编码输入并确定（输入编码示例:9787500676690)",
      "Qcode_Prompt_for_title2", "Qcode_Prompt_for_steps2.jpg" },
};

// Measured with the width and font size of the description label, screen width less 30 and size
// 13, and at least 35. The cell and the row height both call this and so agree; if the label
// changes, this has to follow.
double helpDespHeight(const char* desp)
{
    return std::max(35.0, MyHelper::textFrameWithString(desp, static_cast<float>(screenWidth() - 30), 13).height);
}

}

std::weak_ptr<IsbnLending> WriteISBNBorrowBookViewController::lendingHandle()
{
    return std::static_pointer_cast<WriteISBNBorrowBookViewController>(shared_from_this());
}

void WriteISBNBorrowBookViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("绘本输入条码");
    view()->setBackgroundColor(UIColor::whiteColor());
    auto weak = weakOf(this);
    // Held weakly, because the button is part of this screen's own navigation item and a strong
    // handle would keep the screen alive.
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("提交", [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->borrowBookClick();
    }));
    const auto size = UIScreen::mainScreen().bounds().size;
    m_tableView = UIView::make<UITableView>(CGRect(0, 0, size.width, size.height - 64));
    auto self = std::static_pointer_cast<WriteISBNBorrowBookViewController>(shared_from_this());
    m_tableView->setDataSource(self);
    m_tableView->setDelegate(self);
    m_tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    m_tableView->setTableFooterView(UIView::make<UIView>());
    auto header = UIView::make<UIView>(CGRect(0, 5, size.width, 140));
    header->setBackgroundColor(UIColor::whiteColor());
    m_textView = std::make_shared<PHTextView>(CGRect(10, 15, size.width - 20, 45));
    m_textView->layer().borderWidth = 0.5;
    m_textView->layer().borderColor = UIColor { 0, 0, 0, 0.15 };
    m_textView->setFont(UIFont::systemFontOfSize(15));
    m_textView->setPlaceholder("输入条形码借阅");
    m_textView->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_textView->setTintColor(UIColor::rgb(44, 122, 255));
    m_textView->setReturnKeyType(platform::UIReturnKeyType::Done);
    m_textView->setKeyboardType(platform::UIKeyboardType::Default);
    m_textView->setScrollEnabled(false);
    m_textView->setDelegate(self);
    m_textView->setAccessibilityIdentifier("isbnTextView");
    header->addSubview(m_textView);
    auto heading = UIView::make<UILabel>(CGRect(0, 75, size.width, 60));
    heading->setText("简单2步，完成借阅");
    heading->setTextColor(UIColor { 0, 0, 0, 0.8 });
    heading->setFont(UIFont::systemFontOfSize(25));
    heading->setTextAlignment(NSTextAlignment::Center);
    header->addSubview(heading);
    m_tableView->setTableHeaderView(header);
    view()->addSubview(m_tableView);
}

void WriteISBNBorrowBookViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    LumoAudioBookListView::dismissAudioBookListView();
}

// The Done key arrives as a replacement by a single line feed; it closes the keyboard and is
// refused as text. Other input passes, including pasted text that merely contains a line feed.
bool WriteISBNBorrowBookViewController::textViewShouldChangeTextInRange(platform::UITextView& textView, platform::NSRange,
                                                                         const std::string& replacement)
{
    if (replacement == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}

// Makes a new cell on each call instead of taking one from the pool, so the subviews are never
// added twice to the same cell. A row outside the two steps gets a blank cell.
std::shared_ptr<UITableViewCell> WriteISBNBorrowBookViewController::tableViewCellForRowAtIndexPath(UITableView&,
                                                                                                    const NSIndexPath& indexPath)
{
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "bookISBNShowCell");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    if (indexPath.row < 0 || indexPath.row > 1)
        return cell;
    const auto& step = kHelpSteps[indexPath.row];
    const double W = screenWidth();
    auto line = UIView::make<UIImageView>(appImageNamed(step.line));
    // The height is 72/941 of the width: at 375 wide, 355 gives about 27.2. Each view after it is
    // placed from the bottom edge of the one before.
    line->setFrame(CGRect(10, 10, W - 20, (W - 20) * 72 / 941));
    auto title = UIView::make<UILabel>(CGRect(10, line->frame().maxY() + 10, W - 20, 25));
    title->setText(step.title);
    title->setFont(UIFont::systemFontOfSize(15));
    title->setTextColor(UIColor { 0, 0, 0, 0.8 });
    auto desp = UIView::make<UILabel>(CGRect(15, title->frame().maxY() + 10, W - 30, helpDespHeight(step.desp)));
    desp->setText(step.desp);
    desp->setNumberOfLines(0);
    desp->setFont(UIFont::systemFontOfSize(13));
    desp->setTextColor(UIColor { 0, 0, 0, 0.5 });
    auto picture = UIView::make<UIImageView>(appImageNamed(step.picture));
    picture->setFrame(CGRect(W / 2 - 95, desp->frame().maxY() + 10, 190, 116));
    for (const auto& view : { std::static_pointer_cast<UIView>(line), std::static_pointer_cast<UIView>(title),
             std::static_pointer_cast<UIView>(desp), std::static_pointer_cast<UIView>(picture) })
        cell->contentView()->addSubview(view);
    return cell;
}

// The 211 covers all but the description: at 375 wide, 10 + 27.2 + 10 + 25 + 10 above it and 10 +
// 116 below it make 208.2, which leaves almost 3 points under the picture. A change to the cell's
// layout has to be carried over here.
double WriteISBNBorrowBookViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row > 1)
        return 0;
    return helpDespHeight(kHelpSteps[indexPath.row].desp) + 211;
}

// Puts the keyboard away, then sends the text as typed; only an empty field is stopped here, with
// an alert. A second tap during a lookup is turned away by m_lookingUp in
// getScanReasultFromServer.
void WriteISBNBorrowBookViewController::borrowBookClick()
{
    m_textView->resignFirstResponder();
    const std::string code = m_textView->text();
    if (code.empty()) {
        platform::CustomAlertView::make("请输入绘本条形码", std::nullopt, "确定", std::nullopt)->show();
        return;
    }
    getScanReasultFromServer(code, view());
}

// The pop to the teachers' home comes first, so the message goes on the key window and not on this
// page's view.
void WriteISBNBorrowBookViewController::lent(const std::shared_ptr<BorrowBookHistory>& record)
{
    returnLoanToTeachersHome(*this, record);
    HudHelper::showSuccess("绘本借阅成功", keyWindow(), 0.5);
}

}
