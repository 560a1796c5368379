/*
 * Draws drips, the halo, panel backgrounds and spiral badges into software images and judges them
 * by their pixels. For the drips, DripMeasures works out where the parts should lie from a seeded
 * noise, dripPicture makes the picture, and the tests probe both sides of the computed edges.
 * countPixels takes a box and a predicate, so one loop serves both for "something is here" and for
 * "nothing strays here". Probes keep about a pixel away from computed edges, because antialiasing
 * leaves partly covered pixels there. Several tests also save their picture before checking it, so
 * that a failure can be looked at.
 */
#include "HandDrawn.h"
#include "LookTestTools.h"
#include "Ornaments.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

using looktest::makeCanvas;
using looktest::near;
using looktest::savePicture;

namespace
{
// Where a drip's parts should be, from its seeded measures.
struct DripMeasures
{
    // Each product is truncated by itself before the subtraction: x 96 and size 22 give 286 -
    // (-672) = 958. A fraction of a pixel in size may therefore leave the seed unchanged.
    int seed;
    float w, r, A, B, C, X0, Xb, Yb;

    // The seed is set in the initialiser list because the noise read in the body depends on it.
    // For x 96, y 58, size 22: w is 4.839, so A = 1.76 + 10.646 = 12.406 and C = 0.77 + 5.081 =
    // 5.851.
    DripMeasures (float x, float y, float size)
        : seed ((int) (13.0f * size) - (int) (-7.0f * x))
    {
        // One seed gives several independent measures by reading the noise at different whole
        // numbers: 1 varies the width, 2 shifts the bulb sideways. The tests below read 3 to tell
        // whether there is a left droplet.
        const auto n = [this] (int k) { return hashedNoise (seed, (float) k); };
        w = 4.4f + n (1);
        r = 0.55f * w;
        A = juce::jmax (0.08f * size, 0.0f) + 2.2f * w;
        B = 0.07f * size + 4.5f;
        C = 0.035f * size + 1.05f * w;
        // The body is centred on X0 and the bulb on Xb, so the drip may lean. At size 22 the lean
        // is the noise times 1.54 px, here from 98.5 to 99.475.
        X0 = x + 2.5f;
        Xb = X0 + n (2) * size * 0.07f;
        Yb = y + size;
    }
};

// The ground is transparent, so alpha alone tells whether the drip touched a pixel. The canvas has
// to hold the largest drip tested with its droplets: one at y 58 with size 38 has its bulb centred
// on y 96.
juce::Image dripPicture (float x, float y, float size)
{
    auto image = makeCanvas (220, 160, juce::Colours::transparentBlack);
    juce::Graphics g (image);
    drawDrip (g, x, y, size, Palette::pink);
    return image;
}

// The area is cut to the picture first, so boxes may run over its edge. A box wholly outside
// counts 0, which means a check for zero says something only if its box overlaps the picture.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> test)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += test (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// The faintest antialiased edge counts as painted, which makes this the strict test for empty
// places. The next one asks for nearly full cover and so suits the inside of a shape.
bool painted (juce::Colour c) { return c.getAlpha() > 0; }
bool solid (juce::Colour c) { return c.getAlpha() > 200; }
} // namespace

// Pins the numbers the other drip tests build on. If this one fails, the noise or the seed has
// changed, and the pixel positions written out below no longer apply.
TEST (OrnamentDrip, TheSmallHeaderDripHasTheMeasuresOfItsSeed)
{
    const DripMeasures m (96, 58, 22);
    EXPECT_EQ (m.seed, 958);
    EXPECT_NEAR (m.w, 4.839f, 1.0e-3f);
    EXPECT_NEAR (m.A, 12.406f, 1.0e-3f);
    EXPECT_NEAR (m.B, 6.04f, 1.0e-5f);
    EXPECT_NEAR (m.C, 5.851f, 1.0e-3f);
    EXPECT_NEAR (m.Xb, 99.475f, 1.0e-3f);
    // 13 x 38 = 494 and 7 x 131 = 917 add up to 1411. The two seeds fall on opposite sides of the
    // -0.2 limit for the left droplet, so the pair covers both cases.
    EXPECT_EQ (DripMeasures (131, 58, 38).seed, 1411);
    EXPECT_LT (hashedNoise (958, 3.0f), -0.2f) << "the small drip has no left droplet";
    EXPECT_GT (hashedNoise (1411, 3.0f), -0.2f) << "the large drip has one";
}

