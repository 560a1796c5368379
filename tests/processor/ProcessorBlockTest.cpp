// The processor as a host drives it: buses, processed and bypassed blocks, and whatever buffer
// a host may hand over.
#include "GyrelleProcessor.h"
#include "ParamIds.h"
#include "processor/TestPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;
using Set = juce::AudioChannelSet;

// The square root of one half: a mono signal sent to both sides at this gain keeps its total
// power.
constexpr float minusThreeDb = 0.70710677f;
constexpr double sampleRate = 48000.0;

Layout makeLayout (const Set& in, const Set& out, bool withInput = true, bool withOutput = true)
{
    Layout layout;
    if (withInput)
        layout.inputBuses.add (in);
    if (withOutput)
        layout.outputBuses.add (out);
    return layout;
}

// The phase step and the offset make the channels differ, so a swap or a leak between them shows.
// Channel 0 peaks at 0.5 and channel 1 at 0.6, which leaves headroom below full scale.
float testSignal (int channel, int i)
{
    return 0.5f * std::sin ((float) i * 0.05f + 1.3f * (float) channel) + 0.1f * (float) channel;
}

juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, testSignal (ch, i));
    return buffer;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

float rms (const juce::AudioBuffer<float>& buffer, int channel, int start)
{
    return buffer.getRMSLevel (channel, start, buffer.getNumSamples() - start);
}

class ProcessorBlockTest : public ::testing::Test
{
protected:
    // Leaves the output stereo, so buffers still carry two channels: the input sits in channel 0
    // and both channels take the result.
    void useMonoInput()
    {
        ASSERT_TRUE (processor.setBusesLayout (makeLayout (Set::mono(), Set::stereo())));
        ASSERT_EQ (processor.getTotalNumInputChannels(), 1);
    }

    void set (const juce::String& id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }
    void bypass (juce::AudioBuffer<float>& buffer) { processor.processBlockBypassed (buffer, midi); }

    // For blocks whose output does not matter: the signal is thrown away and what counts is the
    // state left in the processor.
    void process (int numSamples, int numChannels = 2)
    {
        auto buffer = makeSignal (numChannels, numSamples);
        process (buffer);
    }

    void bypass (int numSamples)
    {
        auto buffer = makeSignal (2, numSamples);
        bypass (buffer);
    }

    GyrelleProcessor processor;
    juce::MidiBuffer midi;
};
} // namespace

