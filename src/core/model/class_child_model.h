#pragma once

#include "core/model/base_model.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

struct SimpleChildModel : BaseModel {
    int64_t childId = 0; // JSON key "id"
    std::string displayName;
    std::string picture; // avatar address

    static const KeyTable& replacedKeyFromPropertyName()
    {
        static const KeyTable table { { "childId", "id" } };
        return table;
    }
};
BOOST_DESCRIBE_STRUCT(SimpleChildModel, (BaseModel), (childId, displayName, picture))

// A child of the account.
struct ClassChildModel : SimpleChildModel {
    int64_t birthday = 0; // milliseconds
    int64_t classId = 0;  // 0 when in no class
    int64_t gender = 0;   // 1 boy, 0 girl
    std::string recordCover;

    bool isInClass() const { return classId > 0; }

    // The current account's child of that id, or null.
    static std::shared_ptr<ClassChildModel> getClassChildModelWithChildId(int64_t childId);
    // The current account's children in that class, in the account's order.
    static std::vector<std::shared_ptr<ClassChildModel>> getChildrenWithClassId(int64_t classId);
};
BOOST_DESCRIBE_STRUCT(ClassChildModel, (SimpleChildModel), (birthday, classId, gender, recordCover))

// A child's editable profile; a table of the user database.
struct ChildProfile : BaseModel {
    int64_t childId = 0; // JSON key "id"
    std::string displayName;
    int64_t birthday = 0; // ms
    int64_t gender = 0;
    std::string picture;
    std::string recordCover;
    std::string interesting; // the child's interests

    static std::string getPrimaryKey() { return "childId"; }
    static const KeyTable& replacedKeyFromPropertyName()
    {
        static const KeyTable table { { "childId", "id" } };
        return table;
    }
};
BOOST_DESCRIBE_STRUCT(ChildProfile, (BaseModel), (childId, displayName, birthday, gender, picture, recordCover, interesting))

// The body that creates or changes a child.
struct UpdateChildRequest : BaseModel {
    int64_t childId = 0; // JSON key "id"
    int64_t birthday = 0; // ms
    int64_t gender = 0;
    std::string displayName;
    // Left out when the form does not hold them (the Me tab's child form):
    // an update without them keeps the child's interests.
    std::optional<std::string> interesting;
    std::string createBy; // the creator's relation to the child, "FATHER" or "MOTHER"

    static const KeyTable& replacedKeyFromPropertyName()
    {
        static const KeyTable table { { "childId", "id" } };
        return table;
    }
};
BOOST_DESCRIBE_STRUCT(UpdateChildRequest, (BaseModel), (childId, birthday, gender, displayName, interesting, createBy))

}
