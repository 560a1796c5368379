// The audio thread's calls allocate nothing and lock nothing, whatever the automation and the
// host's buffers do between blocks.
#include "GyrelleProcessor.h"
#include "ParamIds.h"
#include "RealtimeGuard.h"
#include "processor/TestPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// The order matters: automate() addresses entry 1, the shape, by its index, and uses the index of
// each entry to vary its value.
const juce::String* const automatedIds[] = {
    &ParamIds::angle, &ParamIds::shape, &ParamIds::sync, &ParamIds::division, &ParamIds::rate, &ParamIds::range,
    &ParamIds::ccw, &ParamIds::phase, &ParamIds::smooth, &ParamIds::drawStep, &ParamIds::width, &ParamIds::depth,
    &ParamIds::rearTone, &ParamIds::mix, &ParamIds::output, &ParamIds::monoSafe,
};

// One host setup. blockSizes must hold at least one entry, since the test takes the block number
// modulo its size.
struct Scenario
{
    const char* name;
    bool monoInput;
    int preparedBlock;
    std::vector<int> blockSizes;  // cycled through; larger than prepared and empty blocks included
};

// GoogleTest builds the case names from this, so each scenario name must be unique and made of
// letters and digits.
std::string scenarioName (const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; }

class RealtimeSafetyTest : public ::testing::TestWithParam<Scenario>
{
protected:
    void SetUp() override
    {
        const auto& s = GetParam();
        if (s.monoInput)
        {
            // The layout has to be settled before prepareToPlay. If it is refused, the fatal
            // assertion ends SetUp and the test body does not run.
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            ASSERT_TRUE (processor.setBusesLayout (layout));
        }

        for (int i = 0; i < drawTableSize; ++i)
            processor.drawTable[(size_t) i].store (std::sin ((float) i * 0.2f));

        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, s.preparedBlock);

        int largest = 0;
        for (int n : s.blockSizes)
            largest = std::max (largest, n);

        // The host's buffers exist before the audio thread runs, as in any host.
        buffer.setSize (4, largest);
        // Looked up once here, so automate() needs no search by id. The processor owns these
        // parameters, and each id must exist in it because the pointers are used unchecked.
        for (auto* id : automatedIds)
            parameters.push_back (processor.apvts.getParameter (*id));
    }

    // Moves every parameter somewhere new; some blocks push values past the ends of the ranges.
    void automate (int block)
    {
        // This runs under a guard, so anything allocated here would be charged to the parameter
        // changes.
        for (size_t k = 0; k < parameters.size(); ++k)
        {
            // Stays within 0 to 1 and differs between neighbouring parameters. For k = 0, block 0
            // gives 0.5 and block 1 gives about 0.76.
            const float wave = 0.5f + 0.5f * std::sin ((float) (block * 7 + (int) k * 3) * 0.37f);
            // Blocks 5, 16, 27 and so on send 1.5 to even entries and -0.5 to odd ones. The shape
            // is then overwritten below with a valid value.
            const float value = (block % 11 == 5) ? (k % 2 == 0 ? 1.5f : -0.5f) : wave;
            parameters[k]->setValueNotifyingHost (value);
        }

        // Walk the shapes in turn so that every one of them is rendered.
        parameters[1]->setValueNotifyingHost (parameters[1]->convertTo0to1 ((float) (block % 7)));
    }

    // The last case toggles the play head itself. Block 4 detaches it and block 9 restores it, so
    // blocks 4 to 8 of every ten run with none. Block 9 then sees the position left by block 8,
    // with its NaN tempo and infinite beat.
    void moveTransport (int block)
    {
        switch (block % 5)
        {
            case 0: playHead.position = TestPlayHead::makePosition (128.0, block * 0.75, 4, 4, true); break;
            case 1: playHead.position = TestPlayHead::makePosition (91.0, block * 0.5, 7, 8, false); break;
            case 2: playHead.position = {}; break;
            case 3: playHead.position = TestPlayHead::makePosition (std::numeric_limits<double>::quiet_NaN(),
                                                                    std::numeric_limits<double>::infinity(), 3, 0, true);
                    break;
            default: processor.setPlayHead (block % 2 == 0 ? nullptr : &playHead); break;
        }
    }

    void fillInput (int numSamples, int block)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* data = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                data[i] = 0.7f * std::sin ((float) (block * numSamples + i) * 0.013f * (float) (ch + 1));
        }

        // Poisons the first sample of channel 0 and the last of channel 1. The size check keeps
        // the index valid for empty blocks.
        if (block % 9 == 4 && numSamples > 2)
        {
            buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
            buffer.setSample (1, numSamples - 1, -std::numeric_limits<float>::infinity());
        }
    }

    // Declared before the processor so that it is destroyed after it, as the processor holds a
    // pointer to it.
    TestPlayHead playHead;
    GyrelleProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<juce::RangedAudioParameter*> parameters;
};
} // namespace

