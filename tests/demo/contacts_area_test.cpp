// The demo's answers to the people picker: the school's teacher list, a
// principal adding teachers, and a class's teacher inviting parents.
#include "demo_area_test_support.h"

#include "service/cloud_manager.h"
#include "service/cm_error.h"

#include "core/model/member_records.h"
#include "core/model/school_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

// These two accounts stand for the two kinds of rights tested here: the first may add teachers to
// the school, the second may only invite parents of the class it teaches.
constexpr const char* kContactsDemoPrincipal = "13800000001";  // 王丽, school 12, classes 101 and 102
constexpr const char* kContactsDemoTeacher = "13800000002";    // 李静, class 102
constexpr const char* kContactsDemoPassword = "sprout2026";
constexpr int64_t kContactsDemoSchool = 12;

// Builds one entry as the people picker would hand it over. A classId of 0 means no class: that is
// accepted for a principal, refused for an ordinary teacher, and used for invited parents, whose
// class is passed beside the list instead.
std::shared_ptr<Teacher> contactsDemoTeacher(std::string name, std::string phone, int64_t classId, bool master = false)
{
    auto teacher = std::make_shared<Teacher>();
    teacher->name = std::move(name);
    teacher->phone = std::move(phone);
    teacher->classId = classId;
    teacher->schoolMaster = master;
    return teacher;
}

class ContactsDemoAreaTest : public DemoAreaTest {
protected:
    // Flattens each teacher to one string, so a single comparison checks names, numbers, the
    // principal mark and the order of the list. A failed request gives an empty vector, since the
    // error is not passed on.
    std::vector<std::string> teacherNames()
    {
        CMErrorPtr error;
        auto teachers = manager.getAllSchoolTeacherInfoWithSchoolId(kContactsDemoSchool, &error);
        std::vector<std::string> names;
        // Without a value the loop runs over an empty list, so a failure shows as a mismatch in
        // the caller.
        for (const auto& teacher : teachers.value_or(RecordList<SchoolTeacherModel> {}))
            names.push_back(teacher->userName + " " + teacher->userPhone + (teacher->schoolMaster ? " 园长" : ""));
        return names;
    }
};

}

TEST_F(ContactsDemoAreaTest, APrincipalListsTheSchoolsTeachersAndAddsNewOnesToAClass)
{
    ASSERT_TRUE(signIn(kContactsDemoPrincipal, kContactsDemoPassword));
    EXPECT_EQ(teacherNames(), (std::vector<std::string> { "王丽 13800000001 园长", "李静 13800000002" }));
    CMErrorPtr error;
    // School 99 is not the principal's school, so the result has no value.
    EXPECT_FALSE(manager.getAllSchoolTeacherInfoWithSchoolId(99, &error)) << "another school's list";

    // One list mixes three cases: a new number, a number the school already has, and a principal
    // without a class. The checks below count on results coming back in the order of the request.
    auto added = manager.addTeacherWithTeachers({ contactsDemoTeacher("赵老师", "13600000009", 101),
                                                  contactsDemoTeacher("李静", "13800000002", 101),
                                                  contactsDemoTeacher("钱园长", "13600000008", 0, true) },
                                                std::nullopt, &error);
    ASSERT_TRUE(added) << (error ? error->errorInfo : "");
    // The size must hold before the elements are indexed.
    ASSERT_EQ(added->size(), 3u);
    EXPECT_GT((*added)[0]->teacherId, 0);
    EXPECT_EQ((*added)[1]->teacherId, 1002) << "a teacher of the school is added to the class, not made anew";
    EXPECT_TRUE((*added)[2]->schoolMaster);
    // Two teachers and three entries give four rows, not five, because the known number is not
    // listed twice. New teachers follow the old ones.
    EXPECT_EQ(teacherNames(), (std::vector<std::string> { "王丽 13800000001 园长", "李静 13800000002", "赵老师 13600000009",
                                                          "钱园长 13600000008 园长" }));
}

TEST_F(ContactsDemoAreaTest, ARefusedTeacherListSaysWhyAndAddsNoOne)
{
    ASSERT_TRUE(signIn(kContactsDemoPrincipal, kContactsDemoPassword));
    struct Case {
        const char* what;
        RecordList<Teacher> teachers;
        const char* reason;
    };
    // Apart from the last case, each list holds one faulty entry. The first puts a valid teacher
    // ahead of it, so a backend that stored entries while still checking the list would leave that
    // teacher behind.
    const Case cases[] = {
        { "a parent's number", { contactsDemoTeacher("孙老师", "13600000007", 101), contactsDemoTeacher("刘芳", "13900000002", 101) },
          "该手机号已是其他用户的帐号" },
        { "a landline", { contactsDemoTeacher("周老师", "01012345678", 101) }, "请输入正确的手机号" },
        { "no name", { contactsDemoTeacher("", "13600000006", 101) }, "老师姓名不能为空" },
        { "another school's class", { contactsDemoTeacher("吴老师", "13600000005", 999) }, "没有权限" },
        { "no class and no principal", { contactsDemoTeacher("郑老师", "13600000004", 0) }, "请选择班级" },
        { "nobody", {}, "请求格式错误" },
    };
    // The cases share one school and session with no restart between them, so the count after the
    // loop covers them all.
    for (const auto& c : cases) {
        // A fresh error for each case keeps an earlier reason from being read as this one's.
        CMErrorPtr error;
        EXPECT_FALSE(manager.addTeacherWithTeachers(c.teachers, std::nullopt, &error)) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->errorInfo, c.reason) << c.what;
    }
    EXPECT_EQ(teacherNames().size(), 2u) << "the first, valid entry of a refused list was not kept";
}

TEST_F(ContactsDemoAreaTest, ATeacherInvitesParentsOfAClassTheyTeachButAddsNoTeachers)
{
    ASSERT_TRUE(signIn(kContactsDemoTeacher, kContactsDemoPassword));
    CMErrorPtr error;
    // The same person picked twice is invited once; a second invitation of
    // the number is taken as done.
    RecordList<Teacher> parents { contactsDemoTeacher("周妈妈", "13700000001", 0), contactsDemoTeacher("周妈妈", "13700000001", 0),
                                  contactsDemoTeacher("吴爸爸", "13700000002", 0) };
    EXPECT_TRUE(manager.inviteMutableParentWithTeacherInvitePOArray(parents, 102, &error)) << (error ? error->errorInfo : "");
    EXPECT_TRUE(manager.inviteMutableParentWithTeacherInvitePOArray(parents, 102, &error));

    EXPECT_FALSE(manager.inviteMutableParentWithTeacherInvitePOArray(parents, 101, &error)) << "a class the teacher does not teach";
    // The class is right here, so the refusal comes from the number alone.
    EXPECT_FALSE(manager.inviteMutableParentWithTeacherInvitePOArray({ contactsDemoTeacher("座机", "01012345678", 0) }, 102, &error));

    // Class 102 is this teacher's own, so the refusal rests on who asks and not on the class.
    EXPECT_FALSE(manager.addTeacherWithTeachers({ contactsDemoTeacher("赵老师", "13600000009", 102) }, std::nullopt, &error))
        << "only a principal adds teachers";
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorInfo, "没有权限");
}

}
