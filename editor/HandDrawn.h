#pragma once

#include <juce_graphics/juce_graphics.h>

// Seeded wobble for the hand-drawn look. Everything here is a pure function of its arguments,
// so a shape wobbles the same way on every repaint.

// Smoothed value noise on the integer lattice of t, in -1..+1.
float hashedNoise (int seed, float t);

// An open path from start to end, pushed sideways by the noise.
juce::Path roughLine (juce::Point<float> start, juce::Point<float> end, int seed, float amplitude, float segment);

// A closed path around area; the corners stay exactly on the rectangle.
juce::Path roughRect (juce::Rectangle<float> area, int seed, float amplitude, float segment);

// A closed circle of points + 1 steps whose radius wobbles with the noise.
juce::Path roughCircle (float cx, float cy, float radius, int seed, float amplitude, int points);

// A copy of source with every point displaced by two sine fields; the elements are kept as they are.
juce::Path wobblePath (const juce::Path& source, int phase, float xAmount, float yAmount);
