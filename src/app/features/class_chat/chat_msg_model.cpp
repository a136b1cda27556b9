/*
 * Builds the rows a chat shows, and holds the rules for which messages belong to a conversation
 * and which rows show their time. A row shares its message by pointer but copies the sender's
 * details, so a card that changes later reaches the row only through takeSender.
 */
#include "app/features/class_chat/chat_msg_model.h"

#include "core/model/member_records.h"
#include "core/model/user_profile.h"

namespace sprout {

namespace {

constexpr int64_t kChatTimeGapMs = 60'000;
constexpr auto kChatPictureContent = static_cast<int64_t>(ChatContentType::Picture);

}

bool chatMsgBelongsToConversation(const ChatMsg& message, int64_t receiverType, int64_t receiverId)
{
    switch (static_cast<ChatReceiverType>(receiverType)) {
    case ChatReceiverType::ClassGroup:
    case ChatReceiverType::TeacherGroup:
        return message.receiverType == receiverType && message.receiverId == receiverId;
    case ChatReceiverType::Private:
        // With peer 7, a message sent to 7 matches by receiver and one sent by 7 matches by
        // sender.
        return message.receiverType == receiverType && (message.receiverId == receiverId || message.senderId == receiverId);
    }
    return false;
}

bool chatMsgHidesTime(int64_t sendTime, std::optional<int64_t> previousSendTime)
{
    // A gap of 59,999 ms hides the time and one of 60,000 ms shows it.
    return previousSendTime && sendTime - *previousSendTime < kChatTimeGapMs;
}

bool ChatMsgModel::isListedPicture() const
{
    return chatMsg && chatMsg->contentType == kChatPictureContent && !chatMsg->messageRevoked;
}

std::shared_ptr<ChatMsgModel> convertModel(std::shared_ptr<ChatMsg> message, const SimpleUserModel* sender, bool isMine, bool hideTime)
{
    const SimpleUserModel blank;
    // The reference needs an object that lives through the copying below, so the blank card is a
    // named local.
    const SimpleUserModel& from = sender ? *sender : blank;
    auto row = std::make_shared<ChatMsgModel>();
    row->chatMsg = std::move(message);
    row->takeSender(from);
    row->isMine = isMine;
    row->hideTime = hideTime;
    return row;
}

void ChatMsgModel::takeSender(const SimpleUserModel& sender)
{
    userName = sender.userName;
    userPicture = sender.userPicture;
    gender = sender.gender;
    userType = sender.userType;
    userId = sender.userId;
}

SimpleUserModel chatSenderFromProfile(const UserProfile& profile)
{
    SimpleUserModel card;
    card.userId = profile.userId;
    card.userPicture = profile.picture;
    card.userName = profile.displayName;
    card.userType = profile.userType;
    card.gender = profile.gender;
    return card;
}

}
