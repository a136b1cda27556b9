#pragma once

// A kindergarten's archive: archived class moments, the school's profile
// with its description sections, and the pictures of a section being
// submitted.

#include "core/model/base_model.h"
#include "core/model/class_moment_records.h"

#include "platform/media/image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// A class moment as the school archive lists it; `type` is "CLASS_ALBUM" or
// "CLASS_NOTICE".
struct SchoolArchivesModel {
    int64_t momentId = 0; // JSON key "id"; the paging key
    bool archived = false;
    int64_t createTime = 0;
    std::string title;
    std::string content;
    std::string cover;
    std::string type;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(SchoolArchivesModel, (), (momentId, archived, createTime, title, content, cover, type))

// One description section of the school's profile; `type` is
// "SCHOOL_SCENERY", "SCHOOL_TRACHER" (the server's spelling) or
// "SCHOOL_STUDENT".
struct SchoolDescriptionModel {
    int64_t momentId = 0;
    std::string title;
    std::string cover;
    std::string type;
    std::string content;
    std::vector<std::shared_ptr<ClassMomentPicture>> descriptionPictures;
    int64_t updateTime = 0;

    // "园区实景", "幼师风采" or "招生简章" by `type`; empty for another.
    std::string typeName() const;
};
BOOST_DESCRIBE_STRUCT(SchoolDescriptionModel, (), (momentId, title, cover, type, content, descriptionPictures, updateTime))

// The school's profile, read and sent back whole; its id travels as "id".
struct SchoolMessage {
    std::string fullName;
    std::string telephone;
    std::string address;
    std::string website;
    std::string city;
    std::string logo;
    int32_t childNum = 0;
    int64_t recruitClassId = 0;
    int64_t schoolId = 0; // JSON key "id"
    int64_t updateTime = 0;
    bool deleted = false;
    std::vector<std::shared_ptr<SchoolDescriptionModel>> schoolDescriptions;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(SchoolMessage, (),
                      (fullName, telephone, address, website, city, logo, childNum, recruitClassId, schoolId, updateTime, deleted,
                       schoolDescriptions))

// One picture of a description section being submitted, made by the
// editing screen; never JSON.
struct SubmitClassMonment {
    std::string descriptionStr; // the caption
    int32_t pictureIndex = 0;   // position among the new pictures, from 1
    int64_t picId = 0;          // a picture already on the server; 0 for a new one
    bool isNotSubmitImg = false; // only the caption (and id) are sent
    platform::Image image;       // empty when isNotSubmitImg
};

}
