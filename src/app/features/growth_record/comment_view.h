/*
 * Declares a comment list panel and the pieces around it. CommentView acts as data source and
 * delegate for a table whose row count comes straight from the public comment vector, and its
 * entries are shared by pointer with the cells and callbacks that take them. Actions travel
 * outwards: a cell exposes two function blocks, while FuncView and CommentView hold weak delegates
 * whose methods do nothing unless overridden. setUp takes the mode, which starts as kRecordMode.
 */
#pragma once

// The record comment panel of a record detail screen: the record in show
// form with its visitors, likes and comment pages (mode 1), or a list of
// comments its owner supplies (mode 0); its comment row, comment record and
// the record's function bar.

#include "app/common/base_view_controller.h"
#include "app/common/media/delete_or_report_menu.h"
#include "app/common/records/child_record_models.h"

#include "service/cloud_manager_delegate.h"

#include "kit/auto_link_label.h"

#include "core/model/child_records.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// A default-built model can be read at once: the numbers are 0, the strings are empty and both
// names are absent.
struct CommentModel {
    int64_t classNoticeId = 0; // the record commented on
    std::string content;
    int64_t userId = 0;
    // Optional, so a missing name differs from an empty one. Test it before dereferencing, because
    // * on an absent optional is undefined behaviour.
    std::optional<std::string> userName;
    std::string userHeaderUrl;
    int64_t parentId = 0;
    std::optional<std::string> parentName;
    std::string parentHeaderUrl;
    int64_t replyId = 0;
    std::string createTime; // formatted for display
    int32_t type = 0;

    // A growth-record reply as a comment: an empty or null name is absent.
    static std::shared_ptr<CommentModel> fromReply(const ChildRecordReply& reply);
};

class CellForComment : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "commentCell";
    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "CellForComment"; }
    // The pointer arrives as shared_ptr<void>, which carries no type that could be tested at run
    // time. The caller must pass an object of the type the cell expects.
    void configureModel(const std::shared_ptr<void>& model) override;
    // Static, so a row height can be worked out before a cell exists. It takes a reference, so a
    // caller holding a shared_ptr has to rule out null first.
    static double heightForCellWithModel(const CommentModel& model);
    void headerClick();
    void deleteReplyOrReport(platform::CGPoint point);

    std::shared_ptr<platform::UIButton> header, peopleA, peopleB;
    std::shared_ptr<platform::UILabel> replyLabel, timeLabel, contentLabel;
    std::shared_ptr<LumoTouchView> deleteAndReportBtn;
    std::shared_ptr<CommentModel> model;
    // Both blocks start empty, and calling an empty std::function throws std::bad_function_call.
    // Check a block before invoking it, as an owner may set just one of them.
    std::function<void(int64_t)> headerClickBlock;
    std::function<void(const std::shared_ptr<CommentModel>&, platform::CGPoint)> clickDeleteAndReportBtnBlock;
    // Reads the cell's own m_userId, a separate field from model->userId. Changing the model's id
    // from outside therefore does not change this value.
    int64_t shownUserId() const { return m_userId; }

protected:
    void initialize() override;

private:
    int64_t m_userId { 0 };
};

// The empty bodies let a receiver override just the actions it handles. The record id is passed as
// an argument, so one receiver can serve several bars.
class FuncViewDelegate {
public:
    virtual ~FuncViewDelegate() = default;
    virtual void didDelData(int64_t /*recordId*/) { }
    virtual void comment(int64_t /*recordId*/) { }
    virtual void shareRecord(int64_t /*recordId*/) { }
};

// A thin bar with delete, comment and (hidden) share buttons for a record.
class FuncView : public platform::UIView {
public:
    explicit FuncView(const platform::CGRect& frame);
    std::string className() const override { return "FuncView"; }
    void setUp();
    void btnClick(int64_t tag);

    std::shared_ptr<platform::UIButton> delBtn, commentBtn, shareBtn;
    // Public and 0 until the owner fills it in; the constructor takes a frame and no id.
    int64_t recordId { 0 };
    // Weak, so the bar does not keep its receiver alive. Lock it for each use and expect null once
    // the receiver is gone.
    std::weak_ptr<FuncViewDelegate> delegate;
};

