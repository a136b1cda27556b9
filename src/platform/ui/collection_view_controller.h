#pragma once

#include "platform/ui/collection_view.h"
#include "platform/ui/view_controller.h"

#include <memory>

namespace sprout::platform {

// A screen whose view is one collection, laid out by the layout it is made
// with, with the controller as the collection's data source and delegate
// (flow-layout sizes included). Subclasses override what they need.
class UICollectionViewController : public UIViewController, public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    explicit UICollectionViewController(std::shared_ptr<UICollectionViewLayout> layout);

    // The collection, made with the view.
    std::shared_ptr<UICollectionView> collectionView();
    const std::shared_ptr<UICollectionViewLayout>& collectionViewLayout() const { return m_layout; }
    // Deselects the selected items each time the screen is about to appear.
    bool clearsSelectionOnViewWillAppear() const { return m_clearsSelection; }
    void setClearsSelectionOnViewWillAppear(bool clears) { m_clearsSelection = clears; }

    std::string className() const override { return "UICollectionViewController"; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<UICollectionViewLayout> m_layout;
    std::shared_ptr<UICollectionView> m_collectionView;
    bool m_clearsSelection { true };
};

}
