#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// A parameter range that snaps as the framework's own does, except that NaN counts as 0 before
// the snapping bounds it, as a text without a number does. Every conversion of a parameter passes
// through its range's snapping: the value a host hands over, the tree's raw value, the controls
// and the saved state. The framework's clamps let NaN through all of them, so a host that sends
// one would otherwise leave it in the project and keep an attached control re-notifying forever.
inline juce::NormalisableRange<float> nanSafeRange (float start, float end, float interval, float skew)
{
    juce::NormalisableRange<float> range (start, end, {}, {},
                                          [interval] (float rangeStart, float rangeEnd, float value)
                                          {
                                              return juce::NormalisableRange<float> (rangeStart, rangeEnd, interval)
                                                  .snapToLegalValue (std::isnan (value) ? 0.0f : value);
                                          });

    // The snapping function takes the interval's place in the snapping only; the step count and
    // the number of decimals a host shows still come from it, and the mapping from the skew.
    range.interval = interval;
    range.skew = skew;
    return range;
}
