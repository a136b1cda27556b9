#pragma once

// The rows and headers the picture-book lists share: a catalogue book, a
// child's own loan, another child's loan, the child header of the lending
// screens and the membership header of "我的借阅". Each fills itself from one
// record; a null record leaves it as it was. Main thread only.

#include "app/common/base_view_controller.h"

#include "core/model/picture_book_records.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// A book of the catalogue or of a search: cover, title, description,
// experiences and loans.
class BookItemViewCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "bookItemCell";
    static constexpr double kRowHeight = 105;

    static std::shared_ptr<BookItemViewCell> cellWithTableView(platform::UITableView& tableView);
    using LMTableViewCell::LMTableViewCell;

    const std::shared_ptr<PictureBook>& book() const { return m_book; }
    void setBook(std::shared_ptr<PictureBook> book);

    const std::shared_ptr<platform::UIImageView>& coverView() const { return m_cover; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_title; }
    const std::shared_ptr<platform::UILabel>& commentLabel() const { return m_comments; }
    const std::shared_ptr<platform::UILabel>& borrowLabel() const { return m_borrows; }

    void layoutSubviews() override;
    std::string className() const override { return "BookItemViewCell"; }

protected:
    void initialize() override;

private:
    std::shared_ptr<PictureBook> m_book;
    std::shared_ptr<platform::UIImageView> m_cover;
    std::shared_ptr<platform::UILabel> m_title;
    std::shared_ptr<platform::UILabel> m_desp;
    std::shared_ptr<platform::UILabel> m_comments;
    std::shared_ptr<platform::UILabel> m_borrows;
};

// One loan of the child: cover, name, description, when, its state and the
// book's experiences.
class MyBookBorrowingViewCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "bookBorrowCell";
    static constexpr double kRowHeight = 105;

    static std::shared_ptr<MyBookBorrowingViewCell> cellWithTableView(platform::UITableView& tableView);
    using LMTableViewCell::LMTableViewCell;

    const std::shared_ptr<BorrowBookHistory>& borrowBookHistory() const { return m_record; }
    void setBorrowBookHistory(std::shared_ptr<BorrowBookHistory> record);

    const std::shared_ptr<platform::UILabel>& stateLabel() const { return m_state; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_time; }
    const std::shared_ptr<platform::UILabel>& commentLabel() const { return m_comments; }
    const std::shared_ptr<platform::UIImageView>& commentImage() const { return m_commentImage; }

    void layoutSubviews() override;
    std::string className() const override { return "MyBookBorrowingViewCell"; }

protected:
    void initialize() override;

private:
    std::shared_ptr<BorrowBookHistory> m_record;
    std::shared_ptr<platform::UIImageView> m_cover;
    std::shared_ptr<platform::UILabel> m_name;
    std::shared_ptr<platform::UILabel> m_desp;
    std::shared_ptr<platform::UILabel> m_time;
    std::shared_ptr<platform::UILabel> m_state;
    std::shared_ptr<platform::UILabel> m_comments;
    std::shared_ptr<platform::UIImageView> m_commentImage;
};

// Another child's loan: the child, the book, the date and the book's
// experiences.
class OtherBookBorrowingViewCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "otherBorrowingCell";
    static constexpr double kRowHeight = 80;

    static std::shared_ptr<OtherBookBorrowingViewCell> cellWithTableView(platform::UITableView& tableView);
    using LMTableViewCell::LMTableViewCell;

    const std::shared_ptr<BorrowBookHistory>& borrowBookhistory() const { return m_record; }
    void setBorrowBookhistory(std::shared_ptr<BorrowBookHistory> record);

    const std::shared_ptr<platform::UILabel>& bookNameLabel() const { return m_bookName; }
    const std::shared_ptr<platform::UILabel>& commentLabel() const { return m_comments; }
    double bookNameWidth() const { return m_bookNameWidth; }

    void layoutSubviews() override;
    std::string className() const override { return "OtherBookBorrowingViewCell"; }

protected:
    void initialize() override;

private:
    std::shared_ptr<BorrowBookHistory> m_record;
    std::shared_ptr<platform::UIImageView> m_picture;
    std::shared_ptr<platform::UILabel> m_userName;
    std::shared_ptr<platform::UILabel> m_bookName;
    std::shared_ptr<platform::UILabel> m_time;
    std::shared_ptr<platform::UILabel> m_comments;
    std::shared_ptr<platform::UIImageView> m_commentImage;
    double m_bookNameWidth { 0 };
};

// The child on top of the return and history screens: a banner with the
// child's ringed picture and name.
class BorrowingHistoryHeaderView : public platform::UIView {
public:
    static constexpr double kHeight = 100;
    BorrowingHistoryHeaderView();

    const std::shared_ptr<PictureBookVip>& vipInfo() const { return m_vipInfo; }
    void setVipInfo(std::shared_ptr<PictureBookVip> vip);
    void setViewWithBookInfo(const std::shared_ptr<BorrowBookHistory>& record, bool isVipOpen);

    const std::shared_ptr<platform::UIImageView>& userlogoBtn() const { return m_picture; }
    const std::shared_ptr<platform::UILabel>& userNameLabel() const { return m_name; }
    std::string className() const override { return "BorrowingHistoryHeaderView"; }

private:
    std::shared_ptr<PictureBookVip> m_vipInfo;
    std::shared_ptr<platform::UIImageView> m_picture;
    std::shared_ptr<platform::UILabel> m_name;
};

// The section header of "我的借阅": the child, the expiry, the expired note
// and "续费".
class MyBorrowingBookHeaderView : public platform::UIView {
public:
    static constexpr double kHeight = 90;
    MyBorrowingBookHeaderView();

    void setVipInfo(const std::shared_ptr<PictureBookVip>& vip);
    std::function<void()> bookVipRenewalsBlock;

    const std::shared_ptr<platform::UILabel>& bookiexpireTimeLabel() const { return m_expireTime; }
    const std::shared_ptr<platform::UILabel>& bookiexpireMsgLabel() const { return m_expireMsg; }
    const std::shared_ptr<platform::UIButton>& bookBorrowingBtn() const { return m_renew; }
    void layoutSubviews() override;
    std::string className() const override { return "MyBorrowingBookHeaderView"; }

private:
    std::weak_ptr<PictureBookVip> m_vipInfo;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UIImageView> m_picture;
    std::shared_ptr<platform::UILabel> m_name;
    std::shared_ptr<platform::UILabel> m_expireTime;
    std::shared_ptr<platform::UILabel> m_expireMsg;
    std::shared_ptr<platform::UIButton> m_renew;
    std::shared_ptr<platform::UIView> m_split;
};

}
