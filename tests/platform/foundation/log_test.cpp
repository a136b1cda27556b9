/*
 * Checks how log messages are redacted and where they go. Table tests call the redaction functions
 * directly, while the fixture sends lines to a file in the caches folder and reads them back. The
 * destination, the holding state and the observer belong to the whole process, so each test must
 * put back what it changed. While lines are held they go nowhere; the next redirect decides
 * whether they reach the file or standard error.
 */
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sprout::platform;

namespace {

// The name is printed when a case fails. The views point at string literals, which outlive the
// table.
struct RedactionCase {
    const char* name;
    std::string_view in;
    std::string_view out;
};

// A file that cannot be read gives no lines, so a missing log shows up as a wrong line count.
std::vector<std::string> fileLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::istringstream in(readFileContents(path).value_or(""));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The message part of a written line, after the time stamp and process ids.
std::string messageOf(const std::string& line)
{
    static const std::regex kPrefix(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} sprout\[\d+:\d+\] )");
    std::smatch match;
    // A line without the prefix comes back marked and whole, so the comparison fails and shows
    // what was really written.
    if (!std::regex_search(line, match, kPrefix))
        return "<no prefix> " + line;
    return match.suffix();
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureDataHome());
        m_path = cachesDirectory() / "corvil.log";
    }
    // Moves the log off the test's file again, so later tests do not write into it.
    void TearDown() override { redirectLogToStandardError(); }

    fs::path m_path;
};

}

