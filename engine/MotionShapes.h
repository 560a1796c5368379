#pragma once

#include <atomic>
#include <cstdint>

// The shape choice index of the "shape" parameter.
enum MotionShape : int32_t
{
    shapeOff = 0,
    shapeSpin = 1,
    shapeSwing = 2,
    shapePingPong = 3,
    shapeTriangle = 4,
    shapeRandom = 5,
    shapeDraw = 6
};

constexpr int drawTableSize = 128;

// Offset from the base angle in degrees at a point of the cycle. `table` may be null.
float evaluateShape (int shape, double phase, float range, bool ccw, int32_t cycle,
                     const std::atomic<float>* table, bool step) noexcept;

// The draw table's own value (-1..+1) at a phase; `table` must not be null.
float sampleDrawTable (const std::atomic<float>* table, double phase, bool step) noexcept;

// lowbias32 integer hash.
uint32_t hashUint32 (uint32_t x) noexcept;

float wrapDegrees360 (float degrees) noexcept;
float wrapDegrees180 (float degrees) noexcept;

float finiteOr (float value, float fallback) noexcept;
float finiteOrZero (float value) noexcept;
