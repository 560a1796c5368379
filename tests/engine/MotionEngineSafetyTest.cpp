// Bad input, poisoned state, endless motion and clicks.

#include "EngineTestSupport.h"
#include "MotionEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace engineTest;

namespace
{
const float nanF = std::numeric_limits<float>::quiet_NaN();
const float infF = std::numeric_limits<float>::infinity();
const double nanD = std::numeric_limits<double>::quiet_NaN();
const double infD = std::numeric_limits<double>::infinity();

// A busy starting point, so that every field's fallback is audible.
MotionParams busyParams()
{
    MotionParams p;
    p.angle = 60.0f;
    p.shape = shapeSwing;
    p.sync = false;
    p.rate = 3.0f;
    p.range = 200.0f;
    p.phase = 0.3f;
    p.smooth = 20.0f;
    p.width = 100.0f;
    p.depth = 0.8f;
    p.rearTone = 12.0f;
    p.mix = 0.7f;
    p.outputGain = 2.0f;
    p.monoSafe = false;
    return p;
}

// Renders the same input through two fresh engines, three blocks each, and tells whether
// the outputs match bit for bit.
bool soundsTheSame (const MotionParams& a, const MotionParams& b, const HostTiming& ta = {}, const HostTiming& tb = {})
{
    MotionEngine x, y;
    x.prepare (rate44k);
    y.prepare (rate44k);
    const auto left = noise (700, 1), right = noise (700, 2);

    // A first block at other settings, so that the ramps glide to the settings under test.
    const auto start = busyParams();
    renderStereo (x, left, right, start);
    renderStereo (y, left, right, start);

    for (int block = 0; block < 3; ++block)
    {
        const auto outX = renderStereo (x, left, right, a, ta);
        const auto outY = renderStereo (y, left, right, b, tb);
        for (size_t i = 0; i < left.size(); ++i)
            if (! sameBits (outX.left[i], outY.left[i]) || ! sameBits (outX.right[i], outY.right[i]))
                return false;
    }
    return true;
}

struct ParamCase
{
    const char* what;
    std::function<void (MotionParams&)> bad;
    std::function<void (MotionParams&)> same;
};

const std::vector<ParamCase>& paramCases()
{
    static const std::vector<ParamCase> cases {
        { "a NaN angle is the front", [] (auto& p) { p.angle = nanF; }, [] (auto& p) { p.angle = 0.0f; } },
        { "an infinite angle is the front", [] (auto& p) { p.angle = -infF; }, [] (auto& p) { p.angle = 0.0f; } },
        { "a shape past the list is OFF", [] (auto& p) { p.shape = 99; }, [] (auto& p) { p.shape = shapeOff; } },
        { "a negative shape is OFF", [] (auto& p) { p.shape = -3; }, [] (auto& p) { p.shape = shapeOff; } },
        { "a NaN rate is 0.5 Hz", [] (auto& p) { p.rate = nanF; }, [] (auto& p) { p.rate = 0.5f; } },
        { "a huge rate is 100 Hz", [] (auto& p) { p.rate = 1e9f; }, [] (auto& p) { p.rate = 100.0f; } },
        { "a negative rate is 0.001 Hz", [] (auto& p) { p.rate = -1.0f; }, [] (auto& p) { p.rate = 0.001f; } },
        { "a NaN range is a full turn", [] (auto& p) { p.range = nanF; }, [] (auto& p) { p.range = 360.0f; } },
        { "an infinite range is a full turn", [] (auto& p) { p.range = infF; }, [] (auto& p) { p.range = 360.0f; } },
        { "a NaN phase offset is none", [] (auto& p) { p.phase = nanF; }, [] (auto& p) { p.phase = 0.0f; } },
        { "an offset above 1 is 1", [] (auto& p) { p.phase = 7.5f; }, [] (auto& p) { p.phase = 1.0f; } },
        { "a negative offset is none", [] (auto& p) { p.phase = -0.5f; }, [] (auto& p) { p.phase = 0.0f; } },
        { "a NaN smoothing is the shortest", [] (auto& p) { p.smooth = nanF; }, [] (auto& p) { p.smooth = 1.0f; } },
        { "smoothing below 1 ms is 1 ms", [] (auto& p) { p.smooth = 0.25f; }, [] (auto& p) { p.smooth = 1.0f; } },
        { "a NaN width is 180", [] (auto& p) { p.width = nanF; }, [] (auto& p) { p.width = 180.0f; } },
        { "a width past a turn is a turn", [] (auto& p) { p.width = 1000.0f; }, [] (auto& p) { p.width = 360.0f; } },
        { "a negative width is none", [] (auto& p) { p.width = -20.0f; }, [] (auto& p) { p.width = 0.0f; } },
        { "a NaN depth is none", [] (auto& p) { p.depth = nanF; }, [] (auto& p) { p.depth = 0.0f; } },
        { "a depth above 1 is 1", [] (auto& p) { p.depth = 3.0f; }, [] (auto& p) { p.depth = 1.0f; } },
        { "a NaN rear tone is none", [] (auto& p) { p.rearTone = nanF; }, [] (auto& p) { p.rearTone = 0.0f; } },
        { "an infinite rear tone is none", [] (auto& p) { p.rearTone = infF; }, [] (auto& p) { p.rearTone = 0.0f; } },
        { "a negative rear tone is none", [] (auto& p) { p.rearTone = -6.0f; }, [] (auto& p) { p.rearTone = 0.0f; } },
        { "a NaN mix is fully wet", [] (auto& p) { p.mix = nanF; }, [] (auto& p) { p.mix = 1.0f; } },
        { "a mix below 0 is dry", [] (auto& p) { p.mix = -2.0f; }, [] (auto& p) { p.mix = 0.0f; } },
        { "a NaN gain is unity", [] (auto& p) { p.outputGain = nanF; }, [] (auto& p) { p.outputGain = 1.0f; } },
        { "an infinite gain is unity", [] (auto& p) { p.outputGain = infF; }, [] (auto& p) { p.outputGain = 1.0f; } },
        { "a gain above 16 is 16", [] (auto& p) { p.outputGain = 100.0f; }, [] (auto& p) { p.outputGain = 16.0f; } },
        { "a negative gain is silence", [] (auto& p) { p.outputGain = -1.0f; }, [] (auto& p) { p.outputGain = 0.0f; } },
        { "a division below the table is 8 BARS", [] (auto& p) { p.sync = true; p.division = -1; }, [] (auto& p) { p.sync = true; p.division = 0; } },
    };
    return cases;
}

TEST (BadInput, ParameterValuesActAsTheirFallbacks)
{
    for (const auto& c : paramCases())
    {
        auto bad = busyParams(), same = busyParams();
        c.bad (bad);
        c.same (same);
        EXPECT_TRUE (soundsTheSame (bad, same)) << c.what;
    }
}

TEST (BadInput, HostTimingActsAsItsDefaults)
{
    auto p = busyParams();
    p.sync = true;
    p.shape = shapeSpin;

    HostTiming good;
    good.isPlaying = true;
    good.hasPpq = true;
    good.ppqPosition = 3.0;

    struct Case { const char* what; std::function<void (HostTiming&)> bad; std::function<void (HostTiming&)> same; };
    const Case cases[] = {
        { "a NaN tempo is 120", [] (auto& t) { t.bpm = nanD; }, [] (auto& t) { t.bpm = 120.0; } },
        { "an infinite tempo is 120", [] (auto& t) { t.bpm = infD; }, [] (auto& t) { t.bpm = 120.0; } },
        { "a tempo of 1 or less is 120", [] (auto& t) { t.bpm = 0.5; }, [] (auto& t) { t.bpm = 120.0; } },
        { "a NaN bar is 4/4", [] (auto& t) { t.beatsPerBar = nanD; }, [] (auto& t) { t.beatsPerBar = 4.0; } },
        { "a zero bar is 4/4", [] (auto& t) { t.beatsPerBar = 0.0; }, [] (auto& t) { t.beatsPerBar = 4.0; } },
        { "a NaN song position free-runs", [] (auto& t) { t.ppqPosition = nanD; }, [] (auto& t) { t.hasPpq = false; } },
        { "an infinite song position free-runs", [] (auto& t) { t.ppqPosition = -infD; }, [] (auto& t) { t.isPlaying = false; } },
    };

    for (const auto& c : cases)
    {
        auto bad = good, same = good;
        c.bad (bad);
        c.same (same);
        EXPECT_TRUE (soundsTheSame (p, p, bad, same)) << c.what;
    }
}

TEST (BadInput, BrokenSamplesCountAsSilence)
{
    const auto params = busyParams();
    auto left = noise (1000, 3), right = noise (1000, 4);
    auto brokenL = left, brokenR = right;
    auto silentL = left, silentR = right;

    for (size_t i = 0; i + 5 < left.size(); i += 37)
    {
        brokenL[i] = i % 2 != 0 ? nanF : infF;
        brokenR[i + 5] = -infF;
        silentL[i] = 0.0f;
        silentR[i + 5] = 0.0f;
    }

    for (const bool stereo : { true, false })
    {
        MotionEngine a, b;
        a.prepare (rate44k);
        b.prepare (rate44k);
        const auto outBroken = render (a, brokenL, stereo ? &brokenR : nullptr, params);
        const auto outSilent = render (b, silentL, stereo ? &silentR : nullptr, params);
        EXPECT_EQ (outBroken.left, outSilent.left) << (stereo ? "stereo" : "mono");
        EXPECT_EQ (outBroken.right, outSilent.right) << (stereo ? "stereo" : "mono");
    }
}

TEST (BadInput, EveryFieldBrokenAtOnceStillGivesFiniteAudio)
{
    DrawTable table ([] (int i) { return i % 3 == 0 ? nanF : 0.5f; });

    for (const float bad : { nanF, infF, -infF })
        for (int shape = -1; shape <= 7; ++shape)
            for (const bool stereo : { true, false })
            {
                MotionEngine engine;
                engine.drawTable = table.data();
                engine.prepare (rate44k);

                MotionParams p;
                p.angle = p.rate = p.range = p.phase = p.smooth = bad;
                p.width = p.depth = p.rearTone = p.mix = p.outputGain = bad;
                p.shape = shape;
                p.monoSafe = false;
                HostTiming t;
                t.bpm = t.ppqPosition = t.beatsPerBar = static_cast<double> (bad);
                t.isPlaying = t.hasPpq = true;

                auto in = noise (500, 5);
                in[17] = bad;
                for (int block = 0; block < 3; ++block)
                {
                    p.sync = block != 1;
                    const auto out = render (engine, in, stereo ? &in : nullptr, p, t);
                    ASSERT_TRUE (allFinite (out.left)) << bad << " shape " << shape << (stereo ? " stereo" : " mono");
                    ASSERT_TRUE (allFinite (out.right)) << bad << " shape " << shape << (stereo ? " stereo" : " mono");
                }
                EXPECT_TRUE (std::isfinite (engine.displayAngle.load()));
                EXPECT_TRUE (std::isfinite (engine.displayPhase.load()));
            }
}

struct Poisoned : ::testing::Test
{
    MotionEngine engine;
    MotionParams params = busyParams();
    std::vector<float> left = noise (600, 8), right = noise (600, 9);

