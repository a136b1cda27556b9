/*
 * Runs the screen that edits a class timetable, either as a week of course lists or as one
 * picture, and uploads it. Loading fixes the mode and fills the week up to seven day records; the
 * header view is then built from them and reports taps back through handlers. A tap on a half-day
 * pushes a second editor, whose result is written into the day record and redrawn, while a picked
 * image goes to the header and is kept for upload. Finishing checks that there is something to
 * send, packs the request and pops the screen once the server accepts it.
 */
#include "app/features/course_tasks/course_edit_controller.h"
#include "app/features/course_tasks/course_tasks_support.h"

#include "app/features/course_tasks/course_detail_edit_controller.h"

#include "app/common/media/zovi_photo.h"

#include "kit/alert_builders.h"
#include "kit/button_expand.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"

#include "restapi/gen/courses_chat_resources.h"
#include "restapi/gen/models_classes.h"
#include "restapi/model_mapping.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/navigation_controller.h"

#include <nlohmann/json.hpp>

namespace sprout {

// Returns seven records in the order of the day keys for index 0 to 6, whatever the input order.
// The first record with a matching name wins, so duplicates, null entries and unknown day names
// drop out. With three distinct valid days given, the result holds those three and four new ones.
// Found records are the input's own objects, not copies, so a later edit shows through both lists.
CourseDayList normalizedCourseDays(const CourseDayList& days)
{
    CourseDayList week;
    for (int64_t index = 0; index < 7; ++index) {
        const std::string name = DateHelper::getWeekDayKeyInSegment(index).value_or(std::string());
        std::shared_ptr<GenClassCourseDTO> found;
        for (const auto& day : days)
            if (day && day->dayOfWeek == name) {
                found = day;
                break;
            }
        if (!found) {
            found = std::make_shared<GenClassCourseDTO>();
            found->dayOfWeek = name;
        }
        week.push_back(found);
    }
    return week;
}

// Builds the upload for one mode only: text sends the week inside the JSON part, picture sends the
// image as a separate part.
MultipartEntity courseSaveEntity(int64_t classId, int64_t tableType, const CourseDayList& days, const platform::UIImagePtr& picture)
{
    GenClassCourseRequest request;
    request.classId = classId;
    request.classCourseTableType = static_cast<int32_t>(tableType);
    if (tableType == kCourseTableText)
        request.classWeekCourse = days;
    nlohmann::json json = modelToJson(request);
    // Erasing the key keeps the week out of a picture request even if the mapping writes out an
    // empty list; erasing an absent key does nothing.
    if (tableType != kCourseTableText)
        json.erase("classWeekCourse");
    MultipartEntity entity;
    entity["classCourseRequest"] = json.dump(2);
    // The part is added only when encoding yields bytes; otherwise the entity holds just the JSON.
    if (tableType == kCourseTablePicture && picture)
        if (auto bytes = UIImageExpand::imageToData(UIImageExpand::fixOrientation(picture)))
            entity["picture"] = std::string(bytes->begin(), bytes->end());
    return entity;
}

// Needs the screen to be owned by a shared_ptr already, so it cannot be called from a constructor.
std::shared_ptr<BabyScheduleCourseEditController> BabyScheduleCourseEditController::self()
{
    return std::static_pointer_cast<BabyScheduleCourseEditController>(shared_from_this());
}

void BabyScheduleCourseEditController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("课程表编辑页");
    setTitle(std::string("编辑课程表"));
    tableView()->setTableFooterView(std::make_shared<UIView>());
    // Order matters for the next two calls: the header reads the mode and the seven-day week that
    // configData sets.
    configNav();
    configData();
    configHeader();
}

void BabyScheduleCourseEditController::configNav()
{
    std::weak_ptr<BabyScheduleCourseEditController> weak = self();
    navigationItem().backBarButtonItem = platform::UIBarButtonItem::withTitleAndStyle("返回", platform::UIBarButtonItemStyle::Done);
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("完成", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->finishRightBarAction();
    }));
    // Replaces the usual back action so that leaving goes through the confirmation question.
    navigationItem().leftBarButtonItems = UIButtonCustom::getCustomLeftBarItemsWithSEL([weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->leftBarBtnAction();
    });
}

