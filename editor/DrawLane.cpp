/*
 * Turns pointer positions into entries of the processor's draw table and paints that table back as
 * a curve with a moving playhead. A press starts a stroke, each drag event joins its point to the
 * one before through lastIndex and lastValue, and the release ends the stroke and marks the table
 * as edited. Editing and painting share plotArea(), so the curve appears under the pointer.
 * Entries are loaded and stored one at a time, so a reader can meet a stroke that is only partly
 * written.
 */
#include "DrawLane.h"

#include "EditorFonts.h"
#include "HandDrawn.h"
#include "Palette.h"
#include "ParamIds.h"

namespace
{
// The raw parameter value is the shape's index held as a float, not a normalised 0 to 1 value.
bool isDrawShape (float rawShape) noexcept
{
    return (int) rawShape == shapeDraw;
}
} // namespace

DrawLane::DrawLane (GyrelleProcessor& processorToUse)
    : processor (processorToUse)
{
}

DrawLane::~DrawLane() = default;

juce::Rectangle<float> DrawLane::plotArea() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // At the editor's 456 x 138 this gives x 35 to 455 and y 1 to 137. The clamps keep a tiny lane
    // from getting a negative size.
    return { 35.0f, 1.0f, juce::jmax (juce::jmax (w - 2.0f, 0.0f) - 34.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) };
}

void DrawLane::drawAt (const juce::MouseEvent& e)
{
    const auto plot = plotArea();

    // Clamped before the conversion to int: a pointer far outside, or a lane too small to have a
    // plot, must still land on an entry rather than overflow the conversion.
    const float position = (e.position.x - plot.getX()) / plot.getWidth() * (float) drawTableSize;
    // With no plot width, 0 / 0 fails both comparisons and gives entry 0.
    const int index = position >= (float) (drawTableSize - 1) ? drawTableSize - 1
                                                             : (position > 0.0f ? (int) position : 0);
    // A lane with no plot height gives an infinite value, which clamps to its end like any other
    // far position; only 0 / 0 has no direction and becomes the centre line.
    const float value = finiteOrZero (juce::jlimit (-1.0f, 1.0f, 1.0f - (e.position.y - plot.getY()) * 2.0f / plot.getHeight()));

    auto& table = processor.drawTable;

    // A negative lastIndex marks the first point of a stroke, which has nothing to join to. The
    // same entry twice would make the span zero and the fraction below a division by zero.
    if (lastIndex < 0 || index == lastIndex)
    {
        table[(size_t) index].store (value);
    }
    else
    {
        // A fast drag skips entries between two events; fill them on the straight line.
        const int span = index - lastIndex;
        // The sign lets one loop serve drags in both directions. From entry 10 at 0.0 to entry 14
        // at 0.8, entries 10 to 13 get 0.0, 0.2, 0.4 and 0.6.
        const int step = span > 0 ? 1 : -1;

        // The far end gets the pointer's value itself, not the line's rounded arrival at it.
        for (int k = lastIndex; k != index; k += step)
        {
            const float fraction = (float) (k - lastIndex) / (float) span;
            table[(size_t) k].store (lastValue + (value - lastValue) * fraction);
        }

        table[(size_t) index].store (value);
    }

    // Updated only after the fill, which still needs the previous point as its start.
    lastValue = value;
    lastIndex = index;
    repaint();
}

void DrawLane::mouseDown (const juce::MouseEvent& e)
{
    if (! isDrawShape (processor.apvts.getRawParameterValue (ParamIds::shape)->load()))
    {
        if (auto* shape = processor.apvts.getParameter (ParamIds::shape))
        {
            // The gesture brackets the change so that a host can record it as one user edit.
            shape->beginChangeGesture();
            shape->setValueNotifyingHost (shape->convertTo0to1 ((float) shapeDraw));
            shape->endChangeGesture();
        }
    }

    // Must come before drawAt(), or the press would draw a line from an earlier point.
    lastIndex = -1;
    drawAt (e);
}

void DrawLane::mouseDrag (const juce::MouseEvent& e)
{
    drawAt (e);
}

void DrawLane::mouseUp (const juce::MouseEvent&)
{
    lastIndex = -1;
    // Marked once per stroke, not for every drag event; drawAt() itself does not do it.
    processor.markDrawTableEdited();
}

