#pragma once

#include <cstdint>
#include <cmath>

namespace swf {

// Lengths in the file are twips: 1/20 of a pixel.
struct Twips {
    std::int32_t value = 0;

    static constexpr int PerPixel = 20;
    [[nodiscard]] static constexpr Twips fromPixels(std::int32_t pixels) { return Twips{pixels * PerPixel}; }
    [[nodiscard]] static Twips fromPixels(double pixels)
    {
        return Twips{static_cast<std::int32_t>(std::lround(pixels * PerPixel))};
    }
    friend constexpr bool operator==(Twips, Twips) = default;
};

// The header's frame rate: unsigned 8.8 fixed point.
struct FrameRate {
    std::uint16_t fixed8_8 = 0x0100;

    // rate must lie in [0, 255.99]; the nearest 1/256 is kept.
    [[nodiscard]] static FrameRate fromDouble(double rate);
    [[nodiscard]] double toDouble() const { return fixed8_8 / 256.0; }
};

struct Rgb {
    std::uint8_t r = 255, g = 255, b = 255;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// A RECT record: bounds in twips.
struct Rect {
    Twips xMin, xMax, yMin, yMax;
};

// A MATRIX record. Scale is 16.16 fixed point (0x10000 = 1.0); no rotation
// or skew is ever needed here.
struct Matrix {
    bool hasScale = false;
    std::int32_t scaleX = 0x10000, scaleY = 0x10000;
    Twips translateX, translateY;

    [[nodiscard]] static Matrix identity() { return {}; }
    [[nodiscard]] static Matrix translation(Twips x, Twips y) { return Matrix{false, 0x10000, 0x10000, x, y}; }
    // A bitmap fill maps one bitmap pixel onto one screen pixel at scale 20.
    [[nodiscard]] static Matrix bitmapFill() { return Matrix{true, 20 << 16, 20 << 16, {}, {}}; }
};

} // namespace swf
