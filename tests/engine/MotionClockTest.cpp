// The cycle clock: tempo divisions locked to the song position, free-running at the host's
// tempo, or at a free rate; and the shapes as the engine plays them.

#include "EngineTestSupport.h"
#include "MotionEngine.h"
#include "MotionTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace engineTest;

namespace
{
const double nanD = std::numeric_limits<double>::quiet_NaN();
const double infD = std::numeric_limits<double>::infinity();
const float nanF = std::numeric_limits<float>::quiet_NaN();

// The test framework builds a new Clock for each test, so nothing set here leaks into the next
// one. Within a test, phase, cycle and angle carry over between renders, which is why table-driven
// tests create a new MotionEngine per case.
struct Clock : ::testing::Test
{
    MotionEngine engine;
    MotionParams params;
    HostTiming timing;

    void SetUp() override
    {
        engine.prepare (rate44k);
        params.shape = shapeSpin;
    }

    // Renders one block of silence with the fixture's current params and timing and drops the
    // output; tests read the engine's fields afterwards. With 0 the engine gets an empty block.
    void run (int samples)
    {
        const std::vector<float> silence (static_cast<size_t> (samples), 0.0f);
        renderMono (engine, silence, params, timing);
    }

    // Together with params.sync and a finite ppq, these two flags make the clock lock. Tempo and
    // bar length keep their defaults, which the expectations below take as 120 BPM and 4 beats.
    HostTiming playingAt (double ppq)
    {
        HostTiming t;
        t.isPlaying = true;
        t.hasPpq = true;
        t.ppqPosition = ppq;
        return t;
    }
};

TEST_F (Clock, OneBarAt120BpmIn4_4TurnsOnceEveryTwoSeconds)
{
    // The default timing leaves the clock free-running: 120 / 60 beats per second, over 44100
    // samples and 4 beats, is 1.1337868e-5 of a cycle per sample.
    run (1000);
    EXPECT_NEAR (engine.cyclePhase, 1000 * 1.1337868e-5, 1e-9) << "the increment per sample";

    run (44100 - 1000);
    EXPECT_NEAR (engine.cyclePhase, 0.5, 1e-9) << "half a turn after one second";
    EXPECT_EQ (engine.cycleIndex, 0);

    // Brings the total to 88210 samples. A cycle takes 88200, so 10 samples fall in cycle 1, and
    // the wrap must keep that remainder.
    run (44100 + 10);
    EXPECT_EQ (engine.cycleIndex, 1) << "a new cycle after two seconds";
    EXPECT_NEAR (engine.cyclePhase, 10 * 1.1337868e-5, 1e-9);
}

struct LockCase
{
    double ppq;
    int division;
    double beatsPerBar;
    // The floor of ppq over the cycle's beats: 10 / 4 = 2.5 gives 2, and -1 / 4 = -0.25 gives -1
    // with phase 0.75, where truncation would give 0.
    int32_t cycle;
    double phase;
    const char* whatTheUserHears;
};

const LockCase lockCases[] = {
    { 10.0, 3, 4.0, 2, 0.5, "bar 3 of the song, half way through: cycle 2, phase 0.5" },
    { 10.0, 3, 3.0, 3, 1.0 / 3.0, "the same position in 3/4" },
    { 10.0, 7, 4.0, 10, 0.0, "quarter-note cycles count the beats" },
    { -1.0, 3, 4.0, -1, 0.75, "a pre-roll position gives a negative cycle and a phase in 0..1" },
    { -4.5, 3, 4.0, -2, 0.875, "further into the pre-roll" },
    { 0.0, 0, 4.0, 0, 0.0, "the song's start" },
    { 33.0, 0, 4.0, 1, 1.0 / 32.0, "8 BARS: one beat into the second cycle" },
};

TEST_F (Clock, LockedToTheSongPosition)
{
    for (const auto& c : lockCases)
    {
        MotionEngine fresh;
        fresh.prepare (rate44k);
        params.division = c.division;
        auto t = playingAt (c.ppq);
        t.beatsPerBar = c.beatsPerBar;
        const std::vector<float> one { 0.0f };
        renderMono (fresh, one, params, t);

        const auto cycleBeats = getCycleBeats (c.division, c.beatsPerBar);
        // After a one-sample block cyclePhase already stands at the next sample, one increment
        // beyond the table's phase. currentAngle belongs to the sample just rendered, so its check
        // adds none.
        const auto increment = 120.0 / 60.0 / rate44k / cycleBeats;
        EXPECT_EQ (fresh.cycleIndex, c.cycle) << c.whatTheUserHears;
        EXPECT_NEAR (fresh.cyclePhase, c.phase + increment, 1e-12) << c.whatTheUserHears;
        EXPECT_NEAR (fresh.currentAngle, std::fmod (c.phase * 360.0, 360.0), 1e-3) << "SPIN shows the phase at once";
    }
}

TEST_F (Clock, LockedClockFollowsTheHostAtEveryBlock)
{
    // Two blocks at the same song position (the host looped) start at the same phase.
    run (0);
    // Position 10 is phase 0.5, so both blocks end at 0.5 plus 500 increments, about 0.50567.
    // Continuing from the stored phase would end near 0.51134.
    auto t = playingAt (10.0);
    renderMono (engine, std::vector<float> (500, 0.0f), params, t);
    const auto first = engine.cyclePhase;
    renderMono (engine, std::vector<float> (500, 0.0f), params, t);
    EXPECT_EQ (engine.cyclePhase, first) << "the stored phase is not used while locked";
}

TEST_F (Clock, UnlockedClockFreeRunsFromWhereItStood)
{
    // Each row breaks one condition of the lock and leaves the others intact, so a lost check
    // fails under its own message.
    struct Case { bool hasPpq, isPlaying; double ppq; const char* why; };
    const Case cases[] = {
        { true, false, 10.0, "the host stopped" },
        { false, true, 10.0, "the host reports no song position" },
        { true, true, nanD, "a NaN song position" },
        { true, true, infD, "an infinite song position" },
    };

    for (const auto& c : cases)
    {
        MotionEngine fresh;
        fresh.prepare (rate44k);
        HostTiming t;
        t.bpm = 90.0;
        t.hasPpq = c.hasPpq;
        t.isPlaying = c.isPlaying;
        t.ppqPosition = c.ppq;
        renderMono (fresh, std::vector<float> (3000, 0.0f), params, t);
        renderMono (fresh, std::vector<float> (3000, 0.0f), params, t);
        // 6000 samples at 90 BPM make about 0.0510 of a 4-beat cycle. A clock locked to position
        // 10 would stand near 0.5, and one restarting at each block near 0.0255.
        EXPECT_NEAR (fresh.cyclePhase, 6000 * 90.0 / 60.0 / rate44k / 4.0, 1e-12)
            << c.why << ": turns at the host's tempo and carries the phase across blocks";
    }
}

TEST_F (Clock, MissingOrBrokenTempoCountsAs120)
{
    // 1.0 falls back to 120 while 1.5 below is used as it is, so the lowest accepted tempo lies
    // above 1.
    for (const double bpm : { 0.0, 1.0, -120.0, nanD, infD })
    {
        MotionEngine fresh;
        fresh.prepare (rate44k);
        HostTiming t;
        t.bpm = bpm;
        renderMono (fresh, std::vector<float> (1000, 0.0f), params, t);
        EXPECT_NEAR (fresh.cyclePhase, 1000 * 1.1337868e-5, 1e-9) << "bpm " << bpm;
    }

    HostTiming slow;
    slow.bpm = 1.5;
    run (0);
    renderMono (engine, std::vector<float> (1000, 0.0f), params, slow);
    EXPECT_NEAR (engine.cyclePhase, 1000 * 1.5 / 60.0 / rate44k / 4.0, 1e-12) << "1.5 BPM is a real tempo";
}

TEST_F (Clock, FreeRateIsClampedToItsLimits)
{
    // Finite rates are clamped to 0.001..100, but NaN and infinity go to 0.5, so infinity does not
    // end at the upper limit.
    struct Case { float rate; double used; const char* why; };
    const Case cases[] = {
        { 2.0f, 2.0, "a plain rate" },
        { 1000.0f, 100.0, "above 100 Hz runs at 100 Hz" },
        { 0.0f, 0.001f, "a stopped rate still creeps at 0.001 Hz" },
        { -5.0f, 0.001f, "a negative rate creeps forwards" },
        { nanF, 0.5, "a NaN rate runs at 0.5 Hz" },
        { std::numeric_limits<float>::infinity(), 0.5, "an infinite rate runs at 0.5 Hz" },
    };

    for (const auto& c : cases)
    {
        MotionEngine fresh;
        fresh.prepare (rate44k);
        params.sync = false;
        params.rate = c.rate;
        // 400 samples at 100 Hz are 0.907 of a cycle, so even the fastest case does not wrap. A
        // clock that followed position 10 would show a phase near 0.5.
        renderMono (fresh, std::vector<float> (400, 0.0f), params, playingAt (10.0));
        EXPECT_NEAR (fresh.cyclePhase, 400 * c.used / rate44k, 1e-12) << c.why << "; the host position plays no part";
    }
}

TEST_F (Clock, DivisionIsClampedToTheTable)
{
    // -5 must act as the first row, 8 bars or 32 beats, and 99 as the last, with the same 0.125
    // beats as the valid index 16.
    for (const auto& [division, beats] : { std::pair<int, double> { -5, 32.0 }, { 99, 0.125 }, { 16, 0.125 } })
    {
        MotionEngine fresh;
        fresh.prepare (rate44k);
        params.division = division;
        renderMono (fresh, std::vector<float> (300, 0.0f), params);
        EXPECT_NEAR (fresh.cyclePhase, std::fmod (300 * 2.0 / rate44k / beats, 1.0), 1e-12) << division;
    }
}

TEST_F (Clock, PhaseOffsetShiftsTheShapeAndTheDisplay)
{
    struct Case { int shape; const char* name; };
    // RANDOM is left out because a whole-cycle offset gives it another cycle's position, as the
    // next test checks.
    for (const auto c : { Case { shapeSpin, "SPIN" }, Case { shapeSwing, "SWING" }, Case { shapePingPong, "PING-PONG" },
                          Case { shapeTriangle, "TRIANGLE" }, Case { shapeDraw, "DRAW" } })
    {
        // Declared before the engines, so it is destroyed after them and their pointers stay
        // valid.
        DrawTable table ([] (int i) { return std::sin (static_cast<float> (i) * 0.3f); });
        MotionEngine withOffset, without;
        withOffset.drawTable = table.data();
        without.drawTable = table.data();
        withOffset.prepare (rate44k);
        without.prepare (rate44k);
        MotionParams p;
        p.shape = c.shape;
        p.range = 300.0f;
        p.sync = false;
        p.rate = 3.0f;
        const auto a = renderMono (without, noise (3000, 1), p);
        p.phase = 1.0f;
        const auto b = renderMono (withOffset, noise (3000, 1), p);

        // (phase + 1) - 1 may differ from the phase in its last bit, so only nearly equal.
        for (size_t i = 0; i < a.left.size(); ++i)
        {
            ASSERT_NEAR (a.left[i], b.left[i], 1e-5) << c.name << ": an offset of a whole cycle changes nothing";
            ASSERT_NEAR (a.right[i], b.right[i], 1e-5) << c.name;
        }
    }

    params.shape = shapeSpin;
    params.phase = 0.25f;
    const std::vector<float> one { 0.0f };
    renderMono (engine, one, params);
    EXPECT_EQ (engine.currentAngle, 90.0f) << "a quarter-cycle offset starts SPIN at the right";
}

TEST_F (Clock, RandomAfterAFreshStartAndWithAWholeCycleOffset)
{
    params.shape = shapeRandom;
    params.sync = false;
    // RANDOM's position depends on the cycle number and not on the phase within it, so a value
    // taken at phase 0.0 is the right expectation anywhere in that cycle.
    const auto cycle0 = wrapDegrees360 (evaluateShape (shapeRandom, 0.0, 360.0f, false, 0, nullptr, false));
    const auto cycle1 = wrapDegrees360 (evaluateShape (shapeRandom, 0.0, 360.0f, false, 1, nullptr, false));
    const std::vector<float> one { 0.0f };

    renderMono (engine, one, params);
    EXPECT_EQ (engine.currentAngle, cycle0) << "a fresh engine starts with cycle 0's position";

    params.phase = 1.0f;
    MotionEngine shifted;
    shifted.prepare (rate44k);
    renderMono (shifted, one, params);
    EXPECT_EQ (shifted.currentAngle, cycle1) << "an offset of exactly 1 takes the next cycle's position";

    // A song position a hair before 0 puts the locked phase at exactly 1.0 in cycle -1; with the
    // whole-cycle offset the point is 2.0, two cycles on, and RANDOM plays cycle 1.
    MotionEngine preRoll;
    preRoll.prepare (rate44k);
    params.sync = true;
    renderMono (preRoll, one, params, playingAt (-1.0e-30));
    EXPECT_EQ (preRoll.currentAngle, cycle1) << "a phase of exactly 1 and an offset of 1 carry two cycles";
    params.sync = false;

    // After some cycles, reset and prepare start the free clock at cycle 0 again.
    params.phase = 0.0f;
    params.rate = 50.0f;
    // 10000 samples at 50 Hz are about 11.3 cycles, so a clock that was not reset could not pass
    // for one at cycle 0.
    renderMono (engine, std::vector<float> (10000, 0.0f), params);
    EXPECT_GT (engine.cycleIndex, 5);
    engine.reset();
    renderMono (engine, one, params);
    EXPECT_EQ (engine.cycleIndex, 0);
    EXPECT_EQ (engine.currentAngle, cycle0) << "after reset";

    renderMono (engine, std::vector<float> (10000, 0.0f), params);
    engine.prepare (rate44k);
    renderMono (engine, one, params);
    EXPECT_EQ (engine.currentAngle, cycle0) << "after prepare";

    // A locked clock takes its cycle from the song position at once, even after reset.
    engine.reset();
    params.sync = true;
    renderMono (engine, one, params, playingAt (10.0));
    EXPECT_EQ (engine.cycleIndex, 2);
    EXPECT_EQ (engine.currentAngle, wrapDegrees360 (evaluateShape (shapeRandom, 0.0, 360.0f, false, 2, nullptr, false)));
}

TEST_F (Clock, SongPositionsBeyondInt32WrapLikeTheirTwosComplement)
{
    // Under the sanitizers, any undefined conversion or overflow here stops the run.
    struct Case { double bars; int32_t cycle; const char* why; };
    // The expected cycle is the bar number modulo 2^32, read as signed: -2147483649 + 4294967296 =
    // 2147483647. Casting a double outside the int32 range directly would be undefined.
    const Case cases[] = {
        { 4294967296.0 + 5.0, 5, "2^32 bars on: the cycle number wraps round to 5" },
        { 2147483648.0, std::numeric_limits<int32_t>::min(), "2^31 bars wraps to the lowest int32" },
        { 2147483647.0, std::numeric_limits<int32_t>::max(), "2^31 - 1 bars is still in range" },
        { -2147483649.0, std::numeric_limits<int32_t>::max(), "below the lowest int32 wraps to the highest" },
        { 1.0e300, 0, "an absurd position is a multiple of 2^32" },
    };

    params.shape = shapeRandom;
    for (const auto& c : cases)
    {
        MotionEngine fresh;
        fresh.prepare (rate44k);
        const auto out = renderMono (fresh, std::vector<float> (64, 0.25f), params, playingAt (c.bars * 4.0));
        EXPECT_EQ (fresh.cycleIndex, c.cycle) << c.why;
        EXPECT_TRUE (allFinite (out.left)) << c.why;
        EXPECT_EQ (fresh.currentAngle, wrapDegrees360 (evaluateShape (shapeRandom, 0.0, 360.0f, false, c.cycle, nullptr, false)))
            << c.why << ": RANDOM plays the wrapped cycle's position";
    }
}

TEST_F (Clock, CycleCountWrapsInsteadOfOverflowing)
{
    params.sync = false;
    params.rate = 100.0f;
    // Set directly, as rendering this many cycles would take far too long. The increment is 100 /
    // 44100 = 0.00227, so the first sample takes 0.999 past 1, and 100 samples cross just once.
    engine.cycleIndex = std::numeric_limits<int32_t>::max();
    engine.cyclePhase = 0.999;
    run (100);
    EXPECT_EQ (engine.cycleIndex, std::numeric_limits<int32_t>::min()) << "the cycle after the highest is the lowest";

    // The phase offset's carry into the next cycle wraps the same way.
    params.shape = shapeRandom;
    params.phase = 1.0f;
    // The run above left the index at the lowest value, so it is set again. Phase 0.5 plus offset
    // 1 is 1.5, which carries one cycle.
    engine.cycleIndex = std::numeric_limits<int32_t>::max();
    engine.cyclePhase = 0.5;
    // This engine has already rendered SPIN, unlike the fresh ones elsewhere, so the flag is
    // cleared before RANDOM's exact angle is expected after a single sample.
    engine.angleReady = false;
    run (1);
    EXPECT_EQ (engine.currentAngle, wrapDegrees360 (evaluateShape (shapeRandom, 0.0, 360.0f, false,
                                                                   std::numeric_limits<int32_t>::min(), nullptr, false)));
}

TEST_F (Clock, TinyBarOrSampleRateNeverLeavesTheClockBroken)
{
    // A bar a million times shorter than a sample: the song position overflows to infinity.
    auto t = playingAt (1.0e10);
    // Division 0 is 8 bars, here 8e-300 beats, and 1e10 / 8e-300 = 1.25e309 is beyond the largest
    // double, about 1.8e308.
    t.beatsPerBar = 1e-300;
    params.division = 0;
    auto out = renderMono (engine, std::vector<float> (64, 0.25f), params, t);
    EXPECT_TRUE (allFinite (out.left));
    EXPECT_GE (engine.cyclePhase, 0.0);
    EXPECT_LT (engine.cyclePhase, 1.0);

    // A vanishing sample rate under an enormous tempo overflows the increment.
    MotionEngine slow;
    slow.prepare (1e-300);
    HostTiming fast;
    // 1e300 / 60 / 1e-300 is far beyond a double's range. The check below asks for a finite phase,
    // not for one in 0..1.
    fast.bpm = 1e300;
    out = renderMono (slow, std::vector<float> (64, 0.25f), params, fast);
    EXPECT_TRUE (allFinite (out.left));
    EXPECT_TRUE (std::isfinite (slow.cyclePhase));
}

// Plays a shape in one-sample blocks so that every sample's angle can be read.
std::vector<float> anglesOf (MotionEngine& engine, const MotionParams& params, int samples)
{
    // The default timing does not lock the clock, so the phase carries from one call to the next
    // instead of restarting at a song position.
    std::vector<float> angles;
    const std::vector<float> one { 0.0f };
    for (int i = 0; i < samples; ++i)
    {
        renderMono (engine, one, params);
        angles.push_back (engine.currentAngle);
    }
    return angles;
}

TEST_F (Clock, HalfTurnJumpsSweepThroughTheBaseAngleSide)
{
    struct Case { float base; const char* whatTheUserHears; };
    const Case cases[] = {
        { 0.0f, "PING-PONG at 180 around the front always sweeps through the front" },
        { 180.0f, "around the back it always sweeps through the back" },
        { 90.0f, "around the right side it sweeps through the right" },
    };

    for (const auto& c : cases)
    {
        MotionEngine fresh;
        fresh.prepare (rate44k);
        MotionParams p;
        p.shape = shapePingPong;
        // A jump of 180 degrees is equally long both ways round, so the shortest path alone cannot
        // decide the direction; the base angle's side must.
        p.range = 180.0f;
        p.angle = c.base;
        p.sync = false;
        p.rate = 5.0f;
        // Without this, an engine that leapt from end to end would stay within the limit and pass
        // without sweeping.
        bool passedMiddle = false;

        for (const auto angle : anglesOf (fresh, p, 44100))
        {
            // Measured from the base so that one limit serves all three cases: with base 180,
            // angle 170 becomes -10.
            const auto relative = wrapDegrees180 (angle - c.base);
            ASSERT_LE (std::fabs (relative), 90.0f + 1e-3f) << c.whatTheUserHears << " (angle " << angle << ")";
            passedMiddle = passedMiddle || std::fabs (relative) < 1.0f;
        }

        EXPECT_TRUE (passedMiddle) << c.whatTheUserHears;
    }
}

TEST_F (Clock, SpinCrossesTheFrontWithoutTurningBack)
{
    params.sync = false;
    params.rate = 20.0f;
    // At 20 Hz a sample turns 0.163 degrees, and 10000 samples make about 4.5 turns, so the front
    // is crossed several times.
    const auto angles = anglesOf (engine, params, 10000);
    for (size_t i = 1; i < angles.size(); ++i)
    {
        // The wrap makes a step from 359.9 to 0.06 about +0.16 instead of -359.84. The upper limit
        // of 1 degree catches leaps forward.
        const auto step = wrapDegrees180 (angles[i] - angles[i - 1]);
        ASSERT_GE (step, 0.0f) << "a clockwise spin never steps back, even where 359 becomes 0; sample " << i;
        ASSERT_LT (step, 1.0f) << i;
    }
}
}
