// Audio through the loaded module: the play head, automation and bypass as a DAW drives them.
#include "HostedPlugin.h"
#include "RealtimeGuard.h"
#include "processor/TestPlayHead.h"

#include <limits>
#include <string>

namespace
{
using Set = juce::AudioChannelSet;

constexpr float minusThreeDb = 0.70710677f;

float tone (int i) { return 0.5f * std::sin ((float) i * 0.031f); }

void fillTone (juce::AudioBuffer<float>& buffer, int numInputChannels, int offset = 0)
{
    buffer.clear();
    for (int ch = 0; ch < numInputChannels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, tone (i + offset) * (ch == 0 ? 1.0f : 0.8f));
}

float energy (const juce::AudioBuffer<float>& buffer, int channel, int start = 0)
{
    float sum = 0.0f;
    for (int i = start; i < buffer.getNumSamples(); ++i)
        sum += buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return sum;
}

class AudioTest : public HostedPluginTest
{
protected:
    void SetUp() override
    {
        HostedPluginTest::SetUp();
        plugin.instance->setPlayHead (&playHead);
        playHead.position = TestPlayHead::makePosition (120.0, 0.0, 4, 4, true);
    }

    void useInput (const Set& input)
    {
        ASSERT_TRUE (plugin.setLayout (input, Set::stereo()));
        numInputs = input.size();
    }

    TestPlayHead playHead;
    int numInputs = 2;
};
} // namespace