void BabyScheduleCourseEditController::configData()
{
    m_currentType = m_isSelectImgV ? kCourseTablePicture : kCourseTableText;
    m_classCourseArray = normalizedCourseDays(m_classCourseArray);
}

void BabyScheduleCourseEditController::configHeader()
{
    // The screen owns the header and the header owns these handlers, so a strong capture would
    // form a cycle and neither would be freed.
    std::weak_ptr<BabyScheduleCourseEditController> weak = self();
    m_scheduleHeaderView = BabyScheduleNewHeaderView::initIsEditingStatus(true, m_currentType,
        [weak](const std::shared_ptr<BabyScheduleNewHeaderView>& header) {
            auto screen = weak.lock();
            if (!screen)
                return;
            auto frame = header->frame();
            // The height follows the laid-out content plus 40, so an offset of 300 gives 340.
            // Setting the header on the table again makes the table take up the new height.
            frame.size.height = header->offsetY() + 40;
            header->setFrame(frame);
            screen->tableView()->setTableHeaderView(header);
        });
    m_scheduleHeaderView->refreshHeaderTime(DateHelper::currentTime());
    if (m_currentType == kCourseTableText) {
        m_scheduleHeaderView->addCourseTapHandler = [weak](int64_t timeType, int64_t dayIndex) {
            if (auto screen = weak.lock())
                screen->editHalfDay(timeType, dayIndex);
        };
        m_scheduleHeaderView->refreshUIWithClassCourse(m_classCourseArray);
        return;
    }
    m_scheduleHeaderView->courseImgVTapHandler = [weak](const platform::UIImagePtr&) {
        if (auto screen = weak.lock())
            screen->imgVHeaderTapAction();
    };
    // This image is only displayed. It does not count as a change, because finishing looks at
    // m_submitImage.
    if (m_tempImage)
        m_scheduleHeaderView->refreshHeaderWithImage(m_tempImage);
}

// Opens the course editor for one half-day; dayIndex is a position in the seven-day week, so 0 to
// 6 pass the check.
void BabyScheduleCourseEditController::editHalfDay(int64_t timeType, int64_t dayIndex)
{
    if (dayIndex < 0 || dayIndex >= static_cast<int64_t>(m_classCourseArray.size()) || !navigationController())
        return;
    auto record = m_classCourseArray[static_cast<size_t>(dayIndex)];
    const bool morning = timeType == kCourseMorning;
    auto editor = std::make_shared<BabyScheduleCourseDetailEditController>();
    // The editor gets its own copy of the list, so closing it without finishing leaves the day as
    // it was.
    editor->setSelectArray(morning ? record->morning : record->afternoon);
    editor->setTimeString("已选课程 (" + courseShortDayName(record->dayOfWeek) + ", " + (morning ? "上午" : "下午") + ")");
    std::weak_ptr<BabyScheduleCourseEditController> weak = self();
    editor->finishedHandler = [weak, dayIndex, morning](const CourseItemList& chosen) {
        auto screen = weak.lock();
        // The index is checked again because the handler runs later, against whatever the week
        // holds then.
        if (!screen || dayIndex >= static_cast<int64_t>(screen->m_classCourseArray.size()))
            return;
        // The record is shared with the array, so assigning through it updates the week without a
        // write back.
        auto day = screen->m_classCourseArray[static_cast<size_t>(dayIndex)];
        (morning ? day->morning : day->afternoon) = chosen;
        screen->m_scheduleHeaderView->refreshUIWithClassCourse(screen->m_classCourseArray);
    };
    navigationController()->pushViewController(editor, true);
}

// One course in either half of any day is enough; a week with every list empty is refused.
bool BabyScheduleCourseEditController::shouldSubmitText() const
{
    for (const auto& day : m_classCourseArray)
        if (day && (!day->morning.empty() || !day->afternoon.empty()))
            return true;
    return false;
}

