#pragma once

// Kindergartens, their classes and teachers: profiles, search results, the
// registration fields, attendance and reward-point figures per class, and
// the first pages of heads of school and teachers.

#include "core/model/base_model.h"
#include "core/model/discover_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The class kinds as classes carry them (`type`, `classType`) and the class
// screens name them.
enum class ClassKind : int64_t {
    Nursery = 1, // 托班
    Small = 2,   // 小班
    Middle = 3,  // 中班
    Big = 4,     // 大班
    Recruit = 7, // 招生班
};
// "托班", "小班", "中班", "大班", "招生班"; "其他" for any other code.
std::string classKindName(int64_t type);

// The class types of the single-class creation, a numbering of their own,
// and the text sent for each.
enum class ClassCreationType : int64_t {
    Small = 1,
    Younger = 2,
    Middle = 3,
    Big = 4,
    Kindergarten = 5,
    Other = 6,
    Recruit = 7,
};
// "SMALL", "YOUNGER", "MIDDLE", "BIG", "KINDERGARTEN", "OTHER", "RECRUIT";
// empty for any other value.
std::string classCreationTypeText(int64_t type);

// A kindergarten.
struct SchoolProfile : BaseModel {
    int64_t schoolId = 0; // JSON key "id"
    std::string address;
    std::string cellphone;
    std::string city;
    std::string contact;
    std::string desc;
    std::string fullName;
    std::string notice;
    std::string pictures;
    std::string shortName;
    std::string startPage;
    int32_t status = 0;
    std::string telephone;
    std::string website;

    static std::string getPrimaryKey() { return "schoolId"; }
    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(SchoolProfile, (BaseModel),
                      (schoolId, address, cellphone, city, contact, desc, fullName, notice, pictures, shortName, startPage, status,
                       telephone, website))

// A kindergarten in a search result.
struct SchoolSearchData : BaseModel {
    int64_t schoolId = 0; // JSON key "id"
    std::string shortName;
    std::string distance; // display text made by the server
    std::string address;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(SchoolSearchData, (BaseModel), (schoolId, shortName, distance, address))

// A class of a kindergarten.
struct ClassProfile : BaseModel {
    int64_t classId = 0; // JSON key "id"
    int64_t type = 0;    // ClassKind
    int64_t schoolId = 0;
    std::string cellphone;
    std::string contact;
    std::string className;
    std::string remark;
    int32_t status = 0;              // 0 or 1 not graduated, 2 graduated
    int32_t classGroupNotiCount = 0; // not filled by the server

    static std::string getPrimaryKey() { return "classId"; }
    static const KeyTable& replacedKeyFromPropertyName();

    // "未毕业" for status 0 or 1, "毕业" for 2, empty for any other.
    std::string statusName() const;
};
BOOST_DESCRIBE_STRUCT(ClassProfile, (BaseModel),
                      (classId, type, schoolId, cellphone, contact, className, remark, status, classGroupNotiCount))

// The fields of a kindergarten registration.
struct SchoolRegister : BaseModel {
    std::string fullName;
    std::string city;
    std::string address;
    std::string contact;
    std::string cellphone;
    std::string deviceToken;
    std::string deviceSn;
    std::string verificationCode;
    std::string referralCode;
};
BOOST_DESCRIBE_STRUCT(SchoolRegister, (BaseModel),
                      (fullName, city, address, contact, cellphone, deviceToken, deviceSn, verificationCode, referralCode))

// A teacher the head of school adds to the school.
struct Teacher : BaseModel {
    int64_t teacherId = 0;
    std::string name;
    std::string phone; // the new teacher's account
    std::string picture;
    bool schoolMaster = false;
    int64_t classId = 0;
};
BOOST_DESCRIBE_STRUCT(Teacher, (BaseModel), (teacherId, name, phone, picture, schoolMaster, classId))

// Attendance figures of one class for a period.
struct ClassChecked : BaseModel {
    int64_t classId = 0;
    std::string className;
    int64_t type = 0; // ClassKind
    int64_t childCheckIn = 0;
    int64_t childNoCheckIn = 0;
};
BOOST_DESCRIBE_STRUCT(ClassChecked, (BaseModel), (classId, className, type, childCheckIn, childNoCheckIn))

// Reward points of one class for a period.
struct ClassCurrency : BaseModel {
    int64_t classId = 0;
    std::string className;
    int64_t type = 0; // ClassKind
    int64_t lumoCurrency = 0;
};
BOOST_DESCRIBE_STRUCT(ClassCurrency, (BaseModel), (classId, className, type, lumoCurrency))

// The classes of one kind, grouped by the client.
struct SchoolCheck : BaseModel {
    int64_t type = 0;
    std::vector<std::shared_ptr<ClassChecked>> checkArray;
};
BOOST_DESCRIBE_STRUCT(SchoolCheck, (BaseModel), (type, checkArray))

struct SchoolCurrency : BaseModel {
    int64_t type = 0;
    std::vector<std::shared_ptr<ClassCurrency>> currencyArray;
};
BOOST_DESCRIBE_STRUCT(SchoolCurrency, (BaseModel), (type, currencyArray))

// The head of school's overview page.
struct SchoolIndex : BaseModel {
    int64_t classNumber = 0;
    int64_t teacherNumber = 0;
    int64_t childNumber = 0;
    int64_t childCheckIn = 0;
    int64_t childNoCheckIn = 0;
    std::string className;
    std::string readingUrl;
    std::string serviceUrl;
    std::string bookUrl;
    std::vector<std::shared_ptr<DiscoverLoopPic>> loopPictures;
};
BOOST_DESCRIBE_STRUCT(SchoolIndex, (BaseModel),
                      (classNumber, teacherNumber, childNumber, childCheckIn, childNoCheckIn, className, readingUrl, serviceUrl, bookUrl,
                       loopPictures))

// The teacher's first page.
struct TeacherIndex : BaseModel {
    std::vector<std::shared_ptr<DiscoverLoopPic>> loopPictures;
    std::string readingUrl;
    std::string serviceUrl;
};
BOOST_DESCRIBE_STRUCT(TeacherIndex, (BaseModel), (loopPictures, readingUrl, serviceUrl))

// One reward-point entry of a teacher.
struct TeacherCurrency : BaseModel {
    int64_t teacherId = 0;
    std::string teacherName;
    std::string teacherPicture;
    std::string keyName; // the task rewarded
    int64_t currency = 0;
    int64_t createTime = 0; // ms; the paging cursor
};
BOOST_DESCRIBE_STRUCT(TeacherCurrency, (BaseModel), (teacherId, teacherName, teacherPicture, keyName, currency, createTime))

}
