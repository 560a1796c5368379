/*
 * Feeds fixed inputs and long sweeps to the shape, draw-table, hash, angle-wrap and finite-guard
 * functions and compares the results with values worked out by hand or by a plain fmod version. A
 * shape's result is an offset in degrees from the base angle. The tests build on each other: the
 * hash feeds RANDOM, the table read feeds DRAW, and the wraps bring angles back into one turn.
 * Exact comparison is the norm; a tolerance appears where sines, rounded constants or
 * interpolation are involved. The cases are tables of rows, each carrying the sentence printed
 * when it fails.
 */
#include "EngineTestSupport.h"
#include "MotionShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using engineTest::DrawTable;
using engineTest::sameBits;

namespace
{
// NaN compares unequal to itself, so the tests look for it with std::isnan instead of EXPECT_EQ.
const float nanF = std::numeric_limits<float>::quiet_NaN();
const float infF = std::numeric_limits<float>::infinity();
const double nanD = std::numeric_limits<double>::quiet_NaN();
const double infD = std::numeric_limits<double>::infinity();

// Rows fill the fields by position, so a new field or a changed order means editing the whole
// table. A tolerance of 0.0 demands equality, since EXPECT_NEAR passes when the difference is no
// larger than the tolerance.
struct ShapeCase
{
    // A plain int, so rows can also hold numbers outside the named shapes, such as 7 and -1.
    int shape;
    double phase;
    float range;
    bool ccw;
    // Only the RANDOM rows set it to anything but 0.
    int32_t cycle;
    double expected;
    double tolerance;
    const char* whatTheUserSees;
};

// The RANDOM unit values per cycle, from the hash worked by hand.
constexpr double random0 = -0.6329051, random1 = 0.1349680, random2 = -0.1210459, randomMinus1 = 0.9854941;

// Expected values follow from fraction of phase, unit value, then half the range. TRIANGLE at
// phase 0.125 has the unit value 4 * 0.125 - 1 = -0.5, and half of range 200 is 100, giving -50.
// SPIN skips the range: phase -0.25 has the fraction 0.75, and 0.75 * 360 = 270. PING-PONG caps
// the range at 180 before halving it, hence 90 for a range of 360.
const ShapeCase shapeCases[] = {
    { shapeSpin, 0.25, 360.0f, false, 0, 90.0, 0.0, "SPIN is a quarter turn clockwise a quarter of the way in" },
    { shapeSpin, 0.25, 360.0f, true, 0, -90.0, 0.0, "reversed SPIN turns the other way" },
    { shapeSpin, 2.25, 360.0f, false, 0, 90.0, 0.0, "only the phase's fraction counts" },
    { shapeSpin, 1.0, 360.0f, false, 0, 0.0, 0.0, "phase 1 is phase 0" },
    { shapeSpin, -0.25, 360.0f, false, 0, 270.0, 0.0, "a negative phase counts from the cycle before" },
    { shapeSpin, 0.25, 0.0f, false, 0, 90.0, 0.0, "SPIN ignores the range" },
    { shapeSpin, 0.5, 45.0f, false, 0, 180.0, 0.0, "SPIN ignores a small range too" },

    { shapeSwing, 0.0, 360.0f, false, 0, 0.0, 1e-12, "SWING starts on the base angle" },
    { shapeSwing, 0.25, 360.0f, false, 0, 180.0, 1e-4, "SWING peaks at +range/2 a quarter in" },
    { shapeSwing, 0.75, 360.0f, false, 0, -180.0, 1e-4, "SWING dips to -range/2 three quarters in" },
    { shapeSwing, 0.25, 90.0f, true, 0, -45.0, 1e-5, "reversed SWING peaks on the other side" },

    { shapePingPong, 0.4999, 120.0f, false, 0, -60.0, 0.0, "PING-PONG holds -range/2 for the first half" },
    { shapePingPong, 0.5, 120.0f, false, 0, 60.0, 0.0, "PING-PONG jumps to +range/2 at half way" },
    { shapePingPong, 0.0, 360.0f, false, 0, -90.0, 0.0, "PING-PONG never swings more than a half turn: -90, not -180" },
    { shapePingPong, 0.75, 360.0f, false, 0, 90.0, 0.0, "and +90, not +180" },
    { shapePingPong, 0.75, 180.0f, true, 0, -90.0, 0.0, "reversed PING-PONG starts on the other side" },

    { shapeTriangle, 0.0, 200.0f, false, 0, -100.0, 0.0, "TRIANGLE starts at -range/2" },
    { shapeTriangle, 0.25, 200.0f, false, 0, 0.0, 0.0, "TRIANGLE crosses the base angle a quarter in" },
    { shapeTriangle, 0.5, 200.0f, false, 0, 100.0, 0.0, "TRIANGLE turns at +range/2 half way" },
    { shapeTriangle, 0.75, 200.0f, false, 0, 0.0, 0.0, "TRIANGLE crosses back three quarters in" },
    { shapeTriangle, 0.125, 200.0f, false, 0, -50.0, 0.0, "TRIANGLE moves linearly" },

    { shapeRandom, 0.0, 360.0f, false, 0, random0 * 180.0, 2e-4, "RANDOM's cycle 0 sits at about -113.92" },
    { shapeRandom, 0.9, 360.0f, false, 0, random0 * 180.0, 2e-4, "RANDOM holds one position for the whole cycle" },
    { shapeRandom, 0.3, 360.0f, false, 1, random1 * 180.0, 2e-4, "cycle 1" },
    { shapeRandom, 0.3, 360.0f, false, 2, random2 * 180.0, 2e-4, "cycle 2" },
    { shapeRandom, 0.3, 360.0f, false, -1, randomMinus1 * 180.0, 2e-4, "cycle -1 (pre-roll)" },
    { shapeRandom, 0.3, 360.0f, true, 1, -random1 * 180.0, 2e-4, "reversed RANDOM mirrors the position" },
    { shapeRandom, 0.3, 100.0f, false, 2, random2 * 50.0, 1e-4, "RANDOM scales with the range" },

    { shapeOff, 0.3, 360.0f, false, 0, 0.0, 0.0, "OFF stays on the base angle" },
    { 7, 0.3, 360.0f, false, 0, 0.0, 0.0, "a shape past DRAW acts as OFF" },
    { -1, 0.3, 360.0f, false, 0, 0.0, 0.0, "a negative shape acts as OFF" },
    { shapeDraw, 0.3, 360.0f, false, 0, 0.0, 0.0, "DRAW without a table stays on the base angle" },

    { shapeSwing, 0.25, 0.0f, false, 0, 0.0, 0.0, "range 0 stills SWING" },
    { shapePingPong, 0.75, 0.0f, false, 0, 0.0, 0.0, "range 0 stills PING-PONG" },
    { shapeTriangle, 0.5, 0.0f, false, 0, 0.0, 0.0, "range 0 stills TRIANGLE" },
    { shapeRandom, 0.5, 0.0f, false, 0, 0.0, 0.0, "range 0 stills RANDOM" },
};

TEST (MotionShapes, OffsetsOverTheCycle)
{
    for (const auto& c : shapeCases)
    {
        // The table pointer is null here, which is what the DRAW row relies on; DRAW with real
        // points is tested through DrawShape below.
        const auto offset = evaluateShape (c.shape, c.phase, c.range, c.ccw, c.cycle, nullptr, false);
        EXPECT_NEAR (offset, c.expected, c.tolerance)
            << "shape " << c.shape << " at phase " << c.phase << ": " << c.whatTheUserSees;
    }
}

// 0x80000000 has only the sign bit set, which as int32 is the lowest value, so both calls must
// agree exactly.
TEST (MotionShapes, RandomTakesTheCycleAsItsTwosComplement)
{
    // A cycle number given as int32 and one that wrapped through uint32 are the same position.
    EXPECT_EQ (evaluateShape (shapeRandom, 0.0, 360.0f, false, std::numeric_limits<int32_t>::min(), nullptr, false),
               evaluateShape (shapeRandom, 0.0, 360.0f, false, static_cast<int32_t> (0x80000000u), nullptr, false));

    // Consecutive cycles move somewhere new.
    EXPECT_NE (evaluateShape (shapeRandom, 0.0, 360.0f, false, 41, nullptr, false),
               evaluateShape (shapeRandom, 0.0, 360.0f, false, 42, nullptr, false));
}

// The unit value is the hash's low 24 bits divided by 8388607, minus 1. Zero bits give exactly -1,
// so the lower bound needs no slack, unlike the upper one.
TEST (MotionShapes, RandomStaysWithinTheRange)
{
    // Starts below zero because pre-roll gives negative cycles. The ASSERT forms stop at the first
    // bad cycle instead of printing thousands of failures.
    for (int32_t cycle = -5000; cycle < 5000; ++cycle)
    {
        const auto offset = evaluateShape (shapeRandom, 0.5, 360.0f, false, cycle, nullptr, false);
        ASSERT_GE (offset, -180.0f) << cycle;
        ASSERT_LE (offset, 180.00002f) << "u may reach 1.0000001, no further; cycle " << cycle;
    }
}

// Point i holds i / 128 - 0.5 except where a test sets it.
struct DrawShape : ::testing::Test
{
    // The points run from -0.5 to 0.4921875 in steps of 1/128, which float holds exactly.
    // GoogleTest builds a new fixture for each test, so a point set in one test does not reach the
    // next.
    DrawTable table { [] (int i) { return static_cast<float> (i) / 128.0f - 0.5f; } };

