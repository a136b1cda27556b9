#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/reward_records.h"

#include "kit/custom_picker_view.h"

#include "platform/foundation/timer.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The banks a card may be bound at: the texts of "bankList.plist" in the
// application's resources, read once; empty when the file cannot be read.
const std::vector<std::string>& bankList();
std::vector<std::string> readBankList(const std::filesystem::path& path);

// The card number field's rule: digits only (spaces in what is typed or
// pasted are dropped), grouped by four with one space between groups, at
// most 30 digits. The field's new text, or nullopt when it keeps its text.
std::optional<std::string> bankCardNumberAfterEdit(const std::string& text, platform::NSRange range, const std::string& replacement);

// The add button's look: its title over a grey dashed frame 5 inside its
// edges. It takes no touches, so a tap selects its row.
class addBtn : public platform::UIButton {
public:
    static std::shared_ptr<addBtn> make();
    void drawRect(const platform::CGRect& rect) override;
    std::string className() const override { return "addBtn"; }
};

// The row shown while no card is bound: "点击绑定银行卡" in a dashed frame.
class AddBankCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ABankCardCell";
    AddBankCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "AddBankCell"; }
    const std::shared_ptr<addBtn>& button() const { return m_button; }
    void layoutSubviews() override;

private:
    void createUI();
    std::shared_ptr<addBtn> m_button;
};

// The bound bank card: one row with the bank and the holder with the card's
// last four digits, or the dashed add row that opens the bind form by
// "AddBankSegue"; while a card is bound the right bar button offers to
// unbind it. Scene "MyBankCard" of "Setting". The opener may hand it the
// card it knows of. Main thread only.
class MyBankCardController : public BaseTableViewController {
public:
    static constexpr const char* kSceneIdentifier = "MyBankCard";
    static constexpr const char* kSegue = "AddBankSegue";

    std::string className() const override { return "MyBankCardController"; }

    // The card to show; only its last four digits are kept.
    void setUserInfo(const std::shared_ptr<UserInfo>& info);
    const std::shared_ptr<UserInfo>& userInfo() const { return m_userInfo; }
    bool hasCard() const { return m_userInfo && !m_userInfo->bankCard.empty(); }
    const platform::UIBarButtonItemPtr& moreItem() const { return m_moreItem; }

    void deleteCard();

    std::function<void(const std::shared_ptr<UserInfo>&)> addBankCardBlock;
    std::function<void()> deleteBankCardBlock;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 70; }
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 5; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>& sender) override;

protected:
    void viewDidLoad() override;

private:
    void showCardState();

    std::shared_ptr<UserInfo> m_userInfo;
    platform::UIBarButtonItemPtr m_moreItem;
};

// The bind form: the holder's name, the bank (picked from the bank list),
// the card number grouped by four, the phone that receives the code (the
// account's own) and the code with its button. A bound card goes back
// through didAddBankCardBlock and the form closes. Scene "AddBankCard" of
// "Setting", opened by "AddBankSegue". Main thread only.
class AddBankCardController : public BaseTableViewController, public platform::UITextFieldDelegate {
public:
    static constexpr const char* kSceneIdentifier = "AddBankCard";
    static constexpr const char* kCodeTitle = "获取验证码";
    static constexpr const char* kMissing = "您还有未输入的内容";
    static constexpr int kCountdownSeconds = 90;
    static constexpr int64_t kBindCodeType = 2;

    std::string className() const override { return "AddBankCardController"; }

    const std::shared_ptr<platform::UITextField>& nameTF() const { return m_nameTF; }
    const std::shared_ptr<platform::UITextField>& addressTF() const { return m_addressTF; }
    const std::shared_ptr<platform::UITextField>& cardTF() const { return m_cardTF; }
    const std::shared_ptr<platform::UITextField>& phoneTF() const { return m_phoneTF; }
    const std::shared_ptr<platform::UITextField>& verifiCodeTF() const { return m_verifiCodeTF; }
    const std::shared_ptr<platform::UIButton>& codeButton() const { return m_codeButton; }
    const std::shared_ptr<CustomPickerView>& bankPicker() const { return m_bankPicker; }

    void verifiy();
    void selectAddress();
    void complete();

    std::function<void(const std::shared_ptr<UserInfo>&)> didAddBankCardBlock;

    bool textFieldShouldChangeCharactersInRange(platform::UITextField&, platform::NSRange, const std::string& replacement) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 50; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::UITextField> makeField(const std::string& identifier, const std::string& title,
                                                     const std::string& placeholder);
    void startCountdown();

    std::vector<std::shared_ptr<platform::UITableViewCell>> m_cells;
    std::shared_ptr<platform::UITextField> m_nameTF;
    std::shared_ptr<platform::UITextField> m_addressTF;
    std::shared_ptr<platform::UITextField> m_cardTF;
    std::shared_ptr<platform::UITextField> m_phoneTF;
    std::shared_ptr<platform::UITextField> m_verifiCodeTF;
    std::shared_ptr<platform::UIButton> m_codeButton;
    std::shared_ptr<CustomPickerView> m_bankPicker;
    std::shared_ptr<platform::Timer> m_countdown;
    bool m_binding { false };
};

}
