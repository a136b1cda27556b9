#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/topic_records.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// One row of the message inbox: who sent the message (or the product itself
// for service messages), when, the text with what happened in front ("赞了我",
// "回复我:"), a grey quote of the thing it is about, where it comes from, and
// a reply button for messages that may be answered. Its class functions hold
// the table of message types the inbox opens targets by.
class MessageNotificationCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MessageNotificationCell";
    static constexpr const char* kProductName = "露莫";
    static constexpr const char* kProductIcon = "icon_corvil";
    static constexpr const char* kLikePrefix = "赞了我";
    static constexpr const char* kReplyPrefix = "回复我:";
    static constexpr const char* kReplied = "已回复";
    static constexpr const char* kReply = "回复";

    explicit MessageNotificationCell(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "MessageNotificationCell"; }

    // The code a type text opens by: 1 show, 2 topic post, 3 class notice,
    // 4 class album, 5 system, 6 customer service, 7 picture books, 8 web
    // link, 9 book, 10 news, 11 training, 12 school invitation, 13 family
    // merge; 0 for anything else.
    static int64_t convertFromMessageType(std::string_view type);
    // "赞了我" when a part of the type is "LIKE"; "回复我:" for a notice or
    // album, or when exactly two parts are "REPLY"; else none.
    static std::optional<std::string> judgeLikeOrReply(std::string_view type);
    // The source line of a type code.
    static std::string sourceOfCode(int64_t code);
    static double heightForCellWithModel(const UserMessage& message);

    // The model is a UserMessage.
    void configureModel(const std::shared_ptr<void>& model) override;
    void commentMessageClick();
    void showPicture();

    std::function<void(const std::string& picture, const std::shared_ptr<platform::UIImageView>& source)> showBigPictureBlock;
    std::function<void(const std::shared_ptr<UserMessage>& message)> commentMessageBlock;

    const std::shared_ptr<UserMessage>& userMessage() const { return m_userMessage; }
    const std::string& picUrl() const { return m_picUrl; }
    const std::shared_ptr<platform::UIImageView>& headerView() const { return m_headerView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UIButton>& commentBtn() const { return m_commentBtn; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::UIView>& dataContentView() const { return m_dataContentView; }
    const std::shared_ptr<platform::UIImageView>& pictureView() const { return m_pictureView; }
    const std::shared_ptr<platform::UILabel>& dataContentLabel() const { return m_dataContentLabel; }
    const std::shared_ptr<platform::UILabel>& fromLabel() const { return m_fromLabel; }

    void layoutSubviews() override;

protected:
    void initialize() override;

private:
    std::shared_ptr<UserMessage> m_userMessage;
    std::string m_picUrl;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UIImageView> m_headerView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UIButton> m_commentBtn;
    std::shared_ptr<platform::UILabel> m_lineLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<platform::UIView> m_dataContentView;
    std::shared_ptr<platform::UIImageView> m_pictureView;
    std::shared_ptr<platform::UILabel> m_dataContentLabel;
    std::shared_ptr<platform::UIImageView> m_locationView;
    std::shared_ptr<platform::UILabel> m_fromLabel;
};

}
