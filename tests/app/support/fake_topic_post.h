#pragma once

#include "app/common/topics/topic_post_hand_back.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/view_controller.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace sprout {

// The topic post screen as a list sees it: made by class name, it takes the
// list's blocks, which the test then runs as the post screen would.
class FakeTopicPost : public platform::UIViewController, public TopicPostHandBack {
public:
    void setDeleteTopicPostBlock(std::function<void(int64_t)> block) override { deleted = std::move(block); }
    void setCancelCollectBock(std::function<void(int64_t)> block) override { cancelled = std::move(block); }
    std::function<void(int64_t)> deleted;
    std::function<void(int64_t)> cancelled;
};

// Registers the fake under the post screen's class name for its lifetime.
class FakeTopicPostRegistration {
public:
    FakeTopicPostRegistration()
    {
        ScreenRegistry::shared().registerScreen(kTopicPostClassName, [](const nlohmann::json& arguments) {
            auto post = std::make_shared<FakeTopicPost>();
            for (const auto& [key, value] : arguments.items())
                post->setValue(key, value);
            return std::static_pointer_cast<platform::UIViewController>(post);
        });
    }
    ~FakeTopicPostRegistration() { ScreenRegistry::shared().unregisterScreen(kTopicPostClassName); }
    FakeTopicPostRegistration(const FakeTopicPostRegistration&) = delete;
    FakeTopicPostRegistration& operator=(const FakeTopicPostRegistration&) = delete;
};

}