// Saves at most once at a time, and stays on the screen if the request fails so the user can try
// again.
void BabyScheduleCourseEditController::finishRightBarAction()
{
    if (m_saving)
        return;
    const int64_t classId = CloudManager::sharedInstance().getCurrentClassId();
    // Picture mode needs an image picked on this screen; the one shown at opening is not enough.
    if ((m_currentType == kCourseTableText && !shouldSubmitText()) || (m_currentType == kCourseTablePicture && !m_submitImage)) {
        HudHelper::showMessage(kNothingToSave, view());
        return;
    }
    // Set only after the check above, since that early return would otherwise leave the button
    // blocked.
    m_saving = true;
    std::weak_ptr<BabyScheduleCourseEditController> weak = self();
    ClassCourseResource::saveClassCourseFortyWithMultipartEntity(courseSaveEntity(classId, m_currentType, m_classCourseArray, m_submitImage),
        view(), [weak](bool success, std::optional<std::string>) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Cleared on success and failure alike, before the result is examined.
            screen->m_saving = false;
            if (!success)
                return;
            // The caller is told before the pop, while the header and its picture are still at
            // hand. The image passed is the one on display, or null if there is none.
            if (screen->submitSuccessHandler) {
                auto picture = screen->m_scheduleHeaderView->courseImgV();
                screen->submitSuccessHandler(screen->m_classCourseArray, picture ? picture->image() : nullptr);
            }
            if (auto navigation = screen->navigationController())
                navigation->popViewControllerAnimated(true);
        });
}

void BabyScheduleCourseEditController::leftBarBtnAction()
{
    std::weak_ptr<BabyScheduleCourseEditController> weak = self();
    auto alert = platform::CustomAlertView::make(std::string("提示"), std::string(kLeaveQuestion), std::string("取消"), std::string("退出"),
        [weak](bool, long index) {
            auto screen = weak.lock();
            // Index 1 is the leave button; any other answer keeps the screen open with its edits.
            if (!screen || index != 1)
                return;
            if (auto navigation = screen->navigationController())
                navigation->popViewControllerAnimated(true);
        });
    alert->show();
}

void BabyScheduleCourseEditController::imgVHeaderTapAction()
{
    std::weak_ptr<BabyScheduleCourseEditController> weak = self();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::string("请选择"), std::nullopt, { "拍一张", "从手机相册选取", "放大浏览" },
        std::string("取消"), [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            using Source = platform::UIImagePickerControllerSourceType;
            // Indexes follow the order of the titles above: 0 camera, 1 photo library, 2 full-size
            // view. Without permission the first two do nothing here.
            if (index == 0 && MyHelper::hasPermissionForCapture())
                screen->presentPicker(Source::Camera);
            else if (index == 1 && MyHelper::hasPermissionForPhotoGallery())
                screen->presentPicker(Source::PhotoLibrary);
            else if (index == 2) {
                auto picture = screen->m_scheduleHeaderView->courseImgV();
                // Kept in a member because the screen is the browser's delegate; with no image on
                // display it becomes null and no browser opens.
                screen->m_viewerPhoto = picture && picture->image() ? ZoviPhoto::photoWithImage(picture->image()) : nullptr;
                auto navigation = screen->navigationController();
                if (!screen->m_viewerPhoto || !navigation)
                    return;
                auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<ZoviPhotoBrowserDelegate>(screen));
                browser->setDisplayActionButton(true);
                browser->setZoomPhotosToFill(false);
                browser->setEnableSwipeToDismiss(true);
                browser->setCurrentPhotoIndex(0);
                navigation->pushViewController(browser, true);
            }
        });
    sheet->showInView(view());
}

void BabyScheduleCourseEditController::presentPicker(platform::UIImagePickerControllerSourceType source)
{
    auto picker = std::make_shared<platform::UIImagePickerController>();
    picker->setSourceType(source);
    picker->setDelegate(std::static_pointer_cast<platform::UIImagePickerControllerDelegate>(self()));
    presentViewController(picker, true);
}

void BabyScheduleCourseEditController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
    const platform::UIImagePickerInfo& info)
{
    if (info.originalImage) {
        // Holding an image here is what makes a picture timetable ready to save; a new pick
        // replaces the earlier one.
        m_submitImage = UIImageExpand::fixOrientation(info.originalImage);
        m_scheduleHeaderView->refreshHeaderWithImage(m_submitImage);
    }
    // The picker closes even when no original image came back, leaving the earlier choice in
    // place.
    picker.dismissViewControllerAnimated(true);
}

void BabyScheduleCourseEditController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

}
