#include "platform/foundation/log.h"
#include "platform/foundation/format.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sprout::platform {

namespace {

std::mutex s_logMutex;
// guarded by s_logMutex
FILE* s_logFile { nullptr };
std::function<void(std::string_view)> s_observer;
// guarded by s_logMutex: lines waiting for the log's destination
bool s_holding { false };
std::deque<std::string> s_held;

// Called with s_logMutex held.
void writeHeldLines(FILE* out)
{
    for (const auto& line : s_held)
        std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
    s_held.clear();
    s_holding = false;
}

// A log that cannot go to its file goes where it went before: the lines
// held meanwhile are not lost.
void releaseHeldLinesToStandardError()
{
    std::lock_guard lock(s_logMutex);
    if (s_holding && !s_logFile)
        writeHeldLines(stderr);
}

bool isKeyChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return isBlank(c) || c == '\n' || c == '\r'; }

std::string foldedKey(std::string_view key)
{
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c != '_' && c != '-')
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// The quote that opens a quoted key or value at pos: an escaped quote (a JSON
// text inside a JSON text), a double or a single quote; empty when none.
std::string_view quoteAt(std::string_view text, size_t pos)
{
    if (text.compare(pos, 2, "\\\"") == 0)
        return text.substr(pos, 2);
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\''))
        return text.substr(pos, 1);
    return {};
}

// The quote that closes the key ending just before pos, mirrored from the one
// that precedes the key at keyStart.
std::string_view quoteBefore(std::string_view text, size_t keyStart)
{
    if (keyStart >= 2 && text.compare(keyStart - 2, 2, "\\\"") == 0)
        return text.substr(keyStart - 2, 2);
    if (keyStart >= 1 && (text[keyStart - 1] == '"' || text[keyStart - 1] == '\''))
        return text.substr(keyStart - 1, 1);
    return {};
}

// The end of a quoted value whose content starts at pos: the position of its
// closing quote, or the end of the text when it never closes.
size_t closingQuote(std::string_view text, size_t pos, std::string_view quote)
{
    while (pos < text.size()) {
        if (quote.size() == 2) {
            if (text[pos] == '\\' && pos + 1 < text.size() && text[pos + 1] == '\\') {
                pos += 2;
                continue;
            }
            if (text.compare(pos, 2, quote) == 0)
                return pos;
        } else {
            if (text[pos] == '\\') {
                pos += 2;
                continue;
            }
            if (text[pos] == quote[0])
                return pos;
        }
        ++pos;
    }
    return text.size();
}

bool endsBareValue(char c)
{
    switch (c) {
    case '&': case '"': case '\'': case ',': case ';': case ')': case '}': case ']':
    case '#': case '<': case '>': case '\\':
        return true;
    default:
        return isSpace(c);
    }
}

// In a "key: value" text a key with no value is followed by the next key:
// the bare "value" found for it is a key name and a colon with a blank after
// it ("pwd: sessionKey: abc"). It is no value; the next key is looked at in
// its own right, so its value is redacted when it is sensitive.
bool isNextKeyOfAKeyValueText(std::string_view text, size_t begin, size_t end)
{
    if (end - begin < 2 || text[end - 1] != ':' || end >= text.size() || !isBlank(text[end]))
        return false;
    for (size_t i = begin; i + 1 < end; ++i) {
        if (!isKeyChar(text[i]))
            return false;
    }
    return true;
}

struct ValueSpan {
    size_t begin { 0 };
    size_t end { 0 };
};

// Finds the value that belongs to the key at [keyStart, keyEnd): after "=" in
// every form, after ":" in quoted (JSON) forms and in "key: value" texts.
std::optional<ValueSpan> valueOfKey(std::string_view text, size_t keyStart, size_t keyEnd)
{
    std::string_view keyQuote = quoteBefore(text, keyStart);
    size_t pos = keyEnd;
    bool quotedKey = !keyQuote.empty() && text.compare(pos, keyQuote.size(), keyQuote) == 0;
    if (quotedKey)
        pos += keyQuote.size();

    while (pos < text.size() && (quotedKey ? isSpace(text[pos]) : isBlank(text[pos])))
        ++pos;
    if (pos >= text.size())
        return std::nullopt;
    bool colonAllowed = quotedKey || foldedKey(text.substr(keyStart, keyEnd - keyStart)) != "code";
    if (!(text[pos] == '=' || (text[pos] == ':' && colonAllowed)))
        return std::nullopt;
    ++pos;
    while (pos < text.size() && (quotedKey ? isSpace(text[pos]) : isBlank(text[pos])))
        ++pos;
    if (pos >= text.size())
        return std::nullopt;

    if (std::string_view quote = quoteAt(text, pos); !quote.empty()) {
        size_t begin = pos + quote.size();
        return ValueSpan { begin, closingQuote(text, begin, quote) };
    }
    // Objects and arrays are structure, not a secret value of their own.
    if (text[pos] == '{' || text[pos] == '[')
        return std::nullopt;
    size_t end = pos;
    while (end < text.size() && !endsBareValue(text[end]))
        ++end;
    if (end == pos || isNextKeyOfAKeyValueText(text, pos, end))
        return std::nullopt;
    return ValueSpan { pos, end };
}