// Needed ahead of the delegate, because currentView takes a CommentView& before that class is
// defined.
class CommentView;

class CommentViewDelegate {
public:
    virtual ~CommentViewDelegate() = default;
    virtual void jumpToChildShowHomePage(int64_t /*childId*/, int64_t /*userId*/) { }
    virtual void checkMoreVisitor(const std::shared_ptr<ChildShowModel>&) { }
    virtual void jumpProfileVCWithUserId(int64_t) { }
    virtual void selectImgUrl(const std::vector<std::string>&, int64_t) { }
    virtual void likeChildShow(int64_t) { }
    virtual void commentChildRecord(int64_t) { }
    virtual void currentView(CommentView&) { }
    virtual void tableViewScroll() { }
    virtual void clickUrl(const std::string&) { }
    virtual void clickTopic(const std::string&) { }
    virtual void sendDeleteAndReportChildComment(int64_t /*replyId*/, int64_t /*userId*/) { }
    virtual void sendCommentToPeople(int64_t /*userId*/, int64_t /*noticeId*/, int64_t /*replyId*/, const std::optional<std::string>& /*userName*/) { }
    virtual void sendCommentToPeopleForNotice(int64_t /*parentId*/, int64_t /*noticeId*/, int64_t /*replyId*/) { }
};

class CommentView : public platform::UIView,
                    public platform::UITableViewDataSource,
                    public platform::UITableViewDelegate,
                    public AutoLinkLabelDelegate {
public:
    // The modes are plain integers, and 0 is a real mode (kNoticeMode), so it cannot be used to
    // mean "not set up yet".
    static constexpr int32_t kRecordMode = 1;
    static constexpr int32_t kNoticeMode = 0;
    static constexpr int64_t kCommentPage = 50;
    static constexpr size_t kVisitorsShown = 8;

    explicit CommentView(const platform::CGRect& frame);
    std::string className() const override { return "CommentView"; }

    std::shared_ptr<ChildShowModel> model;
    // Weak because a receiver usually owns this panel; a strong pointer back would form a cycle
    // and keep both alive.
    std::weak_ptr<CommentViewDelegate> delegate;
    // The row count reads this vector live. After adding or removing entries, reload the table, or
    // it may ask for a row index that no longer matches.
    std::vector<std::shared_ptr<CommentModel>> comment;
    const std::vector<std::shared_ptr<CommentModel>>& tempArray() const { return m_tempArray; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::UIView>& visitorView() const { return m_visitorView; }
    const std::shared_ptr<platform::UIButton>& likeButton() const { return m_likeButton; }
    const std::shared_ptr<LumoPopoverView>& popoverView() const { return m_popoverView; }
    // A null m_reportButton is the sign that no report button has been made.
    bool hasReportButton() const { return m_reportButton != nullptr; }
    int32_t commentFor() const { return m_commentFor; }

    void setUp(int32_t mode);
    void footerRefresh();
    void didFinishLoadingChildShowReply(const OptionalRecordList<ChildRecordReply>& replies);
    void didFinishLoadingVisitorList(const OptionalRecordList<ChildRecordVisitor>& visitors);
    void like();
    void commentChildShow();
    void replyChildShowContentClick(platform::CGPoint point);
    void report();
    // The record text as the header shows it.
    static std::string headerText(const ChildShowModel& model);

    // The section argument is ignored, so the answer is the same for any section. The cast turns
    // the unsigned size into the signed count the table interface uses.
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return static_cast<int64_t>(comment.size()); }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;

private:
    std::shared_ptr<platform::UIView> createHeaderView();
    void createRecordButtonsWithImages(const std::vector<std::string>& images, double initialY, int64_t column, double multiple,
        const std::shared_ptr<platform::UIView>& toView);

    // Holds kRecordMode before setUp is called, so commentFor() alone does not show whether setUp
    // has run.
    int32_t m_commentFor { kRecordMode };
    std::vector<std::shared_ptr<CommentModel>> m_tempArray;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<platform::UIView> m_visitorView;
    std::shared_ptr<platform::UIButton> m_likeButton;
    std::shared_ptr<LumoTouchView> m_reportButton;
    std::shared_ptr<LumoPopoverView> m_popoverView;
    bool m_loading { false };
};

}
