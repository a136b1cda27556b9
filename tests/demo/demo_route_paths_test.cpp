// The demo serves the addresses the service sends: every route's path is
// one the generated REST client declares (same method, same segments, a
// "{part}" standing for any one) or starts with one of the service's
// address builders, so a path typed differently in the demo fails here.
// The few routes with no service address (web pages, files the demo hands
// out itself) are listed below, and only those.
#include "demo/demo_backend.h"
#include "demo/demo_support.h"

#include "service/cloud_manager.h"

#include "platform/foundation/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout {
namespace {

struct ServicePath {
    std::string method;  // empty for an address builder: any method
    std::string path;    // "/api/rest/v1/chat/send", "/api/rest/v1/chat/send/{type}/{id}"
    std::string source;  // the builder or declaration it comes from
};

std::vector<std::string> segmentsOf(std::string_view path)
{
    path = path.substr(0, path.find('?'));
    std::vector<std::string> segments;
    std::stringstream stream { std::string(path) };
    for (std::string segment; std::getline(stream, segment, '/');)
        segments.push_back(segment);
    return segments;
}

bool isPart(std::string_view segment)
{
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

bool segmentsAgree(std::string_view service, std::string_view route)
{
    return service == route || isPart(service) || isPart(route);
}

// Whether the service's path names the route's: a declared endpoint the
// whole way, a builder as the route's leading segments.
bool names(const ServicePath& service, std::string_view method, std::string_view pattern)
{
    if (!service.method.empty() && service.method != method)
        return false;
    const auto expected = segmentsOf(service.path);
    const auto actual = segmentsOf(pattern);
    if (service.method.empty() ? expected.size() > actual.size() : expected.size() != actual.size())
        return false;
    return std::equal(expected.begin(), expected.end(), actual.begin(), [](const std::string& a, const std::string& b) { return segmentsAgree(a, b); });
}

// The path of a whole address ("http://host:port/api/rest/..." -> "/api/rest/...").
std::string pathOf(const std::string& address)
{
    const size_t scheme = address.find("://");
    const size_t slash = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : address.substr(slash);
}

std::vector<ServicePath> builderPaths()
{
    const CloudManager& manager = CloudManager::sharedInstance();
    std::vector<ServicePath> paths;
#define SPROUT_URI(builder, base, appended) paths.push_back({ "", pathOf(manager.builder()), #builder });
#include "service/cloud_manager_uris.def"
#undef SPROUT_URI
    paths.push_back({ "GET", pathOf(manager.uriVersion()), "uriVersion" });
    // A builder other builders extend ("/api/rest/v1/relation") is a root:
    // as a prefix it would take any path below it, a mistyped one too.
    std::vector<ServicePath> leaves;
    for (const auto& path : paths) {
        const bool root = std::any_of(paths.begin(), paths.end(), [&](const ServicePath& other) {
            return other.path.size() > path.path.size() && other.path.starts_with(path.path + "/");
        });
        if (!root)
            leaves.push_back(path);
    }
    return leaves;
}

// The REST client's endpoints, read from the declarations it is generated
// from: "selector | VERB | /v1/path/{part} | ...", under "/api/rest", or
// "/rest" for a search resource.
std::vector<ServicePath> declaredPaths(const std::filesystem::path& folder)
{
    std::vector<ServicePath> paths;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".rest")
            files.push_back(entry.path());
    for (const auto& file : files) {
        auto text = platform::readFileContents(file);
        if (!text)
            continue;
        std::stringstream lines(*text);
        std::string base = "/api/rest";
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("resource "))
                base = line.ends_with(" search") ? "/rest" : "/api/rest";
            std::vector<std::string> fields;
            std::stringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '|');) {
                const size_t first = cell.find_first_not_of(' ');
                const size_t last = cell.find_last_not_of(' ');
                fields.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
            }
            if (line.starts_with("#") || fields.size() < 3 || !fields[2].starts_with("/"))
                continue;
            paths.push_back({ fields[1], base + fields[2], file.filename().string() + ": " + fields[0] });
        }
    }
    return paths;
}

struct Unnamed {
    std::string_view method;
    std::string_view pattern;
};