// Keeps the self-check's allocations from being optimised away.
static void* volatile escaped = nullptr;

TEST (RealtimeGuardSelfCheck, SeesAllocationsAndLocks)
{
    std::mutex mutex;
    int64_t allocations = 0, locks = 0;
    {
        RealtimeGuard guard;
        escaped = new int (3);
        delete static_cast<int*> (escaped);
        {
            const std::lock_guard<std::mutex> lock (mutex);
        }
        juce::CriticalSection section;
        {
            const juce::ScopedLock lock (section);
        }
        // Read while the guard is alive but checked after its scope, so the assertions' own work
        // is not counted.
        allocations = guard.allocations();
        locks = guard.locks();
    }
    EXPECT_GE (allocations, 1) << "operator new must be counted, or the other cases prove nothing";
    EXPECT_GE (locks, 2) << "std::mutex and juce::CriticalSection must be counted";

    if (RealtimeGuard::countsMalloc())
    {
        RealtimeGuard guard;
        escaped = std::malloc (1000);
        std::free (escaped);
        EXPECT_GE (guard.allocations(), 1) << "malloc is counted in this build";
    }
}

TEST_P (RealtimeSafetyTest, AudioThreadCallsNeitherAllocateNorLock)
{
    const auto& s = GetParam();
    int64_t blockAllocations = 0, blockLocks = 0, automationAllocations = 0;
    int blocks = 0;

    for (int block = 0; block < 240; ++block)
    {
        const int n = s.blockSizes[(size_t) block % s.blockSizes.size()];
        // The final argument reuses the storage SetUp sized for the largest block. The call also
        // sits outside both guards.
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        fillInput (n, block);
        moveTransport (block);

        {
            // The host's automation arrives on the audio thread between blocks.
            RealtimeGuard guard;
            automate (block);
            // Only allocations are tallied here, because JUCE's parameter notification takes a
            // lock around its listeners.
            automationAllocations += guard.allocations();
        }

        {
            RealtimeGuard guard;
            // Two blocks in every six are bypassed, so the run keeps crossing in and out of bypass
            // with state carried over.
            if (block % 6 == 3 || block % 6 == 4)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            blockAllocations += guard.allocations();
            blockLocks += guard.locks();
        }

        ++blocks;
        // Bypassed blocks are exempt from the finite check. Block 4 is poisoned and bypassed,
        // while block 13 is poisoned and processed, so its output must be finite.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)) || (block % 6 == 3 || block % 6 == 4))
                    << "block " << block << " ch " << ch << " i " << i;
    }

    EXPECT_EQ (blockAllocations, 0) << "over " << blocks << " blocks";
    EXPECT_EQ (blockLocks, 0) << "over " << blocks << " blocks";
    EXPECT_EQ (automationAllocations, 0) << "parameter changes, our listener included";
}

TEST_P (RealtimeSafetyTest, OddBuffersNeitherAllocateNorLock)
{
    // One channel, more channels than declared, and no samples at all.
    juce::AudioBuffer<float> one (1, 256), many (6, 256), empty (2, 0);
    one.clear();
    many.clear();

    // Starts after the buffers are built, since their construction allocates.
    RealtimeGuard guard;
    for (int i = 0; i < 4; ++i)
    {
        processor.processBlock (one, midi);
        processor.processBlockBypassed (one, midi);
        processor.processBlock (many, midi);
        processor.processBlockBypassed (many, midi);
        processor.processBlock (empty, midi);
        processor.processBlockBypassed (empty, midi);
    }
    EXPECT_EQ (guard.allocations(), 0);
    EXPECT_EQ (guard.locks(), 0);
}

// The varying scenarios exceed the prepared size by far: 4096 samples against 512, and 8192
// against 256.
INSTANTIATE_TEST_SUITE_P (
    Layouts, RealtimeSafetyTest,
    ::testing::Values (Scenario { "StereoSteadyBlocks", false, 512, { 512 } },
                       Scenario { "StereoVaryingBlocks", false, 512, { 1, 64, 512, 0, 4096, 333, 2048 } },
                       Scenario { "MonoVaryingBlocks", true, 256, { 256, 17, 0, 1024, 1, 8192 } }),
    scenarioName);
