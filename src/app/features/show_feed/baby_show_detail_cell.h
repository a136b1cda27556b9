#pragma once

// One reply row of the show detail: the sender's picture (a tap opens the
// profile card), name and time, the text, the likes and a more button,
// then the nested replies filed under the reply, each a line of four runs
// (sender, " 回复 ", addressee, ":text"; "我" for the signed-in user) whose
// names open their profile cards and whose text answers the reply. The
// row's height is worked out from the reply before any cell exists.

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

namespace platform {
class RichTextLabel;
}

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

class BabyShowDetailCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "identifier_cell";
    // Runs of a nested line, in the order they are appended.
    enum NestedRun : size_t { SenderRun = 0, JoinerRun, AddresseeRun, TextRun };

    BabyShowDetailCell(platform::UITableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "BabyShowDetailCell"; }

    void configCellWithModel(const std::shared_ptr<GenLuMoShowReplyDTO>& model, const platform::NSIndexPath& indexPath);
    static double heightCellWithModel(const std::shared_ptr<GenLuMoShowReplyDTO>& model);

    // The more button: the reply, where the menu belongs (window
    // coordinates), the row.
    std::function<void(const std::shared_ptr<GenLuMoShowReplyDTO>&, double x, double y, const platform::NSIndexPath&)> reportOrDeleteHandler;
    std::function<void(int64_t userId)> profileCardLinkHandler;
    // A nested reply's text was tapped.
    std::function<void(const std::shared_ptr<ExpShowReplySimpleDTO>&, const platform::NSIndexPath&)> replyHandler;

    const std::shared_ptr<platform::UIButton>& headerBtn() const { return m_headerBtn; }
    const std::shared_ptr<platform::UILabel>& nameL() const { return m_nameL; }
    const std::shared_ptr<platform::UILabel>& timeL() const { return m_timeL; }
    const std::shared_ptr<platform::UILabel>& contentL() const { return m_contentL; }
    const std::shared_ptr<platform::UILabel>& likeL() const { return m_likeL; }
    const std::shared_ptr<platform::UIImageView>& likeImgV() const { return m_likeImgV; }
    const std::shared_ptr<platform::UIButton>& likeBtn() const { return m_likeBtn; }
    const std::shared_ptr<LumoTouchView>& reportBtn() const { return m_reportBtn; }
    const std::vector<std::shared_ptr<platform::RichTextLabel>>& nestedLabels() const { return m_nestedLabels; }

    // Likes the reply for a signed-in user (a guest is sent to sign in).
    // There is no unlike; a like given before shows "已经支持过啦~".
    void likeBtnAction();
    // The count as shown: the number, or "%.1f万" above 9999.
    static std::string likeCountText(int64_t count);

private:
    void build();
    void showLikes();
    std::shared_ptr<platform::RichTextLabel> nestedLabel(const GenLuMoShowReplySimpleDTO& nested);

    std::shared_ptr<GenLuMoShowReplyDTO> m_tempShowReplyDTO;
    platform::NSIndexPath m_currentIndexPath;
    std::shared_ptr<platform::UIButton> m_headerBtn;
    std::shared_ptr<platform::UILabel> m_nameL;
    std::shared_ptr<platform::UILabel> m_timeL;
    std::shared_ptr<platform::UILabel> m_contentL;
    std::shared_ptr<platform::UILabel> m_likeL;
    std::shared_ptr<platform::UIImageView> m_likeImgV;
    std::shared_ptr<platform::UIButton> m_likeBtn;
    std::shared_ptr<LumoTouchView> m_reportBtn;
    std::vector<std::shared_ptr<platform::RichTextLabel>> m_nestedLabels;
    bool m_built { false };
};

}
