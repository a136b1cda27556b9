// Painting a busy screen as `snap`, `inside` and `readable` paint it: the
// picture alone, the picture with its texts noted (where each landed, on
// what ground), and with the texts noted and each looked at for glyphs
// drawn over an earlier text's (what `readable` adds). The last two differ
// only by that search, whose cost is reported against the painting as the
// counter "overlap_share" of the painting with texts noted.
// Three screens: an inbox under a navigation bar, a row of six segments of
// dynamic width and a tab bar, each row a name, a line of mixed scripts, a
// time and a count (about forty texts); and a month's grid of days, each
// with its day and its lunar date (about ninety texts, most sharing a line
// with six others); and the inbox laid out wrong, each row's time drawn
// over its name, where the search reads pixels in every row.
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

std::shared_ptr<UILabel> benchLabel(const CGRect& frame, std::string text, double size, const UIColor& color)
{
    auto label = UIView::make<UILabel>(frame);
    label->setText(std::move(text));
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(color);
    return label;
}

// Rows as a family's inbox shows them, in the scripts its people write.
class InboxRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // A faulty layout draws each row's time over its name, so the search
    // reads the pixels of every row.
    explicit InboxRows(bool timesOverNames)
        : m_timeLeft(timesOverNames ? 70 : 240)
    {
    }
    int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t) override { return 40; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override
    {
        static const std::array<const char*, 5> names { "王丽老师", "Zhang Wei 张伟", "สมชาย ใจดี", "أحمد الزهراني", "小明妈妈 🌻" };
        static const std::array<const char*, 5> lines { "明天上午九点开家长会，请准时参加 📅", "Please bring the picture book back on Friday",
            "พรุ่งนี้โรงเรียนปิด เพราะวันหยุดราชการ", "اتصلوا على الرقم من فضلكم 138-0000-0001", "今天的作业：画一幅春天的画 🎨🌸" };
        auto cell = table.dequeueReusableCellWithIdentifier("inbox");
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "inbox");
            cell->contentView()->addSubview(benchLabel({ 60, 8, 170, 20 }, "", 15, UIColor::blackColor()));
            cell->contentView()->addSubview(benchLabel({ 60, 32, 250, 18 }, "", 13, UIColor::rgb(128, 128, 128)));
            cell->contentView()->addSubview(benchLabel({ m_timeLeft, 8, 70, 16 }, "", 11, UIColor::rgb(160, 160, 160)));
            auto count = UIView::make<UIButton>(CGRect(20, 6, 28, 18));
            count->setBackgroundColor(UIColor::rgb(248, 102, 66));
            cell->contentView()->addSubview(count);
        }
        const auto& views = cell->contentView()->subviews();
        const size_t at = size_t(indexPath.row) % names.size();
        std::static_pointer_cast<UILabel>(views[0])->setText(names[at]);
        std::static_pointer_cast<UILabel>(views[1])->setText(lines[at]);
        std::static_pointer_cast<UILabel>(views[2])->setText(std::to_string(8 + indexPath.row % 12) + ":" + std::to_string(10 + indexPath.row));
        std::static_pointer_cast<UIButton>(views[3])->setTitle(std::to_string(1 + indexPath.row % 9), UIControlStateNormal);
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 58; }

private:
    double m_timeLeft;
};

class InboxScreen : public UIViewController {
public:
    explicit InboxScreen(bool timesOverNames = false)
        : rows(std::make_shared<InboxRows>(timesOverNames))
    {
    }
    std::shared_ptr<InboxRows> rows;

protected:
    void viewDidLoad() override
    {
        auto circles = UIView::make<UISegmentedControl>(
            std::vector<std::string> { "育儿交流", "亲子手工", "幼儿园生活", "园所主页", "绘本阅读", "健康饮食" });
        circles->setFrame({ 0, 0, 280, 40 });
        circles->setSegmentWidthStyle(UISegmentedControlSegmentWidthStyle::Dynamic);
        circles->setSelectedSegmentIndex(0);
        view()->addSubview(circles);
        auto table = UIView::make<UITableView>(CGRect(0, 40, 320, 415));
        table->setDataSource(rows);
        table->setDelegate(rows);
        view()->addSubview(table);
    }
};

// A month of days, seven to a line, each its day and its lunar date.
class MonthScreen : public UIViewController {
protected:
    void viewDidLoad() override
    {
        static const std::array<const char*, 10> lunar { "初一", "初二", "初三", "初四", "初五", "十五", "廿一", "腊八", "小寒", "除夕" };
        const double width = 320.0 / 7;
        for (int day = 0; day < 42; ++day) {
            const double x = (day % 7) * width;
            const double y = 10 + (day / 7) * 62.0;
            view()->addSubview(benchLabel({ x, y, width, 22 }, std::to_string(1 + day % 31), 17, UIColor::blackColor()));
            view()->addSubview(benchLabel({ x, y + 24, width, 14 }, lunar[size_t(day) % lunar.size()], 10, UIColor::rgb(150, 150, 150)));
        }
    }
};

