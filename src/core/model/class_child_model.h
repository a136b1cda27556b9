#pragma once

#include "core/model/base_model.h"

#include <string>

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
};
BOOST_DESCRIBE_STRUCT(ClassChildModel, (SimpleChildModel), (birthday, classId, gender, recordCover))

}
