#pragma once

// A kindergarten's archive and profile: the class moments that can be
// archived, taking a moment into the archive or out of it, paging a
// school's archive, the school's profile with its description sections, a
// section's cover, a section's text and pictures, and the profile with its
// logo. CloudManager inherits these; call them on
// CloudManager::sharedInstance().
//
// Nothing is stored and no event is sent. Each synchronous method blocks its
// thread for the whole exchange and fills *error (when given) with the
// failed reply's error with its moreInfo. Lists are null unless the reply is
// a JSON array; flags are true for every status from 200 to 299. Covers and
// logos are scaled to 640 on the longer side, section pictures to 1920.
//
// The twins run on the global queue and post their completion to the main
// queue without waiting; an empty completion is not called. The section
// save is the exception: see there.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/completions.h"

#include "platform/ui/forward.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class CloudManager;
struct SchoolArchivesModel;
struct SchoolDescriptionModel;
struct SchoolMessage;
struct SubmitClassMonment;

// Section kinds, sent as a section's "type" and as the kind of its cover.
inline constexpr const char* kSchoolSectionScenery = "SCHOOL_SCENERY";
inline constexpr const char* kSchoolSectionTeachers = "SCHOOL_TRACHER";
inline constexpr const char* kSchoolSectionEnrolment = "SCHOOL_STUDENT";

class CloudManagerSchoolArchives : public ServiceCompletions {
public:
    using SchoolMessageCompletion = std::function<void(std::shared_ptr<SchoolMessage>, CMErrorPtr)>;
    // The section's id as the service answered it, or nullopt; the error is
    // always null.
    using SectionIdCompletion = std::function<void(std::optional<std::string>, CMErrorPtr)>;
    // Progress and outcome of a section save: (true, i) before each attempt
    // at item i (counted from 0), (true, n) once all n items are sent,
    // (false, 0) when the save failed; nothing follows the last two.
    using UploadCompletion = std::function<void(bool success, size_t count)>;

    CloudManagerSchoolArchives(const CloudManagerSchoolArchives&) = delete;
    CloudManagerSchoolArchives& operator=(const CloudManagerSchoolArchives&) = delete;

    // One page of the moments that can be archived: minDataId 0 for the
    // first, then the momentId of the last entry held.
    OptionalRecordList<SchoolArchivesModel> getSchoolArchivesWithMinDataId(int64_t minDataId, CMErrorPtr* error);
    void asyncGetSchoolArchivesWithMinDataId(int64_t minDataId, ListCompletion<SchoolArchivesModel> completion);
    // Takes a moment into the archive, or out of it.
    [[nodiscard]] bool setSchoolArchivesWithMomentId(int64_t momentId, CMErrorPtr* error);
    void asyncSetSchoolArchivesWithMomentId(int64_t momentId, FlagCompletion completion);
    [[nodiscard]] bool cancelSchoolArchivesWithMomentId(int64_t momentId, CMErrorPtr* error);
    void asyncCancelSchoolArchivesWithMomentId(int64_t momentId, FlagCompletion completion);
    // One page of a school's archive, paged as above.
    OptionalRecordList<SchoolArchivesModel> getLastPartSchoolArchivesWithSchoolId(int64_t schoolId, int64_t andMinDataId,
                                                                                  CMErrorPtr* error);
    void asyncGetLastPartSchoolArchivesWithSchoolId(int64_t schoolId, int64_t andMinDataId,
                                                    ListCompletion<SchoolArchivesModel> completion);
    // The school's profile with its description sections.
    std::shared_ptr<SchoolMessage> getSchoolArchivesDescriptionWithSchoolId(int64_t schoolId, CMErrorPtr* error);
    void asyncGetSchoolArchivesDescriptionWithSchoolId(int64_t schoolId, SchoolMessageCompletion completion);

    // Sets the cover of the section of that kind. *error is left as it was
    // on success. A picture that cannot be encoded is refused unsent.
    [[nodiscard]] bool createSchoolArchivesTitlePageWithImgae(const platform::UIImagePtr& image, const std::string& descType,
                                                CMErrorPtr* error);
    void asyncCreateSchoolArchivesTitlePageWithImgae(platform::UIImagePtr image, std::string descType,
                                                     FlagCompletion completion);
    // Saves the school's profile, and the logo when one is given (a logo
    // that cannot be encoded refuses the whole save, unsent).
    [[nodiscard]] bool postKindergartenMessageWithImg(const platform::UIImagePtr& img, const SchoolMessage& andSchoolMessage,
                                        CMErrorPtr* error);
    void asyncPostKindergartenMessageWithImg(platform::UIImagePtr img, SchoolMessage andSchoolMessage,
                                             FlagCompletion completion);

    // Saves a section's kind (from the record; none for no record) and text,
    // deleting the pictures whose ids deletePictureIds lists (joined by ",";
    // "" for none). Runs on the calling thread, blocking it, and calls the
    // completion before returning.
    void asyncCreateschoolArchivesDescriptionWithSchoolDescriptionModel(
        const std::shared_ptr<SchoolDescriptionModel>& descriptionModel, const std::string& titleContent,
        const std::string& deletePictureIds, const SectionIdCompletion& completion);

    // Saves a section's text, then its items one request each in display
    // order (kept pictures send caption and id, new ones their picture too).
    // A picture the service does not accept is tried again, at most three
    // attempts in all. Runs as one task on the global queue and calls the
    // completion on that thread, repeatedly (see UploadCompletion). A new
    // item without a picture refuses the save before anything is sent.
    void asyncCreateSchoolArchivesTextAndPicWithTitleContent(std::string titleContent,
                                                             std::vector<SubmitClassMonment> submitClassMoment,
                                                             std::shared_ptr<SchoolDescriptionModel> schoolDescriptionModel,
                                                             std::string deletePictureIds, UploadCompletion completion);

protected:
    CloudManagerSchoolArchives() = default;
    ~CloudManagerSchoolArchives() = default;

private:
    CloudManager& self();
    // The section request: the id the service answered, or nullopt.
    std::optional<std::string> saveSectionText(const std::shared_ptr<SchoolDescriptionModel>& descriptionModel,
                                               const std::string& titleContent, const std::string& deletePictureIds);
    void saveSectionWithPictures(const std::string& titleContent, const std::vector<SubmitClassMonment>& items,
                                 const std::shared_ptr<SchoolDescriptionModel>& descriptionModel,
                                 const std::string& deletePictureIds, const UploadCompletion& report);
};

}
