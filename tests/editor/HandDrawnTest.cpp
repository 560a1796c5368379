/*
 * Pins the geometry of the hand-drawn outlines to numbers. A small table fixes the output of
 * hashedNoise; the line, rectangle and circle tests then call that same function to work out where
 * points should land, so a change to the noise itself shows up mainly in the table. wobblePath is
 * checked against two sine formulas instead. Paths are read back through elementsOf or pointsOf
 * and compared point by point, which makes the number and order of points part of what is fixed.
 */
#include "HandDrawn.h"
#include "LookTestTools.h"

#include <gtest/gtest.h>

using looktest::elementsOf;
using looktest::isClosed;
using looktest::pointsOf;

namespace
{
using It = juce::Path::Iterator;

struct NoiseCase
{
    int seed;
    float t;
    float expected;
    const char* what;
};

// The fourth row shows the blend: at t = 0.35 smoothstep gives 0.35 x 0.35 x (3 - 0.7) = 0.28175,
// so the result is -1 + 0.28175 x 1.282399 = -0.638684.
const NoiseCase noiseCases[] = {
    { 0, 0.0f, -1.0f, "the lattice value of hash 0 is the bottom of the range" },
    { 0, 1.0f, 0.282399f, "the next lattice step" },
    { 0, 0.5f, -0.358801f, "halfway between two lattice values is their mean" },
    { 0, 0.35f, -0.638684f, "between lattice steps the weight follows smoothstep" },
    { 19, 0.0f, -0.614069f, "the header rule's first wobble" },
    { 41, 1.0f, 0.015427f, "another seed at a whole number" },
};
} // namespace

TEST (HandDrawnNoise, MatchesTheKnownValuesSoEveryWobbleLandsWhereItAlwaysHas)
{
    for (const auto& c : noiseCases)
        EXPECT_NEAR (hashedNoise (c.seed, c.t), c.expected, 2.0e-6f) << c.what << " (seed " << c.seed << ", t " << c.t << ")";

    EXPECT_EQ (hashedNoise (0, 0.0f), -1.0f) << "exact at a lattice point";
}

TEST (HandDrawnNoise, IsRepeatableContinuousAndStaysInRange)
{
    // A negative seed and the largest int are among these because integer arithmetic on the seed
    // is most likely to wrap there.
    for (int seed : { 0, 3, 19, 958, 1411, -5, 2147483647 })
    {
        // Starting from the value at t = 0 makes step 0 compare with itself, so the jump check
        // needs no special first round.
        float previous = hashedNoise (seed, 0.0f);

        for (int step = 0; step <= 4000; ++step)
        {
            const float t = (float) step * 0.01f;
            const float v = hashedNoise (seed, t);
            ASSERT_EQ (v, hashedNoise (seed, t)) << "the same arguments must give the same wobble on every repaint";
            ASSERT_GE (v, -1.0f);
            ASSERT_LE (v, 1.0f);
            // Smoothstep between lattice values in -1..1 changes by at most 1.5 x 2 per unit of t.
            ASSERT_LE (std::abs (v - previous), 3.0f * 0.01f + 1.0e-5f) << "jump at seed " << seed << ", t " << t;
            previous = v;
        }
    }
}

TEST (HandDrawnNoise, SeedsGiveDifferentShapes)
{
    // Whole-number t gives the bare lattice values. At least 29 of the 32 must differ, which
    // leaves room for a few chance matches.
    int differing = 0;
    for (int k = 0; k < 32; ++k)
        differing += hashedNoise (19, (float) k) != hashedNoise (20, (float) k) ? 1 : 0;
    EXPECT_GT (differing, 28) << "neighbouring seeds must not draw the same outline";
}

