// Who may see and do what in the demo school: every route of the table
// called as each person of the fixture, against a table of what each may
// read and change; then the cases where the school once let the wrong
// people in (an invitation nobody sent, a family's own records, parents'
// phone numbers, pictures by counting, a school's menu and loans, answers
// nobody asked for, text that is not UTF-8, an unsigned upload read whole).
#include "demo_sessions_test_support.h"

#include "demo/demo_backend.h"
#include "demo/demo_support.h"

#include "service/cm_error.h"
#include "service/cm_error_presentation.h"
#include "service/http_util.h"

#include "platform/foundation/settings.h"

#include "support/scratch.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sprout {
namespace {

constexpr const char* kAccessPassword = "sprout2026";

// The people of the fixture, least trusted first: a route is walked in this
// order, so a change one of them may make comes after every refusal.
struct AccessRole {
    // The letter stands for the role in the expected strings: capital when answered, lower case
    // when let in but found faulty.
    char letter;
    const char* who;
    const char* account;  // null: no session
};
// The position of a role here is its position in every string of kExpected and in the walk's list
// of sessions. A role added or moved means changing all those strings. Within one route the roles
// share a school, so what an earlier role changes is what the later ones meet.
constexpr AccessRole kRoles[] = {
    { 'G', "no session", nullptr },
    { 'N', "a parent whose child is in no class", "13900000005" },
    { 'O', "a parent of another school's class", "13900000004" },
    { 'T', "a teacher of another class (102)", "13800000002" },
    { 'F', "the family of child 301 in class 101", "13900000001" },
    { 'P', "the principal, teacher of 101", "13800000001" },
};

// What a route's "{name}" stands for in the walk: child 301 of class 101 in
// school 12, record 15001 kept to its family, and so on.
const std::map<std::string, std::string, std::less<>> kSampleValues = {
    { "childId", "301" }, { "classId", "101" }, { "fromClassId", "101" }, { "toClassId", "102" }, { "schoolId", "12" },
    { "userId", "2001" }, { "recordId", "15001" }, { "itemId", "15001" }, { "messageId", "1" }, { "momentId", "1" },
    { "answer", "accept" }, { "phone", "13900000002" }, { "page", "101.html" }, { "receiverType", "1" }, { "receiverId", "101" },
    { "inviteId", "14001" }, { "teacherId", "1002" }, { "bookId", "16001" }, { "type", "school" }, { "newsId", "1" },
    { "before", "0" }, { "after", "0" }, { "below", "0" }, { "cursor", "0" }, { "syncTime", "0" },
};

// Queries a route needs to be asked at all (the others pass it on).
const std::map<std::string, std::string, std::less<>> kSampleQueries = {
    { "GET /api/rest/v3/school/class/moment/{schoolId}/{classId}/list", "type=SCHOOL_FOOD" },
    { "GET /api/rest/lumo/show/v40/showHouse", "childId=301" },
    { "GET /api/rest/lumo/show/v40/{childId}/{recordId}/messages", "type=1" },
};

// One letter per role in kRoles' order: the role's letter where the route
// answers it (2xx), in lower case where it is let in and its handler then
// finds fault with the sample request (a missing body, an unknown id), "-"
// where it is refused (403, or 401 without a session).
const std::map<std::string, std::string, std::less<>> kExpected = {
    { "GET /demo/pictures/", "gnotfp" },
    { "PUT /api/rest/v4/login", "gnotfp" },
    { "POST /api/rest/visitor/login", "GNOTFP" },
    { "GET /api/rest/version", "GNOTFP" },
    { "GET /api/rest/v1/relation/syncdata", "-NOTFP" },
    { "POST /api/rest/v4/checkdata", "-NOTFP" },
    { "GET /api/rest/v1/classgroup/menu/{schoolId}/{classId}/profile", "----FP" },
    { "GET /api/rest/v1/chat/fetch/update/{fromUpdateTime}/profile", "-NOTFP" },
    { "PUT /api/rest/v1/chat/send/{receiverType}/{receiverId}", "----FP" },
    { "POST /api/rest/v1/chat/revoke/{messageId}", "-----P" },
    { "DELETE /api/rest/v1/chat/delete/{messageId}", "-----P" },
    { "POST /api/rest/v1/chat/send/{receiverType}/{receiverId}", "-notfp" },
    { "GET /demo/files/", "gnotfp" },
    { "GET /api/rest/v1/relation/chat/members/{classId}", "----FP" },
    { "GET /api/rest/v1/relation/chat/teachers", "---T-P" },
    { "GET /api/rest/v1/relation/chat/peer_contacts", "-NOTFP" },
    { "POST /api/rest/v2/permission/create/config", "-notfp" },
    { "GET /api/rest/v2/permission/chat/config", "-NOTFP" },
    { "GET /api/rest/topic/v40/menu/joined", "-NOTFP" },
    { "POST /api/rest/topic/v40/create/topic_post", "-notfp" },
    { "POST /api/rest/topic/v40/edit/topic_post", "------" },
    { "POST /api/rest/topic/v40/create/{postId}/picture", "------" },
    { "POST /api/rest/topic/v40/edit/{pictureId}/picture", "------" },
    { "POST /api/rest/topic/v40/notify_transfer_completed/{postId}", "------" },
    { "POST /api/rest/v3/school/class/moment/{classId}/create", "----fp" },
    { "PUT /api/rest/v3/school/class/moment/{classId}/create/{momentId}/picture", "-----p" },
    { "POST /api/rest/v3/school/class/moment/notify_transfer_completed/{momentId}", "-----P" },
    { "PUT /api/rest/v3/school/class/moment/{classId}/event/{momentId}", "-----P" },
    { "POST /api/rest/v4/school/class/notice/{momentId}/edit", "-notfp" },
    { "POST /api/rest/v4/school/class/notice/edit/{pictureId}/picture", "-----P" },
    { "PUT /api/rest/v4/school/class/notice/create/{momentId}/picture", "-----p" },
    { "POST /api/rest/v4/school/class/notice/notify_transfer_completed/{momentId}", "-----P" },
    { "GET /demo/composefiles/", "gnotfp" },
    { "GET /api/rest/v1/relation/school/{schoolId}/teachers", "---T-P" },
    { "PUT /api/rest/v3/school/teacher/create", "-----p" },
    { "PUT /api/rest/v4/teacher/invite/add/{classId}/list", "-----p" },
    { "GET /api/rest/class/course/v41/{classId}/detail", "----fp" },
    { "GET /api/rest/class/course/v41/{classId}/contents", "----FP" },
    { "POST /api/rest/class/course/v41/save", "-notfp" },
    { "PUT /api/rest/class/course/v41/content/create", "-notfp" },
    { "DELETE /api/rest/class/course/v41/content/{contentId}/delete", "-notfp" },
    { "GET /api/rest/class/course/351/{classId}/detail", "----fp" },
    { "GET /api/rest/class/course/351/{classId}/contents", "----FP" },
    { "POST /api/rest/class/course/351/save", "-notfp" },
    { "PUT /api/rest/class/course/351/content/create", "-notfp" },
    { "DELETE /api/rest/class/course/351/content/{contentId}/delete", "-notfp" },
    { "GET /api/rest/v3/school/class/moment/{momentId}/detail", "-notFP" },
    { "PUT /api/rest/v3/school/class/moment/reply/{momentId}", "-notfp" },
    { "DELETE /api/rest/v3/school/class/moment/delete/reply/{replyId}", "------" },
    { "PUT /api/rest/v3/school/class/moment/{classId}/weektask/create", "-----p" },
    { "POST /api/rest/v3/school/class/moment/{momentId}/picture/create", "-notfp" },
    { "GET /api/rest/v2/child/show/fetch/reply/{recordId}/{before}", "----F-" },
    { "PUT /api/rest/v2/child/show/flowers/{recordId}", "----F-" },
    { "POST /api/rest/v2/child/show/visitor/{recordId}", "----F-" },
    { "PUT /api/rest/v4/report/BABYSHOW/{itemId}", "-NOTFP" },
    { "PUT /api/rest/v1/family/joinmerge", "-notfp" },
    { "GET /api/rest/v1/family/edit/{phone}", "-NOTFP" },
    { "GET /api/rest/v2/child/show/fetch/visitor/{recordId}/{before}", "----F-" },
    { "GET /api/rest/v1/relation/child/{childId}", "-NOTFP" },
    { "DELETE /api/rest/v1/child/delete/{childId}", "----F-" },
    { "POST /api/rest/v1/child/recordcover/{childId}", "----F-" },
    { "GET /api/rest/lumo/show/v40/{childId}/{recordId}/messages", "----FP" },
    { "GET /api/rest/lumo/show/v40/showHouse", "-NOTFP" },
    { "GET /api/rest/lumo/show/v40/label", "-NOTFP" },
    { "GET /api/rest/lumo/show/v40/fetch/{childId}", "-NOTFP" },
    { "POST /api/rest/lumo/show/v40/{recordId}/liked", "----F-" },
    { "GET /api/rest/lumo/show/v40/{recordId}/detail", "----F-" },
    { "GET /api/rest/lumo/show/v40/{recordId}/liked", "----F-" },
    { "GET /api/rest/lumo/show/v40/reply/{recordId}/list", "----F-" },
    { "POST /api/rest/lumo/show/v40/{recordId}/reply/create", "----f-" },
    { "POST /api/rest/lumo/show/v40/setFavourite/{recordId}", "----F-" },
    { "DELETE /api/rest/lumo/show/v40/removeFavourite/{recordId}", "----F-" },
    // The family deletes the record; the principal then finds it gone.
    { "DELETE /api/rest/lumo/show/v40/delete/{recordId}", "----Fp" },
    { "POST /api/rest/lumo/show/v40/edit/purview/{recordId}", "----F-" },
    { "POST /api/rest/lumo/show/v40/create/picture", "-notfp" },
    { "PUT /api/rest/lumo/show/v40/create", "-notfp" },
    { "GET /music/gita.mp3", "GNOTFP" },
    { "GET /demo/growth_record/uploads/", "gnotfp" },
    { "GET /api/rest/v4/user/message/list/sync/new/{after}", "-NOTFP" },
    { "GET /api/rest/v4/user/message/list/old/{below}", "-NOTFP" },
    { "DELETE /api/rest/v4/user/message/delete/{messageId}", "-notfp" },
    { "POST /api/rest/v4/user/message/reply", "-notfp" },
    { "POST /api/rest/v4/teacher/invite/respond/{schoolId}/{childId}/{answer}", "----f-" },
    { "GET /api/rest/v4/user/house/{userId}/recordreply", "-NOTFP" },
    { "GET /api/rest/v4/user/house/{userId}/postreply", "-NOTFP" },
    { "DELETE /api/rest/v2/child/show/reply/{replyId}", "-notfp" },
    { "DELETE /api/rest/topic/v40/reply/delete/{replyId}", "-notfp" },
    { "GET /api/rest/v40/user/favorite/list/{below}", "-NOTFP" },
    { "DELETE /api/rest/v40/user/favorite/delete/{favouriteId}", "-notfp" },
    { "GET /api/rest/topic/v40/post/list/bysender", "-notfp" },
    { "GET /api/rest/v3/school/moment", "-----P" },
    { "GET /api/rest/v3/school/{schoolId}/profile", "-NOTFP" },
    { "GET /api/rest/v3/school/{schoolId}/archives", "-NOTFP" },
    { "POST /api/rest/v3/school/set/{momentId}/archived", "-----P" },
    { "POST /api/rest/v3/school/cancel/{momentId}/archived", "-----P" },
    { "POST /api/rest/v3/school/save/description", "-----p" },
    { "POST /api/rest/v3/school/edit", "-----p" },
    { "POST /api/rest/v3/school/save/description/{momentId}/picture", "-----p" },
    { "POST /api/rest/v3/school/save/{type}/cover", "-----p" },
    { "PUT /api/rest/v1/share/school_archived/{schoolId}", "-NOTFP" },
    { "PUT /api/rest/v3/school/class/{classId}/join/{childId}/recruit", "----f-" },
    { "PUT /api/rest/v2/class/join/{classId}/{childId}", "----f-" },
    { "GET /demo/kindergarten/", "gnotfp" },
    { "GET /api/rest/v4/app/config", "-NOTFP" },
    { "POST /api/rest/v3/logout", "-NOTFP" },
    { "PUT /api/rest/v1/user/displayname", "-NOTFP" },
    { "POST /api/rest/v1/user/picture", "-notfp" },
    { "POST /api/rest/v1/verificationCode", "gnotfp" },
    { "POST /api/rest/v1/user/account", "-notfp" },
    { "PUT /api/rest/v1/user/password", "gnotfp" },
    { "GET /api/rest/v3/user/favourite/list/{below}", "-NOTFP" },
    { "DELETE /api/rest/v3/user/favourite/delete/{favouriteId}", "-notfp" },
    { "POST /api/rest/v2/user/feedback", "-notfp" },
    { "GET /api/rest/v4/user/feedback/fetch/old/{cursor}", "-NOTFP" },
    { "GET /api/rest/v4/user/feedback/fetch/update/{cursor}", "-NOTFP" },
    { "PUT /api/rest/v4/user/feedback/send", "-notfp" },
    { "GET /xieyi/level.html", "GNOTFP" },
    { "GET /api/rest/v4/book/list", "-NOTFP" },
    { "GET /api/rest/v4/book/{bookId}/playinfo", "-NOTFP" },
    { "GET /api/rest/v3/school/class/list", "-NOTFP" },
    { "GET /api/rest/v1/relation/class/{classId}/members/teacher", "-----P" },
    { "GET /api/rest/v1/relation/class/{classId}/members/parent", "----FP" },
    { "PUT /api/rest/v4/teacher/invite/add/{classId}/single", "-----p" },
    { "POST /api/rest/v4/teacher/invite/resend/{inviteId}", "-----P" },
    { "DELETE /api/rest/v4/teacher/invite/cancel/{inviteId}", "-----P" },
    { "POST /api/rest/v3/school/class/{fromClassId}/change/{childId}/{toClassId}", "-----P" },
    { "GET /api/rest/v2/class/weeksummary/child/{childId}/detail", "----fp" },
    { "GET /api/rest/v2/class/weeksummary/child/{childId}/list", "----FP" },
    { "POST /api/rest/v2/class/weeksummary/{classId}/save/{childId}", "----f-" },
    { "GET /api/rest/v2/child/check/query/child/{childId}", "----fp" },
    { "GET /api/rest/v3/school/class/moment/{schoolId}/{classId}/list", "---TFP" },
    { "GET /xieyi/week_summary.html", "GNOTFP" },
    { "GET /invite/class/{page}", "GNOTFP" },
    { "GET /api/rest/class/album/351/{momentId}/detail", "-notfp" },
    { "PUT /api/rest/class/album/351/create", "-notfp" },
    { "POST /api/rest/class/album/351/create/video", "-notfp" },
    { "POST /api/rest/v3/school/class/moment/{momentId}/edit", "-notfp" },
    { "GET /api/rest/class/album/351/{classId}/list", "----FP" },
    { "GET /api/rest/v4/school/class/notice/{schoolId}/{classId}/list", "---tfp" },
    { "PUT /api/rest/v1/share/class_moment/{momentId}", "-notFP" },
    { "PUT /api/rest/v3/school/class/moment/{classId}/reply/{momentId}", "-notfp" },
    { "POST /api/rest/v3/school/class/moment/delete/{momentId}", "-notfp" },
    { "GET /api/rest/v4/book/borrow", "-NOTFP" },
    { "PUT /api/rest/v4/book/{childId}/borrow/{bookId}", "-----p" },
    { "GET /api/rest/v4/book/{classId}/vips", "-----P" },
    { "PUT /api/rest/v4/book/invite/{childId}", "-----P" },
    { "POST /api/rest/v4/book/{childId}/{loanId}/return", "-----p" },
    { "POST /api/rest/v4/book/{loanId}/losed", "-----p" },
    { "GET /api/rest/v4/book/{childId}/history", "----FP" },
    { "GET /api/rest/v4/book/{schoolId}/other/history", "---TFP" },
    { "GET /api/rest/v4/book/vip/{childId}/myinfo", "----FP" },
    { "GET /api/rest/v4/book/{bookId}/detailed", "-NOTFP" },
    { "GET /api/rest/v4/book/{bookId}/electronic", "-NOTFP" },
    { "GET /api/rest/v4/book/{bookId}/reply", "-NOTFP" },
    { "POST /api/rest/v4/book/reply/{replyId}/like", "-NOTFP" },
    { "DELETE /api/rest/v4/book/reply/{replyId}/delete", "-noTfp" },
    { "POST /api/rest/v4/book/reply/save", "-notfp" },
    { "PUT /api/rest/v1/share/book/{bookId}", "-NOTFP" },
    { "GET /demo/picture_books/uploads/", "gnotfp" },
    { "GET /demo/picture_books/guide.html", "GNOTFP" },
    { "GET /app/pay/child/bookvip.shtml", "GNOTFP" },
    { "GET /demo/picture_books/lesson-16001.html", "GNOTFP" },
    { "GET /xieyi/book_teacher.html", "GNOTFP" },
    { "GET /api/rest/v4/user/house/new/{userId}", "-NOTFP" },
    { "GET /api/rest/v4/user/attention/recommend", "-NOTFP" },
    { "GET /api/rest/v4/user/attention/{userId}/", "-NOTFP" },
    { "GET /api/rest/v4/user/attention/fans/{userId}/", "-NOTFP" },
    { "PUT /api/rest/v4/user/attention/join/{userId}", "-NOTfP" },
    { "POST /api/rest/v4/user/attention/undo/{userId}", "-NOTfP" },
    { "GET /api/rest/v3/school/class/recruit", "-notfP" },
    { "POST /api/rest/v3/school/class/recruit/save", "-notfp" },
    { "GET /api/rest/v3/user/bonus/profile", "-noTfP" },
    { "GET /api/rest/v3/user/bonus/list", "-noTfP" },
    { "POST /api/rest/v3/user/bonus/{bonusId}/apply", "-notfp" },
    { "POST /api/rest/v3/user/bonus/userinfo", "-notfp" },
    { "DELETE /api/rest/v3/user/bonus/userinfo/delete", "-notfp" },
    { "GET /xieyi/bonus.html", "GNOTFP" },
    { "GET /app/recommend/school.shtml", "GNOTFP" },
    { "PUT /api/rest/v3/school/create", "gnotfp" },
    { "PUT /api/rest/v3/school/class/create", "-----p" },
    { "GET /api/rest/v1/relation/school/members", "-----P" },
    { "GET /api/rest/v1/relation/school/noclass_teachers", "-----P" },
    { "PUT /api/rest/school/class/single/create/v410", "-----p" },
    { "DELETE /api/rest/school/class/removeteacher/do/v410", "-notfp" },
    { "DELETE /api/rest/school/class/cancelmaster/do/v410", "-notfp" },
    { "POST /api/rest/school/class/adjustteacherclass/do/v410", "-notfp" },
    { "DELETE /api/rest/v3/school/teacher/delete/{teacherId}", "-----p" },
    { "POST /api/rest/v3/school/class/{classId}/edit", "-----p" },
    { "DELETE /api/rest/v3/school/class/{classId}/delete", "-----p" },
    { "GET /api/rest/school/351/search/position", "-NOTFP" },
    { "GET /api/rest/school/351/search/keyword", "-NOTFP" },
    { "GET /api/rest/v2/school/{schoolId}/class", "-NOTFP" },
    { "GET /api/rest/v1/relation/share/contacts", "-NOTFP" },
    { "GET /api/rest/v3/app/push/activity", "-NOTFP" },
    { "PUT /api/rest/v3/app/push/activity/{activityId}/click", "-notfp" },
    { "GET /api/rest/v4/launchad", "-NOTFP" },
    { "GET /api/rest/lumo/show/v40/index", "GNOTFP" },
    { "GET /api/rest/lumo/show/v40/recommend", "GNOTFP" },
    { "POST /api/rest/lumo/show/v40/viewShow", "gnotfp" },
    { "GET /api/rest/lumo/show/v40/rank", "GNOTFP" },
    { "GET /api/rest/lumo/show/v40/specialtopic", "GNOTFP" },
    { "GET /api/rest/lumo/show/v40/{childId}/child/pictures", "GNOTFP" },
    { "POST /api/rest/lumo/show/v40/{showId}/liked", "-notfp" },
    { "POST /api/rest/lumo/show/v40/reply/{replyId}/liked", "-notfp" },
    { "GET /api/rest/lumo/show/v40/{showId}/detail", "gnotfp" },
    { "GET /api/rest/lumo/show/v40/{showId}/liked", "gnotfp" },
    { "GET /api/rest/lumo/show/v40/reply/{showId}/list", "gnotfp" },
    { "POST /api/rest/lumo/show/v40/{showId}/reply/create", "-notfp" },
    { "DELETE /api/rest/lumo/show/v40/reply/{replyId}/delete", "-notfp" },
    { "POST /api/rest/lumo/show/v40/setFavourite/{showId}", "-notfp" },
    { "DELETE /api/rest/lumo/show/v40/removeFavourite/{showId}", "-notfp" },
    { "POST /api/rest/lumo/show/v40/edit/purview/{showId}", "-notfp" },
    { "DELETE /api/rest/lumo/show/v40/delete/{showId}", "-notfp" },
    { "PUT /api/rest/v4/report/BABYSHOW/{showId}", "-notfp" },
    { "PUT /api/rest/v4/report/BABYSHOWREPLY/{replyId}", "-notfp" },
    { "PUT /api/rest/v1/share/baby_show/{showId}/{childId}", "-notfp" },
    { "POST /rest/search/lumoshow", "GNOTFP" },
    { "POST /rest/search/user", "GNOTFP" },
    { "POST /rest/search/child", "GNOTFP" },
    { "POST /rest/search/childrecord", "GNOTFP" },
    { "POST /rest/search/mychildrecord", "GNOTFP" },
    { "POST /rest/search/discover", "GNOTFP" },
    { "POST /rest/search/topic", "GNOTFP" },
    { "GET /api/rest/v3/child/show/fetch/topic", "GNOTFP" },
    { "GET /api/rest/lumo/show/v41/showTeacherHouse", "gnotfp" },
    { "GET /api/rest/lumo/show/v41/teacherList/{userId}", "GNOTFP" },
    { "POST /api/rest/lumo/show/v41/cover", "-notfp" },
    { "GET /demo/show_feed/covers/", "gnotfp" },
    { "POST /api/rest/v4/user/register", "gnotfp" },
    { "POST /api/rest/v1/family/join", "gnotfp" },
    { "PUT /api/rest/v1/relation/child/create", "-notfp" },
    { "POST /api/rest/v1/child/interesting", "-notfp" },
    { "POST /api/rest/v1/relation/child/update", "-notfp" },
    { "GET /api/rest/topic/v40/menus", "GNOTFP" },
    { "GET /api/rest/topic/v40/menus/all", "GNOTFP" },
    { "POST /api/rest/topic/v40/menu/save", "-notfp" },
    { "GET /api/rest/topic/v40/menu/{circleId}/index", "gnotfp" },
    { "GET /api/rest/topic/v40/menu/{circleId}/posts", "GNOTFP" },
    { "POST /api/rest/topic/v40/join/{circleId}", "-notfp" },
    { "POST /api/rest/topic/v40/quit/{circleId}", "-notfp" },
    { "GET /api/rest/topic/v40/post/{postId}/detail", "gnotfp" },
    { "GET /api/rest/topic/v40/{postId}/reply/list", "gnotfp" },
    { "POST /api/rest/topic/v40/reply/create/{postId}", "-notfp" },
    { "PUT /api/rest/topic/v40/like/{postId}", "-notfp" },
    { "PUT /api/rest/topic/v40/reply/like/{replyId}", "-notfp" },
    { "POST /api/rest/topic/v40/set_favourite/{postId}", "-notfp" },
    { "DELETE /api/rest/topic/v40/remove_favourite/{postId}", "-notfp" },
    { "DELETE /api/rest/topic/v40/delete/{postId}", "-notfp" },
    { "PUT /api/rest/v1/share/topic_post/{postId}", "-notfp" },
    { "PUT /api/rest/v4/report/TOPIC/{dataId}", "-notfp" },
    { "PUT /api/rest/v4/report/TOPICREPLY/{dataId}", "-notfp" },
    { "GET /demo/topicfiles/", "gnotfp" },
    { "GET /app/help/index.shtml", "GNOTFP" },
    { "GET /app/help/rules.shtml", "GNOTFP" },
    { "GET /app/pay/member.shtml", "GNOTFP" },
    { "GET /app/pay/result.shtml", "GNOTFP" },
    { "GET /app/teacher/news/{page}", "gnotfp" },
    { "GET /app/topic/post/{page}", "gnotfp" },
    { "PUT /api/rest/v1/teacher/news/{newsId}/reply/create", "-notfp" },
    { "GET /files/app/link_default_4", "gnotfp" },
};

// The member of a JSON object, null when it is absent or no object.
nlohmann::json member(const nlohmann::json& object, const char* key)
{
    // Gives a null value instead of failing, so calls can be nested through several levels and
    // only the last result needs a look. The contains() check has to come first, because
    // operator[] on a const object requires the key to exist.
    return object.is_object() && object.contains(key) ? object[key] : nlohmann::json();
}

// A reply's text ("ok", a new id), however the transport took it.
std::string textOf(const HttpResult& reply)
{
    // The forms are tried in turn: text, raw bytes, a JSON integer, a JSON string. A new id is a
    // valid JSON number by itself, so it may arrive parsed and is turned back into digits here.
    // Anything else gives "", which callers check before they build an address from it.
    if (auto text = reply.responseString())
        return *text;
    if (reply.isBytes())
        return reply.bytes();
    if (reply.json().is_number_integer())
        return std::to_string(reply.json().get<int64_t>());
    return reply.json().is_string() ? reply.json().get<std::string>() : std::string();
}

std::string routeKey(const DemoRoute& route)
{
    // The result, such as "GET /api/rest/version", has to match the keys of kExpected and
    // kSampleQueries letter for letter, with one space between method and pattern.
    return std::string(route.method) + " " + std::string(route.pattern);
}

// The route's pattern with each "{name}" replaced by its sample value.
std::string samplePath(const DemoRoute& route)
{
    // For example "/api/rest/v1/chat/send/{receiverType}/{receiverId}" becomes
    // "/api/rest/v1/chat/send/1/101". A route of the Files kind gets a made-up file name at the
    // end, with 32 hex digits like the names given to uploads, so a caller who is let in is told
    // that the file is missing.
    std::string path;
    std::string_view rest = route.pattern;
    // Each round copies the text before a brace, adds the sample for the name inside and cuts both
    // from the rest. When no brace is left the remainder is copied and the loop ends.
    while (!rest.empty()) {
        const size_t open = rest.find('{');
        if (open == std::string_view::npos) {
            path += rest;
            break;
        }
        // Every opening brace in a pattern needs its closing one, since the position found here is
        // used without a check.
        const size_t close = rest.find('}', open);
        path += rest.substr(0, open);
        const std::string_view name = rest.substr(open + 1, close - open - 1);
        auto sample = kSampleValues.find(name);
        // Names without a sample, such as postId, become "1". Where the demo has no item with that
        // id, a caller who is let in shows up in lower case.
        path += sample != kSampleValues.end() ? sample->second : "1";
        rest.remove_prefix(close + 1);
    }
    // A file route is a prefix: a name under it.
    if (route.access.who == DemoWho::Files)
        path += "0123456789abcdef0123456789abcdef.jpg";
    return path;
}

// Each test gets a demo school of its own in SetUp and may start another halfway with startDemo().
// Sessions belong to the school that gave them, so they have to be fetched again after each start.
class DemoAccessTest : public ::testing::Test {
protected:
    void SetUp() override { startDemo(); }
    // The settings are shared by the whole process, so they are put back for the next test.
    void TearDown() override { platform::Settings::shared().reset(); }

