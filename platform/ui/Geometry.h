#pragma once
// Small value types of the 2D toolkit: points, rectangles, colours and the 2D affine transform
// that carries a node's local space into screen pixels (origin bottom-left, y up).

#include <array>
#include <cmath>

namespace mirvella::ui {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Vec2&, const Vec2&) = default;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float k) const { return {x * k, y * k}; }
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

// An axis-aligned rectangle: (x, y) is the bottom-left corner, y grows upward.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const Rect&, const Rect&) = default;

    float Left() const { return x; }
    float Bottom() const { return y; }
    float Right() const { return x + width; }
    float Top() const { return y + height; }
    bool Contains(Vec2 p) const
    {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    bool IsEmpty() const { return width <= 0.0f || height <= 0.0f; }
    // The overlap of two rectangles; empty (zero size) when they do not meet.
    Rect Intersect(const Rect& o) const;
};

// Straight (not premultiplied) colour, each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color Rgba(int r, int g, int b, int a = 255)
    {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
};

// p' = (a·x + c·y + tx, b·x + d·y + ty): column vectors (a, b) and (c, d) are the images of the
// local x and y axes.
struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const; // this after o
    // The inverse into `out`; returns false and leaves `out` alone when the map is singular.
    bool Invert(Affine2& out) const;
    static Affine2 Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine2 RotateDegrees(float degrees);
};

} // namespace mirvella::ui
