// GoogleTest's main for the programs that need JUCE's message manager.
#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main (int argc, char** argv)
{
    // Cases registered with a display run against the private X server that CTest started;
    // its number is only known once it runs, so it is read here before JUCE opens anything.
    if (const char* displayFile = std::getenv ("GYRELLE_DISPLAY_FILE"))
    {
        std::ifstream in (displayFile);
        std::string display;
        if (in >> display)
            setenv ("DISPLAY", display.c_str(), 1);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
