#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plug-in window of the kind a DAW opens: the editor as the content of a desktop window.
struct PluginWindow
{
    explicit PluginWindow (juce::AudioProcessorEditor& editor)
    {
        window.setContentNonOwned (&editor, true);
        window.setVisible (true); // the hosted view is attached when its window is shown
    }

    ~PluginWindow() { window.clearContentComponent(); }

    juce::DocumentWindow window { "Hosted plug-in window", juce::Colours::black, 0 };
};
