#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's ornaments. The drawing functions set their own colours and leave the last one
// set on g; they change nothing else about it.

// A size x size ARGB image of blurred, coloured rough rings. Costly: build it once and keep it.
juce::Image makeHaloImage (int size, int rings, int seed);

// One paint drip, size px long, hanging down from (x, y).
void drawDrip (juce::Graphics& g, float x, float y, float size, juce::Colour colour);

// A panel's pink offset shadow, its fill of exactly area, and its rough outline.
void drawPanelBackground (juce::Graphics& g, juce::Rectangle<float> area, int seed);

// A spiral of 3.2 turns inside radius, with 14 triangular rays just outside it.
void drawSpiralBadge (juce::Graphics& g, float cx, float cy, float radius, juce::Colour colour);
