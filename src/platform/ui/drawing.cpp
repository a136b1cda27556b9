#include "platform/ui/drawing.h"

#include "platform/ui/view.h"

#include <cmath>
#include <sstream>

namespace sprout::platform {

namespace {

std::vector<CGContext*>& drawingContextStack()
{
    static std::vector<CGContext*> stack;
    return stack;
}

std::string drawingNumber(double value)
{
    if (std::fabs(value - std::round(value)) < 1e-9)
        return std::to_string(std::llround(value));
    std::ostringstream out;
    out.precision(6);
    out << value;
    return out.str();
}

}

void CGContext::record(std::string name, std::vector<double> numbers, std::optional<UIColor> color, std::string text)
{
    m_operations.push_back({ std::move(name), std::move(numbers), color, std::move(text) });
}

void CGContext::drawLinearGradient(const std::vector<UIColor>& colors, const std::vector<double>& locations, CGPoint start, CGPoint end)
{
    std::vector<double> numbers { start.x, start.y, end.x, end.y };
    numbers.insert(numbers.end(), locations.begin(), locations.end());
    std::string stops;
    for (const auto& color : colors)
        stops += (stops.empty() ? "" : ",") + color.hex();
    record("gradient", numbers, std::nullopt, stops);
}

void CGContext::drawText(const std::string& text, CGPoint at, const UIFont& font, const UIColor& color)
{
    record("text", { at.x, at.y, font.pointSize }, color, text);
}

std::string CGContext::describe() const
{
    std::string out;
    for (const auto& op : m_operations) {
        out += op.name;
        for (double n : op.numbers)
            out += " " + drawingNumber(n);
        if (op.color)
            out += " " + op.color->hex();
        if (!op.text.empty())
            out += " \"" + op.text + "\"";
        out += "\n";
    }
    return out;
}

CGContext* UIGraphicsGetCurrentContext()
{
    auto& stack = drawingContextStack();
    return stack.empty() ? nullptr : stack.back();
}

void UIView::setNeedsDisplay()
{
    m_needsDisplay = true;
}

void UIView::displayIfNeeded()
{
    if (!m_needsDisplay)
        return;
    m_needsDisplay = false;
    auto context = std::make_shared<CGContext>();
    drawingContextStack().push_back(context.get());
    drawRect(bounds());
    drawingContextStack().pop_back();
    m_drawing = context->isEmpty() ? nullptr : context;
}

void displayViewTree(UIView& root)
{
    std::shared_ptr<UIView> keep = root.shared_from_this();
    root.displayIfNeeded();
    auto subviews = root.subviews();
    for (const auto& sub : subviews)
        displayViewTree(*sub);
}

}
