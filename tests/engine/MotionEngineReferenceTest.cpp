// The engine renders in chunks and stages, with exact fast wraps, paired sine and cosine calls
// and reused results for repeated arguments. None of that may change a single bit: a literal
// one-sample-at-a-time rendering must give the same output and the same state.

#include "EngineTestSupport.h"
#include "MotionEngine.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace engineTest;

namespace
{
struct Scenario
{
    std::mt19937 random;

    explicit Scenario (uint32_t seed) : random (seed) {}

    double uniform (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (random); }
    int integer (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); }
    bool chance (double p) { return uniform (0.0, 1.0) < p; }

    float value (float lo, float hi)
    {
        // Now and then a value outside the range or not a number at all.
        if (chance (0.03))
            return std::numeric_limits<float>::quiet_NaN();
        if (chance (0.05))
            return static_cast<float> (uniform (lo - (hi - lo), hi + (hi - lo)));
        return static_cast<float> (uniform (lo, hi));
    }

    void change (MotionParams& p)
    {
        if (chance (0.5)) p.angle = chance (0.1) ? value (-2000.0f, 2000.0f) : value (0.0f, 360.0f);
        if (chance (0.3)) p.shape = integer (-1, 7);
        if (chance (0.2)) p.sync = chance (0.5);
        if (chance (0.2)) p.division = integer (-1, 17);
        if (chance (0.3)) p.rate = chance (0.3) ? value (50.0f, 100.0f) : value (0.02f, 20.0f);
        if (chance (0.3)) p.range = value (0.0f, 360.0f);
        if (chance (0.2)) p.ccw = chance (0.5);
        if (chance (0.2)) p.phase = chance (0.2) ? 1.0f : value (0.0f, 1.0f);
        if (chance (0.2)) p.smooth = chance (0.2) ? 0.0f : value (0.0f, 500.0f);
        if (chance (0.2)) p.drawStep = chance (0.5);
        if (chance (0.3)) p.width = value (0.0f, 360.0f);
        if (chance (0.3)) p.depth = value (0.0f, 1.0f);
        if (chance (0.3)) p.rearTone = value (0.0f, 18.0f);
        if (chance (0.3)) p.mix = value (0.0f, 1.0f);
        if (chance (0.3)) p.outputGain = value (0.0f, 4.0f);
        if (chance (0.2)) p.monoSafe = chance (0.5);
    }

    void change (HostTiming& t, int lastBlock, double rate)
    {
        // Mostly a playing host whose position moves with the audio; sometimes a jump or a stop.
        t.ppqPosition += lastBlock * t.bpm / 60.0 / rate;
        if (chance (0.05)) t.ppqPosition = uniform (-8.0, 200.0);
        if (chance (0.05)) t.isPlaying = ! t.isPlaying;
        if (chance (0.03)) t.hasPpq = ! t.hasPpq;
        if (chance (0.05)) t.bpm = chance (0.2) ? 0.0 : uniform (40.0, 300.0);
        if (chance (0.03)) t.beatsPerBar = integer (0, 7);
    }
};

// Input near the float limit can overflow into NaN inside its own block, and which NaN a sum of
// two NaNs gives depends on the order of its operands, which the compiler may swap.
bool sameSample (float a, float b)
{
    return sameBits (a, b) || (std::isnan (a) && std::isnan (b));
}