    // A fresh school; with `moreSql`, made from the fixtures and that
    // statement after them (a school as it stands a while later).
    void startDemo(const std::string& moreSql = {})
    {
        // The old school is taken down before the new one is made; assigning over it would keep
        // both alive for a moment.
        demo.reset();
        std::filesystem::path fixture = DemoBackend::defaultFixture();
        if (!moreSql.empty()) {
            // The folder bears the running test's name, which keeps tests with different names
            // apart. A test that starts several schools uses the same folder again, so it is
            // emptied first.
            const auto folder = testScratchFolder() / ("access-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            for (const auto& entry : std::filesystem::directory_iterator(fixture.parent_path()))
                if (entry.path().extension() == ".sql")
                    std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
            // The zz_ prefix puts the name late in alphabetical order, behind the copied fixtures.
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the backend reads the folder.
            std::ofstream(folder / "zz_later.sql") << moreSql << "\n";
            // Only the folder changes; the backend is still pointed at the same fixture name, now
            // with the extra file beside it.
            fixture = folder / fixture.filename();
        }
        std::string error;
        demo = DemoBackend::start(fixture, &error);
        // A failure here leaves startDemo() only. Called from SetUp it still keeps the test body
        // from running.
        ASSERT_TRUE(demo) << error;
        demo->useAsServer();
        // Requests are not recorded by default; the one test that looks at them turns recording on
        // itself.
        demo->server().setRecording(false);
    }

    // A session of the account, or "" when it does not sign in.
    std::string sessionOf(const char* account)
    {
        // The role without an account comes through here, and url() then leaves the session key
        // out altogether instead of sending an empty one.
        if (!account)
            return {};
        HttpResult reply = HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
            nlohmann::json { { "account", account }, { "password", kAccessPassword } });
        // A failed sign-in is reported but does not stop the test: the caller gets "" and goes on
        // without a session.
        EXPECT_TRUE(reply.isDictionary()) << account;
        return reply.isDictionary() ? member(member(reply.json(), "userLoginResult"), "sessionKey").get<std::string>() : std::string();
    }

