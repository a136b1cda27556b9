#pragma once

// The service facade: one object for the process, through which screens
// reach the back end and the signed-in account. Its requests live in one
// source file per area (cloud_manager_<area>.cpp); this header holds what
// they share: the account cache, the session key, the current class, the
// multicast delegate, the error mapping and the request pattern. Each
// area's operations are declared by a base class in its own header.

#include "service/cloud_manager_addresses.h"
#include "service/cloud_manager_book.h"
#include "service/cloud_manager_child_record.h"
#include "service/cloud_manager_class_change.h"
#include "service/cloud_manager_class_group.h"
#include "service/cloud_manager_delegate.h"
#include "service/cloud_manager_discover.h"
#include "service/cloud_manager_focus.h"
#include "service/cloud_manager_inbox.h"
#include "service/cloud_manager_kindergarten.h"
#include "service/cloud_manager_login.h"
#include "service/cloud_manager_members.h"
#include "service/cloud_manager_moments.h"
#include "service/cloud_manager_parent_invites.h"
#include "service/cloud_manager_post_info.h"
#include "service/cloud_manager_register.h"
#include "service/cloud_manager_rewards.h"
#include "service/cloud_manager_school.h"
#include "service/cloud_manager_school_archives.h"
#include "service/cloud_manager_service_chat.h"
#include "service/cloud_manager_shows.h"
#include "service/cloud_manager_sync.h"
#include "service/cloud_manager_teacher_home.h"
#include "service/cloud_manager_teacher_publish.h"
#include "service/cloud_manager_topics.h"
#include "service/cloud_manager_version.h"
#include "service/cloud_manager_week_task.h"
#include "service/cm_error.h"
#include "service/cm_error_presentation.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/multicast_delegate.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace sprout {

class AccountInfo;
class HttpResult;

// The device's last known position.
struct Location {
    double latitude { 0 };
    double longitude { 0 };
};

// How an asynchronous twin hands its result to the completion on the main
// queue: posted without waiting, or run while the background task waits
// until the completion has returned.
enum class HandBack { Post, Wait };

