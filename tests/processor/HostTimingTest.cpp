// What the processor takes from the host's play head, and what it publishes for the tempo readout.
#include "GyrelleProcessor.h"
#include "ParamIds.h"
#include "processor/TestPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using PositionInfo = juce::AudioPlayHead::PositionInfo;

// Each test sets the play head's position, runs one block and reads what the processor published.
// The processor lives through the whole test, so values from an earlier block can carry over into
// the next.
class HostTimingTest : public ::testing::Test
{
protected:
    HostTimingTest()
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, 512);
    }

    // The new buffer's contents are undefined until cleared. Zero samples and a single channel are
    // accepted, which the short-block test uses.
    void processBlock (int numSamples = 64, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // The bypassed path is a separate entry point of the processor, so its updates need testing on
    // their own.
    void processBypassed (int numSamples = 64)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlockBypassed (buffer, midi);
    }

    // Declared before the processor so that it is destroyed after it: the processor holds a plain
    // pointer to it.
    TestPlayHead playHead;
    GyrelleProcessor processor;
};
} // namespace

TEST_F (HostTimingTest, TimeSignatureGivesQuarterNotesPerBar)
{
    // Quarter notes per bar are the numerator times 4 over the denominator: 7/8 gives 7 * 4 / 8 =
    // 3.5. A denominator below 1 is taken as 1, so 5/0 gives 20.
    struct Case { int numerator, denominator; double beatsPerBar; const char* what; };
    const Case cases[] = {
        { 4, 4, 4.0,   "common time" },
        { 3, 4, 3.0,   "waltz" },
        { 6, 8, 3.0,   "six eighths are three quarters" },
        { 7, 8, 3.5,   "odd eighths keep their half quarter" },
        { 5, 0, 20.0,  "a denominator of 0 counts as 1" },
        { 3, -4, 12.0, "a negative denominator counts as 1" },
    };

    for (const auto& c : cases)
    {
        playHead.position = TestPlayHead::makePosition (97.0, 8.0, c.numerator, c.denominator, true);
        processBlock();
        // These results are exact in binary, so no tolerance is needed.
        EXPECT_EQ (processor.hostBeatsPerBar.load(), c.beatsPerBar) << c.what;
        EXPECT_EQ (processor.hostBpm.load(), 97.0) << c.what;
        EXPECT_TRUE (processor.hostPlaying.load()) << c.what;
    }
}

TEST_F (HostTimingTest, BlockWithoutPositionPublishesDefaultsButKeepsTheLastTempo)
{
    EXPECT_EQ (processor.hostBpm.load(), 0.0) << "no tempo before the host reports one";

    // 6/8 gives 3 quarter notes a bar and the transport is running, so the default of 4 and the
    // stopped state expected next cannot be leftovers.
    playHead.position = TestPlayHead::makePosition (140.0, 3.0, 6, 8, true);
    processBlock();
    ASSERT_EQ (processor.hostBpm.load(), 140.0);

    playHead.position = {};
    processBlock();
    EXPECT_EQ (processor.hostBeatsPerBar.load(), 4.0);
    EXPECT_FALSE (processor.hostPlaying.load());
    EXPECT_EQ (processor.hostBpm.load(), 140.0) << "a position-less block keeps the readout's tempo";

    // Moves away from the defaults again; otherwise the block without a play head would pass on
    // the values of the one before.
    playHead.position = TestPlayHead::makePosition (90.0, 3.0, 3, 4, true);
    processBlock();
    processor.setPlayHead (nullptr);
    processBlock();
    EXPECT_EQ (processor.hostBeatsPerBar.load(), 4.0) << "no play head at all";
    EXPECT_FALSE (processor.hostPlaying.load());
    EXPECT_EQ (processor.hostBpm.load(), 90.0);

    // A position that reports a transport state but no tempo or signature.
    PositionInfo bare;
    // The fields are judged one by one: the transport state is taken, the signature falls back to
    // 4/4 and the tempo keeps its last value.
    bare.setIsPlaying (true);
    processor.setPlayHead (&playHead);
    playHead.position = bare;
    processBlock();
    EXPECT_EQ (processor.hostBpm.load(), 90.0);
    EXPECT_EQ (processor.hostBeatsPerBar.load(), 4.0);
    EXPECT_TRUE (processor.hostPlaying.load());
}

