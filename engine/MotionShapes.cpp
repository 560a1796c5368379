/*
 * Both wrappers subtract the floor, so a negative or multi-cycle phase becomes a fraction before
 * the inline helpers see it: -0.25 reads as 0.75.
 */
#include "MotionShapes.h"

float evaluateShape (int shape, double phase, float range, bool ccw, int32_t cycle,
                     const std::atomic<float>* table, bool step) noexcept
{
    return motionShapeDetail::evaluateShapeAt (shape, phase - std::floor (phase), range, ccw, cycle,
                                               table, step);
}

float sampleDrawTable (const std::atomic<float>* table, double phase, bool step) noexcept
{
    return motionShapeDetail::lookUpDrawTable (table, phase - std::floor (phase), step);
}
