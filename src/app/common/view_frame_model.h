#pragma once

#include "platform/ui/geometry.h"

namespace sprout {

// One rectangle held as an object, so frame models can keep a list of them
// (one per picture or caption). Single precision, as the frame models that
// keep them were written for.
class ViewFrameModel {
public:
    ViewFrameModel() = default;
    ViewFrameModel(float x, float y, float width, float height)
        : m_x(x), m_y(y), m_width(width), m_height(height) { }
    explicit ViewFrameModel(const platform::CGRect& rect)
        : ViewFrameModel(static_cast<float>(rect.origin.x), static_cast<float>(rect.origin.y),
                         static_cast<float>(rect.size.width), static_cast<float>(rect.size.height)) { }

    float x() const { return m_x; }
    float y() const { return m_y; }
    float width() const { return m_width; }
    float height() const { return m_height; }
    void setX(float x) { m_x = x; }
    void setY(float y) { m_y = y; }
    void setWidth(float width) { m_width = width; }
    void setHeight(float height) { m_height = height; }

    platform::CGRect rect() const { return { m_x, m_y, m_width, m_height }; }

private:
    float m_x { 0 };
    float m_y { 0 };
    float m_width { 0 };
    float m_height { 0 };
};

}
