// readMotionParams: the parameters in engine units, as the engine and the status lines get them.
#include "GyrelleProcessor.h"
#include "ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class ParameterSnapshotTest : public ::testing::Test
{
protected:
    // Takes the value in the parameter's own units and goes through the 0 to 1 form that hosts
    // use, so it is held to the parameter's range and grid. The null check returns from this
    // helper alone: the calling test runs on, already marked as failed.
    void set (const juce::String& id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        ASSERT_NE (p, nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Writes the tree's raw value directly: values that no knob can reach, but a snapshot must survive.
    void setRaw (const juce::String& id, float raw) { processor.apvts.getRawParameterValue (id)->store (raw); }

    GyrelleProcessor processor;
};

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST_F (ParameterSnapshotTest, DefaultsArriveInEngineUnits)
{
    // The snapshot is not a plain copy of the knobs: depth, mix and phase come as fractions and
    // output as a linear factor, so the default 0 dB reads as 1.0 here.
    const auto p = processor.readMotionParams();
    EXPECT_EQ (p.angle, 0.0f);
    EXPECT_EQ (p.shape, 0);
    EXPECT_TRUE (p.sync);
    EXPECT_EQ (p.division, 3);
    EXPECT_EQ (p.rate, 0.5f);
    EXPECT_EQ (p.range, 360.0f);
    EXPECT_FALSE (p.ccw);
    EXPECT_EQ (p.phase, 0.0f);
    EXPECT_EQ (p.smooth, 8.0f);
    EXPECT_FALSE (p.drawStep);
    EXPECT_EQ (p.width, 180.0f);
    EXPECT_EQ (p.depth, 0.5f);
    EXPECT_EQ (p.rearTone, 6.0f);
    EXPECT_EQ (p.mix, 1.0f);
    EXPECT_EQ (p.outputGain, 1.0f);
    EXPECT_TRUE (p.monoSafe);
}

TEST_F (ParameterSnapshotTest, EveryFieldFollowsItsOwnParameter)
{
    // Every value away from its default, so a field read from the wrong ID shows.
    set (ParamIds::angle, 271.5f);
    set (ParamIds::shape, 5.0f);
    set (ParamIds::sync, 0.0f);
    set (ParamIds::division, 11.0f);
    set (ParamIds::rate, 3.21f);
    set (ParamIds::range, 90.0f);
    set (ParamIds::ccw, 1.0f);
    set (ParamIds::phase, 25.0f);
    set (ParamIds::smooth, 120.0f);
    set (ParamIds::drawStep, 1.0f);
    set (ParamIds::width, 40.0f);
    set (ParamIds::depth, 80.0f);
    set (ParamIds::rearTone, 12.5f);
    set (ParamIds::mix, 75.0f);
    set (ParamIds::output, -6.0f);
    set (ParamIds::monoSafe, 0.0f);

    const auto p = processor.readMotionParams();
    // Angle and rate get a tolerance because a round trip through the 0 to 1 form need not land on
    // the same float.
    EXPECT_NEAR (p.angle, 271.5f, 1.0e-3f);
    EXPECT_EQ (p.shape, 5);
    EXPECT_FALSE (p.sync);
    EXPECT_EQ (p.division, 11);
    EXPECT_NEAR (p.rate, 3.21f, 1.0e-4f);
    EXPECT_EQ (p.range, 90.0f);
    EXPECT_TRUE (p.ccw);
    EXPECT_EQ (p.phase, 0.25f);
    EXPECT_EQ (p.smooth, 120.0f);
    EXPECT_TRUE (p.drawStep);
    EXPECT_EQ (p.width, 40.0f);
    EXPECT_EQ (p.depth, 80.0f * 0.01f);
    EXPECT_EQ (p.rearTone, 12.5f);
    EXPECT_EQ (p.mix, 0.75f);
    // 10 to the power of -6/20 is 0.5011872.
    EXPECT_NEAR (p.outputGain, 0.5011872f, 1.0e-6f);
    EXPECT_FALSE (p.monoSafe);
}

TEST_F (ParameterSnapshotTest, OutputDecibelsBecomeLinearGain)
{
    struct Case { float db; float gain; float tolerance; const char* what; };
    // Gain is 10^(dB/20): -24 dB gives 10^-1.2 = 0.0630957 and 12 dB gives 10^0.6 = 3.98107. The
    // zero tolerance on the middle row demands exactly 1.0.
    const Case cases[] = {
        { -24.0f, 0.0630957f, 1.0e-6f, "the knob's bottom is quiet but not silent" },
        { 0.0f,   1.0f,       0.0f,    "0 dB leaves the level exactly as it is" },
        { 12.0f,  3.9810717f, 1.0e-5f, "the knob's top" },
    };

    for (const auto& c : cases)
    {
        set (ParamIds::output, c.db);
        EXPECT_NEAR (processor.readMotionParams().outputGain, c.gain, c.tolerance) << c.what;
    }
}

TEST_F (ParameterSnapshotTest, PercentagesUseTheSinglePrecisionHundredth)
{
    set (ParamIds::depth, 10.0f);
    set (ParamIds::phase, 100.0f);
    set (ParamIds::mix, 50.0f);

    const auto p = processor.readMotionParams();
    // 0.01f lies just under one hundredth, so 10 * 0.01f rounds to the float below 0.1f, while 10
    // / 100 would give 0.1f itself. For 100 and 50 the same error is lost in rounding, which
    // leaves exactly 1 and 0.5.
    EXPECT_EQ (p.depth, 0.099999994f) << "10 % times 0.01f, not 10 / 100";
    EXPECT_EQ (p.phase, 1.0f) << "100 % is one whole cycle";
    EXPECT_EQ (p.mix, 0.5f);
}

TEST_F (ParameterSnapshotTest, RawValuesNoKnobReachesStillGiveSafeFields)
{
    struct Case { const juce::String* id; float raw; const char* what; };
    // The two odd inputs pin the comparison down: 0.5 must fail it, so it is strictly greater than
    // one half, and a NaN must fail it too, which rules out a test written as "not at or below one
    // half".
    const Case flags[] = {
        { &ParamIds::sync,     0.5f, "a flag at exactly one half is off" },
        { &ParamIds::monoSafe, notANumber,  "a flag that is not a number is off" },
        { &ParamIds::ccw,      0.5f, "reverse at one half is off" },
        { &ParamIds::drawStep, notANumber,  "draw step that is not a number is off" },
    };

    for (const auto& c : flags)
        setRaw (*c.id, c.raw);

    auto p = processor.readMotionParams();
    EXPECT_FALSE (p.sync) << flags[0].what;
    EXPECT_FALSE (p.monoSafe) << flags[1].what;
    EXPECT_FALSE (p.ccw) << flags[2].what;
    EXPECT_FALSE (p.drawStep) << flags[3].what;

    for (const auto& c : flags)
        setRaw (*c.id, 0.5001f);

    p = processor.readMotionParams();
    EXPECT_TRUE (p.sync && p.monoSafe && p.ccw && p.drawStep) << "just above one half every flag is on";

    // -100 dB gives exactly 0, while -99.9 dB still gives about 1.0e-5. NaN has to take the silent
    // branch, since a NaN gain would spoil any sample it multiplies.
    setRaw (ParamIds::output, -100.0f);
    EXPECT_EQ (processor.readMotionParams().outputGain, 0.0f) << "-100 dB is the silence floor";
    setRaw (ParamIds::output, -99.9f);
    EXPECT_GT (processor.readMotionParams().outputGain, 0.0f) << "the floor test is strict";
    setRaw (ParamIds::output, notANumber);
    EXPECT_EQ (processor.readMotionParams().outputGain, 0.0f) << "a gain that is not a number is silence";

    // Both lie just below the next integer: rounding would give 3 and 17, and 17 is past the last
    // division.
    setRaw (ParamIds::shape, 2.9f);
    setRaw (ParamIds::division, 16.99f);
    p = processor.readMotionParams();
    EXPECT_EQ (p.shape, 2) << "indexes are truncated, not rounded";
    EXPECT_EQ (p.division, 16);

    setRaw (ParamIds::shape, notANumber);
    setRaw (ParamIds::division, -3.5f);
    p = processor.readMotionParams();
    EXPECT_LT (p.shape, 0) << "an index that is not a number lands outside the table, where the engine bounds it";
    EXPECT_EQ (p.division, -3) << "truncated toward zero, not clamped";

    // Far beyond what an int32_t can hold, so the result must stop at the largest value and not
    // wrap to a negative index.
    setRaw (ParamIds::division, 1.0e20f);
    EXPECT_EQ (processor.readMotionParams().division, std::numeric_limits<int32_t>::max());
}

TEST_F (ParameterSnapshotTest, UnknownIdReadsAsZero)
{
    EXPECT_EQ (processor.getParameterValue ("notAParameter"), 0.0f);
    EXPECT_EQ (processor.getParameterValue (ParamIds::width), 180.0f);
}

TEST_F (ParameterSnapshotTest, SnapshotFollowsTheTreeAfterItIsReplaced)
{
    // Restoring a saved tree swaps the tree's contents; the snapshot must see the restored values.
    auto tree = processor.apvts.copyState();
    // A ValueTree is a handle to shared data, so writing through the copied child changes tree
    // itself. The null argument leaves the edit out of any undo history.
    for (auto child : tree)
    {
        if (child.getProperty ("id").toString() == ParamIds::angle)
            child.setProperty ("value", 123.4f, nullptr);
        if (child.getProperty ("id").toString() == ParamIds::depth)
            child.setProperty ("value", 20.0f, nullptr);
    }

    processor.apvts.replaceState (tree);

    const auto p = processor.readMotionParams();
    EXPECT_NEAR (p.angle, 123.4f, 1.0e-3f);
    EXPECT_EQ (p.depth, 20.0f * 0.01f);
    // Both readers must follow the replacement; one still bound to the old contents would disagree
    // here.
    EXPECT_EQ (p.angle, processor.getParameterValue (ParamIds::angle));
}
