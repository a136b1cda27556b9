#pragma once

#include "app/common/base_view_controller.h"

#include "app/features/show_feed/show_tab_page.h"

#include "restapi/models.h"

#include "platform/ui/collection_view.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// A rank entry with its 1-based place in the server's reply.
struct ExpChildShowRank : GenChildShowRank {
    int64_t rank { 0 };
    static std::shared_ptr<ExpChildShowRank> getShowRankWithRank(const GenChildShowRank& rank);
};

// A tile of the star rank: the child's picture, crown for the top three,
// name and age, place and the seven-day count beside the "hot" image.
class RankListCollectionViewCell : public platform::UICollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "Cell";

    RankListCollectionViewCell();
    void configureModel(const std::shared_ptr<ExpChildShowRank>& model, bool displayCrown, int32_t imageScaleRule);

    const std::shared_ptr<platform::UIImageView>& mainImageView() const { return m_mainImageView; }
    const std::shared_ptr<platform::UIImageView>& crownView() const { return m_crownView; }
    const std::shared_ptr<platform::UILabel>& infoLabel() const { return m_infoLabel; }
    const std::shared_ptr<platform::UILabel>& rankLabel() const { return m_rankLabel; }
    const std::shared_ptr<platform::UILabel>& sevenDayLabel() const { return m_sevenDayLabel; }
    const std::shared_ptr<platform::UIImageView>& sevenDayView() const { return m_sevenDayView; }
    bool isFirst() const { return m_isFirst; }

    std::string className() const override { return "RankListCollectionViewCell"; }

private:
    std::shared_ptr<platform::UIImageView> m_mainImageView;
    std::shared_ptr<platform::UIImageView> m_crownView;
    std::shared_ptr<platform::UILabel> m_infoLabel;
    std::shared_ptr<platform::UILabel> m_rankLabel;
    std::shared_ptr<platform::UIImageView> m_sevenDayView;
    std::shared_ptr<platform::UILabel> m_sevenDayLabel;
    bool m_isFirst { false };
};

// The "明星" page: the server's ranking as a picture wall, the first child
// full width, the second and third in one row, the rest three to a row. A
// tap opens the child's growth-record timeline. Main thread only.
class RankListCollectionViewController : public BaseCollectionViewController, public ShowTabPage {
public:
    static constexpr const char* kPageName = "露莫秀_明星界面";

    RankListCollectionViewController();

    const std::vector<std::vector<std::shared_ptr<ExpChildShowRank>>>& dataSource() const { return m_dataSource; }
    // The rank's sections: place 1; places 2 and 3; the rest (empty ones left out).
    static std::vector<std::vector<std::shared_ptr<ExpChildShowRank>>> sectionsOf(const std::vector<std::shared_ptr<GenChildShowRank>>& reply);
    static platform::CGSize itemSizeForSection(int64_t section, double screenWidth);

    void loadData();
    void headerRefresh() override;

    int64_t numberOfSectionsInCollectionView(platform::UICollectionView&) override;
    int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(platform::UICollectionView&,
        const platform::NSIndexPath&) override;
    platform::CGSize collectionViewLayoutSizeForItemAtIndexPath(platform::UICollectionView&, platform::UICollectionViewFlowLayout&,
        const platform::NSIndexPath&) override;
    platform::CGSize collectionViewLayoutReferenceSizeForFooterInSection(platform::UICollectionView&, platform::UICollectionViewFlowLayout&,
        int64_t section) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;

    std::string className() const override { return "RankListCollectionViewController"; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<ExpChildShowRank> entryAt(const platform::NSIndexPath& indexPath) const;

    std::vector<std::vector<std::shared_ptr<ExpChildShowRank>>> m_dataSource;
};

}
