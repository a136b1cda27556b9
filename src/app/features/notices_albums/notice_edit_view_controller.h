#pragma once

#include "app/common/compose/public_publish_view_controller.h"

#include "core/model/class_moment_records.h"

#include <memory>
#include <string>

namespace sprout {

// Changing a published class or school notice on the general composer:
// "公告编辑" shows the notice's title, text and captioned pictures
// (downloaded off the main thread; one that fails stays, empty); "提交"
// sends the title, the text and the ids of the pictures removed, then every
// picture in order (kept ones with caption and position only, new ones
// scaled to 1920), counting them on a progress HUD; after the check mark it
// reloads the notice list found in its stack and returns to it. Opened by
// the notice detail's "编辑" (class name "ClassNoticeDetailEditViewController",
// "classMomentProfile" as the notice's JSON). Main thread.
class ClassNoticeDetailEditViewController : public PublicPublishViewController {
public:
    static constexpr const char* kClassName = "ClassNoticeDetailEditViewController";
    std::string className() const override { return kClassName; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    std::shared_ptr<ClassMomentProfile> classMomentProfile;

    void loadData() override;
    void submitData() override;
    void configSubmitData();
    bool isSending() const { return m_sending; }

protected:
    void viewDidLoad() override;

private:
    void returnToNoticeList();

    bool m_sending { false };
};

}
