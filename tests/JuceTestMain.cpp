// GoogleTest's main for the programs that need JUCE's message manager.
#include "XvfbServer.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

int main (int argc, char** argv)
{
    // Cases registered with a display show their windows on an X server of their own, started
    // before JUCE opens anything. It is left to end with the program: a plug-in's framework may
    // still hold its connection while the program's last objects go.
    if (std::getenv ("GYRELLE_OWN_DISPLAY") != nullptr)
    {
        static auto* ownDisplay = new XvfbServer();

        if (! ownDisplay->isRunning())
        {
            std::cerr << "could not start an X server (Xvfb) for the windows\n";
            return 1;
        }

        setenv ("DISPLAY", ownDisplay->name().c_str(), 1);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
