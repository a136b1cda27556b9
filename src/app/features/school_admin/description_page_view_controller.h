#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/media/zovi_photo_browser.h"

#include "platform/ui/image_picker_controller.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class GraphicMixedView;
struct SchoolDescriptionModel;

// One written description page of a school (scenery, teachers or the
// enrolment brochure) as title, date, text and captioned pictures; any
// viewer opens the pictures full screen. The principal of the school also
// edits the page ("编辑资料") and changes its cover ("修改封面"). The scene
// "KinderArchivesHeaderDetailVCSBID" of "Setting"; the opener sets the page,
// the school's name and the page's time. Main thread only.
class KinderArchivesHeaderDetailViewController : public BaseTableViewController,
                                                 public ZoviPhotoBrowserDelegate,
                                                 public platform::UIImagePickerControllerDelegate {
public:
    std::string className() const override { return "KinderArchivesHeaderDetailViewController"; }

    const std::shared_ptr<SchoolDescriptionModel>& schoolDscripModel() const { return m_schoolDscripModel; }
    void setSchoolDscripModel(std::shared_ptr<SchoolDescriptionModel> model) { m_schoolDscripModel = std::move(model); }
    const std::string& kindergartenName() const { return m_kindergartenName; }
    void setKindergartenName(std::string name) { m_kindergartenName = std::move(name); }
    int64_t uptime() const { return m_uptime; }
    // The school the page belongs to; the principal's actions show only on
    // the principal's own school.
    int64_t schoolId() const { return m_schoolId; }
    void setSchoolId(int64_t schoolId) { m_schoolId = schoolId; }
    void setUptime(int64_t time) { m_uptime = time; }

    const std::vector<ZoviPhotoPtr>& headerPhotoArray() const { return m_headerPhotoArray; }
    const std::shared_ptr<GraphicMixedView>& headerView() const { return m_headerView; }
    // Shown to the principal of the school only.
    bool hasPrincipalMenu() const { return m_principalMenu; }

    void showPrincipalMenu();
    void openEditor();
    void changeCover();
    // Opens the viewer on the picture at that position of the page's list.
    void openPhotoViewer(long index);
    // Sends the picked cover; then the kindergarten page below reloads and
    // this page closes.
    void uploadCover(const platform::UIImagePtr& image);

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return m_headerPhotoArray.size(); }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController&, const platform::UIImagePickerInfo&) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController&) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 0; }

protected:
    void viewDidLoad() override;

private:
    std::weak_ptr<KinderArchivesHeaderDetailViewController> weakSelf();
    void buildHeader();
    void presentPicker(platform::UIImagePickerControllerSourceType source);

    std::shared_ptr<SchoolDescriptionModel> m_schoolDscripModel;
    std::string m_kindergartenName;
    int64_t m_uptime { 0 };
    int64_t m_schoolId { 0 };
    std::vector<ZoviPhotoPtr> m_headerPhotoArray;
    std::shared_ptr<GraphicMixedView> m_headerView;
    bool m_principalMenu { false };
    bool m_uploading { false };
};

// Whether the signed-in account is the principal of that school. The saves
// of description pages, covers and the material name no school (the
// service takes the principal's own), so only that school offers them.
bool isPrincipalOfSchool(int64_t schoolId);

}
