#pragma once

#include "core/model/base_model.h"

#include <memory>
#include <string>

namespace sprout {

// A class of the account.
struct SimpleClassModel : BaseModel {
    int64_t classId = 0;
    int64_t schoolId = 0; // the class's school
    std::string className;

    // Lookups over the current account's classes.
    // True when any class has a school.
    static bool isInSchool();
    // The class whose id is the current class id (the item
    // KEY_CURRENT_CLASS_ID), or null.
    static std::shared_ptr<SimpleClassModel> getCurrentSimpleClass();
    // That class's school; 0 when there is no such class.
    static int64_t getCurrentSchoolId();
};
BOOST_DESCRIBE_STRUCT(SimpleClassModel, (BaseModel), (classId, schoolId, className))

}
