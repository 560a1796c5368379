/*
 * Fills a table with each curve template and compares the points with values worked out from the
 * formulas. RenderedCurve is the shared way in: it marks all slots with a value no curve can
 * reach, runs fillCurve once and lets the tests read the result, so both missing and surplus
 * writes are visible. A table of single points checks starts, ends and turning points, and the
 * later tests check the shape in between. Expected values are exact wherever the arithmetic has no
 * rounding.
 */
#include "CurveTemplates.h"
#include "MotionShapes.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <iterator>
#include <string>

namespace
{
// Two guard slots behind the 128 points catch a template that writes past the table.
struct RenderedCurve
{
    // It has to lie outside -1 to 1, or a slot that was never written could pass for a curve
    // value.
    static constexpr float untouched = 42.0f;

    std::array<float, drawTableSize + 2> points;

    // The marks must be in place before the call, since the template writes straight over them. A
    // code that draws nothing leaves all 130 slots marked.
    explicit RenderedCurve (int curveTemplate)
    {
        points.fill (untouched);
        fillCurve (curveTemplate, points.data());
    }

    float operator[] (int i) const { return points[static_cast<size_t> (i)]; }
};

// A tolerance of exactly zero asks for equality. Any other value is the largest error allowed.
struct CurvePoint
{
    int curve;
    int point;
    double expected;
    double tolerance;
    const char* whatTheUserSees;
};

// Values of single points, from the templates' formulas worked by hand.
const CurvePoint curvePoints[] = {
    { curveRampUp,    0,   -1.0,          0.0,     "RAMP UP starts hard left of the range" },
    { curveRampUp,    64,  0.0,           0.0,     "RAMP UP crosses the centre half way" },
    { curveRampUp,    127, 0.984375,      0.0,     "RAMP UP stops one step short of +1, so the loop has no doubled point" },
    { curveRampDown,  0,   1.0,           0.0,     "RAMP DOWN starts at +1" },
    { curveRampDown,  127, -0.984375,     0.0,     "RAMP DOWN stops one step short of -1" },
    { curveSine,      0,   0.0,           0.0,     "SINE starts at the centre" },
    { curveSine,      32,  1.0,           0.0,     "SINE peaks a quarter of the way" },
    { curveSine,      64,  1.2246467991473532e-16, 1e-22, "SINE's zero crossing keeps double precision, not a float sine's -8.7e-8" },
    { curveSine,      96,  -1.0,          0.0,     "SINE dips three quarters of the way" },
    { curveTriangle,  0,   -1.0,          0.0,     "TRIANGLE starts at -1" },
    { curveTriangle,  63,  0.96875,       0.0,     "TRIANGLE still rises just before half way" },
    { curveTriangle,  64,  1.0,           0.0,     "TRIANGLE turns at +1 on the half-way point itself" },
    { curveTriangle,  127, -0.96875,      0.0,     "TRIANGLE falls back towards -1" },
    { curveSquare,    63,  -1.0,          0.0,     "SQUARE holds -1 for the first half" },
    { curveSquare,    64,  1.0,           0.0,     "SQUARE jumps to +1 on the half-way point" },
    { curveWalkPast,  0,   -0.5,          0.0,     "WALK PAST starts half left" },
    { curveWalkPast,  89,  89.0 / 128.0 / 0.7 - 0.5, 1e-7, "WALK PAST still walks at point 89" },
    { curveWalkPast,  90,  0.5,           0.0,     "WALK PAST has arrived by point 90" },
    { curveWalkPast,  127, 0.5,           0.0,     "WALK PAST stays where it arrived" },
    { curveWhirlpool, 0,   -1.0,          0.0,     "WHIRLPOOL starts at -1" },
    { curveWhirlpool, 64,  -1.0,          0.0,     "WHIRLPOOL's first wrap lands exactly on -1" },
    { curveWhirlpool, 127, 0.87548828125, 0.0,    "WHIRLPOOL ends near +1" },
    { curveBounce,    0,   0.0,           0.0,     "BOUNCE starts at the centre" },
    { curveBounce,    32,  -0.75,         1e-7,    "BOUNCE's second swing has lost a quarter of its height" },
};

TEST (CurveTemplates, NamesMatchTheCurveMenuAndUnknownIndexesGiveAQuestionMark)
{
    const char* const expected[] = { "KEEP",      "FLAT",     "RAMP UP",  "RAMP DOWN", "SINE",
                                     "TRIANGLE",  "SQUARE",   "STAIRS x4", "STAIRS x8", "RANDOM",
                                     "FIGURE 8",  "WALK PAST", "WHIRLPOOL", "BOUNCE",   "HEARTBEAT" };
    // A template added without a name in this list stops the build here, before the loop could
    // read past the array.
    static_assert (std::size (expected) == numCurveTemplates);

    for (int i = 0; i < numCurveTemplates; ++i)
        EXPECT_EQ (std::string (getCurveName (i)), expected[i]) << "menu item " << i;

    // 15 is the first index after the last name and -1 the last before the first. The extreme
    // integers catch an index check that overflows.
    for (int bad : { -1, 15, 99, INT_MIN, INT_MAX })
        EXPECT_EQ (std::string (getCurveName (bad)), "?") << "index " << bad;
}

TEST (CurveTemplates, KeepAndUnknownCodesLeaveTheDrawingAlone)
{
    // KEEP is a valid menu item that writes nothing, and unknown codes must behave the same, so
    // that a bad code can't wipe a drawing. The loop includes the guard slots.
    for (int code : { static_cast<int> (curveKeep), 15, -3, -1, 1000, INT_MIN, INT_MAX })
    {
        const RenderedCurve curve (code);
        for (int i = 0; i < drawTableSize + 2; ++i)
            ASSERT_EQ (curve[i], RenderedCurve::untouched) << "code " << code << " wrote point " << i;
    }
}

TEST (CurveTemplates, EveryTemplateFillsExactly128PointsWithinTheRange)
{
    // The loop starts after KEEP, which would leave the marks in place and fail the range check.
    // It relies on the codes being consecutive.
    for (int code = curveFlat; code <= curveHeartbeat; ++code)
    {
        const RenderedCurve curve (code);
        for (int i = 0; i < drawTableSize; ++i)
        {
            EXPECT_TRUE (std::isfinite (curve[i])) << getCurveName (code) << " point " << i;
            EXPECT_GE (curve[i], -1.0f) << getCurveName (code) << " point " << i;
            EXPECT_LE (curve[i], 1.0f) << getCurveName (code) << " point " << i;
        }
        EXPECT_EQ (curve[drawTableSize], RenderedCurve::untouched) << getCurveName (code) << " wrote past the table";
        EXPECT_EQ (curve[drawTableSize + 1], RenderedCurve::untouched) << getCurveName (code) << " wrote past the table";
    }
}

TEST (CurveTemplates, PointsLandWhereTheFormulasPutThem)
{
    for (const auto& c : curvePoints)
    {
        const RenderedCurve curve (c.curve);
        // The stored float is widened, so the expected numbers can be written in double. The
        // sine's zero crossing of 1.2e-16 keeps its tolerance of 1e-22 even after rounding to
        // float.
        const auto value = static_cast<double> (curve[c.point]);

        if (c.tolerance == 0.0)
            EXPECT_EQ (value, c.expected) << c.whatTheUserSees;
        else
            EXPECT_NEAR (value, c.expected, c.tolerance) << c.whatTheUserSees;
    }
}

TEST (CurveTemplates, FlatIsSilentlyCentred)
{
    const RenderedCurve curve (curveFlat);
    for (int i = 0; i < drawTableSize; ++i)
        EXPECT_EQ (curve[i], 0.0f) << "point " << i;
}

TEST (CurveTemplates, RampsRiseAndFallInEvenSteps)
{
    const RenderedCurve up (curveRampUp);
    const RenderedCurve down (curveRampDown);

    for (int i = 0; i < drawTableSize; ++i)
    {
        // One step is 1/64: point 0 gives -128/128 = -1 and point 127 gives 126/128 = 0.984375.
        // These fractions are exact in float, so equality is a fair demand.
        EXPECT_EQ (up[i], static_cast<float> (2 * i - 128) / 128.0f) << "RAMP UP point " << i;
        // At point 64 the mirrored value may be a negative zero, which still compares equal to
        // zero.
        EXPECT_EQ (down[i], -up[i]) << "RAMP DOWN mirrors RAMP UP at point " << i;
    }
}

TEST (CurveTemplates, StairsHoldEvenRunsOnEvenLevels)
{
    struct Stairs
    {
        int curve;
        int steps;
    };

    for (const auto& s : { Stairs { curveStairs4, 4 }, Stairs { curveStairs8, 8 } })
    {
        const RenderedCurve curve (s.curve);
        // Runs are 32 points for four steps and 16 for eight. Both divide 128 evenly, so there is
        // no shorter run at the end.
        const int run = drawTableSize / s.steps;

        for (int i = 0; i < drawTableSize; ++i)
        {
            const int k = i / run;
            // Dividing by one less than the number of steps puts the last step on +1. Four steps
            // give -1, -1/3, 1/3 and 1.
            const double level = -1.0 + 2.0 * k / (s.steps - 1);
            EXPECT_FLOAT_EQ (curve[i], static_cast<float> (level)) << getCurveName (s.curve) << " point " << i;
        }

        // The thirds and sevenths in between are rounded and compared with a small allowance, but
        // the two ends must be exact.
        EXPECT_EQ (curve[0], -1.0f) << getCurveName (s.curve) << " bottom step";
        EXPECT_EQ (curve[drawTableSize - 1], 1.0f) << getCurveName (s.curve) << " top step";
    }
}

TEST (CurveTemplates, RandomIsSixteenFixedStepsThatNeverChange)
{
    // The values are pinned as numbers because a comparison of two runs alone would miss a change
    // in the hash that affects both alike.
    const RenderedCurve curve (curveRandom);

    // hashUint32(3) and hashUint32(7922) end in 59869 and 48866.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (curve[i], static_cast<float> (59869.0 / 32767.5 - 1.0)) << "first step, point " << i;
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ (curve[i], static_cast<float> (48866.0 / 32767.5 - 1.0)) << "second step, point " << i;

    EXPECT_NEAR (curve[0], 0.8270848f, 1e-7f);
    EXPECT_NEAR (curve[8], 0.4912947f, 1e-7f);

    for (int i = 0; i < drawTableSize; ++i)
        EXPECT_EQ (curve[i], curve[i - i % 8]) << "point " << i << " breaks its run of eight";

    const RenderedCurve again (curveRandom);
    EXPECT_EQ (curve.points, again.points) << "RANDOM draws a different curve on a second pick";
}

TEST (CurveTemplates, Figure8DrawsTheTriangle)
{
    // The comparison includes the guard slots, which hold the same mark in both curves.
    EXPECT_EQ (RenderedCurve (curveFigure8).points, RenderedCurve (curveTriangle).points);
}

TEST (CurveTemplates, WalkPastWalksStraightThenStands)
{
    const RenderedCurve curve (curveWalkPast);

    // The walk takes 0.7 of the cycle, and 0.7 x 128 = 89.6, so point 89 is the last one still
    // moving. The stride up to there is about 0.01116.
    for (int i = 1; i < 90; ++i)
        EXPECT_NEAR (curve[i] - curve[i - 1], 1.0 / (128.0 * 0.7), 1e-6) << "uneven stride at point " << i;
    // At point 90 the line would give 90 / 128 / 0.7 - 0.5 = 0.5045, so the standing part shows
    // that the walk is held at 0.5.
    for (int i = 90; i < drawTableSize; ++i)
        EXPECT_EQ (curve[i], 0.5f) << "point " << i;
}

TEST (CurveTemplates, WhirlpoolRisesAndDropsBackThreeTimes)
{
    const RenderedCurve curve (curveWhirlpool);

    for (int i = 1; i < drawTableSize; ++i)
    {
        // With p = i / 128, 4 x p x p reaches 1, 2 and 3 at points 64, 90.5 and 110.9, and the
        // drop shows on the first whole point from there. The rises get shorter because the curve
        // speeds up.
        const bool isDrop = (i == 64 || i == 91 || i == 111);
        if (isDrop)
        {
            EXPECT_GT (curve[i - 1], 0.9f) << "point " << i - 1 << " should be near the top before the drop";
            EXPECT_LT (curve[i], -0.9f) << "point " << i << " should have dropped to near -1";
        }
        else
        {
            EXPECT_GT (curve[i], curve[i - 1]) << "point " << i << " should still be rising";
        }
    }
}

TEST (CurveTemplates, BounceSwingsThreeTimesAndSettles)
{
    const RenderedCurve curve (curveBounce);

    int signChanges = 0;
    // Zero counts as not negative, so the start at the centre doesn't add a crossing of its own.
    for (int i = 1; i < drawTableSize; ++i)
        if ((curve[i - 1] < 0.0f) != (curve[i] < 0.0f))
            ++signChanges;

    EXPECT_EQ (signChanges, 5) << "three swings each way cross the centre five times inside the cycle";
    // Three equal swings in 128 points have their low points near 32, 74.7 and 117.3, so this
    // compares the first dip with the last.
    EXPECT_LT (std::abs (curve[117]), std::abs (curve[32])) << "the last swing should be smaller";
}

TEST (CurveTemplates, HeartbeatBeatsTwiceAtTheStartOfTheCycle)
{
    const RenderedCurve curve (curveHeartbeat);

    for (int i = 0; i < drawTableSize; ++i)
    {
        // The first beat has 11 points and the second 13. All other points must be exactly zero,
        // so a beat that fades in or out would fail.
        const bool inBeat = (i <= 10) || (i >= 21 && i <= 33);
        EXPECT_EQ (curve[i], inBeat ? 0.6f : 0.0f) << "point " << i;
    }
}
} // namespace
