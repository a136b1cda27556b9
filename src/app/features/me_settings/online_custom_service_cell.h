#pragma once

#include "kit/auto_link_label.h"

#include "core/model/feedback_records.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// One message of the customer-service chat: the send time centred above
// (unless hidden), the sender's avatar and name, and a bubble with the
// picture above the text. The side is fixed when the cell is made: the
// user's own messages on the right. A long press offers "Copy"; links open
// through the screen's block, telephone numbers after a call alert.
class OnlineCustomServiceCell : public platform::UITableViewCell, public AutoLinkLabelDelegate {
public:
    static constexpr const char* kRightIdentifier = "ChatMsgRightCell";
    static constexpr const char* kLeftIdentifier = "ChatMsgLeftCell";

    // Builds the cell for its side; call configUIWithBool through create().
    static std::shared_ptr<OnlineCustomServiceCell> create(const std::string& reuseIdentifier, bool isMine);
    OnlineCustomServiceCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    ~OnlineCustomServiceCell() override;
    std::string className() const override { return "OnlineCustomServiceCell"; }

    // The row height for a message at the current screen width: 160 with a
    // picture (else 60), plus the text's height and 19 with a text, plus 10.
    static double cellHeightWithUserFeedBackPO(const UserFeedbackPO& message);

    void configCellWithUserFeesBackPO(const UserFeedbackPO& message);

    std::function<void()> ShowPictureBlock;
    // Called when a touch begins anywhere in the cell.
    std::function<void()> HidenKeyBoard;
    std::function<void(const std::string& address)> OpenUrlBlook;

    const std::shared_ptr<platform::UILabel>& chatTimeL() const { return m_chatTimeL; }
    const std::shared_ptr<platform::UILabel>& userNameL() const { return m_userNameL; }
    const std::shared_ptr<platform::UIView>& msgContentView() const { return m_msgContentView; }
    const std::shared_ptr<platform::UIImageView>& userPicImgV() const { return m_userPicImgV; }
    const std::shared_ptr<platform::UIImageView>& bubbleImgV() const { return m_bubbleImgV; }
    const std::shared_ptr<AutoLinkLabel>& chatTextL() const { return m_chatTextL; }
    const std::shared_ptr<platform::UIImageView>& chatPicImgV() const { return m_chatPicImgV; }

    bool canBecomeFirstResponder() const override { return true; }
    // A touch beginning in the cell puts the screen's keyboard away and
    // closes the copy menu; it goes no further.
    void touchesBegan(const std::vector<platform::UITouch>& touches) override;
    void longTapGesture();
    void copyed();
    void picTap();
    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;

private:
    void configUIWithBool(bool isMine);

    bool m_isMine { false };
    std::shared_ptr<platform::UILabel> m_chatTimeL;
    std::shared_ptr<platform::UILabel> m_userNameL;
    std::shared_ptr<platform::UIView> m_msgContentView;
    std::shared_ptr<platform::UIImageView> m_userPicImgV;
    std::shared_ptr<platform::UIImageView> m_bubbleImgV;
    std::shared_ptr<AutoLinkLabel> m_chatTextL;
    std::shared_ptr<platform::UIImageView> m_chatPicImgV;
};

}
