#pragma once

#include "app/common/compose/publish_topic_post_view_controller.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sprout {

// Publishing a notice to the current class (type 2, "发布班级公告") or to
// the school (type 4, "发布园区公告") on the topic post editor: a title of
// at least 5 UTF-16 units, a text and captioned pictures, uploaded with
// their progress over the navigation bar; after the check mark it tells
// didSendClassNotice and closes. A failure keeps everything entered. Opened
// by the notice list's "Publish", presented in its own stack. Main thread.
class PublishNoticeViewController : public PublishTopicPostViewController {
public:
    static constexpr const char* kClassName = "PublishNoticeViewController";
    std::string className() const override { return kClassName; }
    void setValue(const std::string& key, const nlohmann::json& value) override;
    static void registerScreen();

    int64_t type { 4 };
    std::function<void()> didSendClassNotice;

    void setNaviTitle() override;
    void sendContent() override;
};

}
