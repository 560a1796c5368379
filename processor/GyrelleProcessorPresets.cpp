#include "GyrelleProcessor.h"

// Placeholder until the preset, curve and default operations land.
void GyrelleProcessor::parameterChanged (const juce::String&, float) {}
void GyrelleProcessor::applyPreset (int) {}
void GyrelleProcessor::applyCurve (int) {}
void GyrelleProcessor::markDrawTableEdited() {}
void GyrelleProcessor::resetToDefaults() {}
void GyrelleProcessor::setParameterWithGesture (const juce::String&, float) {}
