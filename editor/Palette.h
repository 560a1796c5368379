#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's twelve colours, all opaque. Translucent variants are made where they are drawn
// (withAlpha / withMultipliedAlpha) so that every shade traces back to one of these.
namespace Palette
{
inline const juce::Colour backdrop { 0xff180d17 };
inline const juce::Colour inkBlack { 0xff0f070e };
inline const juce::Colour panelFill { 0xff241a23 };
inline const juce::Colour raised { 0xff2d2030 };
inline const juce::Colour edge { 0xff31242f };
inline const juce::Colour dimText { 0xff6e5f6b };
inline const juce::Colour softText { 0xffb0a3ad };
inline const juce::Colour paper { 0xfff7f3eb };
inline const juce::Colour gold { 0xffe9b94d };
inline const juce::Colour deepGold { 0xffba8323 };
inline const juce::Colour pink { 0xffef45a0 };
inline const juce::Colour violet { 0xff6f2eac };
} // namespace Palette