TEST_F (ProcessorBlockTest, OnlyMonoOrStereoIntoStereoIsAccepted)
{
    // The rows that leave a bus out pass an empty set, which makeLayout ignores. Two discrete
    // channels have the stereo count but not the left and right roles, so the rule has to compare
    // the channel sets and not their sizes.
    struct Case { Layout layout; bool supported; const char* what; };
    const Case cases[] = {
        { makeLayout (Set::mono(), Set::stereo()),                 true,  "mono in, stereo out" },
        { makeLayout (Set::stereo(), Set::stereo()),               true,  "stereo in, stereo out" },
        { makeLayout (Set::disabled(), Set::stereo()),             false, "input disabled" },
        { makeLayout ({}, Set::stereo(), false),                   false, "no input bus" },
        { makeLayout (Set::quadraphonic(), Set::stereo()),         false, "four channels in" },
        { makeLayout (Set::createLCR(), Set::stereo()),            false, "three channels in" },
        { makeLayout (Set::stereo(), Set::mono()),                 false, "stereo in, mono out" },
        { makeLayout (Set::mono(), Set::mono()),                   false, "mono in, mono out" },
        { makeLayout (Set::stereo(), Set::create5point1()),        false, "surround out" },
        { makeLayout (Set::stereo(), Set::disabled()),             false, "output disabled" },
        { makeLayout (Set::stereo(), {}, true, false),             false, "no output bus" },
        { makeLayout (Set::discreteChannels (2), Set::stereo()),   false, "two discrete channels are not stereo" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.supported) << c.what;

    // The framework consults the same rule when a host asks for a layout.
    EXPECT_FALSE (processor.setBusesLayout (makeLayout (Set::stereo(), Set::mono())));
    EXPECT_TRUE (processor.setBusesLayout (makeLayout (Set::mono(), Set::stereo())));
}

TEST_F (ProcessorBlockTest, NewProcessorIsAFlatDefaultWithNoTempo)
{
    // -2 stands for the defaults, -1 for settings edited since they were loaded, and 0 upward for
    // a factory preset.
    EXPECT_EQ (processor.currentPreset.load(), -2);
    EXPECT_FALSE (processor.applyingPreset.load());
    EXPECT_EQ (processor.hostBpm.load(), 0.0);
    EXPECT_EQ (processor.hostBeatsPerBar.load(), 4.0);
    EXPECT_FALSE (processor.hostPlaying.load());

    for (const auto& point : processor.drawTable)
        EXPECT_EQ (point.load(), 0.0f);

    // The engine holds a pointer into the processor's own array, so edits to the drawing reach it
    // without a copy, and the array must not move or go away while the engine uses it.
    EXPECT_EQ (processor.engine.drawTable, processor.drawTable.data()) << "the DRAW shape reads this processor's table";
    EXPECT_EQ (processor.apvts.state.getType().toString(), "GYRELLE");
    EXPECT_EQ (processor.apvts.undoManager, nullptr);

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2) << "stereo in by default";
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST_F (ProcessorBlockTest, IdentityAsAHostReadsIt)
{
    EXPECT_EQ (processor.getName(), "Gyrelle");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.01);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default") << "a nameless program fails VST3 validation";

    processor.setCurrentProgram (0);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST_F (ProcessorBlockTest, EveryParameterIsListenedToFromTheStart)
{
    // A parameter the processor forgot to listen to would leave the preset menu showing a preset
    // that the host's automation has already changed.
    for (auto* parameter : processor.getParameters())
    {
        SCOPED_TRACE (parameter->getName (100));
        // Put back for each parameter, or the -1 from one would hide a missing listener on the
        // next.
        processor.currentPreset.store (-2);
        // Goes to the far end from the default, so the value really moves: a default of 0.8 goes
        // to 0, one of 0.5 goes to 1.
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
        EXPECT_EQ (processor.currentPreset.load(), -1);
    }
}

TEST_F (ProcessorBlockTest, DenormalsAreFlushedForProcessedBlocksOnly)
{
    {
        // Switches flushing on for this inner scope and restores the old mode at its end, so the
        // probe does not disturb the checks below. Without a CPU mode to report, they could not
        // tell the two cases apart.
        const juce::ScopedNoDenormals probe;
        if (! juce::FloatVectorOperations::areDenormalsDisabled())
            GTEST_SKIP() << "this CPU has no flush-to-zero mode for the framework to report";
    }

    // The play head is read inside the block, so it sees the mode that the block runs in.
    struct ProbingPlayHead : TestPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            flushing = juce::FloatVectorOperations::areDenormalsDisabled();
            return TestPlayHead::getPosition();
        }
        mutable bool flushing = false;
    } playHead;

    processor.setPlayHead (&playHead);
    processor.prepareToPlay (sampleRate, 64);
    // The test thread has to start with flushing off, or the later checks for the restored mode
    // would mean nothing.
    ASSERT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());

    process (64);
    EXPECT_TRUE (playHead.flushing) << "a processed block runs with denormals flushed";
    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled()) << "and hands the host its own mode back";

    process (0);
    EXPECT_TRUE (playHead.flushing) << "from the very start of the call, before any check";

    // The flag still holds true from the blocks before, so false here also shows that a bypassed
    // block reads the play head.
    bypass (64);
    EXPECT_FALSE (playHead.flushing) << "a bypassed block leaves the host's mode alone";
    // The play head is a local and dies before the processor does, so the pointer has to be taken
    // back.
    processor.setPlayHead (nullptr);
}

