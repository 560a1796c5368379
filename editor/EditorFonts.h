#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's faces, compiled into the program. Each typeface is parsed once, on first use,
// and shared by every font handed out afterwards, so these are cheap enough to call in paint().
juce::Font displayFont (float height);  // Anton Regular: title and angle readout
juce::Font monoFont (float height);     // Space Mono Regular: labels, values, controls
juce::Font monoBoldFont (float height); // Space Mono Bold: buttons, menus, panel titles
juce::Font italicFont (float height);   // Barlow Condensed Italic: subtitles and hints
