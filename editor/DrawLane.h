#pragma once

#include "GyrelleProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Shows and edits the draw table: one motion cycle from left to right, with the playhead at the
// engine's phase. Pressing switches "shape" to DRAW; dragging writes the table point by point.
class DrawLane : public juce::Component
{
public:
    explicit DrawLane (GyrelleProcessor& processorToUse);
    ~DrawLane() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The curve's area: the local bounds less a 1 px margin and the label strip on the left.
    juce::Rectangle<float> plotArea() const;
    void drawAt (const juce::MouseEvent& e);

private:
    GyrelleProcessor& processor;
    int lastIndex = -1;
    float lastValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawLane)
};
