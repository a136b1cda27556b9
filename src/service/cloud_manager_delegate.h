#pragma once

#include "service/cm_error.h"
#include "service/completions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class AccountInfo;
struct ChatMsg;
struct ChildCheck;
struct ChildDetailModel;
struct ChildRecord;
struct ChildRecordPicture;
struct ChildRecordVisitor;
struct ChildShow;
struct LoginResponse;
struct UserProfile;
struct VersionInfo;

// The events of the service layer. Every event is optional: a receiver
// overrides the ones it needs. Receivers register with
// CloudManager::addDelegate and get each event on the main queue.
class CloudManagerDelegate {
public:
    virtual ~CloudManagerDelegate() = default;

    virtual void didWebSocketStatusUpdate() { }
    // tab: "TAB_CLASS_GROUP", "TAB_DISCOVER" or "TAB_SETTING".
    virtual void didTabBadgeTextUpdate(const std::string& /*badgeText*/, const std::string& /*forTab*/) { }
    virtual void didTabBadgePointUpdate(bool /*show*/, const std::string& /*forTab*/) { }
    virtual void didCheckNewVersion(const std::shared_ptr<VersionInfo>& /*version*/, const CMErrorPtr& /*error*/) { }

    // Sign-in, sign-out and registration.
    virtual void didLoginWithAccountInfo(const std::shared_ptr<AccountInfo>& /*account*/, const CMErrorPtr& /*error*/) { }
    virtual void didLoginWithLoginResponse(const std::shared_ptr<LoginResponse>& /*response*/, const CMErrorPtr& /*error*/) { }
    virtual void didLoginWithPrevAccout(const std::shared_ptr<AccountInfo>& /*account*/, const CMErrorPtr& /*error*/) { }
    virtual void didLogoffWithSuccess() { }
    virtual void didRegisterWithIdentifier(const std::string& /*identifier*/, const std::shared_ptr<UserProfile>& /*userInfo*/,
                                           const std::string& /*password*/, const std::string& /*verificationCode*/,
                                           bool /*success*/, const CMErrorPtr& /*error*/) { }
    virtual void didChangeUserName(const std::string& /*name*/, const CMErrorPtr& /*error*/) { }
    virtual void didUpdateAccountInfo() { }

    // Synchronisation.
    virtual void didStartSyncData() { }
    virtual void didSyncData() { }
    virtual void failForSyncData() { }
    virtual void didSyncVipPermission() { }
    virtual void didSyncSchoolActivity() { }

    // Class group menus, current class and chat.
    virtual void didUpdateClassGroupMenu() { }
    virtual void didUpdateClassGroupMenuNotiCountExceptCurrentClass(int64_t /*count*/) { }
    virtual void didUpdatePeerChatMenu() { }
    virtual void didCurrentClassChanged() { }
    virtual void didUpdateChatToolViewEnable() { }
    virtual void didUpdateClassGroupHeaderByBook() { }
    virtual void didUpdateClassGroupHeaderBookIsOpend() { }
    virtual void didUpdateClassGroupBookBadgeLabel() { }
    virtual void didUpdateClassGroupBookBadgeLabelClose() { }
    virtual void didReceiveNewChatMsg(const RecordList<ChatMsg>& /*messages*/) { }
    virtual void didLoadChatPicture(const RecordList<ChatMsg>& /*messages*/) { }
    virtual void didLoadOldChatMsg(const RecordList<ChatMsg>& /*messages*/) { }
    virtual void didRevokeChatMsg(const std::shared_ptr<ChatMsg>& /*message*/) { }
    virtual void didDeleteChatMsg(const std::shared_ptr<ChatMsg>& /*message*/) { }
    // The stored cards of these users took a new name or picture (the
    // previews that show them have followed already).
    virtual void didUpdateUserCards(const std::vector<int64_t>& /*userIds*/) { }

    // Growth records, shows and families.
    virtual void didReceiveNewChildRecordWithChildId(int64_t /*childId*/) { }
    virtual void didReceiveOldChildRecord(const OptionalRecordList<ChildRecord>& /*records*/) { }
    virtual void didDeleteChildRecordReply(bool /*success*/) { }
    virtual void didPutChildRecord(const std::string& /*result*/) { }
    virtual void updateMessageTip(const std::string& /*tip*/) { }
    virtual void didRemoveChildRecord(int64_t /*recordId*/) { }
    virtual void didGetVisitorList(const OptionalRecordList<ChildRecordVisitor>& /*visitors*/) { }
    virtual void didGetChildShowMsgList(const RecordList<ChildShow>& /*shows*/) { }
    virtual void didGetChildShowFromRecordId(const std::shared_ptr<ChildShow>& /*show*/, const CMErrorPtr& /*error*/) { }
    virtual void didCreateFamily(const std::string& /*result*/, const CMErrorPtr& /*error*/) { }
    virtual void didJoinFamily(bool /*success*/, const CMErrorPtr& /*error*/) { }
    virtual void didPublishChildRecord(bool /*success*/, const CMErrorPtr& /*error*/) { }
    virtual void didJoinClass(bool /*success*/) { }
    virtual void didRevokeJoinClass(bool /*success*/) { }
    virtual void didInviteFamily(const std::string& /*result*/) { }
    virtual void didSyncFamily() { }
    virtual void didRejected() { }
    virtual void didSubmitVisit(bool /*success*/) { }
    virtual void didgetFamilyRecord(const RecordList<ChildRecordPicture>& /*pictures*/) { }

    // Currency and attendance.
    virtual void didReceiveCurrencyNotification(const std::string& /*text*/) { }
    virtual void didChangeUserCurrency(const std::string& /*currency*/, const std::string& /*forKeyName*/) { }
    virtual void didGetAttendanceState(const OptionalRecordList<ChildCheck>& /*states*/) { }
    virtual void didGetAttendanceStateAttendanceType(const OptionalRecordList<ChildCheck>& /*states*/,
                                                     int64_t /*attendanceType*/) { }

    virtual void didChangeRecordStatus(const std::string& /*status*/, int64_t /*recordId*/) { }
    virtual void didPublishSchoolNotice(bool /*success*/) { }
    virtual void failSetMuteNotification() { }
    virtual void didSyncDiscoverData() { }
    virtual void didUpdateUserData() { }
    virtual void didUpdateChildData(const std::shared_ptr<ChildDetailModel>& /*child*/) { }
    virtual void didSyncFeedBack() { }
};

}
