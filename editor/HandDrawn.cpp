/*
 * Turns straight lines, rectangles and circles into wavering outlines, and bends existing paths in
 * a similar way. The three shape builders walk along the ideal outline in short steps, ask
 * hashedNoise for an offset at each step and join the displaced points with straight lines.
 * wobblePath uses sine waves instead of the noise. Nothing is remembered between calls.
 */
#include "HandDrawn.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr std::uint32_t seedStep = 374761393u;
constexpr std::uint32_t latticeStep = 668265263u;

float latticeValue (std::uint32_t h)
{
    const std::uint32_t m = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits, 0..65535, map to the full range: 0 gives -1 and 65535 gives +1.
    return (float) ((m ^ (m >> 16)) & 0xffffu) / 32767.5f - 1.0f;
}

void addPoint (juce::Path& path, juce::Point<float> p, bool first)
{
    if (first)
        path.startNewSubPath (p);
    else
        path.lineTo (p);
}
} // namespace

float hashedNoise (int seed, float t)
{
    const auto i = (std::int32_t) std::floor (t);
    const float f = t - (float) i;
    // Unsigned arithmetic lets negative seeds and lattice indices wrap in a defined way; one more
    // latticeStep gives the value for i + 1.
    const std::uint32_t base = (std::uint32_t) seed * seedStep + (std::uint32_t) i * latticeStep;
    const float lower = latticeValue (base);
    const float upper = latticeValue (base + latticeStep);
    // Smoothstep weight, flat at both ends, so the curve has no kinks at whole numbers; f = 0.25
    // gives 0.15625.
    const float s = f * f * (3.0f - 2.0f * f);
    return lower + s * (upper - lower);
}

juce::Path roughLine (juce::Point<float> start, juce::Point<float> end, int seed, float amplitude, float segment)
{
    const auto delta = end - start;
    const float length = std::hypot (delta.x, delta.y);
    // Length 100 with segment 14 gives 7 pieces of about 14.3; a very short line still gets 2.
    const int n = juce::jmax (2, (int) (length / segment));
    const auto u = delta / length;
    const juce::Point<float> normal { -u.y, u.x };

    juce::Path path;

    for (int i = 0; i <= n; ++i)
    {
        // The end points are pushed too, by up to amplitude.
        const float d = hashedNoise (seed, 0.8f * (float) i) * amplitude;
        addPoint (path, start + u * ((float) i / (float) n * length) + normal * d, i == 0);
    }

    return path;
}

juce::Path roughRect (juce::Rectangle<float> area, int seed, float amplitude, float segment)
{
    const juce::Point<float> corners[] = { area.getTopLeft(), area.getTopRight(),
                                           area.getBottomRight(), area.getBottomLeft() };
    juce::Path path;
    int p = 0; // runs on around the corners so that no two sides wobble alike

    for (int s = 0; s < 4; ++s)
    {
        const auto from = corners[s];
        const auto delta = corners[(s + 1) % 4] - from;
        const float length = std::hypot (delta.x, delta.y);
        const int n = juce::jmax (2, (int) (length / segment));
        const auto u = delta / length;
        const juce::Point<float> normal { -u.y, u.x };

        // Stops one step short of the next corner, which the following side adds as its own k = 0
        // point.
        for (int k = 0; k < n; ++k)
        {
            const float d = k == 0 ? 0.0f : hashedNoise (seed, 0.9f * (float) p) * amplitude;
            addPoint (path, from + u * ((float) k / (float) n * length) + normal * d, s == 0 && k == 0);
            ++p;
        }
    }

    path.closeSubPath();
    return path;
}

juce::Path roughCircle (float cx, float cy, float radius, int seed, float amplitude, int points)
{
    juce::Path path;

    for (int i = 0; i <= points; ++i)
    {
        // The last step wraps to k = 0 and so lands exactly on the first point, noise included.
        const int k = i % points;
        const float angle = (float) k * juce::MathConstants<float>::twoPi / (float) points;
        const float r = radius + hashedNoise (seed, 0.35f * (float) k) * amplitude;
        addPoint (path, { cx + std::cos (angle) * r, cy + std::sin (angle) * r }, i == 0);
    }

    path.closeSubPath();
    return path;
}

juce::Path wobblePath (const juce::Path& source, int phase, float xAmount, float yAmount)
{
    const auto ph = (float) phase;
    // The shift depends only on position and phase, so points that coincide in source still
    // coincide afterwards. Control points are moved as well as end points.
    const auto move = [ph, xAmount, yAmount] (float x, float y)
    {
        return juce::Point<float> { x + std::sin (0.012f * x + 0.075f * y + ph) * xAmount,
                                    y + std::sin (0.04f * x + 0.02f * y + 0.7f * ph) * yAmount };
    };

    juce::Path result;

    for (juce::Path::Iterator it (source); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                result.startNewSubPath (move (it.x1, it.y1));
                break;
            case juce::Path::Iterator::lineTo:
                result.lineTo (move (it.x1, it.y1));
                break;
            case juce::Path::Iterator::quadraticTo:
                result.quadraticTo (move (it.x1, it.y1), move (it.x2, it.y2));
                break;
            case juce::Path::Iterator::cubicTo:
                result.cubicTo (move (it.x1, it.y1), move (it.x2, it.y2), move (it.x3, it.y3));
                break;
            case juce::Path::Iterator::closePath:
                result.closeSubPath();
                break;
        }
    }

    return result;
}
