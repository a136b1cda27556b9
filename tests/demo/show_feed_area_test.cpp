// The demo's answers to the show feed: the grids by school and record time,
// likes once per person, and the search that takes a keyword as text only.
#include "demo_area_test_support.h"

#include "restapi/models.h"
#include "restapi/resources.h"

#include "platform/foundation/dispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sprout {
namespace {

class DemoShowFeedAreaTest : public DemoAreaTest {
protected:
    // Turns the callback into a return value. The callback writes to a local by reference, so the
    // queue has to run quiet before this returns; a missing list leaves the result empty.
    std::vector<std::shared_ptr<GenChildShow>> grid(int64_t schoolId, int64_t recordTime)
    {
        std::vector<std::shared_ptr<GenChildShow>> shows;
        LuMoShowResource::fetchChildShow_rdWithSchoolId(schoolId, "", 0, "NO", recordTime, nullptr,
            [&](bool success, std::optional<std::vector<std::shared_ptr<GenChildShow>>> list) {
                EXPECT_TRUE(success);
                if (list)
                    shows = *list;
            });
        EXPECT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20)));
        return shows;
    }

    // No value means that the request failed or never answered, which keeps it apart from "-1", an
    // answer that did arrive.
    std::optional<std::string> like(int64_t recordId)
    {
        std::optional<std::string> answer;
        LuMoShowResource::likeLuMoShowWithRecordId(recordId, nullptr, [&](bool success, std::optional<std::string> text) {
            if (success)
                answer = text;
        });
        EXPECT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20)));
        return answer;
    }
};

TEST_F(DemoShowFeedAreaTest, GridsPageByRecordTimeAndTheSchoolGridHoldsOnlyItsChildren)
{
    ASSERT_TRUE(signIn("13900000001", "sprout2026"));
    // The time is an upper bound, set here beyond the seeded shows to get the first page. The last
    // show's time then serves as the bound for the next page.
    auto first = grid(0, 4'000'000'000'000);
    ASSERT_EQ(first.size(), 6u);
    auto second = grid(0, first.back()->recordTime);
    ASSERT_FALSE(second.empty());
    // Strictly earlier, so the show at the edge of the first page is not repeated on the second.
    EXPECT_LT(second.front()->recordTime, first.back()->recordTime);
    for (const auto& show : grid(12, 4'000'000'000'000))
        EXPECT_TRUE(show->childId == 301 || show->childId == 302 || show->childId == 303) << show->childId;
}

TEST_F(DemoShowFeedAreaTest, APersonLikesAShowOnce)
{
    ASSERT_TRUE(signIn("13900000001", "sprout2026"));
    EXPECT_EQ(like(12100), "12346");
    EXPECT_EQ(like(12100), "-1");
    // This show answers "-1" at its first like here, so the refusal does not depend on a like made
    // in the same run.
    EXPECT_EQ(like(12101), "-1");
}

TEST_F(DemoShowFeedAreaTest, APersonDeletesOnlyTheirOwnRepliesAndReportsOnlyOthers)
{
    ASSERT_TRUE(signIn("13900000001", "sprout2026"));
    // The result starts as false, so a callback that never comes counts as refused.
    const auto report = [](int64_t replyId) {
        bool done = false;
        ReportResource::reportWithReportType("BABYSHOWREPLY", replyId, nullptr, [&](bool success, std::optional<std::string>) { done = success; });
        EXPECT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20)));
        return done;
    };
    const auto remove = [](int64_t replyId) {
        bool done = false;
        LuMoShowResource::removeLuMoShowReplyWithReplyId(replyId, nullptr, [&](bool success, std::optional<std::string>) { done = success; });
        EXPECT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20)));
        return done;
    };
    // 12201 is 王丽's reply, 12204 and 12206 the parent's own.
    EXPECT_TRUE(report(12201));
    EXPECT_FALSE(report(12204));
    // An id that belongs to no reply is refused as well.
    EXPECT_FALSE(report(99999));
    EXPECT_FALSE(remove(12201));
    // Deletes a different reply from the one reported above, so the two checks do not disturb each
    // other. The repeat must fail because the reply is gone.
    EXPECT_TRUE(remove(12206));
    EXPECT_FALSE(remove(12206));
}

TEST_F(DemoShowFeedAreaTest, SearchTakesTheKeywordAsTextOnly)
{
    ASSERT_TRUE(signIn("13900000001", "sprout2026"));
    std::vector<std::shared_ptr<SabrelLuMoShowChildSearchDTO>> hits;
    // "%" and "_" are wildcards in an SQL LIKE. Passed through as a pattern, either would match
    // names at large; taken as text, they find nothing.
    for (const std::string keyword : { "小", "%", "_" }) {
        // The callback assigns only when a list arrives, so without this the hits of the previous
        // keyword would be checked again.
        hits.clear();
        SabrelSearchChildResourceImpl::findChildWithKeyword(keyword, 0, nullptr,
            [&](bool, std::optional<std::vector<std::shared_ptr<SabrelLuMoShowChildSearchDTO>>> list) {
                if (list)
                    hits = *list;
            });
        ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20)));
        if (keyword == "小") {
            // Other areas seed children too: every hit has the keyword.
            EXPECT_FALSE(hits.empty());
            for (const auto& hit : hits)
                EXPECT_NE(hit->name.find("小"), std::string::npos) << hit->name;
        } else
            EXPECT_TRUE(hits.empty()) << keyword;
    }
}

}
}
