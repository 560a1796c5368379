/*
 * Draws the window's decorations from filled shapes and the rough outlines of HandDrawn, in
 * colours from Palette or from the caller. The halo is rendered once into an image and blurred
 * there, while the other functions paint straight into the caller's graphics context. Irregularity
 * comes from seeds, passed in or, for a drip, worked out from its position and size, so repeated
 * paints match.
 */
#include "Ornaments.h"

#include "HandDrawn.h"
#include "Palette.h"

#include <cmath>

juce::Image makeHaloImage (int size, int rings, int seed)
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());

    {
        juce::Graphics g (image);
        const float c = (float) size / 2.0f;
        const float stroke = c / (float) rings * 0.3f;
        const juce::Colour ringColours[] = { Palette::pink, Palette::violet, Palette::deepGold };

        for (int i = 0; i < rings; ++i)
        {
            const float radius = (float) (i + 1) * c / (float) rings;
            // Rings are opaque out to 55% of the half-size and then fade to nothing at the edge.
            // With size 400 and 10 rings, the ring of radius 160 gets (1 - 0.8) / 0.45, about
            // 0.44.
            const float alpha = juce::jlimit (0.0f, 1.0f, (1.0f - radius / c) / 0.45f);
            g.setColour (ringColours[i % 3].withAlpha (alpha));
            g.strokePath (roughCircle (c, c, radius, seed + i, 0.9f * stroke, 96), juce::PathStrokeType (stroke));
        }
    } // the graphics context must be gone before the pixels are blurred

    juce::ImageConvolutionKernel kernel (7);
    kernel.createGaussianBlur (2.5f);
    kernel.applyToImage (image, image, image.getBounds());
    return image;
}

void drawDrip (juce::Graphics& g, float x, float y, float size, juce::Colour colour)
{
    // Equals (int) (13 * size) + (int) (7 * x), so size 20 at x = 10 gives 330. y plays no part:
    // moving a drip vertically keeps its shape.
    const int seed = (int) (13.0f * size) - (int) (-7.0f * x);
    // Whole-number arguments read raw lattice values with no smoothing, so each k is a separate
    // random number for one feature.
    const auto n = [seed] (int k) { return hashedNoise (seed, (float) k); };

    const float w = 4.4f + n (1);
    const float r = 0.55f * w;
    // A is the half-width where the drip meets its edge, B the depth of the shoulders and C the
    // half-width of the bulb at the tip.
    const float A = juce::jmax (0.08f * size, 0.0f) + 2.2f * w;
    const float B = 0.07f * size + 4.5f;
    const float C = 0.035f * size + 1.05f * w;
    const float X0 = x + 2.5f;
    const float Xb = X0 + n (2) * size * 0.07f;
    const float Yb = y + size;

    g.setColour (colour);

    juce::Path body;
    body.startNewSubPath (X0 - A, y);
    body.cubicTo (X0 - A, y + 0.85f * B, X0 - 1.8f * w, y + B, X0 - 0.5f * w, y + B + 1.5f);
    // The neck stops 0.6 * C above the bulb's centre, inside the ellipse drawn next, which hides
    // the join.
    body.cubicTo (X0 - r, y + 0.35f * size, Xb - 0.55f * r, y + 0.62f * size, Xb - 0.5f * r, Yb - 0.6f * C);
    body.lineTo (Xb + 0.5f * r, Yb - 0.6f * C);
    body.cubicTo (Xb + 0.55f * r, y + 0.62f * size, X0 + r, y + 0.35f * size, X0 + 0.5f * w, y + B + 1.5f);
    body.cubicTo (X0 + 1.8f * w, y + B, X0 + A, y + 0.85f * B, X0 + A, y);
    body.closeSubPath();
    g.fillPath (body);

    g.fillEllipse (Xb - C, Yb - 1.15f * C, 2.0f * C, 2.3f * C);

    const float rightDiameter = 3.2f + n (5);
    g.fillEllipse (X0 + A + 3.0f + 2.0f * n (4), y + 0.6f * B, rightDiameter, rightDiameter);

    if (n (3) > -0.2f)
    {
        const float leftDiameter = 2.4f + 0.6f * n (7);
        g.fillEllipse (X0 - A - 5.0f + 2.0f * n (6), y + 0.4f * B, leftDiameter, leftDiameter);
    }

    if (size > 30.0f)
        g.fillEllipse (Xb + C + 2.0f + 2.0f * n (8), Yb + 0.9f * C, 2.6f, 2.6f);

    // withAlpha replaces the alpha, so the colour's own is multiplied in to let a translucent drip
    // keep a fainter highlight.
    g.setColour (colour.brighter (0.55f).withAlpha (0.45f * colour.getFloatAlpha()));
    g.drawLine (X0 - 0.15f * w, y + B + 4.0f, Xb - 0.15f * r, Yb - 1.6f * C, 1.2f);
    g.fillEllipse (Xb - 0.45f * C - 0.8f, Yb - 0.35f * C - 0.8f, 1.9f, 1.9f);
}

void drawPanelBackground (juce::Graphics& g, juce::Rectangle<float> area, int seed)
{
    g.setColour (Palette::pink.withAlpha (0.55f));
    // Drawn before the fill, which covers all but the part sticking out at the right and bottom.
    g.strokePath (roughRect (area.translated (4.0f, 4.0f), seed + 1, 1.4f, 14.0f), juce::PathStrokeType (2.0f));

    g.setColour (Palette::panelFill);
    g.fillRect (area);

    g.setColour (Palette::paper.withAlpha (0.28f));
    g.strokePath (roughRect (area, seed, 1.2f, 14.0f), juce::PathStrokeType (1.0f));
}

void drawSpiralBadge (juce::Graphics& g, float cx, float cy, float radius, juce::Colour colour)
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    juce::Path spiral;

    for (int i = 0; i <= 160; ++i)
    {
        const float t = (float) i / 160.0f;
        const float angle = t * 3.2f * twoPi;
        // Distance grows evenly with the angle and ends 4 px inside radius, leaving room for half
        // the 2.2 px stroke.
        const float distance = (radius - 4.0f) * t;
        const juce::Point<float> p { cx + std::cos (angle) * distance, cy + std::sin (angle) * distance };

        if (i == 0)
            spiral.startNewSubPath (p);
        else
            spiral.lineTo (p);
    }

    g.setColour (colour);
    g.strokePath (spiral, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto at = [cx, cy] (float angle, float distance)
    {
        return juce::Point<float> { cx + std::cos (angle) * distance, cy + std::sin (angle) * distance };
    };

    for (int j = 0; j < 14; ++j)
    {
        const float a = (float) j / 14.0f * twoPi;
        juce::Path ray;
        // The tip sits above one end of the base, not its middle, so the rays lean like saw teeth.
        ray.addTriangle (at (a, radius + 6.0f), at (a, radius + 14.0f), at (a + 0.16f, radius + 6.0f));
        g.fillPath (ray);
    }
}
