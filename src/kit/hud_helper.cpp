/*
 * Shows brief notes and loading signs over a view, with a new HUD for each call and none
 * remembered here. The methods share one path: addHUD picks the host and shows the HUD, then text,
 * mode and look are set on it, and a delayed hide comes last. Only showMessag leaves out that hide
 * and returns the HUD, so its caller has to end it.
 */
#include "kit/hud_helper.h"

#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/window.h"

namespace sprout {

using namespace platform;

namespace {

constexpr double kOneLineNoteSeconds = 1;
constexpr double kTextNoteSeconds = 3;
constexpr double kTextNoteWidth = 280;
constexpr double kTextNoteFontSize = 15;

std::shared_ptr<ProgressHUD> addHUD(const HudHelper::ViewPtr& view)
{
    // The key window is looked up at each call, so a note without a view lands on whichever window
    // is key at that moment.
    HudHelper::ViewPtr host = view ? view : UIApplication::sharedApplication().keyWindow();
    return ProgressHUD::showHUDAddedTo(host, true);
}

}

void HudHelper::show(std::string_view text, std::string_view icon, const ViewPtr& view, double hideDelay)
{
    auto hud = addHUD(view);
    hud->setLabelText(std::string(text));
    hud->setCustomView(std::make_shared<UIImageView>(UIImage::imageNamed(icon)));
    hud->setMode(ProgressHUDMode::CustomView);
    hud->setMinSize({ 100, 100 });
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, hideDelay);
}

void HudHelper::showSuccess(std::string_view text, const ViewPtr& view, double hideDelay)
{
    show(text, kSuccessIcon, view, hideDelay);
}

void HudHelper::showError(std::string_view text, const ViewPtr& view, double hideDelay)
{
    show(text, kErrorIcon, view, hideDelay);
}

HudHelper::HudPtr HudHelper::showMessag(std::string_view text, const ViewPtr& view)
{
    auto hud = addHUD(view);
    hud->setLabelText(std::string(text));
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setDimBackground(false);
    return hud;
}

void HudHelper::showMessage(std::string_view text, const ViewPtr& view)
{
    auto hud = addHUD(view);
    hud->setLabelText(std::string(text));
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setMargin(10);
    hud->setMode(ProgressHUDMode::Text);
    hud->hide(true, kOneLineNoteSeconds);
}

void HudHelper::showTextMessag(std::string_view text, const ViewPtr& view)
{
    showTextMessag(text, kTextNoteWidth, view);
}

void HudHelper::showTextMessag(std::string_view text, double width, const ViewPtr& view)
{
    auto hud = addHUD(view);
    // Measured narrower than the label so the wrapped text has room to spare.
    double height = measureText(text, kTextNoteFontSize, width - 20).height;
    // A label 280 wide gets the height its text needs at 260. A given width has to be above 20, or
    // no width is left to measure in.
    auto label = std::make_shared<UILabel>(CGRect(0, 0, width, height));
    label->setText(std::string(text));
    // Must stay the size the height was measured with; a larger font here would outgrow the label.
    label->setFont(UIFont::systemFontOfSize(kTextNoteFontSize));
    label->setTextColor(UIColor::whiteColor());
    // Zero lifts the line limit, so the text can wrap over the whole measured height.
    label->setNumberOfLines(0);
    hud->setCustomView(label);
    hud->setMode(ProgressHUDMode::CustomView);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, kTextNoteSeconds);
}

}
