#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/media/zovi_photo_browser.h"

#include "platform/ui/image_picker_controller.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

struct SchoolMessage;

// The school's card: logo, full name, telephone, city, address, web site
// and number of children. The telephone is dialled through the one dial
// helper, the web site opens in the in-app browser (http(s) only), the logo
// opens full screen (and from there in the growth-record publisher). The
// principal of the school gets "编辑", the segue "EditKinderMaterialVCSegue"
// to the editor. The scene "KindergartenMaterialSBID" of "Setting"; the
// kindergarten page hands it its own record. Main thread only.
class KingdergartenMaterialViewController : public BaseTableViewController, public ZoviPhotoBrowserDelegate {
public:
    std::string className() const override { return "KingdergartenMaterialViewController"; }

    const std::shared_ptr<SchoolMessage>& schoolMessage() const { return m_schoolMessage; }
    void setSchoolMessage(std::shared_ptr<SchoolMessage> message) { m_schoolMessage = std::move(message); }
    // Whether the edit control shows (the principal of this school only).
    bool canEdit() const { return m_canEdit; }
    void setCanEdit(bool canEdit) { m_canEdit = canEdit; }
    const platform::UIImagePtr& headerImg() const { return m_headerImg; }
    const std::vector<ZoviPhotoPtr>& photos() const { return m_photos; }

    const std::shared_ptr<platform::UIImageView>& headerImgV() const { return m_headerImgV; }
    const std::shared_ptr<platform::UIButton>& phoneNumber() const { return m_phoneNumber; }
    const std::shared_ptr<platform::UILabel>& childNumber() const { return m_childNumber; }

    void editBarBtnAction();
    void phoneButtonAction();
    void openWebsite();
    void openLogo();
    // What the editor hands back after a save: the record and the picked logo.
    void applySavedMaterial(const std::shared_ptr<SchoolMessage>& message, const platform::UIImagePtr& logo);

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return m_photos.size(); }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;
    void photoBrowserActionButtonPressedForSaveToRecordAtIndex(ZoviPhotoBrowser& browser, std::uint64_t index) override;

    void prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>& sender) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 0; }

protected:
    void viewDidLoad() override;

private:
    std::weak_ptr<KingdergartenMaterialViewController> weakSelf();
    void buildCard();
    void fillCard();

    std::shared_ptr<SchoolMessage> m_schoolMessage;
    bool m_canEdit { false };
    platform::UIImagePtr m_headerImg;
    std::vector<ZoviPhotoPtr> m_photos;
    std::shared_ptr<platform::UIImageView> m_headerImgV;
    std::shared_ptr<platform::UILabel> m_kindergartenName;
    std::shared_ptr<platform::UILabel> m_area;
    std::shared_ptr<platform::UILabel> m_address;
    std::shared_ptr<platform::UILabel> m_website;
    std::shared_ptr<platform::UILabel> m_childNumber;
    std::shared_ptr<platform::UIButton> m_phoneNumber;
};

// Changes the telephone, address, web site, number of children and logo of
// the school's card and sends the whole record. The edits enter the shared
// record only when the save succeeds; a failed save keeps them in the
// fields (and the picked logo) for another try. Main thread only.
class EditKinderMaterialViewController : public BaseTableViewController, public platform::UIImagePickerControllerDelegate {
public:
    std::string className() const override { return "EditKinderMaterialViewController"; }

    const std::shared_ptr<SchoolMessage>& schoolMessage() const { return m_schoolMessage; }
    void setSchoolMessage(std::shared_ptr<SchoolMessage> message) { m_schoolMessage = std::move(message); }
    // Called after a successful save with the record and the picked logo
    // (or none).
    std::function<void(const std::shared_ptr<SchoolMessage>&, const platform::UIImagePtr&)> SuccessSchoolMsgBlook;
    const platform::UIImagePtr& headerImg() const { return m_headerImg; }

    const std::shared_ptr<platform::UITextField>& phoneFiled() const { return m_phoneFiled; }
    const std::shared_ptr<platform::UITextField>& addressFiled() const { return m_addressFiled; }
    const std::shared_ptr<platform::UITextField>& websitFiled() const { return m_websitFiled; }
    const std::shared_ptr<platform::UITextField>& peopleNumberFiled() const { return m_peopleNumberFiled; }

    void headerImgTap();
    void submitBtnAction();
    // The number of children as typed: its leading integer, 0 without one;
    // nullopt when that integer does not fit the record's 32 bits.
    static std::optional<int32_t> childNumberFromText(const std::string& text);

    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController&, const platform::UIImagePickerInfo&) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 0; }

protected:
    void viewDidLoad() override;

private:
    std::weak_ptr<EditKinderMaterialViewController> weakSelf();
    std::shared_ptr<platform::UITextField> addField(platform::UIView& card, double& y, const std::string& title,
        const std::string& identifier, const std::string& text);
    void presentPicker(platform::UIImagePickerControllerSourceType source);

    std::shared_ptr<SchoolMessage> m_schoolMessage;
    platform::UIImagePtr m_headerImg;
    bool m_saving { false };
    std::shared_ptr<platform::UIImageView> m_headerImgV;
    std::shared_ptr<platform::UITextField> m_phoneFiled;
    std::shared_ptr<platform::UITextField> m_addressFiled;
    std::shared_ptr<platform::UITextField> m_websitFiled;
    std::shared_ptr<platform::UITextField> m_peopleNumberFiled;
};

}
