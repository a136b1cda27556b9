#pragma once

#include "app/common/compose/public_publish_view_controller.h"

#include "core/model/topic_records.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// Changing one's own topic post on the general composer: "话题编辑" shows the
// post's title, text and captioned pictures (downloaded off the main
// thread); "提交" needs a title of at least 5 UTF-16 units, then saves the
// post with the ids of the pictures removed, sends every kept picture
// (caption and position only) and every new one, and pops after the check
// mark, telling reloadTopicDetailBlock. Opened by class name
// ("TopicPostEditViewController": "topicPostModel" as the post detail's
// JSON) and pushed by the post's menu. Main thread.
class TopicPostEditViewController : public PublicPublishViewController {
public:
    std::string className() const override { return "TopicPostEditViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;
    static void registerScreen();

    std::shared_ptr<TopicPostDetailResponse> topicPostModel;
    std::function<void()> reloadTopicDetailBlock;

    void loadData() override;
    void submitData() override;
    void configSubmitData();
    bool isSending() const { return m_sending; }

protected:
    void viewDidLoad() override;

private:
    bool m_sending { false };
};

}
