#pragma once

#include <juce_core/juce_core.h>

// The sixteen parameter IDs. Every source file that includes this holds its own copy; the
// parameter tree finds a parameter by the text, so the copies are interchangeable.
namespace ParamIds
{
static const juce::String angle { "angle" };
static const juce::String shape { "shape" };
static const juce::String sync { "sync" };
static const juce::String division { "division" };
static const juce::String rate { "rate" };
static const juce::String range { "range" };
static const juce::String ccw { "ccw" };
static const juce::String phase { "phase" };
static const juce::String smooth { "smooth" };
static const juce::String drawStep { "drawStep" };
static const juce::String width { "width" };
static const juce::String depth { "depth" };
static const juce::String rearTone { "rearTone" };
static const juce::String mix { "mix" };
static const juce::String output { "output" };
static const juce::String monoSafe { "monoSafe" };
} // namespace ParamIds
