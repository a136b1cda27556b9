#pragma once

#include "core/model/base_model.h"

#include <string>

namespace sprout {

// A class of the account.
struct SimpleClassModel : BaseModel {
    int64_t classId = 0;
    int64_t schoolId = 0; // the class's school
    std::string className;
};
BOOST_DESCRIBE_STRUCT(SimpleClassModel, (BaseModel), (classId, schoolId, className))

}