    // With the default range of 2, half the range is 1 and the offset equals the curve's own
    // value, so tests can compare it with the points directly.
    float at (double phase, bool step, float range = 2.0f, bool ccw = false) const
    {
        return evaluateShape (shapeDraw, phase, range, ccw, 0, table.data(), step);
    }
};

TEST_F (DrawShape, StepsAndInterpolatesBetweenPoints)
{
    const float p127 = 127.0f / 128.0f - 0.5f, p0 = -0.5f, p10 = 10.0f / 128.0f - 0.5f, p11 = 11.0f / 128.0f - 0.5f;

    struct Case { double phase; bool step; float expected; const char* whatTheUserSees; };
    // Phase times 128 gives the point number, its fraction the blend. At 127.5 / 128 the
    // neighbours are points 127 and 0, so the result is (0.4921875 - 0.5) / 2 = -0.00390625. Phase
    // -118 / 128 has the fraction 10 / 128 and reads point 10. The double just below 1 still gives
    // less than 128 after scaling, so the index stays at 127.
    const Case cases[] = {
        { 127.5 / 128.0, false, (p127 + p0) * 0.5f, "interpolated, the curve runs from the last point back to the first" },
        { 127.5 / 128.0, true, p127, "stepped, it holds the last point" },
        { 10.0 / 128.0, false, p10, "on a point, interpolation gives the point" },
        { 10.25 / 128.0, false, p10 + (p11 - p10) * 0.25f, "a quarter of the way to the next point" },
        { 10.99 / 128.0, true, p10, "stepped, a point holds until the next one" },
        { 1.0, false, p0, "phase 1 reads the first point" },
        { 1.0 + 10.0 / 128.0, true, p10, "a second cycle reads the same curve" },
        { -118.0 / 128.0, true, p10, "a negative phase reads from the cycle before" },
        { std::nextafter (1.0, 0.0), true, p127, "the phase just short of 1 still reads the last point" },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (at (c.phase, c.step), c.expected) << c.whatTheUserSees;
}

// Stepped reads keep the neighbouring +1 and -1 from blending. Dividing by 128 is exact in binary,
// so 20 / 128 lands on point 20 and the results can be compared exactly: 1 * 270 / 2 = 135.
TEST_F (DrawShape, PointsScaleToHalfTheRangeAndReverse)
{
    table.set (20, 1.0f);
    table.set (21, -1.0f);
    EXPECT_EQ (at (20.0 / 128.0, true, 270.0f), 135.0f) << "+1 is +range/2";
    EXPECT_EQ (at (21.0 / 128.0, true, 270.0f), -135.0f) << "-1 is -range/2";
    EXPECT_EQ (at (20.0 / 128.0, true, 270.0f, true), -135.0f) << "reversed, +1 is -range/2";
}

// sampleDrawTable takes no range or direction and returns the point value. Phase -0.5 has the
// fraction 0.5, which is point 64, and 64 / 128 - 0.5 = 0.
TEST_F (DrawShape, TableValueIsTheCurveItself)
{
    table.set (20, 1.0f);
    EXPECT_EQ (sampleDrawTable (table.data(), 20.0 / 128.0, true), 1.0f) << "no range scaling";
    EXPECT_FLOAT_EQ (sampleDrawTable (table.data(), 127.5 / 128.0, false), (127.0f / 128.0f - 0.5f - 0.5f) * 0.5f);
    EXPECT_FLOAT_EQ (sampleDrawTable (table.data(), -0.5, true), 0.0f) << "phase -0.5 reads point 64";
}

// The two readers differ on purpose in this test: evaluateShape must turn a non-finite curve value
// into offset 0, while sampleDrawTable must hand it on. At 29.5 the point itself is fine, but
// blending with a NaN neighbour makes the sum NaN.
TEST_F (DrawShape, BrokenPointIsSilencedForTheEngineButShownAsIsToTheLane)
{
    table.set (30, nanF);
    EXPECT_EQ (at (30.0 / 128.0, true), 0.0f) << "a NaN point leaves the sound on the base angle";
    EXPECT_EQ (at (29.5 / 128.0, false), 0.0f) << "interpolating towards a NaN point does too";
    EXPECT_TRUE (std::isnan (sampleDrawTable (table.data(), 30.0 / 128.0, true)));

    table.set (31, infF);
    EXPECT_EQ (at (31.0 / 128.0, true), 0.0f) << "an infinite point as well";
}

// Taking the fraction of an infinite phase computes infinity minus infinity, which is NaN, so the
// three inputs lead to the same case. Converting NaN to an integer is undefined in C++, so the
// check has to come before the index is formed.
TEST_F (DrawShape, PhaseThatIsNotANumberNeverBecomesAnIndex)
{
    // Under the sanitizers a NaN reaching the integer conversion would stop the run.
    for (const double phase : { nanD, infD, -infD })
    {
        EXPECT_EQ (at (phase, true), 0.0f);
        EXPECT_EQ (at (phase, false), 0.0f);
        EXPECT_TRUE (std::isnan (sampleDrawTable (table.data(), phase, true)));
        EXPECT_TRUE (std::isnan (sampleDrawTable (table.data(), phase, false)));
    }
}

// Zero stays zero through shifts, xors and multiplications. 12345 is the input RANDOM uses for
// cycle 0: the low 24 bits of 0x912EFCF7 are 3079415, and 3079415 / 8388607 - 1 = -0.6329051, the
// random0 above. Changing the hash therefore moves the RANDOM positions as well.
TEST (MotionShapes, HashIsLowbias32)
{
    EXPECT_EQ (hashUint32 (0u), 0u);
    EXPECT_EQ (hashUint32 (12345u), 0x912EFCF7u);
    EXPECT_NE (hashUint32 (1u), hashUint32 (2u));
}

// Compared with EXPECT_EQ, for which 0 and -0 are equal; the sign of zero is settled by the
// bitwise test further down.
struct WrapCase
{
    float in, expected;
    const char* whatTheUserSees;
};

TEST (AngleWrap, To0To360)
{
    const WrapCase cases[] = {
        { -90.0f, 270.0f, "a quarter turn left is 270" },
        { 720.0f, 0.0f, "two whole turns are the front" },
        { 360.0f, 0.0f, "one whole turn is the front" },
        { 359.5f, 359.5f, "just short of a turn stays" },
        { 0.0f, 0.0f, "the front stays" },
        { 450.0f, 90.0f, "a turn and a quarter is the right" },
        { -360.0f, 0.0f, "a whole turn back is the front" },
        { 36090.0f, 90.0f, "a hundred turns and a quarter" },
        { -36090.0f, 270.0f, "a hundred turns and a quarter back" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (wrapDegrees360 (c.in), c.expected) << c.in << ": " << c.whatTheUserSees;

    // fmod of an infinite value is NaN, so infinity comes out as NaN and not as some angle.
    EXPECT_TRUE (std::isnan (wrapDegrees360 (nanF)));
    EXPECT_TRUE (std::isnan (wrapDegrees360 (infF)));
}

// The result range includes -180 but not 180, so a half turn has one spelling. 540 becomes (540 +
// 180) mod 360 - 180 = -180, and 359 becomes 179 - 180 = -1.
TEST (AngleWrap, ToMinus180To180)
{
    const WrapCase cases[] = {
        { 180.0f, -180.0f, "a half turn is -180" },
        { -180.0f, -180.0f, "and so is a half turn back" },
        { 190.0f, -170.0f, "past a half turn it comes round the other side" },
        { -190.0f, 170.0f, "likewise backwards" },
        { 0.0f, 0.0f, "no step" },
        { 179.0f, 179.0f, "just short of a half turn stays" },
        { 540.0f, -180.0f, "a turn and a half" },
        { 359.0f, -1.0f, "almost a whole turn is one degree back" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (wrapDegrees180 (c.in), c.expected) << c.in << ": " << c.whatTheUserSees;
}

// The literal definitions, which the fast forms must match bit for bit.
float literalWrap360 (float x)
{
    // fmod keeps the sign of its first argument, so -90 leaves -90 and needs the added turn. -360
    // leaves -0, which is not below zero and is returned as -0; a tiny negative input rounds up to
    // 360 itself. The fast form has to reproduce both.
    const float r = std::fmod (x, 360.0f);
    return r < 0.0f ? r + 360.0f : r;
}

float literalWrap180 (float x)
{
    // The sum is rounded to float before fmod sees it, and that rounding is part of the result to
    // be matched.
    float r = std::fmod (x + 180.0f, 360.0f);
    if (r < 0.0f)
        r += 360.0f;
    return r - 180.0f;
}

TEST (AngleWrap, FastFormsMatchFmodBitForBit)
{
    // An ASSERT inside the lambda leaves only the lambda, so the sweeps carry on after a mismatch.
    auto check = [] (float x)
    {
        ASSERT_TRUE (sameBits (wrapDegrees360 (x), literalWrap360 (x))) << "wrapDegrees360 (" << x << ")";
        ASSERT_TRUE (sameBits (wrapDegrees180 (x), literalWrap180 (x))) << "wrapDegrees180 (" << x << ")";
    };

    // Every whole turn up to 2^24 and its nearest neighbours, where a rounded quotient could
    // land one turn off and where zero's sign is decided.
    for (int k = -46700; k <= 46700; ++k)
    {
        // Exact in float: 46700 * 360 = 16812000 lies just past 2^24, where float still holds even
        // numbers.
        auto x = static_cast<float> (k) * 360.0f;
        // Steps three floats down, so the seven checks below cover three neighbours on either side
        // and the whole turn itself.
        for (int i = 0; i < 3; ++i)
            x = std::nextafter (x, -infF);
        for (int i = 0; i < 7; ++i, x = std::nextafter (x, infF))
        {
            check (x);
            // Half a turn further on lies the edge where wrapDegrees180 jumps.
            check (x + 180.0f);
        }
    }

    // A thinned sweep over all floats of either sign up to 2^26, past the fast form's limit.
    for (uint32_t bits = 0; bits < 0x4C800000u; bits += 613u)
    {
        float x;
        // Copies the bit pattern into the float; a cast would convert the number instead. Counting
        // up in bit patterns gives each full power of two about 13,700 samples, so small values
        // are covered as densely as large ones.
        std::memcpy (&x, &bits, 4);
        check (x);
        check (-x);
    }

    for (const float x : { 0.0f, -0.0f, nanF, infF, -infF, std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::lowest(), std::numeric_limits<float>::denorm_min() })
    {
        const auto a = wrapDegrees360 (x), b = literalWrap360 (x);
        // NaNs can differ in sign and payload bits, so two NaNs count as a match whatever their
        // bits.
        EXPECT_TRUE (sameBits (a, b) || (std::isnan (a) && std::isnan (b))) << x;
    }
}

TEST (FiniteGuards, NonFiniteTakesTheFallback)
{
    struct Case { float value, fallback, expected; };
    const Case cases[] = {
        { 3.5f, 9.0f, 3.5f }, { -0.25f, 9.0f, -0.25f }, { nanF, 9.0f, 9.0f }, { infF, 9.0f, 9.0f }, { -infF, 9.0f, 9.0f },
        { std::numeric_limits<float>::max(), 9.0f, std::numeric_limits<float>::max() },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (finiteOr (c.value, c.fallback), c.expected) << c.value;
        // 9 doubles as the marker for "took the fallback", so no row may use 9 as an ordinary
        // value. For marked rows finiteOrZero must give 0, for the others the value unchanged.
        EXPECT_EQ (finiteOrZero (c.value), c.expected == 9.0f ? 0.0f : c.expected) << c.value;
    }
}
}