void expectSameState (const MotionEngine& e, const reference::Engine& r, const std::string& where)
{
    ASSERT_TRUE (e.unwrappedTarget == r.unwrappedTarget || (std::isnan (e.unwrappedTarget) && std::isnan (r.unwrappedTarget))) << where;
    ASSERT_TRUE (e.smoothedAngle == r.smoothedAngle || (std::isnan (e.smoothedAngle) && std::isnan (r.smoothedAngle))) << where;
    ASSERT_TRUE (sameBits (e.lastTarget, r.lastTarget)) << where;
    ASSERT_TRUE (sameBits (e.currentAngle, r.currentAngle)) << where;
    ASSERT_EQ (e.angleReady, r.angleReady) << where;
    ASSERT_EQ (e.cyclePhase, r.cyclePhase) << where;
    ASSERT_EQ (e.cycleIndex, r.cycleIndex) << where;
    ASSERT_TRUE (sameBits (e.displayAngle.load(), r.displayAngle)) << where;
    ASSERT_TRUE (sameBits (e.displayPhase.load(), r.displayPhase)) << where;

    const LinearRamp* ramps[] = { &e.halfWidthRamp, &e.depthRamp, &e.rearToneRamp, &e.mixRamp, &e.outputGainRamp };
    for (int k = 0; k < 5; ++k)
    {
        ASSERT_TRUE (sameBits (ramps[k]->current, r.ramps[k].current)) << where << " ramp " << k;
        ASSERT_TRUE (sameBits (ramps[k]->step, r.ramps[k].step)) << where << " ramp " << k;
        ASSERT_EQ (ramps[k]->remaining, r.ramps[k].remaining) << where << " ramp " << k;
    }

    for (int k = 0; k < 2; ++k)
    {
        const auto& a = e.channels[k];
        const auto& b = r.channels[k];
        ASSERT_TRUE (sameBits (a.lowpass1, b.lowpass1) && sameBits (a.lowpass2, b.lowpass2)) << where << " channel " << k;
        ASSERT_TRUE (sameBits (a.delayL, b.delayL) && sameBits (a.delayR, b.delayR)) << where << " channel " << k;
        ASSERT_EQ (a.writePos, b.writePos) << where << " channel " << k;
        for (size_t i = 0; i < a.lineL.size(); ++i)
            ASSERT_TRUE (sameBits (a.lineL[i], b.lineL[i]) && sameBits (a.lineR[i], b.lineR[i])) << where << " channel " << k;
    }
}

TEST (MatchesTheLiteralRendering, BitForBitOverRandomSessions)
{
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    for (uint32_t seed = 1; seed <= 60; ++seed)
    {
        Scenario s (seed);
        // Its own stream for what the sessions did not always have, so the rest stays as it was.
        Scenario extra (seed + 1000u);
        const double rate = rates[seed % 5];
        bool stereo = seed % 3 != 0;
        const bool switchesLayout = seed % 4 == 1;
        const bool inPlace = seed % 4 == 0;

        DrawTable table ([&s] (int) { return static_cast<float> (s.uniform (-1.0, 1.0)); });
        MotionEngine engine;
        reference::Engine literal;
        engine.drawTable = table.data();
        literal.drawTable = table.data();
        engine.prepare (rate);
        literal.prepare (rate);

        MotionParams params;
        HostTiming timing;
        timing.isPlaying = true;
        timing.hasPpq = true;
        int lastBlock = 0;

        for (int block = 0; block < 40; ++block)
        {
            if (block > 0 && s.chance (0.6))
                s.change (params);
            if (extra.chance (0.03))
            {
                // Positions past the float range.
                params.angle = static_cast<float> (extra.uniform (-1.0, 1.0)) * std::numeric_limits<float>::max();
                params.range = static_cast<float> (extra.uniform (0.0, 1.0)) * std::numeric_limits<float>::max();
            }
            if (switchesLayout && extra.chance (0.2))
                stereo = ! stereo;
            const std::string where = "seed " + std::to_string (seed) + " block " + std::to_string (block)
                                    + (stereo ? " stereo" : " mono");
            s.change (timing, lastBlock, rate);
            if (s.chance (0.1))
                table.set (s.integer (0, 127), static_cast<float> (s.uniform (-1.0, 1.0)));
            if (s.chance (0.03))
            {
                engine.reset();
                literal.reset();
            }

            const int n = s.chance (0.2) ? s.integer (1, 70) : s.integer (100, 1500);
            lastBlock = n;
            auto left = noise (static_cast<size_t> (n), seed * 1000u + static_cast<uint32_t> (block));
            auto right = noise (static_cast<size_t> (n), seed * 2000u + static_cast<uint32_t> (block));
            if (s.chance (0.05))
                left[0] = std::numeric_limits<float>::infinity();
            if (extra.chance (0.08))
            {
                // A run of samples near the float limit somewhere in the block, which can leave
                // an infinity at any depth of a line.
                auto& hit = extra.chance (0.5) ? left : right;
                const int from = extra.integer (0, n - 1), to = std::min (n, from + extra.integer (1, 40));
                for (int i = from; i < to; ++i)
                    hit[static_cast<size_t> (i)] = static_cast<float> (extra.uniform (-1.0, 1.0)) * std::numeric_limits<float>::max();
            }

            std::vector<float> expectL (left.size()), expectR (left.size());
            literal.process (left.data(), stereo ? right.data() : nullptr, expectL.data(), expectR.data(), n, params, timing);

            Stereo out (left.size());
            if (inPlace)
            {
                out.left = left;
                out.right = right;
                engine.process (out.left.data(), stereo ? out.right.data() : nullptr, out.left.data(),
                                out.right.data(), n, params, timing);
            }
            else
                engine.process (left.data(), stereo ? right.data() : nullptr, out.left.data(), out.right.data(), n,
                                params, timing);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameSample (out.left[static_cast<size_t> (i)], expectL[static_cast<size_t> (i)]))
                    << where << " sample " << i << ": " << out.left[static_cast<size_t> (i)] << " vs " << expectL[static_cast<size_t> (i)];
                ASSERT_TRUE (sameSample (out.right[static_cast<size_t> (i)], expectR[static_cast<size_t> (i)]))
                    << where << " sample " << i << ": " << out.right[static_cast<size_t> (i)] << " vs " << expectR[static_cast<size_t> (i)];
            }

            expectSameState (engine, literal, where);
        }
    }
}

