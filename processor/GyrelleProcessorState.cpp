#include "GyrelleProcessor.h"

// Placeholder until the saved state lands.
void GyrelleProcessor::getStateInformation (juce::MemoryBlock&) {}
void GyrelleProcessor::setStateInformation (const void*, int) {}
