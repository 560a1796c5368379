/*
 * Fills the motion draw table from a formula chosen by template code, and supplies the names shown
 * for those codes. fillCurve rejects codes without a formula, then passes each point's index and
 * its fraction of the cycle to curveValue and clamps the result to -1..1.
 */
#include "CurveTemplates.h"

#include "MotionShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Indexed by the template code, so the order has to follow the CurveTemplate enum.
const char* const curveNames[numCurveTemplates] = {
    "KEEP",      "FLAT",     "RAMP UP",   "RAMP DOWN", "SINE",      "TRIANGLE", "SQUARE",   "STAIRS x4",
    "STAIRS x8", "RANDOM",   "FIGURE 8",  "WALK PAST", "WHIRLPOOL", "BOUNCE",   "HEARTBEAT"
};

constexpr double twoPi = 6.283185307179586;
constexpr double sixPi = 18.84955592153876;

double curveValue (int curveTemplate, int i, double t) noexcept
{
    switch (curveTemplate)
    {
        case curveFlat:      return 0.0;
        case curveRampUp:    return 2.0 * t - 1.0;
        case curveRampDown:  return 1.0 - 2.0 * t;
        case curveSine:      return std::sin (twoPi * t);
        case curveTriangle:  return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
        case curveSquare:    return t < 0.5 ? -1.0 : 1.0;
        // Four levels spread evenly from -1 to 1: t = 0.3 floors to 1 and gives -1/3.
        case curveStairs4:   return std::floor (4.0 * t) * 2.0 / 3.0 - 1.0;
        case curveStairs8:   return std::floor (8.0 * t) * 2.0 / 7.0 - 1.0;

        case curveRandom:
        {
            // Eight points share one hash input, so the curve holds sixteen steps.
            const auto input = static_cast<uint32_t> (i / 8) * 7919u + 3u;
            return static_cast<double> (hashUint32 (input) & 0xFFFFu) / 32767.5 - 1.0;
        }

        case curveFigure8:   return t < 0.5 ? 4.0 * t - 1.0 : 1.0 - 4.0 * (t - 0.5);
        case curveWalkPast:  return t < 0.7 ? t / 0.7 - 0.5 : 0.5;

        case curveWhirlpool:
        {
            // The squared time makes each sweep shorter than the last, with restarts at t = 0.5,
            // 0.707 and 0.866.
            const double x = 4.0 * t * t;
            return 2.0 * (x - std::floor (x)) - 1.0;
        }

        case curveBounce:    return std::sin (sixPi * t) * (1.0 - t);
        case curveHeartbeat: return (t < 0.08 || (t > 0.16 && t < 0.26)) ? 0.6 : 0.0;
        default:             return 0.0;
    }
}
} // namespace

const char* getCurveName (int index) noexcept
{
    if (index < 0 || index >= numCurveTemplates)
        return "?";

    return curveNames[index];
}

void fillCurve (int curveTemplate, float* points) noexcept
{
    // The caller's table stays untouched for KEEP; otherwise points must have room for
    // drawTableSize values.
    if (curveTemplate < curveFlat || curveTemplate > curveHeartbeat)
        return;

    for (int i = 0; i < drawTableSize; ++i)
    {
        // The step is 1/128, so the last point is at 127/128 and RAMP UP ends at about 0.984, not
        // 1.
        const double t = i * 0.0078125;
        const double value = std::clamp (curveValue (curveTemplate, i, t), -1.0, 1.0);
        points[i] = static_cast<float> (value);
    }
}
