#pragma once

// The class group: chat messages, the rows of the class-group menu and the
// private conversations. All three are tables of the user database.

#include "core/model/base_model.h"
#include "core/model/member_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Kinds of conversation a message belongs to (ChatMsg::receiverType).
enum class ChatReceiverType : int64_t {
    ClassGroup = 1,   // receiverId is the class id
    TeacherGroup = 2, // receiverId is the school id
    Private = 3,      // receiverId is the addressee's user id
};

// Kinds of message content (ChatMsg::contentType).
enum class ChatContentType : int64_t {
    Text = 1,
    Picture = 2,
    Voice = 3,
    Video = 4,
    ShareCard = 5,
};

// Play states of a voice message (ChatMsg::audioIsRead).
inline constexpr int64_t kAudioOwnMessage = 0;
inline constexpr int64_t kAudioPlayed = 1;
inline constexpr int64_t kAudioNotPlayed = 2;

// One chat message.
struct ChatMsg : BaseModel {
    int64_t msgId = 0;        // JSON key "id"; breaks ties of equal send times
    int64_t receiverType = 0; // ChatReceiverType
    int64_t receiverId = 0;
    int64_t contentType = 0;  // ChatContentType
    std::string content;      // text, a file path or a share card's JSON text
    int64_t contentDuration = 0; // voice: whole seconds rounded up; video: 8
    int64_t senderId = 0;
    int64_t sendTime = 0; // ms
    bool messageRevoked = false;
    int64_t audioIsRead = 0; // kAudio... values

    static std::string getPrimaryKey() { return "msgId"; }
    static const KeyTable& replacedKeyFromPropertyName();

    // Marks the stored voice message as played, rewriting only that column.
    // True when the update ran.
    static bool setAudioPlayed(int64_t msgId);
};
BOOST_DESCRIBE_STRUCT(ChatMsg, (BaseModel),
                      (msgId, receiverType, receiverId, contentType, content, contentDuration, senderId, sendTime, messageRevoked,
                       audioIsRead))

// A fetched message with the cards of its two users; never stored as such
// (slice it to a ChatMsg to store the message).
struct ChatMsgAalysis : ChatMsg {
    std::shared_ptr<SimpleUserModel> sender;
    std::shared_ptr<SimpleUserModel> receiver;
};
BOOST_DESCRIBE_STRUCT(ChatMsgAalysis, (ChatMsg), (sender, receiver))

// Menu numbers of the class-group menu. 7 is not used.
enum class ClassGroupMenuId : int64_t {
    ClassChat = 1,
    ClassNotice = 2,
    WeekSummary = 3,
    Course = 4,
    Recipe = 5,
    ClassAlbum = 6,
    PrivateChat = 8,
    ClassMember = 9,
    Attendance = 10,
    TeacherChat = 11,
    PictureBook = 12,
};

// One row of a class's class-group menu. Rows of menus 8 and 11, and a row
// of menu 5 stored with class 0, are shared by every class.
struct ClassGroupMenu : BaseModel {
    int64_t menuId = 0; // ClassGroupMenuId
    std::string title;
    std::string content; // preview of the newest item
    int64_t time = 0;    // time of the newest item, ms; 0 when none
    int64_t notificationCount = 0;
    int64_t classId = 0; // 0 for a shared row

    // The class's own rows and the shared rows, newest item first and menus
    // of equal time by number; empty when there are none or no user store.
    static std::vector<std::shared_ptr<ClassGroupMenu>> loadClassGroupMenuWithClassId(int64_t classId);
    // The sum of the counts of those rows (the class's unread count).
    static int64_t getNotificationCountWithClassId(int64_t classId);
};
BOOST_DESCRIBE_STRUCT(ClassGroupMenu, (BaseModel), (menuId, title, content, time, notificationCount, classId))

// One private conversation, keyed by the other person's user id.
struct PeerChatMenu : BaseModel {
    int64_t chatId = 0;
    std::string content; // preview of the newest message
    int64_t time = 0;    // send time of the newest message, ms
    int64_t notificationCount = 0;

    static std::string getPrimaryKey() { return "chatId"; }
};
BOOST_DESCRIBE_STRUCT(PeerChatMenu, (BaseModel), (chatId, content, time, notificationCount))

}
