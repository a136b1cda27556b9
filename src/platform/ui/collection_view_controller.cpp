/*
 * Builds a collection view with the controller as its data source and delegate, and clears its
 * selection before each appearance while that setting is on.
 */
#include "platform/ui/collection_view_controller.h"

#include "platform/ui/screen.h"

namespace sprout::platform {

UICollectionViewController::UICollectionViewController(std::shared_ptr<UICollectionViewLayout> layout)
    : m_layout(layout ? std::move(layout) : std::make_shared<UICollectionViewFlowLayout>())
{
}

std::shared_ptr<UICollectionView> UICollectionViewController::collectionView()
{
    view();
    return m_collectionView;
}

void UICollectionViewController::loadView()
{
    m_collectionView = std::make_shared<UICollectionView>(UIScreen::mainScreen().bounds(), m_layout);
    m_collectionView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto self = shared_from_this();
    // These pointers share ownership with self but point at one base of the controller. The
    // collection keeps them weakly, so the two do not keep each other alive. shared_from_this
    // needs the controller to be held by a shared_ptr already.
    m_collectionView->setDataSource(std::shared_ptr<UICollectionViewDataSource>(self, static_cast<UICollectionViewDataSource*>(this)));
    m_collectionView->setDelegate(std::shared_ptr<UICollectionViewDelegate>(self, static_cast<UICollectionViewDelegate*>(this)));
    setView(m_collectionView);
}

void UICollectionViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (!m_clearsSelection || !m_collectionView)
        return;
    // The loop walks a copy of the selection, so deselecting cannot disturb it.
    for (const auto& indexPath : m_collectionView->indexPathsForSelectedItems())
        m_collectionView->deselectItemAtIndexPath(indexPath, animated);
}

}
