/*
 * Builds the table cells and header views that show picture books, loans and a child's borrowing
 * membership. A cell is taken from the table's reuse queue or created, its subviews are made once
 * in initialize, a setter fills them from a record, and layoutSubviews places them from the
 * content view's current size. Because cells are reused, a setter has to overwrite what the
 * previous record left, hidden flags included. The setters ignore a null record and keep what is
 * shown. Where a frame depends on the text, the setter also asks for a new layout.
 */
#include "app/features/picture_books/book_cells.h"

#include "app/features/picture_books/ui_names.h"

#include "app/features/picture_books/picture_book_support.h"

#include "app/common/app_image.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

using namespace picture_books;

namespace {

// A line count of 0 lets the text wrap onto as many lines as fit the frame.
std::shared_ptr<UILabel> label(double size, const UIColor& color, int lines = 1)
{
    auto made = UIView::make<UILabel>();
    made->setFont(UIFont::systemFontOfSize(size));
    made->setTextColor(color);
    made->setNumberOfLines(lines);
    return made;
}

// The cast guards the reuse: a queued cell of another class under the same identifier is passed
// over and a new one is created.
template <typename Cell>
std::shared_ptr<Cell> dequeue(UITableView& tableView, const char* identifier)
{
    if (auto reused = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCellWithIdentifier(identifier)))
        return reused;
    return LMTableViewCell::create<Cell>(UITableViewCellStyle::Default, std::string(identifier));
}

}

// MARK: - BookItemViewCell

std::shared_ptr<BookItemViewCell> BookItemViewCell::cellWithTableView(UITableView& tableView)
{
    return dequeue<BookItemViewCell>(tableView, kReuseIdentifier);
}

// Creates the subviews without frames; layoutSubviews gives them their places. The loan count
// starts hidden until setBook has a count to show.
void BookItemViewCell::initialize()
{
    m_cover = UIView::make<UIImageView>();
    m_cover->setContentMode(UIViewContentMode::ScaleAspectFill);
    // Aspect fill draws past the frame when the proportions differ, so the cover must be clipped.
    m_cover->setClipsToBounds(true);
    m_title = label(14, kText80);
    m_desp = label(11, kText50, 3);
    m_comments = label(12, kText50);
    m_borrows = label(12, accentColor());
    m_borrows->setTextAlignment(NSTextAlignment::Right);
    m_borrows->setHidden(true);
    // The braced list needs one element type, hence the casts to UIView.
    for (const auto& view : { std::static_pointer_cast<UIView>(m_cover), std::static_pointer_cast<UIView>(m_title),
             std::static_pointer_cast<UIView>(m_desp), std::static_pointer_cast<UIView>(m_comments),
             std::static_pointer_cast<UIView>(m_borrows) })
        contentView()->addSubview(view);
}

void BookItemViewCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    // The text column starts at 80: a margin of 12, the cover's 60 and a gap of 8. In a cell 375
    // wide the title then gets 375 - 80 - 12 = 283.
    const double left = 12 + 60 + 8;
    m_cover->setFrame(CGRect(12, 12, 60, 80));
    m_title->setFrame(CGRect(left, 12, width - left - 12, 17));
    m_desp->setFrame(CGRect(left, 12 + 17 + 5, width - left - 12, 42));
    // The bottom row hangs from the cell's foot, not from the text above it: in a cell 104 high it
    // starts at 81, just under the description, which ends at 76.
    m_comments->setFrame(CGRect(left, height - 8 - 15, 100, 15));
    m_borrows->setFrame(CGRect(width - 12 - 100, height - 8 - 15, 100, 15));
}

void BookItemViewCell::setBook(std::shared_ptr<PictureBook> book)
{
    if (!book)
        return;
    m_book = std::move(book);
    loadPicture(m_cover, m_book->cover, 6, kBookPlaceholder);
    m_title->setText(m_book->title);
    m_desp->setText(m_book->desp);
    m_comments->setText(countText(m_book->commentCount) + "条心得");
    // Both branches set the hidden flag and the text, since a reused cell still carries those of
    // the book before.
    if (m_book->borrowCount < 1) {
        m_borrows->setHidden(true);
        m_borrows->setText("");
    } else {
        m_borrows->setHidden(false);
        m_borrows->setText(countText(m_book->borrowCount) + "次借阅");
    }
}

// MARK: - MyBookBorrowingViewCell

std::shared_ptr<MyBookBorrowingViewCell> MyBookBorrowingViewCell::cellWithTableView(UITableView& tableView)
{
    return dequeue<MyBookBorrowingViewCell>(tableView, kReuseIdentifier);
}

