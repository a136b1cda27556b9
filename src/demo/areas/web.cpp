// The web host's pages in the demo: a help centre, its rules, the
// membership page that pays through native calls, the payment result page,
// the news articles and the topic circles' posts and circles, read from
// resources/demo/web/, with the image
// host's default picture of a web page card; and the comments people send
// on an article (resources/demo/web.sql).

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

std::optional<std::string> demoWebTemplate(std::string_view file)
{
    return platform::readFileContents(DemoBackend::defaultFixture().parent_path() / "web" / std::string(file));
}

std::optional<ScriptedReply> demoWebPage(const DemoCall& call)
{
    const RecordedRequest& request = call.request;
    for (const auto& [path, file] : kDemoWebPages) {
        if (request.path != path)
            continue;
        auto page = demoWebTemplate(file);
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

// A page of `article.html`: its title and text escaped, then its links
// (markup the caller built, every text in it escaped).
ScriptedReply demoWebArticle(std::string_view title, std::string_view body, const std::string& links)
{
    auto html = demoWebTemplate("article.html");
    if (!html)
        return ScriptedReply::text("这一页不见了", 404);
    demoWebFill(*html, "{{links}}", links);
    demoWebFill(*html, "{{title}}", demoWebEscaped(title));
    demoWebFill(*html, "{{body}}", demoWebEscaped(body));
    return ScriptedReply::text(std::move(*html), 200, "text/html;charset=UTF-8");
}

// The id of a page named "<prefix><id>.shtml"; nullopt for any other name.
std::optional<int64_t> demoWebPageId(std::string_view page, std::string_view prefix)
{
    constexpr std::string_view suffix = ".shtml";
    if (!page.starts_with(prefix) || !page.ends_with(suffix) || page.size() <= prefix.size() + suffix.size())
        return std::nullopt;
    return demoNumber(page.substr(prefix.size(), page.size() - prefix.size() - suffix.size()));
}

// "detail_<id>.shtml": the article's page, its title and text from the
// fixture (escaped), with a link on to the other article.
std::optional<ScriptedReply> demoWebNewsPage(const DemoCall& call)
{
    auto id = demoWebPageId(call.value("page"), "detail_");
    if (!id)
        return ScriptedReply::text("这一页不见了", 404);
    DemoStatement article(call.db, "select title, body from web_news where id = ?", { *id });
    if (!article.step())
        return ScriptedReply::text("这篇文章不见了", 404);
    std::string title = article.text(0);
    std::string body = article.text(1);
    DemoStatement other(call.db, "select id, title from web_news where id <> ? order by id limit 1", { *id });
    int64_t otherId = *id;
    std::string otherTitle = title;
    if (other.step()) {
        otherId = other.integer(0);
        otherTitle = other.text(1);
    }
    return demoWebArticle(title, body, "<p><a href=\"/app/teacher/news/detail_" + std::to_string(otherId) + ".shtml\">下一篇："
            + demoWebEscaped(otherTitle) + "</a></p>\n");
}

// The topic circles' pages, for a browser that shows them as pages (the
// in-app browser opens them natively instead): "detail_<id>.shtml" a post,
// its title and text, with a link to its circle; "group_<id>.shtml" a
// circle, its description and its posts, newest first, each a link.
std::optional<ScriptedReply> demoWebTopicPage(const DemoCall& call)
{
    std::string title;
    std::string body;
    std::string links;
    auto link = [&links](std::string_view page, int64_t id, std::string_view text) {
        links += "<li><a href=\"/app/topic/post/" + std::string(page) + std::to_string(id) + ".shtml\">" + demoWebEscaped(text) + "</a></li>\n";
    };
    if (auto postId = demoWebPageId(call.value("page"), "detail_")) {
        DemoStatement post(call.db, "select p.title, p.content, c.id, c.name from topics_posts p join topics_circles c on c.id = p.circleId "
                                    "where p.id = ? and p.deleted = 0", { *postId });
        if (!post.step())
            return ScriptedReply::text("这个帖子不见了", 404);
        title = post.text(0);
        body = post.text(1);
        link("group_", post.integer(2), post.text(3));
    } else if (auto circleId = demoWebPageId(call.value("page"), "group_")) {
        DemoStatement circle(call.db, "select name, shortDesp from topics_circles where id = ?", { *circleId });
        if (!circle.step())
            return ScriptedReply::text("这个话题圈不见了", 404);
        title = circle.text(0);
        body = circle.text(1);
        DemoStatement posts(call.db, "select id, title from topics_posts where circleId = ? and deleted = 0 order by ageMinutes, id desc",
                            { *circleId });
        while (posts.step())
            link("detail_", posts.integer(0), posts.text(1));
    } else {
        return ScriptedReply::text("这一页不见了", 404);
    }
    return demoWebArticle(title, body, "<ul>\n" + links + "</ul>\n");
}

constexpr std::size_t kDemoNewsCommentLimit = 200;

// A comment on an article: its text, not blank and at most 200 characters,
// kept with its sender; answered as the reply the article's list would show.
std::optional<ScriptedReply> demoWebNewsReply(const DemoCall& call)
{
    return demoWithNumbers(call, { "newsId" }, [&call](const std::vector<int64_t>& ids) -> std::optional<ScriptedReply> {
        const DemoUser& user = call.signedIn();
        DemoStatement article(call.db, "select id from web_news where id = ?", { ids[0] });
        if (!article.step())
            return ScriptedReply::error(404, 1001, "这篇文章不见了");
        auto body = nlohmann::json::parse(call.request.body, nullptr, false);
        if (!body.is_object() || !body.contains("content") || !body["content"].is_string())
            return demoBadRequest("评论内容不正确");
        const std::string content = body["content"].get<std::string>();
        if (demoIsBlank(content))
            return demoBadRequest("评论内容不能为空");
        if (platform::characterCount(content) > kDemoNewsCommentLimit)
            return demoBadRequest("字数超过200限制");
        // Nothing reads an article's comments back, yet each is kept: held
        // to the bound of every item's comments, they cannot grow past it.
        if (auto refused = demoCommentsRefused(call.db, "select count(*) from web_news_replies where newsId = ?", { ids[0] }))
            return *refused;
        const int64_t now = demoNowMs();
        DemoStatement insert(call.db,
            "insert into web_news_replies (newsId, senderId, content, createTime) values (?, ?, ?, ?) returning id",
            { ids[0], user.id, content, now });
        if (!insert.step())
            return ScriptedReply::error(500, 500, "评论未能保存");
        const int64_t replyId = insert.integer(0);
        std::string senderName;
        std::string senderPicture;
        DemoStatement sender(call.db, "select displayName, picture from users where id = ?", { user.id });
        if (sender.step()) {
            senderName = sender.text(0);
            senderPicture = sender.text(1);
        }
        return ScriptedReply::json({ { "id", replyId }, { "content", content }, { "likeCount", 0 }, { "createTime", now },
            { "shielded", false }, { "index", 0 }, { "senderId", user.id }, { "senderName", senderName },
            { "senderPicture", senderPicture }, { "liked", false }, { "wonderful", false }, { "picture", "" },
            { "replySimples", nlohmann::json::array() } });
    }, "文章编号不正确");
}

// The image host's default picture of a web page card, at every size the
// application asks for (after "@!").
constexpr std::string_view kDemoLinkPicturePath = "/files/app/link_default_4";

std::optional<ScriptedReply> demoWebLinkPicture(const DemoCall& call)
{
    std::string_view path = std::string_view(call.request.path).substr(0, call.request.path.find('?'));
    std::string_view rest = path.substr(kDemoLinkPicturePath.size());
    if (!rest.empty() && !rest.starts_with("@!"))
        return ScriptedReply::error(404, 404, "没有这张图片");
    auto bytes = platform::readFileContents(DemoBackend::defaultFixture().parent_path() / "web" / "link_default_4.png");
    if (!bytes)
        return ScriptedReply::error(404, 404, "没有这张图片");
    return ScriptedReply::text(std::move(*bytes), 200, "image/png");
}

constexpr DemoRoute kWebDemoRoutes[] = {
    { "GET", kDemoWebPages[0].first, demoWebPage, DemoAccess::Page },
    { "GET", kDemoWebPages[1].first, demoWebPage, DemoAccess::Page },
    { "GET", kDemoWebPages[2].first, demoWebPage, DemoAccess::Page },
    { "GET", kDemoWebPages[3].first, demoWebPage, DemoAccess::Page },
    { "GET", "/app/teacher/news/{page}", demoWebNewsPage, DemoAccess::Page },
    { "GET", "/app/topic/post/{page}", demoWebTopicPage, DemoAccess::Page },
    { "PUT", "/api/rest/v1/teacher/news/{newsId}/reply/create", demoWebNewsReply, DemoAccess::SignedIn },
    { "GET", kDemoLinkPicturePath, demoWebLinkPicture, DemoAccess::Files },
};

}

extern const DemoArea kWebDemoArea { .name = "web", .routes = kWebDemoRoutes };

}
