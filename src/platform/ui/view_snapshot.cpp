#include "platform/ui/view_snapshot.h"

#include "platform/ui/attributed_label.h"
#include "platform/ui/attributed_text_drawing.h"
#include "platform/ui/drawing.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sprout::platform {

namespace {

// A rectangle with rounded corners as the current path.
void snapshotRoundedRect(CGContext& context, const CGRect& rect, double radius)
{
    radius = std::min({ radius, rect.width() / 2, rect.height() / 2 });
    const double left = rect.origin.x;
    const double top = rect.origin.y;
    const double right = rect.maxX();
    const double bottom = rect.maxY();
    context.moveToPoint(left + radius, top);
    context.addArc(right - radius, top + radius, radius, -M_PI / 2, 0, 0);
    context.addArc(right - radius, bottom - radius, radius, 0, M_PI / 2, 0);
    context.addArc(left + radius, bottom - radius, radius, M_PI / 2, M_PI, 0);
    context.addArc(left + radius, top + radius, radius, M_PI, 3 * M_PI / 2, 0);
    context.closePath();
}

// Where an image view puts its image within its bounds.
CGRect snapshotImageRect(const CGRect& bounds, CGSize image, UIViewContentMode mode)
{
    if (mode == UIViewContentMode::ScaleToFill || image.width <= 0 || image.height <= 0)
        return bounds;
    double width = image.width;
    double height = image.height;
    if (mode != UIViewContentMode::Center) {
        const double across = bounds.width() / image.width;
        const double down = bounds.height() / image.height;
        const double factor = mode == UIViewContentMode::ScaleAspectFit ? std::min(across, down) : std::max(across, down);
        width *= factor;
        height *= factor;
    }
    return { bounds.origin.x + (bounds.width() - width) / 2, bounds.origin.y + (bounds.height() - height) / 2, width, height };
}

// A label's lines, centred down the bounds as a label places its text,
// each aligned across. A label of more than one line sets its text into
// lines within its width by the text measure's rule (in the label's
// line-break mode) and shows the lines that fit its height; a label without
// room draws nothing. A line break is honoured whatever the line limit.
void snapshotLabelText(const UILabel& label, CGContext& context, const CGRect& bounds)
{
    if (label.text().empty() || bounds.width() <= 0 || bounds.height() <= 0)
        return;
    const UIFont& font = label.font();
    const double lineHeight = lineHeightForFontSize(font.pointSize);
    const bool oneLine = label.numberOfLines() == 1;
    const std::string& text = label.text();
    std::vector<WrappedLine> lines = wrapText(text, font, oneLine ? kUnlimitedWidth : bounds.width(), label.lineBreakMode());
    std::size_t limit = oneLine ? 1 : std::max<std::size_t>(1, std::size_t((bounds.height() + 0.5) / lineHeight));
    if (label.numberOfLines() > 0)
        limit = std::min(limit, std::size_t(label.numberOfLines()));
    // What does not fit ends the last line shown with "…", as a label cuts
    // a text by default, rather than running past the label: that line runs
    // on up to the next line break and is cut there, so a break after it
    // still hides what follows (a one-line label shows its first line).
    if (oneLine || lines.size() > limit) {
        limit = std::min(limit, lines.size());
        WrappedLine& last = lines[limit - 1];
        last.text = truncatedToWidth(std::string_view(text).substr(last.start), font, bounds.width());
        lines.resize(limit);
    }
    double y = bounds.origin.y + (bounds.height() - lineHeight * double(lines.size())) / 2;
    for (const auto& line : lines) {
        const double width = measureText(line.text, font).width;
        double x = bounds.origin.x;
        if (label.textAlignment() == NSTextAlignment::Center)
            x += (bounds.width() - width) / 2;
        else if (label.textAlignment() == NSTextAlignment::Right)
            x += bounds.width() - width;
        context.drawText(text, line, { x, y }, font, label.textColor());
        y += lineHeight;
    }
}

// A table's section index: its titles down the right edge of what is
// seen, over the rows, in the tint.
void snapshotSectionIndex(UITableView& table, CGContext& context)
{
    const std::vector<std::string> titles = table.sectionIndexTitles();
    const std::vector<CGRect> rects = table.sectionIndexTitleRects();
    const UIColor ink = table.inheritedTintColor().value_or(UIColor::systemBlueColor());
    const UIFont font = UIFont::boldSystemFontOfSize(UITableView::kSectionIndexFontSize);
    for (size_t i = 0; i < titles.size() && i < rects.size(); ++i) {
        const std::string title = truncatedToWidth(titles[i], font, rects[i].width());
        const CGSize size = measureText(title, font);
        context.drawText(title, { rects[i].origin.x + (rects[i].width() - size.width) / 2, rects[i].origin.y + (rects[i].height() - size.height) / 2 },
            font, ink);
    }
}

// The light grey of a disclosure chevron, whatever the tint.
const UIColor kChevronGrey = UIColor::rgb(199, 199, 204);

// A cell's standard accessory where the cell places it: the chevron in
// light grey, the tick and the circled "i" in the tint. Strokes, not
// text, so no check takes a mark for a word drawn over the row's words.
void snapshotCellAccessory(const UITableViewCell& cell, CGContext& context)
{
    const UITableViewCell::AccessoryMarks marks = cell.accessoryMarks();
    if (!marks.chevron && !marks.checkmark && !marks.detailButton)
        return;
    const UIColor tint = cell.inheritedTintColor().value_or(UIColor::systemBlueColor());
    // The strokes keep within their boxes: each path runs half a stroke in.
    constexpr double kStroke = 2;
    constexpr double kIn = kStroke / 2;
    context.saveGState();
    context.setLineCap(CGLineCap::Round);
    context.setLineWidth(kStroke);
    if (const auto& box = marks.chevron) {
        context.setStrokeColor(kChevronGrey);
        context.moveToPoint(box->minX() + kIn, box->minY() + kIn);
        context.addLineToPoint(box->maxX() - kIn, box->center().y);
        context.addLineToPoint(box->minX() + kIn, box->maxY() - kIn);
        context.strokePath();
    }
    if (const auto& box = marks.checkmark) {
        context.setStrokeColor(tint);
        context.moveToPoint(box->minX() + kIn, box->minY() + box->height() * 0.55);
        context.addLineToPoint(box->minX() + box->width() * 0.36, box->maxY() - kIn);
        context.addLineToPoint(box->maxX() - kIn, box->minY() + kIn);
        context.strokePath();
    }
    if (const auto& box = marks.detailButton) {
        const double unit = box->width();
        const double middle = box->center().x;
        context.setStrokeColor(tint);
        context.setLineWidth(1);
        context.addEllipseInRect({ box->minX() + 0.5, box->minY() + 0.5, unit - 1, unit - 1 });
        context.strokePath();
        context.setFillColor(tint);
        const double dot = unit * 0.14;
        context.fillEllipseInRect({ middle - dot / 2, box->minY() + unit * 0.22, dot, dot });
        const double stem = unit * 0.11;
        context.fillRect({ middle - stem / 2, box->minY() + unit * 0.42, stem, unit * 0.36 });
    }
    context.restoreGState();
}

// Moves the context from the superview's coordinates to the subview's
// place: its frame, turned and scaled about its centre by its transform.
void placeSubview(const UIView& sub, CGContext& context)
{
    const CGRect frame = sub.frame();
    if (sub.transform().isIdentity()) {
        context.translateCTM(frame.origin.x, frame.origin.y);
        return;
    }
    context.translateCTM(frame.center().x, frame.center().y);
    context.concatCTM(sub.transform());
    context.translateCTM(-frame.width() / 2, -frame.height() / 2);
}

void renderTree(UIView& view, CGContext& context, const ViewContentPainter& more, const ViewContentPainter& over)
{
    if (view.isHidden() || view.alpha() <= 0)
        return;
    const CGRect bounds = view.bounds();
    const UIViewLayer& layer = view.layer();
    const bool translucent = view.alpha() < 1;
    context.saveGState();
    if (translucent)
        context.beginTransparencyLayer();
    context.translateCTM(-bounds.origin.x, -bounds.origin.y);
    if (view.clipsToBounds() && layer.cornerRadius > 0) {
        // A masking layer with round corners clips them off (a round avatar).
        snapshotRoundedRect(context, bounds, layer.cornerRadius);
        context.clip();
    } else if (view.clipsToBounds()) {
        context.clipToRect(bounds);
    }
    if (context.notesTexts())
        context.noteTextOwner(bounds, view.className());
    if (const auto& background = view.backgroundColor(); background && background->alpha > 0) {
        context.setFillColor(*background);
        if (layer.cornerRadius > 0) {
            snapshotRoundedRect(context, bounds, layer.cornerRadius);
            context.fillPath();
        } else {
            context.fillRect(bounds);
        }
    }
    if (auto* imageView = dynamic_cast<UIImageView*>(&view); imageView && imageView->image())
        context.drawSeenImage(imageView->image(), snapshotImageRect(bounds, imageView->image()->size, view.contentMode()));
    // A label that draws itself (runs of their own fonts and colours) has
    // its text in its drawing; its plain text painted too would lie under
    // the runs, shifted wherever a run is bold.
    // A label whose plain text was set past its attributed text shows the
    // plain one.
    if (auto* attributed = dynamic_cast<AttributedLabel*>(&view);
        attributed && !view.drawing() && attributed->attributedText().string() == attributed->text())
        drawAttributedText(context, attributed->attributedText(), bounds,
            { attributed->font(), attributed->textColor(), attributed->textAlignment(), attributed->numberOfLines() });
    else if (auto* label = dynamic_cast<UILabel*>(&view); label && !view.drawing())
        snapshotLabelText(*label, context, bounds);
    if (auto drawing = view.drawing()) {
        // A drawing has a layer of its own, so a clearing blend (a ring's
        // hole) clears its own pixels only, not the backgrounds below.
        context.saveGState();
        context.beginTransparencyLayer();
        context.translateCTM(bounds.origin.x, bounds.origin.y);
        context.replay(*drawing);
        context.endTransparencyLayer(1);
        context.restoreGState();
    }
    if (more)
        more(view, context, bounds);
    for (const auto& sub : view.subviews()) {
        context.saveGState();
        placeSubview(*sub, context);
        renderTree(*sub, context, more, over);
        context.restoreGState();
    }
    if (auto* table = dynamic_cast<UITableView*>(&view))
        snapshotSectionIndex(*table, context);
    if (auto* cell = dynamic_cast<UITableViewCell*>(&view))
        snapshotCellAccessory(*cell, context);
    if (over)
        over(view, context, bounds);
    if (layer.borderWidth > 0 && layer.borderColor) {
        // The border lies inside the bounds, over the subviews.
        const double inset = layer.borderWidth / 2;
        const CGRect edge(bounds.origin.x + inset, bounds.origin.y + inset, bounds.width() - layer.borderWidth,
            bounds.height() - layer.borderWidth);
        context.setStrokeColor(*layer.borderColor);
        context.setLineWidth(layer.borderWidth);
        if (layer.cornerRadius > 0) {
            snapshotRoundedRect(context, edge, std::max(0.0, layer.cornerRadius - inset));
            context.strokePath();
        } else {
            context.strokeRect(edge);
        }
    }
    if (translucent)
        context.endTransparencyLayer(view.alpha());
    context.restoreGState();
}

}

