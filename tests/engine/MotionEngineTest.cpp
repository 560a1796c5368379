// Preparing, resetting and rendering: what a listener hears at the documented positions.

#include "EngineTestSupport.h"
#include "MotionEngine.h"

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
// A broken audio sample, in contrast to nanD and infD above, which stand for broken sample rates.
const float nanF = std::numeric_limits<float>::quiet_NaN();

struct PrepareCase
{
    double rate;
    // The rate the engine must store: the given one when it is finite and above zero, otherwise
    // 44100, with lines and ramps sized from the stored value.
    double storedRate;
    // The smallest power of two, from 64 up to 2^20, that holds ceil (rate * 0.002) + 8 samples.
    // At 44100 that is 89 + 8 = 97, so 128.
    int32_t lineSize;
    // 20 ms in samples, rounded to nearest and kept between 1 and the int32 limit.
    int32_t rampSamples;
    const char* whatTheHostDoes;
};

// The rows at 28000, 60000 and 524284000 sit exactly on a boundary: 56 + 8 = 64, 120 + 8 = 128 and
// 1048568 + 8 = 2^20. A rounding error upwards in the 2 ms product would double the first two
// lines.
const PrepareCase prepareCases[] = {
    { 8000.0, 8000.0, 64, 160, "a telephone-rate session" },
    { 11025.0, 11025.0, 64, 221, "quarter CD rate: 20 ms is 220.5 samples, rounded up, not down" },
    { 22050.0, 22050.0, 64, 441, "half CD rate" },
    { 44100.0, 44100.0, 128, 882, "CD rate" },
    { 48000.0, 48000.0, 128, 960, "video rate" },
    { 88200.0, 88200.0, 256, 1764, "double CD rate" },
    { 96000.0, 96000.0, 256, 1920, "double video rate" },
    { 176400.0, 176400.0, 512, 3528, "quadruple CD rate" },
    { 192000.0, 192000.0, 512, 3840, "quadruple video rate" },
    { 28000.0, 28000.0, 64, 560, "2 ms and 8 samples exactly fill 64: no doubling" },
    { 60000.0, 60000.0, 128, 1200, "2 ms and 8 samples exactly fill 128: no doubling" },
    { 0.0, 44100.0, 128, 882, "a host that reports no rate" },
    { -48000.0, 44100.0, 128, 882, "a negative rate" },
    { nanD, 44100.0, 128, 882, "a NaN rate" },
    { infD, 44100.0, 128, 882, "an infinite rate, which would never finish sizing the lines" },
    { -infD, 44100.0, 128, 882, "minus infinity" },
    { 1e-9, 1e-9, 64, 1, "a vanishing rate still ramps over at least one sample" },
    { 1.0e300, 1.0e300, 1 << 20, std::numeric_limits<int32_t>::max(), "an absurd rate: lines stop at 2^20, ramps at the int32 limit" },
    { 524284000.0, 524284000.0, 1 << 20, 10485680, "the highest rate that still gets 2 ms + 8 samples of line" },
};

TEST (MotionEnginePrepare, SizesLinesAndRampsForTheRate)
{
    for (const auto& c : prepareCases)
    {
        // A new engine for each row, so no size or write position can be left over from the row
        // before.
        MotionEngine engine;
        engine.prepare (c.rate);

        EXPECT_EQ (engine.sampleRate, c.storedRate) << c.whatTheHostDoes;
        EXPECT_EQ (engine.lineSize, c.lineSize) << c.whatTheHostDoes;
        // With a power-of-two size, size - 1 has all the lower bits set, so an AND with it wraps
        // an index: 128 gives 127, and index 128 becomes 0.
        EXPECT_EQ (engine.lineMask, c.lineSize - 1) << c.whatTheHostDoes;
        EXPECT_EQ (engine.rampSamples, c.rampSamples) << c.whatTheHostDoes;

        for (const auto& channel : engine.channels)
        {
            ASSERT_EQ (channel.lineL.size(), static_cast<size_t> (c.lineSize)) << c.whatTheHostDoes;
            ASSERT_EQ (channel.lineR.size(), static_cast<size_t> (c.lineSize)) << c.whatTheHostDoes;
            EXPECT_EQ (channel.writePos, 0);
        }
    }
}

