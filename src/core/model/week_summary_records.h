#pragma once

// The weekly summary between a teacher and a parent, a kindergarten's week
// menu and a family-merge request.

#include "core/model/base_model.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// The seven rated aspects of a week summary, in their stored order: eating,
// drinking, sleeping, toilet, sports, study, emotions.
inline constexpr size_t kWeekSummaryAspects = 7;
// The rating of an aspect nobody has rated.
inline constexpr int64_t kDefaultWeekRating = 3;

// One child's summary for one week. Its table is never created.
struct WeekSummary : BaseModel {
    int64_t byParent = 0;  // the answering parent; 0 until answered
    int64_t byTeacher = 0; // the writing teacher; 0 until written
    int64_t childId = 0;
    int64_t classId = 0;
    int64_t summaryId = 0; // JSON key "id"
    int64_t status = 0;
    std::string parentSaid;
    std::string teacherSaid;
    std::string byParentName;
    std::string byTeacherName;
    std::string weekDetail; // the ratings, each a number followed by ";"
    std::string weekDesp;   // JSON text of a WeekSummaryDesp
    int64_t weekTime = 0;   // the week, ms

    static std::string getPrimaryKey() { return "summaryId"; }
    static const KeyTable& replacedKeyFromPropertyName();

    // The ratings text of a new summary: every aspect rated 3.
    static std::string newWeekDetail();
    // The ratings of a ratings text: its first seven ";"-separated parts, 3
    // for a part that is missing or not a number.
    static std::array<int64_t, kWeekSummaryAspects> ratingsOfWeekDetail(std::string_view weekDetail);
    // The ratings text of seven ratings.
    static std::string weekDetailWithRatings(const std::array<int64_t, kWeekSummaryAspects>& ratings);
    std::array<int64_t, kWeekSummaryAspects> ratings() const { return ratingsOfWeekDetail(weekDetail); }
};
BOOST_DESCRIBE_STRUCT(WeekSummary, (BaseModel),
                      (byParent, byTeacher, childId, classId, summaryId, status, parentSaid, teacherSaid, byParentName, byTeacherName,
                       weekDetail, weekDesp, weekTime))

// The words for the seven aspects, carried as JSON text in weekDesp.
struct WeekSummaryDesp {
    std::string eatDesp;
    std::string drinkDesp;
    std::string sleepDesp;
    std::string poopDesp;
    std::string sportsDesp;
    std::string studyDesp;
    std::string emotionsDesp;

    // The words of a weekDesp text; all empty when the text is empty or not
    // a JSON object.
    static WeekSummaryDesp despWithText(std::string_view weekDesp);
    // The fields filled in order from the texts; those without a text stay
    // empty, texts beyond the seventh are ignored.
    static WeekSummaryDesp despWithTexts(const std::vector<std::string>& texts);
    std::array<std::string, kWeekSummaryAspects> texts() const;
};
BOOST_DESCRIBE_STRUCT(WeekSummaryDesp, (), (eatDesp, drinkDesp, sleepDesp, poopDesp, sportsDesp, studyDesp, emotionsDesp))

// A child's entry in a class's summaries of one week.
struct ChildWeekSummary : BaseModel {
    int64_t childId = 0;
    int64_t status = 0;
    std::string childName;
    std::string childPicture;
};
BOOST_DESCRIBE_STRUCT(ChildWeekSummary, (BaseModel), (childId, status, childName, childPicture))

// One dish or meal of a day; the JSON keys are capitalised.
struct Recipe {
    std::string Content; // what is served
    std::string Type;    // the meal
};
BOOST_DESCRIBE_STRUCT(Recipe, (), (Content, Type))

// One day of a kindergarten's week menu ("星期六", "星期日" tell whether the
// weekend has dishes).
struct RecipeProfile {
    std::string Week;
    std::vector<std::shared_ptr<Recipe>> recipes;
};
BOOST_DESCRIBE_STRUCT(RecipeProfile, (), (Week, recipes))

// A request to merge another family into the user's.
struct FamilyMergeProfile : BaseModel {
    int64_t userId = 0; // the requesting user
    std::string childPicture;
    std::string childName;
    std::string userName;
    std::string userPicture;
    std::string userPhone;
    bool results = false;
    int64_t syncTime = 0; // ms
};
BOOST_DESCRIBE_STRUCT(FamilyMergeProfile, (BaseModel),
                      (userId, childPicture, childName, userName, userPicture, userPhone, results, syncTime))

}
