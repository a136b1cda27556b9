#pragma once

#include <cmath>
#include <string>

namespace sprout::platform {

// Points, sizes and rectangles in points, as screens lay out their views.
struct CGPoint {
    double x { 0 };
    double y { 0 };
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    double width { 0 };
    double height { 0 };
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;

    CGRect() = default;
    CGRect(double x, double y, double width, double height)
        : origin { x, y }
        , size { width, height }
    {
    }
    bool operator==(const CGRect&) const = default;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    CGPoint center() const { return { origin.x + size.width / 2, origin.y + size.height / 2 }; }
    bool contains(CGPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
};

inline const CGRect CGRectZero {};

struct UIEdgeInsets {
    double top { 0 };
    double left { 0 };
    double bottom { 0 };
    double right { 0 };
    bool operator==(const UIEdgeInsets&) const = default;
};

// An affine transform: a view's turn, scale and move (about its centre).
struct CGAffineTransform {
    double a { 1 }, b { 0 }, c { 0 }, d { 1 }, tx { 0 }, ty { 0 };

    static CGAffineTransform identity() { return {}; }
    static CGAffineTransform rotation(double angle)
    {
        return { std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0 };
    }
    // This transform followed by a rotation by the angle.
    CGAffineTransform rotated(double angle) const { return concat(rotation(angle)); }
    CGAffineTransform concat(const CGAffineTransform& t) const
    {
        return { a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c, c * t.b + d * t.d,
            tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty };
    }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    CGPoint apply(CGPoint p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // The transform that undoes this one; identity for one that flattens
    // everything (a zero scale), which cannot be undone.
    CGAffineTransform inverted() const
    {
        const double det = a * d - b * c;
        if (det == 0)
            return {};
        return { d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det };
    }
    // The rotation angle in radians, in (-pi, pi].
    double angle() const { return std::atan2(b, a); }
    bool operator==(const CGAffineTransform&) const = default;
};

// The upright rectangle around the rectangle's corners as the transform
// places them.
CGRect CGRectApplyAffineTransform(const CGRect& rect, const CGAffineTransform& transform);

// "(x,y,w,h)" with integral values printed without decimals, for dumps.
std::string describeRect(const CGRect& rect);
std::string describeNumber(double value);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::CGPoint;
using platform::CGRect;
using platform::CGSize;
using platform::UIEdgeInsets;
}
