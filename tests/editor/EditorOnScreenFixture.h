#pragma once

// The window as a host shows it, on an X server of the case's own, for the cases that need a real
// display.
#include "GyrelleEditor.h"
#include "ThreadSafeXlib.h"

#include <gtest/gtest.h>

#include <memory>

namespace windowtest
{
// Before the framework opens the display, as a JUCE application's start-up does; one for the
// whole program.
inline const ThreadSafeXlib xlib;

struct EditorOnScreen : ::testing::Test
{
    EditorOnScreen()
    {
        editor->stopTimer(); // the ticks come only where a case puts them
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void tick() { static_cast<juce::Timer&> (*editor).timerCallback(); }

    GyrelleProcessor processor;
    std::unique_ptr<GyrelleEditor> editor = std::make_unique<GyrelleEditor> (processor);
};
} // namespace windowtest
