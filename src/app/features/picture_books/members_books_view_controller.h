#pragma once

// The teachers' lending desk ("本班孩子", the first page of the teachers'
// picture-book home): the class's children in two groups, with and without
// a borrowing membership. A member child's header shows the expiry, the
// books out, "借阅" (the barcode scanner) and an arrow that shows the books
// with "还书" and "借阅历史"; a child without one has "邀请". Loans made and
// settled from here change the lists in place. Main thread only.

#include "app/common/base_view_controller.h"

#include "core/model/picture_book_records.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class YompSegmentedPager;

// A member child's header (90 high).
class TeacherMemberHeaderView : public platform::UIView {
public:
    static constexpr double kHeight = 90;
    TeacherMemberHeaderView();

    void setPictureBookGroup(const std::shared_ptr<PictureBookGroups>& group, int64_t section);
    std::function<void()> changeVipGroupisOpenedStateBlock;
    std::function<void(int64_t childId, const std::shared_ptr<PictureBookGroups>&, int64_t section)> borrowBookDidBlock;

    const std::shared_ptr<platform::UILabel>& booklimiteTimeLabel() const { return m_expire; }
    const std::shared_ptr<platform::UILabel>& bookborrowNumberLabel() const { return m_count; }
    const std::shared_ptr<platform::UIButton>& borrowButton() const { return m_borrow; }
    const std::shared_ptr<platform::UIButton>& arrowButton() const { return m_arrow; }
    void toggle();
    std::string className() const override { return "TeacherMemberHeaderView"; }

private:
    std::shared_ptr<PictureBookGroups> m_group;
    int64_t m_section { 0 };
    std::shared_ptr<platform::UIImageView> m_picture;
    std::shared_ptr<platform::UILabel> m_name;
    std::shared_ptr<platform::UILabel> m_expire;
    std::shared_ptr<platform::UILabel> m_count;
    std::shared_ptr<platform::UIButton> m_borrow;
    std::shared_ptr<platform::UIButton> m_arrow;
};

class MembersBooksViewController : public BaseTableViewController {
public:
    static constexpr const char* kTitle = "本班孩子";
    static constexpr size_t kDeskLimit = 3;

    std::string className() const override { return "MembersBooksViewController"; }

    int64_t classId { 0 };
    std::weak_ptr<YompSegmentedPager> segmentedPager;

    const std::vector<std::shared_ptr<PictureBookGroups>>& classVipGroups() const { return m_groups; }
    int64_t vipCount() const { return m_vipCount; }
    int64_t noVipCount() const { return m_noVipCount; }
    int64_t headerSection() const { return m_headerSection; }
    bool isReadMsg() const { return m_isReadMsg; }

    void loadClassVips();
    // A loan made from the scanner's section: appended to that child, who
    // opens. Nothing for a null record or a section no longer there.
    void refreshTableView(const std::shared_ptr<BorrowBookHistory>& record);
    void borrowBook(const std::shared_ptr<PictureBookGroups>& group, int64_t section);
    void returnBook(const std::shared_ptr<BorrowBookHistory>& record, int64_t section);
    void inviteChild(int64_t childId, const std::string& childName);
    void openHistory(int64_t childId);
    void messageBtnClick();

    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 60; }
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t section) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<platform::UIView> createMessageHeaderUiView();
    void vipsArrived(const std::vector<std::shared_ptr<PictureBookVip>>& vips);
    std::shared_ptr<PictureBookGroups> groupAt(int64_t section) const;

    std::vector<std::shared_ptr<PictureBookGroups>> m_groups;
    int64_t m_vipCount { 0 };
    int64_t m_noVipCount { 0 };
    int64_t m_headerSection { -1 };
    int64_t m_currentSection { -1 };
    bool m_isReadMsg { false };
    bool m_firstIn { true };
};

}
