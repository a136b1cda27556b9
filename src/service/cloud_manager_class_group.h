#pragma once

// The class-group side of the service facade: the class-group menu with its
// tip counts and the tab badge, the chat fetch and the stored history,
// sending, revoking and deleting messages, the chat mute settings, and the
// week summaries and course tables.
// CloudManager inherits these; call them on CloudManager::sharedInstance().
//
// Menu rows live in the user database; a row is addressed by (menu number,
// class id), and the rows of menus 8 and 11 (and a school-wide row of 5) are
// stored under class 0 and shown with every class. Tip counts are capped at
// 99. News sent at or before the user database was created
// (KEY_DB_CREATE_TIMESTAMP) changes previews and times but raises no count.
//
// The operations that touch menu counts, and the whole chat fetch, run under
// the facade lock (CloudManager::lockFacade), which is recursive.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/completions.h"

#include "platform/foundation/dispatch.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout {

class CloudManager;
class HttpResult;
struct ChatMsgAalysis;
struct ChildWeekSummary;
struct ClassCourseContent;
struct ClassCourseDetail;
struct ClassCourseRequest;
struct ClassGroupMenu;
struct ClassMomentProfile;
struct MuteNotification;
struct PeerChatMenu;
struct SimpleUserModel;
struct UserProfile;
struct WeekSummary;

// A point in time (as in the date helper).
using Date = std::chrono::system_clock::time_point;

inline constexpr int64_t kMaxTipCount = 99;

class CloudManagerClassGroup : public ServiceCompletions {
public:
    CloudManagerClassGroup(const CloudManagerClassGroup&) = delete;
    CloudManagerClassGroup& operator=(const CloudManagerClassGroup&) = delete;

    // --- Menus, tip counts and the tab badge (no requests) -----------------

    // Creates the class's missing rows and returns them in display order
    // (12, 10, 1, 2, 9, 3, 4, 5, 6, 8); nullopt for class 0. Recomputes the
    // tab badge.
    OptionalRecordList<ClassGroupMenu> createClassGroupMenu(int64_t classId);
    // The class's rows whose feature is open for the current class's school,
    // with the shared rows; menu 8 is always kept. Newest first.
    RecordList<ClassGroupMenu> loadClassGroupMenu(int64_t classId);
    // loadClassGroupMenu of the current class, read after every read and
    // badge asked before it, handed to the completion on the main queue.
    // Completions come in the order they were asked, so the last one shows
    // the rows as they stood after the last change announced before it.
    void asyncLoadCurrentClassGroupMenu(std::function<void(RecordList<ClassGroupMenu>)> completion);
    // The one row of (menu, class), created and saved when missing; later
    // duplicates are deleted. Takes the facade lock.
    std::shared_ptr<ClassGroupMenu> _loadClassGroupMenu(int64_t menuId, int64_t forClass);
    // A new unsaved row with the menu's title (none for 11 and unknown ids).
    static std::shared_ptr<ClassGroupMenu> generateMenu(int64_t menuId);
    // The sum of the counts of the class's open rows; with exceptCommonMenu
    // false the shared rows are added.
    int64_t loadClassGroupMenuNotiCount(int64_t classId, bool exceptCommonMenu);
    // Recomputes the tab badge on the menu queue, stores it and sends
    // didTabBadgeTextUpdate and
    // didUpdateClassGroupMenuNotiCountExceptCurrentClass. Badges are
    // computed one at a time in the order asked, so the last one sent counts
    // every change made before it was asked.
    void loadClassGroupTabBadge();
    void _updateClassGroupTabBadge();
    // Zeroes every count of every class of the account and the picture-book
    // count. No event.
    void cleanClassGroupMenu();
    // Zeroes one entry's count (class 0 for menus 8 and 11, else the current
    // class); with clearContent its preview is emptied too.
    // Event didUpdateClassGroupMenu.
    void resetClassGroupMenuTipCount(int64_t menuId);
    void resetClassGroupMenuTipCountClearContent(int64_t menuId, bool clearContent);
    // An entry whose conversation was read: menu 8 keeps the sum of the
    // private chats still unread, others go to 0; menus 1, 8 and 11 take the
    // preview and time of lastMsg (without one, an empty preview).
    // Event didUpdateClassGroupMenu.
    void resetClassGroupMenuTipCountLastMsg(int64_t menuId, const std::shared_ptr<ChatMsg>& lastMsg);
    // Raises (increase) or sets the count of (menu, class) when sendTime is
    // after the database's creation; always sets preview and time. The sum
    // is stored uncapped. No event.
    void increaseClassGroupMenuTipCount(int64_t menuId, int64_t classId, std::string_view content, int64_t sendTime,
                                        int64_t notifCount);
    void updateClassGroupMenuTipCount(int64_t menuId, int64_t classId, std::string_view content, int64_t sendTime,
                                      int64_t notifCount, bool increase);
    // Picture-book entry.
    void resetClassGroupHeaderBookBadge();
    void clearClassGroupBookMenuTipCount(int64_t menuId);
    // Adds the new picture-book messages to the current class's entry and
    // shows the newest one's text in every class's.
    void resetClassGroupBookMenuTipCount(int64_t menuId, std::string_view andContent, int64_t newMessages);
    // Private conversations.
    std::shared_ptr<PeerChatMenu> _loadPeerChatMenu(int64_t chatId);
    RecordList<PeerChatMenu> loadPeerChatMenu();
    void resetPeerChatMenuTipCount(int64_t chatId, const std::shared_ptr<ChatMsg>& lastMsg);
    // The one-line preview of a message: "我: text", "name: [照片]", "[语音]"...;
    // of a withdrawn one, "name撤回了一条消息" ("你撤回了一条消息" for one's own).
    std::string _getMenuContent(const ChatMsg& message);