TEST (HandDrawnLine, HasOnePointPerSegmentAndAtLeastThree)
{
    struct Case { juce::Point<float> start, end; float segment; size_t points; const char* what; };
    // The count is the whole segments that fit plus one, with two segments as the minimum: 820 /
    // 12 gives 68 and so 69 points, 30 / 12 gives 2, and 5 / 12 is raised from 0 to 2.
    const Case cases[] = {
        { { 20, 58 }, { 840, 58 }, 12.0f, 69, "the header rule: 820 px in 12 px segments" },
        { { 0, 0 }, { 30, 0 }, 12.0f, 3, "a line under three segments still bends in the middle" },
        { { 0, 0 }, { 5, 0 }, 12.0f, 3, "a line shorter than a segment" },
        { { 0, 0 }, { 30, 40 }, 10.0f, 6, "a slanted 50 px line" },
    };

    for (const auto& c : cases)
    {
        const auto path = roughLine (c.start, c.end, 19, 0.9f, c.segment);
        const auto elements = elementsOf (path);
        ASSERT_EQ (elements.size(), c.points) << c.what;
        EXPECT_EQ (elements.front().type, It::startNewSubPath) << c.what;
        for (size_t i = 1; i < elements.size(); ++i)
            EXPECT_EQ (elements[i].type, It::lineTo) << c.what;
        EXPECT_FALSE (isClosed (path)) << "a rule must not be closed back to its start: " << c.what;
    }
}

TEST (HandDrawnLine, PushesEveryPointAlongTheNormalByTheNoise)
{
    // The header rule runs to the right, so its normal points down (+y).
    const auto points = pointsOf (roughLine ({ 20, 58 }, { 840, 58 }, 19, 0.9f, 12.0f));
    ASSERT_EQ (points.size(), 69u);

    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR (points[i].x, 20.0f + (float) i / 68.0f * 820.0f, 1.0e-3f) << "point " << i;
        EXPECT_NEAR (points[i].y, 58.0f + hashedNoise (19, 0.8f * (float) i) * 0.9f, 1.0e-4f) << "point " << i;
    }

    EXPECT_NEAR (points.front().y, 58.0f - 0.614069f * 0.9f, 1.0e-4f) << "the end points wobble too";

    // A line going up has its normal pointing right.
    const auto up = pointsOf (roughLine ({ 10, 100 }, { 10, 0 }, 41, 2.0f, 50.0f));
    // 100 px in 50 px segments gives three points. Index 1 is the middle one, so its noise is read
    // at 0.8 x 1 and moves x alone.
    ASSERT_EQ (up.size(), 3u);
    EXPECT_NEAR (up[1].x, 10.0f + hashedNoise (41, 0.8f) * 2.0f, 1.0e-4f);
    EXPECT_NEAR (up[1].y, 50.0f, 1.0e-4f);
}

TEST (HandDrawnRect, KeepsTheCornersOnTheRectangleAndWobblesInBetween)
{
    const juce::Rectangle<float> area { 10, 20, 100, 60 };
    const auto path = roughRect (area, 7, 1.2f, 14.0f);
    ASSERT_TRUE (isClosed (path));

    const auto points = pointsOf (path);
    // Sides of 100 and 60 px in 14 px segments: 7 and 4 points each (end corner excluded).
    ASSERT_EQ (points.size(), 7u + 4u + 7u + 4u);

    const juce::Point<float> corners[] = { area.getTopLeft(), area.getTopRight(), area.getBottomRight(), area.getBottomLeft() };
    // Running totals of the points on the sides before each corner: 0, 7, 7 + 4 = 11 and 11 + 7 =
    // 18.
    const size_t cornerIndex[] = { 0, 7, 11, 18 };

    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ (points[cornerIndex[s]], corners[s]) << "corner " << s << " must sit exactly on the rectangle";
    }

    // The point counter runs on around the corners: the second point of the right side is p = 8.
    EXPECT_NEAR (points[8].x, 110.0f - hashedNoise (7, 0.9f * 8.0f) * 1.2f, 1.0e-4f);
    EXPECT_NEAR (points[8].y, 20.0f + 60.0f / 4.0f, 1.0e-4f);

    // Noise stays within -1..1, so a point can leave the rectangle by 1.2 px at the most; the
    // extra 0.01 covers rounding.
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE (area.expanded (1.21f).contains (points[i])) << "point " << i << " strays from the frame";
}

TEST (HandDrawnRect, PositiveNoisePushesTowardsTheInside)
{
    const juce::Rectangle<float> area { 0, 0, 200, 200 };
    const auto points = pointsOf (roughRect (area, 11, 3.0f, 50.0f));
    // 200 px in 50 px segments gives four points a side, so corners are the multiples of four and
    // p / 4 is the side: 0 top, 1 right, 2 bottom, 3 left. Point 6 is the middle of the right
    // side.
    ASSERT_EQ (points.size(), 16u);

    for (size_t p = 0; p < points.size(); ++p)
    {
        if (p % 4 == 0)
            continue; // corners

        const float d = hashedNoise (11, 0.9f * (float) p) * 3.0f;
        const int side = (int) p / 4;
        // Distance inwards from the side the point belongs to.
        const float inward = side == 0 ? points[p].y : side == 1 ? 200.0f - points[p].x
                           : side == 2 ? 200.0f - points[p].y : points[p].x;
        EXPECT_NEAR (inward, d, 1.0e-4f) << "point " << p;
    }
}

