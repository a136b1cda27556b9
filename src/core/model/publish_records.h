#pragma once

// What a composer hands to its publisher: the edited post and one row per
// picture, with its caption and its place.

#include "core/model/base_model.h"

#include "platform/ui/forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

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

// One picture row of a composer.
struct PublicPublishModel {
    platform::UIImagePtr image;
    std::string descriptionStr; // empty when the picture has no caption
    int32_t pictureIndex = 0;   // the picture's place in the post
    int64_t picId = 0;          // the server's id; 0 or less for a picture new in this edit
    bool isNotSubmitImg = false; // the picture itself is unchanged and not sent again
};

// A post as a composer hands it over.
struct SubmitPublicPublishModel {
    TopicPostCreateRequest topicPostReq;
    std::vector<std::shared_ptr<PublicPublishModel>> pubModelArray;
};

}
