// The JSON mapper's field tables of the record classes of this folder,
// compiled here once for the units that map records (SPROUT_MAPPED_ONCE in
// each class's header).

#include "core/model/json_mapper.h"

#include "core/model/archive_records.h"
#include "core/model/cached_list_data_model.h"
#include "core/model/chat_records.h"
#include "core/model/child_records.h"
#include "core/model/class_child_model.h"
#include "core/model/class_moment_records.h"
#include "core/model/classmate_records.h"
#include "core/model/course_records.h"
#include "core/model/discover_records.h"
#include "core/model/feedback_records.h"
#include "core/model/informations.h"
#include "core/model/login_response.h"
#include "core/model/login_result_info.h"
#include "core/model/member_records.h"
#include "core/model/picture_book_records.h"
#include "core/model/profile_records.h"
#include "core/model/publish_records.h"
#include "core/model/reward_records.h"
#include "core/model/school_records.h"
#include "core/model/simple_class_model.h"
#include "core/model/sync_records.h"
#include "core/model/system_info.h"
#include "core/model/topic_records.h"
#include "core/model/user_profile.h"
#include "core/model/user_tables.h"
#include "core/model/week_summary_records.h"

#include <vector>

namespace sprout {

// archive_records.h
template const std::vector<mapper_detail::JsonField<SchoolArchivesModel>>& mapper_detail::jsonFields<SchoolArchivesModel>();
// An explicit instantiation definition makes the compiler emit the function here although nothing
// in this unit calls it. The class is written twice, once in the return type and once as the
// template argument, and both must agree: with two different classes the line matches no declared
// template and does not compile.
template const std::vector<mapper_detail::JsonField<SchoolDescriptionModel>>& mapper_detail::jsonFields<SchoolDescriptionModel>();
// One class may have one such definition in the whole program. A second line for the same class in
// this unit is a compile error; one in another unit breaks the one-definition rule, which the
// toolchain need not report.
template const std::vector<mapper_detail::JsonField<SchoolMessage>>& mapper_detail::jsonFields<SchoolMessage>();

// cached_list_data_model.h
template const std::vector<mapper_detail::JsonField<CachedListDataModel>>& mapper_detail::jsonFields<CachedListDataModel>();

// chat_records.h
template const std::vector<mapper_detail::JsonField<ChatMsg>>& mapper_detail::jsonFields<ChatMsg>();
// The odd spelling is the class's own declared name. Correcting it here alone would name an
// undeclared type, so a rename has to start at the class and reach both places on this line.
template const std::vector<mapper_detail::JsonField<ChatMsgAalysis>>& mapper_detail::jsonFields<ChatMsgAalysis>();
template const std::vector<mapper_detail::JsonField<ClassGroupMenu>>& mapper_detail::jsonFields<ClassGroupMenu>();
template const std::vector<mapper_detail::JsonField<PeerChatMenu>>& mapper_detail::jsonFields<PeerChatMenu>();

// child_records.h
template const std::vector<mapper_detail::JsonField<ChildRecord>>& mapper_detail::jsonFields<ChildRecord>();
// The class must be complete at this point, because its members cannot be listed from a forward
// declaration. That is why the defining headers are included in full above.
template const std::vector<mapper_detail::JsonField<ChildRecordPicture>>& mapper_detail::jsonFields<ChildRecordPicture>();
template const std::vector<mapper_detail::JsonField<ChildShow>>& mapper_detail::jsonFields<ChildShow>();
template const std::vector<mapper_detail::JsonField<ChildRecordReply>>& mapper_detail::jsonFields<ChildRecordReply>();
template const std::vector<mapper_detail::JsonField<ShowHouseProfile>>& mapper_detail::jsonFields<ShowHouseProfile>();
template const std::vector<mapper_detail::JsonField<ChildRecordVisitor>>& mapper_detail::jsonFields<ChildRecordVisitor>();
// The lines are independent of each other. Each one emits a function without calling it, so a
// record may come before or after the records it holds, and sorting a group changes nothing.
template const std::vector<mapper_detail::JsonField<UserCurrency>>& mapper_detail::jsonFields<UserCurrency>();
template const std::vector<mapper_detail::JsonField<ChildCheck>>& mapper_detail::jsonFields<ChildCheck>();
template const std::vector<mapper_detail::JsonField<ChildRecordSummary>>& mapper_detail::jsonFields<ChildRecordSummary>();
template const std::vector<mapper_detail::JsonField<ChildRank>>& mapper_detail::jsonFields<ChildRank>();
template const std::vector<mapper_detail::JsonField<ChildTotal>>& mapper_detail::jsonFields<ChildTotal>();
template const std::vector<mapper_detail::JsonField<ChildTopic>>& mapper_detail::jsonFields<ChildTopic>();

// class_child_model.h
template const std::vector<mapper_detail::JsonField<SimpleChildModel>>& mapper_detail::jsonFields<SimpleChildModel>();
// The header name above a group is a reader's aid. What makes a line valid is the include block at
// the top, so a class that moves to another included header still builds under its old heading,
// which then misleads.
template const std::vector<mapper_detail::JsonField<ClassChildModel>>& mapper_detail::jsonFields<ClassChildModel>();
template const std::vector<mapper_detail::JsonField<ChildProfile>>& mapper_detail::jsonFields<ChildProfile>();
template const std::vector<mapper_detail::JsonField<UpdateChildRequest>>& mapper_detail::jsonFields<UpdateChildRequest>();

// class_moment_records.h
template const std::vector<mapper_detail::JsonField<ClassMomentMenu>>& mapper_detail::jsonFields<ClassMomentMenu>();
// An explicit instantiation has to stand in a namespace that encloses the template. These lines
// sit in sprout and reach the nested mapper_detail by qualification; moved into an unrelated
// namespace they would be rejected.
template const std::vector<mapper_detail::JsonField<ClassMomentPicture>>& mapper_detail::jsonFields<ClassMomentPicture>();
template const std::vector<mapper_detail::JsonField<ClassMomentReply>>& mapper_detail::jsonFields<ClassMomentReply>();
template const std::vector<mapper_detail::JsonField<ClassMomentProfile>>& mapper_detail::jsonFields<ClassMomentProfile>();
template const std::vector<mapper_detail::JsonField<ClassAlbumSimple>>& mapper_detail::jsonFields<ClassAlbumSimple>();
template const std::vector<mapper_detail::JsonField<ClassAlbumDetailResponse>>& mapper_detail::jsonFields<ClassAlbumDetailResponse>();
template const std::vector<mapper_detail::JsonField<ClassAlbumCreateRequest>>& mapper_detail::jsonFields<ClassAlbumCreateRequest>();

// classmate_records.h
template const std::vector<mapper_detail::JsonField<TeacherInvitePO>>& mapper_detail::jsonFields<TeacherInvitePO>();
// The bare keyword "template" matters. With "template <>" the line would declare a specialization
// that has no body, and with "extern template" it would promise a definition elsewhere; in both
// cases this unit would emit no function for the class.
template const std::vector<mapper_detail::JsonField<ClassMatesModel>>& mapper_detail::jsonFields<ClassMatesModel>();

// course_records.h
template const std::vector<mapper_detail::JsonField<ClassCourseContent>>& mapper_detail::jsonFields<ClassCourseContent>();
// The line names the class and none of its fields, so adding a field to a record needs no edit
// here. This unit does have to be rebuilt, since the emitted function depends on the class
// definition.
template const std::vector<mapper_detail::JsonField<ClassCourse>>& mapper_detail::jsonFields<ClassCourse>();
template const std::vector<mapper_detail::JsonField<ClassCourseRequest>>& mapper_detail::jsonFields<ClassCourseRequest>();
template const std::vector<mapper_detail::JsonField<ClassCourseDetail>>& mapper_detail::jsonFields<ClassCourseDetail>();
template const std::vector<mapper_detail::JsonField<CourseContentModel>>& mapper_detail::jsonFields<CourseContentModel>();
template const std::vector<mapper_detail::JsonField<CourseTimeModel>>& mapper_detail::jsonFields<CourseTimeModel>();

// discover_records.h
template const std::vector<mapper_detail::JsonField<DiscoverGird>>& mapper_detail::jsonFields<DiscoverGird>();
// A unit that sees an extern template declaration for a class relies on the function emitted here.
// If the class's line were deleted, such a unit would still compile, and the mistake would surface
// as an undefined symbol at link time.
template const std::vector<mapper_detail::JsonField<DiscoverList>>& mapper_detail::jsonFields<DiscoverList>();
template const std::vector<mapper_detail::JsonField<DiscoverLoopPic>>& mapper_detail::jsonFields<DiscoverLoopPic>();
template const std::vector<mapper_detail::JsonField<DiscoverData>>& mapper_detail::jsonFields<DiscoverData>();
template const std::vector<mapper_detail::JsonField<DiscoverCache>>& mapper_detail::jsonFields<DiscoverCache>();

// feedback_records.h
template const std::vector<mapper_detail::JsonField<UserFeedbackPO>>& mapper_detail::jsonFields<UserFeedbackPO>();
// Case counts: this class is written with a capital B in FeedBack, while UserFeedbackPO above has
// a small one.
template const std::vector<mapper_detail::JsonField<PutFeedBack>>& mapper_detail::jsonFields<PutFeedBack>();

// informations.h
template const std::vector<mapper_detail::JsonField<Informations>>& mapper_detail::jsonFields<Informations>();

// login_response.h
template const std::vector<mapper_detail::JsonField<InvitedLoginResult>>& mapper_detail::jsonFields<InvitedLoginResult>();
template const std::vector<mapper_detail::JsonField<UserLoginResult>>& mapper_detail::jsonFields<UserLoginResult>();
// The table comes back by const reference. A caller that binds it to a const reference copies no
// vector and cannot alter the table through it; binding it to a plain "auto" variable makes a
// copy.
template const std::vector<mapper_detail::JsonField<LoginResponse>>& mapper_detail::jsonFields<LoginResponse>();

// login_result_info.h
template const std::vector<mapper_detail::JsonField<LoginResultInfo>>& mapper_detail::jsonFields<LoginResultInfo>();
// JsonField of one class and JsonField of another are unrelated types. Two records with the same
// fields therefore still need separate lines, and the table of one cannot be passed where the
// other's is expected.
template const std::vector<mapper_detail::JsonField<LoginInfo>>& mapper_detail::jsonFields<LoginInfo>();

// member_records.h
template const std::vector<mapper_detail::JsonField<SimpleUserModel>>& mapper_detail::jsonFields<SimpleUserModel>();
// Class names are written without a qualifier because the lines stand inside sprout. A record
// moved into a nested namespace would need that namespace added in both places on its line.
template const std::vector<mapper_detail::JsonField<ClassChildMember>>& mapper_detail::jsonFields<ClassChildMember>();
template const std::vector<mapper_detail::JsonField<ChildDetailModel>>& mapper_detail::jsonFields<ChildDetailModel>();
template const std::vector<mapper_detail::JsonField<SchoolTeacherModel>>& mapper_detail::jsonFields<SchoolTeacherModel>();
template const std::vector<mapper_detail::JsonField<SchoolClassModel>>& mapper_detail::jsonFields<SchoolClassModel>();
template const std::vector<mapper_detail::JsonField<SchoolMemberResponse>>& mapper_detail::jsonFields<SchoolMemberResponse>();
template const std::vector<mapper_detail::JsonField<SharedInviteModel>>& mapper_detail::jsonFields<SharedInviteModel>();
template const std::vector<mapper_detail::JsonField<TeacherInviteModel>>& mapper_detail::jsonFields<TeacherInviteModel>();
template const std::vector<mapper_detail::JsonField<ClassMembersResponse>>& mapper_detail::jsonFields<ClassMembersResponse>();
template const std::vector<mapper_detail::JsonField<UserConfig>>& mapper_detail::jsonFields<UserConfig>();
// This unit depends on each header in the include block, so an edit to one record class recompiles
// the tables of them all. That is the cost of keeping the instantiations together.
template const std::vector<mapper_detail::JsonField<ChatMemberResponse>>& mapper_detail::jsonFields<ChatMemberResponse>();
template const std::vector<mapper_detail::JsonField<ChatContactsUserModel>>& mapper_detail::jsonFields<ChatContactsUserModel>();
template const std::vector<mapper_detail::JsonField<ShareContactsModel>>& mapper_detail::jsonFields<ShareContactsModel>();
template const std::vector<mapper_detail::JsonField<ShareContactsResponse>>& mapper_detail::jsonFields<ShareContactsResponse>();

// picture_book_records.h
template const std::vector<mapper_detail::JsonField<PictureBookReply>>& mapper_detail::jsonFields<PictureBookReply>();
template const std::vector<mapper_detail::JsonField<PictureBook>>& mapper_detail::jsonFields<PictureBook>();
template const std::vector<mapper_detail::JsonField<PictureBookImagesDTO>>& mapper_detail::jsonFields<PictureBookImagesDTO>();
template const std::vector<mapper_detail::JsonField<ElectronicPictureBook>>& mapper_detail::jsonFields<ElectronicPictureBook>();
template const std::vector<mapper_detail::JsonField<PictureBookPlayInfo>>& mapper_detail::jsonFields<PictureBookPlayInfo>();
// An alias does not count as a new class. Instantiating through a typedef or using-name of a
// record already listed would be a duplicate of that record's line, not a second table.
template const std::vector<mapper_detail::JsonField<BorrowBookHistory>>& mapper_detail::jsonFields<BorrowBookHistory>();
template const std::vector<mapper_detail::JsonField<PictureBookVip>>& mapper_detail::jsonFields<PictureBookVip>();
template const std::vector<mapper_detail::JsonField<PayVipInfo>>& mapper_detail::jsonFields<PayVipInfo>();
template const std::vector<mapper_detail::JsonField<PictureBookServiceNews>>& mapper_detail::jsonFields<PictureBookServiceNews>();
template const std::vector<mapper_detail::JsonField<PictureBookService>>& mapper_detail::jsonFields<PictureBookService>();

// profile_records.h
template const std::vector<mapper_detail::JsonField<UserHouseChildItem>>& mapper_detail::jsonFields<UserHouseChildItem>();
// Explicit instantiation compiles the function body for the class even if nobody maps it. A record
// with a member that the template cannot handle therefore stops the build here, and the compiler's
// message leads back to that record's line.
template const std::vector<mapper_detail::JsonField<UserHouseProfile>>& mapper_detail::jsonFields<UserHouseProfile>();
template const std::vector<mapper_detail::JsonField<BaseFriendModel>>& mapper_detail::jsonFields<BaseFriendModel>();
template const std::vector<mapper_detail::JsonField<FriendFocusModel>>& mapper_detail::jsonFields<FriendFocusModel>();
template const std::vector<mapper_detail::JsonField<RecommendFriendModel>>& mapper_detail::jsonFields<RecommendFriendModel>();
template const std::vector<mapper_detail::JsonField<UserReply>>& mapper_detail::jsonFields<UserReply>();
template const std::vector<mapper_detail::JsonField<TopicPostSearch>>& mapper_detail::jsonFields<TopicPostSearch>();
template const std::vector<mapper_detail::JsonField<TopicUserSearch>>& mapper_detail::jsonFields<TopicUserSearch>();
template const std::vector<mapper_detail::JsonField<TopicSearch>>& mapper_detail::jsonFields<TopicSearch>();
template const std::vector<mapper_detail::JsonField<ChildRecordMessageList>>& mapper_detail::jsonFields<ChildRecordMessageList>();

// publish_records.h
template const std::vector<mapper_detail::JsonField<WeekTaskRequest>>& mapper_detail::jsonFields<WeekTaskRequest>();
template const std::vector<mapper_detail::JsonField<ClassNoticeRequest>>& mapper_detail::jsonFields<ClassNoticeRequest>();
template const std::vector<mapper_detail::JsonField<TopicPostCreateRequest>>& mapper_detail::jsonFields<TopicPostCreateRequest>();

// reward_records.h
template const std::vector<mapper_detail::JsonField<UserInfo>>& mapper_detail::jsonFields<UserInfo>();
// BonusActivity is described with no base and two strings. UserBonusProfile refers to it through a
// shared_ptr, yet it keeps a line of its own, since a line instantiates explicitly just the class
// it names.
template const std::vector<mapper_detail::JsonField<BonusActivity>>& mapper_detail::jsonFields<BonusActivity>();
// Two of the nine described members, userInfo and bonusActivity, are shared_ptrs to records of
// this same group. Both start out null, unlike the counters, which start at 0.
template const std::vector<mapper_detail::JsonField<UserBonusProfile>>& mapper_detail::jsonFields<UserBonusProfile>();
// The member bonusId travels as "id", through the class's key table. Renaming the member breaks
// the describe list at compile time, but the key table holds its name as a string, so that entry
// has to be changed by hand or the renaming silently stops applying.
template const std::vector<mapper_detail::JsonField<UserBonus>>& mapper_detail::jsonFields<UserBonus>();
// The describe list holds three data members. isRecruiting() is worked out from recruitClassId, so
// it is not a described field: an id of 12 gives true, while 0 and -1 give false.
template const std::vector<mapper_detail::JsonField<RecruitClass>>& mapper_detail::jsonFields<RecruitClass>();

// school_records.h
template const std::vector<mapper_detail::JsonField<SchoolProfile>>& mapper_detail::jsonFields<SchoolProfile>();
// Carries the same schoolId to "id" renaming as SchoolProfile, but in a table of its own. A change
// of the key has to be made in both classes.
template const std::vector<mapper_detail::JsonField<SchoolSearchData>>& mapper_detail::jsonFields<SchoolSearchData>();
// The key table renames classId and leaves schoolId alone. Class 7 of school 3 thus has "id" 7 and
// "schoolId" 3, whereas in SchoolProfile "id" stands for the school.
template const std::vector<mapper_detail::JsonField<ClassProfile>>& mapper_detail::jsonFields<ClassProfile>();
template const std::vector<mapper_detail::JsonField<SchoolRegister>>& mapper_detail::jsonFields<SchoolRegister>();
// Declares no key table of its own, so teacherId and classId are not renamed here, unlike the
// classId of ClassProfile.
template const std::vector<mapper_detail::JsonField<Teacher>>& mapper_detail::jsonFields<Teacher>();
// These are the elements of SchoolCheck::checkArray, which holds them by shared_ptr.
template const std::vector<mapper_detail::JsonField<ClassChecked>>& mapper_detail::jsonFields<ClassChecked>();
// The points are called lumoCurrency here and currency in TeacherCurrency, so code written for one
// record's field name does not fit the other.
template const std::vector<mapper_detail::JsonField<ClassCurrency>>& mapper_detail::jsonFields<ClassCurrency>();
template const std::vector<mapper_detail::JsonField<SchoolCheck>>& mapper_detail::jsonFields<SchoolCheck>();
// Has the same shape as SchoolCheck, but its list is named currencyArray and holds ClassCurrency,
// so the two groupings are not interchangeable.
template const std::vector<mapper_detail::JsonField<SchoolCurrency>>& mapper_detail::jsonFields<SchoolCurrency>();
// loopPictures holds DiscoverLoopPic, which school_records.h gets by including discover_records.h.
// That class already has its line in the discover group; repeating it here would be a duplicate
// instantiation.
template const std::vector<mapper_detail::JsonField<SchoolIndex>>& mapper_detail::jsonFields<SchoolIndex>();
// Shares loopPictures, readingUrl and serviceUrl with SchoolIndex by name alone. The two structs
// are not related, so a field added to one does not appear in the other.
template const std::vector<mapper_detail::JsonField<TeacherIndex>>& mapper_detail::jsonFields<TeacherIndex>();
template const std::vector<mapper_detail::JsonField<TeacherCurrency>>& mapper_detail::jsonFields<TeacherCurrency>();

// simple_class_model.h
template const std::vector<mapper_detail::JsonField<SimpleClassModel>>& mapper_detail::jsonFields<SimpleClassModel>();

// sync_records.h
template const std::vector<mapper_detail::JsonField<CheckDataModel>>& mapper_detail::jsonFields<CheckDataModel>();
// Nothing here runs at program start. A line produces code, and that code executes when some
// caller asks for the table of the class.
template const std::vector<mapper_detail::JsonField<CheckSyncData>>& mapper_detail::jsonFields<CheckSyncData>();
template const std::vector<mapper_detail::JsonField<SchoolActivity>>& mapper_detail::jsonFields<SchoolActivity>();
template const std::vector<mapper_detail::JsonField<AppConfig>>& mapper_detail::jsonFields<AppConfig>();
template const std::vector<mapper_detail::JsonField<AppPush>>& mapper_detail::jsonFields<AppPush>();
// Unqualified lookup tries sprout before the global scope, so an Event declared in sprout hides a
// global type with the same short name.
template const std::vector<mapper_detail::JsonField<Event>>& mapper_detail::jsonFields<Event>();
template const std::vector<mapper_detail::JsonField<WebSocketNotification>>& mapper_detail::jsonFields<WebSocketNotification>();

// system_info.h
template const std::vector<mapper_detail::JsonField<SystemInfo>>& mapper_detail::jsonFields<SystemInfo>();
template const std::vector<mapper_detail::JsonField<VersionInfo>>& mapper_detail::jsonFields<VersionInfo>();

// topic_records.h
template const std::vector<mapper_detail::JsonField<TopicCircleMenu>>& mapper_detail::jsonFields<TopicCircleMenu>();
// DiscoverLoopPicture and the DiscoverLoopPic of the discover group are different classes;
// SchoolIndex and TeacherIndex hold the latter. Mixing up the names would instantiate one of them
// twice and leave the other without a line.
template const std::vector<mapper_detail::JsonField<DiscoverLoopPicture>>& mapper_detail::jsonFields<DiscoverLoopPicture>();
template const std::vector<mapper_detail::JsonField<TopicPostList>>& mapper_detail::jsonFields<TopicPostList>();
template const std::vector<mapper_detail::JsonField<TopicMenuIndex>>& mapper_detail::jsonFields<TopicMenuIndex>();
template const std::vector<mapper_detail::JsonField<TopicPostPicture>>& mapper_detail::jsonFields<TopicPostPicture>();
template const std::vector<mapper_detail::JsonField<TopicPostReplySimpleV40DTO>>& mapper_detail::jsonFields<TopicPostReplySimpleV40DTO>();
template const std::vector<mapper_detail::JsonField<TopicPostReplyV40Response>>& mapper_detail::jsonFields<TopicPostReplyV40Response>();
template const std::vector<mapper_detail::JsonField<TopicPostDetailResponse>>& mapper_detail::jsonFields<TopicPostDetailResponse>();
template const std::vector<mapper_detail::JsonField<TopicGroupPost>>& mapper_detail::jsonFields<TopicGroupPost>();
template const std::vector<mapper_detail::JsonField<TopicGroup>>& mapper_detail::jsonFields<TopicGroup>();
template const std::vector<mapper_detail::JsonField<TopicPost>>& mapper_detail::jsonFields<TopicPost>();
template const std::vector<mapper_detail::JsonField<TopicIndex>>& mapper_detail::jsonFields<TopicIndex>();
// Four classes in this group begin with TopicPostReply. A template argument matches the whole
// type, never a prefix, so each has its own line.
template const std::vector<mapper_detail::JsonField<TopicPostReply>>& mapper_detail::jsonFields<TopicPostReply>();
template const std::vector<mapper_detail::JsonField<TopicPostReplyDeploy>>& mapper_detail::jsonFields<TopicPostReplyDeploy>();
template const std::vector<mapper_detail::JsonField<UserFavourite>>& mapper_detail::jsonFields<UserFavourite>();
template const std::vector<mapper_detail::JsonField<UserMessage>>& mapper_detail::jsonFields<UserMessage>();

// user_profile.h
template const std::vector<mapper_detail::JsonField<UserProfile>>& mapper_detail::jsonFields<UserProfile>();

// user_tables.h
template const std::vector<mapper_detail::JsonField<UserDataSum>>& mapper_detail::jsonFields<UserDataSum>();
template const std::vector<mapper_detail::JsonField<VipPermission>>& mapper_detail::jsonFields<VipPermission>();
// The return type is spelled out on each line, so a change to the return type of jsonFields in
// json_mapper.h, such as another container, would have to be repeated throughout this list.
template const std::vector<mapper_detail::JsonField<MuteNotification>>& mapper_detail::jsonFields<MuteNotification>();
template const std::vector<mapper_detail::JsonField<LaunchAdResponse>>& mapper_detail::jsonFields<LaunchAdResponse>();

// week_summary_records.h
template const std::vector<mapper_detail::JsonField<WeekSummary>>& mapper_detail::jsonFields<WeekSummary>();
template const std::vector<mapper_detail::JsonField<WeekSummaryDesp>>& mapper_detail::jsonFields<WeekSummaryDesp>();
template const std::vector<mapper_detail::JsonField<ChildWeekSummary>>& mapper_detail::jsonFields<ChildWeekSummary>();
template const std::vector<mapper_detail::JsonField<Recipe>>& mapper_detail::jsonFields<Recipe>();
template const std::vector<mapper_detail::JsonField<RecipeProfile>>& mapper_detail::jsonFields<RecipeProfile>();
// A new record header needs two edits in this unit: its include at the top and a line per mapped
// class down here. The include alone instantiates nothing explicitly.
template const std::vector<mapper_detail::JsonField<FamilyMergeProfile>>& mapper_detail::jsonFields<FamilyMergeProfile>();

}