TEST (MotionEnginePrepare, LinesHoldTwoMillisecondsAndEightSamplesAtEveryRate)
{
    // Steps of 7 % give about ten rates within each doubling, so the sweep meets line sizes both
    // nearly full and just doubled. The highest rate needs about 1500 samples, far below the 2^20
    // limit.
    for (double rate = 1000.0; rate < 800000.0; rate *= 1.07)
    {
        MotionEngine engine;
        engine.prepare (rate);
        const auto needed = std::ceil (rate * 0.002) + 8.0;
        EXPECT_GE (engine.lineSize, needed) << rate;
        // 64 is the smallest line and may be larger than needed, as at 1000 Hz, where 10 samples
        // would do. Above it, half the line must be too short.
        EXPECT_TRUE (engine.lineSize == 64 || engine.lineSize / 2 < needed) << "no larger than needed at " << rate;
        // This proves a power of two only because the mask is size - 1, which the table test above
        // checks.
        EXPECT_EQ (engine.lineSize & engine.lineMask, 0) << "a power of two at " << rate;
    }
}

TEST (MotionEnginePrepare, AbsurdRateStillRendersFiniteAudio)
{
    MotionEngine engine;
    engine.prepare (1.0e300);
    MotionParams params;
    params.shape = shapeSpin;
    // With Mono Safe off the far-ear delay is in play. 0.65 ms at this rate is vastly more samples
    // than the 2^20 in a line, and more than a float can hold, yet the output must stay finite.
    params.monoSafe = false;
    const auto in = noise (256, 1);
    const auto out = renderStereo (engine, in, in, params);
    EXPECT_TRUE (allFinite (out.left));
    EXPECT_TRUE (allFinite (out.right));
}

// Runs a few blocks so that every kind of state is away from zero.
void dirty (MotionEngine& engine)
{
    MotionParams params;
    params.shape = shapeSpin;
    params.sync = false;
    params.rate = 3.0f;
    params.monoSafe = false;
    // To the side, where the far ear is delayed, so the delay state moves too.
    params.angle = 90.0f;
    // At 44.1 kHz 1000 samples outlast both the 128-sample line and the 882-sample ramp.
    const auto in = noise (1000, 7);
    renderStereo (engine, in, in, params);
    // The first block after a fresh start takes its mix directly; changing it here makes the
    // second one run a real ramp.
    params.mix = 0.3f;
    renderStereo (engine, in, in, params);
}

// Checks the sound state of all channels, the cycle position and the two ready flags. Ramp values
// and the display angle are left out, because a fresh engine may still hold old ones.
void expectFresh (const MotionEngine& engine, const char* after)
{
    for (const auto& channel : engine.channels)
    {
        EXPECT_EQ (channel.lowpass1, 0.0f) << after;
        EXPECT_EQ (channel.lowpass2, 0.0f) << after;
        EXPECT_EQ (channel.delayL, 0.0f) << after;
        EXPECT_EQ (channel.delayR, 0.0f) << after;
        EXPECT_EQ (channel.writePos, 0) << after;
        // The ASSERT leaves only this helper at the first wrong sample; the calling test carries
        // on.
        for (const auto x : channel.lineL)
            ASSERT_EQ (x, 0.0f) << after;
        for (const auto x : channel.lineR)
            ASSERT_EQ (x, 0.0f) << after;
    }
    EXPECT_EQ (engine.cyclePhase, 0.0) << after;
    EXPECT_EQ (engine.cycleIndex, 0) << after;
    // With both flags false the next block starts at its targets instead of gliding from old
    // values, as the test after next shows.
    EXPECT_FALSE (engine.angleReady) << after;
    EXPECT_FALSE (engine.rampsReady) << after;
}

TEST (MotionEngineLifecycle, PrepareAndResetStartFresh)
{
    MotionEngine engine;
    engine.prepare (rate44k);
    dirty (engine);
    const auto shownAngle = engine.displayAngle.load();
    // The address of the buffer itself: if it is the same after reset, the vector has kept its
    // memory and only the contents were cleared.
    const auto linesBefore = engine.channels[0].lineL.data();

    engine.reset();
    expectFresh (engine, "reset");
    EXPECT_EQ (engine.channels[0].lineL.data(), linesBefore) << "reset must not reallocate";
    EXPECT_EQ (engine.lineSize, 128);

    // Dirtied again, since after the reset a prepare that cleared nothing would pass unnoticed.
    dirty (engine);
    engine.prepare (96000.0);
    expectFresh (engine, "prepare at a new rate");
    EXPECT_EQ (engine.lineSize, 256);
    // shownAngle was read before the reset, but the second dirty repeats the same blocks from a
    // fresh state at the same rate, so it ends at the same angle and an exact comparison holds.
    EXPECT_EQ (engine.displayAngle.load(), shownAngle) << "the radar keeps showing the last angle until the next block";
}