    // With query "a=1" and session "K" the address ends in "?a=1&sessionKey=K", with the session
    // alone in "?sessionKey=K", and with neither it is the bare path.
    std::string url(const std::string& path, const std::string& session, const std::string& query = {})
    {
        std::string address = demo->baseUrl() + path;
        char separator = '?';
        if (!query.empty()) {
            address += separator + query;
            separator = '&';
        }
        // The literal is wrapped in a string because adding a char to a plain literal would move
        // the pointer instead of joining text.
        if (!session.empty())
            address += separator + std::string("sessionKey=") + session;
        return address;
    }

    // A request as the application sends it (signed, JSON body for the
    // changes); its status, and its reply in `reply` when given.
    int call(const std::string& method, const std::string& address, const nlohmann::json& body = nlohmann::json::object(),
        HttpResult* reply = nullptr)
    {
        // Starts at 0, which is no HTTP status; the route walk counts a status left at 0 as a
        // refusal.
        int32_t status = 0;
        // Any method other than GET, PUT and POST is sent as DELETE. The body goes out only with
        // PUT and POST, so what callers pass as body for a GET does not matter.
        HttpResult result = method == "GET" ? HttpUtil::httpGet(address, {}, nullptr, &status)
            : method == "PUT"               ? HttpUtil::httpPut(address, {}, body, &status)
            : method == "POST"              ? HttpUtil::httpPost(address, {}, body, &status)
                                            : HttpUtil::httpDelete(address, {}, nullptr, &status);
        if (reply)
            *reply = std::move(result);
        return status;
    }

