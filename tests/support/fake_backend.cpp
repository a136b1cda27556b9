/*
 * Answers HTTP requests from a script the test writes. The server calls replyFor for a reply,
 * while on() and clearScript() change the same matchers from the test's side, so all three take
 * m_scriptMutex. Recording, waiting and refusing unsigned requests are left to the server.
 */
#include "support/fake_backend.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sprout {

FakeBackend::FakeBackend()
    : m_server(std::string(kTestSalt), [this](const RecordedRequest& request) { return replyFor(request); })
{
}

FakeBackend::~FakeBackend() = default;

std::string FakeBackend::host() const
{
    return LoopbackServer::host();
}

std::string FakeBackend::baseUrl() const
{
    return m_server.baseUrl();
}

void FakeBackend::useAsApiHost() const
{
    auto& settings = platform::Settings::shared();
    // The application's own setting names; the fake stays below the core
    // so the platform's tests can use it.
    settings.set("apiHost", host());
    settings.set("apiPort", std::to_string(port()));
    settings.set("signSalt", kTestSalt);
}

void FakeBackend::on(std::string method, std::string path, ScriptedReply reply)
{
    std::lock_guard lock(m_scriptMutex);
    // The pair is compared as written, star included, so scripting it again adds a reply to its
    // queue.
    for (auto& matcher : m_matchers) {
        if (matcher.method == method && matcher.path == path) {
            matcher.replies.push_back(std::move(reply));
            return;
        }
    }
    m_matchers.push_back(Matcher { std::move(method), std::move(path), { std::move(reply) }, 0 });
}

void FakeBackend::clearScript()
{
    std::lock_guard lock(m_scriptMutex);
    m_matchers.clear();
}

void FakeBackend::setRejectUnsigned(bool reject)
{
    m_server.setRejectUnsigned(reject);
}

std::vector<RecordedRequest> FakeBackend::requests() const
{
    return m_server.requests();
}

size_t FakeBackend::requestCount() const
{
    return m_server.requestCount();
}

RecordedRequest FakeBackend::lastRequest() const
{
    auto all = m_server.requests();
    if (all.empty()) {
        // ADD_FAILURE marks the test failed but lets it run on, so an empty request is returned.
        ADD_FAILURE() << "the fake back end has received no request";
        return {};
    }
    return all.back();
}

bool FakeBackend::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    return m_server.waitForRequests(count, timeout);
}

void FakeBackend::clearRequests()
{
    m_server.clearRequests();
}

bool FakeBackend::verifySignature(std::string_view target, std::string_view body)
{
    return verifyRequestSignature(target, body, kTestSalt);
}

bool FakeBackend::verifyReqtime(std::string_view reqtime)
{
    return verifyRequestTime(reqtime);
}

std::optional<ScriptedReply> FakeBackend::replyFor(const RecordedRequest& request)
{
    std::lock_guard lock(m_scriptMutex);
    // The first match in scripting order wins: "/a*" scripted before "/a/b" hides it.
    for (auto& matcher : m_matchers) {
        if (matcher.method != request.method)
            continue;
        // The star is cut off and the rest must stand at position 0, so "*" alone matches every
        // path.
        bool matches = !matcher.path.empty() && matcher.path.back() == '*'
            ? request.path.rfind(matcher.path.substr(0, matcher.path.size() - 1), 0) == 0
            : request.path == matcher.path;
        if (!matches)
            continue;
        // With two replies, used = 0, 1, 2 gives index 0, 1, 1. A matcher is created with one
        // reply, so size() - 1 cannot wrap.
        size_t index = std::min(matcher.used, matcher.replies.size() - 1);
        matcher.used++;
        return matcher.replies[index];
    }
    return std::nullopt;
}

}