    // --- Chat fetch and history ---------------------------------------------

    // Fetches every message changed since the last fetch, under the facade
    // lock for the whole run; stores messages, cards and positions, raises
    // tip counts. The fetched records oldest first; nullopt on any failure.
    // Background threads only.
    OptionalRecordList<ChatMsgAalysis> requestGetChatMsg();
    // What the fetch does with a successful reply: stores the messages,
    // sync time and cards, raises counts and writes previews. Takes the
    // facade lock.
    OptionalRecordList<ChatMsgAalysis> storeChatMsgReply(const HttpResult& reply);
    // The fetch on the global queue; didReceiveNewChatMsg when it got any.
    void asyncRequestGetChatMsg();
    // Stores each user's newest card among the messages' unless an equally
    // new or newer one is stored: one lookup and one save for the batch.
    void saveMsgReceiverAndSender(const RecordList<ChatMsgAalysis>& messages);
    // The same for the cards any other reply brings (group and class
    // members, contacts, staff). Where a stored name or picture changed, the
    // menu previews of those people's messages follow, and the delegates
    // hear didUpdateUserCards.
    void saveUserCards(const std::vector<const SimpleUserModel*>& cards);
    // Rewrites the chat menus' and private chats' previews of messages sent
    // by these users, under the facade lock.
    void refreshPreviewsOfSenders(const std::set<int64_t>& senders);
    // The class-chat menu of each class, as _loadClassGroupMenu gives it, in
    // one query: a class without one gets a new unsaved menu.
    std::map<int64_t, std::shared_ptr<ClassGroupMenu>> loadClassChatMenus(const std::vector<int64_t>& classIds);
    // Stores the card unless an equally new or newer one is stored.
    void saveSimpleUserModelFromMsg(const SimpleUserModel& card);
    // The newest 10 stored messages of a conversation, oldest first.
    RecordList<ChatMsg> loadChatMsg(int64_t receiverType, int64_t receiverId);
    // The 10 stored messages before that message id, newest first.
    RecordList<ChatMsg> loadOldChatMsg(int64_t receiverType, int64_t receiverId, int64_t before);
    // The same on the global queue; didLoadOldChatMsg, also when empty.
    void asyncLoadOldChatMsg(int64_t receiverType, int64_t receiverId, int64_t before);
    // Stored user profiles by user id; nullopt when the user database has no
    // such table.
    OptionalRecordList<UserProfile> loadAllUserProfile();
    OptionalRecordList<UserProfile> loadAllUserProfileWithoutMe(int64_t userId);

    // --- Sending, revoking, deleting ----------------------------------------

    // Each returns the message as the server stored it (also saved), or null
    // on any failure (nothing stored). Background threads only.
    std::shared_ptr<ChatMsg> sendChatMsg(std::string_view text, int64_t receiverType, int64_t receiverId,
                                         int64_t andTextType);
    std::shared_ptr<ChatMsg> sendChatData(std::string_view data, int64_t type, int64_t duration, int64_t receiverType,
                                          int64_t receiverId);
    // parts: (part name, bytes) in the order sent.
    std::shared_ptr<ChatMsg> sendChatMultipartData(const std::vector<std::pair<std::string, std::string>>& parts, int64_t type, int64_t duration,
                                                   int64_t receiverType, int64_t receiverId);
    // Texts and share cards go as text, the other kinds as bytes.
    std::shared_ptr<ChatMsg> sendChatMessage(const ChatMsg& message, std::string_view data);
    using SendCompletion = std::function<void(std::shared_ptr<ChatMsg>)>;
    // The completion runs on the main queue while the background task waits.
    void asyncSendChatMessage(std::shared_ptr<ChatMsg> message, std::string data, SendCompletion completion);
    void asyncSendChatVideoMessage(std::shared_ptr<ChatMsg> message, std::string video, std::string thumb,
                                   SendCompletion completion);
    // On success the message (flag set on the main queue) is stored and
    // didRevokeChatMsg / didDeleteChatMsg sent; on failure nothing changes.
    void asyncRevokeChatMsg(std::shared_ptr<ChatMsg> message);
    void asyncDeleteChatMsg(std::shared_ptr<ChatMsg> message);

    // --- Mute settings --------------------------------------------------------

