#include "demo/areas/verification_codes.h"

#include "demo/demo_passwords.h"

#include <algorithm>

namespace sprout {

namespace {

// Whom a wait refuses is told it: a code from 7000 on is shown with the
// text the demo sends.
constexpr int64_t kDemoSignInWaitCode = 7429;

ScriptedReply demoTooSoon()
{
    return ScriptedReply::error(400, 2035, "申请验证码太频繁，请稍后再申请");
}

std::string demoWaitText(int64_t ms)
{
    const int64_t seconds = (ms + 999) / 1000;
    if (seconds < 60)
        return std::to_string(seconds) + "秒";
    return std::to_string((seconds + 59) / 60) + "分钟";
}

// The refusal of a sign-in to the account while it waits after wrong
// passwords (the time left in the text); nullopt when it may sign in.
std::optional<ScriptedReply> demoSignInWaitRefusal(sqlite3* db, int64_t userId)
{
    DemoStatement waiting(db, "select waitUntil from signin_failures where userId = ?", { userId });
    const int64_t now = demoNowMs();
    if (!waiting.step() || waiting.integer(0) <= now)
        return std::nullopt;
    return ScriptedReply::error(400, kDemoSignInWaitCode,
        "密码错误次数过多，请" + demoWaitText(waiting.integer(0) - now) + "后再试");
}

// Counts a wrong password for the account, starting or lengthening its
// wait; a right one ends the count.
void demoNoteSignIn(sqlite3* db, int64_t userId, bool passwordRight)
{
    if (passwordRight) {
        DemoStatement(db, "delete from signin_failures where userId = ?", { userId }).run();
        return;
    }
    DemoStatement counted(db, "select failures from signin_failures where userId = ?", { userId });
    const int64_t failures = (counted.step() ? counted.integer(0) : 0) + 1;
    int64_t wait = 0;
    if (failures >= kDemoSignInFreeFailures) {
        // Doubling, stopped at the longest before it could overflow.
        wait = kDemoSignInFirstWaitMs;
        for (int64_t step = kDemoSignInFreeFailures; step < failures && wait < kDemoSignInLongestWaitMs; ++step)
            wait *= 2;
        wait = std::min(wait, kDemoSignInLongestWaitMs);
    }
    DemoStatement(db, "insert or replace into signin_failures (userId, failures, waitUntil) values (?, ?, ?)",
        { userId, failures, wait > 0 ? demoNowMs() + wait : int64_t { 0 } })
        .run();
}

}

std::optional<ScriptedReply> demoSendVerificationCode(sqlite3* db, const std::string& phone, const std::string& action,
    const std::string& code)
{
    const int64_t now = demoNowMs();
    DemoStatement(db, "delete from verification_requests where requestTime < ?", { now - kDemoVerificationCodeLifetimeMs }).run();
    DemoStatement recent(db, "select 1 from verification_requests where phone = ? and action = ? and requestTime > ?",
        { phone, action, now - kDemoVerificationCodeSpacingMs });
    if (recent.step())
        return demoTooSoon();
    // However many numbers ask, what waits stays bounded; a number that
    // already has a code replaces it.
    DemoStatement waiting(db, "select count(*) from verification_requests");
    DemoStatement mine(db, "select 1 from verification_requests where phone = ? and action = ?", { phone, action });
    if (waiting.step() && waiting.integer(0) >= kDemoVerificationCodesWaiting && !mine.step())
        return demoTooSoon();
    if (!DemoStatement(db, "insert or replace into verification_requests (phone, action, code, requestTime, tries) values (?, ?, ?, ?, 0)",
            { phone, action, code, now }).run())
        return ScriptedReply::error(500, 500, "验证码未能发送");
    return std::nullopt;
}

bool demoTakeVerificationCode(sqlite3* db, const std::string& phone, const std::string& action, const std::string& code)
{
    DemoStatement sent(db, "select code, tries from verification_requests where phone = ? and action = ? and requestTime >= ?",
        { phone, action, demoNowMs() - kDemoVerificationCodeLifetimeMs });
    if (!sent.step() || sent.integer(1) >= kDemoVerificationCodeTries)
        return false;
    if (code.empty() || sent.text(0) != code) {
        DemoStatement(db, "update verification_requests set tries = tries + 1 where phone = ? and action = ?", { phone, action }).run();
        return false;
    }
    return DemoStatement(db, "delete from verification_requests where phone = ? and action = ?", { phone, action }).run();
}

std::optional<ScriptedReply> demoTryPassword(sqlite3* db, int64_t userId, std::string_view password, const ScriptedReply& wrong)
{
    // The wait is looked at first: a try while it lasts costs no hashing.
    if (auto waiting = demoSignInWaitRefusal(db, userId))
        return waiting;
    std::string stored;
    if (DemoStatement row(db, "select passwordHash from users where id = ?", { userId }); row.step())
        stored = row.text(0);
    const DemoPasswordMatch match = demoPasswordMatches(stored, password);
    demoNoteSignIn(db, userId, match != DemoPasswordMatch::Wrong);
    if (match == DemoPasswordMatch::Wrong)
        return wrong;
    // A password kept by an earlier version, unsalted, is kept salted from
    // its first use on; should the rewrite fail, the old form still serves.
    if (match == DemoPasswordMatch::RightInOldForm)
        DemoStatement(db, "update users set passwordHash = ? where id = ?", { demoPasswordHash(password), userId }).run();
    return std::nullopt;
}

int64_t demoTryPasswordAhead(sqlite3* db, const std::string& account, const std::string& password,
    std::optional<DemoPasswordTriedAhead>& tried)
{
    int64_t userId = 0;
    std::string stored;
    {
        DemoStatement user(db, "select id, passwordHash from users where account = ?", { account });
        if (!user.step())
            return 0;
        userId = user.integer(0);
        stored = user.text(1);
    }
    // The hash is taken with no statement open, so no read of this
    // connection holds the log's fold back while it runs.
    if (!demoSignInWaitRefusal(db, userId))
        tried.emplace(stored, password);
    return userId;
}

bool demoEndPasswordWait(sqlite3* db, const std::string& account)
{
    return DemoStatement(db, "delete from signin_failures where userId in (select id from users where account = ?)", { account }).run();
}

}