    // 海湾幼儿园's class-group switch as the configuration hands it to one
    // of its people: open (-1 without one) and when it last changed.
    struct ClassGroupSwitch {
        // Both values start at -1, so a school without a switch can be told from a closed one,
        // which reads 0.
        int64_t open { -1 };
        int64_t changed { -1 };
    };
    ClassGroupSwitch classGroupSwitchOf(const std::string& session)
    {
        HttpResult config;
        call("GET", url("/api/rest/v4/app/config", session, "action=permission&permissionTime=0"), {}, &config);
        ClassGroupSwitch found;
        found.changed = config.json().value("permissionTime", int64_t { -1 });
        // The configuration lists switches by school and keyword, so both have to match: 13 is the
        // school of the parent whose session the tests pass in.
        for (const auto& row : member(config.json(), "appPermissions"))
            if (row.value("schoolId", int64_t { 0 }) == 13 && row.value("keyword", "") == "CLASS_GROUP")
                found.open = row.value("open", int64_t { -1 });
        return found;
    }

    std::unique_ptr<DemoBackend> demo;
};

TEST_F(DemoAccessTest, EveryRouteServesThePeopleItsRuleAdmitsAndRefusesTheRest)
{
    // The pointers are kept for the whole walk, so they rely on both calls giving tables that
    // outlast it.
    std::vector<const DemoRoute*> routes;
    // The core routes come first, then each area's. A key that appears twice is walked once, for
    // the first route found, so this order decides which of the two is sampled.
    for (const auto& route : demoCoreRoutes())
        routes.push_back(&route);
    for (const auto& area : demoAreas())
        for (const auto& route : area.routes)
            routes.push_back(&route);

    std::map<std::string, std::string, std::less<>> seen;
    std::string mismatches;
    // Each route meets a school as the fixture made it: one that a change
    // (anything but a read) may have left otherwise is started afresh.
    bool changed = false;
    std::vector<std::string> sessions;
    for (const DemoRoute* route : routes) {
        const std::string key = routeKey(*route);
        if (seen.contains(key))
            continue;
        // Reads that follow each other share one school. For the routes GET, GET, PUT, GET the
        // loop starts a school at the first, the third and the fourth. The empty list of sessions
        // forces the first start, and every start needs new sign-ins.
        if (changed || route->method != "GET" || sessions.empty()) {
            startDemo();
            sessions.clear();
            for (const auto& role : kRoles)
                sessions.push_back(sessionOf(role.account));
        }
        changed = route->method != "GET";
        std::string found;
        // All six people call the same route in one school, so a change that succeeds for one is
        // in place for the next. This is why the order of kRoles matters.
        for (size_t i = 0; i < std::size(kRoles); ++i) {
            const AccessRole& role = kRoles[i];
            const std::string& session = sessions[i];
            auto query = kSampleQueries.find(key);
            // The body is left at its default, an empty object. Many routes that change something
            // therefore let the caller in and then object to the request, which the table shows in
            // lower case.
            const int status = call(std::string(route->method), url(samplePath(*route), session, query != kSampleQueries.end() ? query->second : ""));
            // Only 401, 403 and no status at all count as refused. A 404 or a 400 means that the
            // access rule let the caller through.
            const bool refused = status == 403 || status == 401 || status == 0;
            const bool answered = status >= 200 && status < 300;
            // For example the statuses 401, 403, 404, 200, 400 and 200 give "--oTfP".
            found += refused ? '-' : answered ? role.letter : static_cast<char>(std::tolower(role.letter));
        }
        seen[key] = found;
        auto expected = kExpected.find(key);
        // A route that is missing from the table counts as a mismatch too, so a new route cannot
        // be added without saying whom it serves. The text has the form of the table's own rows.
        if (expected == kExpected.end() || expected->second != found)
            mismatches += "    { \"" + key + "\", \"" + found + "\" },\n";
    }
    // The differences are gathered and reported together, so one run shows every route that
    // changed.
    EXPECT_TRUE(mismatches.empty()) << "routes whose people differ from the table (G N O T F P):\n" << mismatches;
    // The check in the other direction: a row whose route was renamed or dropped fails here
    // instead of staying in the table unnoticed.
    for (const auto& [key, letters] : kExpected)
        EXPECT_TRUE(seen.contains(key)) << key << " is no route of the demo";
}

TEST_F(DemoAccessTest, OnlyAnInvitationTheSchoolSentIsAnswered)
{
    // 吴静's child is in no class, and no school invited her.
    const std::string uninvited = sessionOf("13900000005");
    // The path names school, child and answer. Both answers are tried, because a rejection without
    // an invitation has to be refused as well as an acceptance.
    EXPECT_EQ(call("POST", url("/api/rest/v4/teacher/invite/respond/12/305/accept", uninvited)), 403);
    EXPECT_EQ(call("POST", url("/api/rest/v4/teacher/invite/respond/12/305/reject", uninvited)), 403);
    HttpResult relation;
    call("GET", url("/api/rest/v1/relation/syncdata", uninvited), nullptr, &relation);
    ASSERT_TRUE(relation.isDictionary());
    // A missing list reads as null, and null counts as empty, so this holds whether the reply
    // leaves the classes out or sends none.
    EXPECT_TRUE(member(relation.json(), "classes").empty()) << "the child stayed out of every class and its chat";

    // 阳光幼儿园 invited 张伟, for his child in no class; not another school.
    const std::string invited = sessionOf("13900000001");
    // The parent is right in all three requests; first the school is wrong, then the child. The
    // valid answer comes last, so the refusals are tested while the invitation is still open.
    EXPECT_EQ(call("POST", url("/api/rest/v4/teacher/invite/respond/13/17301/accept", invited)), 403);
    EXPECT_EQ(call("POST", url("/api/rest/v4/teacher/invite/respond/12/305/accept", invited)), 403) << "another family's child";
    EXPECT_EQ(call("POST", url("/api/rest/v4/teacher/invite/respond/12/17301/accept", invited)), 200);
}

TEST_F(DemoAccessTest, ARecordKeptToTheFamilyStaysWithTheFamily)
{
    // Three views of one child: her own family, a parent in the same class, and the teacher of
    // that class. The second shows that sharing a class is not enough to read a private record.
    const std::string family = sessionOf("13900000001");
    const std::string sameClass = sessionOf("13900000002");
    const std::string teacher = sessionOf("13800000001");

    // Record 15001 is 301's, kept to the family; 15002 is public.
    struct Read {
        const char* what;
        const char* method;
        const char* path;
        const char* query;
    };
    // The rows cover reads and changes alike. Most name record 15001; the one with 0 in its place
    // asks for the messages of all the child's records and is refused to the other family as well.
    const Read privateOnes[] = {
        { "its comments", "GET", "/api/rest/v2/child/show/fetch/reply/15001/0", "" },
        { "its visitors", "GET", "/api/rest/v2/child/show/fetch/visitor/15001/0", "" },
        { "the likes of the child's records", "GET", "/api/rest/lumo/show/v40/301/15001/messages", "type=1" },
        { "its visits and comments", "GET", "/api/rest/lumo/show/v40/301/0/messages", "type=2" },
        { "a like", "POST", "/api/rest/lumo/show/v40/15001/liked", "" },
        { "flowers", "PUT", "/api/rest/v2/child/show/flowers/15001", "" },
        { "a visit", "POST", "/api/rest/v2/child/show/visitor/15001", "" },
    };
    // The outsider is tried before the family on each row, so the refusal is given before the
    // family's own like, flowers or visit has touched the record.
    for (const auto& read : privateOnes) {
        EXPECT_EQ(call(read.method, url(read.path, sameClass, read.query)), 403) << "another family of the class: " << read.what;
        EXPECT_EQ(call(read.method, url(read.path, family, read.query)), 200) << "the family: " << read.what;
    }
    // The same person and the same route succeed on another record, so the refusals above depend
    // on the record and not on who asks.
    EXPECT_EQ(call("POST", url("/api/rest/lumo/show/v40/15002/liked", sameClass)), 200) << "a public record is everyone's";

    // The child's records as each reads them: the family all, a teacher of
    // the class the public ones and those the teacher wrote, another family
    // the public ones.
    auto records = [&](const std::string& session) {
        // Each record is reduced to its purview and its writer, the two values that decide who may
        // read it. In these records 0 is kept to the family and 1 is public.
        HttpResult reply;
        call("GET", url("/api/rest/lumo/show/v40/fetch/301", session), nullptr, &reply);
        std::vector<std::pair<int64_t, int64_t>> found;  // purview, recorder
        for (const auto& record : reply.json())
            found.emplace_back(record.value("purview", -1), record.value("recorderId", 0));
        return found;
    };
    bool familySeesPrivate = false;
    for (auto [purview, recorder] : records(family))
        familySeesPrivate = familySeesPrivate || purview == 0;
    // The family's list has to hold at least one private record; otherwise the narrower lists
    // checked next would show nothing.
    EXPECT_TRUE(familySeesPrivate);
    for (auto [purview, recorder] : records(sameClass))
        EXPECT_EQ(purview, 1) << "written by " << recorder;
    // The teacher's id is 1001, so a record that is not public may appear in this list only when
    // she wrote it.
    for (auto [purview, recorder] : records(teacher))
        EXPECT_TRUE(purview == 1 || recorder == 1001) << "written by " << recorder;

    // The child's visitors: another family meets only the visits of public
    // records.
    HttpResult visitors;
    // With 0 as the record, the childId in the query selects the visitors of all the child's
    // records at once.
    call("GET", url("/api/rest/v2/child/show/fetch/visitor/0/0", sameClass, "childId=301"), nullptr, &visitors);
    ASSERT_TRUE(visitors.json().is_array());
    // Every visit shown to the other family has to belong to record 15011. A visit of a private
    // record would tell that the record exists, even without its content.
    for (const auto& visit : visitors.json())
        EXPECT_EQ(visit.value("childRecordId", 0), 15011) << visit.dump();

    // A private show of the show feed (a teacher's) is its sender's alone:
    // to anyone else it is not there to like.
    EXPECT_EQ(call("POST", url("/api/rest/lumo/show/v40/25006/liked", sessionOf("13900000003"))), 404);
    // The sender's own like succeeds with the same id, so the 404 above depends on the reader.
    EXPECT_EQ(call("POST", url("/api/rest/lumo/show/v40/25006/liked", teacher)), 200);
}

TEST_F(DemoAccessTest, ParentsPhoneNumbersGoToTheirOwnFamilyAndTheClasssTeachers)
{
    const std::string family = sessionOf("13900000001");
    // The card itself is served to every reader with status 200; what differs is whether the
    // father's number is in it. The helper checks the status and hands back the father's part.
    auto fatherOf301 = [&](const std::string& session) {
        HttpResult card;
        EXPECT_EQ(call("GET", url("/api/rest/v1/relation/child/301", session), nullptr, &card), 200);
        return member(card.json(), "father");
    };
    EXPECT_EQ(member(fatherOf301(family), "userPhone"), "13900000001");
    // These four are a parent of the same class, a parent of another school, a parent whose child
    // is in no class and a teacher of another class.
    for (const char* reader : { "13900000002", "13900000004", "13900000005", "13800000002" }) {
        const auto father = fatherOf301(sessionOf(reader));
        EXPECT_EQ(member(father, "userName"), "张伟") << reader;
        // The number may be left out or sent as null; both read as null here.
        EXPECT_TRUE(member(father, "userPhone").is_null()) << reader << " reads " << father.dump();
    }

    // The parents' member list: names for every child, numbers for one's own.
    HttpResult members;
    EXPECT_EQ(call("GET", url("/api/rest/v1/relation/class/101/members/parent", sessionOf("13900000002")), nullptr, &members), 200);
    ASSERT_TRUE(members.json().is_array());
    for (const auto& child : members.json()) {
        for (const char* parent : { "father", "mother" }) {
            // A child may have only one parent on record, so an absent one is skipped.
            if (member(child, parent).is_object()) {
                // The equality checks both directions: child 302, the reader's own, must carry the
                // number, and every other child must not.
                EXPECT_EQ(member(child, parent).contains("userPhone"), child.value("id", 0) == 302) << child.dump();
            }
        }
    }
    // The teachers' list keeps them.
    HttpResult teachers;
    EXPECT_EQ(call("GET", url("/api/rest/v1/relation/class/101/members/teacher", sessionOf("13800000001")), nullptr, &teachers), 200);
    // The first child of the list is expected to be 301, whose father's number the family's own
    // card showed above.
    EXPECT_EQ(member(member(member(teachers.json(), "childMembers")[0], "father"), "userPhone"), "13900000001");
}

TEST_F(DemoAccessTest, NoUploadedPictureIsServedByCounting)
{
    const std::string family = sessionOf("13900000001");
    // The blank after the last escape is needed: a hex escape takes every hex digit that follows,
    // so an "a" directly behind it would become part of the number.
    const std::string jpeg = "\xFF\xD8\xFF\xE0 a picture";
    // A record kept to the family, with a picture.
    HttpResult created;
    ASSERT_EQ(call("PUT", url("/api/rest/lumo/show/v40/create", family),
                  { { "childId", 301 }, { "recordTime", demoNowMs() }, { "purview", 0 }, { "content", "家里的照片" } }, &created),
        200);
    // The id from the reply goes into the upload's query, so the test stops here when it is
    // missing.
    ASSERT_FALSE(textOf(created).empty());
    int32_t status = 0;
    // The record is made first and the picture is sent in a request of its own, tied to it by
    // childRecordIds.
    HttpUtil::httpPostMultipart(url("/api/rest/lumo/show/v40/create/picture", family, "childRecordIds=" + textOf(created)), {},
        { { "picture", jpeg } }, &status);
    ASSERT_EQ(status, 200);
    HttpResult records;
    // The upload's reply is not used for the address. It is read from the family's list of
    // records, the way a reader would come by it.
    call("GET", url("/api/rest/lumo/show/v40/fetch/301", family), nullptr, &records);
    std::string address;
    for (const auto& record : records.json()) {
        // The new id is known only as text, so the ids of the list are turned into text for the
        // comparison.
        if (std::to_string(record.value("id", 0)) != textOf(created))
            continue;
        for (const auto& picture : member(record, "childRecordPictures"))
            address = picture.value("picture", "");
    }
    // A name of 32 hex digits cannot be reached by counting. If the record or its picture was not
    // found, the address is still empty and fails the pattern too.
    EXPECT_TRUE(std::regex_match(address, std::regex("/demo/growth_record/uploads/[0-9a-f]{32}\\.jpg"))) << address;

    // A class notice with a picture.
    const std::string teacher = sessionOf("13800000001");
    HttpResult notice;
    HttpUtil::httpPostMultipart(url("/api/rest/v3/school/class/moment/101/create", teacher), {},
        { { "ClassMoment", R"({"type":"CLASS_NOTICE","title":"通知","content":"明天放假"})" } }, &status);
    ASSERT_EQ(status, 200);
    // This notice's id is taken from the reply and goes into the path of the picture upload, which
    // puts a file behind the compose folder's route as well.
    HttpResult momentId = HttpUtil::httpPostMultipart(url("/api/rest/v3/school/class/moment/101/create", teacher), {},
        { { "ClassMoment", R"({"type":"CLASS_NOTICE","title":"通知","content":"后天放假"})" } }, &status);
    ASSERT_FALSE(textOf(momentId).empty());
    HttpUtil::httpPutMultipart(url("/api/rest/v4/school/class/notice/create/" + textOf(momentId) + "/picture", teacher), {},
        { { "picture", jpeg }, { "description", "说明" } }, &status);
    ASSERT_EQ(status, 200);

    // The guesses are counted names under several upload folders, tried once pictures have been
    // stored. File routes answer without a session, as the table above shows, so a name that
    // cannot be guessed is what keeps a picture from strangers.
    for (const char* guess : { "/demo/growth_record/uploads/upload-1.jpg", "/demo/growth_record/uploads/1.jpg", "/demo/composefiles/1.jpg",
             "/demo/composefiles/0.jpg", "/demo/kindergarten/upload-1.jpg", "/demo/picture_books/uploads/1", "/demo/topicfiles/1.jpg" }) {
        HttpUtil::httpGet(demo->baseUrl() + guess, {}, nullptr, &status);
        EXPECT_EQ(status, 404) << guess;
    }
    // Fetched without a session as well: whoever was handed the address can open the picture, so
    // the 404s above come from the names.
    HttpResult picture = HttpUtil::httpGet(demo->baseUrl() + address, {}, nullptr, &status);
    EXPECT_EQ(status, 200) << "the address handed out still serves it";
}

TEST_F(DemoAccessTest, ASchoolsMenuAndLoansGoToItsOwnPeople)
{
    // One expected status serves both requests below, because the menu and the loans of a school
    // are open to the same people.
    struct Reader {
        const char* account;
        int status;
    };
    // The first two belong to no class and to another school; the last two are a family and a
    // teacher of school 12. The teacher is of class 102, so the right comes from the school and
    // not from one class.
    for (const Reader reader : { Reader { "13900000005", 403 }, Reader { "13900000004", 403 }, Reader { "13900000001", 200 },
             Reader { "13800000002", 200 } }) {
        const std::string session = sessionOf(reader.account);
        EXPECT_EQ(call("GET", url("/api/rest/v3/school/class/moment/12/0/list", session, "type=SCHOOL_FOOD")), reader.status)
            << reader.account << ": the menu";
        EXPECT_EQ(call("GET", url("/api/rest/v4/book/12/other/history", session, "minDataId=0")), reader.status)
            << reader.account << ": the loans";
    }

    // Each school's people read their own school's menus and no other's: a
    // parent of 海湾幼儿园 asks for theirs and meets none of 阳光幼儿园's.
    auto menus = [&](const char* account, const char* schoolId) {
        // Gives status and content together, so a refusal can be told from an empty menu list.
        HttpResult reply;
        const int status = call("GET", url(std::string("/api/rest/v3/school/class/moment/") + schoolId + "/0/list", sessionOf(account),
                                        "type=SCHOOL_FOOD"), nullptr, &reply);
        return std::pair { status, reply.json() };
    };
    const auto [ownStatus, own] = menus("13900000004", "13");
    EXPECT_EQ(ownStatus, 200);
    // Compared with an empty array and not just tested for emptiness, because null would count as
    // empty too.
    EXPECT_EQ(own, nlohmann::json::array()) << "海湾幼儿园 has published no menu";
    const auto [rightfulStatus, rightful] = menus("13900000001", "12");
    EXPECT_EQ(rightfulStatus, 200);
    // Exactly one menu has to be there before the first is read.
    ASSERT_EQ(rightful.size(), 1u);
    EXPECT_EQ(rightful[0].value("type", ""), "SCHOOL_FOOD");
    EXPECT_EQ(menus("13900000001", "13").first, 403) << "a parent of 阳光幼儿园 asking for 海湾幼儿园's";
}

TEST_F(DemoAccessTest, RecordMessagesGoToTheFamilyTheClasssTeachersAndTheirOwner)
{
    const std::string teacher = sessionOf("13800000001");    // 王丽, teacher of 301's class 101
    const std::string otherTeacher = sessionOf("13800000002");  // 李静, class 102 only
    const std::string family = sessionOf("13900000001");
    const std::string otherFamily = sessionOf("13900000002");
    struct Read {
        // Only a reference is kept; the session strings above live until the end of the test and
        // so outlast the table.
        const std::string& session;
        const char* who;
        const char* path;
        int status;
    };
    // The first number of the path is either a teacher (1001, 1002) or a child (301, 302), and the
    // route has to judge each by its own rule: a teacher's album is open to that teacher alone, a
    // child's to the family and the teachers of the class. The 0 stands where a single record
    // could be named.
    const Read reads[] = {
        { teacher, "the teacher, her own album", "/api/rest/lumo/show/v40/1001/0/messages", 200 },
        { otherTeacher, "another teacher, her album", "/api/rest/lumo/show/v40/1001/0/messages", 403 },
        { family, "a parent, her album", "/api/rest/lumo/show/v40/1001/0/messages", 403 },
        { otherTeacher, "a teacher, his own album", "/api/rest/lumo/show/v40/1002/0/messages", 200 },
        { teacher, "the class's teacher, the child's", "/api/rest/lumo/show/v40/301/0/messages", 200 },
        { family, "the family, the child's", "/api/rest/lumo/show/v40/301/0/messages", 200 },
        { otherTeacher, "a teacher of another class, the child's", "/api/rest/lumo/show/v40/301/0/messages", 403 },
        { otherFamily, "another family of the class, the child's", "/api/rest/lumo/show/v40/301/0/messages", 403 },
        { family, "a parent, another family's child", "/api/rest/lumo/show/v40/302/0/messages", 403 },
    };
    // Nine rows with three types make 27 requests. The right must not depend on the kind of
    // message asked for.
    for (const auto& read : reads)
        for (const char* type : { "type=1", "type=2", "type=3" })
            EXPECT_EQ(call("GET", url(read.path, read.session, type)), read.status) << read.who << " " << type;

    // The teacher's own album: what parents did with her shows.
    HttpResult comments;
    call("GET", url("/api/rest/lumo/show/v40/1001/0/messages", teacher, "type=3"), nullptr, &comments);
    // With exactly one comment, the element read below is the only one there is, and messages from
    // other albums cannot have slipped in.
    ASSERT_EQ(comments.json().size(), 1u) << comments.json().dump();
    EXPECT_EQ(comments.json()[0].value("message", ""), "孩子回家也折了一只小船");
    EXPECT_EQ(comments.json()[0].value("childRecordId", 0), 25001);
    HttpResult likes;
    call("GET", url("/api/rest/lumo/show/v40/1001/0/messages", teacher, "type=1"), nullptr, &likes);
    ASSERT_EQ(likes.json().size(), 1u) << likes.json().dump();
    EXPECT_EQ(likes.json()[0].value("userName", ""), "张伟");

    // The class's teacher meets the messages of the records served to her
    // (the public ones and her own); the family meets them all.
    auto recordsOf = [&](const std::string& session, const char* type) {
        // Gives the set of records that messages of one type belong to. Who wrote them and how
        // many there are does not matter for the comparison below.
        HttpResult reply;
        call("GET", url("/api/rest/lumo/show/v40/301/0/messages", session, type), nullptr, &reply);
        std::set<int64_t> records;
        for (const auto& message : reply.json())
            records.insert(message.value("childRecordId", int64_t { 0 }));
        return records;
    };
    // Collects every record the teacher is served, page by page, as the measure for the messages
    // she may see.
    std::set<int64_t> servedIds;
    for (int64_t before = 0;;) {
        HttpResult served;
        call("GET", url("/api/rest/lumo/show/v40/fetch/301", teacher, "recordTime=" + std::to_string(before)), nullptr, &served);
        if (!served.json().is_array() || served.json().empty())
            break;
        for (const auto& record : served.json())
            servedIds.insert(record.value("id", int64_t { 0 }));
        // The last record's time is the cursor for the next page. The loop ends at an empty page
        // or at a reply that is no array, so each page has to move this value on.
        before = served.json().back().value("recordTime", int64_t { 0 });
    }
    // Gathered over all three types, since it is enough that one of them holds a message on a
    // record the teacher is not served.
    bool familyMeetsMore = false;
    for (const char* type : { "type=1", "type=2", "type=3" }) {
        // Every record with a message for the teacher has to be among those she is served; a
        // message on any other would give away a private record.
        const auto teachers = recordsOf(teacher, type);
        for (int64_t record : teachers)
            EXPECT_TRUE(servedIds.contains(record)) << type << ": record " << record << " is kept from the teacher";
        for (int64_t record : recordsOf(family, type))
            familyMeetsMore = familyMeetsMore || !servedIds.contains(record);
    }
    // Without such a record the check on the teacher's messages would also pass if nobody's were
    // held back.
    EXPECT_TRUE(familyMeetsMore) << "the family's own records' messages stay the family's";
}

TEST_F(DemoAccessTest, AnAnswerNobodyAskedForIsRefused)
{
    // 刘芳 asked 张伟 to merge their families; nobody asked 陈强.
    const nlohmann::json agree { { "results", true }, { "userId", 2002 } };
    EXPECT_EQ(call("PUT", url("/api/rest/v1/family/joinmerge", sessionOf("13900000003")), agree), 403);
    const std::string asked = sessionOf("13900000001");
    // The right person answers but names the wrong inviter. This comes before the valid answer,
    // because a request can be answered only once.
    EXPECT_EQ(call("PUT", url("/api/rest/v1/family/joinmerge", asked), { { "results", true }, { "userId", 2003 } }), 403)
        << "not the one who asked";
    EXPECT_EQ(call("PUT", url("/api/rest/v1/family/joinmerge", asked), agree), 200);

    // A private chat is open where the card says so: people who share a class.
    HttpResult card;
    call("GET", url("/api/rest/v4/user/house/new/2004", asked), nullptr, &card);
    // The default is the opposite of what is expected, here and for the second card, so a missing
    // member fails both times.
    EXPECT_FALSE(card.json().value("chatEnable", true));
    const nlohmann::json hello { { kRawDataPostBody, "你好" } };
    // The path names receiver type 3 and then the user's id. The card's answer and the refusal are
    // checked for the same person, because a chat offered on the card but refused on sending would
    // mislead.
    EXPECT_EQ(call("PUT", url("/api/rest/v1/chat/send/3/2004", asked, "type=1"), hello), 403);
    int32_t status = 0;
    // Pictures go through the POST route and text through the PUT route, so the refusal has to be
    // checked on each.
    HttpUtil::httpPost(url("/api/rest/v1/chat/send/3/2004", asked, "type=2&duration=0"), {},
        nlohmann::json { { kRawDataPostBody, std::string("\xFF\xD8\xFF\xE0 a picture") } }, &status);
    EXPECT_EQ(status, 403) << "a picture either";
    call("GET", url("/api/rest/v4/user/house/new/1001", asked), nullptr, &card);
    EXPECT_TRUE(card.json().value("chatEnable", false));
    // User 1001 teaches the class of this parent's child, and here both the card and the sending
    // say yes.
    EXPECT_EQ(call("PUT", url("/api/rest/v1/chat/send/3/1001", asked, "type=1"), hello), 200);
}

// A new password, changed in a session or reset by a code from the sign-in
// screen, signs out whoever signed in with the old one: another phone's
// session is refused from then on (and the application then shows the
// sign-in), while the session that changed it stays.
TEST_F(DemoAccessTest, ANewPasswordSignsOutEveryOtherSessionOfThePerson)
{
    struct Case {
        const char* how;
        bool inASession;  // else reset by a code, with no session of its own
    };
    // The school is started anew for each case, since the first one leaves the account with a
    // changed password and ended sessions.
    for (const Case c : { Case { "changed in a session", true }, Case { "reset by a code", false } }) {
        SCOPED_TRACE(c.how);
        startDemo();
        // Two sign-ins of one account stand for two phones; the third session belongs to another
        // person and serves as the control.
        const std::string changer = sessionOf("13900000001");
        const std::string otherPhone = sessionOf("13900000001");
        const std::string someoneElse = sessionOf("13900000002");
        auto statusFor = [&](const std::string& session) { return call("GET", url("/api/rest/v1/relation/syncdata", session)); };

        nlohmann::json change { { "account", "13900000001" }, { "newPassword", "newpass1" }, { "userType", 1 } };
        // The refused request is a copy that differs only in the proof it gives, the old password
        // or the code, so nothing else can be the cause of the 400.
        nlohmann::json refused = change;
        if (c.inASession) {
            change["password"] = kAccessPassword;
            refused["password"] = "wrongpass";
        } else {
            // The code has to be asked for first, without a session, as from the sign-in screen.
            ASSERT_EQ(call("POST", url("/api/rest/v1/verificationCode", "", "action=resetpwd"), { { "phone", "13900000001" } }), 200);
            change["verificationCode"] = "246810";
            refused["verificationCode"] = "135790";
        }
        const std::string address = url("/api/rest/v1/user/password", c.inASession ? changer : std::string());
        // The faulty request goes first. If it ended sessions before checking the proof, the next
        // line would show it while the valid change has not yet been sent.
        EXPECT_EQ(call("PUT", address, refused), 400);
        EXPECT_EQ(statusFor(otherPhone), 200) << "a refused change signs nobody out";

        EXPECT_EQ(call("PUT", address, change), 200);
        EXPECT_EQ(statusFor(otherPhone), 401);
        // A change made in a session spares that one session. A reset has none to spare, so every
        // session of the account ends, this one included.
        EXPECT_EQ(statusFor(changer), c.inASession ? 200 : 401);
        EXPECT_EQ(statusFor(someoneElse), 200) << "another person's session is not touched";
        // The sign-in is written out here because sessionOf() sends the old password.
        HttpResult signIn = HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
            nlohmann::json { { "account", "13900000001" }, { "password", "newpass1" } });
        EXPECT_TRUE(signIn.isDictionary()) << "the new password signs in";
    }
}

