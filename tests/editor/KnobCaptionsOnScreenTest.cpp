// The RATE and RANGE captions as the X server shows them: dim while the knob is disabled, bright
// while it is enabled, from the refresh that changes it, with nothing else repainting that strip.
#include "EditorOnScreenFixture.h"
#include "EditorWindowTestTools.h"
#include "Palette.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

using windowtest::deliverQueuedMessages;

namespace
{
struct KnobCaptionsOnScreen : windowtest::EditorOnScreen
{
    KnobCaptionsOnScreen() { settle(); }

    // Runs the message loop long enough for the window's repaints to reach the server.
    static void settle()
    {
        const auto end = juce::Time::getMillisecondCounter() + 400;
        while (juce::Time::getMillisecondCounter() < end)
        {
            deliverQueuedMessages();
            juce::Thread::sleep (5);
        }
    }

    // A knob's caption strip as it is on screen.
    std::vector<std::uint32_t> captionOnScreen (const Knob& knob) const
    {
        return readWindowPixels (editor->getPeer()->getNativeHandle(), knob.getX(), knob.getY(), knob.getWidth(), 13);
    }

    // How far the strip's brightest pixel lies above the dim caption colour, in summed channel
    // levels. The caption's thin strokes stay below their full colour, and a dim caption blends
    // only toward the darker panel behind it, so a disabled knob's caption never rises above it.
    static int peakAboveDimText (const std::vector<std::uint32_t>& strip)
    {
        int peak = 0;
        for (auto p : strip)
            peak = std::max (peak, (int) ((p >> 16) & 0xff) + (int) ((p >> 8) & 0xff) + (int) (p & 0xff));
        return peak - (Palette::dimText.getRed() + Palette::dimText.getGreen() + Palette::dimText.getBlue());
    }
};
} // namespace

TEST_F (KnobCaptionsOnScreen, CaptionsOnScreenShowEachKnobsStateFromTheRefreshThatChangesIt)
{
    ASSERT_NE (editor->getPeer(), nullptr);
    ASSERT_FALSE (captionOnScreen (editor->rateKnob).empty()) << "the window could not be read from the X server";

    struct Step
    {
        const char* what;
        std::function<void()> action;
        bool rateEnabled, rangeEnabled;
    };

    // A new instance runs synced, with shape OFF: both knobs are out of play.
    const Step steps[] = {
        { "the first refresh of a window painted before it", [] {}, false, false },
        { "SYNC clicked off", [this] { editor->syncButton.triggerClick(); }, true, false },
        { "OFF to SWING in the shape box", [this] { editor->shapeBox.setSelectedId (3, juce::sendNotificationAsync); }, true, true },
        { "SYNC clicked on again", [this] { editor->syncButton.triggerClick(); }, false, true },
        { "the host switches the shape to SPIN", [this] { windowtest::setParameter (processor, ParamIds::shape, 1.0f); }, false, false },
        { "the host switches sync off and the shape to DRAW", [this]
          {
              windowtest::setParameter (processor, ParamIds::sync, 0.0f);
              windowtest::setParameter (processor, ParamIds::shape, 6.0f);
          },
          true, true },
    };

    for (const auto& step : steps)
    {
        step.action();
        deliverQueuedMessages();
        tick();
        settle();
        ASSERT_EQ (editor->rateKnob.isEnabled(), step.rateEnabled) << step.what;
        ASSERT_EQ (editor->rangeKnob.isEnabled(), step.rangeEnabled) << step.what;

        const auto rate = captionOnScreen (editor->rateKnob), range = captionOnScreen (editor->rangeKnob);

        editor->repaint();
        settle();
        const auto fullRate = captionOnScreen (editor->rateKnob), fullRange = captionOnScreen (editor->rangeKnob);

        const auto differing = [] (const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
        {
            int n = 0;
            for (size_t i = 0; i < a.size() && i < b.size(); ++i)
                n += a[i] != b[i] ? 1 : 0;
            return n + (int) (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
        };
        EXPECT_EQ (differing (rate, fullRate), 0) << step.what << ": RATE's caption on screen is not what a full repaint draws";
        EXPECT_EQ (differing (range, fullRange), 0) << step.what << ": RANGE's caption on screen is not what a full repaint draws";

        // And a full repaint draws each caption in the colour of its knob's state.
        for (const auto& [strip, enabled, caption] : { std::tuple (fullRate, step.rateEnabled, "RATE"),
                                                       std::tuple (fullRange, step.rangeEnabled, "RANGE") })
        {
            if (enabled)
                EXPECT_GT (peakAboveDimText (strip), 40) << step.what << ": " << caption << " is not bright";
            else
                EXPECT_LE (peakAboveDimText (strip), 0) << step.what << ": " << caption << " is not dim";
        }
    }
}
