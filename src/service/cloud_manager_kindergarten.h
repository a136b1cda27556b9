#pragma once

// Kindergartens seen from a family: finding them by keyword and position,
// by keyword and city or around a place; a kindergarten's classes and
// detailed profile; applying for a class, leaving it and withdrawing an
// application. CloudManager inherits these; call them on
// CloudManager::sharedInstance().
//
// Each synchronous method blocks its thread for one request (never call it
// on the main queue); failures have already been shown by the error
// mapping, so lists are nullopt, records null and actions false. Keywords
// lose their leading and trailing spaces and tabs; typed texts are
// percent-encoded into the address here. Requests carry the held account's
// session key last.
//
// Completions may be empty. The searches and the profile run theirs on the
// main queue while the background task waits; the class list and leaving a
// class post theirs without waiting.

#include "service/cloud_manager_delegate.h"
#include "service/completions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

class CloudManager;
struct ClassProfile;
struct Location;
struct SchoolProfile;
struct SchoolSearchData;

// What the class-join request does to the application for a class.
inline constexpr const char* kClassActionApply = "apply";
inline constexpr const char* kClassActionQuit = "quit";
inline constexpr const char* kClassActionCancel = "cancel";

// How a search around a place is narrowed.
inline constexpr const char* kCircumSearchDefault = "default"; // the position and the city
inline constexpr const char* kCircumSearchCity = "city";       // the city only
inline constexpr const char* kCircumSearchKeyword = "keyword"; // the keyword only

class CloudManagerKindergarten : public ServiceCompletions {
public:

    CloudManagerKindergarten(const CloudManagerKindergarten&) = delete;
    CloudManagerKindergarten& operator=(const CloudManagerKindergarten&) = delete;

    // Kindergartens matching the keyword near the position.
    OptionalRecordList<SchoolProfile> requestGetKindergarten(const std::string& keyword, const Location& location,
                                                             CMErrorPtr* error = nullptr);
    void asyncRequestGetKindergarten(const std::string& keyword, const Location& location,
                                     ListCompletion<SchoolProfile> completion);
    // Kindergartens matching the keyword in the city.
    OptionalRecordList<SchoolProfile> requestGetKindergarten(const std::string& keyword, const std::string& city,
                                                             CMErrorPtr* error = nullptr);
    void asyncRequestGetKindergarten(const std::string& keyword, const std::string& city,
                                     ListCompletion<SchoolProfile> completion);
    // One page (after `offset` hits) of a search around a place; mode is one
    // of kCircumSearch…, any other sends nothing and gives nullopt.
    OptionalRecordList<SchoolSearchData> requestGetCircumKindergarten(const std::string& mode, const Location& location,
                                                                      const std::string& city, const std::string& keyword,
                                                                      int64_t offset, CMErrorPtr* error = nullptr);
    void asyncRequestGetCircumKindergarten(const std::string& mode, const Location& locaion, const std::string& city,
                                           const std::string& keyword, int64_t offset,
                                           ListCompletion<SchoolSearchData> completion);
    OptionalRecordList<ClassProfile> requestGetClassOfKindergarten(int64_t schoolId, CMErrorPtr* error = nullptr);
    void asyncRequestGetClassOfKindergarten(int64_t schoolId, ListCompletion<ClassProfile> completion);
    // The profile with "desc", "pictures" and "notice" kept as JSON texts.
    std::shared_ptr<SchoolProfile> requestGetSchoolProfileDetailBySchoolId(int64_t schoolId);
    void asyncRequestGetSchoolProfileDetailBySchoolId(int64_t schoolId,
                                                      std::function<void(std::shared_ptr<SchoolProfile>)> completion);

    // Sends the class action (kClassAction…) for the child and the class.
    // True when the service answered with the child's profile: the profile
    // is stored, and the account is reloaded from the store and held.
    [[nodiscard]] bool doAction(const std::string& action, int64_t classId, int64_t childId, CMErrorPtr* error = nullptr);
    // Applies, then starts the data synchronisation whatever the outcome,
    // then sends didJoinClass.
    void asyncRequestJoinClassOfKindergarten(int64_t classId, int64_t childId);
    // Leaves the class; on success starts the data synchronisation, then
    // posts completion(outcome).
    void asyncQuitClassOfKindergartenWithCompletion(int64_t classId, int64_t childId,
                                                    FlagCompletion completion);
    // Withdraws the application, then sends didRevokeJoinClass.
    void asyncRevokeJoinClass(int64_t classId, int64_t childId);

protected:
    CloudManagerKindergarten() = default;
    ~CloudManagerKindergarten() = default;

private:
    CloudManager& self();
};

}