TEST (OrnamentDrip, TheSmallHeaderDripIsDrawnWhereItsMeasuresSay)
{
    const auto image = dripPicture (96, 58, 22);
    savePicture (image, "drip-96-58-22");

    // The body meets the rule between about 86.09 and 110.91.
    for (int x = 87; x <= 109; ++x)
        EXPECT_TRUE (solid (image.getPixelAt (x, 58))) << "body missing at the rule, x " << x;
    // X0 - A is 86.09 and X0 + A is 110.91, so columns 86 and 110 are only partly covered and are
    // left unchecked. Column 85 ends at 86.0, just short of the body.
    EXPECT_FALSE (painted (image.getPixelAt (85, 58)));
    EXPECT_FALSE (painted (image.getPixelAt (111, 58)));

    // The bulb's box is about (93.62, 73.27), 11.70 x 13.46: its widest row is at y 80.
    for (int x = 94; x <= 104; ++x)
        EXPECT_TRUE (solid (image.getPixelAt (x, 80))) << "bulb missing, x " << x;
    // The bulb spans 93.62 to 105.32 here, which leaves columns 93 and 105 as its soft edges. 92
    // and 106 are the nearest columns that must be empty.
    EXPECT_FALSE (painted (image.getPixelAt (92, 80)));
    EXPECT_FALSE (painted (image.getPixelAt (106, 80)));
    EXPECT_TRUE (solid (image.getPixelAt (99, 85))) << "the bulb reaches down to about 86.7";
    // The bulb's centre is at y 80 and its half height is 6.73, so its ink ends within row 86. The
    // box starts on the row after that.
    EXPECT_EQ (countPixels (image, { 0, 87, 220, 73 }, painted), 0) << "nothing hangs below the bulb of a 22 px drip";

    // The right droplet: box from about (113.65, 61.62), diameter about 2.74, clear of the body.
    EXPECT_TRUE (painted (image.getPixelAt (114, 62)));
    EXPECT_TRUE (painted (image.getPixelAt (115, 63)));
    // The droplet covers x 113.65 to 116.39. The empty columns on both sides show that it is
    // separate from the body and no wider than its diameter.
    EXPECT_FALSE (painted (image.getPixelAt (112, 62)));
    EXPECT_FALSE (painted (image.getPixelAt (117, 62)));

    EXPECT_EQ (countPixels (image, { 0, 0, 85, 160 }, painted), 0) << "no left droplet for seed 958";

    // The probe is above and to the right of the highlight, whose line starts at about (97.8,
    // 68.0), so only the plain body colour can be seen here.
    EXPECT_TRUE (near (image.getPixelAt (103, 61), Palette::pink, 2)) << "the body is filled in the drip's colour";
}

TEST (OrnamentDrip, HasAHighlightBrighterThanItsColour)
{
    const auto image = dripPicture (96, 58, 22);
    const DripMeasures m (96, 58, 22);
    // Midway along the highlight stroke.
    const float hx = 0.5f * ((m.X0 - 0.15f * m.w) + (m.Xb - 0.15f * m.r));
    // The highlight's ends are at y 68.04 and 70.64, which puts the middle at about (98.4, 69.3).
    // Probing the middle keeps clear of the stroke's ends.
    const float hy = 0.5f * ((58.0f + m.B + 4.0f) + (m.Yb - 1.6f * m.C));
    const auto c = looktest::pixelAt (image, hx, hy);
    EXPECT_GT (c.getGreen(), Palette::pink.getGreen() + 15) << "lighter than the body";
    EXPECT_GT (c.getBlue(), Palette::pink.getBlue() + 8);
    EXPECT_EQ (c.getAlpha(), 255) << "the highlight lies on the body";
}

TEST (OrnamentDrip, TheLargeHeaderDripHasALeftAndALowerDroplet)
{
    const auto image = dripPicture (131, 58, 38);
    savePicture (image, "drip-131-58-38");
    const DripMeasures m (131, 58, 38);

    // The column with the body's soft left edge and one more are left out, so ink found in this
    // box can't come from the body.
    const int leftOfBody = (int) std::floor (m.X0 - m.A) - 1;
    EXPECT_GT (countPixels (image, { 0, 0, leftOfBody, 160 }, painted), 0) << "left droplet missing";

    // The box begins more than a pixel to the right of the bulb's edge at Xb + C and half of C
    // below its centre. Ink here belongs to the droplet and not to the bulb.
    const juce::Rectangle<int> belowRight ((int) std::ceil (m.Xb + m.C + 1.0f), (int) (m.Yb + 0.5f * m.C), 40, 40);
    EXPECT_GT (countPixels (image, belowRight, painted), 0) << "lower droplet missing";
}