// The count and its icon start hidden and are shown together by setBorrowBookHistory.
void MyBookBorrowingViewCell::initialize()
{
    m_cover = UIView::make<UIImageView>();
    m_cover->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_cover->setClipsToBounds(true);
    m_name = label(13, kText80);
    m_desp = label(12, kText50, 2);
    m_time = label(12, kText50);
    m_state = label(12, kText50);
    m_comments = label(13, accentColor());
    m_comments->setTextAlignment(NSTextAlignment::Right);
    m_comments->setHidden(true);
    m_commentImage = UIView::make<UIImageView>(appImageNamed(kCommentIcon));
    m_commentImage->setContentMode(UIViewContentMode::ScaleAspectFit);
    m_commentImage->setHidden(true);
    for (const auto& view : { std::static_pointer_cast<UIView>(m_cover), std::static_pointer_cast<UIView>(m_name),
             std::static_pointer_cast<UIView>(m_desp), std::static_pointer_cast<UIView>(m_time),
             std::static_pointer_cast<UIView>(m_state), std::static_pointer_cast<UIView>(m_comments),
             std::static_pointer_cast<UIView>(m_commentImage) })
        contentView()->addSubview(view);
}

void MyBookBorrowingViewCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    const double left = 12 + 60 + 8;
    m_cover->setFrame(CGRect(12, 12, 60, 80));
    m_name->setFrame(CGRect(left, 12, width - left - 12, 16));
    m_desp->setFrame(CGRect(left, 12 + 16 + 5, width - left - 12, 30));
    m_state->setFrame(CGRect(left, height - 5 - 20, 100, 20));
    // The time row starts 18 points above the state row, so their 20-point boxes overlap by 2: at
    // a height of 104 they span 61 to 81 and 79 to 99.
    m_time->setFrame(CGRect(left, height - 5 - 20 + 2 - 20, width - left - 12, 20));
    // The count is as wide as its text, and the icon is placed to its left. With a width of 375
    // and a count 14 wide, the count starts at 351 and the icon spans 329 to 346, leaving a gap of
    // 5.
    const double commentWidth = m_comments->sizeThatFits(CGSize { 200, 20 }).width;
    m_comments->setFrame(CGRect(width - 10 - commentWidth, height - 5 - 20, commentWidth, 20));
    m_commentImage->setFrame(CGRect(width - 10 - commentWidth - 5 - 17, height - 6 - 17, 17, 17));
}

void MyBookBorrowingViewCell::setBorrowBookHistory(std::shared_ptr<BorrowBookHistory> record)
{
    if (!record)
        return;
    m_record = std::move(record);
    loadPicture(m_cover, m_record->bookCover, 6, kBookPlaceholder);
    // One condition drives both the count and the icon, so neither shows without the other; a
    // count of 0 is still written but stays hidden.
    const bool hasComments = m_record->commentCount > 0;
    m_comments->setText(countText(m_record->commentCount));
    m_comments->setHidden(!hasComments);
    m_commentImage->setHidden(!hasComments);
    m_name->setText(m_record->bookName);
    m_desp->setText(m_record->desp);
    m_time->setText("借阅时间:" + DateHelper::formaterDate(static_cast<double>(m_record->createTime), 0));
    // loanState gives the text and its colour, or nothing for a status it has no entry for. The
    // text is then cleared, or a reused cell would keep showing the previous loan's state.
    if (auto state = loanState(m_record->status)) {
        m_state->setText(state->first);
        m_state->setTextColor(state->second);
    } else {
        m_state->setText("");
    }
    // The count's width and the icon's position depend on the new text, so the frames must be
    // worked out again.
    setNeedsLayout();
}

// MARK: - OtherBookBorrowingViewCell

std::shared_ptr<OtherBookBorrowingViewCell> OtherBookBorrowingViewCell::cellWithTableView(UITableView& tableView)
{
    return dequeue<OtherBookBorrowingViewCell>(tableView, kReuseIdentifier);
}

// The picture gets its frame here already, as ringPicture is applied to it straight away with the
// same size of 45.
void OtherBookBorrowingViewCell::initialize()
{
    contentView()->setBackgroundColor(UIColor::whiteColor());
    m_picture = UIView::make<UIImageView>(CGRect(10, 8, 45, 45));
    ringPicture(*m_picture, 45, true);
    m_userName = label(13, kText80);
    m_userName->setTextAlignment(NSTextAlignment::Center);
    m_bookName = label(13, kText80);
    m_time = label(12, kText50);
    m_comments = label(13, accentColor());
    m_comments->setTextAlignment(NSTextAlignment::Right);
    m_comments->setHidden(true);
    m_commentImage = UIView::make<UIImageView>(appImageNamed(kCommentIcon));
    m_commentImage->setContentMode(UIViewContentMode::ScaleAspectFit);
    m_commentImage->setHidden(true);
    for (const auto& view : { std::static_pointer_cast<UIView>(m_picture), std::static_pointer_cast<UIView>(m_userName),
             std::static_pointer_cast<UIView>(m_bookName), std::static_pointer_cast<UIView>(m_time),
             std::static_pointer_cast<UIView>(m_comments), std::static_pointer_cast<UIView>(m_commentImage) })
        contentView()->addSubview(view);
}

void OtherBookBorrowingViewCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    m_picture->setFrame(CGRect(10, 8, 45, 45));
    // The borrower's name is centred in a column 65 wide, which is the picture's 45 with 10 on
    // either side, and starts at 53, where the picture ends.
    m_userName->setFrame(CGRect(0, 53, 65, 25));
    // This width is worked out in setBorrowBookhistory, so the layout is right only after that has
    // run for the current record.
    m_bookName->setFrame(CGRect(65, 12, m_bookNameWidth, 20));
    m_time->setFrame(CGRect(65, 32, width - 65 - 80, 20));
    // Measured at layout time, as the icon's position to the left depends on how wide the count
    // turns out.
    const double commentWidth = m_comments->sizeThatFits(CGSize { 200, 20 }).width;
    m_comments->setFrame(CGRect(width - 10 - commentWidth, 25, commentWidth, 20));
    m_commentImage->setFrame(CGRect(width - 10 - commentWidth - 5 - 17, 26, 17, 17));
}

void OtherBookBorrowingViewCell::setBorrowBookhistory(std::shared_ptr<BorrowBookHistory> record)
{
    if (!record)
        return;
    m_record = std::move(record);
    m_userName->setText(m_record->childName);
    m_bookName->setText(m_record->bookName);
    loadPicture(m_picture, m_record->childPicture, 3, kChildPlaceholder);
    m_time->setText("借阅日期:" + DateHelper::formaterDate(static_cast<double>(m_record->createTime), 0));
    const bool hasComments = m_record->commentCount > 0;
    m_comments->setText(countText(m_record->commentCount));
    m_comments->setHidden(!hasComments);
    m_commentImage->setHidden(!hasComments);
    // The name takes the room it needs, up to what is left beside the
    // picture and the count; a longer one is cut at the end.
    const double room = screenWidth() - 160;
    const double measured = MyHelper::textFrameWithString(m_record->bookName, static_cast<float>(room), 13).width;
    // On a screen 375 wide the room is 215: a name measured at 100 gets 105, with 5 points to
    // spare, and one measured at 230 is held to 215.
    m_bookNameWidth = measured > room ? room : measured + 5;
    // Both the name's width and the count's may have changed, and only layoutSubviews turns them
    // into frames.
    setNeedsLayout();
}

// MARK: - BorrowingHistoryHeaderView

BorrowingHistoryHeaderView::BorrowingHistoryHeaderView()
    : UIView(CGRect(0, 0, screenWidth(), kHeight))
{
    // The frames are set once from the screen's width, to match the size given to the base class.
    const double width = screenWidth();
    auto background = UIView::make<UIImageView>(appImageNamed("pictureBookBg.jpg"));
    background->setFrame(CGRect(0, 0, width, kHeight));
    background->setContentMode(UIViewContentMode::ScaleAspectFill);
    background->setClipsToBounds(true);
    // Added first so that it lies behind the picture and the name.
    addSubview(background);
    // On a screen 375 wide the picture spans 160.5 to 215.5; its foot at 15 + 55 = 70 is where the
    // name begins.
    m_picture = UIView::make<UIImageView>(CGRect(width / 2 - 27, 15, 55, 55));
    ringPicture(*m_picture, 55, true);
    addSubview(m_picture);
    m_name = label(13, UIColor::whiteColor());
    m_name->setTextAlignment(NSTextAlignment::Center);
    m_name->setFrame(CGRect(0, 70, width, 25));
    addSubview(m_name);
}

void BorrowingHistoryHeaderView::setVipInfo(std::shared_ptr<PictureBookVip> vip)
{
    if (!vip)
        return;
    m_vipInfo = std::move(vip);
    m_name->setText(m_vipInfo->childName);
    loadPicture(m_picture, m_vipInfo->childPicture, 4, kChildPlaceholder);
    // Drawn again for this member, as the constructor ringed the picture as if the membership were
    // open.
    ringPicture(*m_picture, 55, m_vipInfo->vipOpen);
}

