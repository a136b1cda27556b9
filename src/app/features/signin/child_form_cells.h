#pragma once

// The child form's cells, each owning one field of the child and reporting
// changes through a hook, the birthday's date panel, and the relationship
// chooser.

#include "app/common/base_view_controller.h"
#include "app/common/records/child_interests_hand_back.h"

#include "core/model/member_records.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// The child's picture as a round button; a tap calls HeaderImgBlook.
class BabyHeaderImgCell : public LMTableViewCell {
public:
    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "BabyHeaderImgCell"; }

    const std::shared_ptr<platform::UIButton>& headerImgBtn() const { return m_headerImgBtn; }
    // A picture picked in the form (haveHeaderSelectImg) is asked of the
    // block and shown; otherwise the child's picture loads behind the button
    // over the placeholder "头像.png".
    void configHeaderImgWithChildDetailModel(const std::shared_ptr<ChildDetailModel>& model, bool haveHeaderSelectImg,
        const std::function<platform::UIImagePtr()>& retBlook);
    void headerImgBtnAction();

    std::function<void()> HeaderImgBlook;

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UIImageView> m_pictureView;
    std::shared_ptr<platform::UIButton> m_headerImgBtn;
};

// The child's name; every change reports the whole text.
class NameCell : public LMTableViewCell, public platform::UITextFieldDelegate {
public:
    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "NameCell"; }

    const std::shared_ptr<platform::UITextField>& nameTF() const { return m_nameTF; }
    // Shows the name unless the child is new (childProfileNull).
    void configNameWithDisplayName(const std::string& displayName, bool childProfileNull);
    void textFieldEditChanged();

    bool textFieldShouldReturn(platform::UITextField& field) override;
    void textFieldDidEndEditing(platform::UITextField& field) override;

    std::function<void(const std::string&)> TextFiieldBlook;

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UITextField> m_nameTF;
    bool m_registered { false };
};

// The child's birthday, chosen on the date panel.
class BirthdayCell : public LMTableViewCell {
public:
    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "BirthdayCell"; }

    const std::shared_ptr<platform::UITextField>& birthTF() const { return m_birthTF; }
    // Shows the birthday ("yyyy年M月d日") unless the child is new; a day
    // chosen on the panel goes into the field and to the block.
    void configBirthDay(int64_t birthday, bool childDetailModelNull, std::function<void(const std::string&)> blook);

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UITextField> m_birthTF;
};

// Girl (tag 1) or boy (tag 2); the tapped sex goes to sexBlock (0 girl, 1 boy).
class SexCell : public LMTableViewCell {
public:
    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "SexCell"; }

    const std::shared_ptr<platform::UIButton>& girlBtn() const { return m_girlBtn; }
    const std::shared_ptr<platform::UIButton>& boyBtn() const { return m_boyBtn; }
    void setBtnImageWithChildGender(int64_t gender);
    void sexBtnAction(platform::UIControl& sender);

    std::function<void(int64_t)> sexBlock;

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UIButton> m_girlBtn;
    std::shared_ptr<platform::UIButton> m_boyBtn;
};

// The parent's relationship to the child; an arrow until one is known.
class RelationsshipYouAndBabyCell : public LMTableViewCell {
public:
    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "RelationsshipYouAndBabyCell"; }

    const std::shared_ptr<platform::UILabel>& realationshipLabel() const { return m_realationshipLabel; }
    const std::shared_ptr<platform::UIImageView>& imgArrow() const { return m_imgArrow; }
    void setRelationshipWithBlook(const std::function<std::optional<std::string>()>& blook);

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UILabel> m_realationshipLabel;
    std::shared_ptr<platform::UIImageView> m_imgArrow;
};

// The parts of a comma-joined interests text as entries whose keys and
// values are the parts, each once, in their order ("" gives one empty entry).
InterestEntries interestEntriesFromString(std::string_view text);

// The chosen interests as round tags, three to a row, under the label that
// invites a change.
class BabyInterestCell : public LMTableViewCell {
public:
    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "BabyInterestCell"; }

    static constexpr int64_t kInterestTagLabel = 100;

    const std::shared_ptr<platform::UILabel>& changeLabel() const { return m_changeLabel; }
    // The height the last configuration computed.
    double height() const { return m_height; }

    void configInterestWithDic(const std::optional<InterestEntries>& entries);
    double cellHeightWithDic(const std::optional<InterestEntries>& entries);
    double configCellInterstWithStr(std::string_view text);

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UILabel> m_changeLabel;
    double m_height { 49 };
};

// The relationship chooser: "妈妈" and "爸爸"; a row reports its text and
// closes the chooser.
class RelationshipYouAndBabyViewController : public BaseTableViewController {
public:
    std::string className() const override { return "RelationshipYouAndBabyViewController"; }

    const std::vector<std::string>& relationshipArray() const { return m_relationshipArray; }
    std::function<void(const std::string&)> RelationshipBlock;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
        const platform::NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    std::vector<std::string> m_relationshipArray { "妈妈", "爸爸" };
};

}
