#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace sprout::platform {

// One log line, printf-style (the original's NSLog). Lines go to standard
// error, or to the log file once it is redirected. Secrets are redacted from
// every line before it is written. May be called from any thread; lines are
// never interleaved.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes one already formatted line (redacted like every other). Each line
// carries a local time stamp and the process and thread ids:
// "2026-01-31 08:00:00.123 sprout[4242:4243] message".
void logLine(std::string_view line);

// The tagged log line "[<tag> <level>] : <message>", the message filled in
// from the format and its values. The level does not filter: every call
// writes a line. Callers use the tag "UI" and level 3.
void iOS_UI_Log(const char* tag, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

// From now on lines go to the file at path, which is deleted first and then
// opened for appending with mode 0600. Returns false, and keeps writing to
// the previous destination, when the file cannot be opened.
[[nodiscard]] bool redirectLogToFile(const std::filesystem::path& path);
// Back to standard error; closes the log file.
void redirectLogToStandardError();

// From now until the log is redirected (to a file, or back to standard
// error), lines are kept in memory rather than written (the latest
// kMostHeldLogLines), and then written first to where the log goes. For a
// front end whose terminal shows only what a person sees: the lines logged
// while it starts, before the log file is chosen, end up in that file.
// When the file cannot be opened the held lines go to standard error.
void holdLogUntilRedirected();
inline constexpr size_t kMostHeldLogLines = 2000;

// Called with every message (redacted, without time stamp) after it is
// written, on the logging thread. Tests watch the log through it; an empty
// function removes the observer.
void setLogObserver(std::function<void(std::string_view message)> observer);

// The text with the values of sensitive keys replaced by "***", wherever they
// stand: in query strings and key=value texts ("sessionKey=abc&" becomes
// "sessionKey=***&"), in JSON texts, also escaped inside another JSON text
// ("\"password\" : \"x\"" keeps its spacing and quotes around "***"), and in
// "key: value" texts (apart from the bare key "code", which is prose as in
// "response code:200"). A mobile number standing alone anywhere keeps only
// its first three and last four digits ("138****0000"). Everything else is
// kept byte for byte.
std::string redactSecrets(std::string_view text);

// Keys whose values never reach the log: the session key, the request
// signature, passwords ("password", "passwd", "pwd" and words containing
// them), verification codes ("code", "verificationCode", "verifyCode",
// "checkCode", "smsCode", ...), bank card numbers ("bankCard", "cardNo", ...),
// phone numbers (keys containing "phone" or "mobile") and every secret setting (Settings::isSecretKey). Letter case and "_" or
// "-" between words do not matter.
bool isSensitiveLogKey(std::string_view key);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::NSLog;
using platform::iOS_UI_Log;
using platform::redirectLogToFile;
}
