#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/member_records.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

// What the member rows tell their list screen. Every method is optional.
class ClassMatesCellDelegate {
public:
    virtual ~ClassMatesCellDelegate() = default;
    virtual void didTapHeader(int64_t /*childId*/) { }
    virtual void makePhoneCall(const std::string& /*number*/) { }
    // 0 approves, 1 rejects.
    virtual void didAgreeOrReject(int64_t /*flag*/, int64_t /*childId*/) { }
};

// What the list screens set on every member row: a back link that the rows
// keep weakly and never call on their own.
class BaseClassMateCellOwner {
public:
    virtual ~BaseClassMateCellOwner() = default;
};

// The base of both member rows: the weak link back to the list screen.
class BaseClassMateCell : public LMTableViewCell {
public:
    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "BaseClassMateCell"; }

    std::shared_ptr<BaseClassMateCellOwner> baseDelegate() const { return m_baseDelegate.lock(); }
    void setBaseDelegate(std::weak_ptr<BaseClassMateCellOwner> owner) { m_baseDelegate = std::move(owner); }

private:
    std::weak_ptr<BaseClassMateCellOwner> m_baseDelegate;
};

// A child of the class: its picture, its name under it and the names of
// its father and mother. Filled the same for the join-request section.
class ClassMatesCell : public BaseClassMateCell {
public:
    static constexpr const char* kPlaceholder = "child_header_default";

    ClassMatesCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "ClassMatesCell"; }

    // A null child empties the row (the placeholder picture, "爸爸:",
    // "妈妈:"), so a reused row shows nothing of the one before.
    void configureModel(const std::shared_ptr<ClassChildMember>& model, int64_t section);
    void configureModel(const std::shared_ptr<void>& model) override;

    std::shared_ptr<ClassMatesCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ClassMatesCellDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<ClassChildMember>& model() const { return m_model; }

    const std::shared_ptr<platform::UIImageView>& headerView() const { return m_headerView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& fatherLabel() const { return m_fatherLabel; }
    const std::shared_ptr<platform::UILabel>& motherLabel() const { return m_motherLabel; }

protected:
    void initialize() override;

private:
    std::weak_ptr<ClassMatesCellDelegate> m_delegate;
    std::shared_ptr<ClassChildMember> m_model;
    std::shared_ptr<platform::UIView> m_actualContentView;
    std::shared_ptr<platform::UIImageView> m_headerView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_fatherLabel;
    std::shared_ptr<platform::UILabel> m_motherLabel;
};

// A parent a teacher invited who has not signed in yet: the placeholder
// picture, the name, and the phone number as a tappable label.
class ClassMatesForwardCell : public BaseClassMateCell {
public:
    static constexpr double kHeight = 65;

    ClassMatesForwardCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "ClassMatesForwardCell"; }

    // A null invitation shows the placeholder and two empty labels.
    void configCellWithTeacherinvitePO(const std::shared_ptr<TeacherInviteModel>& invite);
    // Told the phone label's text when it is tapped.
    std::function<void(const std::string&)> phoneNumberBlock;
    void phoneTapAction();

    const std::shared_ptr<TeacherInviteModel>& invite() const { return m_invite; }
    const std::shared_ptr<platform::UIImageView>& headerImgV() const { return m_headerImgV; }
    const std::shared_ptr<platform::UILabel>& nameL() const { return m_nameL; }
    const std::shared_ptr<platform::UILabel>& phoneL() const { return m_phoneL; }

protected:
    void initialize() override;

private:
    std::shared_ptr<TeacherInviteModel> m_invite;
    std::shared_ptr<platform::UIView> m_actualContentView;
    std::shared_ptr<platform::UIImageView> m_headerImgV;
    std::shared_ptr<platform::UILabel> m_nameL;
    std::shared_ptr<platform::UILabel> m_phoneL;
};

}
