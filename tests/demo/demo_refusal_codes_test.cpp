// Every refusal the demo sends reaches the person as the real back end's
// would: in the demo's words, or the fixed text of a code the application
// names. The demo's sources are read, so every refusal added later is
// checked too.
#include "service/cm_error.h"
#include "service/cm_error_presentation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace sprout {
namespace {

using Action = CMErrorPresentation::Action;

struct DemoRefusal {
    std::string where;
    int64_t httpStatus;
    int64_t code;
};

std::filesystem::path demoSources()
{
    // This file sits in tests/demo/ of the source tree.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "src" / "demo";
}

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The (status, code) of every ScriptedReply::error(...) in the file. A code
// given by name is a constant of the file or a parameter of a helper whose
// callers pass the numbers.
std::vector<DemoRefusal> refusalsIn(const std::filesystem::path& path)
{
    const std::string text = fileText(path);
    std::vector<DemoRefusal> found;
    static const std::regex kCall(R"(ScriptedReply::error\(\s*(\d+)\s*,\s*([A-Za-z_0-9]+)\s*,[^\n]*)");
    for (std::sregex_iterator it(text.begin(), text.end(), kCall), end; it != end; ++it) {
        const int64_t status = std::stoll((*it)[1]);
        const std::string code = (*it)[2];
        const std::string where = path.filename().string() + ": " + it->str();
        if (std::isdigit(static_cast<unsigned char>(code[0]))) {
            found.push_back({ where, status, std::stoll(code) });
            continue;
        }
        std::smatch constant;
        if (std::regex_search(text, constant, std::regex("constexpr int64_t " + code + R"(\s*=\s*(\d+);)"))) {
            found.push_back({ where, status, std::stoll(constant[1]) });
            continue;
        }
        std::smatch helper;
        bool resolved = false;
        if (std::regex_search(text, helper, std::regex(R"((\w+)\(int64_t )" + code + R"(\b)"))) {
            const std::regex callers("\\b" + helper[1].str() + R"(\(\s*(\d+)\s*,)");
            for (std::sregex_iterator call(text.begin(), text.end(), callers); call != end; ++call) {
                found.push_back({ where + " via " + call->str(), status, std::stoll((*call)[1]) });
                resolved = true;
            }
        }
        if (!resolved)
            found.push_back({ where + " (code not found)", status, -1 });
    }
    return found;
}

// The texts the refusals of the file give as their reason, each literal
// piece alone: those of demoBadRequest, demoRefused, ScriptedReply::error
// and the areas' helpers that pass a reason on. A helper's segment names
// (the first literal of noticesWith and withRecord, the braced list of
// kgWithNumbers) are no reason and are left out.
std::vector<std::string> reasonsIn(const std::filesystem::path& path)
{
    const std::string text = fileText(path);
    static const std::regex kCall(R"(\b(demoBadRequest|demoRefused|ScriptedReply::error|refused|noticesWith|withRecord|kgWithNumbers)\(([^;]*))");
    static const std::regex kNames(R"(\{[^{}]*\})");
    static const std::regex kLiteral(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> reasons;
    for (std::sregex_iterator it(text.begin(), text.end(), kCall), end; it != end; ++it) {
        const std::string helper = (*it)[1];
        const std::string arguments = std::regex_replace((*it)[2].str(), kNames, "");
        bool named = helper == "noticesWith" || helper == "withRecord";
        for (std::sregex_iterator literal(arguments.begin(), arguments.end(), kLiteral); literal != end; ++literal) {
            if (std::exchange(named, false))
                continue;
            reasons.push_back(path.filename().string() + ": " + (*literal)[1].str());
        }
    }
    return reasons;
}

std::vector<DemoRefusal> everyDemoRefusal()
{
    std::vector<DemoRefusal> all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demoSources())) {
        if (entry.path().extension() != ".cpp")
            continue;
        auto found = refusalsIn(entry.path());
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

}

TEST(DemoRefusalCodes, EachRefusalReachesThePersonInWords)
{
    // Whatever the code, the application shows the reason the demo gives
    // (or the fixed text of a code it names); none is silent, so a refusal
    // added later with any code still tells the person why.
    const auto refusals = everyDemoRefusal();
    ASSERT_GT(refusals.size(), 50u) << "the demo's sources were not found at " << demoSources();
    for (const auto& refusal : refusals) {
        ASSERT_GE(refusal.code, 0) << refusal.where;
        CMError error;
        error.httpStatus = refusal.httpStatus;
        error.serviceStatus = refusal.code;
        error.errorInfo = "the reason";
        const auto shown = CMErrorPresentation::forError(error);
        if (refusal.httpStatus == 401)
            continue;
        EXPECT_EQ(shown.action, Action::ConfirmPanel) << refusal.where;
        EXPECT_FALSE(shown.detail.empty()) << refusal.where;
    }
}

TEST(DemoRefusalCodes, TheSignInAndCodeRefusalsCarryTheCodesTheApplicationNames)
{
    // The cases the application has a fixed text for: a wrong password, a
    // wrong code, codes asked too often, a number that is taken, unknown or
    // malformed.
    struct Case {
        const char* file;
        const char* reason;
        int64_t code;
    };
    const Case cases[] = {
        { "demo_backend.cpp", "手机号或密码错误", 2001 },
        { "areas/signin.cpp", "验证码错误", 2034 },
        { "areas/signin.cpp", "该手机号已注册", 2032 },
        { "areas/signin.cpp", "该手机号尚未注册", 2036 },
        { "areas/signin.cpp", "请输入正确的手机号", 2030 },
        { "areas/me_settings.cpp", "验证码错误", 2034 },
        { "areas/me_settings.cpp", "当前密码不正确", 2013 },
        { "areas/rewards.cpp", "验证码错误", 2034 },
        { "areas/school_setup_staff.cpp", "验证码不正确", 2034 },
        { "areas/school_setup_staff.cpp", "该手机号已注册", 2032 },
        { "areas/verification_codes.cpp", "申请验证码太频繁", 2035 },
    };
    for (const auto& c : cases) {
        const auto refusals = refusalsIn(demoSources() / c.file);
        bool seen = false;
        for (const auto& refusal : refusals) {
            if (refusal.where.find(c.reason) == std::string::npos)
                continue;
            seen = true;
            EXPECT_EQ(refusal.code, c.code) << refusal.where;
        }
        EXPECT_TRUE(seen) << c.file << " " << c.reason;
    }
}

TEST(DemoRefusalCodes, EachReasonIsInThePersonsLanguage)
{
    // The application speaks Chinese, and the panel shows the reason as the
    // demo words it: a reason in English (or naming a request's field, as
    // "minDataId") would stand there untranslated. Names such as "UTF-8" or
    // "MP4" are written the same in Chinese, and a word of small letters
    // is always English.
    // The HTTP server's own refusals (a full queue, a malformed frame) are
    // not the service's and stay as they are.
    std::vector<std::filesystem::path> files { demoSources() / "demo_backend.cpp", demoSources() / "demo_support.cpp" };
    for (const auto& entry : std::filesystem::directory_iterator(demoSources() / "areas"))
        if (entry.path().extension() == ".cpp")
            files.push_back(entry.path());
    std::vector<std::string> reasons;
    for (const auto& file : files) {
        auto found = reasonsIn(file);
        reasons.insert(reasons.end(), found.begin(), found.end());
    }
    ASSERT_GT(reasons.size(), 100u) << "the demo's sources were not found at " << demoSources();
    static const std::regex kEnglish("[a-z]{2,}");
    for (const auto& reason : reasons)
        EXPECT_FALSE(std::regex_search(reason.substr(reason.find(": ") + 2), kEnglish)) << reason;
}

}