TEST (OrnamentDrip, OnlyADripLongerThan30HasALowerDroplet)
{
    // 30 and 30.05 share the seed (13 x size truncates to 390 for both), so only the rule differs.
    const DripMeasures m (96, 58, 30);
    // With a different seed the noise would move every part, and the comparison would no longer
    // isolate the length. With the same seed the measures differ by hundredths of a pixel, so one
    // box fits both pictures.
    ASSERT_EQ (m.seed, DripMeasures (96, 58, 30.05f).seed);
    const juce::Rectangle<int> belowRight ((int) std::ceil (m.Xb + m.C + 1.0f), (int) (m.Yb + 0.5f * m.C), 40, 40);

    EXPECT_EQ (countPixels (dripPicture (96, 58, 30.0f), belowRight, painted), 0) << "a 30 px drip has no lower droplet";
    EXPECT_GT (countPixels (dripPicture (96, 58, 30.05f), belowRight, painted), 0) << "a longer one has";
}

// Nine rings share a radius of 250 px, so they are 27.8 px apart. Their opacity is measured where
// they cross the horizontal axis, and then the rim is scanned for any trace of the ninth.
TEST (OrnamentHalo, RingsFadeOutwardsAndTheLastLeavesNoPixels)
{
    const auto halo = makeHaloImage (500, 9, 3);
    ASSERT_EQ (halo.getWidth(), 500);
    ASSERT_EQ (halo.getHeight(), 500);
    ASSERT_EQ (halo.getFormat(), juce::Image::ARGB);
    savePicture (halo, "halo-500-9-3");

    struct Ring { float alpha; juce::Colour colour; };
    // The colours repeat in threes. From the fifth ring the alpha falls by 0.247 a ring, which
    // takes the ninth to zero.
    const Ring rings[] = { { 1.0f, Palette::pink }, { 1.0f, Palette::violet }, { 1.0f, Palette::deepGold },
                           { 1.0f, Palette::pink }, { 0.988f, Palette::violet }, { 0.741f, Palette::deepGold },
                           { 0.494f, Palette::pink }, { 0.247f, Palette::violet } };
    const float c = 250.0f;
    const float stroke = c / 9.0f * 0.3f;

    // The blur takes a little off even a fully opaque stroke, so the rings are compared with
    // the four innermost, which are drawn opaque.
    float measured[8] {};

    for (int i = 0; i < 8; ++i)
    {
        // Where ring i crosses the horizontal axis to the right and left of the centre.
        const float radius = (float) (i + 1) * c / 9.0f;
        // Each ring has its own seed and wobbles by the noise times 7.5 px. Without this
        // correction the probe could miss a stroke that is only 8.3 px wide. The left crossing
        // reads the noise at 16.8 instead of 0.
        const float right = radius + hashedNoise (3 + i, 0.0f) * 0.9f * stroke;
        const float left = radius + hashedNoise (3 + i, 0.35f * 48.0f) * 0.9f * stroke;

        for (float x : { c + right, c - left })
        {
            const auto pixel = looktest::pixelAt (halo, x, c);
            measured[i] += 0.5f * pixel.getFloatAlpha();
            // Only the eighth ring, at 0.247, is skipped. Alpha is removed before the comparison,
            // so that opacity and colour are judged apart.
            if (rings[i].alpha > 0.4f)
            {
                EXPECT_TRUE (near (pixel.withAlpha (1.0f), rings[i].colour, 12)) << "ring " << i + 1 << " colour";
            }
        }
    }

    // The blur loss is taken as equal for all rings, so dividing by this mean leaves the ring's
    // own alpha. The check after it keeps the divisor well away from zero.
    const float opaque = 0.25f * (measured[0] + measured[1] + measured[2] + measured[3]);
    EXPECT_GT (opaque, 0.85f);

    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (measured[i] / opaque, rings[i].alpha, 0.04f) << "ring " << i + 1;

    // Beyond the pink seventh ring only the faint violet eighth is left; the ninth, deep gold
    // at 250 px, is drawn fully transparent.
    int violet = 0, other = 0;
    float farthest = 0;
    for (int y = 0; y < 500; ++y)
    {
        for (int x = 0; x < 500; ++x)
        {
            const auto p = halo.getPixelAt (x, y);
            // Half a pixel is added because distances are measured from the middle of a pixel. The
            // farthest distance counts even the faintest alpha, unlike the colour check.
            const float d = std::hypot ((float) x + 0.5f - c, (float) y + 0.5f - c);
            if (p.getAlpha() == 0)
                continue;
            farthest = juce::jmax (farthest, d);
            // Colours of nearly transparent pixels are too coarse to classify.
            if (d > 215.0f && p.getAlpha() >= 16)
                (p.getBlue() > p.getRed() && p.getBlue() > p.getGreen() ? violet : other) += 1;
        }
    }
    // This minimum gives the zero below its meaning: without it, an empty rim would pass too.
    EXPECT_GT (violet, 1000);
    EXPECT_EQ (other, 0) << "no deep gold ninth ring";
    EXPECT_LT (farthest, 246.0f) << "the outer edge belongs to the eighth ring";
}

