/*
 * Converts the two packed texts of a week summary to and from per-aspect values. Ratings travel as
 * numbers each closed by ";", descriptions as a JSON object. Both rely on one fixed order of
 * aspects, so a position means the same aspect in the ratings array, the field list and texts().
 */
#include "core/model/week_summary_records.h"

#include "core/model/field_codec.h"
#include "core/model/json_mapper.h"

namespace sprout {

const KeyTable& WeekSummary::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "summaryId", "id" } };
    return table;
}

std::string WeekSummary::newWeekDetail()
{
    // Seven defaults give "3;3;3;3;3;3;3;".
    std::array<int64_t, kWeekSummaryAspects> ratings;
    ratings.fill(kDefaultWeekRating);
    return weekDetailWithRatings(ratings);
}

std::array<int64_t, kWeekSummaryAspects> WeekSummary::ratingsOfWeekDetail(std::string_view weekDetail)
{
    std::array<int64_t, kWeekSummaryAspects> ratings;
    // Filling first lets the loop skip missing parts: "5;;2" yields 5, 3, 2, 3, 3, 3, 3.
    ratings.fill(kDefaultWeekRating);
    size_t start = 0;
    for (size_t i = 0; i < kWeekSummaryAspects && start < weekDetail.size(); ++i) {
        size_t end = weekDetail.find(';', start);
        if (end == std::string_view::npos)
            end = weekDetail.size();
        // The text ends with ";", so the part after the last one is empty:
        // an empty or unreadable part counts as missing.
        if (auto rating = codec::integerFromText(weekDetail.substr(start, end - start)))
            ratings[i] = *rating;
        // After a last part without ";" this passes the end of the text, and the loop condition
        // then stops before substr could throw.
        start = end + 1;
    }
    return ratings;
}

std::string WeekSummary::weekDetailWithRatings(const std::array<int64_t, kWeekSummaryAspects>& ratings)
{
    std::string text;
    for (int64_t rating : ratings)
        text += std::to_string(rating) + ";";
    return text;
}

WeekSummaryDesp WeekSummaryDesp::despWithText(std::string_view weekDesp)
{
    auto desp = objectWithJSONString<WeekSummaryDesp>(weekDesp);
    return desp ? *desp : WeekSummaryDesp {};
}

WeekSummaryDesp WeekSummaryDesp::despWithTexts(const std::vector<std::string>& texts)
{
    WeekSummaryDesp desp;
    // Keep this order equal to that of texts(), or words move to another aspect on a round trip.
    std::string* fields[] = { &desp.eatDesp, &desp.drinkDesp, &desp.sleepDesp, &desp.poopDesp, &desp.sportsDesp, &desp.studyDesp,
                              &desp.emotionsDesp };
    for (size_t i = 0; i < kWeekSummaryAspects && i < texts.size(); ++i)
        *fields[i] = texts[i];
    return desp;
}

std::array<std::string, kWeekSummaryAspects> WeekSummaryDesp::texts() const
{
    return { eatDesp, drinkDesp, sleepDesp, poopDesp, sportsDesp, studyDesp, emotionsDesp };
}

}