TEST (MotionEngineLifecycle, FirstBlockAfterResetStartsAtItsTargetsWithoutAGlide)
{
    MotionEngine engine;
    engine.prepare (rate44k);
    dirty (engine);
    engine.reset();

    MotionParams params;
    params.angle = 123.0f;
    params.mix = 0.25f;
    params.width = 40.0f;
    params.outputGain = 2.0f;
    // One sample only: a glide would have covered just 1/882 of its way, so values at their
    // targets prove that none took place.
    const std::vector<float> one { 0.5f };
    renderStereo (engine, one, one, params);

    EXPECT_EQ (engine.currentAngle, 123.0f) << "the sound is at the new angle from the first sample";
    EXPECT_EQ (engine.mixRamp.current, 0.25f);
    EXPECT_EQ (engine.mixRamp.remaining, 0);
    // The ramp runs on half the width, the offset of each stereo input from the angle: 40 / 2 =
    // 20.
    EXPECT_EQ (engine.halfWidthRamp.current, 20.0f);
    EXPECT_EQ (engine.outputGainRamp.current, 2.0f);
    // Depth and rear tone are not set above, so these two lines also pin their defaults in
    // MotionParams.
    EXPECT_EQ (engine.depthRamp.current, 0.5f);
    // Rear tone is ramped as the natural logarithm of a gain, not in decibels: 6 dB is about 6 *
    // ln (10) / 20, and exp (-0.6907758) is 0.5012.
    EXPECT_FLOAT_EQ (engine.rearToneRamp.current, 0.6907758f);
}

TEST (MotionEngineLifecycle, NoSamplesWritesNothingAndChangesNothing)
{
    MotionEngine engine;
    engine.prepare (rate44k);
    dirty (engine);

    const auto phase = engine.cyclePhase;
    const auto angle = engine.smoothedAngle;
    const auto lowpass = engine.channels[0].lowpass1;
    const auto pos = engine.channels[0].writePos;
    // A copy of the whole ramp, so that a new target can be told from the old one later.
    const auto mix = engine.mixRamp;

    MotionParams params;
    // Both values differ from what dirty left behind. An engine that took over new targets before
    // looking at the sample count would show it in mixRamp.target.
    params.angle = 200.0f;
    params.mix = 0.0f;
    float in[4] = { 1, 1, 1, 1 };
    // The sevens are markers: any write to the outputs, even of silence, would replace them.
    float outL[4] = { 7, 7, 7, 7 }, outR[4] = { 7, 7, 7, 7 };

    // The smallest int is a case of its own because it has no positive counterpart, so negating it
    // overflows.
    for (const int n : { 0, -1, -1000, std::numeric_limits<int>::min() })
    {
        engine.process (in, in, outL, outR, n, params, {});
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (outL[i], 7.0f) << n;
            EXPECT_EQ (outR[i], 7.0f) << n;
        }
    }

    EXPECT_EQ (engine.cyclePhase, phase);
    EXPECT_EQ (engine.smoothedAngle, angle);
    EXPECT_EQ (engine.channels[0].lowpass1, lowpass);
    EXPECT_EQ (engine.channels[0].writePos, pos);
    EXPECT_EQ (engine.mixRamp.target, mix.target);
    EXPECT_EQ (engine.mixRamp.remaining, mix.remaining);
}

TEST (MotionEngineLifecycle, UnpreparedEnginePassesAudioThrough)
{
    MotionEngine engine;
    // A value that no render here would produce, so that any write to it shows.
    engine.displayAngle.store (42.0f);
    MotionParams params;
    params.angle = 90.0f;
    params.shape = shapeSpin;
    // A gain of 0 would silence the output if it were applied, so audio coming through shows that
    // the settings are ignored before prepare.
    params.outputGain = 0.0f;

    // The broken samples sit at different positions on the two sides. At index 1 the left is NaN
    // and must become 0 while the right keeps its 0.125: one side must not mute the other.
    const std::vector<float> left { 0.5f, nanF, -0.25f, std::numeric_limits<float>::infinity(), 1.0f };
    const std::vector<float> right { -0.5f, 0.125f, nanF, 0.75f, -std::numeric_limits<float>::infinity() };

    const auto stereo = renderStereo (engine, left, right, params);
    EXPECT_EQ (stereo.left, (std::vector<float> { 0.5f, 0.0f, -0.25f, 0.0f, 1.0f })) << "left unchanged, broken samples as 0";
    EXPECT_EQ (stereo.right, (std::vector<float> { -0.5f, 0.125f, 0.0f, 0.75f, 0.0f })) << "right unchanged";

    const auto mono = renderMono (engine, left, params);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Cleaned first, then scaled by cos 45 degrees: 0.5 gives about 0.3536 on both ears, and
        // NaN gives 0.
        const auto expected = (std::isfinite (left[i]) ? left[i] : 0.0f) * 0.70710677f;
        EXPECT_EQ (mono.left[i], expected) << "mono at the centre on the left, sample " << i;
        EXPECT_EQ (mono.right[i], expected) << "and on the right";
    }

    EXPECT_EQ (engine.displayAngle.load(), 42.0f) << "no display value is touched";
    EXPECT_FALSE (engine.angleReady);
    EXPECT_FALSE (engine.rampsReady);
    EXPECT_EQ (engine.cyclePhase, 0.0);
}

