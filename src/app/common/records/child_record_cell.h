#pragma once

// The cell of a growth-record timeline: for the first record of a day a day
// header with the date and the child's age, then a white card with the send
// time, height and weight, the text with its topic label and live links, a
// picture grid, and a menu row with the visibility lock, the sender and the
// like button. Its height follows the same rules as its layout. Main thread.

#include "app/common/records/child_record_models.h"

#include "kit/auto_link_label.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct ClassChildModel;

// Offers to call a number a record's text shows (the alert "Cancel" /
// "Call"): digits and one leading "+" are kept, spaces and "-" dropped; a
// number with anything else is not dialled.
void offerToDial(const std::string& number);

// What a record cell reports; every method is optional.
class ChildRecordCellDelegate {
public:
    virtual ~ChildRecordCellDelegate() = default;
    virtual void selectRecordImgUrl(const std::vector<std::string>& /*imgUrls*/, int64_t /*index*/) { }
    virtual void playPictures(const std::shared_ptr<ChildRecordModel>& /*row*/) { }
    virtual void clickUrl(const std::string& /*address*/) { }
    virtual void clickTopic(const std::string& /*topic*/) { }
};

class ChildRecordMenuViewDelegate {
public:
    virtual ~ChildRecordMenuViewDelegate() = default;
    virtual void likeRecord(int64_t /*recordId*/) { }
};

// The card's bottom row: lock, its text, sender and like button.
class ChildRecordMenuView : public platform::UIView {
public:
    explicit ChildRecordMenuView(const platform::CGRect& frame);
    std::string className() const override { return "ChildRecordMenuView"; }

    const std::shared_ptr<platform::UILabel>& senderLabel() const { return m_senderLabel; }
    const std::shared_ptr<platform::UIButton>& lockBtn() const { return m_lockBtn; }
    const std::shared_ptr<platform::UIButton>& likeButton() const { return m_likeButton; }
    const std::shared_ptr<platform::UILabel>& lockLabel() const { return m_lockLabel; }

    int64_t recordId { 0 };
    std::weak_ptr<ChildRecordMenuViewDelegate> delegate;

private:
    std::shared_ptr<platform::UILabel> m_senderLabel;
    std::shared_ptr<platform::UIButton> m_lockBtn;
    std::shared_ptr<platform::UIButton> m_likeButton;
    std::shared_ptr<platform::UILabel> m_lockLabel;
};

class ChildRecordCell : public platform::UITableViewCell,
                        public ChildRecordMenuViewDelegate,
                        public AutoLinkLabelDelegate {
public:
    static constexpr const char* kReuseIdentifier = "ChildRecordCell";
    static constexpr int64_t kPlayButtonTag = 1000;

    ChildRecordCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    // Cells are made through this, so the views can hold the cell weakly.
    static std::shared_ptr<ChildRecordCell> make(std::string reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "ChildRecordCell"; }

    void configureModel(const std::shared_ptr<ChildRecordModel>& row, bool isMine, bool isFirst, const std::string& sectionDate,
        bool isTeacherShow);
    static double heightForCellWithModel(const ChildRecordModel& row, bool isFirst);
    // "喜欢(%ld)" below 10000, else "喜欢(%.1f万)".
    static std::string likeTitle(int64_t flowers);
    // The record's text as shown: "#label#content", "#label#", the content,
    // or empty.
    static std::string displayText(const ChildRecordModel& row);

    std::weak_ptr<ChildRecordCellDelegate> delegate;
    std::shared_ptr<ClassChildModel> childModel;
    bool hideSenderLabel { false };

    const std::shared_ptr<ChildRecordModel>& row() const { return m_row; }
    const std::vector<std::string>& imgUrls() const { return m_imgUrls; }
    const std::shared_ptr<platform::UIView>& headerView() const { return m_headerView; }
    const std::shared_ptr<platform::UIView>& bgView() const { return m_bgView; }
    const std::shared_ptr<platform::UIView>& bottomLine() const { return m_bottomLine; }
    const std::shared_ptr<platform::UILabel>& dateLabel() const { return m_dateLabel; }
    const std::shared_ptr<platform::UILabel>& ageLabel() const { return m_ageLabel; }
    const std::shared_ptr<platform::UILabel>& sendTimeLabel() const { return m_sendTimeLabel; }
    const std::shared_ptr<platform::UILabel>& heightLabel() const { return m_heightLabel; }
    const std::shared_ptr<platform::UILabel>& weightLabel() const { return m_weightLabel; }
    const std::shared_ptr<platform::UIButton>& playButton() const { return m_playButton; }
    const std::shared_ptr<AutoLinkLabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<ChildRecordMenuView>& funcView() const { return m_funcView; }
    // The grid's picture buttons, in order.
    std::vector<std::shared_ptr<platform::UIButton>> pictureButtons() const;

    void likeRecord(int64_t recordId) override;
    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;

private:
    void createUI();
    void createRecordButtonsWithImages(const std::vector<std::string>& images, double initialY, int64_t column, double multiple);
    void showBigImage(int64_t index);
    void playPictures();
    void updateSender(bool isMine, bool isTeacherShow);

    std::shared_ptr<ChildRecordModel> m_row;
    std::vector<std::string> m_imgUrls;
    std::shared_ptr<platform::UIView> m_headerView;
    std::shared_ptr<platform::UIView> m_bottomLine;
    std::shared_ptr<platform::UILabel> m_dateLabel;
    std::shared_ptr<platform::UILabel> m_ageLabel;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UIView> m_cardLine;
    std::shared_ptr<platform::UILabel> m_sendTimeLabel;
    std::shared_ptr<platform::UILabel> m_heightLabel;
    std::shared_ptr<platform::UILabel> m_weightLabel;
    std::shared_ptr<platform::UIButton> m_playButton;
    std::shared_ptr<AutoLinkLabel> m_contentLabel;
    std::shared_ptr<ChildRecordMenuView> m_funcView;
    std::shared_ptr<platform::UIView> m_bgBottomLine;
};

}