TEST_F (ProcessorBlockTest, SilentBlockAfterSoundCarriesTheTailAndIsNoLongerFlaggedSilent)
{
    // The far-ear delay and the rear shading ring on into a silent block. A buffer still flagged
    // silent after processing would let a host drop that tail.
    set (ParamIds::angle, 120.0f);
    set (ParamIds::depth, 100.0f);
    set (ParamIds::monoSafe, 0.0f);
    processor.prepareToPlay (sampleRate, 256);
    process (256);

    juce::AudioBuffer<float> silent (2, 256);
    // clear() zeroes the samples and sets the buffer's own silent flag; asking for write access
    // drops that flag again.
    silent.clear();
    ASSERT_TRUE (silent.hasBeenCleared());
    process (silent);

    EXPECT_FALSE (silent.hasBeenCleared());
    EXPECT_GT (silent.getMagnitude (0, 0, 256) + silent.getMagnitude (1, 0, 256), 0.0f) << "the tail of the block before";
}

TEST_F (ProcessorBlockTest, BypassedMonoInputReachesBothSidesThreeDecibelsDown)
{
    useMonoInput();
    processor.prepareToPlay (sampleRate, 256);

    auto buffer = makeSignal (2, 256);
    // Channel 1 is filled with nine times the test signal, loud junk that must be replaced and not
    // mixed in. The comparison below is exact: channel 0 times one constant on both sides.
    buffer.applyGain (1, 0, 256, 0.0f);
    buffer.addFrom (1, 0, makeSignal (2, 256), 1, 0, 256, 9.0f);  // whatever the host left in the output channel

    bypass (buffer);

    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), testSignal (0, i) * minusThreeDb) << i;
        EXPECT_EQ (buffer.getSample (1, i), testSignal (0, i) * minusThreeDb) << i;
    }
}

TEST_F (ProcessorBlockTest, BypassedStereoInputPassesUntouched)
{
    processor.prepareToPlay (sampleRate, 256);
    auto buffer = makeSignal (2, 256);
    bypass (buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), testSignal (ch, i)) << ch << " " << i;
}

TEST_F (ProcessorBlockTest, SilentBypassedMonoBlockStaysSilent)
{
    useMonoInput();
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    bypass (buffer);
    // The flag would drop on any write access, even one that writes zeros, so this holds only if
    // the block leaves the samples untouched.
    EXPECT_TRUE (buffer.hasBeenCleared()) << "a cleared buffer is left as the host gave it";
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}

TEST_F (ProcessorBlockTest, LeavingBypassRestartsTheMotionOnceFromAFreshEngine)
{
    // Free-running at 1 Hz: each 480-sample block moves the cycle on by exactly 1 %.
    set (ParamIds::shape, 1.0f);
    // 480 / 48000 is 0.01 s, at 1 Hz one hundredth of a cycle. Sync is off so that no host tempo
    // takes part.
    set (ParamIds::sync, 0.0f);
    set (ParamIds::rate, 1.0f);
    processor.prepareToPlay (sampleRate, 480);

    for (int i = 0; i < 3; ++i)
        process (480);
    ASSERT_NEAR (processor.engine.cyclePhase, 0.03, 1.0e-7);

    bypass (0);
    // Bypassing notes the request and leaves the engine as it was, so the phase stays at 0.03
    // until a processed block acts on it.
    EXPECT_NEAR (processor.engine.cyclePhase, 0.03, 1.0e-7) << "an empty bypassed block still asks for the reset";

    // An empty block and a one-channel block both return before the engine. Dropping the request
    // there would lose the reset, and the next real block would go on to 0.04.
    process (0);
    process (480, 1);
    EXPECT_NEAR (processor.engine.cyclePhase, 0.03, 1.0e-7) << "blocks the engine never sees keep the request";

    // Reset to 0 first and then advanced by one block, hence 0.01 and not 0.
    process (480);
    EXPECT_NEAR (processor.engine.cyclePhase, 0.01, 1.0e-7) << "the first real block starts the cycle afresh";

    process (480);
    EXPECT_NEAR (processor.engine.cyclePhase, 0.02, 1.0e-7) << "the reset happens once, not every block";

    for (int i = 0; i < 5; ++i)
        bypass (480);
    process (480);
    EXPECT_NEAR (processor.engine.cyclePhase, 0.01, 1.0e-7) << "many bypassed blocks, one reset";
}