#if defined(__GLIBC__)
TEST (MatchesTheLiteralRendering, PairedSineAndCosineMatchTheSeparateCalls)
{
    // The engine takes sine and cosine of one argument from a single sincosf call.
    auto check = [] (float x)
    {
        float s, c;
        ::sincosf (x, &s, &c);
        ASSERT_TRUE (sameBits (s, std::sin (x))) << x;
        ASSERT_TRUE (sameBits (c, std::cos (x))) << x;
    };

    // Every float of the pan and position angles' reach (|x| < 8, well past 2 pi), thinned.
    for (uint32_t bits = 0; bits < 0x41000000u; bits += 97u)
    {
        float x;
        std::memcpy (&x, &bits, 4);
        check (x);
        check (-x);
    }

    for (const float x : { 1.5707964f, 3.1415927f, 0.7853982f, 1.0e4f, 6.2831855f, -0.0f })
        check (x);
}
#endif

TEST (MatchesTheLiteralRendering, LongSpinsThroughManyFolds)
{
    // Fast SPIN for half a minute: the angle passes every whole turn up to 36000 many times,
    // where the fast wrap's shortcut has to give way to the exact quotient.
    for (const bool ccw : { false, true })
    {
        MotionEngine engine;
        reference::Engine literal;
        engine.prepare (48000.0);
        literal.prepare (48000.0);

        MotionParams params;
        params.shape = shapeSpin;
        params.sync = false;
        params.rate = 100.0f;
        params.ccw = ccw;
        params.angle = 300.0f;
        const auto in = noise (512, 3);

        for (int block = 0; block < 3000; ++block)
        {
            std::vector<float> eL (512), eR (512), oL (512), oR (512);
            literal.process (in.data(), in.data(), eL.data(), eR.data(), 512, params, {});
            engine.process (in.data(), in.data(), oL.data(), oR.data(), 512, params, {});
            ASSERT_EQ (0, std::memcmp (eL.data(), oL.data(), 512 * sizeof (float))) << "block " << block;
            ASSERT_EQ (0, std::memcmp (eR.data(), oR.data(), 512 * sizeof (float))) << "block " << block;
        }

        expectSameState (engine, literal, ccw ? "counter-clockwise" : "clockwise");
    }
}
}
