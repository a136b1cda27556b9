/*
 * Builds preset labels and separator lines. The shorter text overloads pass a size of 0 or no
 * colour for what the caller left out and end in the first one, and the rounded variant adds layer
 * settings to its result. Each call returns a new label, which the caller still has to add to a
 * view.
 */
#include "kit/label_expand.h"

namespace sprout {

using namespace platform;

UILabelExpand::LabelPtr UILabelExpand::labelWithText(const std::string& text, long fontSize,
    const std::optional<UIColor>& textColor, const CGRect& frame, NSTextAlignment textAlignment)
{
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    // The overload without a size passes 0, which must leave the default font alone.
    if (fontSize != 0)
        label->setFont(UIFont::systemFontOfSize(static_cast<double>(fontSize)));
    if (textColor)
        label->setTextColor(*textColor);
    label->setTextAlignment(textAlignment);
    return label;
}

UILabelExpand::LabelPtr UILabelExpand::labelWithText(const std::string& text, long fontSize, const CGRect& frame,
    NSTextAlignment textAlignment)
{
    return labelWithText(text, fontSize, std::nullopt, frame, textAlignment);
}

UILabelExpand::LabelPtr UILabelExpand::labelWithText(const std::string& text, const CGRect& frame, NSTextAlignment textAlignment)
{
    return labelWithText(text, 0, frame, textAlignment);
}

UILabelExpand::LabelPtr UILabelExpand::roundCornerLabelWithText(const std::string& text, long fontSize, double radius,
    const CGRect& frame, NSTextAlignment textAlignment)
{
    auto label = labelWithText(text, fontSize, frame, textAlignment);
    label->layer().cornerRadius = radius;
    // Clips the contents to the rounded corners; the radius alone does not.
    label->layer().masksToBounds = true;
    return label;
}

UILabelExpand::LabelPtr UILabelExpand::labelOfCellLine()
{
    auto line = std::make_shared<UILabel>();
    line->setBackgroundColor(UIColor::rgb(233, 233, 233));
    return line;
}

UILabelExpand::LabelPtr UILabelExpand::labelOfVirtualLineWithSize(const CGSize& size)
{
    auto label = std::make_shared<UILabel>();
    auto dash = std::make_shared<CAShapeLayer>();
    dash->frame = CGRect(0, 0, size.width, size.height);
    dash->fillColor = UIColor::clearColor();
    dash->strokeColor = UIColor::rgb(223, 223, 223);
    dash->lineDashPattern = { 3, 1 };
    // The line runs along the top edge, so the height in size affects only the layer's frame.
    dash->path = { { 0, 0 }, { size.width, 0 } };
    label->layer().sublayers.push_back(dash);
    return label;
}

}