void DrawLane::paint (juce::Graphics& g)
{
    const bool isDraw = isDrawShape (processor.apvts.getRawParameterValue (ParamIds::shape)->load());
    const bool step = processor.apvts.getRawParameterValue (ParamIds::drawStep)->load() > 0.5f;
    const float k = isDraw ? 1.0f : 0.4f;

    const auto plot = plotArea();
    const float px = plot.getX(), py = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const float cy = py + ph * 0.5f;
    // 0.0078125 is 1/128: the factor has to stay the reciprocal of drawTableSize for the curve to
    // end at the plot's right edge.
    const auto xOf = [&] (int i) { return (float) i * pw * 0.0078125f + px; };
    // The inverse of drawAt()'s mapping: +1 is the top edge, 0 the centre line and -1 the bottom
    // edge.
    const auto yOf = [&] (float v) { return cy - ph * v * 0.5f; };
    const auto& table = processor.drawTable;

    g.setColour (Palette::inkBlack);
    g.fillRect (getLocalBounds().toFloat());

    for (int j = 1; j <= 15; ++j)
    {
        const float x = px + (float) j * pw / 16.0f;
        g.setColour (Palette::paper.withAlpha (j % 4 == 0 ? 0.16f : 0.05f));
        g.drawLine (x, py, x, py + ph, 1.0f);
    }

    g.setColour (Palette::gold.withAlpha (0.5f));
    g.drawLine (px, cy, px + pw, cy, 1.0f);

    g.setColour (Palette::paper.withAlpha (0.06f));
    g.drawLine (px, py + 0.25f * ph, px + pw, py + 0.25f * ph, 1.0f);
    g.drawLine (px, py + 0.75f * ph, px + pw, py + 0.75f * ph, 1.0f);

    g.setFont (monoFont (8.5f));
    g.setColour (Palette::softText);
    const auto label = [&] (const char* text, float top)
    {
        g.drawText (text, juce::Rectangle<float> (0.0f, top, 32.0f, 12.0f), juce::Justification::centredRight, true);
    };
    // The outer labels are moved inwards to stay within the plot's height; the others start 6 px
    // higher, half their height, to centre on their lines.
    label ("+180", py + 2.0f);
    label ("R", py + 0.25f * ph - 6.0f);
    label ("FRONT", cy - 6.0f);
    label ("L", py + 0.75f * ph - 6.0f);
    label ("-180", py + ph - 14.0f);

    juce::Path curve;
    curve.startNewSubPath (xOf (0), yOf (table[0].load()));

    // Runs one past the last entry, where the modulo wraps to entry 0, so the curve ends at the
    // value the next cycle starts with. In step mode the extra point holds the previous value up
    // to x, which makes the jump vertical.
    for (int i = 1; i <= drawTableSize; ++i)
    {
        const float x = xOf (i);
        if (step)
            curve.lineTo (x, yOf (table[(size_t) (i - 1)].load()));
        curve.lineTo (x, yOf (table[(size_t) (i % drawTableSize)].load()));
    }

    // Closing a copy along the centre line shades the area between curve and centre, and leaves
    // the stroked curve open.
    juce::Path fill (curve);
    fill.lineTo (px + pw, cy);
    fill.lineTo (px, cy);
    fill.closeSubPath();
    g.setColour (Palette::pink.withAlpha (0.1f * k));
    g.fillPath (fill);

    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded;
    g.setColour (Palette::pink.withAlpha (0.28f * k));
    g.strokePath (curve, juce::PathStrokeType (5.0f, joint, cap));
    g.setColour (Palette::pink.withAlpha (k));
    g.strokePath (curve, juce::PathStrokeType (2.2f, joint, cap));

    const float phase = processor.engine.displayPhase.load (std::memory_order_relaxed);
    const float playheadX = px + pw * phase;
    const auto playheadColour = Palette::paper.withAlpha (isDraw ? 0.85f : 0.35f);
    g.setColour (playheadColour);
    g.drawLine (playheadX, py, playheadX, py + ph, 1.0f);

    float borderAlpha;

    if (isDraw)
    {
        // Sampled with the same step setting as the curve, at the phase already loaded, so the dot
        // and the playhead share one x.
        const float y = yOf (sampleDrawTable (table.data(), (double) phase, step));
        g.setColour (playheadColour);
        g.fillEllipse (playheadX - 3.5f, y - 3.5f, 7.0f, 7.0f);
        borderAlpha = 0.34f;
    }
    else
    {
        g.setFont (italicFont (13.0f));
        g.setColour (Palette::softText.withAlpha (0.8f));
        g.drawText ("one cycle, left to right. draw here to switch SHAPE to DRAW",
                    juce::Rectangle<float> (px + 8.0f, py + 8.0f, juce::jmax (pw - 16.0f, 0.0f), juce::jmax (ph - 16.0f, 0.0f)),
                    juce::Justification::topRight, true);
        borderAlpha = 0.2f;
    }

    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (Palette::paper.withAlpha (borderAlpha));
    // The half-pixel inset centres the 1 px stroke on the outermost pixels instead of letting the
    // bounds clip half of it.
    g.strokePath (roughRect ({ 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, 77, 1.0f, 14.0f),
                  juce::PathStrokeType (1.0f));
}
