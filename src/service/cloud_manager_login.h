#pragma once

// Sign-in, session, sign-out and push registration of CloudManager.

#include "service/cm_error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

class AccountInfo;
class CloudManager;
struct LoginResponse;

class CloudManagerLogin {
public:
    virtual ~CloudManagerLogin() = default;

    // Password sign-in (PUT, no session key). On success the account is
    // held, stored as the signed-in record and the after-login steps ran;
    // on failure nothing is stored and *error (when given) says why, with
    // the reply's moreInfo. The password is sent, never stored or logged.
    std::shared_ptr<LoginResponse> userLoginWithAccountName(const std::string& accountName, const std::string& password,
                                                            const std::string& deviceSn, int64_t andLoginType, CMErrorPtr* error);
    // The same on the global queue, then didLoginWithLoginResponse. Dropped
    // without any event while another asynchronous sign-in runs.
    void asyncUserLoginWithAccountName(const std::string& accountName, const std::string& password, const std::string& deviceSn,
                                       int64_t andLoginType);
    // Sign-in by a session key handed over from elsewhere: fetches the whole
    // relation data with it. Errors carry no text.
    std::shared_ptr<LoginResponse> userLoginWithSessionKey(const std::string& sessionKey, CMErrorPtr* error);
    void asyncUserLoginWithSessionKey(const std::string& sessionKey);
    // Holds an account that came from the store and runs the after-login
    // steps; sends nothing and stores nothing. Always true.
    [[nodiscard]] bool loginWithPrevAccount(const std::shared_ptr<AccountInfo>& account, CMErrorPtr* error);
    // Makes the account's first class current when none is, then signs in
    // with it on the global queue; didLoginWithPrevAccout(account, null).
    void asyncLoginWithPrevAccount(const std::shared_ptr<AccountInfo>& account);

    // Ends the session on the calling thread (blocks for the sign-out
    // request, whose outcome is ignored). Nothing but true while not signed
    // in.
    bool logoff();
    // Empties the list sync times at once, then logoff on the global queue
    // and didLogoffWithSuccess. Dropped while another one runs.
    void asyncLogoff();

    // Stores the held account as the signed-in record and holds the stored
    // form instead.
    void _updatePersist();
    // isLogined, the online routine, the crash reporter's user.
    void _operationsAfterLogin();

    // The online routine: sync for a signed-in account, the version check,
    // and once the push client reported its id the alias binding (posted to
    // the main queue; at most once per signed-in period, a guest's
    // installation identifier at every run).
    void bindGeTuiAlias();
    // Sets the push tags of the held account with the push client when they
    // differ from the stored ones. Any thread.
    void reloadGeTuiUserTags();
    // Unbinds and forgets the bound alias (posted to the main queue).
    void unBindGeTuiAlias();
    // Remembers the push client's id; nullopt is ignored.
    void setGeTuiClientIdReady(const std::optional<std::string>& clientId);
    std::optional<std::string> getGeTuiClientId() const;
    // Forgets the client id and the bound alias, as a new process starts
    // without them: for tests, which run many to a process.
    static void resetPushStateForTesting();

    // The alias the back end targets pushes by: the first 40 characters of
    // the session key, every "-" replaced by "_".
    static std::string pushAliasForSessionKey(std::string_view sessionKey);
    // "SCHOOL_USER_<id>" for a teacher's school or each school of a parent's
    // children, in order; none for other users.
    static std::vector<std::string> pushTagsForAccount(const AccountInfo& account);

private:
    CloudManager& self();
    template <typename Sync>
    void runAsyncLogin(Sync sync);
};

}
