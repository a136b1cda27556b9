#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/topic_records.h"

#include "platform/ui/collection_view.h"
#include "platform/ui/collection_view_layout.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct GenTopicMenuDTO;

// A chip of the circle chooser: the circle's name on a light grey rounded
// strip, the chosen one in the accent colour.
class EditDiscoverCloumnCell : public platform::UICollectionViewCell {
public:
    EditDiscoverCloumnCell();
    void setTopicCircleMenu(const std::shared_ptr<TopicCircleMenu>& menu);
    void setIsOnlyMineShow(bool onlyMine);
    const std::shared_ptr<TopicCircleMenu>& topicCircleMenu() const { return m_topicCircleMenu; }
    const std::shared_ptr<platform::UILabel>& cityName() const { return m_cityName; }
    std::string className() const override { return "EditDiscoverCloumnCell"; }
    std::string displayedText() const override { return m_cityName->text(); }

private:
    std::shared_ptr<TopicCircleMenu> m_topicCircleMenu;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UILabel> m_cityName;
};

// The chooser's section header: the prompt over a thin line.
class TrainCollectionCityHeader : public platform::UICollectionReusableView {
public:
    static constexpr const char* kChooseText = "请选择您要发布的圈子";
    TrainCollectionCityHeader();
    // The label shows "您要将话题发布到下方哪个圈子?" for kChooseText, else
    // the text itself.
    void setText(const std::string& text);
    const std::shared_ptr<platform::UILabel>& label() const { return m_label; }
    std::string className() const override { return "TrainCollectionCityHeader"; }

private:
    std::shared_ptr<platform::UILabel> m_label;
};

// The circle chooser a topic post passes through when no circle is given:
// one chip per joined circle under "您要将话题发布到下方哪个圈子?"; a tap marks
// one, "完成" hands it (and its index among the joined circles) to
// selectDiscoverCloumnBolck. It does not close itself. Without a joined
// circle it says "您没有加入话题圈，请加入后再发布！". Pushed by the editor.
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

    const std::vector<std::shared_ptr<TopicCircleMenu>>& joinedArray() const { return m_joinedArray; }
    const std::shared_ptr<TopicCircleMenu>& selectTopicGroup() const { return m_selectTopicGroup; }
    int32_t selectGroupIndex() const { return m_selectGroupIndex; }
    const std::shared_ptr<platform::UICollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<platform::UILabel>& noJoiedLabel();
    bool isShowingNoJoined() const { return m_noJoiedLabel && m_noJoiedLabel->superview(); }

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

    std::shared_ptr<platform::UICollectionView> m_collectionView;
    std::vector<std::shared_ptr<TopicCircleMenu>> m_cloumnArray;
    std::vector<std::shared_ptr<TopicCircleMenu>> m_joinedArray;
    std::shared_ptr<platform::UILabel> m_noJoiedLabel;
    std::shared_ptr<TopicCircleMenu> m_selectTopicGroup;
    int32_t m_selectGroupIndex { -1 };
    unsigned m_loadNumber { 0 };
};

}
