// The web host's pages in the demo: a help centre, its rules, the
// membership page that pays through native calls, and the payment result
// page, read from resources/demo/web/.

#include "demo/demo_backend.h"
#include "demo/demo_support.h"

#include "platform/foundation/paths.h"

#include <array>
#include <string_view>
#include <utility>

namespace sprout {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kDemoWebPages { {
    { "/app/help/index.shtml", "help.html" },
    { "/app/help/rules.shtml", "rules.html" },
    { "/app/pay/member.shtml", "member.html" },
    { "/app/pay/result.shtml", "result.html" },
} };

std::string demoWebEscaped(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

void demoWebFill(std::string& page, std::string_view mark, std::string_view value)
{
    for (std::size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + value.size()))
        page.replace(at, mark.size(), value);
}

std::optional<ScriptedReply> demoWebPage(const DemoCall& call)
{
    const RecordedRequest& request = call.request;
    for (const auto& [path, file] : kDemoWebPages) {
        if (request.path != path)
            continue;
        auto page = platform::readFileContents(DemoBackend::defaultFixture().parent_path() / "web" / std::string(file));
        if (!page)
            return ScriptedReply::text("这一页不见了", 404);
        // The result page says what the payment came to, from its own
        // address; every value is escaped before it goes into the page.
        bool succeeded = request.queryValue("result") == "succeed";
        demoWebFill(*page, "{{outcome}}", succeeded ? "支付成功，谢谢！" : "支付没有完成。");
        demoWebFill(*page, "{{orderNumber}}", demoWebEscaped(request.queryValue("orderNumber").value_or("")));
        return ScriptedReply::text(std::move(*page), 200, "text/html;charset=UTF-8");
    }
    return std::nullopt;
}

constexpr DemoRoute kWebDemoRoutes[] = {
    { "GET", kDemoWebPages[0].first, demoWebPage, DemoAccess::Page },
    { "GET", kDemoWebPages[1].first, demoWebPage, DemoAccess::Page },
    { "GET", kDemoWebPages[2].first, demoWebPage, DemoAccess::Page },
    { "GET", kDemoWebPages[3].first, demoWebPage, DemoAccess::Page },
};

}

extern const DemoArea kWebDemoArea { .name = "web", .routes = kWebDemoRoutes };

}