// Routes with no address of the service: the web host's pages the in-app
// browser opens, the files the demo hands out under its own names, and a
// path the service appends to the bare topic root.
const Unnamed kWithoutServiceAddress[] = {
    { "POST", "/api/rest/topic/v40/quit/{circleId}" },
    { "GET", "/demo/pictures/" },
    { "GET", "/demo/files/" },
    { "GET", "/demo/composefiles/" },
    { "GET", "/demo/growth_record/uploads/" },
    { "GET", "/demo/kindergarten/" },
    { "GET", "/demo/picture_books/uploads/" },
    { "GET", "/demo/show_feed/covers/" },
    { "GET", "/demo/topicfiles/" },
    { "GET", "/music/gita.mp3" },
    { "GET", "/app/help/index.shtml" },
    { "GET", "/app/help/rules.shtml" },
    { "GET", "/app/pay/member.shtml" },
    { "GET", "/app/pay/result.shtml" },
    { "GET", "/app/teacher/news/{page}" },
    { "GET", "/app/topic/post/{page}" },
    { "GET", "/files/app/link_default_4" },
    { "GET", "/app/pay/child/bookvip.shtml" },
    { "GET", "/app/recommend/school.shtml" },
    { "GET", "/xieyi/level.html" },
    { "GET", "/xieyi/bonus.html" },
    { "GET", "/xieyi/week_summary.html" },
    { "GET", "/xieyi/book_teacher.html" },
    { "GET", "/invite/class/{page}" },
    { "GET", "/demo/picture_books/guide.html" },
    { "GET", "/demo/picture_books/lesson-16001.html" },
};

std::vector<std::pair<const char*, const DemoRoute*>> everyRoute()
{
    std::vector<std::pair<const char*, const DemoRoute*>> routes;
    for (const auto& route : demoCoreRoutes())
        routes.emplace_back("core", &route);
    for (const auto& area : demoAreas())
        for (const auto& route : area.routes)
            routes.emplace_back(area.name, &route);
    return routes;
}

TEST(DemoRoutePathsTest, EveryRouteIsAnAddressTheServiceSendsOrIsListedAsHavingNone)
{
    // The declarations live in the source tree, beside the demo's fixtures.
    const auto root = DemoBackend::defaultFixture().parent_path().parent_path().parent_path();
    auto service = declaredPaths(root / "src" / "restapi" / "decl");
    ASSERT_GT(service.size(), 100u) << "the REST client's declarations are not under " << root;
    for (auto& builder : builderPaths())
        service.push_back(std::move(builder));

    std::set<std::pair<std::string_view, std::string_view>> listed;
    for (const auto& unnamed : kWithoutServiceAddress)
        listed.emplace(unnamed.method, unnamed.pattern);
    std::set<std::pair<std::string_view, std::string_view>> seen;
    for (const auto& [area, route] : everyRoute()) {
        seen.emplace(route->method, route->pattern);
        const auto named = std::find_if(service.begin(), service.end(),
            [&](const ServicePath& path) { return names(path, route->method, route->pattern); });
        const bool isListed = listed.contains({ route->method, route->pattern });
        if (route->access == DemoAccess::Page || route->access == DemoAccess::Files) {
            EXPECT_TRUE(isListed) << area << ": the page or file route " << route->method << " " << route->pattern
                                  << " is missing from the list of routes without a service address";
            continue;
        }
        EXPECT_TRUE(named != service.end() || isListed)
            << area << ": " << route->method << " " << route->pattern << " is no address the service sends";
        EXPECT_FALSE(named != service.end() && isListed)
            << area << ": " << route->method << " " << route->pattern << " is listed as having no service address, yet "
            << named->source << " names it";
    }
    for (const auto& unnamed : kWithoutServiceAddress)
        EXPECT_TRUE(seen.contains({ unnamed.method, unnamed.pattern }))
            << "the listed route " << unnamed.method << " " << unnamed.pattern << " is no route of the demo";
}

// The check itself tells a mistyped path from the one the service sends.
TEST(DemoRoutePathsTest, APathTypedDifferentlyFromTheServicesIsNotNamedByIt)
{
    const ServicePath declared { "PUT", "/api/rest/v1/chat/send/{type}/{id}", "declared" };
    const ServicePath builder { "", "/api/rest/v1/chat/send", "builder" };
    const struct {
        const ServicePath& service;
        std::string_view method;
        std::string_view pattern;
        bool named;
    } cases[] = {
        { declared, "PUT", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", true },
        { declared, "PUT", "/api/rest/v1/chat/send/1/{receiverId}", true },
        { declared, "POST", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", false },
        { declared, "PUT", "/api/rest/v1/chat/sned/{receiverType}/{receiverId}", false },
        { declared, "PUT", "/api/rest/v2/chat/send/{receiverType}/{receiverId}", false },
        { declared, "PUT", "/api/rest/v1/chat/send/{receiverType}", false },
        { declared, "PUT", "/api/rest/v1/chat/send/{receiverType}/{receiverId}/x", false },
        { builder, "POST", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", true },
        { builder, "POST", "/api/rest/v1/chat/send", true },
        { builder, "POST", "/api/rest/v1/chat/sendx/{receiverId}", false },
        { builder, "POST", "/api/rest/v1/chat", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(c.service, c.method, c.pattern), c.named) << c.service.source << " against " << c.method << " " << c.pattern;
}

}
}
