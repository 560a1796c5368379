/*
 * Binds a rotary slider to a parameter looked up by ID, takes the unit and reset value from that
 * parameter, and stacks the caption above the slider.
 */
#include "Knob.h"

#include "EditorFonts.h"
#include "Palette.h"

Knob::Knob (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID, const juce::String& caption)
    : captionText (caption)
{
    knobSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knobSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 16);
    addAndMakeVisible (knobSlider);

    sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, paramID, knobSlider);

    auto* parameter = apvts.getParameter (paramID);

    // With an unknown ID the slider stays visible but gets no unit or reset value.
    if (parameter == nullptr)
        return;

    // Percent and degree signs sit right against the number; other units get a space.
    const auto label = parameter->getLabel();

    if (label.isNotEmpty())
    {
        // The degree sign is two UTF-8 bytes, which a plain char literal would not decode.
        const bool attached = label == "%" || label == juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
        knobSlider.setTextValueSuffix (attached ? label : " " + label);
    }

    // getDefaultValue() is normalised to 0..1, while the slider works in real units: on a linear
    // 0..200 range, 0.5 becomes 100.
    knobSlider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);
}

Knob::~Knob() = default;

void Knob::paint (juce::Graphics& g)
{
    g.setColour (isEnabled() ? Palette::softText : Palette::dimText);
    g.setFont (monoFont (9.0f).withExtraKerningFactor (0.18f));
    g.drawText (captionText, 0, 0, getWidth(), juce::jmin (13, getHeight()), juce::Justification::centred, true);
}

// The caption's colour follows the enabled state, and the slider repaints only its own area.
void Knob::enablementChanged()
{
    // Must cover the strip that paint() draws the caption in.
    repaint (0, 0, getWidth(), juce::jmin (13, getHeight()));
}

void Knob::resized()
{
    // At height 10, t is 10 and the slider gets height 0, never a negative one.
    const int t = juce::jmin (14, getHeight());
    knobSlider.setBounds (0, t, getWidth(), getHeight() - t);
}
