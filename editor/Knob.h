#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A captioned rotary control bound to one float parameter. The knob draws only its caption;
// the slider's look comes from the look-and-feel it inherits from the editor.
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID, const juce::String& caption);
    ~Knob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void enablementChanged() override;

    juce::Slider knobSlider;
    juce::String captionText;
    // Declared last so that it is destroyed first: the binding goes before the slider it binds.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
