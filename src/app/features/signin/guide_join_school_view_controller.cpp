/*
 * Lays out two guide screens in code: the first offers to join a kindergarten for a child, and the
 * second, pushed when the parent puts this off, shows in pictures how to do it later. Joining
 * pushes a search screen that gets the child's id. The left bar buttons of both screens and the
 * second's main button end in leaveJoinSchoolGuide(), which chooses the way out.
 */
#include "app/features/signin/guide_join_school_view_controller.h"

#include "app/features/signin/signin_support.h"

#include "app/common/app_image.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"

namespace sprout {

// Shared by both screens so that they leave alike. If the helper finds the login screen in the
// navigation, the root is not the dashboard, so a new one is presented without animation;
// otherwise popping to the root is enough. With no navigation controller the second path does
// nothing.
void leaveJoinSchoolGuide(UIViewController& screen)
{
    if (MyHelper::isNavgationVCHaveLoginVC(screen.shared_from_this())) {
        screen.presentViewController(
            platform::UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("DashBoard"), false);
        return;
    }
    if (auto navigation = screen.navigationController())
        navigation->popToRootViewControllerAnimated(true);
}

// The picture and the child's name are read here, so they must be set before the view loads to
// appear in these views.
void GuideJoinSchoolViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    auto self = std::static_pointer_cast<GuideJoinSchoolViewController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("加入幼儿园", targetAction(self, &GuideJoinSchoolViewController::leftBarAction)));

    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    m_titleImg = std::make_shared<UIImageView>(CGRect((width - 70) / 2, 30, 70, 70));
    // The default goes in first and is replaced below if a picture was handed over, so a null
    // m_headerImg still leaves something to show.
    m_titleImg->setImage(appImageNamed("child_header_default"));
    // Half of the 70-point side, which makes the square a circle; the clipping below is needed for
    // the image to follow it.
    m_titleImg->layer().cornerRadius = 35;
    m_titleImg->setClipsToBounds(true);
    if (m_headerImg)
        m_titleImg->setImage(m_headerImg);
    m_nameL = std::make_shared<UILabel>(CGRect(20, 110, width - 40, 25));
    m_nameL->setTextAlignment(NSTextAlignment::Center);
    m_nameL->setText(m_childModel ? m_childModel->displayName : "");
    m_tipL = std::make_shared<UILabel>(CGRect(20, 145, width - 40, 40));
    // Zero lifts the one-line limit, so the tip can wrap within its height of 40.
    m_tipL->setNumberOfLines(0);
    m_tipL->setTextAlignment(NSTextAlignment::Center);
    m_tipL->setText("加入孩子所在的幼儿园，和老师、同学一起记录成长");
    m_joinBtn = makeSigninButton(CGRect(30, 210, width - 60, 40), "立即加入");
    m_joinBtn->setBackgroundColor(signinAccentColor());
    m_joinBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_joinBtn->layer().cornerRadius = 2;
    m_joinBtn->setClipsToBounds(true);
    m_afterBtn = makeSigninButton(CGRect(30, 265, width - 60, 40), "以后再说");
    m_afterBtn->setTitleColor(signinAccentColor(), UIControlStateNormal);
    m_joinBtn->addTarget(targetAction(self, &GuideJoinSchoolViewController::joinBtnAction), UIControlEventTouchUpInside);
    m_afterBtn->addTarget(targetAction(self, &GuideJoinSchoolViewController::afterJoinBtnAction), UIControlEventTouchUpInside);
    // The braced list needs a single element type, hence the casts to UIView.
    for (const auto& subview : { std::static_pointer_cast<UIView>(m_titleImg), std::static_pointer_cast<UIView>(m_nameL),
             std::static_pointer_cast<UIView>(m_tipL), std::static_pointer_cast<UIView>(m_joinBtn),
             std::static_pointer_cast<UIView>(m_afterBtn) })
        view()->addSubview(subview);
}

void GuideJoinSchoolViewController::joinBtnAction()
{
    // The kindergarten search belongs to another area; it is opened by name.
    auto search = ScreenRegistry::shared().instantiate("SearchKindergartenViewController",
        { { "childId", m_childModel ? m_childModel->childId : 0 } });
    if (!search)
        return;
    // Without a child model the id is 0, both here and in the parameters above.
    search->setValue("childId", m_childModel ? m_childModel->childId : 0);
    // This has to be set before the push, which is when the navigation controller looks at it.
    search->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(search, true);
}

