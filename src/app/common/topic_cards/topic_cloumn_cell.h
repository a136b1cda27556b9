#pragma once

#include "app/common/topic_cards/topic_cloumn_cell_frame.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace sprout {

// The grouped-table background the topic lists and cards sit on.
platform::UIColor topicListBackgroundColor();

// The sender row of a topic card: avatar, name and, when the frame's show
// type is 1, the post's circle as a tag sized to its name. A tap on the tag
// hands the post to lookTopicCloumnBlock.
class TopicCloumnCellHeader : public platform::UIView {
public:
    TopicCloumnCellHeader();

    const std::shared_ptr<TopicCloumnCellFrame>& topicCloumnCellFrame() const { return m_frame; }
    void setTopicCloumnCellFrame(std::shared_ptr<TopicCloumnCellFrame> frame);
    void topicFromBtnClick();

    const std::shared_ptr<platform::UIImageView>& headerView() const { return m_headerView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UIButton>& topicFromBtn() const { return m_topicFromBtn; }

    std::function<void(const std::shared_ptr<TopicPostList>&)> lookTopicCloumnBlock;

    std::string className() const override { return "TopicCloumnCellHeader"; }

private:
    void createUI();

    std::shared_ptr<TopicCloumnCellFrame> m_frame;
    std::shared_ptr<platform::UIImageView> m_headerView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UIButton> m_topicFromBtn;
};

// The footer of a topic card: like (count, heart in the accent colour once
// liked), comment (count) and share, with two thin separators.
class TopicClumnCellFooter : public platform::UIView {
public:
    TopicClumnCellFooter();

    const std::shared_ptr<TopicCloumnCellFrame>& topicCloumnCellFrame() const { return m_frame; }
    void setTopicCloumnCellFrame(std::shared_ptr<TopicCloumnCellFrame> frame);
    void addlikeTopicClick();
    void commentTopicClick();
    void shareBtnTopicClick();

    const std::shared_ptr<platform::UIButton>& favBtn() const { return m_favBtn; }
    const std::shared_ptr<platform::UIButton>& commentBtn() const { return m_commentBtn; }
    const std::shared_ptr<platform::UIButton>& shareBtn() const { return m_shareBtn; }

    std::function<void(const std::shared_ptr<TopicPostList>&)> shareTopicCloumnBlock;
    std::function<void(int64_t postId)> addLikeTopicCloumnBlock;
    std::function<void(int64_t postId)> addReplyTopicCloumnBlock;

    std::string className() const override { return "TopicClumnCellFooter"; }

private:
    void creatUI();

    std::shared_ptr<TopicCloumnCellFrame> m_frame;
    std::shared_ptr<platform::UIButton> m_favBtn;
    std::shared_ptr<platform::UIButton> m_commentBtn;
    std::shared_ptr<platform::UIButton> m_shareBtn;
    std::shared_ptr<platform::UILabel> m_lineLabel1;
    std::shared_ptr<platform::UILabel> m_lineLabel2;
};

// A topic post as a white card: sender header, title, up to three
// thumbnails, footer. It places its views at the rectangles of the frame
// model it is given and fills them; a reused cell keeps no trace of its
// previous post. Taps go to the four blocks, each skipped when not set.
class TopicCloumnCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "topicCloumnCell";
    static constexpr const char* kPlaceholder = "childshow_placeholder";

    // A cell reused from the table, or a new one.
    static std::shared_ptr<TopicCloumnCell> cellWithTableView(platform::UITableView& tableView);
    TopicCloumnCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<TopicCloumnCellFrame>& topicCloumnCellFrame() const { return m_frame; }
    void setTopicCloumnCellFrame(std::shared_ptr<TopicCloumnCellFrame> frame);

    const std::shared_ptr<platform::UIView>& bgView() const { return m_bgView; }
    const std::shared_ptr<TopicCloumnCellHeader>& topicCloumnCellHeader() const { return m_header; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UIImageView>& imageOne() const { return m_images[0]; }
    const std::shared_ptr<platform::UIImageView>& imageTwo() const { return m_images[1]; }
    const std::shared_ptr<platform::UIImageView>& imageThree() const { return m_images[2]; }
    const std::shared_ptr<TopicClumnCellFooter>& topicClumnCellFooter() const { return m_footer; }

    std::function<void(const std::shared_ptr<TopicPostList>&)> lookTopicCloumnBlock;
    std::function<void(const std::shared_ptr<TopicPostList>&)> shareTopicCloumnBlock;
    std::function<void(int64_t postId)> addLikeTopicCloumnBlock;
    std::function<void(int64_t postId)> addReplyTopicCloumnBlock;

    std::string className() const override { return "TopicCloumnCell"; }

private:
    void build();

    std::shared_ptr<TopicCloumnCellFrame> m_frame;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<TopicCloumnCellHeader> m_header;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UIImageView> m_images[3];
    std::shared_ptr<TopicClumnCellFooter> m_footer;
};

}
