// The paint routines that run on every refresh (30 a second), each into an image with the
// software renderer, and the halo that is built once when the window opens.
#include "GyrelleProcessor.h"
#include "Knob.h"
#include "Ornaments.h"
#include "Palette.h"
#include "ParamIds.h"
#include "QuillLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
juce::Image canvas (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

void knobPaint (benchmark::State& state)
{
    // Declared before the components so that it outlives them; the host only points at it.
    QuillLookAndFeel lookAndFeel;
    GyrelleProcessor processor;
    juce::Component host;
    host.setLookAndFeel (&lookAndFeel);
    Knob knob (processor.apvts, ParamIds::depth, "DEPTH");
    host.addAndMakeVisible (knob);
    host.setBounds (0, 0, 159, 96);
    knob.setBounds (0, 0, 159, 96);
    knob.knobSlider.setValue (62.0, juce::sendNotificationSync);
    auto image = canvas (159, 96);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Covers the previous iteration's pixels, so translucent edges do not build up; the fill's
        // own cost counts towards the result.
        g.fillAll (Palette::panelFill);
        host.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }

    host.removeChildComponent (&knob);
    // A look-and-feel must have no users left when it is destroyed, so the host lets go of it
    // first.
    host.setLookAndFeel (nullptr);
}
BENCHMARK (knobPaint)->Unit (benchmark::kMicrosecond);

void panelBackground (benchmark::State& state)
{
    auto image = canvas (860, 620);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        // The panel spans x 360 to 840 and y 88 to 248, inside the canvas, so clipping takes none
        // of its area away.
        drawPanelBackground (g, { 360.0f, 88.0f, 480.0f, 160.0f }, 11);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (panelBackground)->Unit (benchmark::kMicrosecond);

void drip (benchmark::State& state)
{
    auto image = canvas (200, 120);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        // The same arguments as the second drip in the editor's paint.
        drawDrip (g, 131.0f, 58.0f, 38.0f, Palette::pink);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (drip)->Unit (benchmark::kMicrosecond);

void haloImage (benchmark::State& state)
{
    // Takes the arguments the editor's constructor uses; each iteration also pays for releasing
    // the image it made.
    for (auto _ : state)
        benchmark::DoNotOptimize (makeHaloImage (500, 9, 3));
}
BENCHMARK (haloImage)->Unit (benchmark::kMillisecond);
} // namespace
