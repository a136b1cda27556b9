#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/topic_records.h"

#include "platform/ui/control.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sprout {

struct GenTopicMenuDTO;

// One circle chip of the channel editor: the name on a grey label and, in
// edit mode, a removal mark at its top right.
class TopicChannelView : public platform::UIView {
public:
    explicit TopicChannelView(const platform::CGRect& frame);

    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::UIImageView>& closeImageView() const { return m_closeImageView; }
    std::shared_ptr<TopicCircleMenu> circle;

    static double getTextSizeWithInOrOut(bool held) { return held ? 17 : 14; }
    // The held look while dragged; false restores the resting look.
    void inOrOutTouching(bool held);

    std::shared_ptr<platform::UITapGestureRecognizer> tap;
    std::shared_ptr<platform::UIPanGestureRecognizer> pan;
    std::shared_ptr<platform::UILongPressGestureRecognizer> longPress;

    std::string className() const override { return "TopicChannelView"; }

private:
    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<platform::UIImageView> m_closeImageView;
};

// The channel editor: "我的话题圈" (joined circles as chips, in page order)
// over "更多话题圈" (the others). In edit mode a tap moves a chip between the
// groups and a joined chip can be dragged to another place; fixed circles
// are neither removed nor passed. Saving sends the whole ordered list and
// hands the saved list to updateCloumnHandler. Presented by the Discover
// pager. Main thread only.
class ChangeTopicChanelViewController : public BaseViewController {
public:
    using SelectBlock = std::function<void(const std::shared_ptr<TopicCircleMenu>&, int64_t index)>;
    using UpdateHandler = std::function<void(bool success, const std::shared_ptr<void>&, const std::vector<std::shared_ptr<TopicCircleMenu>>&)>;

    const std::shared_ptr<TopicCircleMenu>& currentTopicGroup() const { return m_currentTopicGroup; }
    void setCurrentTopicGroup(std::shared_ptr<TopicCircleMenu> circle) { m_currentTopicGroup = std::move(circle); }
    SelectBlock selectDiscoverCloumnBolck;
    UpdateHandler updateCloumnHandler;

    const std::vector<std::shared_ptr<TopicCircleMenu>>& cloumnArray() const { return m_cloumnArray; }
    const std::vector<std::shared_ptr<TopicCircleMenu>>& topDataSource() const { return m_topDataSource; }
    const std::vector<std::shared_ptr<TopicCircleMenu>>& bottomDataSource() const { return m_bottomDataSource; }
    const std::vector<std::shared_ptr<TopicChannelView>>& topViewArr() const { return m_topViewArr; }
    const std::vector<std::shared_ptr<TopicChannelView>>& bottomViewArr() const { return m_bottomViewArr; }
    bool isEditing() const { return m_isEditing; }
    bool haveChangeChanel() const { return m_haveChangeChanel; }
    int64_t cannotMoveCount() const { return m_cannotMoveCount; }
    const std::shared_ptr<platform::UIButton>& editButton() const { return m_editButton; }
    const std::shared_ptr<platform::UIButton>& closeButton() const { return m_closeButton; }
    const std::shared_ptr<platform::UILabel>& editHint() const { return m_editHint; }

    // Chip geometry for the main screen's width.
    static double chipWidth();
    static double chipHeight();
    double topHeight() const;
    double bottomHeight() const;
    platform::CGRect topChipFrame(size_t index) const;
    platform::CGRect bottomChipFrame(size_t index) const;
    // The joined slot under a point of the scroll view, or nullopt outside
    // the joined area and over the fixed circles' slots.
    std::optional<int64_t> slotAtPoint(const platform::CGPoint& point) const;

    // A circle as the editor keeps it, from the service's form.
    static std::shared_ptr<TopicCircleMenu> getCircleMenuWithGenMenu(const GenTopicMenuDTO& menu);
    // The key/value form of a circle sent by the save.
    static nlohmann::json circleKeyValues(const TopicCircleMenu& circle);

    void configJoinedArray(const std::vector<std::shared_ptr<GenTopicMenuDTO>>& menus);
    void configUI();
    void reconfigTopView();
    void reconfigBottomView();
    // The chips are taken by value: callers may pass an element of the very
    // lists these change.
    void topTapAct(std::shared_ptr<TopicChannelView> chip);
    void defaultTopTap(std::shared_ptr<TopicChannelView> chip);
    void bottomTapAct(std::shared_ptr<TopicChannelView> chip);
    void editOrderAct();
    void inOrOutEditWithEditing(bool editing);
    void closeButtonAct();
    // Saves the whole list; `answered` runs after the save's answer (and
    // after the pager has the saved list), whether or not it succeeded.
    void submitTopicCircles(std::function<void()> answered = {});
    void returnToHomeWithIndex(int64_t index);

    // Dragging a joined chip (long press or pan): the finger's point in the
    // scroll view at each phase; `cancelled` ends it as a drop outside.
    void beginDrag(std::shared_ptr<TopicChannelView> chip, const platform::CGPoint& finger, bool byLongPress);
    void moveDrag(const platform::CGPoint& finger);
    void endDrag(const platform::CGPoint& finger, bool cancelled);

    std::string className() const override { return "ChangeTopicChanelViewController"; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<ChangeTopicChanelViewController> self();
    std::shared_ptr<TopicChannelView> makeChip(const std::shared_ptr<TopicCircleMenu>& circle);
    void makeJoined(const std::shared_ptr<TopicChannelView>& chip);
    // Saves, leaves, and then shows the joined circle at `index` (none
    // when negative).
    void saveAndLeave(int64_t index);
    void makeOther(const std::shared_ptr<TopicChannelView>& chip);
    void updateContentSize();
    void colourCurrent();
    void addCloseButton();

    std::shared_ptr<TopicCircleMenu> m_currentTopicGroup;
    std::vector<std::shared_ptr<TopicCircleMenu>> m_cloumnArray;
    std::vector<std::shared_ptr<TopicCircleMenu>> m_topDataSource;
    std::vector<std::shared_ptr<TopicCircleMenu>> m_bottomDataSource;
    std::vector<std::shared_ptr<TopicChannelView>> m_topViewArr;
    std::vector<std::shared_ptr<TopicChannelView>> m_bottomViewArr;
    bool m_isEditing { false };
    bool m_haveChangeChanel { false };
    int64_t m_cannotMoveCount { 0 };
    int64_t m_moveIndex { 0 };
    platform::CGPoint m_oldCenter {};
    platform::CGPoint m_fingerOffset {};
    bool m_dragByLongPress { false };
    int64_t m_lastSlot { 0 };
    std::shared_ptr<TopicChannelView> m_touchingView;
    std::shared_ptr<TopicCircleMenu> m_touchingModel;
    std::shared_ptr<TopicCircleMenu> m_placeHolderModel;
    std::shared_ptr<TopicChannelView> m_clearView;
    std::shared_ptr<TopicCircleMenu> m_initialIndexModel;
    std::shared_ptr<TopicChannelView> m_initalTouchView;

    std::shared_ptr<platform::UIScrollView> m_scrollView;
    std::shared_ptr<platform::UIButton> m_closeButton;
    std::shared_ptr<platform::UIButton> m_editButton;
    std::shared_ptr<platform::UILabel> m_editHint;
    std::shared_ptr<platform::UILabel> m_topTitle;
    std::shared_ptr<platform::UILabel> m_bottomTitle;
};

}
