#pragma once

// The borrowing tabs of the picture-book homes: "我的借阅" (one child's
// membership and loans, or the membership guide with "申请借阅") and "他人借阅"
// (the loans of a school's children). Both page their loans by the last
// loan's id with a load-more footer; a tapped loan opens its book. Main
// thread only.

#include "app/common/base_view_controller.h"

#include "core/model/picture_book_records.h"

#include "platform/ui/table_view.h"
#include "platform/ui/web_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class MyBorrowingBookHeaderView;
class YompSegmentedPager;

class MyReadBooksViewController : public BaseViewController,
                                  public platform::UITableViewDataSource,
                                  public platform::UITableViewDelegate {
public:
    static constexpr const char* kTitle = "我的借阅";
    static constexpr const char* kEmptyText = "幼儿园里有很多有意思的绘本 \n 正等待着您的宝宝借阅";

    std::string className() const override { return "MyReadBooksViewController"; }

    int64_t childId { 0 };
    std::weak_ptr<YompSegmentedPager> segmentedPager;

    const std::shared_ptr<PictureBookVip>& pictureBookVip() const { return m_vip; }
    const std::vector<std::shared_ptr<BorrowBookHistory>>& myBorrowHistory() const { return m_history; }
    const std::shared_ptr<platform::UITableView>& tableView();
    const std::shared_ptr<platform::UIWebView>& guideView() const { return m_guide; }
    bool isReadMsg() const { return m_isReadMsg; }

    void loadVipInfo();
    void asyncLoadData();
    // Opens the service's membership page for the child, to apply or renew.
    void vipInviteClicked();
    void headerViewClick();
    void messageBtnClick();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<platform::UIView> createHeaderUiView();
    std::shared_ptr<platform::UIView> addEmptyLabel(const platform::CGRect& frame);
    void vipArrived(const std::shared_ptr<PictureBookVip>& vip);
    void showGuide();
    void pageArrived(const std::vector<std::shared_ptr<BorrowBookHistory>>& page);

    std::shared_ptr<PictureBookVip> m_vip;
    std::vector<std::shared_ptr<BorrowBookHistory>> m_history;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<platform::UIWebView> m_guide;
    std::shared_ptr<platform::UIButton> m_applyButton;
    std::shared_ptr<platform::UILabel> m_emptyLabel;
    bool m_isReadMsg { false };
    bool m_firstIn { true };
    bool m_getVip { false };
    bool m_loading { false };
};

class OtherReadBooksViewController : public BaseTableViewController {
public:
    static constexpr const char* kTitle = "他人借阅";
    static constexpr const char* kEmptyText = "还没有借阅哦";

    std::string className() const override { return "OtherReadBooksViewController"; }

    int64_t schoolId { 0 };
    std::weak_ptr<YompSegmentedPager> segmentedPager;
    const std::vector<std::shared_ptr<BorrowBookHistory>>& otherBorrowHistory() const { return m_history; }

    void asyncLoadData();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    // A page of others' loans has come: the first sets up the list (or its
    // empty text), later ones go in below.
    void pageArrived(const std::vector<std::shared_ptr<BorrowBookHistory>>& page);

protected:
    void viewDidLoad() override;

private:
    std::vector<std::shared_ptr<BorrowBookHistory>> m_history;
    bool m_firstIn { true };
    bool m_loading { false };
};

// The record at a row, or null past the list.
std::shared_ptr<BorrowBookHistory> loanAt(const std::vector<std::shared_ptr<BorrowBookHistory>>& loans, int64_t row);

}