// Fills the header from a loan record instead of a membership; m_vipInfo is left as it was.
void BorrowingHistoryHeaderView::setViewWithBookInfo(const std::shared_ptr<BorrowBookHistory>& record, bool isVipOpen)
{
    if (!record)
        return;
    m_name->setText(record->childName);
    loadPicture(m_picture, record->childPicture, 3, kChildPlaceholder);
    // Only a closed membership changes the ring; an open one relies on the ring already there,
    // which is the open style from the constructor unless a setter has changed it.
    if (!isVipOpen)
        ringPicture(*m_picture, 55, false);
}

// MARK: - MyBorrowingBookHeaderView

MyBorrowingBookHeaderView::MyBorrowingBookHeaderView()
    : UIView(CGRect(0, 0, screenWidth(), kHeight))
{
    setBackgroundColor(listBackgroundColor());
    m_bgView = UIView::make<UIView>();
    m_bgView->setBackgroundColor(UIColor::whiteColor());
    // The other subviews go into this white panel, so their frames are relative to it and not to
    // the header.
    addSubview(m_bgView);
    m_picture = UIView::make<UIImageView>();
    ringPicture(*m_picture, 45, true);
    m_name = label(13, kText80);
    m_name->setTextAlignment(NSTextAlignment::Center);
    m_expireTime = label(13, kText80, 0);
    m_expireMsg = label(13, accentColor(), 0);
    m_renew = UIButton::buttonWithType(UIButtonType::Custom);
    m_renew->setTitle("续费", UIControlStateNormal);
    m_renew->setTitleColor(accentColor(), UIControlStateNormal);
    m_renew->setTitleFont(UIFont::systemFontOfSize(12));
    m_renew->layer().borderWidth = 1;
    m_renew->layer().borderColor = UIColor { 1.0, 0.259, 0, 1 };
    m_renew->layer().cornerRadius = 2;
    m_renew->setClipsToBounds(true);
    // Decided once, when the header is built; a later change of this setting does not show or hide
    // the button.
    m_renew->setHidden(MyHelper::isShowTabBarAudioPlayBtnItem());
    m_split = UIView::make<UIView>();
    m_split->setBackgroundColor(UIColor::white(0.936));
    for (const auto& view : { std::static_pointer_cast<UIView>(m_picture), std::static_pointer_cast<UIView>(m_name),
             std::static_pointer_cast<UIView>(m_expireTime), std::static_pointer_cast<UIView>(m_expireMsg),
             std::static_pointer_cast<UIView>(m_renew), m_split })
        m_bgView->addSubview(view);
}

void MyBorrowingBookHeaderView::layoutSubviews()
{
    UIView::layoutSubviews();
    const double width = bounds().width();
    m_bgView->setFrame(CGRect(0, 0, width, bounds().height()));
    m_picture->setFrame(CGRect(10, 10, 45, 45));
    m_name->setFrame(CGRect(0, 55, 65, 25));
    m_renew->setFrame(CGRect(width - 10 - 45, 30, 45, 22));
    // The texts reach 8 points into the renew button, as the layout gives them.
    const double right = width - 10 - 45 + 8;
    // At a width of 375 the right edge is 328, so both texts are 263 wide while the button starts
    // at 320.
    m_expireTime->setFrame(CGRect(65, 20, right - 65, 20));
    m_expireMsg->setFrame(CGRect(65, 40, right - 65, 20));
    // A line half a point high along the foot, inset by 10 on the left only.
    m_split->setFrame(CGRect(10, bounds().height() - 0.5, width, 0.5));
}

void MyBorrowingBookHeaderView::setVipInfo(const std::shared_ptr<PictureBookVip>& vip)
{
    if (!vip)
        return;
    m_vipInfo = vip;
    // shared_from_this needs a shared_ptr that already owns the header, which is not yet so in the
    // constructor; the tap is therefore connected here.
    std::weak_ptr<MyBorrowingBookHeaderView> weak = std::static_pointer_cast<MyBorrowingBookHeaderView>(shared_from_this());
    // The setter may run again for the same header; without this, one tap would call the block
    // once for each earlier call.
    m_renew->removeAllTargets();
    // The header owns the button and the button keeps this closure, so a strong pointer would form
    // a cycle. The block is looked up at the tap, so it can be assigned after this call.
    m_renew->addTarget([weak](UIControl&) {
        if (auto header = weak.lock(); header && header->bookVipRenewalsBlock)
            header->bookVipRenewalsBlock();
    }, UIControlEventTouchUpInside);
    m_name->setText(vip->childName);
    m_expireTime->setText("借阅到期日:" + vip->expireTimeString);
    loadPicture(m_picture, vip->childPicture, 3, kChildPlaceholder);
    // Written in both cases, so that the expiry message disappears once a renewed membership is
    // set.
    m_expireMsg->setText(vipExpired(*vip, nowMs()) ? "借阅服务已到期" : "");
}

}
