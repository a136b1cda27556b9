/*
 * Declares table cells that expose their subviews as shared pointers and take the data by
 * reference when they are configured. The isMine flag passed along switches a row between the view
 * for one's own child and that for another's. FamilyCell is the one that keeps model data
 * afterwards, since its taps arrive later and need the profiles.
 */
#pragma once

// The five rows of the child information page: the header, the
// kindergarten entry, the growth-record entry with three thumbnails, the
// father and mother slots, and the interests. Each is filled by one
// configuration method; the two whose height depends on the data return it.

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Declarations are enough here, since the cells name these types just in references and shared
// pointers. Code that reads their fields has to include the model headers itself.
struct ChildDetailModel;
struct ChildRecordPicture;
struct SimpleUserModel;

// Picture, name and birth details of a child. The arrow is visible only when isMine is set.
class BaseMsgCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "BaseMsgCell";
    BaseMsgCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "BaseMsgCell"; }
    void configCellWithChildDetailModel(const ChildDetailModel& model, bool isMine);

    std::shared_ptr<platform::UIImageView> headerImg;
    std::shared_ptr<platform::UILabel> name, gender, birthDay, animal, constellation;
    std::shared_ptr<platform::UIImageView> arrow;
};

class AddKindergartenCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AddKindergartenCell";
    AddKindergartenCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "AddKindergartenCell"; }
    void configCellWithChildDetailModel(const ChildDetailModel& model);

    std::shared_ptr<platform::UIImageView> titleImg;
    std::shared_ptr<platform::UILabel> titleLabel;
};

class RecordCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "RecordCell";
    // The three thumbnails use 800, 801 and 802. Another subview with one of these tags could be
    // removed in a thumbnail's place.
    static constexpr int64_t kFirstThumbnailTag = 800;
    RecordCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "RecordCell"; }
    // The row's height: (screen width - 92) / 3 + 80.
    double configCellImgWithChildIdImgArr(const std::vector<std::shared_ptr<ChildRecordPicture>>& pictures, bool isMine);

    std::shared_ptr<platform::UIImageView> titleImg;
    std::shared_ptr<platform::UIImageView> arrow;
};

class FamilyCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "FamilyCell";
    static constexpr int64_t kFatherTag = 10;
    static constexpr int64_t kMotherTag = 11;
    FamilyCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    // The way to get a usable cell: it creates the slots and labels that configCell() needs.
    static std::shared_ptr<FamilyCell> make(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "FamilyCell"; }
    void configCell(const ChildDetailModel& model, bool isMine);
    void currentParentBtnAction();
    void addRealtionBtnAction();
    void judgeRrelationBtn(int64_t tag);

    std::shared_ptr<platform::UIImageView> titleImg;
    std::shared_ptr<platform::UIButton> relationBtn_one, relationBtn_two;
    std::shared_ptr<platform::UILabel> relationLabel_0ne, relationLabel_two;
    // Receives the profile behind a tapped slot. The owner sets it; while it is empty such a tap
    // does nothing.
    std::function<void(const std::shared_ptr<SimpleUserModel>&)> CurrentParentBlook;
    // Receives 爸爸 or 妈妈 when the slot of a missing parent is tapped; may be left empty too.
    std::function<void(const std::string&)> AlertBlook;

private:
    void showParent(const std::shared_ptr<platform::UIButton>& slot, const SimpleUserModel& parent);
    void clearSlot(const std::shared_ptr<platform::UIButton>& slot);

    bool m_isMine { false };
    // True while the first slot shows the father.
    bool m_isFatherHave { false };
    // True only while the mother is in the second slot, not when she has taken the first.
    bool m_isMotherHave { false };
    // The slot tapped last: 1 for the first, 2 for the second, 0 before any tap.
    int64_t m_matherOrFather { 0 };
    // Shared with the model, so the profiles stay valid after the model passed to configCell() is
    // gone.
    std::shared_ptr<SimpleUserModel> m_fatherProfile;
    std::shared_ptr<SimpleUserModel> m_motherProfile;
};

class InterestCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "InterestCell";
    // Shared by the interest labels; configuration removes every direct subview that carries it.
    static constexpr int64_t kInterestTag = 100;
    InterestCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "InterestCell"; }
    // 65, and 60 more for each started row of three interests.
    double configInterestWithChildDetailModel(const ChildDetailModel& model, bool isMine);

    std::shared_ptr<platform::UIImageView> titleImg;
    std::shared_ptr<platform::UIImageView> arrow;
};

}