TEST (OrnamentHalo, IsTheSameEveryTimeTheWindowOpens)
{
    const auto a = makeHaloImage (120, 9, 3);
    const auto b = makeHaloImage (120, 9, 3);
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    // The byte count is taken from the first image, so both must have rows of equal length before
    // the memory can be compared.
    ASSERT_EQ (da.lineStride, db.lineStride);
    EXPECT_EQ (std::memcmp (da.data, db.data, (size_t) (da.lineStride * da.height)), 0);
}

TEST (OrnamentPanel, FillsExactlyTheAreaWithAShadowBelowRight)
{
    auto image = makeCanvas (300, 200, Palette::backdrop);
    const juce::Rectangle<float> area { 40, 30, 200, 120 };
    {
        juce::Graphics g (image);
        drawPanelBackground (g, area, 7);
    }
    savePicture (image, "panel-background");

    // Three pixels are taken off each side so that the outline drawn along the rim doesn't count
    // as a wrong fill.
    const auto inner = area.toNearestInt().reduced (3);
    EXPECT_EQ (countPixels (image, inner, [] (juce::Colour c) { return c != Palette::panelFill; }), 0)
        << "the panel's inside is the plain fill";

    const auto untouched = [] (juce::Colour c) { return c != Palette::backdrop; };
    // The panel ends at x 240 and y 150, so its shadow ends at 246.4 and 156.4. Columns from 247
    // and rows from 157 must still be pure backdrop. On the left and above, two pixels are left
    // for the outline.
    EXPECT_EQ (countPixels (image, { 247, 0, 53, 200 }, untouched), 0) << "the shadow reaches at most 6.4 px right";
    EXPECT_EQ (countPixels (image, { 0, 157, 300, 43 }, untouched), 0) << "and 6.4 px down";
    EXPECT_EQ (countPixels (image, { 0, 0, 38, 200 }, untouched), 0) << "nothing to the left";
    EXPECT_EQ (countPixels (image, { 0, 0, 300, 28 }, untouched), 0) << "nothing above";

    const auto pinkish = [] (juce::Colour c) { return c.getRed() > Palette::backdrop.getRed() + 60; };
    EXPECT_GT (countPixels (image, { 241, 40, 6, 110 }, pinkish), 100) << "the pink shadow shows right of the panel";
    EXPECT_GT (countPixels (image, { 50, 151, 190, 6 }, pinkish), 150) << "and below it";
    EXPECT_EQ (countPixels (image, { 30, 20, 8, 60 }, pinkish), 0) << "but not to the left";

    // The outline lightens the rim.
    const auto lighter = [] (juce::Colour c) { return c.getBrightness() > Palette::panelFill.getBrightness() + 0.05f; };
    // The strip covers rows 29 to 31 around the panel's top edge at y 30, and stops short of the
    // corners.
    EXPECT_GT (countPixels (image, { 45, 29, 190, 3 }, lighter), 100);
}

