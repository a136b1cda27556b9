#pragma once

#include "app/common/base_view_controller.h"

#include "app/features/show_feed/show_tab_page.h"

#include "restapi/models.h"

#include "platform/ui/collection_view.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class ChildShowCollectionCellDelegate {
public:
    virtual ~ChildShowCollectionCellDelegate() = default;
    virtual void didLikeChildShow(int64_t /*recordId*/) { }
};

// A tile of the show grid: the show's first picture, its text on a dark
// strip and a like button with the count.
class ChildShowCollectionCell : public platform::UICollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "Cell";
    static constexpr const char* kPlaceholder = "childshow_placeholder";
    static constexpr const char* kAnimationKey = "SHOW";
    static constexpr const char* kAlreadyLiked = "已经支持过啦~";

    void configureModel(const std::shared_ptr<GenChildShow>& model, bool displayLikeButton);
    void zanBtnClick();

    const std::shared_ptr<GenChildShow>& model() const { return m_model; }
    const std::shared_ptr<platform::UIImageView>& imgView();
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::UIButton>& zanBtn() const { return m_zanBtn; }
    void setDelegate(std::weak_ptr<ChildShowCollectionCellDelegate> delegate) { m_delegate = std::move(delegate); }

    std::string className() const override { return "ChildShowCollectionCell"; }

private:
    std::shared_ptr<GenChildShow> m_model;
    std::shared_ptr<platform::UIImageView> m_imgView;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<platform::UIButton> m_zanBtn;
    // Made for the first show that needs them; m_contentLabel and m_zanBtn
    // point at them while the tile shows them.
    std::shared_ptr<platform::UILabel> m_keptContentLabel;
    std::shared_ptr<platform::UIButton> m_keptZanBtn;
    std::weak_ptr<ChildShowCollectionCellDelegate> m_delegate;
};

// The two-column picture wall of public shows: all children's shows, the
// teachers' picks, the own school's, or one topic label or channel. Pages by
// the record time of the last show held; a tap opens the detail pager over
// every show loaded. Registered as the screen
// "ChildShowCollectionViewController" (arguments "showType", "isRecommend",
// "topic", "channelId", "sepecialTitle"). Main thread only.
class ChildShowCollectionViewController : public BaseCollectionViewController,
                                          public ChildShowCollectionCellDelegate,
                                          public ShowTabPage {
public:
    static constexpr const char* kPageName = "露莫秀";

    ChildShowCollectionViewController();
    static std::shared_ptr<ChildShowCollectionViewController> make(int64_t showType, bool isRecommend = false);

    int64_t showType() const { return m_showType; }
    void setShowType(int64_t type) { m_showType = type; }
    bool isRecommend() const { return m_isRecommend; }
    void setIsRecommend(bool recommend) { m_isRecommend = recommend; }
    const std::optional<std::string>& topic() const { return m_topic; }
    void setTopic(std::optional<std::string> topic) { m_topic = std::move(topic); }
    int64_t channelId() const { return m_channelId; }
    void setChannelId(int64_t channelId) { m_channelId = channelId; }
    const std::string& sepecialTitle() const { return m_sepecialTitle; }
    void setSepecialTitle(std::string title) { m_sepecialTitle = std::move(title); }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::vector<std::shared_ptr<GenChildShow>>& dataSource() const { return m_dataSource; }

    void loadData();
    void footerRefresh();
    void getData(int64_t recordTime);
    void headerRefresh() override;
    void didLikeChildShow(int64_t recordId) override;
    void deleteRecordWithRecordId(int64_t recordId);

    int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(platform::UICollectionView&,
        const platform::NSIndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;

    std::string className() const override { return "ChildShowCollectionViewController"; }

    // A page of shows has come (or failed): after loadData() it replaces the
    // list, after footerRefresh() it appends. The page is taken over, not
    // copied; its entries are never null (as the REST client's lists are).
    void pageArrived(bool success, std::optional<std::vector<std::shared_ptr<GenChildShow>>> page);

protected:
    void viewDidLoad() override;

private:
    int64_t m_showType { 1 };
    bool m_isRecommend { false };
    std::optional<std::string> m_topic;
    int64_t m_channelId { 0 };
    std::string m_sepecialTitle;
    std::vector<std::shared_ptr<GenChildShow>> m_dataSource;
    bool m_firstIn { false };
    bool m_hasFooter { false };
};

}
