#pragma once

#include "NanSafeRange.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The framework's on/off parameter, which keeps whatever number a host hands over (NaN, -5, 1e30)
// and reports it back as its value. This one reports only 0 or 1, and its range reads NaN as off.
class SwitchParameter : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    float getValue() const override { return get() ? 1.0f : 0.0f; }

    const juce::NormalisableRange<float> range = nanSafeRange (0.0f, 1.0f, 1.0f, 1.0f);
};