// A mainland mobile number standing alone: eleven digits, "1" and then 3 to
// 9, with no digit right before or after.
bool isMobileNumber(std::string_view run)
{
    if (run.size() != 11 || run[0] != '1' || run[1] < '3' || run[1] > '9')
        return false;
    for (char c : run) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::string timeStamp()
{
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    ::localtime_r(&seconds, &local);
    std::array<char, 32> buffer {};
    std::strftime(buffer.data(), buffer.size(), "%Y-%m-%d %H:%M:%S", &local);
    return stringWithFormat("%s.%03d", buffer.data(), static_cast<int>(millis));
}

}

bool isSensitiveLogKey(std::string_view key)
{
    static constexpr std::string_view kExact[] = {
        "sign", "code", "pwd", "vcode", "captcha",
    };
    static constexpr std::string_view kContained[] = {
        "sessionkey", "password", "passwd", "pwd",
        "verificationcode", "verifycode", "vericode", "checkcode", "smscode", "validatecode",
        "validcode", "authcode", "securitycode",
        "bankcard", "cardno", "cardnumber",
        // Phone numbers are personal data.
        "phone", "mobile",
    };
    std::string folded = foldedKey(key);
    for (std::string_view exact : kExact) {
        if (folded == exact)
            return true;
    }
    for (std::string_view part : kContained) {
        if (folded.find(part) != std::string::npos)
            return true;
    }
    return Settings::isSecretKey(key);
}

std::string redactSecrets(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (!isKeyChar(text[i]) || (i > 0 && isKeyChar(text[i - 1]))) {
            out.push_back(text[i]);
            ++i;
            continue;
        }
        size_t keyEnd = i;
        while (keyEnd < text.size() && isKeyChar(text[keyEnd]))
            ++keyEnd;
        std::string_view run = text.substr(i, keyEnd - i);
        if (isMobileNumber(run)) {
            // Enough is kept to tell two numbers apart in a log.
            out.append(run.substr(0, 3)).append("****").append(run.substr(7));
            i = keyEnd;
            continue;
        }
        std::optional<ValueSpan> value;
        if (isSensitiveLogKey(run))
            value = valueOfKey(text, i, keyEnd);
        if (!value) {
            out.append(text.substr(i, keyEnd - i));
            i = keyEnd;
            continue;
        }
        out.append(text.substr(i, value->begin - i));
        out.append("***");
        i = value->end;
    }
    return out;
}

void logLine(std::string_view line)
{
    std::string message = redactSecrets(line);
    std::string prefix = stringWithFormat("%s sprout[%d:%ld] ", timeStamp().c_str(), static_cast<int>(::getpid()),
                                          static_cast<long>(::syscall(SYS_gettid)));

    std::function<void(std::string_view)> observer;
    {
        std::lock_guard lock(s_logMutex);
        observer = s_observer;
        if (s_holding && !s_logFile) {
            s_held.push_back(prefix + message + "\n");
            if (s_held.size() > kMostHeldLogLines)
                s_held.pop_front();
        } else {
            FILE* out = s_logFile ? s_logFile : stderr;
            std::fwrite(prefix.data(), 1, prefix.size(), out);
            std::fwrite(message.data(), 1, message.size(), out);
            std::fputc('\n', out);
            // Each line reaches the file at once, so a crash loses nothing logged.
            std::fflush(out);
        }
    }
    // Outside the lock, so an observer may log in turn.
    if (observer)
        observer(message);
}

void NSLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = stringWithFormatV(format, args);
    va_end(args);
    logLine(line);
}

void iOS_UI_Log(const char* tag, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = stringWithFormatV(format, args);
    va_end(args);
    logLine(stringWithFormat("[%s %d] : %s", tag ? tag : "", level, message.c_str()));
}

bool redirectLogToFile(const std::filesystem::path& path)
{
    ::unlink(path.c_str());
    // The file may have been made again between the unlink and the open by
    // someone else: the mode is set on what was opened, and a link put in
    // its place is refused.
    int fd = openPrivateFile(path, O_APPEND);
    if (fd < 0) {
        releaseHeldLinesToStandardError();
        return false;
    }
    FILE* file = ::fdopen(fd, "a");
    if (!file) {
        ::close(fd);
        releaseHeldLinesToStandardError();
        return false;
    }
    std::lock_guard lock(s_logMutex);
    if (s_logFile)
        std::fclose(s_logFile);
    s_logFile = file;
    if (s_holding)
        writeHeldLines(s_logFile);
    return true;
}

void redirectLogToStandardError()
{
    std::lock_guard lock(s_logMutex);
    if (s_logFile)
        std::fclose(s_logFile);
    s_logFile = nullptr;
    if (s_holding)
        writeHeldLines(stderr);
}

void holdLogUntilRedirected()
{
    std::lock_guard lock(s_logMutex);
    if (!s_logFile)
        s_holding = true;
}

void setLogObserver(std::function<void(std::string_view message)> observer)
{
    std::lock_guard lock(s_logMutex);
    s_observer = std::move(observer);
}

}