// A prepared engine at 44.1 kHz with the settings of a rendering case.
struct Rendering : ::testing::Test
{
    MotionEngine engine;
    // Each TEST_F gets a new fixture, so settings start from the defaults there. Within one test
    // they persist, also from one turn of a loop to the next.
    MotionParams params;

    void SetUp() override { engine.prepare (rate44k); }
};

TEST_F (Rendering, StereoInFrontIsTransparentAtAnyDepthAndRearTone)
{
    // At the default width of 180 the inputs sit 90 degrees to either side. A mono sound at 90
    // would be pulled in by depth, so the pull and the shading here must follow the central angle,
    // 0, and not the position of each input.
    const auto left = noise (2000, 11), right = noise (2000, 12);

    for (const float depth : { 0.0f, 0.5f, 1.0f })
        for (const float rearTone : { 0.0f, 6.0f, 18.0f })
            for (const bool monoSafe : { true, false })
            {
                // Not the engine of the fixture: a used one would glide to the new settings, and
                // the first samples would differ.
                MotionEngine fresh;
                fresh.prepare (rate44k);
                params.depth = depth;
                params.rearTone = rearTone;
                params.monoSafe = monoSafe;
                const auto out = renderStereo (fresh, left, right, params);

                // cos (1.5707964) is about -4.4e-8 in float, so the right input leaks that much.
                for (size_t i = 0; i < left.size(); ++i)
                {
                    ASSERT_NEAR (out.left[i], left[i], 1e-7) << "depth " << depth << " rear tone " << rearTone << " sample " << i;
                    ASSERT_NEAR (out.right[i], right[i], 1e-7) << "depth " << depth << " rear tone " << rearTone << " sample " << i;
                }
            }
}

TEST_F (Rendering, MonoInFrontIsCentredDryAndWetAlike)
{
    const auto in = noise (1000, 13);

    for (const float mix : { 0.0f, 0.5f, 1.0f })
    {
        MotionEngine fresh;
        fresh.prepare (rate44k);
        // The wet centre and the dry mono signal both have the gain cos 45 degrees, so no mix
        // ratio may change the level.
        params.mix = mix;
        const auto out = renderMono (fresh, in, params);
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], in[i] * 0.70710677f, 1e-7) << "mix " << mix;
            ASSERT_NEAR (out.right[i], in[i] * 0.70710677f, 1e-7) << "mix " << mix;
        }
    }
}

TEST_F (Rendering, MonoAtTheRightSideFollowsThePanLaw)
{
    params.angle = 90.0f;
    params.depth = 1.0f;
    // Without rear tone the low and high parts are added back at equal level, so the wet path is a
    // plain gain and can be compared sample by sample.
    params.rearTone = 0.0f;

    // rear 0.5 gives rearGain 0.9; side pull 0.7 gives the pan angle 0.85 * pi/2.
    const double q = 0.85 * 1.5707963267948966;
    const double leftGain = 0.9 * std::cos (q), rightGain = 0.9 * std::sin (q);
    // Checks the hand-worked formula before it is used to judge the engine. The squares add up to
    // 0.9 * 0.9 = 0.81, as expected of a cosine and sine pan.
    EXPECT_NEAR (leftGain, 0.2101, 1e-4);
    EXPECT_NEAR (rightGain, 0.8751, 1e-4);

    const auto in = noise (1000, 14);
    const auto out = renderMono (engine, in, params);
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_NEAR (out.left[i], in[i] * leftGain, 1e-6) << i;
        ASSERT_NEAR (out.right[i], in[i] * rightGain, 1e-6) << i;
    }
}

