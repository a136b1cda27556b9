#pragma once

#include "app/features/course_tasks/course_table_header_view.h"

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo_browser.h"

#include "restapi/rest_types.h"

#include "platform/ui/image_picker_controller.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// Exactly seven day records, Monday first: for each weekday the first
// record of that name (the same object), else a new record with only the
// name. Records of other names and later duplicates are dropped.
CourseDayList normalizedCourseDays(const CourseDayList& days);
// The multipart entity of a save: "classCourseRequest" (the request's JSON,
// pretty-printed; the day list only in the text form) and, for a picture,
// "picture" (the picture upright, JPEG 0.75 or PNG).
MultipartEntity courseSaveEntity(int64_t classId, int64_t tableType, const CourseDayList& days, const platform::UIImagePtr& picture);

// A teacher edits the week's course table as a text table by half-day or
// as one picture; "完成" saves the whole week in one request, hands the
// edited week back and pops. The opener sets the form, the picture shown,
// the day list and submitSuccessHandler before pushing. Main thread.
class BabyScheduleCourseEditController : public BaseTableViewController,
                                         public ZoviPhotoBrowserDelegate,
                                         public platform::UIImagePickerControllerDelegate {
public:
    static constexpr const char* kNothingToSave = "请编辑后提交";
    static constexpr const char* kLeaveQuestion = "您修改的课程表还未保存, 确定要退出吗?";

    std::string className() const override { return "BabyScheduleCourseEditController"; }

    void setIsSelectImgV(bool isSelectImgV) { m_isSelectImgV = isSelectImgV; }
    void setTempImage(platform::UIImagePtr image) { m_tempImage = std::move(image); }
    void setClassCourseArray(CourseDayList days) { m_classCourseArray = std::move(days); }
    std::function<void(const CourseDayList&, const platform::UIImagePtr&)> submitSuccessHandler;

    int64_t currentType() const { return m_currentType; }
    const CourseDayList& classCourseArray() const { return m_classCourseArray; }
    const platform::UIImagePtr& submitImage() const { return m_submitImage; }
    const std::shared_ptr<BabyScheduleNewHeaderView>& scheduleHeaderView() const { return m_scheduleHeaderView; }

    void finishRightBarAction();
    void leftBarBtnAction();
    bool shouldSubmitText() const;
    void imgVHeaderTapAction();
    void editHalfDay(int64_t timeType, int64_t dayIndex);

    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController&, const platform::UIImagePickerInfo&) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController&) override;
    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return m_viewerPhoto ? 1 : 0; }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override { return index == 0 ? m_viewerPhoto : nullptr; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<BabyScheduleCourseEditController> self();
    void configNav();
    void configData();
    void configHeader();
    void presentPicker(platform::UIImagePickerControllerSourceType source);

    bool m_isSelectImgV { false };
    platform::UIImagePtr m_tempImage;
    CourseDayList m_classCourseArray;
    std::shared_ptr<BabyScheduleNewHeaderView> m_scheduleHeaderView;
    int64_t m_currentType { kCourseTableText };
    platform::UIImagePtr m_submitImage;
    ZoviPhotoPtr m_viewerPhoto;
    bool m_saving { false };
};

}
