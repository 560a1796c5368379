#pragma once

#include "GyrelleProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

// Top view of the listener: the aimed angle, the live position with its trail and, for a
// stereo input, the spread of the two channels. Pressing and dragging aims "angle".
class Radar : public juce::Component
{
public:
    explicit Radar (GyrelleProcessor& processorToUse);
    ~Radar() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Appends the engine's live angle and repaints; called once per refresh tick.
    void pushTrail();

    juce::Point<float> pointOnRing (float degrees, float distance) const;
    void aimAt (const juce::MouseEvent& e);

    const std::deque<float>& getTrail() const noexcept { return trail; }
    bool isDragging() const noexcept { return dragging; }

    static constexpr size_t maxTrailLength = 48;

private:
    GyrelleProcessor& processor;
    std::deque<float> trail;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Radar)
};