    // Fetches the settings changed since the stored time and replaces the
    // stored ones; nullopt on failure (with *error set) or an empty reply.
    OptionalRecordList<MuteNotification> requestGetMuteNotificationsWithError(CMErrorPtr* error);
    // The completion is posted to the main queue.
    void asyncRequestGetMuteNotifications(ListCompletion<MuteNotification> completion);
    // Sends {"keyword", "value"}; true when the service answered "ok", then
    // the stored settings whose keyword contains it are replaced by this one.
    [[nodiscard]] bool modifyMuteNotificationsSetting(const nlohmann::json& setting);
    // failSetMuteNotification when the change failed.
    void asyncModifyMuteNotificationsSetting(nlohmann::json setting);

    // --- Week summaries (requests; nothing stored) ----------------------------

    // Weeks are named by a date, sent as whole milliseconds.
    // The week's summaries of the current class (isClass) or of one child,
    // carried as class moments; nullopt on failure.
    OptionalRecordList<WeekSummary> requestGetSummaryWithWeekTime(Date weekTime, bool isClass, int64_t childId,
                                                                  CMErrorPtr* error = nullptr);
    // Posted to the main queue.
    void asyncRequestGetSummaryWithWeekTime(Date weekTime, bool isClass, int64_t childId, ListCompletion<WeekSummary> completion);
    // A child's summaries from minWeekTime (0 for the first page, then the
    // weekTime of the last one shown). Errors carry no text.
    OptionalRecordList<WeekSummary> requestGetSummaryListWithChildId(int64_t minWeekTime, int64_t childId, CMErrorPtr* error);
    // The twins below run their completion on the main queue while the
    // background task waits.
    void asyncRequestGetSummaryListWithChildId(int64_t minWeekTime, int64_t childId, ListCompletion<WeekSummary> completion);
    // The current class's children with their summary status for the week.
    OptionalRecordList<ChildWeekSummary> requestGetChildSummaryStatusByClassId(Date weekTime, CMErrorPtr* error);
    void asyncRequestGetChildSummaryStatusByClassId(Date weekTime, ListCompletion<ChildWeekSummary> completion);
    std::shared_ptr<WeekSummary> requestGetChildSummaryDetailByChildId(Date weekTime, int64_t childId, CMErrorPtr* error);
    using SummaryDetailCompletion = std::function<void(std::shared_ptr<WeekSummary>, CMErrorPtr)>;
    void asyncRequestGetChildSummaryDetailByChildId(Date weekTime, int64_t childId, SummaryDetailCompletion completion);

    // --- Course tables (requests; nothing stored) -----------------------------

    // These report failure only by a null or false result: *error is set to
    // null on success and left as it was otherwise. Their twins post
    // (result, null) to the main queue.
    [[nodiscard]] bool saveClassCourseReq(const ClassCourseRequest& request, CMErrorPtr* error);
    std::shared_ptr<ClassCourseDetail> copyClassCourseWithClassId(int64_t classId, CMErrorPtr* error);
    std::shared_ptr<ClassCourseDetail> requestGetClassCourseWithClassId(int64_t classId, Date weekTime, CMErrorPtr* error);
    OptionalRecordList<ClassCourseContent> getClassCourseContentsWithClassId(int64_t classId, CMErrorPtr* error);
    std::shared_ptr<ClassCourseContent> createClassCourseContentWithClassId(int64_t classId, std::string_view content,
                                                                            CMErrorPtr* error);
    [[nodiscard]] bool deleteClassCourseContentWithContentId(int64_t contentId, CMErrorPtr* error);
    // The week's course table of the current class, as a class moment.
    std::shared_ptr<ClassMomentProfile> requestGetClassCourseWithWeekTime(Date weekTime);

    using CourseDetailCompletion = std::function<void(std::shared_ptr<ClassCourseDetail>, CMErrorPtr)>;
    using CourseContentCompletion = std::function<void(std::shared_ptr<ClassCourseContent>, CMErrorPtr)>;
    using CourseMomentCompletion = std::function<void(std::shared_ptr<ClassMomentProfile>)>;
    void asyncSaveClassCourseReq(ClassCourseRequest request, FlagCompletion completion);
    void asyncCopyClassCourseWithClassId(int64_t classId, CourseDetailCompletion completion);
    void asyncRequestGetClassCourseWithClassId(int64_t classId, Date weekTime, CourseDetailCompletion completion);
    void asyncGetClassCourseContentsWithClassId(int64_t classId, ListCompletion<ClassCourseContent> completion);
    void asyncCreateClassCourseContentWithClassId(int64_t classId, std::string content, CourseContentCompletion completion);
    void asyncDeleteClassCourseContentWithContentId(int64_t contentId, FlagCompletion completion);
    void asyncRequestGetClassCourseWithWeekTime(Date weekTime, CourseMomentCompletion completion);

protected:
    CloudManagerClassGroup() = default;
    ~CloudManagerClassGroup() = default;

private:
    CloudManager& self();
    int64_t signedInUserId();
    std::shared_ptr<ChatMsg> storeSentMessage(const HttpResult& reply, int32_t status);

    // The menu's reads for screens and the badge: replies that change the
    // rows side by side on several threads each announce their change, and
    // reads answered out of order would leave an older count shown last.
    SerialQueue m_menuQueue { "classGroup.menu" };
};

}