TEST (OrnamentBadge, ATinyBadgeIsADotWithFourteenRays)
{
    auto image = makeCanvas (100, 100, juce::Colours::transparentBlack);
    {
        juce::Graphics g (image);
        drawSpiralBadge (g, 50, 50, 4, Palette::gold);
    }
    savePicture (image, "spiral-badge-4");

    int stray = 0;
    std::array<int, 14> perRay {};

    for (int y = 0; y < 100; ++y)
    {
        for (int x = 0; x < 100; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() == 0)
                continue;

            const float dx = (float) x + 0.5f - 50.0f, dy = (float) y + 0.5f - 50.0f;
            const float d = std::hypot (dx, dy);

            // The band checked for stray paint leaves one pixel of slack at both ends of the rays,
            // for their soft edges. Any paint at all counts as stray, while a ray is credited only
            // with pixels above alpha 64.
            if (d > 3.0f && (d < 9.0f || d > 19.0f))
                ++stray;

            if (d >= 9.0f && d <= 19.0f && p.getAlpha() > 64)
            {
                float a = std::atan2 (dy, dx);
                // Ray 0 lies on angle 0, so some of its pixels have slightly negative angles.
                // Those down to -0.1 stay as they are and land in slot 0; without the slack, -0.05
                // would become 6.23 and count for ray 13.
                if (a < -0.1f)
                    a += juce::MathConstants<float>::twoPi;
                const int j = (int) std::floor ((a + 0.1f) / (juce::MathConstants<float>::twoPi / 14.0f));
                // Rounding can push an angle just short of a full turn into slot 14, which the
                // array doesn't have.
                if (j >= 0 && j < 14)
                    ++perRay[(size_t) j];
            }
        }
    }

    EXPECT_EQ (stray, 0) << "only the centre and the rays between 10 and 18 px are painted";
    for (int j = 0; j < 14; ++j)
        EXPECT_GT (perRay[(size_t) j], 2) << "ray " << j << " missing";
}

TEST (OrnamentBadge, TheSpiralWindsOutToFourPixelsInsideTheRadius)
{
    auto image = makeCanvas (100, 100, juce::Colours::transparentBlack);
    {
        juce::Graphics g (image);
        drawSpiralBadge (g, 50, 50, 20, Palette::gold);
    }
    savePicture (image, "spiral-badge-20");

    // The spiral ends at 16 px on angle 3.2 turns = 0.2 of a turn past the start.
    const float end = 0.2f * juce::MathConstants<float>::twoPi;
    // The probe is half a pixel inside the end of the stroke, at about (54.8, 64.7), so that it
    // meets the line and not its tip.
    const auto tip = looktest::pixelAt (image, 50.0f + std::cos (end) * 15.5f, 50.0f + std::sin (end) * 15.5f);
    EXPECT_GT (tip.getAlpha(), 150) << "the spiral's outer end";
    EXPECT_TRUE (near (tip.withAlpha (1.0f), Palette::gold, 4));

    int gap = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const float d = std::hypot ((float) x + 0.5f - 50.0f, (float) y + 0.5f - 50.0f);
            // The lower limit leaves 2.2 px beyond the spiral's end for the width of the stroke.
            if (d > 18.2f && d < 25.0f)
                gap += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        }
    EXPECT_EQ (gap, 0) << "a clear ring between the spiral and the rays";
}

TEST (OrnamentPanel, DrawingFunctionsLeaveNoTransformClipOrOpacityBehind)
{
    // The drip and the badge get translucent colours on purpose: an opacity left on the context
    // would then blend the paper colour with the backdrop and fail the exact comparison.
    const std::function<void (juce::Graphics&)> ornaments[] = {
        [] (juce::Graphics& g) { drawPanelBackground (g, { 20, 20, 60, 40 }, 3); },
        [] (juce::Graphics& g) { drawDrip (g, 40, 30, 38, Palette::pink.withAlpha (0.5f)); },
        [] (juce::Graphics& g) { drawSpiralBadge (g, 50, 50, 20, Palette::gold.withAlpha (0.42f)); },
    };

    for (const auto& ornament : ornaments)
    {
        auto image = makeCanvas (100, 100, Palette::backdrop);
        juce::Graphics g (image);
        ornament (g);
        // Whatever the caller draws next lands where and as it asks.
        g.setColour (Palette::paper);
        // Two opposite corners are filled, away from the panel. A leftover shift, scale or clip
        // would move or cut at least one of them.
        g.fillRect (95, 95, 5, 5);
        g.fillRect (0, 0, 3, 3);
        EXPECT_EQ (image.getPixelAt (97, 97), Palette::paper);
        EXPECT_EQ (image.getPixelAt (1, 1), Palette::paper);
    }
}
