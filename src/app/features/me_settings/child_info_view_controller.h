#pragma once

#include "app/features/me_settings/account_screens.h"

#include "core/model/class_child_model.h"

#include "platform/ui/image.h"
#include "platform/ui/text_field.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

// Edits one child of the signed-in account (scene "ChildInfo"): avatar,
// name, birthday and gender, sent to the service on save. The opener hands
// the child as "childModel" (the child's id, or its record).
class ChildInfoViewController : public StaticRowsScreen, public platform::UITextFieldDelegate {
public:
    static constexpr int32_t kAvatarLimit = 640;
    static constexpr const char* kEmptyNameMessage = "孩子名字不能为空";

    std::string className() const override { return "ChildInfoViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::shared_ptr<ClassChildModel>& childModel() const { return m_childModel; }
    void setChildModel(std::shared_ptr<ClassChildModel> child) { m_childModel = std::move(child); }
    const platform::UIImagePtr& img() const { return m_img; }

    const std::shared_ptr<platform::UIImageView>& childHeader() const { return m_childHeader; }
    const std::shared_ptr<platform::UITextField>& childNameTF() const { return m_childNameTF; }
    const std::shared_ptr<platform::UITextField>& childBirthTF() const { return m_childBirthTF; }
    const std::shared_ptr<platform::UITextField>& childSexTF() const { return m_childSexTF; }

    void saveInfo();
    // Tag 100 focuses the birthday, 101 the gender.
    void birthClick(int64_t tag);
    void cropDidFinish(const platform::UIImagePtr& image);
    // A birthday as the field shows it ("2022年1月5日" or "2022年01月05日"),
    // in milliseconds; none when it does not read.
    static std::optional<int64_t> birthdayFromText(const std::string& text);

    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    bool textFieldShouldReturn(platform::UITextField& field) override;

protected:
    void viewDidLoad() override;

private:
    void refreshUI();
    void chooseAvatar();

    std::shared_ptr<AvatarPicker> m_avatarPicker;
    std::shared_ptr<ClassChildModel> m_childModel;
    platform::UIImagePtr m_img;
    std::shared_ptr<platform::UIImageView> m_childHeader;
    std::shared_ptr<platform::UITextField> m_childNameTF;
    std::shared_ptr<platform::UITextField> m_childBirthTF;
    std::shared_ptr<platform::UITextField> m_childSexTF;
};

}
