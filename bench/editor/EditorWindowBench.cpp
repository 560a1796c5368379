// The whole window's paint, and what one 30 Hz refresh costs: the tick itself and the repaint of
// the areas it invalidates (radar, lane and status block), both with the software renderer at
// the window's 860 x 600. A tick has 33 ms; the message thread must keep most of it.
#include "GyrelleEditor.h"
#include "GyrelleProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A window showing motion: a DRAW preset, a stereo input with its width arc, a full trail and
// a host that plays, so every branch of the paint that costs something is taken.
struct LiveWindow
{
    LiveWindow()
    {
        processor.applyPreset (17); // BOUNCE: DRAW with a curve, width 20
        processor.hostBpm.store (124.0);
        processor.hostPlaying.store (true);
        editor = std::make_unique<GyrelleEditor> (processor);
        editor->stopTimer(); // ticks are run by hand below

        for (int i = 0; i < 60; ++i)
            advance();
    }

    void advance()
    {
        angle = std::fmod (angle + 7.3f, 360.0f);
        phase = std::fmod (phase + 0.021f, 1.0f);
        processor.engine.displayAngle.store (angle, std::memory_order_relaxed);
        processor.engine.displayPhase.store (phase, std::memory_order_relaxed);
        static_cast<juce::Timer&> (*editor).timerCallback();
    }

    juce::RectangleList<int> tickRegion() const
    {
        juce::RectangleList<int> region;
        region.add (editor->radar.getBounds());
        region.add (editor->lane.getBounds());
        region.add (editor->statusArea);
        return region;
    }

    GyrelleProcessor processor;
    std::unique_ptr<GyrelleEditor> editor;
    float angle = 0.0f, phase = 0.0f;
};

juce::Image windowImage()
{
    return juce::Image (juce::Image::ARGB, 860, 600, true, juce::SoftwareImageType());
}

void windowFullPaint (benchmark::State& state)
{
    LiveWindow window;
    auto image = windowImage();

    for (auto _ : state)
    {
        juce::Graphics g (image);
        window.editor->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (windowFullPaint)->Unit (benchmark::kMillisecond);

void windowRefreshTick (benchmark::State& state)
{
    LiveWindow window;
    auto image = windowImage();
    const auto region = window.tickRegion();

    for (auto _ : state)
    {
        window.advance();
        juce::Graphics g (image);
        g.reduceClipRegion (region);
        window.editor->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (windowRefreshTick)->Unit (benchmark::kMillisecond);

// The parts of a tick on their own, to see where its time goes.
void windowTickRegionPart (benchmark::State& state, int part)
{
    LiveWindow window;
    auto image = windowImage();
    const juce::Rectangle<int> areas[] = { window.editor->radar.getBounds(), window.editor->lane.getBounds(),
                                           window.editor->statusArea };

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (areas[part]);
        window.editor->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE (windowTickRegionPart, radar, 0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (windowTickRegionPart, lane, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (windowTickRegionPart, statusBlock, 2)->Unit (benchmark::kMillisecond);

void windowOpen (benchmark::State& state)
{
    GyrelleProcessor processor;

    for (auto _ : state)
    {
        auto editor = std::make_unique<GyrelleEditor> (processor);
        benchmark::DoNotOptimize (editor.get());
    }
}
BENCHMARK (windowOpen)->Unit (benchmark::kMillisecond);
} // namespace
