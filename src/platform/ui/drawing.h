#pragma once

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

enum class CGBlendMode { Normal, Multiply, Screen, Overlay, Clear, Copy, SourceIn, DestinationIn, DestinationOut };
enum class CGLineCap { Butt, Round, Square };

// One drawing call as recorded: its name, its numbers in order (points,
// sizes, angles in radians), and a colour, text or font where it has one.
struct DrawOperation {
    std::string name;
    std::vector<double> numbers;
    std::optional<UIColor> color;
    std::string text;
    bool operator==(const DrawOperation&) const = default;
};

// A drawing context that records instead of painting: what a view's
// drawRect did, in order, for tests to read. Paths are recorded as they are
// built (moveTo, lineTo, arc, rect, ellipse, close) and then filled or
// stroked.
class CGContext {
public:
    void saveGState() { record("save"); }
    void restoreGState() { record("restore"); }
    void setFillColor(const UIColor& color) { record("fillColor", {}, color); }
    void setStrokeColor(const UIColor& color) { record("strokeColor", {}, color); }
    void setLineWidth(double width) { record("lineWidth", { width }); }
    void setLineCap(CGLineCap cap) { record("lineCap", { double(cap) }); }
    void setBlendMode(CGBlendMode mode) { record("blendMode", { double(mode) }); }
    void clipToRect(const CGRect& rect) { record("clip", rectNumbers(rect)); }

    void moveToPoint(double x, double y) { record("moveTo", { x, y }); }
    void addLineToPoint(double x, double y) { record("lineTo", { x, y }); }
    // A cubic curve to (x, y) with two control points.
    void addCurveToPoint(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y)
    {
        record("curveTo", { cp1x, cp1y, cp2x, cp2y, x, y });
    }
    // Angles in radians from the positive x axis; clockwise as the platform
    // counts on a flipped screen (1 = clockwise).
    void addArc(double x, double y, double radius, double startAngle, double endAngle, int clockwise)
    {
        record("arc", { x, y, radius, startAngle, endAngle, double(clockwise) });
    }
    void addRect(const CGRect& rect) { record("rect", rectNumbers(rect)); }
    void addEllipseInRect(const CGRect& rect) { record("ellipse", rectNumbers(rect)); }
    void closePath() { record("close"); }
    void fillPath() { record("fill"); }
    void strokePath() { record("stroke"); }
    void fillRect(const CGRect& rect) { record("fillRect", rectNumbers(rect)); }
    void strokeRect(const CGRect& rect) { record("strokeRect", rectNumbers(rect)); }
    void fillEllipseInRect(const CGRect& rect) { record("fillEllipse", rectNumbers(rect)); }
    // Colours at the locations (0..1), from one point to the other.
    void drawLinearGradient(const std::vector<UIColor>& colors, const std::vector<double>& locations, CGPoint start, CGPoint end);
    void drawText(const std::string& text, CGPoint at, const UIFont& font, const UIColor& color);
    void drawImage(const std::string& imageName, const CGRect& rect) { record("image", rectNumbers(rect), std::nullopt, imageName); }

    const std::vector<DrawOperation>& operations() const { return m_operations; }
    bool isEmpty() const { return m_operations.empty(); }
    // One operation a line: "arc 50 50 40 -1.5708 1.5708 0".
    std::string describe() const;

private:
    static std::vector<double> rectNumbers(const CGRect& r) { return { r.origin.x, r.origin.y, r.width(), r.height() }; }
    void record(std::string name, std::vector<double> numbers = {}, std::optional<UIColor> color = std::nullopt, std::string text = {});

    std::vector<DrawOperation> m_operations;
};

// The context of the drawRect being run, or null outside one.
CGContext* UIGraphicsGetCurrentContext();

// The display pass: every view under the root marked as needing display
// draws into a fresh recording context (kept as its drawing when not
// empty), parents before children.
void displayViewTree(UIView& root);

}