TEST_F (ProcessorBlockTest, MonoInputIsRenderedFromTheFirstChannelOnly)
{
    useMonoInput();
    processor.prepareToPlay (sampleRate, 512);

    // Channel 1 holds junk from the host: a mono engine must not read it.
    auto buffer = makeSignal (2, 512);
    // Far above the test signal's own peak, so even a 1 % leak (0.09) would break the 1.0e-6
    // tolerance.
    for (int i = 0; i < 512; ++i)
        buffer.setSample (1, i, 9.0f);

    process (buffer);

    for (int i = 0; i < 512; ++i)
    {
        // At the default angle of 0 the mono source lands equally on both sides, at the same level
        // that bypass gives it, so switching bypass there does not change the loudness.
        EXPECT_NEAR (buffer.getSample (0, i), testSignal (0, i) * minusThreeDb, 1.0e-6f) << i;
        EXPECT_NEAR (buffer.getSample (1, i), testSignal (0, i) * minusThreeDb, 1.0e-6f) << i;
    }
}

TEST_F (ProcessorBlockTest, StereoInFrontAtDefaultsPassesThrough)
{
    processor.prepareToPlay (sampleRate, 512);
    auto buffer = makeSignal (2, 512);
    process (buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), testSignal (ch, i), 1.0e-5f) << ch << " " << i;
}

TEST_F (ProcessorBlockTest, SoundAimedRightIsLouderOnTheRight)
{
    useMonoInput();
    set (ParamIds::angle, 90.0f);
    set (ParamIds::depth, 100.0f);
    set (ParamIds::rearTone, 0.0f);
    processor.prepareToPlay (sampleRate, 2048);

    auto buffer = makeSignal (2, 2048);
    process (buffer);

    // Taken from a fresh signal because processing has overwritten buffer. Dividing by it turns
    // the two readings into gains: 0.2101 left and 0.8751 right, about 12.4 dB apart.
    const float inputRms = makeSignal (1, 2048).getRMSLevel (0, 0, 2048);
    EXPECT_NEAR (rms (buffer, 0, 0) / inputRms, 0.2101f, 2.0e-3f);
    EXPECT_NEAR (rms (buffer, 1, 0) / inputRms, 0.8751f, 2.0e-3f);

    set (ParamIds::angle, 270.0f);
    // The angle now moves while audio runs. The first 2048 samples, about 43 ms, are left for the
    // move and the second half is measured.
    buffer = makeSignal (2, 4096);
    process (buffer);
    EXPECT_GT (rms (buffer, 0, 2048), 3.0f * rms (buffer, 1, 2048)) << "and louder on the left at 270";
}

TEST_F (ProcessorBlockTest, OutputKnobScalesTheProcessedSignal)
{
    set (ParamIds::output, -6.0f);
    processor.prepareToPlay (sampleRate, 512);
    auto buffer = makeSignal (2, 512);
    process (buffer);
    EXPECT_NEAR (buffer.getSample (0, 100), testSignal (0, 100) * 0.5011872f, 1.0e-5f);
    EXPECT_NEAR (buffer.getSample (1, 100), testSignal (1, 100) * 0.5011872f, 1.0e-5f);
}

TEST_F (ProcessorBlockTest, ChannelsBeyondTheStereoPairAreLeftAlone)
{
    processor.prepareToPlay (sampleRate, 256);
    // Set after prepareToPlay, so the sound starts from the front and has to move; by sample 200
    // the pair must already differ from the input.
    set (ParamIds::angle, 90.0f);
    auto buffer = makeSignal (4, 256);
    process (buffer);

    for (int ch = 2; ch < 4; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), testSignal (ch, i));

    EXPECT_NE (buffer.getSample (0, 200), testSignal (0, 200)) << "the stereo pair was processed";
}

