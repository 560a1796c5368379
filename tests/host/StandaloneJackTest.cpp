// The standalone program on a JACK server, as a user runs it with JACK chosen in Audio/MIDI
// Settings: its ports appear in the server, and what is played into them comes out through the
// effect. The server is the test's own, with the dummy driver (no sound card) and a name no one
// else uses, so that parallel runs and a user's own JACK session never meet.
#include "JackTestClient.h"
#include "StandaloneProgram.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace
{
// JACK's servers share one registry of shared memory: with two starting or stopping at once, a
// client of either now and then fails to connect. The cases that start a server take turns, in
// parallel test runs of other build trees too.
struct JackServer
{
    juce::InterProcessLock turn { "gyrelle-jack-tests" };
    const bool haveTurn = turn.enter (120000);

    const std::string name = "gyrelle-test-" + std::to_string (getpid());
    const juce::File log = juce::File::createTempFile (".log");

    ChildProgram jackd { { "jackd", "--no-realtime", "--name", name, "-d", "dummy", "-r", "48000", "-p", "256" },
                         { { "JACK_NO_AUDIO_RESERVATION", "1" } },
                         log.getFullPathName().toStdString() };

    ~JackServer() { log.deleteFile(); }
};

const std::vector<std::string> programPorts { "Gyrelle:in_1", "Gyrelle:in_2", "Gyrelle:out_1", "Gyrelle:out_2" };

bool waitForProgramPorts (const JackTestClient& client)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    while (client.portsOf ("Gyrelle") != programPorts)
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    return true;
}

// A server of the case's own, and a client of the test's on it that plays, listens and looks.
class StandaloneOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.haveTurn) << "another case kept its JACK server for two minutes";
        ASSERT_TRUE (client.isOpen()) << "the JACK server did not start:\n" << server.jackd.output();
    }

    // Ctrl+C in the program's terminal ends it as a user would, cleanly.
    static void quitWithCtrlC (StandaloneProgram& standalone)
    {
        standalone.pressCtrlC();
        EXPECT_EQ (standalone.waitForExit(), std::optional<int> (0)) << standalone.output();
    }

    JackServer server;
    JackTestClient client { server.name };
};
} // namespace

TEST_F (StandaloneOnJack, PlaysThroughTheEffectIntoTheServer)
{

    // Aimed at 90 degrees, the right output is the louder; Width 0 keeps the two identical
    // input channels together, where the default would spread them to both sides.
    StandaloneProgram standalone;
    standalone.settings.setState ({ { "angle", 90.0f }, { "width", 0.0f } });
    standalone.settings.setAudio ("JACK", "system", false);
    ASSERT_EQ (standalone.start ({ { "JACK_DEFAULT_SERVER", server.name } }), juce::String());
    ASSERT_TRUE (waitForProgramPorts (client)) << "the program's ports never appeared in the server:\n" << standalone.output();

    ASSERT_TRUE (client.connectTo ("Gyrelle"));
    const auto levels = client.measure (std::chrono::milliseconds (500));
    ASSERT_TRUE (levels.has_value()) << "the JACK server stopped playing";

    EXPECT_GT (levels->right, 0.05) << "no sound came out of the program";
    EXPECT_GT (levels->right, 4.0 * levels->left) << "left " << levels->left << ", right " << levels->right;

    quitWithCtrlC (standalone);
}

TEST_F (StandaloneOnJack, ChoosingJackInAudioMidiSettingsPutsThePortsInTheServerAndKeepsTheChoice)
{

    // Left on ALSA, whose card is gone, the program stays there; only the user's choice takes it
    // to JACK.
    StandaloneProgram standalone;
    standalone.settings.setAudio ("ALSA", {}, true);
    ASSERT_EQ (standalone.start ({ { "JACK_DEFAULT_SERVER", server.name } }), juce::String());
    EXPECT_TRUE (client.portsOf ("Gyrelle").empty());

    ASSERT_TRUE (standalone.chooseFromOptionsMenu (StandaloneProgram::OptionsItem::audioMidiSettings));
    ASSERT_TRUE (standalone.chooseLastAudioSystem());
    EXPECT_TRUE (waitForProgramPorts (client)) << "the program's ports never appeared in the server:\n" << standalone.output();

    quitWithCtrlC (standalone);
    EXPECT_EQ (standalone.settings.keptAudioSystem(), juce::String ("JACK")) << "the next start would not be on JACK";
}