    void SetUp() override
    {
        engine.prepare (rate44k);
        for (int i = 0; i < 3; ++i)
            renderStereo (engine, left, right, params);
    }

    static bool isClear (const MotionChannel& c)
    {
        return c.lowpass1 == 0.0f && c.lowpass2 == 0.0f && c.delayL == 0.0f && c.delayR == 0.0f && c.writePos == 0
            && std::all_of (c.lineL.begin(), c.lineL.end(), [] (float x) { return x == 0.0f; })
            && std::all_of (c.lineR.begin(), c.lineR.end(), [] (float x) { return x == 0.0f; });
    }
};

TEST_F (Poisoned, BrokenChannelIsClearedAloneAndTheNextBlockIsFinite)
{
    struct Case { const char* what; std::function<void (MotionChannel&)> poison; };
    const Case cases[] = {
        { "a NaN in the first low-pass", [] (auto& c) { c.lowpass1 = nanF; } },
        { "an infinity in the second low-pass", [] (auto& c) { c.lowpass2 = infF; } },
        { "a NaN left-ear delay, which must not become a line index", [] (auto& c) { c.delayL = nanF; } },
        { "an infinite right-ear delay", [] (auto& c) { c.delayR = infF; } },
    };

    for (const auto& c : cases)
    {
        MotionEngine e, t;
        e.prepare (rate44k);
        t.prepare (rate44k);
        renderStereo (e, left, right, params);
        renderStereo (t, left, right, params);

        c.poison (e.channels[1]);
        renderStereo (e, left, right, params);
        renderStereo (t, left, right, params);

        EXPECT_TRUE (isClear (e.channels[1])) << c.what;
        EXPECT_EQ (e.channels[0].lowpass1, t.channels[0].lowpass1) << c.what << ": the other channel carries on";
        EXPECT_EQ (e.channels[0].lineL, t.channels[0].lineL) << c.what;
        EXPECT_EQ (e.smoothedAngle, t.smoothedAngle) << c.what << ": the angle carries on";

        const auto next = renderStereo (e, left, right, params);
        EXPECT_TRUE (allFinite (next.left)) << c.what;
        EXPECT_TRUE (allFinite (next.right)) << c.what;
    }
}

TEST_F (Poisoned, MonoBlockLeavesTheUnusedChannelAlone)
{
    engine.channels[1].lowpass1 = nanF;
    renderMono (engine, left, params);
    EXPECT_TRUE (std::isnan (engine.channels[1].lowpass1)) << "only channels rendered in the block are checked";
}

TEST_F (Poisoned, BrokenAngleIsSeededAgain)
{
    engine.smoothedAngle = nanD;
    renderStereo (engine, left, right, params);
    EXPECT_FALSE (engine.angleReady);

    const auto next = renderStereo (engine, left, right, params);
    EXPECT_TRUE (allFinite (next.left));
    EXPECT_TRUE (std::isfinite (engine.smoothedAngle));
    EXPECT_TRUE (engine.angleReady);
    EXPECT_TRUE (std::isfinite (engine.displayAngle.load()));
}

TEST_F (Poisoned, DelayReadOfNaNReadsTheNewestSample)
{
    auto& line = engine.channels[0].lineL;
    const auto pos = engine.channels[0].writePos;
    EXPECT_EQ (engine.readDelay (line, pos, nanF), line[static_cast<size_t> (pos)]);
    EXPECT_EQ (engine.readDelay (line, pos, -infF), line[static_cast<size_t> (pos)]) << "below 0 reads the newest";
    EXPECT_EQ (engine.readDelay (line, pos, infF), engine.readDelay (line, pos, 124.0f)) << "beyond the line reads its end";

    MotionEngine unprepared;
    EXPECT_EQ (unprepared.readDelay (unprepared.channels[0].lineL, 0, 3.0f), 0.0f) << "no line, no read";
}

// Samples near the float limit that overflow a channel's shaded sum while its low-passes stay
// finite, so that only the line takes an infinity: half the limit below 0 for a while pulls both
// low-passes down, three samples half the limit above 0 lift the first one past 0 while the
// second still lags far below, and the limit itself then overflows only the sum against the
// second.
std::vector<float> overflowBurst()
{
    const auto top = std::numeric_limits<float>::max();
    std::vector<float> burst (30, -0.5f * top);
    burst.insert (burst.end(), 3, 0.5f * top);
    burst.push_back (top);
    return burst;
}

TEST_F (Poisoned, AnOverflowInTheLinesIsClearedAndTheNextBlockIsFinite)
{
    struct Case { const char* what; float angle; bool stereo; size_t ordinaryAfter; };
    const Case cases[] = {
        { "mono in front, the overflow in the block's last sample", 0.0f, false, 0 },
        { "mono at the right, the overflow four samples before the end, deep in the far-ear delay", 90.0f, false, 4 },
        { "mono at the right, the overflow twenty samples before the end, where the lines wrap round", 90.0f, false, 20 },
        { "the right input of a stereo pair, the overflow four samples before the end", 90.0f, true, 4 },
    };

    for (const auto& c : cases)
    {
        MotionParams p;
        p.angle = c.angle;
        p.width = 0.0f;  // both inputs of a pair at the angle, the right one too at the full delay
        p.depth = 1.0f;
        p.monoSafe = false;

        // A second at these settings first, so that the far ear sits at its full delay.
        MotionEngine e, twin;
        for (auto* engine : { &e, &twin })
        {
            engine->prepare (rate44k);
            const auto settle = noise (44100, 30);
            render (*engine, settle, c.stereo ? &settle : nullptr, p);
        }

        const auto clean = noise (200, 31);
        auto hit = clean;
        const auto burst = overflowBurst();
        std::copy (burst.begin(), burst.end(), hit.end() - static_cast<std::ptrdiff_t> (burst.size() + c.ordinaryAfter));

        if (c.stereo)
        {
            renderStereo (e, clean, hit, p);
            renderStereo (twin, clean, clean, p);
            EXPECT_TRUE (isClear (e.channels[1])) << c.what;
            EXPECT_EQ (e.channels[0].lineL, twin.channels[0].lineL) << c.what << ": the other channel carries on";
            EXPECT_EQ (e.channels[0].lineR, twin.channels[0].lineR) << c.what;
        }
        else
        {
            renderMono (e, hit, p);
            EXPECT_TRUE (isClear (e.channels[0])) << c.what;
        }

        const auto next = render (e, clean, c.stereo ? &clean : nullptr, p);
        EXPECT_TRUE (allFinite (next.left)) << c.what;
        EXPECT_TRUE (allFinite (next.right)) << c.what;
    }
}

TEST (BadInput, HugeAnglesAndRangesKeepTheOutputAndTheDisplayFinite)
{
    const auto top = std::numeric_limits<float>::max();
    struct Case { const char* what; int shape; float range, firstAngle, laterAngle; };
    const Case cases[] = {
        { "a swing of 3e38 degrees about 2e38", shapeSwing, 3.0e38f, 2.0e38f, 2.0e38f },
        { "a triangle over the whole float range at its top", shapeTriangle, top, top, top },
        { "random positions over the whole float range at its bottom", shapeRandom, top, -top, -top },
        { "a huge base angle that changes sign after the first block", shapeSwing, 360.0f, 3.0e38f, -3.0e38f },
    };

    for (const auto& c : cases)
        for (const bool stereo : { true, false })
        {
            MotionEngine engine;
            engine.prepare (rate44k);
            MotionParams p;
            p.shape = c.shape;
            p.range = c.range;
            p.sync = false;
            p.rate = 7.0f;
            p.monoSafe = false;
            const auto in = noise (4410, 40);

            for (int block = 0; block < 3; ++block)
            {
                p.angle = block == 0 ? c.firstAngle : c.laterAngle;
                const auto out = render (engine, in, stereo ? &in : nullptr, p);
                ASSERT_TRUE (allFinite (out.left) && allFinite (out.right))
                    << c.what << (stereo ? ", stereo" : ", mono") << ", block " << block;
                const auto shown = engine.displayAngle.load();
                ASSERT_TRUE (shown >= 0.0f && shown < 360.0f) << c.what << ": the radar shows " << shown;
            }
        }

    // Cycle 0's random position lies below the base angle: at the bottom of the float range the
    // sum passes it at every sample, and the sound stays at the base angle.
    MotionEngine randomAtTheBottom, heldAtTheBottom;
    randomAtTheBottom.prepare (rate44k);
    heldAtTheBottom.prepare (rate44k);
    MotionParams p;
    p.angle = -top;
    p.range = top;
    p.shape = shapeOff;
    const auto in = noise (4410, 41);
    const auto held = renderMono (heldAtTheBottom, in, p);
    p.shape = shapeRandom;
    const auto random = renderMono (randomAtTheBottom, in, p);
    EXPECT_EQ (random.left, held.left);
    EXPECT_EQ (random.right, held.right);
}

TEST (EndlessMotion, LongSpinKeepsTheAnglesWithinAHundredTurns)
{
    for (const bool ccw : { false, true })
    {
        const char* const direction = ccw ? "counter-clockwise" : "clockwise";
        MotionEngine engine;
        engine.prepare (rate44k);
        MotionParams params;
        params.shape = shapeSpin;
        params.sync = false;
        params.rate = 100.0f;
        params.ccw = ccw;
        const std::vector<float> block (512, 0.25f);
        int folds = 0;
        double previous = 0.0;

        for (int b = 0; b < 2000; ++b)  // 23 s: 2300 turns
        {
            renderMono (engine, block, params);
            ASSERT_LE (std::fabs (engine.unwrappedTarget), 36000.0) << direction << ", block " << b;

            // A block moves the target by some 420 degrees; a fold moves it by a hundred turns.
            if (std::fabs (engine.unwrappedTarget - previous) > 18000.0)
            {
                ++folds;
                // Whole turns are taken off rounding down, so either way it lands in the first turn.
                EXPECT_GE (engine.unwrappedTarget, 0.0) << direction << ", block " << b;
                EXPECT_LT (engine.unwrappedTarget, 360.0) << direction << ", block " << b;
                // The rendered angle came from the accumulator before it was brought back.
                EXPECT_NEAR (wrapDegrees180 (wrapDegrees360 (static_cast<float> (engine.smoothedAngle)) - engine.currentAngle), 0.0f, 0.01f)
                    << direction << ": bringing it back moves the sound only by float rounding";
                EXPECT_LT (std::fabs (engine.unwrappedTarget - engine.smoothedAngle), 360.0) << direction << ": their difference is kept";
            }
            previous = engine.unwrappedTarget;
        }

        EXPECT_GE (folds, 20) << direction;
    }
}

// The no-click bound.
//
// For a constant input of amplitude A (after the low-pass has settled, so the rear shade has
// nothing left to shade), one output is G (m W + (1 - m) D): dry D (|D| <= A), wet W summed
// over the channels (|W| <= channels * A), mix m, gain G <= 16. From one sample to the next:
//
//   |dOut| <= |dG| max|mW + (1-m)D| + G (|dm| max|W - D| + m |dW|) + |dG| (|dm| max|W - D| + |dW|)
//
// Ramps: every ramp glides over R = 20 ms with a step of at most its whole span / R:
//   |dG| <= 16/R, |dm| <= 1/R, |d depth| <= 1/R, |d halfWidth| <= 180/R degrees.
//
// Wet: each line holds v cos q (or v sin q), v = A rearGain. Per radian of the position, rearGain
// moves by at most 0.1 and the pan angle q by at most pi/4 (1 + 0.3): 1.1210 together; per
// radian of half width q moves by at most pi/4 = 0.7854; per unit of depth by 0.2 + 0.3 pi/4 =
// 0.4356. The far-ear delay glides by at most g maxDelay = 0.1297 samples per sample, so a line
// read moves at most 1.1297 times as fast as the line's content.
//
// Angle: the smoother's step is a (1 - a)-weighted average of the target's steps d,
// |dAngle| <= a sum_j (1 - a)^j |d_(n-j)|. For a shape that moves continuously that is at most
// its largest step per sample; for one that jumps by at most J once every N samples it is at
// most a J / (1 - (1 - a)^N). Two float roundings of the angle (at most 0.004 degrees each
// below 36000) are added.
struct ClickCase
{
    int shape;
    bool sync;  // false: free rate 100 Hz; true: 1/32 at 300 BPM, locked (40 Hz)
    const char* name;
};

double cycleFrequency (bool sync) { return sync ? 300.0 / 60.0 / 0.125 : 100.0; }

// The largest step per sample of the smoothed angle, in degrees, for the settings below.
double largestAngleStep (int shape, double frequency, double rate, double a)
{
    const double samplesPerCycle = rate / frequency;
    auto jumping = [a] (double jump, double everySamples)
    { return a * jump / (1.0 - std::pow (1.0 - a, std::floor (everySamples))); };

    switch (shape)
    {
        case shapeSpin: return 360.0 / samplesPerCycle;
        case shapeSwing: return 180.0 * 6.283185307179586 / samplesPerCycle;
        case shapePingPong: return jumping (180.0, samplesPerCycle / 2.0);
        case shapeTriangle: return 720.0 / samplesPerCycle;
        case shapeRandom: return jumping (180.0, samplesPerCycle);
        case shapeDraw: return jumping (180.0 * 2.0 / 7.0, samplesPerCycle / 8.0);  // eight stairs
        default: return 0.0;
    }
}

double clickBound (int shape, double frequency, bool stereo, double rate)
{
    const double A = 0.25, gMax = 16.0;
    const double R = std::round (rate * 0.02);
    const double a = 1.0 - std::exp (-1.0 / (8.0 * 0.001 * rate));
    const double g = 1.0 - std::exp (-1.0 / (rate * 0.005));
    const double channels = stereo ? 2.0 : 1.0;
    const double toRadians = 3.14159265358979 / 180.0;

    const double dAngle = (largestAngleStep (shape, frequency, rate, a) + 0.008) * toRadians;
    const double dHalfWidth = 180.0 / R * toRadians;
    const double dDepth = 1.0 / R, dMix = 1.0 / R, dGain = gMax / R;

    const double lineStep = A * (1.1210 * dAngle + 0.7854 * dHalfWidth + 0.4356 * dDepth) + 1e-6;
    const double dWet = channels * (1.0 + g * rate * 0.00065) * lineStep;
    const double wetMinusDry = (channels + 1.0) * A, level = channels * A;

    return dGain * level + gMax * (dMix * wetMinusDry + dWet) + dGain * (dMix * wetMinusDry + dWet);
}

struct ClickRun
{
    double largestStep = 0.0;
    double loudest = 0.0;
};

// Renders a constant input for 1.5 s in 300-sample blocks while every ramped parameter jumps
// between its extremes, each on its own period, and measures the output's steps.
ClickRun runClickTest (const ClickCase& c, bool stereo, bool monoSafe, double rate, bool withInputStep = false)
{
    DrawTable stairs ([] (int i) { return -1.0f + 2.0f * static_cast<float> (i / 16) / 7.0f; });
    MotionEngine engine;
    engine.drawTable = stairs.data();
    engine.prepare (rate);

    MotionParams p;
    p.shape = c.shape;
    p.angle = 45.0f;
    p.range = 360.0f;
    p.drawStep = true;
    p.sync = c.sync;
    p.rate = 100.0f;
    p.division = 16;
    p.monoSafe = monoSafe;

    HostTiming t;
    t.bpm = 300.0;
    t.isPlaying = true;
    t.hasPpq = true;

    const int blockSize = 300;
    const int warmUp = static_cast<int> (rate * 0.2) / blockSize;
    const int blocks = static_cast<int> (rate * 1.5) / blockSize;
    std::vector<float> in (blockSize, 0.25f);
    ClickRun result;
    float lastL = 0.0f, lastR = 0.0f;

    for (int b = 0; b < warmUp + blocks; ++b)
    {
        const int k = std::max (0, b - warmUp);
        p.width = (k / 1) % 2 != 0 ? 360.0f : 0.0f;
        p.depth = (k / 2) % 2 != 0 ? 1.0f : 0.0f;
        p.rearTone = (k / 3) % 2 != 0 ? 18.0f : 0.0f;
        p.mix = (k / 5) % 2 != 0 ? 0.0f : 1.0f;
        p.outputGain = (k / 7) % 2 != 0 ? 0.0f : 16.0f;

        if (withInputStep && b == warmUp + 3)
            std::fill (in.begin() + blockSize / 2, in.end(), -0.25f);

        const auto out = render (engine, in, stereo ? &in : nullptr, p, t);
        t.ppqPosition += blockSize * t.bpm / 60.0 / rate;

        for (int i = 0; i < blockSize; ++i)
        {
            if (b >= warmUp)
            {
                result.largestStep = std::max ({ result.largestStep, std::fabs (static_cast<double> (out.left[i] - lastL)),
                                                 std::fabs (static_cast<double> (out.right[i] - lastR)) });
                result.loudest = std::max ({ result.loudest, std::fabs (static_cast<double> (out.left[i])),
                                             std::fabs (static_cast<double> (out.right[i])) });
            }
            lastL = out.left[i];
            lastR = out.right[i];
        }
    }

    return result;
}

const ClickCase clickCases[] = {
    { shapeOff, false, "OFF" },
    { shapeSpin, false, "SPIN at 100 Hz" },         { shapeSpin, true, "SPIN at 1/32, 300 BPM" },
    { shapeSwing, false, "SWING at 100 Hz" },       { shapeSwing, true, "SWING at 1/32, 300 BPM" },
    { shapePingPong, false, "PING-PONG at 100 Hz" }, { shapePingPong, true, "PING-PONG at 1/32, 300 BPM" },
    { shapeTriangle, false, "TRIANGLE at 100 Hz" }, { shapeTriangle, true, "TRIANGLE at 1/32, 300 BPM" },
    { shapeRandom, false, "RANDOM at 100 Hz" },     { shapeRandom, true, "RANDOM at 1/32, 300 BPM" },
    { shapeDraw, false, "DRAW stairs, stepped, at 100 Hz" }, { shapeDraw, true, "DRAW stairs, stepped, at 1/32, 300 BPM" },
};

TEST (NoClick, FastestMotionAndJumpingParametersStayUnderTheBound)
{
    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& c : clickCases)
            for (const bool stereo : { true, false })
                for (const bool monoSafe : { false, true })
                {
                    const auto bound = clickBound (c.shape, cycleFrequency (c.sync), stereo, rate);
                    const auto run = runClickTest (c, stereo, monoSafe, rate);
                    EXPECT_LT (run.largestStep, bound)
                        << c.name << (stereo ? ", stereo" : ", mono") << (monoSafe ? ", Mono Safe" : ", far-ear delay")
                        << " at " << rate << " Hz";
                    // Measured steps come to between a fifth and two fifths of the bound.
                    EXPECT_GT (run.loudest, 10.0 * bound) << "the bound is small against the level: " << c.name;
                }
}

TEST (NoClick, TheMeasurementCatchesARealClick)
{
    // A step in the input itself jumps the output by about the whole level, far over the bound.
    const ClickCase spin { shapeSpin, false, "SPIN" };
    const auto run = runClickTest (spin, true, false, 44100.0, true);
    EXPECT_GT (run.largestStep, clickBound (shapeSpin, 100.0, true, 44100.0));
}
}