TEST_F (ProcessorBlockTest, BuffersTheEngineCannotUseAreLeftUntouched)
{
    processor.prepareToPlay (sampleRate, 256);
    set (ParamIds::angle, 90.0f);

    // Too few channels for a stereo result. The block must come back exactly as it went in, not
    // silenced or half processed.
    auto single = makeSignal (1, 256);
    process (single);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (single.getSample (0, i), testSignal (0, i)) << "one channel";

    juce::AudioBuffer<float> empty (2, 0);
    process (empty);
    bypass (empty);

    juce::AudioBuffer<float> none;
    process (none);
    bypass (none);
    SUCCEED() << "no channels, no samples: nothing to do and nothing crashes";
}

TEST_F (ProcessorBlockTest, UnpreparedProcessorPassesAudioThrough)
{
    auto buffer = makeSignal (2, 128);
    // Without prepareToPlay the sound is passed on unchanged, yet the check for NaN still has to
    // run, and it may alter that one sample and not the rest of the block.
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    process (buffer);

    EXPECT_EQ (buffer.getSample (0, 10), 0.0f) << "a sample that is not a number becomes silence";
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 128; ++i)
        {
            if (ch == 0 && i == 10)
                continue;
            ASSERT_EQ (buffer.getSample (ch, i), testSignal (ch, i));
        }
}

TEST_F (ProcessorBlockTest, NonFiniteSamplesNeverReachTheOutput)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    set (ParamIds::shape, 1.0f);
    set (ParamIds::monoSafe, 0.0f);
    processor.prepareToPlay (sampleRate, 512);

    for (const bool mono : { false, true })
    {
        if (mono)
            useMonoInput();

        auto buffer = makeSignal (2, 512);
        buffer.setSample (0, 3, nan);
        buffer.setSample (1, 7, inf);
        buffer.setSample (0, 100, -inf);
        // These two are finite, so a plain isfinite test lets them through, but adding two such
        // values of one sign exceeds the float maximum of about 3.4e38 and gives infinity.
        buffer.setSample (0, 101, 3.0e38f);
        buffer.setSample (1, 102, -3.0e38f);
        process (buffer);
        EXPECT_TRUE (allFinite (buffer)) << (mono ? "mono" : "stereo");

        // A bad value caught in the engine's memory would come out here, although the input of
        // this block is clean.
        auto next = makeSignal (2, 512);
        process (next);
        EXPECT_TRUE (allFinite (next)) << "the block after, " << (mono ? "mono" : "stereo");

        auto bypassed = makeSignal (2, 64);
        bypassed.setSample (0, 0, nan);
        // The bypassed output is not checked; what matters is that its NaN does not turn up in the
        // block after it.
        bypass (bypassed);
        auto resumed = makeSignal (2, 512);
        process (resumed);
        EXPECT_TRUE (allFinite (resumed)) << "resuming after bypass, " << (mono ? "mono" : "stereo");
    }
}

TEST_F (ProcessorBlockTest, BlocksLargerThanPreparedAndNewRatesStayFinite)
{
    set (ParamIds::shape, 3.0f);
    set (ParamIds::monoSafe, 0.0f);
    set (ParamIds::depth, 100.0f);

    // Each block is 128 times the prepared 64 samples. 0 and -1 are not usable rates, yet they too
    // have to produce finite sound.
    for (const double rate : { 44100.0, 96000.0, 192000.0, 8000.0, 0.0, -1.0 })
    {
        processor.prepareToPlay (rate, 64);
        auto buffer = makeSignal (2, 8192);
        process (buffer);
        EXPECT_TRUE (allFinite (buffer)) << rate;
        // Silence is finite too, so without this an engine that gave up would pass.
        EXPECT_GT (buffer.getMagnitude (0, 8192) + buffer.getMagnitude (1, 8192), 0.0f) << rate;
    }
}