std::shared_ptr<UIWindow> showInTabs(std::shared_ptr<UIViewController> screen, const char* title)
{
    screen->setTitle(title);
    auto stack = UINavigationController::make(screen);
    std::vector<std::shared_ptr<UIViewController>> tabs { stack };
    for (const char* name : { "班级圈", "探索", "我" }) {
        auto other = std::make_shared<UIViewController>();
        other->tabBarItem().title = name;
        tabs.push_back(UINavigationController::make(other));
    }
    stack->tabBarItem().title = "成长记";
    auto tabBar = std::make_shared<UITabBarController>();
    tabBar->setViewControllers(tabs);
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(tabBar);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    // Once before the clock runs: the faces opened and the texts shaped
    // the first time are what any painting after it finds ready.
    benchmark::DoNotOptimize(pictureOfScreenWithTexts().picture);
    return window;
}

enum class Painting { PictureAlone, TextsNoted, TextsNotedAndOverlapsLookedFor };

void paintScreen(benchmark::State& state, const std::shared_ptr<UIWindow>& window, Painting painting)
{
    size_t texts = 0;
    size_t drawnOver = 0;
    for (auto _ : state) {
        if (painting == Painting::PictureAlone) {
            benchmark::DoNotOptimize(pictureOfScreen());
            continue;
        }
        auto painted = pictureOfScreenWithTexts(
            painting == Painting::TextsNoted ? DrawnOverlaps::NotLookedFor : DrawnOverlaps::LookedFor);
        texts = painted.texts.size();
        drawnOver = size_t(std::count_if(painted.texts.begin(), painted.texts.end(), [](const DrawnText& t) { return t.drawnOver.has_value(); }));
        benchmark::DoNotOptimize(painted.picture);
    }
    state.counters["texts"] = double(texts);
    state.counters["drawn_over"] = double(drawnOver);
    (void)window;
}

// The search's share of the painting, measured in turns of both within one
// run so a machine's load falls on each alike: what it adds over the
// painting with texts noted, over that painting.
void overlapShare(benchmark::State& state, const std::shared_ptr<UIWindow>& window)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration noted {};
    Clock::duration looked {};
    auto timed = [](DrawnOverlaps overlaps) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(pictureOfScreenWithTexts(overlaps).picture);
        return Clock::now() - start;
    };
    // Each goes first every other time, so neither finds the caches
    // warmed by the other more often.
    bool lookedFirst = false;
    for (auto _ : state) {
        if (lookedFirst)
            looked += timed(DrawnOverlaps::LookedFor);
        noted += timed(DrawnOverlaps::NotLookedFor);
        if (!lookedFirst)
            looked += timed(DrawnOverlaps::LookedFor);
        lookedFirst = !lookedFirst;
    }
    state.counters["overlap_share"] = noted.count() > 0 ? double((looked - noted).count()) / double(noted.count()) : 0;
    (void)window;
}

void BM_PaintInbox(benchmark::State& state)
{
    auto window = showInTabs(std::make_shared<InboxScreen>(), "消息");
    paintScreen(state, window, Painting(state.range(0)));
}
BENCHMARK(BM_PaintInbox)->DenseRange(0, 2)->ArgName("alone_noted_overlaps")->Unit(benchmark::kMillisecond);

void BM_PaintInboxTimesOverNames(benchmark::State& state)
{
    auto window = showInTabs(std::make_shared<InboxScreen>(true), "消息");
    paintScreen(state, window, Painting(state.range(0)));
}
BENCHMARK(BM_PaintInboxTimesOverNames)->DenseRange(0, 2)->ArgName("alone_noted_overlaps")->Unit(benchmark::kMillisecond);

void BM_PaintMonth(benchmark::State& state)
{
    auto window = showInTabs(std::make_shared<MonthScreen>(), "十二月");
    paintScreen(state, window, Painting(state.range(0)));
}
BENCHMARK(BM_PaintMonth)->DenseRange(0, 2)->ArgName("alone_noted_overlaps")->Unit(benchmark::kMillisecond);

void BM_OverlapShareInbox(benchmark::State& state)
{
    overlapShare(state, showInTabs(std::make_shared<InboxScreen>(), "消息"));
}
BENCHMARK(BM_OverlapShareInbox)->Unit(benchmark::kMillisecond);

void BM_OverlapShareInboxTimesOverNames(benchmark::State& state)
{
    overlapShare(state, showInTabs(std::make_shared<InboxScreen>(true), "消息"));
}
BENCHMARK(BM_OverlapShareInboxTimesOverNames)->Unit(benchmark::kMillisecond);

void BM_OverlapShareMonth(benchmark::State& state)
{
    overlapShare(state, showInTabs(std::make_shared<MonthScreen>(), "十二月"));
}
BENCHMARK(BM_OverlapShareMonth)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
