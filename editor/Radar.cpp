/*
 * Paints a round position display and turns mouse positions on it into values of the angle
 * parameter. Control runs one way, from the mouse through aimAt to the parameter, while the
 * engine's published angle comes back through an atomic into the trail and the live dot. The aim
 * mark is read from the parameter and the dots from the engine, so the two can stand apart while
 * the position moves. A press opens a change gesture that the release has to close.
 */
#include "Radar.h"

#include "HandDrawn.h"
#include "EditorFonts.h"
#include "Ornaments.h"
#include "Palette.h"
#include "ParamIds.h"

#include <cmath>

namespace
{
constexpr float degreesToRadians = 0.017453292f;
constexpr float radiansToDegrees = 57.295776f;
constexpr float pi = 3.14159265f;

struct RingGeometry
{
    float cx, cy, r;
};

// The shorter side sets the radius, and the 4 pixel margin leaves room for the aim mark, which
// reaches 3 pixels outside the ring. Bounds of 200 by 160 give r = 76.
RingGeometry ringGeometry (juce::Rectangle<float> bounds)
{
    return { bounds.getX() + bounds.getWidth() * 0.5f,
             bounds.getY() + bounds.getHeight() * 0.5f,
             juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f - 4.0f };
}
} // namespace

Radar::Radar (GyrelleProcessor& processorToUse)
    : processor (processorToUse)
{
}

Radar::~Radar() = default;

// Zero degrees is at the top and angles grow clockwise, hence sine for x and a subtracted cosine
// for y, which grows downwards on screen. At 90 degrees the point is (cx + distance, cy).
juce::Point<float> Radar::pointOnRing (float degrees, float distance) const
{
    const auto geo = ringGeometry (getLocalBounds().toFloat());
    const float radians = degrees * degreesToRadians;
    return { geo.cx + distance * std::sin (radians), geo.cy - distance * std::cos (radians) };
}

// Inverse of pointOnRing: atan2 takes dx first so that zero is at the top. A point 50 pixels left
// of the centre gives -90, which wraps to 270. Only the direction counts, not the distance from
// the centre.
void Radar::aimAt (const juce::MouseEvent& e)
{
    const auto geo = ringGeometry (getLocalBounds().toFloat());
    const float dx = e.position.x - geo.cx;
    const float dy = e.position.y - geo.cy;

    // Negating dy itself keeps -0 at the centre, so a press there reads as straight behind.
    const float degrees = wrapDegrees360 (std::atan2 (dx, -dy) * radiansToDegrees);

    // Parameters take host values normalised to 0..1, so the degrees are converted first. The
    // lookup gives null for an unknown ID.
    if (auto* angle = processor.apvts.getParameter (ParamIds::angle))
        angle->setValueNotifyingHost (angle->convertTo0to1 (degrees));
}

void Radar::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;

    // The gesture has to open before aimAt writes the first value, so that the host sees the whole
    // drag as one edit.
    if (auto* angle = processor.apvts.getParameter (ParamIds::angle))
        angle->beginChangeGesture();

    aimAt (e);
}

void Radar::mouseDrag (const juce::MouseEvent& e)
{
    aimAt (e);
}

void Radar::mouseUp (const juce::MouseEvent&)
{
    dragging = false;

    if (auto* angle = processor.apvts.getParameter (ParamIds::angle))
        angle->endChangeGesture();

    // Shows the badge in its resting colour again, as the release itself writes no new angle.
    repaint();
}

void Radar::pushTrail()
{
    // Relaxed order is enough: the angle is a lone number for display and no other data is read on
    // the strength of it.
    trail.push_back (processor.engine.displayAngle.load (std::memory_order_relaxed));

    // New angles join at the back and the oldest leave at the front, the order that paint relies
    // on for its fade.
    while (trail.size() > maxTrailLength)
        trail.pop_front();

    repaint();
}