TEST(LogRedaction, ReplacesSensitiveValuesAndKeepsEverythingElse)
{
    // A sensitive key has its value replaced by three stars, while the key, the separator and the
    // quotes stay. An empty value stays empty, and a key followed directly by another key has no
    // value: "pwd: sessionKey: abc" hides only abc. Mobile numbers are also masked under other
    // keys, keeping three digits in front and four behind, so 13812345678 becomes 138****5678.
    const RedactionCase cases[] = {
        { "signed address",
          "URI:http://h/api/rest/v4/book/list?title=a&sessionKey=SECRET&sign=XYZ, response code:200.",
          "URI:http://h/api/rest/v4/book/list?title=a&sessionKey=***&sign=***, response code:200." },
        { "signature with Base64 characters", "/x?sessionKey=k&sign=ab+/cd==", "/x?sessionKey=***&sign=***" },
        { "value running to the end", "sessionKey=abc", "sessionKey=***" },
        { "empty value", "sessionKey=&a=1", "sessionKey=&a=1" },
        { "letter case and separators", "SessionKey=a&session_key=b&SIGN=c", "SessionKey=***&session_key=***&SIGN=***" },
        { "passwords of every spelling", "oldPwd=1&newPassword=2&snewPassword=3&passwd=4&pwd=5",
          "oldPwd=***&newPassword=***&snewPassword=***&passwd=***&pwd=***" },
        { "verification codes", "?phone=138&verificationCode=1234&code=9876&verifyCode=1&checkCode=2",
          "?phone=***&verificationCode=***&code=***&verifyCode=***&checkCode=***" },
        { "bank cards", "bankCard=6222020200112233&cardNo=42", "bankCard=***&cardNo=***" },
        { "secret settings", "signSalt=abcdefghijklmn alipayPrivateKey=MIIE", "signSalt=*** alipayPrivateKey=***" },
        { "Chinese texts", "title=绘本&sessionKey=密钥&name=王", "title=绘本&sessionKey=***&name=王" },
        { "pretty JSON body",
          "param:{\n  \"account\": \"13800000000\",\n  \"password\": \"hunter2\",\n  \"platform\": \"ios\"\n}",
          "param:{\n  \"account\": \"138****0000\",\n  \"password\": \"***\",\n  \"platform\": \"ios\"\n}" },
        { "JSON with spaced colon", "\"password\" : \"x\"", "\"password\" : \"***\"" },
        { "escaped quote inside the value", R"({"password":"a\"b","x":1})", R"({"password":"***","x":1})" },
        { "JSON text inside a JSON text", R"({"content":"{\"password\" : \"x\",\"n\":1}"})",
          R"({"content":"{\"password\" : \"***\",\"n\":1}"})" },
        { "JSON number", R"({"verificationCode":123456,"errorCode":2001})", R"({"verificationCode":***,"errorCode":2001})" },
        { "single quotes", "{'password': 'x'}", "{'password': '***'}" },
        { "unterminated JSON value", R"({"password":"abc)", R"({"password":"***)" },
        { "dictionary description", "{\n    password = abc;\n    type = 1;\n}", "{\n    password = ***;\n    type = 1;\n}" },
        { "key: value text", "sessionKey: abc, user 7", "sessionKey: ***, user 7" },
        { "address inside an escaped JSON text", R"({"url":"http://h/a?sessionKey=k1\"}"})", R"({"url":"http://h/a?sessionKey=***\"}"})" },
        { "prose with code and colon", "URI:http://h/x, response code:500.", "URI:http://h/x, response code:500." },
        { "keys that only look alike",
          "errorCode=2001&cityCode=310000&design=1&signature=2&resign=3&codes=4&sessionKeys2=5",
          "errorCode=2001&cityCode=310000&design=1&signature=2&resign=3&codes=4&sessionKeys2=***" },
        { "sensitive word without value", "sign in failed; password too short", "sign in failed; password too short" },
        { "JSON object value is structure", R"({"password":{"a":1}})", R"({"password":{"a":1}})" },
        { "sensitive key with no value before the next key", "pwd: sessionKey: abc", "pwd: sessionKey: ***" },
        { "empty values in a row", "password: pwd: smsCode: 1234 ok", "password: pwd: smsCode: *** ok" },
        { "value ending in a colon at the end", "pwd: abc:", "pwd: ***" },
        { "phone keys", "mobile=13912345678&inviteFamilyPhone=8&phoneNumber=1", "mobile=***&inviteFamilyPhone=***&phoneNumber=***" },
        { "mobile numbers anywhere", "account 13812345678 and \"18000000001\", sent to 15512345678.",
          "account 138****5678 and \"180****0001\", sent to 155****5678." },
        { "numbers that are not mobile numbers", "t=1700000000000 id=12012345678 n=138123456789 x=2138123456780",
          "t=1700000000000 id=12012345678 n=138123456789 x=2138123456780" },
    };
    // The cases that must not change matter as much. The word sign counts only as a whole key, so
    // design and signature are left alone, and code does not match errorCode. Of the numbers,
    // 12012345678 has a wrong second digit and 138123456789 has 12 digits instead of 11, so
    // neither counts as a mobile number.
    for (const auto& c : cases)
        EXPECT_EQ(redactSecrets(c.in), c.out) << c.name;
}

TEST(LogRedaction, SensitiveKeys)
{
    // Here account is not a sensitive key; a phone number stored under it is masked by the number
    // rule instead. The key code is sensitive alone and in smsCode, but not in errorCode, cityCode
    // or keyCode, so a test for the ending would not do.
    const std::pair<const char*, bool> cases[] = {
        { "sessionKey", true }, { "sign", true }, { "password", true }, { "newPassword", true },
        { "verificationCode", true }, { "smsCode", true }, { "code", true }, { "bankCard", true },
        { "cardNo", true }, { "signSalt", true }, { "wechatAppSecret", true },
        { "errorCode", false }, { "cityCode", false }, { "keyCode", false }, { "signature", false },
        { "account", false }, { "deviceToken", false }, { "phone", true }, { "mobile", true },
    };
    for (const auto& [key, sensitive] : cases)
        EXPECT_EQ(isSensitiveLogKey(key), sensitive) << key;
}