TEST_F (AudioTest, ImpulseAimedRightComesOutLouderOnTheRight)
{
    struct Case { Set input; const char* width; const char* what; };
    const Case cases[] = {
        { Set::mono(), "180", "mono input spreads to both sides" },
        { Set::stereo(), "0", "stereo input with both channels at the same angle" },
    };

    for (const auto& c : cases)
    {
        useInput (c.input);
        plugin.set ("Angle", "90");
        plugin.set ("Depth", "100");
        plugin.set ("Width", c.width);
        plugin.prepare (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        for (int ch = 0; ch < numInputs; ++ch)
            buffer.setSample (ch, 0, 1.0f);

        plugin.process (buffer);

        ASSERT_TRUE (HostedPlugin::allFinite (buffer)) << c.what;
        EXPECT_GT (energy (buffer, 0), 0.0f) << c.what << ": the left side still hears it";
        EXPECT_GT (energy (buffer, 1), 4.0f * energy (buffer, 0)) << c.what;
    }
}

TEST_F (AudioTest, TempoAndSongPositionFromThePlayHeadSteerTheMotion)
{
    // SPIN in "1 BAR": the angle is the share of the bar times 360 degrees. Playing, the bar
    // comes from the song position; stopped, the cycle turns on at the reported tempo.
    struct Case { double bpm, ppq; bool playing; int blocks; bool rightLouder; const char* what; };
    const Case cases[] = {
        { 120.0, 1.0, true, 1, true,   "a quarter into the bar is to the right" },
        { 120.0, 3.0, true, 1, false,  "three quarters into the bar is to the left" },
        { 120.0, 9.0, true, 1, true,   "the third bar's second beat" },
        { 90.0, 0.0, false, 31, true,  "stopped at 90 BPM, two thirds of a second turn a quarter" },
        { 270.0, 0.0, false, 31, false, "stopped at 270 BPM, the same time turns three quarters" },
    };

    for (const auto& c : cases)
    {
        useInput (Set::mono());
        plugin.set ("Shape", "SPIN");
        plugin.set ("Sync", "On");
        plugin.set ("Division", "1 BAR");
        plugin.set ("Smooth", "0");
        plugin.set ("Depth", "100");
        plugin.set ("Rear Tone", "0");
        plugin.prepare (48000.0, 1024);

        // 31 blocks of 1024 samples at 48 kHz are 0.661 s; the last half block is measured.
        juce::AudioBuffer<float> buffer (2, 1024);
        for (int b = 0; b < c.blocks; ++b)
        {
            playHead.position = TestPlayHead::makePosition (c.bpm, c.ppq, 4, 4, c.playing);
            fillTone (buffer, 1, b * 1024);
            plugin.process (buffer);
        }

        ASSERT_TRUE (HostedPlugin::allFinite (buffer)) << c.what;
        const float left = energy (buffer, 0, 512), right = energy (buffer, 1, 512);
        if (c.rightLouder)
            EXPECT_GT (right, 4.0f * left) << c.what;
        else
            EXPECT_GT (left, 4.0f * right) << c.what;
    }
}

TEST_F (AudioTest, HostAutomationReachesTheAudio)
{
    useInput (Set::stereo());
    plugin.set ("Width", "0");
    plugin.prepare (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    fillTone (buffer, 2);
    plugin.process (buffer);
    const float centreLeft = energy (buffer, 0), centreRight = energy (buffer, 1);
    EXPECT_NEAR (centreLeft / centreRight, 1.0f, 0.05f) << "both channels in front at the start";

    plugin.set ("Angle", "270");
    for (int b = 0; b < 4; ++b)
    {
        fillTone (buffer, 2, 512 * (b + 1));
        plugin.process (buffer);
    }
    EXPECT_GT (energy (buffer, 0), 4.0f * energy (buffer, 1)) << "the angle moved left";

    const float before = energy (buffer, 0);
    plugin.set ("Output", "-24");
    for (int b = 0; b < 4; ++b)
    {
        fillTone (buffer, 2, 512 * (b + 5));
        plugin.process (buffer);
    }
    EXPECT_NEAR (energy (buffer, 0) / before / (0.0630957f * 0.0630957f), 1.0f, 0.15f) << "the output fell by 24 dB";

    plugin.set ("Mix", "0");
    plugin.set ("Output", "0");
    for (int b = 0; b < 4; ++b)
    {
        fillTone (buffer, 2, 512 * (b + 9));
        plugin.process (buffer);
    }
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (buffer.getSample (1, i), tone (i + 512 * 12) * 0.8f, 1.0e-5f) << "fully dry, sample " << i;
}

TEST_F (AudioTest, BypassThroughTheWrapper)
{
    juce::AudioBuffer<float> buffer (2, 512);

    // Mono in: the bypass still fills both outputs, 3 dB down.
    useInput (Set::mono());
    plugin.set ("Angle", "90");
    plugin.prepare (48000.0, 512);
    plugin.instance->getBypassParameter()->setValueNotifyingHost (1.0f);
    fillTone (buffer, 1);
    plugin.process (buffer);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_FLOAT_EQ (buffer.getSample (0, i), tone (i) * minusThreeDb) << i;
        ASSERT_FLOAT_EQ (buffer.getSample (1, i), tone (i) * minusThreeDb) << i;
    }

    // Stereo in: bypassed, the input passes untouched; released, the effect is back.
    useInput (Set::stereo());
    plugin.set ("Width", "0");
    plugin.prepare (48000.0, 512);
    plugin.instance->getBypassParameter()->setValueNotifyingHost (1.0f);
    fillTone (buffer, 2);
    plugin.process (buffer);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), tone (i)) << i;
        ASSERT_EQ (buffer.getSample (1, i), tone (i) * 0.8f) << i;
    }

    plugin.instance->getBypassParameter()->setValueNotifyingHost (0.0f);
    fillTone (buffer, 2);
    plugin.process (buffer);
    EXPECT_GT (energy (buffer, 1), 4.0f * energy (buffer, 0)) << "un-bypassed, the sound is at 90 again";

    // A host that calls the bypassed block directly goes through the same wrapper switch.
    fillTone (buffer, 2);
    juce::MidiBuffer midi;
    plugin.instance->processBlockBypassed (buffer, midi);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (1, i), tone (i) * 0.8f) << i;
}

