/*
 * Names the UI types without defining them, so that headers such as dump.h can pass them by
 * reference or shared pointer without including each other. Code that calls a member or casts
 * between these types must include the full definition. Images are shared as const, so holders
 * cannot change them through UIImagePtr.
 */
#pragma once

#include <memory>

namespace sprout::platform {

class UIView;
class UIControl;
class UILabel;
class UIButton;
class UIImageView;
class UITextField;
class UISearchBar;
class UIWindow;
class UIApplication;
class UIViewController;
class UIStoryboardSegue;
class UINavigationController;
class UITabBarController;
class UIAlertView;
class UIActionSheet;
class ProgressHUD;
class UIBarButtonItem;
class UIToolbar;
class UITapGestureRecognizer;
class UIScrollView;
class UITableView;
class UITableViewCell;
class UICollectionView;
class UICollectionViewCell;
struct UIImage;
class NSLayoutConstraint;
struct ViewAutoLayout;
class CGContext;

using UIViewPtr = std::shared_ptr<UIView>;
using UIViewControllerPtr = std::shared_ptr<UIViewController>;
using UIImagePtr = std::shared_ptr<const UIImage>;

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIImagePtr;
using platform::UIViewControllerPtr;
using platform::UIViewPtr;
}
