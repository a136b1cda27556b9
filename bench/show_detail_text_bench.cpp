// The show detail opened on a show whose texts are 10 MB each (the text,
// the label, the sender's name and the channel of the show, a best reply,
// and a fresh reply with its sender's name), served by a local server and
// shown as the terminal shows a screen. The screen must lay out and keep
// only what a label can show of each text:
//   - "peak": the growth of the process's resident peak while the detail
//     opens, at most kShowTextBenchPeakTimesReply times the replies' size
//     (the transport, the parser and the mapping each hold a copy for a
//     while);
//   - "kept": the heap still in use once the screen is up, at most
//     kShowTextBenchKeptTimesReply times the replies' size.
// One run per process: memory freed by a run and kept by the allocator
// would hide the next run's peak.
#include "app/features/show_feed/baby_show_detail_controller.h"
#include "app/features/show_feed/baby_show_detail_header_view.h"
#include "app/features/show_feed/baby_show_detail_view.h"
#include "app/features/show_feed/scenes.h"

#include "demo/loopback_server.h"

#include "terminal/screen_text.h"

#include "core/helpers/screen_registry.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

#include "bench_main.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace sprout {
namespace {

constexpr double kShowTextBenchPeakTimesReply = 4.5;
constexpr double kShowTextBenchKeptTimesReply = 0.25;

constexpr int64_t kShowTextBenchShow = 4242;

// A long text as people write it: an address, a mention, a topic and a
// telephone number at the start (so every kind of link is looked for), then
// lines of Chinese.
std::string longShowText(std::size_t bytes)
{
    std::string text = "运动会 http://school.example.com/day @王老师 #运动会# 13800000001\n";
    const std::string line = "今天幼儿园开运动会，孩子们玩得很开心，跑步、跳绳、拔河，每个人都得了一朵小红花。\n";
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

nlohmann::json showReply(int64_t id, const std::string& name, const std::string& text)
{
    return { { "id", id }, { "senderId", 6 }, { "senderName", name }, { "content", text }, { "createTime", 0 }, { "likeCount", 0 },
        { "liked", false }, { "senderPicture", "" }, { "replySimples", nlohmann::json::array() } };
}

// Four 10 MB texts and a best reply: under the transport's 64 MB limit of
// one reply.
std::string showDetailBody(const std::string& text)
{
    nlohmann::json show = { { "id", kShowTextBenchShow }, { "senderId", 5 }, { "senderName", text }, { "senderPicture", "" },
        { "childName", "张小明" }, { "childInfo", "大一班" }, { "content", text }, { "label", text }, { "channelName", text }, { "channelId", 3 },
        { "pictures", nlohmann::json::array() }, { "likeCount", 3 }, { "freshReplyCount", 1 }, { "readCount", 0 },
        { "wonderfulReplys", nlohmann::json::array({ showReply(1, "李静", text) }) }, { "favourite", false }, { "liked", false },
        { "createTime", 0 }, { "fans", false }, { "wonderfulReplyCount", 1 }, { "editable", false }, { "purview", 1 } };
    return show.dump();
}

// The process's resident memory, and its peak since the last reset, in
// bytes (Linux: /proc/self/status).
std::int64_t residentBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.starts_with(prefix))
            return std::stoll(line.substr(prefix.size())) * 1024;
    return -1;
}

// The bytes the allocator has handed out and not had back, in every arena.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Makes the peak start again from the memory resident now.
bool resetResidentPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

void BM_ShowDetailOfLongTexts(benchmark::State& state)
{
    const std::string text = longShowText(static_cast<std::size_t>(state.range(0)));
    const std::string detailBody = showDetailBody(text);
    const std::string freshBody = nlohmann::json::array({ showReply(2, text, text) }).dump();
    LoopbackServer server("", [&](const RecordedRequest& request) -> std::optional<ScriptedReply> {
        const std::string shows = "/api/rest/lumo/show/v40/";
        if (request.path == shows + std::to_string(kShowTextBenchShow) + "/detail")
            return ScriptedReply::text(detailBody, 200, "application/json;charset=UTF-8");
        if (request.path == shows + "reply/" + std::to_string(kShowTextBenchShow) + "/list" && request.queryValue("offset") == "0")
            return ScriptedReply::text(freshBody, 200, "application/json;charset=UTF-8");
        return ScriptedReply::text("[]", 200, "application/json;charset=UTF-8");
    });
    server.setRejectUnsigned(false);
    server.setRecording(false);
    if (server.port() == 0) {
        state.SkipWithError("the local server could not listen");
        return;
    }
    auto& settings = platform::Settings::shared();
    settings.set("apiHost", LoopbackServer::host());
    settings.set("apiPort", std::to_string(server.port()));
    signInBenchAccount({ .userId = 700, .displayName = "王丽" });
    platform::UserDefaults::standard().setBool(BabyShowDetailController::kGuideKey, true);
    registerShowFeedScenes();
    const double replyBytes = static_cast<double>(detailBody.size() + freshBody.size());

    double growth = 0;
    double kept = 0;
    for (auto _ : state) {
        auto window = std::make_shared<platform::UIWindow>();
        auto navigation = platform::UINavigationController::make(std::make_shared<platform::UIViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        platform::runUntilQuiet(std::chrono::seconds(10));
        if (!resetResidentPeak()) {
            state.SkipWithError("the resident peak cannot be reset");
            break;
        }
        const std::int64_t before = residentBytes("VmRSS");
        const double heapBefore = heapInUse();

        auto screen = ScreenRegistry::shared().instantiate("BabyShowDetailController", { { "showId", std::to_string(kShowTextBenchShow) } });
        navigation->pushViewController(screen, false);
        platform::runUntilQuiet(std::chrono::seconds(120));
        window->layoutIfNeeded();
        // As the terminal shows it to a person.
        const std::string shown = renderScreen(screenTargets());
        growth = static_cast<double>(residentBytes("VmHWM") - before);
        kept = heapInUse() - heapBefore;

        state.PauseTiming();
        auto pager = std::dynamic_pointer_cast<BabyShowDetailController>(screen);
        auto page = pager ? pager->currentPage() : nullptr;
        if (!page || page->headerView()->contentLabel()->text().empty() || shown.find("今天幼儿园开运动会") == std::string::npos)
            state.SkipWithError("the show's text is not on screen");
        window->setRootViewController(nullptr);
        platform::runUntilQuiet(std::chrono::seconds(10));
        state.ResumeTiming();
    }
    state.counters["reply MB"] = replyBytes / 1e6;
    state.counters["peak MB"] = growth / 1e6;
    state.counters["peak x reply"] = growth / replyBytes;
    state.counters["kept MB"] = kept / 1e6;
    state.counters["kept x reply"] = kept / replyBytes;
    if (growth > kShowTextBenchPeakTimesReply * replyBytes)
        state.SkipWithError("opening the show took more memory than a few copies of its replies");
    else if (kept > kShowTextBenchKeptTimesReply * replyBytes)
        state.SkipWithError("the open show keeps more than what its labels can show");
}
BENCHMARK(BM_ShowDetailOfLongTexts)->Arg(10'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}
}

int main(int argc, char** argv)
{
    return runBenchmarksInPrivateHome(argc, argv);
}
