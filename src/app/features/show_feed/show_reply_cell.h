#pragma once

// One reply row of the show detail: the sender's picture and name, the text,
// the time, a more button (delete or report) and, under it, the nested
// replies ("A回复B: text", "我" for the signed-in user). The row's height
// is worked out from the reply before the cell exists.

#include "restapi/models.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class LumoTouchView;

// A nested reply as the page gets it: the top-level reply it is filed
// under (tempSid) travels with it.
struct ExpShowReplySimpleDTO : GenLuMoShowReplySimpleDTO {
    int64_t tempSid { 0 };

    static std::shared_ptr<ExpShowReplySimpleDTO> getExpShowReplySimpleDTOWithModel(const GenLuMoShowReplySimpleDTO& model);
};

// The reply being written; replyToUserName is only shown in the bar.
struct ExpShowReplyCreateRequest : GenLuMoShowReplyCreateRequest {
    std::string replyToUserName;
};

class BabyShowReplyCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "identifier_cell";
    static constexpr size_t kNestedShown = 100;

    BabyShowReplyCell(platform::UITableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "BabyShowReplyCell"; }

    void configCellWithModel(const std::shared_ptr<GenLuMoShowReplyDTO>& model, const platform::NSIndexPath& indexPath);
    static double heightCellWithModel(const std::shared_ptr<GenLuMoShowReplyDTO>& model);
    // The line a nested reply reads as, "我" standing for the signed-in user.
    static std::string nestedLine(const GenLuMoShowReplySimpleDTO& reply);

    // The more button: the reply, where the menu belongs, the row.
    std::function<void(const std::shared_ptr<GenLuMoShowReplyDTO>&, double x, double y, const platform::NSIndexPath&)> reportOrDeleteHandler;
    std::function<void(int64_t userId)> profileCardLinkHandler;
    // A nested reply's text was tapped.
    std::function<void(const std::shared_ptr<ExpShowReplySimpleDTO>&, const platform::NSIndexPath&)> replyHandler;

    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }
    const std::vector<std::shared_ptr<platform::UILabel>>& nestedLabels() const { return m_nestedLabels; }
    const std::shared_ptr<LumoTouchView>& moreButton() const { return m_moreButton; }
    const std::shared_ptr<platform::UIButton>& likeButton() const { return m_likeButton; }
    const std::shared_ptr<platform::UILabel>& likeCountLabel() const { return m_likeCountLabel; }
    const std::shared_ptr<platform::UIImageView>& likeIcon() const { return m_likeIcon; }

    // Likes the reply for a signed-in user (a guest is sent to sign in).
    // There is no unlike; a like given before shows "已经支持过啦~".
    void likeBtnAction();
    // The count as shown: "%ld", or "%.1f万" above 9999.
    static std::string likeCountText(int64_t count);

private:
    void build();
    void showLikes();

    std::shared_ptr<GenLuMoShowReplyDTO> m_model;
    platform::NSIndexPath m_indexPath;
    std::shared_ptr<platform::UIImageView> m_avatar;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<LumoTouchView> m_moreButton;
    std::shared_ptr<platform::UIButton> m_likeButton;
    std::shared_ptr<platform::UILabel> m_likeCountLabel;
    std::shared_ptr<platform::UIImageView> m_likeIcon;
    std::vector<std::shared_ptr<platform::UILabel>> m_nestedLabels;
    bool m_built { false };
};

}