TEST_F (Rendering, MonoSafeOffDelaysTheFarEarByUpTo065Milliseconds)
{
    params.angle = 90.0f;
    params.depth = 1.0f;
    params.rearTone = 0.0f;
    params.monoSafe = false;

    // The first sample already glides: delay = 28.665 * g with g = 1 - exp (-1 / 220.5).
    const std::vector<float> one { 0.0f };
    // The angle starts at its target in the first block, but the delay does not: it glides from 0
    // with a 5 ms time constant, and one sample takes it to about 0.13.
    renderMono (engine, one, params);
    EXPECT_NEAR (engine.channels[0].delayL, 28.665 * 0.0045249, 1e-5) << "the glide's first step";
    EXPECT_EQ (engine.channels[0].delayR, 0.0f) << "a sound on the right never delays the right ear";

    // After a second (200 time constants) the left ear sits 28.665 samples late.
    renderMono (engine, std::vector<float> (44100, 0.0f), params);
    EXPECT_NEAR (engine.channels[0].delayL, 28.665f, 1e-3);

    std::vector<float> impulse (100, 0.0f);
    // Delayed by 28.665 samples it lands at 38.665, between two samples: 0.335 of it goes to
    // sample 38 and 0.665 to sample 39.
    impulse[10] = 1.0f;
    const auto out = renderMono (engine, impulse, params);

    // The right ear hears the impulse at once; the left ear spreads it over samples 38 and 39.
    EXPECT_NEAR (out.right[10], 0.8751, 1e-4);
    EXPECT_NEAR (out.left[10], 0.0f, 1e-6);
    // The two shares add up to the full left gain, so the fractional delay loses no level.
    EXPECT_NEAR (out.left[38] + out.left[39], 0.2101, 1e-4);
    EXPECT_NEAR (out.left[39] / (out.left[38] + out.left[39]), 0.665, 1e-3) << "the fraction 0.665 of a sample";
}

TEST_F (Rendering, MonoSafeOnNeverDelays)
{
    params.angle = 90.0f;
    params.depth = 1.0f;
    // Mono Safe is on by default. A full second is enough for a delay to settle at its full value,
    // so even a slow glide would show here.
    renderMono (engine, std::vector<float> (44100, 0.0f), params);
    EXPECT_EQ (engine.channels[0].delayL, 0.0f);
    EXPECT_EQ (engine.channels[0].delayR, 0.0f);
}

struct PanCase
{
    float angle;
    float depth;
    double leftGain, rightGain;  // of a mono input, rear tone 0, Mono Safe on
    double farEarDelay;          // samples at 44100 Hz with Mono Safe off, on the ear away from the sound
    const char* whatTheUserHears;
};

// Worked by hand from the pan law: rear = (1 - cos) / 2, side = |sin|, gain 1 - 0.2 rear depth,
// pan angle (sin * 0.5 (1 - 0.3 depth side) + 0.5) pi/2, delay depth * 28.665 * side * |sin|.
const PanCase panCases[] = {
    { 90.0f, 1.0f, 0.210101, 0.875133, 28.665, "right side, full depth" },
    { 270.0f, 1.0f, 0.875133, 0.210101, 28.665, "the left side mirrors the right" },
    { 90.0f, 0.5f, 0.111661, 0.943415, 14.3325, "half depth pulls the side half as far in and delays half as long" },
    { 270.0f, 0.5f, 0.943415, 0.111661, 14.3325, "half depth on the left" },
    { 90.0f, 0.0f, 0.0, 1.0, 0.0, "no depth: hard right, no pull, no delay" },
    { 45.0f, 1.0f, 0.330891, 0.912573, 14.3325, "front right: side and pan both scale the delay by sin 45" },
    { 180.0f, 1.0f, 0.565685, 0.565685, 0.0, "behind: centred, 0.8 down, no delay" },
};

