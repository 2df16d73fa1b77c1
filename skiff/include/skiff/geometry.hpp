/*
 * Plain physical-pixel value types: a position, a size, a rectangle holding both, and a monitor.
 * Each compares field by field.
 */
#pragma once

#include <cstdint>
#include <string>

namespace skiff {

// Physical pixels throughout: what the window system and the positioner speak.
struct PhysicalPosition {
    // Signed, unlike the size fields, so a position may be negative.
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

struct Rect {
    PhysicalPosition position;
    PhysicalSize size;
    bool operator==(const Rect&) const = default;
};

struct Monitor {
    std::string name;
    PhysicalPosition position;
    PhysicalSize size;
    double scale_factor = 1.0;
    bool operator==(const Monitor&) const = default;
};

} // namespace skiff
