#pragma once

// The customer-service chat: a message of the conversation and the message
// the user sends.

#include "core/model/base_model.h"

#include <cstdint>
#include <string>

namespace sprout {

// One message between the user and the service desk.
struct UserFeedbackPO {
    int64_t id = 0; // the service's message id; 0 when a reply carries none
    int64_t senderId = 0;
    int64_t receiverId = 0;
    int64_t sendTime = 0; // ms; the paging cursor
    int32_t status = 0;
    int32_t senderType = 0;
    std::string senderName;
    std::string senderPicture;
    std::string receiverName;
    std::string receiverPicture;
    std::string content;
    std::string deviceInfo;
    std::string picture;
    bool isMine = false;     // set by the chat screen: sent by the signed-in user
    bool hiddenTime = false; // set by the chat screen: the time label is hidden
};
BOOST_DESCRIBE_STRUCT(UserFeedbackPO, (),
                      (id, senderId, receiverId, sendTime, status, senderType, senderName, senderPicture, receiverName, receiverPicture,
                       content, deviceInfo, picture, isMine, hiddenTime))

// The message the user sends to the service desk.
struct PutFeedBack {
    int64_t type = 0;
    std::string content; // empty text when nothing was typed
    std::string deviceInfo;
};
BOOST_DESCRIBE_STRUCT(PutFeedBack, (), (type, content, deviceInfo))

}