// Signing in again and again keeps only the person's newest few sessions:
// a key past the bound gets the answer a signed-out key gets, the newest
// ones keep working, another person's are not touched, and a sign-out
// still ends its own key and frees its place.
TEST_F(DemoAccessTest, APersonKeepsOnlyTheNewestFewSessions)
{
    auto answerFor = [&](const std::string& session) {
        // Gives the status and, for anything but 200, the whole reply. Ended sessions can then be
        // compared in full, so a key pushed out by newer ones has to be answered word for word
        // like one signed out.
        HttpResult reply;
        const int status = call("GET", url("/api/rest/v1/relation/syncdata", session), {}, &reply);
        return std::pair { status, status == 200 ? std::string() : reply.json().dump() };
    };
    const std::string someoneElse = sessionOf("13900000002");
    // This session is signed out on purpose, to obtain the answer that the pushed-out keys are
    // measured against.
    const std::string signedOut = sessionOf("13900000001");
    ASSERT_EQ(call("POST", url("/api/rest/v3/logout", signedOut)), 200);
    const auto endedAnswer = answerFor(signedOut);
    ASSERT_EQ(endedAnswer.first, 401);

    std::vector<std::string> keys;
    // One more than twice the bound, so that keys are pushed out again and again and not just
    // once.
    for (int64_t i = 0; i < 2 * kDemoSessionsPerAccount + 1; ++i)
        keys.push_back(sessionOf("13900000001"));
    // If the bound were 3 there would be 7 keys: 7 - 3 = 4, so keys 0 to 3 are ended and keys 4 to
    // 6 still work.
    const size_t firstLive = keys.size() - static_cast<size_t>(kDemoSessionsPerAccount);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i < firstLive)
            EXPECT_EQ(answerFor(keys[i]), endedAnswer) << "sign-in " << i << " is past the bound";
        else
            EXPECT_EQ(answerFor(keys[i]).first, 200) << "sign-in " << i << " is among the newest";
    }
    EXPECT_EQ(answerFor(someoneElse).first, 200) << "another person's session is not touched";

    // A sign-out ends its own key only, and the next sign-in ends nobody's.
    ASSERT_EQ(call("POST", url("/api/rest/v3/logout", keys.back())), 200);
    EXPECT_EQ(answerFor(keys.back()), endedAnswer);
    // The sign-out has left one place free, so this sign-in fills up to the bound and must not
    // push out the oldest live key.
    const std::string again = sessionOf("13900000001");
    EXPECT_EQ(answerFor(again).first, 200);
    // The last key is left out because it was signed out just above; with a bound of 3 this looks
    // at keys 4 and 5.
    for (size_t i = firstLive; i + 1 < keys.size(); ++i)
        EXPECT_EQ(answerFor(keys[i]).first, 200) << "sign-in " << i << " still holds its place";
}

