#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A play head that reports whatever the test puts in `position`; an empty Optional plays a host
// that has a play head but no position for the block.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    static PositionInfo makePosition (double bpm, double ppq, int numerator, int denominator, bool playing)
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        info.setIsPlaying (playing);
        return info;
    }

    juce::Optional<PositionInfo> position;
};
