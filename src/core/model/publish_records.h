#pragma once

// What the post composers hand to the publishers: the new or changed post,
// the change request of a notice, a parent-child task or a topic post, and
// the captioned picture items in display order.

#include "core/model/base_model.h"
#include "core/model/class_moment_records.h"

#include "platform/ui/forward.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The body of a parent-child task change.
struct WeekTaskRequest {
    std::string title;
    std::string content;
    std::string pictureIds; // ids of the pictures the user removed, joined with ","; "" for none
};
BOOST_DESCRIBE_STRUCT(WeekTaskRequest, (), (title, content, pictureIds))

// The body of a notice change.
struct ClassNoticeRequest {
    std::string title;
    std::string content;
    std::string pictureIds; // ids of the pictures the user removed, joined with ","; "" for none
};
BOOST_DESCRIBE_STRUCT(ClassNoticeRequest, (), (title, content, pictureIds))

// The fields of a topic post being edited; its JSON form is the edit body.
struct TopicPostCreateRequest {
    int64_t topicId = 0; // JSON key "id"
    int64_t groupId = 0;
    std::string title;
    std::string content;
    std::string pictureIds; // ids of the pictures kept, joined by ","

    static const KeyTable& replacedKeyFromPropertyName()
    {
        static const KeyTable table { { "topicId", "id" } };
        return table;
    }
};
BOOST_DESCRIBE_STRUCT(TopicPostCreateRequest, (), (topicId, groupId, title, content, pictureIds))

// One picture item of the composer. Items loaded from a post already on the
// server carry its picture id and isNotSubmitImg: only their caption and
// position are sent again.
struct PublicPublishModel {
    platform::UIImagePtr image;
    std::optional<std::string> descriptionStr; // the caption; nullopt for none (sent as "")
    int32_t pictureIndex = 0;                  // position counted from 1, in display order
    int64_t picId = 0;                         // server id; 0 or less for a picture added in the composer
    bool isNotSubmitImg = false;
};

// A composer's submission. Only the fields its publisher reads need be set.
struct SubmitPublicPublishModel {
    std::shared_ptr<ClassMomentProfile> momentProfile;
    std::shared_ptr<WeekTaskRequest> weekTaskReq;
    std::shared_ptr<ClassNoticeRequest> classNoticeReq;
    TopicPostCreateRequest topicPostReq;
    std::vector<std::shared_ptr<PublicPublishModel>> pubModelArray;
};

}
