#include "demo/areas/verification_codes.h"

#include "demo/demo_support.h"

namespace sprout {

bool demoTakeVerificationCode(sqlite3* db, const std::string& phone, const std::string& action, const std::string& code)
{
    DemoStatement sent(db, "select 1 from verification_requests where phone = ? and action = ? and code = ? and requestTime >= ?",
        { phone, action, code, demoNowMs() - kDemoVerificationCodeLifetimeMs });
    if (!sent.step())
        return false;
    return DemoStatement(db, "delete from verification_requests where phone = ? and action = ?", { phone, action }).run();
}

}