TEST_F (Rendering, PanLawAndFarEarDelayFollowDepthOnBothSides)
{
    const auto in = noise (1000, 23);

    // At 45 degrees and full depth, rear is 0.1464 and the gain 0.9707. The pan angle is 0.7786 *
    // pi/2, giving 0.9707 * 0.3409 = 0.3309 on the left.
    for (const auto& c : panCases)
    {
        MotionEngine fresh;
        fresh.prepare (rate44k);
        params.angle = c.angle;
        params.depth = c.depth;
        params.rearTone = 0.0f;
        // Set back in each turn, because the end of the loop switches it off. The gains can be
        // compared per sample only while neither ear is delayed.
        params.monoSafe = true;
        const auto out = renderMono (fresh, in, params);
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], in[i] * c.leftGain, 1e-6) << c.whatTheUserHears << ", sample " << i;
            ASSERT_NEAR (out.right[i], in[i] * c.rightGain, 1e-6) << c.whatTheUserHears << ", sample " << i;
        }

        // A second after switching Mono Safe off the far ear sits at its full delay.
        params.monoSafe = false;
        renderMono (fresh, std::vector<float> (44100, 0.0f), params);
        // 180 itself counts as right, which does not matter because both delays are 0 behind the
        // listener.
        const bool onTheLeft = c.angle > 180.0f;
        const auto& channel = fresh.channels[0];
        EXPECT_NEAR (onTheLeft ? channel.delayR : channel.delayL, c.farEarDelay, 1e-3) << c.whatTheUserHears << ": far ear";
        EXPECT_NEAR (onTheLeft ? channel.delayL : channel.delayR, 0.0, 1e-3) << c.whatTheUserHears << ": near ear";
    }
}

TEST_F (Rendering, StereoDryKeepsEachInputOnItsOwnSide)
{
    // Fully dry, the output is each input as it came, times the gain, wherever the sound is.
    params.shape = shapeSwing;
    params.sync = false;
    params.rate = 3.0f;
    params.angle = 120.0f;
    params.width = 90.0f;
    params.mix = 0.0f;
    params.outputGain = 2.0f;
    params.monoSafe = false;
    const auto left = noise (1000, 24), right = noise (1000, 25);
    const auto out = renderStereo (engine, left, right, params);

    for (size_t i = 0; i < left.size(); ++i)
    {
        // Exact equality is possible because the first block starts with mix and gain at their
        // targets, and doubling a float is exact. Any trace of the moving, delayed wet signal
        // would break it.
        ASSERT_EQ (out.left[i], left[i] * 2.0f) << "sample " << i;
        ASSERT_EQ (out.right[i], right[i] * 2.0f) << "sample " << i;
    }
}

TEST_F (Rendering, BehindTheListenerTheHighsAreShadedBySixDecibels)
{
    // Two-pole low-pass at 2200 Hz: c = 1 - exp (-2 pi 2200 / 44100).
    const float c = 0.2690768f;
    const auto in = noise (3000, 15);
    const double shade = std::exp (-0.6907758);
    EXPECT_NEAR (shade, 0.5012, 1e-4) << "6 dB down";

    // Depth must not alter the shading, only the overall gain: 1, 0.9 and 0.8 for the three
    // values.
    for (const float depth : { 0.0f, 0.5f, 1.0f })
    {
        MotionEngine fresh;
        fresh.prepare (rate44k);
        params.angle = 180.0f;
        params.rearTone = 6.0f;
        params.depth = depth;
        const auto out = renderMono (fresh, in, params);

        float lp1 = 0.0f, lp2 = 0.0f;
        for (size_t i = 0; i < in.size(); ++i)
        {
            // Same order as a cascade: the second pole takes the value the first has just reached.
            // Both start at 0, like the state of a freshly prepared engine.
            lp1 += (in[i] - lp1) * c;
            lp2 += (lp1 - lp2) * c;
            // Behind there is no side pull: the pan is the centre, 1/sqrt 2 to each ear.
            const double expected = (lp2 + (in[i] - lp2) * shade) * (1.0 - 0.2 * depth) * 0.70710678;
            ASSERT_NEAR (out.left[i], expected, 2e-6) << "depth " << depth << " sample " << i;
            ASSERT_NEAR (out.right[i], expected, 2e-6) << "depth " << depth << " sample " << i;
        }
    }
}

TEST_F (Rendering, MixAndOutputGainScaleWetAgainstDry)
{
    params.angle = 90.0f;
    params.depth = 1.0f;
    params.rearTone = 0.0f;
    params.mix = 0.25f;
    params.outputGain = 3.0f;

    const auto in = noise (500, 16);
    const auto out = renderMono (engine, in, params);
    // On the left this makes 0.75 * 0.7071 + 0.25 * 0.2101 = 0.5829, times 3 about 1.749. The gain
    // applies to the sum, dry part included.
    const double dry = 0.70710677, wetL = 0.9 * std::cos (0.85 * 1.5707963267948966);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out.left[i], in[i] * (0.75 * dry + 0.25 * wetL) * 3.0, 2e-6) << i;
}

