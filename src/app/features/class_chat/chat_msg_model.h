#pragma once

#include "core/model/chat_records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

struct SimpleUserModel;
struct UserProfile;

// Whether the message belongs to the conversation (receiverType,
// receiverId: the class for a class group, the school for the teachers'
// group, the other user for a private chat): the group's own messages for the groups; for a private chat
// both what the user sent the peer and what the peer sent. Other receiver
// types belong nowhere.
bool chatMsgBelongsToConversation(const ChatMsg& message, int64_t receiverType, int64_t receiverId);

// Whether a message sent at `sendTime` hides its time under a neighbour
// sent at `previousSendTime` (nullopt: no neighbour, the time shows). The
// time shows from one whole minute on; a negative gap hides it.
bool chatMsgHidesTime(int64_t sendTime, std::optional<int64_t> previousSendTime);

// How far a row the user sends has come.
enum class ChatSendState : uint64_t { Sent = 0, Sending = 1, Failed = 2 };

// One row of a chat: the message shown and what the bubble needs of its
// sender, copied in when the row is built. The screen's row list owns it.
struct ChatMsgModel {
    std::shared_ptr<ChatMsg> chatMsg;
    std::string userName;
    std::string userPicture;
    bool isMine { false };
    bool hideTime { false };
    std::optional<std::string> childName;
    int64_t gender { 0 };
    int64_t userType { 0 };
    int64_t userId { 0 };
    // Local media of a row being sent (JPEG picture, AMR voice, video
    // thumbnail); empty for stored and received rows.
    std::optional<std::string> data;
    ChatSendState sendState { ChatSendState::Sent };
    bool isPlaying { false };

    // A picture row that the chat's photo viewer lists.
    bool isListedPicture() const;
    // Takes the sender's name, picture and kind from the card again (one
    // that changed after the row was built).
    void takeSender(const SimpleUserModel& sender);
};

// Builds a row; a missing sender stands as a blank card (empty name and
// picture, user 0).
std::shared_ptr<ChatMsgModel> convertModel(std::shared_ptr<ChatMsg> message, const SimpleUserModel* sender, bool isMine, bool hideTime);

// The signed-in user's own card, for rows the user sends.
SimpleUserModel chatSenderFromProfile(const UserProfile& profile);

}