TEST_F (AudioTest, EveryRateAndBlockSizeStaysFiniteWithoutAllocating)
{
    useInput (Set::stereo());
    plugin.set ("Shape", "PING-PONG");
    plugin.set ("Sync", "Off");
    plugin.set ("Rate", "20");
    plugin.set ("Mono Safe", "Off");
    plugin.set ("Depth", "100");
    plugin.set ("Smooth", "0");

    auto* angle = plugin.parameter ("Angle");
    ASSERT_NE (angle, nullptr);

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const int block : { 1, 64, 512, 4096 })
        {
            const auto what = std::to_string ((int) rate) + " Hz, " + std::to_string (block) + " samples";
            plugin.prepare (rate, block);

            // The host's buffer, sized before the audio thread runs.
            juce::AudioBuffer<float> buffer (2, block);

            // Locks are not counted here: the wrapper takes the processor's callback lock around
            // every block by design. The processor's own lock-freedom is the realtime test's.
            int64_t allocations = 0;
            const int numBlocks = juce::jmax (4, 8192 / block);
            for (int b = 0; b < numBlocks; ++b)
            {
                fillTone (buffer, 2, b * block);
                angle->setValueNotifyingHost ((float) (b % 8) / 8.0f);

                RealtimeGuard guard;
                plugin.process (buffer);
                if (b > 0)  // the first block after activation may set up the wrapper's own state
                    allocations += guard.allocations();
            }
            ASSERT_TRUE (HostedPlugin::allFinite (buffer)) << what;
            EXPECT_EQ (allocations, 0) << what;
            EXPECT_GT (buffer.getMagnitude (0, block) + buffer.getMagnitude (1, block), 0.0f) << what << ": audio flows";

            // No block larger than the prepared one goes through the module: the format forbids
            // it, and JUCE 7's wrapper copies it into a scratch buffer of the prepared size. The
            // processor itself takes such blocks (ProcessorBlockTest).
        }
    }
}

TEST_F (AudioTest, FirstAutomationOfEachParameterAllocatesNothingInThePlugin)
{
    useInput (Set::stereo());
    plugin.prepare (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    fillTone (buffer, 2);
    plugin.process (buffer); // the first block after activation may set up the wrapper's own state

    // The host's first move of each parameter arrives with the block that follows it.
    const auto& params = plugin.instance->getParameters();
    for (int i = 0; i < 16; ++i)
    {
        auto* p = params[i];
        p->setValueNotifyingHost (p->getValue() < 0.5f ? 0.75f : 0.25f);
        fillTone (buffer, 2);

        RealtimeGuard guard;
        plugin.process (buffer);
        EXPECT_EQ (guard.allocations(), 0) << p->getName (100).toStdString();
    }
}

TEST_F (AudioTest, NonsenseFromTheHostComesOutFinite)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr double dnan = std::numeric_limits<double>::quiet_NaN();

    useInput (Set::stereo());
    plugin.set ("Shape", "RANDOM");
    plugin.set ("Mono Safe", "Off");
    plugin.prepare (48000.0, 512);

    struct Case { bool playHead; double bpm, ppq; int numerator, denominator; const char* what; };
    const Case cases[] = {
        { false, 0, 0, 0, 0,          "no play head" },
        { true, dnan, dnan, 4, 4,     "tempo and position not numbers" },
        { true, 120.0, 4.0, 5, 0,     "time signature over 0" },
        { true, -1.0e9, -1.0e12, 1, 1, "absurd tempo and position" },
    };

    juce::AudioBuffer<float> buffer (2, 512);
    for (const auto& c : cases)
    {
        plugin.instance->setPlayHead (c.playHead ? &playHead : nullptr);
        playHead.position = TestPlayHead::makePosition (c.bpm, c.ppq, c.numerator, c.denominator, true);

        fillTone (buffer, 2);
        buffer.setSample (0, 5, nan);
        buffer.setSample (1, 6, inf);
        buffer.setSample (0, 300, -inf);

        int64_t allocations = 0;
        {
            RealtimeGuard guard;
            plugin.process (buffer);
            allocations = guard.allocations();
        }
        EXPECT_TRUE (HostedPlugin::allFinite (buffer)) << c.what;
        EXPECT_EQ (allocations, 0) << c.what;
    }
}