void GuideJoinSchoolViewController::afterJoinBtnAction()
{
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<GuideAfterJoinSchoolViewController>(), true);
}

void GuideJoinSchoolViewController::leftBarAction()
{
    leaveJoinSchoolGuide(*this);
}

void GuideAfterJoinSchoolViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    auto table = tableView();
    table->setBounces(false);
    // An empty footer keeps the table from drawing separators for unused rows below its content.
    table->setTableFooterView(std::make_shared<UIView>());
    auto self = std::static_pointer_cast<GuideAfterJoinSchoolViewController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(
        UIBarButtonItem::withTitle("加入幼儿园", targetAction(self, &GuideAfterJoinSchoolViewController::knowBtnAction)));

    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    const double pictureWidth = width - 100;
    // Keeps the pictures' 584 to 372 proportion. A width of 320 gives 220 by about 140. The order
    // matters: the product is a double before the division, while 372 / 584 on its own would be
    // integer 0.
    const double pictureHeight = pictureWidth * 372 / 584;
    // The 183 is what stands around the two pictures: 45 above, 48 for the middle image, a gap of
    // 30, the button's 40 and 20 left below. Changing any of these steps in y means changing this
    // sum too.
    auto header = std::make_shared<UIView>(CGRect(0, 0, width, 2 * pictureHeight + 183));

    auto icon = std::make_shared<UIImageView>(CGRect(50, 15, 21, 20));
    icon->setImage(appImageNamed("JoinSchoolGuide_title"));
    // The label starts 2 points after the icon, at 73, and ends 30 before the right edge; at a
    // width of 320 it is 217 wide.
    auto text = std::make_shared<UILabel>(CGRect(50 + 21 + 2, 15, width - 30 - (50 + 21 + 2), 20));
    text->setText("以后您可以再首页中点击孩子头像");
    text->setFont(UIFont::systemFontOfSize(15));
    // From here y is the running top edge, moved on by each block's height, so the order of these
    // blocks is their order on screen.
    double y = 15 + 20 + 10;
    auto top = std::make_shared<UIImageView>(CGRect((width - pictureWidth) / 2, y, pictureWidth, pictureHeight));
    top->setImage(appImageNamed("JoinSchoolGuide_top"));
    y += pictureHeight;
    auto middle = std::make_shared<UIImageView>(CGRect((width - 22) / 2, y, 22, 48));
    middle->setImage(appImageNamed("JoinSchoolGuide_middle"));
    y += 48;
    auto bottom = std::make_shared<UIImageView>(CGRect((width - pictureWidth) / 2, y, pictureWidth, pictureHeight));
    bottom->setImage(appImageNamed("JoinSchoolGuide_bottom"));
    y += pictureHeight + 30;
    auto know = std::make_shared<UIButton>(CGRect((width - pictureWidth) / 2, y, pictureWidth, 40));
    know->setTitle(std::string("我知道了"), UIControlStateNormal);
    know->setTitleColor(signinAccentColor(), UIControlStateNormal);
    know->layer().borderWidth = 1;
    know->layer().borderColor = signinAccentColor();
    know->layer().cornerRadius = 2;
    know->setClipsToBounds(true);
    know->addTarget(targetAction(self, &GuideAfterJoinSchoolViewController::knowBtnAction), UIControlEventTouchUpInside);
    for (const auto& subview : { std::static_pointer_cast<UIView>(icon), std::static_pointer_cast<UIView>(text),
             std::static_pointer_cast<UIView>(top), std::static_pointer_cast<UIView>(middle), std::static_pointer_cast<UIView>(bottom),
             std::static_pointer_cast<UIView>(know) })
        header->addSubview(subview);
    // The whole page is the table's header view, so it can scroll on a screen too short for it. It
    // is attached once its frame and subviews are complete.
    table->setTableHeaderView(header);
}

void GuideAfterJoinSchoolViewController::knowBtnAction()
{
    leaveJoinSchoolGuide(*this);
}

}
