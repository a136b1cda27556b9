#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/topic_records.h"

#include "platform/ui/collection_view.h"
#include "platform/ui/collection_view_layout.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct GenTopicMenuDTO;

// A chip of the circle chooser: the circle's name on a light grey rounded
// strip, the chosen one in the accent colour; in edit mode a leavable
// circle carries a delete badge at its top right corner.
class EditDiscoverCloumnCell : public platform::UICollectionViewCell {
public:
    EditDiscoverCloumnCell();
    void setTopicCircleMenu(const std::shared_ptr<TopicCircleMenu>& menu);
    void setIsOnlyMineShow(bool onlyMine);
    void deleteBtnAction();
    const std::shared_ptr<TopicCircleMenu>& topicCircleMenu() const { return m_topicCircleMenu; }
    const std::shared_ptr<platform::UILabel>& cityName() const { return m_cityName; }
    const std::shared_ptr<platform::UIButton>& deleteBtn() const { return m_deleteBtn; }
    std::function<void(const std::shared_ptr<TopicCircleMenu>&)> delectDiscoverCloumnBolck;
    std::string className() const override { return "EditDiscoverCloumnCell"; }
    std::string displayedText() const override { return m_cityName->text(); }

private:
    std::shared_ptr<TopicCircleMenu> m_topicCircleMenu;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UILabel> m_cityName;
    std::shared_ptr<platform::UIButton> m_deleteBtn;
};

// The chooser's section header: the prompt over a thin line, and in manage
// mode the "编辑"/"完成" button of the joined circles.
class TrainCollectionCityHeader : public platform::UICollectionReusableView {
public:
    static constexpr const char* kChooseText = "请选择您要发布的圈子";
    TrainCollectionCityHeader();
    // The label shows "您要将话题发布到下方哪个圈子?" for kChooseText, else
    // the text itself.
    void setText(const std::string& text);
    void setEditBtnHidden(bool hidden);
    // YES titles the button "编辑", NO "完成"; a tap reports the state.
    void setEditBtnTitle(bool state);
    void editBtnClick();
    const std::shared_ptr<platform::UILabel>& label() const { return m_label; }
    const std::shared_ptr<platform::UIButton>& editBtn() const { return m_editBtn; }
    std::function<void(bool)> editButtonCurrentStateBolck;
    std::string className() const override { return "TrainCollectionCityHeader"; }

private:
    std::shared_ptr<platform::UILabel> m_label;
    std::shared_ptr<platform::UIButton> m_editBtn;
    bool m_editBtnState { true };
};

// The circle chooser a topic post passes through when no circle is given:
// one chip per joined circle under "您要将话题发布到下方哪个圈子?"; a tap marks
// one, "完成" hands it (and its index among the joined circles) to
// selectDiscoverCloumnBolck. It does not close itself. Without a joined
// circle it says "您没有加入话题圈，请加入后再发布！". Pushed by the editor.
// The same screen in manage mode (onlyShowJoinTopic false), which the
// editor never opens: "我的话题圈" and "全部话题圈"; a tap on a circle
// of the second joins it and saves at once; "编辑" shows the delete badges of
// the joined circles one may leave, a tap or a badge moves one down, and
// "完成" saves. Every save hands the server's list to updateCloumnHandler; a
// failed save keeps the arrangement on screen and says nothing.
// Main thread.
class EditDiscoverCloumnViewController : public BaseViewController,
                                         public platform::UICollectionViewDataSource,
                                         public platform::UICollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kNoJoinedText = "您没有加入话题圈，请加入后再发布！";
    std::string className() const override { return "EditDiscoverCloumnViewController"; }

    bool onlyShowJoinTopic { true };
    std::function<void(const std::shared_ptr<TopicCircleMenu>&, int32_t)> selectDiscoverCloumnBolck;
    std::function<void(bool, const std::vector<std::shared_ptr<TopicCircleMenu>>&)> updateCloumnHandler;

    static std::shared_ptr<TopicCircleMenu> getCircleMenuWithGenMenu(const GenTopicMenuDTO& menu);
    void configJoinedArray();
    void promotResulteWithArr(const std::vector<std::shared_ptr<GenTopicMenuDTO>>& menus);
    void publishTopicAction();
    void selectItemAtIndex(int64_t index);
    // Manage mode.
    void selectItemAtIndexPath(const platform::NSIndexPath& indexPath);
    void editStateChanged(bool state);
    void deleteCircle(const std::shared_ptr<TopicCircleMenu>& circle);
    void submitTopicCircles();
    static nlohmann::json circleKeyValues(const TopicCircleMenu& circle);
    const std::vector<std::shared_ptr<TopicCircleMenu>>& unJoinedArray() const { return m_unJoinedArray; }
    bool isEdit() const { return m_isEdit; }

    const std::vector<std::shared_ptr<TopicCircleMenu>>& joinedArray() const { return m_joinedArray; }
    const std::shared_ptr<TopicCircleMenu>& selectTopicGroup() const { return m_selectTopicGroup; }
    int32_t selectGroupIndex() const { return m_selectGroupIndex; }
    const std::shared_ptr<platform::UICollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<platform::UILabel>& noJoiedLabel();
    bool isShowingNoJoined() const { return m_noJoiedLabel && m_noJoiedLabel->superview(); }

    int64_t numberOfSectionsInCollectionView(platform::UICollectionView&) override { return onlyShowJoinTopic ? 1 : 2; }
    int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(platform::UICollectionView& collection,
                                                                                         const platform::NSIndexPath& indexPath) override;
    std::shared_ptr<platform::UICollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
        platform::UICollectionView& collection, const std::string& kind, const platform::NSIndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath& indexPath) override;
    platform::CGSize collectionViewLayoutSizeForItemAtIndexPath(platform::UICollectionView&, platform::UICollectionViewFlowLayout&,
                                                                const platform::NSIndexPath&) override;
    platform::UIEdgeInsets collectionViewLayoutInsetForSectionAtIndex(platform::UICollectionView&, platform::UICollectionViewFlowLayout&,
                                                                      int64_t) override;
    platform::CGSize collectionViewLayoutReferenceSizeForHeaderInSection(platform::UICollectionView&, platform::UICollectionViewFlowLayout&,
                                                                         int64_t) override;

protected:
    void viewDidLoad() override;

private:
    void configCollectionView();
    const std::vector<std::shared_ptr<TopicCircleMenu>>& sectionList(int64_t section) const;

    std::shared_ptr<platform::UICollectionView> m_collectionView;
    std::vector<std::shared_ptr<TopicCircleMenu>> m_cloumnArray;
    std::vector<std::shared_ptr<TopicCircleMenu>> m_joinedArray;
    std::vector<std::shared_ptr<TopicCircleMenu>> m_unJoinedArray;
    bool m_isEdit { false };
    std::shared_ptr<platform::UILabel> m_noJoiedLabel;
    std::shared_ptr<TopicCircleMenu> m_selectTopicGroup;
    int32_t m_selectGroupIndex { -1 };
    unsigned m_loadNumber { 0 };
};

}
