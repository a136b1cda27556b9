#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/records/child_record_opener.h"

#include "core/model/week_summary_records.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// A request to merge two families, as the message inbox opens it (by class
// name "FamilyMergeController", "familyMergeProfile" set by key, the
// handler through FamilyMergeHandBack): who asks, for which child, and
// "同意" or "拒绝". An accepted answer calls the handler once and closes the
// page; a failed one leaves it to be answered again. Main thread.
class FamilyMergeController : public BaseViewController, public FamilyMergeHandBack {
public:
    static constexpr const char* kClassName = kFamilyMergeClassName;
    static constexpr int64_t kAgreeTag = 1;
    static constexpr int64_t kRefuseTag = 2;

    std::string className() const override { return kClassName; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    std::shared_ptr<FamilyMergeProfile> familyMergeProfile;
    std::function<void()> familyMergeOperateHandler;
    void setFamilyMergeOperateHandler(std::function<void()> handler) override { familyMergeOperateHandler = std::move(handler); }
    bool isAnswering() const { return m_answering; }
    // The request's text: "%@(%@)想要和您合并家庭".
    std::string requestText() const;

    void operateBtnAction(int64_t tag);

protected:
    void viewDidLoad() override;

private:
    void configUI();

    bool m_answering { false };
    bool m_answered { false };
};

}