TEST (HandDrawnRect, AShortSideHasItsCornerAndOneMiddlePoint)
{
    const juce::Rectangle<float> area { 0, 0, 100, 20 };
    // Only one whole 14 px segment fits into 20 px; the minimum of two is what puts a point
    // between the corners.
    const auto points = pointsOf (roughRect (area, 5, 1.0f, 14.0f));
    // 7 + 2 + 7 + 2.
    ASSERT_EQ (points.size(), 18u);
    EXPECT_EQ (points[7], juce::Point<float> (100, 0));
    EXPECT_NEAR (points[8].y, 10.0f, 1.0e-4f) << "the only wobbling point of a short side is at its middle";
    EXPECT_NE (points[8].x, 100.0f);
    EXPECT_EQ (points[9], juce::Point<float> (100, 20));
}

TEST (HandDrawnCircle, Closes97PointsBackOntoTheFirst)
{
    const auto path = roughCircle (250, 250, 100, 3, 7.5f, 96);
    ASSERT_TRUE (isClosed (path));
    const auto points = pointsOf (path);
    ASSERT_EQ (points.size(), 97u);
    // Read afresh at step 96, the noise argument would be 0.35 x 96 = 33.6 instead of 0 and the
    // radius would in general differ, leaving a notch where the ring closes.
    EXPECT_EQ (points.back(), points.front()) << "the last step repeats the first point exactly";

    for (int k = 0; k < 96; ++k)
    {
        const float expectedRadius = 100.0f + hashedNoise (3, 0.35f * (float) k) * 7.5f;
        EXPECT_NEAR (points[(size_t) k].getDistanceFrom ({ 250, 250 }), expectedRadius, 1.0e-3f) << "point " << k;
    }

    EXPECT_NEAR (points[0].y, 250.0f, 1.0e-4f) << "angle 0 is to the right of the centre";
    EXPECT_GT (points[0].x, 250.0f);
    EXPECT_GT (points[24].y, 250.0f) << "a quarter turn later the ring is below the centre: clockwise on screen";
}

TEST (HandDrawnWobble, KeepsTheElementsAndMovesEveryPointBySines)
{
    EXPECT_TRUE (wobblePath ({}, 5, 2.2f, 1.6f).isEmpty());

    juce::Path source;
    source.startNewSubPath (10, 20);
    source.lineTo (50, 20);
    source.quadraticTo (60, 30, 50, 40);
    source.cubicTo (40, 50, 20, 50, 10, 40);
    source.closeSubPath();
    source.addRectangle (100, 10, 30, 20);

    const auto moved = elementsOf (wobblePath (source, 5, 2.2f, 1.6f));
    const auto original = elementsOf (source);
    ASSERT_EQ (moved.size(), original.size());

    for (size_t i = 0; i < original.size(); ++i)
    {
        ASSERT_EQ (moved[i].type, original[i].type) << "element " << i;
        ASSERT_EQ (moved[i].points.size(), original[i].points.size());

        for (size_t j = 0; j < original[i].points.size(); ++j)
        {
            const auto p = original[i].points[j];
            // Both offsets come from the source point, not from the already moved x. For (10, 20)
            // the x angle is 0.12 + 1.5 + 5 = 6.62, which moves x by about 0.727 to 10.727; the y
            // angle is 0.4 + 0.4 + 3.5 = 4.3, which moves y by about -1.466 to 18.534.
            const float x = p.x + std::sin (0.012f * p.x + 0.075f * p.y + 5.0f) * 2.2f;
            const float y = p.y + std::sin (0.04f * p.x + 0.02f * p.y + 3.5f) * 1.6f;
            EXPECT_NEAR (moved[i].points[j].x, x, 1.0e-4f) << "element " << i << " point " << j;
            EXPECT_NEAR (moved[i].points[j].y, y, 1.0e-4f) << "element " << i << " point " << j;
        }
    }
}
