// The standalone program's first start on a machine with no sound card and no JACK server: it
// must cope without any device, stay up, and quit cleanly when asked from its terminal.
#include "StandaloneProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST (StandaloneFirstStart, WithNoAudioDeviceItStaysUpThenQuitsCleanlyOnCtrlCAndKeepsItsSettings)
{
    StandaloneProgram standalone; // a fresh home: no settings yet
    ASSERT_EQ (standalone.start(), juce::String());

    // Up for a few seconds more, doing nothing but idling and painting.
    std::this_thread::sleep_for (std::chrono::seconds (3));
    ASSERT_TRUE (standalone.isRunning()) << "the program exited while idle; its output:\n" << standalone.output();

    // SIGINT: the framework's standalone shell turns it into an orderly quit.
    standalone.pressCtrlC();
    const auto status = standalone.waitForExit();
    ASSERT_TRUE (status.has_value()) << "the program did not quit";
    EXPECT_EQ (*status, 0) << standalone.output();

    EXPECT_EQ (standalone.settings.keptParameter ("angle"), 0.0f) << "no state was kept in ~/.config/Gyrelle.settings";
    EXPECT_FALSE (standalone.output().contains ("Leaked objects")) << standalone.output();
}