TEST_F (Rendering, WidthSpreadsStereoAndIsIgnoredForMono)
{
    // Width 0 puts both inputs at the angle; in front each is then centred on both ears.
    params.width = 0.0f;
    const auto left = noise (500, 17), right = noise (500, 18);
    const auto narrow = renderStereo (engine, left, right, params);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR (narrow.left[i], (left[i] + right[i]) * 0.70710677f, 1e-6) << i;

    for (const float width : { 0.0f, 90.0f, 360.0f })
    {
        MotionEngine a, b;
        a.prepare (rate44k);
        b.prepare (rate44k);
        MotionParams p;
        p.angle = 30.0f;
        p.width = width;
        const auto outA = renderMono (a, left, p);
        // The reference width for b. Mono has a single source and nothing to spread, so the
        // outputs must match to the last bit.
        p.width = 180.0f;
        const auto outB = renderMono (b, left, p);
        EXPECT_EQ (outA.left, outB.left) << "width " << width << " changes nothing for mono";
        EXPECT_EQ (outA.right, outB.right);
    }
}

TEST_F (Rendering, MixGlidesToDryInEqualStepsOverTwentyMilliseconds)
{
    params.angle = 90.0f;
    const std::vector<float> one { 0.5f };
    // Sets the start of the glide: the first block jumps to the default mix of 1, and only a later
    // change ramps.
    renderStereo (engine, one, one, params);

    params.mix = 0.0f;
    std::vector<float> mixes;
    Stereo last;
    // One sample per call, each asking for the same mix of 0. If a repeated target restarted the
    // ramp, it would never arrive.
    for (int i = 0; i < 882; ++i)
    {
        last = renderStereo (engine, one, one, params);
        mixes.push_back (engine.mixRamp.current);
    }

    // The last step is left out, because the ramp then lands exactly on its target and takes up
    // the rounding error gathered on the way.
    for (size_t i = 1; i < mixes.size() - 1; ++i)
        ASSERT_NEAR (mixes[i] - mixes[i - 1], -1.0f / 882.0f, 1e-6f) << "equal steps, sample " << i;

    // mixes[i] is the value after i + 1 samples, so index 880 should still be about 1/882.
    EXPECT_GT (mixes[880], 0.0f) << "still wet one sample before the end";
    EXPECT_EQ (mixes[881], 0.0f) << "exactly dry after rampSamples samples";
    EXPECT_EQ (last.left[0], 0.5f) << "the output is then the dry input itself";
    EXPECT_EQ (last.right[0], 0.5f);
}

TEST_F (Rendering, ChangeDuringAGlideRestartsAFullGlideFromWhereItStands)
{
    const auto in = noise (441, 22);
    renderStereo (engine, in, in, params);

    params.mix = 0.0f;
    renderStereo (engine, in, in, params);
    EXPECT_NEAR (engine.mixRamp.current, 0.5f, 1e-4f) << "half way down";
    EXPECT_EQ (engine.mixRamp.remaining, 441);

    const auto reached = engine.mixRamp.current;
    params.mix = 1.0f;
    // One sample short of a full ramp of 882. Had the ramp kept its 441 remaining samples, it
    // would have arrived long before the end.
    const std::vector<float> longer (881, 0.1f);
    renderStereo (engine, longer, longer, params);
    EXPECT_LT (engine.mixRamp.current, 1.0f) << "the way back takes the full 20 ms, not the 10 ms left";
    // About 0.5 / 882, half the step of a full glide from 0 to 1, since the distance is halved but
    // the time is not.
    EXPECT_NEAR (engine.mixRamp.step, (1.0f - reached) / 882.0f, 1e-9f) << "from where it stood";

    renderStereo (engine, std::vector<float> (1, 0.1f), std::vector<float> (1, 0.1f), params);
    EXPECT_EQ (engine.mixRamp.current, 1.0f);
    EXPECT_EQ (engine.mixRamp.remaining, 0);

    // The same value again leaves a glide alone.
    params.outputGain = 2.0f;
    renderStereo (engine, in, in, params);
    const auto remaining = engine.outputGainRamp.remaining;
    renderStereo (engine, std::vector<float> (10, 0.1f), std::vector<float> (10, 0.1f), params);
    // 441 samples were left after the first block, so 431 should be left now; a restart would have
    // given 872.
    EXPECT_EQ (engine.outputGainRamp.remaining, remaining - 10);
}