class CloudManager : public CloudManagerAddresses,
                     public CloudManagerLogin,
                     public CloudManagerRegister,
                     public CloudManagerSchool,
                     public CloudManagerSync,
                     public CloudManagerVersion,
                     public CloudManagerServiceChat,
                     public CloudManagerBook,
                     public CloudManagerClassGroup,
                     public CloudManagerPostInfo,
                     public CloudManagerMembers,
                     public CloudManagerTeacherHome,
                     public CloudManagerParentInvites,
                     public CloudManagerSchoolArchives,
                     public CloudManagerRewards,
                     public CloudManagerClassChange,
                     public CloudManagerInbox,
                     public CloudManagerDiscover,
                     public CloudManagerFocus,
                     public CloudManagerClassMoments,
                     public CloudManagerWeekTask,
                     public CloudManagerTeacherPublish,
                     public CloudManagerChildRecord,
                     public CloudManagerShows,
                     public CloudManagerKindergarten,
                     public CloudManagerTopics {
public:
    // Created on first use; lives for the whole process. Any thread.
    static CloudManager& sharedInstance();

    CloudManager(const CloudManager&) = delete;
    CloudManager& operator=(const CloudManager&) = delete;

    // --- Events -----------------------------------------------------------

    // Registers a receiver (held weakly) for every event, delivered on the
    // main queue. Any thread.
    void addDelegate(const std::shared_ptr<CloudManagerDelegate>& receiver);
    void removeDelegate(const CloudManagerDelegate* receiver);
    // The multicast delegate itself, for sending an event to every receiver:
    // getDelegate().invoke(&CloudManagerDelegate::didSyncData).
    platform::MulticastDelegate<CloudManagerDelegate>& getDelegate();

    // --- The signed-in account ---------------------------------------------

    // Loads the stored account; when it is signed in and no account is held
    // yet, holds it (with its user profile). Returns the held account: null
    // when none has been held since start or since it was dropped. A held
    // account is not replaced by later loads. Any thread.
    std::shared_ptr<AccountInfo> currentAccount();
    // The held account without loading anything; null when none is held.
    std::shared_ptr<AccountInfo> cachedAccount() const;
    // Holds the account (sign-in) or, with null, drops it (sign-out). An
    // account without user profile gets the stored one first.
    void setCurrentAccount(std::shared_ptr<AccountInfo> account);
    // The held account's session key when it is signed in; else "".
    std::string getSessionKey() const;

    // The current class: the stored item KEY_CURRENT_CLASS_ID, 0 when none.
    int64_t getCurrentClassId() const;
    // Stores the class as current and tells every receiver
    // (didCurrentClassChanged).
    void changeCurrentClass(int64_t classId);

    Location location() const;
    void setLocation(Location location);

    // Guards and state of sign-in and sign-out; false at start.
    bool isAsyncLoggingIn() const { return m_isAsyncLoggingIn.load(); }
    void setIsAsyncLoggingIn(bool value) { m_isAsyncLoggingIn.store(value); }
    bool isAsyncLoggingOff() const { return m_isAsyncLoggingOff.load(); }
    void setIsAsyncLoggingOff(bool value) { m_isAsyncLoggingOff.store(value); }
    // Test and set in one step: true when the flag was clear and is now set.
    bool tryBeginAsyncLoggingIn() { return !m_isAsyncLoggingIn.exchange(true); }
    bool tryBeginAsyncLoggingOff() { return !m_isAsyncLoggingOff.exchange(true); }
    bool isLogined() const { return m_isLogined.load(); }
    void setIsLogined(bool value) { m_isLogined.store(value); }

    // The facade's own recursive lock, for the operations that must not
    // interleave (menus and tip counts, the chat fetch, storing the
    // configuration).
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lockFacade();

    // --- Errors -----------------------------------------------------------

    // Shows the outcome of a failed request: 401 signs the user out, no reply
    // shows the network message, known service codes and codes from 7000 on
    // show a confirm panel, the rest is silent. Called by HttpUtil on the
    // request's thread for every reply outside 200-299; returns at once, its
    // user-interface work posted to the main queue.
    static void handleCMError(const CMError& error);
    // Installs the hooks behind handleCMError; returns the previous ones.
    static CMErrorHooks setErrorHooks(CMErrorHooks hooks);
    // The hooks at start: the network message as a one-line HUD over the key
    // window; sign-out and the confirm panel only logged until the layers
    // that own them install theirs.
    static CMErrorHooks defaultErrorHooks();

    // --- The request pattern ------------------------------------------------

    // Whether a reply succeeded (status 200-299). Sets *error, when given, to
    // null on success and otherwise to the reply's error with the chosen
    // text. The user has already been told by the error mapping.
    static bool requestSucceeded(int32_t status, const HttpResult& reply, CMErrorPtr* error,
                                 CMErrorText text = CMErrorText::MoreInfo);

    // The asynchronous twin of a request: runs `work` on the global queue,
    // then hands what it returns (a value, or a tuple spread over the
    // completion's parameters) to the completion on the main queue as
    // handBack says. An empty completion is not called; the work runs anyway.
    template <typename Work, typename... Args>
    static void runAsync(HandBack handBack, Work work, std::function<void(Args...)> completion);

protected:
    std::string addressSessionKey() const override;

private:
    CloudManager();
    ~CloudManager() override = default;

    static void handBack(HandBack how, platform::Task task);

    platform::MulticastDelegate<CloudManagerDelegate> m_delegates;
    std::recursive_mutex m_facadeMutex;
    std::atomic<bool> m_isAsyncLoggingIn { false };
    std::atomic<bool> m_isAsyncLoggingOff { false };
    std::atomic<bool> m_isLogined { false };

    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::shared_ptr<AccountInfo> m_currentAccount;
    Location m_location;
};

template <typename Work, typename... Args>
void CloudManager::runAsync(HandBack how, Work work, std::function<void(Args...)> completion)
{
    platform::dispatchAsyncGlobal([how, work = std::move(work), completion = std::move(completion)]() mutable {
        using Result = std::invoke_result_t<Work&>;
        if constexpr (std::is_void_v<Result>) {
            work();
            if (completion)
                handBack(how, [completion] { completion(); });
        } else {
            auto result = std::make_shared<Result>(work());
            if (!completion)
                return;
            handBack(how, [completion, result] {
                if constexpr (sizeof...(Args) == 1)
                    completion(*result);
                else
                    std::apply(completion, *result);
            });
        }
    });
}

}
