/*
 * Describes how one reply under a topic post is laid out and shown in a table row. The reply is
 * held by the inner body frame alone; the row frame wraps that one and forwards its getter, so
 * both answer with the same pointer. A cell is then handed the row frame, and what the user taps
 * comes back to the host through the public blocks. The layout objects know nothing of the views,
 * so a row's height can be asked for before any cell exists.
 */
#pragma once

#include "app/common/media/delete_or_report_menu.h"
#include "app/common/show/like_button.h"
#include "app/common/view_frame_model.h"

#include "kit/auto_link_label.h"

#include "core/model/topic_records.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text_label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sprout {

class TopicDetailCommentFrame;

// The body of a reply row: its text, an optional picture, and one line per
// nested reply (sender, role, " 回复 ", replied-to name, text) with an
// optional picture. Shielded texts read "内容已屏蔽" and are measured so.
class TopicReplyContentFrame {
public:
    // Public so that drawing code can use the same string the layout is measured by; with two
    // different strings the rectangles would no longer fit the text.
    static constexpr const char* kShieldedText = "内容已屏蔽";

    const std::shared_ptr<TopicPostReplyV40Response>& topicPostReplyV40Response() const { return m_reply; }
    // Until a reply has been set, the rectangle lists are empty and the height is 0.
    void setTopicPostReplyV40Response(std::shared_ptr<TopicPostReplyV40Response> reply);

    // The rectangle getters return references into this object. Copy a value that must outlast the
    // next setter call.
    const platform::CGRect& topicReplyContentF() const { return m_contentF; }
    const platform::CGRect& topicReplyImageF() const { return m_imageF; }
    const std::vector<ViewFrameModel>& topicReplyOtherF() const { return m_otherF; }
    const std::vector<ViewFrameModel>& topicReplyOtherImageF() const { return m_otherImageF; }
    double contentHeight() const { return m_contentHeight; }

    // The text a nested reply's line is measured by.
    static std::string nestedLineText(const TopicPostReplySimpleV40DTO& nested);

private:
    std::shared_ptr<TopicPostReplyV40Response> m_reply;
    platform::CGRect m_contentF {};
    platform::CGRect m_imageF {};
    std::vector<ViewFrameModel> m_otherF;
    std::vector<ViewFrameModel> m_otherImageF;
    double m_contentHeight { 0 };
};

// A reply row's layout, built once per reply: header 50, body, 10 below.
class TopicDetailCommentFrame {
public:
    const std::shared_ptr<TopicPostReplyV40Response>& topicPostReplyV40Response() const { return m_content.topicPostReplyV40Response(); }
    void setTopicPostReplyV40Response(std::shared_ptr<TopicPostReplyV40Response> reply);

    // Returned by value, unlike the body's rectangles, because no header rectangle is stored here.
    platform::CGRect topicReplyHeaderF() const;
    // Read-only on purpose of the row height: a reply can be replaced only through the setter
    // above, so the body and m_cellHeight are not changed apart from each other.
    const TopicReplyContentFrame& topicReplyContentFrame() const { return m_content; }
    double cellHeight() const { return m_cellHeight; }

private:
    TopicReplyContentFrame m_content;
    double m_cellHeight { 0 };
};

// One reply under a topic post: header (avatar, name, time, like, more) and
// body. Built for a fixed number of nested replies; taps go to the blocks.
class TopicDetailCommentCell : public platform::UITableViewCell, public AutoLinkLabelDelegate {
public:
    static constexpr const char* kReuseIdentifier = "topicDetailCommentCell";
    // With the nested index added to each base, text tags start at 2000 and would meet the picture
    // tags only at index 3000.
    static constexpr int64_t kNestedPictureTag = 5000;
    static constexpr int64_t kNestedTextTag = 2000;

    // Always a new cell, its nested views made for that count.
    static std::shared_ptr<TopicDetailCommentCell> cellWithTableView(platform::UITableView& tableView, size_t replySimplesCount);
    TopicDetailCommentCell(platform::UITableViewCellStyle style, std::string reuseIdentifier, size_t replySimplesCount);

    size_t replySimplesCount() const { return m_replySimplesCount; }
    const std::shared_ptr<TopicDetailCommentFrame>& topicDetailCommentFrame() const { return m_frame; }
    void setTopicDetailCommentFrame(std::shared_ptr<TopicDetailCommentFrame> frame);
    // 3 sender, 4 replied-to user, 5 reply text.
    void tapActionWithType(int type, size_t nestedIndex);

    const std::shared_ptr<AutoLinkLabel>& replayContentLabel() const { return m_replayContentLabel; }
    const std::shared_ptr<platform::UIImageView>& replyImageView() const { return m_replyImageView; }
    const std::vector<std::shared_ptr<platform::RichTextLabel>>& replySimplesArray() const { return m_replySimplesArray; }
    const std::shared_ptr<LikeButton>& favBtn() const { return m_favBtn; }
    const std::shared_ptr<LumoTouchView>& replayView() const { return m_replayView; }

    // These blocks are empty until the host assigns them, and calling an empty std::function
    // throws, so each one has to be tested before it is called.
    std::function<void(int64_t userId)> topicSenderHeaderClickBlock;
    std::function<void(int64_t replyId)> addFavReplyClickBlock;
    std::function<void(int64_t senderId, int64_t replyId, double x, double y)> addReplyTopicCloumnBlock;
    // The frame and the nested reply come as shared handles, so a host that copies them may keep
    // them after the call returns.
    std::function<void(const std::shared_ptr<TopicDetailCommentFrame>&, const std::shared_ptr<TopicPostReplySimpleV40DTO>&,
        int64_t replyId)> replyContentClickBlock;
    std::function<void(const std::string& picture)> lookTopicCloumnPictureBlock;
    std::function<void(const std::string& link)> openTopicCloumnUrlBlock;

    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;
    std::string className() const override { return "TopicDetailCommentCell"; }

private:
    void build();
    void fillNested(size_t index, const TopicPostReplySimpleV40DTO& nested);

    // There is no public setter for this count. A reply with a different number of nested replies
    // needs another cell.
    size_t m_replySimplesCount { 0 };
    // Shared with whoever made the layout, so it stays alive while the cell holds it even if the
    // host drops its own handle.
    std::shared_ptr<TopicDetailCommentFrame> m_frame;
    std::shared_ptr<platform::UIImageView> m_headerBtn;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<LikeButton> m_favBtn;
    std::shared_ptr<LumoTouchView> m_replayView;
    std::shared_ptr<platform::UIView> m_reContentView;
    std::shared_ptr<AutoLinkLabel> m_replayContentLabel;
    std::shared_ptr<platform::UIImageView> m_replyImageView;
    std::vector<std::shared_ptr<platform::RichTextLabel>> m_replySimplesArray;
    std::vector<std::shared_ptr<platform::UIImageView>> m_replySimplesImageArray;
};

}