// Each step uses a new tempo or none, so a block that skipped the update would still show the
// previous reading.
TEST_F (HostTimingTest, EmptyShortAndBypassedBlocksStillUpdateTheReadout)
{
    playHead.position = TestPlayHead::makePosition (133.0, 0.0, 7, 8, true);
    // With no samples there is no audio work, so the play head has to be read before any early
    // return.
    processBlock (0);
    EXPECT_EQ (processor.hostBpm.load(), 133.0) << "a block with no samples";
    EXPECT_EQ (processor.hostBeatsPerBar.load(), 3.5);

    playHead.position = TestPlayHead::makePosition (71.0, 0.0, 3, 4, false);
    processBlock (64, 1);
    EXPECT_EQ (processor.hostBpm.load(), 71.0) << "a block with one channel";
    EXPECT_FALSE (processor.hostPlaying.load());

    playHead.position = TestPlayHead::makePosition (150.0, 0.0, 5, 4, true);
    processBypassed();
    EXPECT_EQ (processor.hostBpm.load(), 150.0) << "a bypassed block";
    EXPECT_EQ (processor.hostBeatsPerBar.load(), 5.0);
    EXPECT_TRUE (processor.hostPlaying.load());

    // The bypassed path follows the same rule as the normal one: signature and transport go to
    // their defaults and the tempo stays at 150.
    playHead.position = {};
    processBypassed (0);
    EXPECT_EQ (processor.hostBeatsPerBar.load(), 4.0) << "an empty bypassed block without position";
    EXPECT_FALSE (processor.hostPlaying.load());
    EXPECT_EQ (processor.hostBpm.load(), 150.0);
}

TEST_F (HostTimingTest, PlayingHostLocksTheCycleToTheSongPosition)
{
    // "1 BAR" in 4/4 is four quarter notes: song position 10 is half-way through bar 2.
    playHead.position = TestPlayHead::makePosition (120.0, 10.0, 4, 4, true);
    // A single sample keeps the sum easy to check: the phase is read after the block, so it is one
    // sample past the song position.
    processBlock (1);
    EXPECT_EQ (processor.engine.cycleIndex, 2);
    // 10 / 4 = 2.5 gives cycle 2, counted from 0, and phase 0.5. One sample at 120 BPM adds 2 /
    // 48000 of a quarter note, divided by the 4 in a cycle.
    EXPECT_NEAR (processor.engine.cyclePhase, 0.5 + 120.0 / 60.0 / 48000.0 / 4.0, 1.0e-12);

    // In 3/4 the same position is in the fourth bar, a third of the way in.
    playHead.position = TestPlayHead::makePosition (120.0, 10.0, 3, 4, true);
    processBlock (1);
    // 10 / 3 = 3.33, so cycle 3 at phase 1/3.
    EXPECT_EQ (processor.engine.cycleIndex, 3);
    EXPECT_NEAR (processor.engine.cyclePhase, 1.0 / 3.0 + 120.0 / 60.0 / 48000.0 / 3.0, 1.0e-12);

    // Stopped, the cycle runs on from where it was instead of jumping to the position.
    const double before = processor.engine.cyclePhase;
    // Position 0 would mean cycle 0 at phase 0, far from the present state, so a jump could not be
    // missed.
    playHead.position = TestPlayHead::makePosition (120.0, 0.0, 3, 4, false);
    processBlock (1);
    EXPECT_EQ (processor.engine.cycleIndex, 3);
    EXPECT_NEAR (processor.engine.cyclePhase, before + 120.0 / 60.0 / 48000.0 / 3.0, 1.0e-12);
}

TEST_F (HostTimingTest, NonsenseFromThePlayHeadKeepsTheOutputFinite)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    auto* shape = processor.apvts.getParameter (ParamIds::shape);
    // The host call takes a normalised value, so the choice's index is converted first.
    shape->setValueNotifyingHost (shape->convertTo0to1 (1.0f));  // SPIN, so the clock matters

    struct Case { double bpm, ppq; int numerator, denominator; const char* what; };
    const Case cases[] = {
        { nan, 4.0, 4, 4, "tempo not a number" },
        { 120.0, nan, 4, 4, "song position not a number" },
        { inf, -inf, 4, 4, "infinite tempo and position" },
        { 0.0, 1.0e300, 4, 4, "zero tempo, absurd position" },
        { -60.0, 2.0, 0, 0, "negative tempo, empty signature" },
        { 120.0, 2.0, -3, 4, "negative numerator" },
    };

    // The same processor and engine run through the cases in turn, so a NaN that lodged in the
    // engine's state would also spoil the cases after it.
    for (const auto& c : cases)
    {
        playHead.position = TestPlayHead::makePosition (c.bpm, c.ppq, c.numerator, c.denominator, true);

        juce::AudioBuffer<float> buffer (2, 256);
        // A non-silent input that differs between the channels; silence could hide a bad gain or
        // position.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, std::sin ((float) i * 0.1f + (float) ch));

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << c.what << " ch " << ch << " i " << i;

        // The editor's readouts depend on published values as well as audio, so these must stay
        // finite too, even for a 0/0 signature.
        EXPECT_TRUE (std::isfinite (processor.engine.displayAngle.load())) << c.what;
        EXPECT_TRUE (std::isfinite (processor.hostBeatsPerBar.load())) << c.what;
    }

    // The tempo is published as the host gave it; the readout and the engine judge it themselves.
    playHead.position = TestPlayHead::makePosition (nan, 0.0, 4, 4, true);
    processBlock();
    // A NaN is not equal to itself, so it has to be tested for rather than compared.
    EXPECT_TRUE (std::isnan (processor.hostBpm.load()));
}