void renderViewInContext(UIView& view, CGContext& context, const ViewContentPainter& more, const ViewContentPainter& over)
{
    // A view draws before it is shown, wherever it lies: one a bar carries
    // lies in no window, whose display pass would draw it (a badge that
    // rounds itself as it draws).
    displayViewTree(view);
    if (view.transform().isIdentity())
        return renderTree(view, context, more, over);
    // The origin is where the frame's top left lies: the view turns about
    // the frame's centre from there.
    context.saveGState();
    context.translateCTM(-view.frame().origin.x, -view.frame().origin.y);
    placeSubview(view, context);
    renderTree(view, context, more, over);
    context.restoreGState();
}

UIImagePtr imageOfView(UIView& view, double scale)
{
    const CGSize size = view.bounds().size;
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    // The image is of the view itself, upright, whatever turns it on screen.
    renderTree(view, *UIGraphicsGetCurrentContext(), {}, {});
    UIImagePtr image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

std::shared_ptr<UIView> UIView::snapshotViewAfterScreenUpdates(bool afterUpdates)
{
    if (afterUpdates) {
        // What is pending reaches the screen first: the window's layout and
        // display passes (or this tree's when it lies in none).
        std::shared_ptr<UIView> root = shared_from_this();
        while (auto parent = root->superview())
            root = parent;
        root->layoutIfNeeded();
        displayViewTree(*root);
    }
    auto snapshot = std::make_shared<UIImageView>(CGRect(0, 0, m_frame.size.width, m_frame.size.height));
    snapshot->setImage(imageOfView(*this));
    return snapshot;
}

}