void Radar::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto geo = ringGeometry (bounds);
    const float cx = geo.cx, cy = geo.cy, r = geo.r;
    const auto& apvts = processor.apvts;

    {
        juce::Path rear;
        // Path arcs also run clockwise from the top, so a quarter turn to three quarters covers
        // the lower half, behind the listener. The narrower second stroke overlaps the wide one
        // and makes the band denser in the middle.
        rear.addCentredArc (cx, cy, r - 10.0f, r - 10.0f, 0.0f, pi * 0.5f, pi * 1.5f, true);
        g.setColour (Palette::violet.withAlpha (0.1f));
        g.strokePath (rear, juce::PathStrokeType (30.0f));
        g.setColour (Palette::violet.withAlpha (0.16f));
        g.strokePath (rear, juce::PathStrokeType (18.0f));
    }

    g.setColour (Palette::paper.withAlpha (0.38f));
    g.strokePath (roughCircle (cx, cy, r, 41, 1.6f, 96), juce::PathStrokeType (1.0f));

    const auto circle = [&] (float radius, float alpha)
    {
        g.setColour (Palette::paper.withAlpha (alpha));
        g.drawEllipse (cx - radius, cy - radius, radius * 2.0f, radius * 2.0f, 1.0f);
    };
    circle (0.66f * r, 0.14f);
    circle (0.33f * r, 0.1f);

    g.setColour (Palette::paper.withAlpha (0.07f));
    g.drawLine (cx - r, cy, cx + r, cy, 1.0f);
    g.drawLine (cx, cy - r, cx, cy + r, 1.0f);

    for (int degrees = 0; degrees < 360; degrees += 30)
    {
        // Multiples of 90 get the long, brighter ticks; the other eight of the twelve are short.
        const bool major = degrees % 90 == 0;
        const float length = major ? 9.0f : 5.0f;
        g.setColour (Palette::paper.withAlpha (major ? 0.35f : 0.15f));
        g.drawLine ({ pointOnRing ((float) degrees, r), pointOnRing ((float) degrees, r - length) }, 1.0f);
    }

    g.setFont (monoFont (9.0f).withExtraKerningFactor (0.18f));
    g.setColour (Palette::softText);
    const auto label = [&] (const char* text, float degrees, float distance, float boxWidth)
    {
        const auto centre = pointOnRing (degrees, distance);
        g.drawText (text, juce::Rectangle<float> (centre.x - boxWidth * 0.5f, centre.y - 6.0f, boxWidth, 12.0f),
                    juce::Justification::centred, true);
    };
    label ("FRONT", 0.0f, r - 22.0f, 60.0f);
    label ("BACK", 180.0f, r - 22.0f, 60.0f);
    label ("R", 90.0f, r - 20.0f, 20.0f);
    label ("L", 270.0f, r - 20.0f, 20.0f);

    {
        const juce::Rectangle<float> head (cx - 11.0f, cy - 11.0f, 22.0f, 22.0f);
        g.setColour (Palette::edge);
        g.fillEllipse (head);
        g.setColour (Palette::paper.withAlpha (0.5f));
        g.drawEllipse (head, 1.0f);

        juce::Path nose;
        // The tip points up, towards the front. The base corners lie just inside the head, whose
        // edge is about 10.2 pixels above the centre at 4 pixels to the side, so no gap shows.
        nose.addTriangle (cx - 4.0f, cy - 10.0f, cx + 4.0f, cy - 10.0f, cx, cy - 17.0f);
        g.fillPath (nose);
    }

    // The raw value is already in degrees, unlike the normalised value that the host sees, so it
    // needs no conversion.
    const float aim = apvts.getRawParameterValue (ParamIds::angle)->load();
    g.setColour (Palette::softText.withAlpha (0.8f));
    g.drawLine ({ pointOnRing (aim, r + 3.0f), pointOnRing (aim, r - 12.0f) }, 2.0f);

    const float inner = 0.78f * r;

    const auto dotAt = [&] (float degrees, float diameter)
    {
        const auto centre = pointOnRing (degrees, inner);
        g.fillEllipse (centre.x - diameter * 0.5f, centre.y - diameter * 0.5f, diameter, diameter);
    };

    const auto count = trail.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Runs up to 1 at the newest entry, which gets alpha 0.5 and a diameter of 5. With 48
        // entries the oldest has t of about 0.02, so alpha is near 0.05 and the diameter near 2.
        // An empty trail skips the loop and its division.
        const float t = (float) (i + 1) / (float) count;
        g.setColour (Palette::pink.withAlpha (t * 0.45f * t + 0.05f));
        dotAt (trail[i], 3.0f * t + 2.0f);
    }

    const float live = processor.engine.displayAngle.load (std::memory_order_relaxed);
    const float width = apvts.getRawParameterValue (ParamIds::width)->load();

    // A mono input has no second channel to spread, and at half a degree or less the two end dots
    // would coincide under the live dot.
    if (processor.getTotalNumInputChannels() >= 2 && width > 0.5f)
    {
        // The ends stay unwrapped on purpose: live 0 with width 90 gives -45 to 45, a short arc
        // through the live angle. Wrapping -45 to 315 would send the arc the long way round.
        const float from = live - width * 0.5f;
        const float to = live + width * 0.5f;

        juce::Path arc;
        arc.addCentredArc (cx, cy, inner, inner, 0.0f, from * degreesToRadians, to * degreesToRadians, true);
        g.setColour (Palette::pink.withAlpha (0.35f));
        g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        g.setColour (Palette::pink.withAlpha (0.9f));
        dotAt (from, 6.0f);
        dotAt (to, 6.0f);
    }

    {
        // Drawn after the trail and the spread so that the live position stays on top of both.
        const auto centre = pointOnRing (live, inner);
        g.setColour (Palette::pink.withAlpha (0.22f));
        g.fillEllipse (centre.x - 16.0f, centre.y - 16.0f, 32.0f, 32.0f);

        const juce::Rectangle<float> dot (centre.x - 7.0f, centre.y - 7.0f, 14.0f, 14.0f);
        g.setColour (Palette::pink);
        g.fillEllipse (dot);
        g.setColour (Palette::paper);
        g.drawEllipse (dot, 1.5f);
    }

    drawSpiralBadge (g, bounds.getWidth() - 40.0f, bounds.getHeight() - 20.0f, 20.0f,
                     Palette::gold.withAlpha (dragging ? 0.7f : 0.42f));
}