TEST_F (Rendering, SwitchingFromStereoToMonoGlidesTheHalfWidthToZero)
{
    const auto in = noise (1000, 19);
    renderStereo (engine, in, in, params);
    // Half the default width of 180.
    EXPECT_EQ (engine.halfWidthRamp.current, 90.0f);

    renderMono (engine, std::vector<float> (441, 0.1f), params);
    EXPECT_NEAR (engine.halfWidthRamp.current, 45.0f, 1e-3) << "half way after 10 ms";
    renderMono (engine, std::vector<float> (441, 0.1f), params);
    EXPECT_EQ (engine.halfWidthRamp.current, 0.0f) << "at 0 after 20 ms";
}

TEST_F (Rendering, ProcessingInPlaceGivesTheSameAsSeparateBuffers)
{
    params.shape = shapeSwing;
    params.sync = false;
    params.rate = 7.0f;
    params.monoSafe = false;
    const auto left = noise (1000, 20), right = noise (1000, 21);

    MotionEngine other;
    other.prepare (rate44k);
    const auto separate = renderStereo (other, left, right, params);

    auto l = left, r = right;
    // Input and output share memory, so both inputs of a sample must be read before its outputs
    // are written. Exact equality would catch a sample overwritten too early.
    engine.process (l.data(), r.data(), l.data(), r.data(), static_cast<int> (l.size()), params, {});
    EXPECT_EQ (l, separate.left);
    EXPECT_EQ (r, separate.right);

    // Mono in place: the left buffer is both input and left output.
    MotionEngine monoA, monoB;
    monoA.prepare (rate44k);
    monoB.prepare (rate44k);
    const auto monoSeparate = renderMono (monoA, left, params);
    auto m = left;
    std::vector<float> mr (m.size());
    // A null right input means mono. The right output also depends on the left buffer, which is
    // overwritten as the block proceeds.
    monoB.process (m.data(), nullptr, m.data(), mr.data(), static_cast<int> (m.size()), params, {});
    EXPECT_EQ (m, monoSeparate.left);
    EXPECT_EQ (mr, monoSeparate.right);
}

TEST_F (Rendering, DisplayValuesShowTheLastRenderedAngleAndPhase)
{
    params.shape = shapeSpin;
    params.sync = false;
    params.rate = 1.0f;
    params.phase = 0.25f;
    // 4410 samples are 0.1 s, a tenth of a cycle at 1 Hz.
    renderMono (engine, std::vector<float> (4410, 0.0f), params);

    EXPECT_EQ (engine.displayAngle.load(), engine.currentAngle);
    EXPECT_NEAR (engine.displayPhase.load(), 0.35f, 1e-6) << "a tenth of a cycle plus the offset";
    EXPECT_NEAR (engine.cyclePhase, 0.1, 1e-9) << "the stored phase has no offset";
}

TEST_F (Rendering, BlockCoefficientsAt44100)
{
    // The two-pole low-pass after one sample of a unit step: c.
    const std::vector<float> one { 1.0f };
    renderMono (engine, one, params);
    // The filter state holds c itself, not scaled by 0.7071, so the low-pass works on the input
    // before it is panned.
    EXPECT_NEAR (engine.channels[0].lowpass1, 0.2690768, 1e-7);

    // The angle smoother: one sample after a jump of 90 degrees it has moved 90 * a.
    struct Case { float smooth; double a; };
    // a is 1 - exp (-1 / (ms * 44.1)), with smooth held at 1 ms or more: 8 ms is 352.8 samples and
    // gives 0.0028305, while 0 and 0.5 give the same as 1 ms.
    for (const auto c : { Case { 8.0f, 0.0028305 }, Case { 0.0f, 0.0224206 }, Case { 1.0f, 0.0224206 }, Case { 0.5f, 0.0224206 } })
    {
        MotionEngine fresh;
        fresh.prepare (rate44k);
        MotionParams p;
        p.smooth = c.smooth;
        // Places the smoother at angle 0 first; without this block the 90 below would be taken as
        // the start, with no glide to measure.
        renderMono (fresh, one, p);
        p.angle = 90.0f;
        renderMono (fresh, one, p);
        EXPECT_NEAR (fresh.smoothedAngle, 90.0 * c.a, 90.0 * 1e-7) << "smooth " << c.smooth << " ms";
        // The target jumps at once and only the smoothed angle lags: at 8 ms it has moved about
        // 0.25 degrees.
        EXPECT_EQ (fresh.unwrappedTarget, 90.0);
    }
}
}