TEST_F(LogFile, RedirectStartsAFreshPrivateFileAndRedactsEveryLine)
{
    // Gives the redirect an old file to replace; its text must not show up in the new log.
    ASSERT_TRUE(writeFileAtomically(m_path, "left from the last run\n"));
    ASSERT_TRUE(redirectLogToFile(m_path));

    NSLog("URI:%s, response code:%d.", "http://h/api/rest/v4/book/list?title=a&sessionKey=SECRET&sign=XYZ", 200);
    // The key and the secret stand on the second line of one message, so redaction must work on
    // continuation lines too.
    logLine("param:{\n  \"password\": \"hunter2\"\n}");
    iOS_UI_Log("UI", 3, "param:%s", "{\"password\":\"hunter2\"}");

    EXPECT_EQ(fs::status(m_path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The whole text is searched, so a secret is found even on a line the checks below do not look
    // at.
    std::string content = readFileContents(m_path).value_or("");
    EXPECT_EQ(content.find("left from the last run"), std::string::npos);
    EXPECT_EQ(content.find("SECRET"), std::string::npos);
    EXPECT_EQ(content.find("XYZ"), std::string::npos);
    EXPECT_EQ(content.find("hunter2"), std::string::npos);

    std::vector<std::string> lines = fileLines(m_path);
    // One line from NSLog, three from the multi-line message and one from the tagged call make
    // five. Only the first line of a message has the prefix, which is why the third is compared as
    // it stands.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(messageOf(lines[0]), "URI:http://h/api/rest/v4/book/list?title=a&sessionKey=***&sign=***, response code:200.");
    EXPECT_EQ(messageOf(lines[1]), "param:{");
    EXPECT_EQ(lines[2], "  \"password\": \"***\"");
    EXPECT_EQ(messageOf(lines[4]), "[UI 3] : param:{\"password\":\"***\"}");
}

TEST_F(LogFile, TaggedLineHasTagLevelAndFilledMessage)
{
    ASSERT_TRUE(redirectLogToFile(m_path));
    iOS_UI_Log("UI", 3, "%s and %d", "two values", 2);
    // Level 0 is printed like any other; it does not silence the line.
    iOS_UI_Log("NET", 0, "level %s", "zero");

    std::vector<std::string> lines = fileLines(m_path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(messageOf(lines[0]), "[UI 3] : two values and 2");
    EXPECT_EQ(messageOf(lines[1]), "[NET 0] : level zero");
}

TEST_F(LogFile, FailedRedirectKeepsTheCurrentFile)
{
    ASSERT_TRUE(redirectLogToFile(m_path));
    // The folder does not exist, so the open fails. The current file must stay in use, and the
    // next line has to arrive there.
    EXPECT_FALSE(redirectLogToFile(dataHome() / "no-such-folder" / "corvil.log"));
    NSLog("still here");
    std::vector<std::string> lines = fileLines(m_path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(messageOf(lines[0]), "still here");
}

TEST_F(LogFile, LinesFromManyThreadsStayWhole)
{
    ASSERT_TRUE(redirectLogToFile(m_path));
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing it.
        threads.emplace_back([t] {
            // The hundred trailing letters make each line long, so that two writes running into
            // each other would break the pattern below.
            for (int i = 0; i < kLines; ++i)
                NSLog("thread %d line %d %s", t, i, std::string(100, 'x').c_str());
        });
    }
    // Every writer must have ended before the file is read, or the count of 4 times 300 lines
    // could come up short.
    for (auto& thread : threads)
        thread.join();

    std::vector<std::string> lines = fileLines(m_path);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // A single digit is enough for the thread number while there are at most ten threads.
    static const std::regex kWhole(R"(thread \d line \d+ x{100})");
    for (const std::string& line : lines)
        ASSERT_TRUE(std::regex_match(messageOf(line), kWhole)) << line;
}

TEST(LogObserver, SeesRedactedMessagesAndMayLogInTurn)
{
    std::vector<std::string> seen;
    // The observer logs from inside its own call, so the log must not hold a lock that the nested
    // call needs. The check for "first" ends the recursion; without it each message would cause
    // another.
    setLogObserver([&seen](std::string_view message) {
        seen.emplace_back(message);
        if (message == "first")
            NSLog("second");
    });
    NSLog("first");
    NSLog("login?password=abc");
    // Removed before the vector it refers to goes out of scope, and the next message proves that
    // it is no longer called.
    setLogObserver({});
    NSLog("unseen");

    EXPECT_EQ(seen, (std::vector<std::string> { "first", "second", "login?password=***" }));
}

namespace {

// What the process writes to standard error while it lives.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(fs::path path)
        : m_path(std::move(path))
    {
        // Flushed before the switch, so text buffered earlier still goes to the old destination
        // and not into the capture.
        std::fflush(stderr);
        // Keeps a second descriptor for the real standard error; without it there would be no way
        // back.
        m_saved = ::dup(STDERR_FILENO);
        int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    // Gives standard error back even when a failed assertion leaves the test before text() is
    // called.
    ~StandardErrorCapture() { restore(); }
    std::string text()
    {
        // Reading ends the capture: whatever is written to standard error afterwards is not in the
        // file.
        restore();
        return readFileContents(m_path).value_or("");
    }

private:
    void restore()
    {
        // The saved descriptor is set to -1 once it has been used, so a second call, such as the
        // one from the destructor after text(), does nothing.
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    fs::path m_path;
    int m_saved { -1 };
};

}

TEST_F(LogFile, LinesHeldUntilTheFileIsChosenGoThereFirstAndNeverToTheTerminal)
{
    // Started before any line is logged, so a line that slipped past the hold would be caught
    // here.
    StandardErrorCapture terminal(dataHome() / "stderr.txt");
    holdLogUntilRedirected();
    NSLog("loadUsers fail, rc = %d", 1);
    logLine("keychain: no item yet");
    ASSERT_TRUE(redirectLogToFile(m_path));
    NSLog("after the file was chosen");

    EXPECT_EQ(terminal.text(), "");
    std::vector<std::string> lines = fileLines(m_path);
    // Both held lines and the later one, in the order they were logged: the redirect has to write
    // the held ones before it lets new ones in.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(messageOf(lines[0]), "loadUsers fail, rc = 1");
    EXPECT_EQ(messageOf(lines[1]), "keychain: no item yet");
    EXPECT_EQ(messageOf(lines[2]), "after the file was chosen");
}

TEST_F(LogFile, HeldLinesAreNotLostWhenTheFileCannotBeOpened)
{
    StandardErrorCapture terminal(dataHome() / "stderr.txt");
    holdLogUntilRedirected();
    NSLog("kept for later");
    // The failed redirect also ends the holding. The held line is written to standard error, and
    // later lines go there directly.
    EXPECT_FALSE(redirectLogToFile(dataHome() / "no-such-folder" / "corvil.log"));
    NSLog("then as before");
    const std::string text = terminal.text();
    EXPECT_NE(text.find("kept for later"), std::string::npos) << text;
    // Checked before the order is compared: a missing second text gives npos, the largest
    // position, and the comparison below would then pass by mistake.
    EXPECT_NE(text.find("then as before"), std::string::npos) << text;
    EXPECT_LT(text.find("kept for later"), text.find("then as before"));
}

TEST_F(LogFile, OnlyTheLatestHeldLinesAreKept)
{
    holdLogUntilRedirected();
    for (size_t i = 0; i < kMostHeldLogLines + 5; ++i)
        NSLog("line %zu", i);
    ASSERT_TRUE(redirectLogToFile(m_path));
    std::vector<std::string> lines = fileLines(m_path);
    ASSERT_EQ(lines.size(), kMostHeldLogLines);
    EXPECT_EQ(messageOf(lines.front()), "line 5");
    EXPECT_EQ(messageOf(lines.back()), "line " + std::to_string(kMostHeldLogLines + 4));
}