// A code sent by text message resets the password of the number it was
// sent to, once, within its minutes: whoever learns it later, or uses it for
// another number, cannot take the account with it.
TEST_F(DemoAccessTest, AResetCodeIsGoodOnceForItsNumberAndForAFewMinutes)
{
    struct Case {
        const char* what;
        const char* sentLater;    // what the school holds beyond a fresh code
        bool askForCode;          // a code is sent to 13900000001 now
        const char* resetNumber;  // the number the reset names
        // The same reset is sent once for each status listed, against the same school, so a second
        // entry shows what using the code again brings.
        std::vector<int> statuses;  // of the same reset sent again and again
    };
    // The pairs differ in one thing each: the number, or the age of the code. Eleven and nine
    // minutes lie on either side of the limit, with a minute to spare so that a slow run does not
    // tip the result. The statement turns SQLite's seconds into milliseconds, so nine minutes are
    // 540000 less than now.
    const std::vector<Case> cases {
        { "a fresh code, used twice", "", true, "13900000001", { 200, 400 } },
        { "a code sent to another number", "", true, "13900000002", { 400 } },
        { "a code sent eleven minutes ago",
          "INSERT INTO verification_requests (phone, action, code, requestTime) VALUES ('13900000001', 'resetpwd', '246810', "
          "CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 11 * 60 * 1000);",
          false, "13900000001", { 400 } },
        { "a code sent nine minutes ago",
          "INSERT INTO verification_requests (phone, action, code, requestTime) VALUES ('13900000001', 'resetpwd', '246810', "
          "CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 9 * 60 * 1000);",
          false, "13900000001", { 200, 400 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the cases that hold nothing extra the text is empty, and the school is started from
        // the plain fixtures.
        startDemo(c.sentLater);
        if (c.askForCode) {
            ASSERT_EQ(call("POST", url("/api/rest/v1/verificationCode", "", "action=resetpwd"), { { "phone", "13900000001" } }), 200);
        }
        int round = 0;
        for (int expected : c.statuses) {
            // Each round sets a different password, so the second reset cannot be refused for
            // repeating the first.
            const std::string password = "taken" + std::to_string(++round);
            HttpResult reply;
            EXPECT_EQ(call("PUT", url("/api/rest/v1/user/password", ""),
                          { { "account", c.resetNumber }, { "newPassword", password }, { "verificationCode", "246810" } }, &reply),
                expected) << "reset " << round;
            // The refused reply is put through the application's own error reading, because a bare
            // 400 would not tell which reason the user gets to see.
            if (expected != 200) {
                EXPECT_EQ(CMError::errorWithReply(400, reply)->serviceStatus, 2034) << "the application says the code is wrong";
            }
        }
    }
}

// Of two changes of one person's password sent at once from two phones, the
// one that comes second comes from a session the first has ended, and is
// answered so: the application signs that phone out instead of saying the
// number is not registered.
TEST_F(DemoAccessTest, APasswordChangeFromASessionAnotherChangeEndedIsAnsweredAsAnEndedSession)
{
    const std::string first = sessionOf("13900000001");
    const std::string second = sessionOf("13900000001");
    // Both changes give the same old password, which is no longer right by the time the second
    // arrives. The expected 401 therefore also shows that the session is judged before the
    // password.
    auto change = [&](const std::string& session, const char* next) {
        return call("PUT", url("/api/rest/v1/user/password", session),
            { { "account", "13900000001" }, { "password", kAccessPassword }, { "newPassword", next }, { "userType", 1 } });
    };
    EXPECT_EQ(change(first, "firstpass1"), 200);
    EXPECT_EQ(change(second, "secondpass1"), 401);
    // Signing in with the first new password shows that the second change left nothing behind.
    HttpResult signIn = HttpUtil::httpPut(demo->baseUrl() + "/api/rest/v4/login", {},
        nlohmann::json { { "account", "13900000001" }, { "password", "firstpass1" } });
    EXPECT_TRUE(signIn.isDictionary()) << "the first change holds";
}

// Reading a class group's settings, as every chat does when it opens,
// changes nothing for anybody: the school's switch stays as it was and the
// group takes messages.
TEST_F(DemoAccessTest, ReadingAClassGroupsSettingsChangesNothing)
{
    const std::string parent = sessionOf("13900000004");
    const auto before = classGroupSwitchOf(parent);
    // The switch has to be open at the start; a group already closed could not show that reading
    // closes it.
    ASSERT_EQ(before.open, 1);
    // Read twice, as when a chat is opened again, so that an effect of the second reading would
    // show as well.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(call("GET", url("/api/rest/v2/permission/chat/config", parent, "updateTime=0")), 200);
    const auto after = classGroupSwitchOf(parent);
    EXPECT_EQ(after.open, 1);
    // The time of the last change is compared too: a write that set the same value again would
    // leave the switch open but move this time, and phones would take it for news.
    EXPECT_EQ(after.changed, before.changed);
    EXPECT_EQ(call("PUT", url("/api/rest/v1/chat/send/1/131", parent, "type=1"), { { kRawDataPostBody, "老师好" } }), 200);
}

// Once 海湾幼儿园 has closed its class group, no message of any kind goes
// into it: the refusal says why as the application shows it, and nothing
// is kept. Another school's group, and the closed one's history, stay.
TEST_F(DemoAccessTest, AClosedClassGroupTakesNoMessage)
{
    // The school as its fixtures make it, and closed a second ago.
    startDemo("INSERT OR REPLACE INTO class_chat_school_switches (schoolId, keyword, open, updateTime) "
              "VALUES (13, 'CLASS_GROUP', 0, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 1000);");

    // This parent belongs to school 13, whose switch the statement above has closed, and 131 is
    // the class whose group is written to.
    const std::string parent = sessionOf("13900000004");
    HttpResult reply;
    EXPECT_EQ(call("PUT", url("/api/rest/v1/chat/send/1/131", parent, "type=1"), { { kRawDataPostBody, "老师好" } }, &reply), 403);
    // The reply goes through the application's error reading and presentation, so the test covers
    // what the user sees and not only the status.
    auto refusal = CMError::errorWithReply(403, reply);
    const auto shown = CMErrorPresentation::forError(*refusal);
    EXPECT_EQ(shown.action, CMErrorPresentation::Action::ConfirmPanel);
    EXPECT_EQ(shown.detail, "班级群已经关闭");
    int32_t status = 0;
    // Sent through the route for pictures, which has to look at the switch as well as the one for
    // text.
    HttpUtil::httpPost(url("/api/rest/v1/chat/send/1/131", parent, "type=2&duration=0"), {},
        nlohmann::json { { kRawDataPostBody, std::string("\xFF\xD8\xFF\xE0 a picture") } }, &status);
    EXPECT_EQ(status, 403) << "a picture either";
    // Read straight from the backend and not through a route, so a message stored in spite of the
    // refusal would be found.
    EXPECT_TRUE(demo->messageContents(1, 131).empty());
    EXPECT_EQ(classGroupSwitchOf(parent).open, 0) << "the parent's phone learns of it with its next synchronisation";
    // Closing stops sending only; fetching the chat is still answered for the same parent.
    EXPECT_EQ(call("GET", url("/api/rest/v1/chat/fetch/update/0/profile", parent)), 200) << "what was said stays readable";

    EXPECT_EQ(call("PUT", url("/api/rest/v1/chat/send/1/101", sessionOf("13900000001"), "type=1"), { { kRawDataPostBody, "收到" } }), 200)
        << "another school's class group stays open";
}

TEST_F(DemoAccessTest, AFamilyMergeRequestIsAnsweredOnceAsTheInboxBroughtIt)
{
    // The answer sends back the inviter the inbox message names.
    auto inviterInInbox = [&](const std::string& session) -> int64_t {
        // The whole inbox is fetched, so the request is found wherever it stands in the list.
        const nlohmann::json inbox = demoWholeInbox(demo->baseUrl(), session);
        for (const auto& message : inbox["userMessages"]) {
            // The addition is JSON kept as text inside the message and is parsed a second time to
            // reach the inviter's id. An id missing there gives 0, while an inbox without such a
            // request gives -1.
            if (message.value("type", "") == "FAMILY_MERGE_INVITE")
                return nlohmann::json::parse(message.value("addition", ""), nullptr, false).value("userId", int64_t { 0 });
        }
        return -1;
    };
    auto childrenOf = [&](const std::string& session) {
        // The children are collected as a set of ids, since the test asks only who belongs to the
        // family and not in which order.
        HttpResult relation;
        call("GET", url("/api/rest/v1/relation/syncdata", session), nullptr, &relation);
        std::set<int64_t> children;
        for (const auto& child : member(relation.json(), "children"))
            children.insert(child.value("id", int64_t { 0 }));
        return children;
    };
    struct Answer {
        // Sent as the text "true" or "false". Another test above answers with a JSON boolean, so
        // the route has to understand both.
        const char* results;  // as the application sends it
        bool merged;
    };
    // A request can be answered once, so each answer gets a school of its own.
    for (const Answer answer : { Answer { "false", false }, Answer { "true", true } }) {
        startDemo();
        const std::string asked = sessionOf("13900000001");
        const std::string inviter = sessionOf("13900000002");
        const int64_t inviterId = inviterInInbox(asked);
        // The inbox has to name the inviter's id, because the valid answer below sends it back
        // unchanged.
        ASSERT_EQ(inviterId, 2002);
        const nlohmann::json body { { "userId", inviterId }, { "results", answer.results } };
        // Refused, and without using up the request: the same person's valid answer on the next
        // line is still accepted.
        EXPECT_EQ(call("PUT", url("/api/rest/v1/family/joinmerge", asked), { { "userId", 0 }, { "results", answer.results } }), 403)
            << "an answer without its inviter";
        EXPECT_EQ(call("PUT", url("/api/rest/v1/family/joinmerge", asked), body), 200) << answer.results;
        // The request is gone after a refusal as well as after a merge, since this runs for both
        // answers.
        EXPECT_EQ(call("PUT", url("/api/rest/v1/family/joinmerge", asked), body), 403) << "answered once";
        EXPECT_EQ(inviterInInbox(asked), -1) << "the request left the inbox";
        // A merge works both ways: the one who was asked gains child 302 and the inviter gains
        // child 301. After a refusal neither may see the other's child.
        EXPECT_EQ(childrenOf(asked).contains(302), answer.merged) << answer.results;
        EXPECT_EQ(childrenOf(inviter).contains(301), answer.merged) << answer.results;
        // Whatever the answer, the own child stays.
        EXPECT_TRUE(childrenOf(asked).contains(301));
    }
}

TEST_F(DemoAccessTest, TextThatIsNotUtf8IsRefusedWhereverItComes)
{
    const std::string session = sessionOf("13800000001");
    HttpResult reply;
    // The byte FF occurs nowhere in valid UTF-8, so one in the middle of a name is enough to make
    // the whole text invalid.
    EXPECT_EQ(call("PUT", url("/api/rest/v1/user/displayname", session), { { kRawDataPostBody, std::string("王\xFF丽") } }, &reply), 400);
    EXPECT_EQ(reply.json().value("moreInfo", ""), "请求中的文字不是有效的UTF-8编码");
    // The name is read back through another route, since a refusal that had already stored the
    // text would still answer 400.
    HttpResult relation;
    call("GET", url("/api/rest/v1/relation/syncdata", session), nullptr, &relation);
    EXPECT_EQ(member(member(relation.json(), "userProfile"), "displayName"), "王丽") << "the name stayed";

    // A multipart text part carries a file name, as every part the
    // application sends; a picture part passes as bytes.
    HttpResult momentId = HttpUtil::httpPostMultipart(url("/api/rest/v3/school/class/moment/101/create", session), {},
        { { "ClassMoment", R"({"type":"CLASS_NOTICE","title":"通知","content":"后天放假"})" } });
    // Both uploads below need this id in their path.
    ASSERT_FALSE(textOf(momentId).empty());
    int32_t status = 0;
    // The picture's bytes are no valid UTF-8 either, and that has to be allowed. The fault lies in
    // the description: C3 opens a sequence of two bytes, but the byte after it starts a new
    // character instead of continuing.
    reply = HttpUtil::httpPutMultipart(url("/api/rest/v4/school/class/notice/create/" + textOf(momentId) + "/picture", session), {},
        { { "picture", std::string("\xFF\xD8\xFF\xE0\x80\xFF") }, { "description", std::string("说\xC3明") } }, &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(reply.json().value("moreInfo", ""), "请求中的文字不是有效的UTF-8编码");
    // The same picture with a proper description passes, so the refusal above was due to the text.
    HttpUtil::httpPutMultipart(url("/api/rest/v4/school/class/notice/create/" + textOf(momentId) + "/picture", session), {},
        { { "picture", std::string("\xFF\xD8\xFF\xE0\x80\xFF") }, { "description", "说明" } }, &status);
    EXPECT_EQ(status, 200);
}

// Sends a request head and the first bytes of its body on a socket of its
// own; the reply's first line, read within two seconds while the rest of the
// body is never sent ("" when none came).
std::string firstLineOfReplyTo(int port, const std::string& head, size_t bodyBytesSent)
{
    // A bare socket is used because an ordinary HTTP request would send its whole body, while this
    // test needs one that stops partway. If the connection fails, the text stays empty and the
    // function returns "".
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The server may answer and close while bytes are still being sent. MSG_NOSIGNAL turns the
        // signal that would then end the process into an error of the call.
        const std::string bytes = head + std::string(bodyBytesSent, 'b');
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // A steady clock is not moved by changes of the system time, so the two seconds hold.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        pollfd poll { fd, POLLIN, 0 };
        // Waits in steps of 100 ms, so the deadline is looked at even when nothing arrives. The
        // loop ends with a complete first line, at the deadline or when poll fails.
        while (received.find("\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline && ::poll(&poll, 1, 100) >= 0) {
            char buffer[512];
            // recv is called only when there is something to read, because it would block
            // otherwise and overrun the deadline. A step without data gives 0 and appends nothing.
            const ssize_t n = (poll.revents & POLLIN) ? ::recv(fd, buffer, sizeof buffer, 0) : 0;
            // Zero bytes mean a closed connection only when poll reported the socket readable;
            // after a mere timeout the loop goes on.
            if (n < 0 || (n == 0 && (poll.revents & POLLIN)))
                break;
            received.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    // If no line end was found, substr takes everything received, so a partial line is returned as
    // it is.
    return received.substr(0, received.find("\r\n"));
}

TEST_F(DemoAccessTest, AnUnsignedUploadIsRefusedBeforeItsBodyIsRead)
{
    const std::string session = sessionOf("13900000001");
    // Recording is turned on for this test, because the length of the body the server took in is
    // what shows where it stopped reading.
    demo->server().setRecording(true);
    // Apart from its made-up signature the request is a plausible one: the family's own session
    // and its own record. It announces 60000000 bytes, of which the call below sends 204800.
    const std::string upload = "POST /api/rest/lumo/show/v40/create/picture?childRecordIds=15001&sessionKey=" + session
        + "&sign=forged HTTP/1.1\r\nHost: a\r\nreqtime: 1\r\nContent-Length: 60000000\r\n\r\n";
    EXPECT_EQ(firstLineOfReplyTo(demo->port(), upload, 200 * 1024), "HTTP/1.1 403 Forbidden");
    auto requests = demo->server().requests();
    // back() needs at least one recorded request.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().body.size(), 100u) << "only the bytes the signature covers were read";

    // Pictures and pages are still fetched unsigned; one that comes with a
    // body is no such fetch.
    EXPECT_EQ(firstLineOfReplyTo(demo->port(), "GET /demo/pictures/moment-1.png HTTP/1.1\r\nHost: a\r\n\r\n", 0), "HTTP/1.1 200 OK");
    // The same picture that is served without a body is refused as soon as the request announces
    // one. Again only part of it is sent, so the answer has to come before the whole body has been
    // read.
    EXPECT_EQ(firstLineOfReplyTo(demo->port(), "GET /demo/pictures/moment-1.png HTTP/1.1\r\nHost: a\r\nContent-Length: 60000000\r\n\r\n",
                  200 * 1024),
        "HTTP/1.1 403 Forbidden");
}

}
}
