#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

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

// The draw table's own value (-1..+1) at a phase; `table` must not be null. A phase that is
// not a number gives NaN without touching the table.
float sampleDrawTable (const std::atomic<float>* table, double phase, bool step) noexcept;

// The small helpers below run at every sample, so they live here where the engine can inline them.

// lowbias32 integer hash.
inline uint32_t hashUint32 (uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

inline float finiteOrZero (float value) noexcept
{
    return finiteOr (value, 0.0f);
}

namespace motionShapeDetail
{
    // fmod (x, 360) in float, bit for bit. Below 2^24 the quotient is found in double, where
    // x - q * 360 is exact, instead of glibc's shift-and-subtract fmodf.
    inline float fmod360 (float x) noexcept
    {
        if (x >= 0.0f && x < 360.0f)
            return x;

        if (! (std::fabs (x) < 16777216.0f))
            return std::fmod (x, 360.0f);

        const auto wide = static_cast<double> (x);
        auto rest = wide - static_cast<double> (static_cast<int64_t> (wide / 360.0)) * 360.0;

        // A quotient rounded across a whole number is one turn off; the exact remainder tells.
        if (x > 0.0f)
        {
            if (rest >= 360.0) rest -= 360.0;
            else if (rest < 0.0) rest += 360.0;
        }
        else
        {
            if (rest <= -360.0) rest += 360.0;
            else if (rest > 0.0) rest -= 360.0;
        }

        // fmod keeps the dividend's sign on a zero remainder.
        if (rest == 0.0)
            return std::copysign (0.0f, x);

        return static_cast<float> (rest);
    }
}

inline float wrapDegrees360 (float degrees) noexcept
{
    const auto r = motionShapeDetail::fmod360 (degrees);
    return r < 0.0f ? r + 360.0f : r;
}

inline float wrapDegrees180 (float degrees) noexcept
{
    auto r = motionShapeDetail::fmod360 (degrees + 180.0f);
    if (r < 0.0f)
        r += 360.0f;
    return r - 180.0f;
}

namespace motionShapeDetail
{
    // The draw-table lookup for a phase in 0..1 (1 reads as 0) or NaN.
    inline float lookUpDrawTable (const std::atomic<float>* table, double phase, bool step) noexcept
    {
        const auto unit = phase >= 1.0 ? phase - 1.0 : phase;
        const auto x = unit * 128.0;

        // NaN must not reach the integer conversion; the interpolated formula would give NaN too.
        if (std::isnan (x))
            return std::numeric_limits<float>::quiet_NaN();

        const auto whole = static_cast<int32_t> (x);
        const auto i = whole & (drawTableSize - 1);
        const auto here = table[i].load (std::memory_order_relaxed);

        if (step)
            return here;

        const auto next = table[(i + 1) & (drawTableSize - 1)].load (std::memory_order_relaxed);
        const auto f = static_cast<float> (x - static_cast<double> (whole));
        return here + (next - here) * f;
    }

    // evaluateShape for a phase whose fractional part is already taken, 0 <= p <= 1 or NaN.
    inline float evaluateShapeAt (int shape, double p, float range, bool ccw, int32_t cycle,
                                  const std::atomic<float>* table, bool step) noexcept
    {
        if (shape < shapeSpin || shape > shapeDraw)
            return 0.0f;

        if (shape == shapeSpin)
        {
            const auto turn = static_cast<float> (p * 360.0);
            return ccw ? -turn : turn;
        }

        float u = 0.0f;

        switch (shape)
        {
            case shapeSwing:
                u = static_cast<float> (std::sin (6.283185307179586 * p));
                break;

            case shapePingPong:
                u = p < 0.5 ? -1.0f : 1.0f;
                range = std::min (range, 180.0f);
                break;

            case shapeTriangle:
                u = static_cast<float> (p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
                break;

            case shapeRandom:
            {
                const auto h = hashUint32 (12345u + static_cast<uint32_t> (cycle) * 0x9E3779B1u);
                u = static_cast<float> (h & 0xFFFFFFu) / 8388607.0f - 1.0f;
                break;
            }

            case shapeDraw:
                u = table != nullptr ? lookUpDrawTable (table, p, step) : 0.0f;
                break;

            default:
                break;
        }

        u = finiteOrZero (u);
        const auto offset = u * (range * 0.5f);
        return ccw ? -offset : offset;
    }
}
