/*
 * Turns an input block into a left and right output by moving it around the listener along a
 * motion shape. process takes the cycle position from the host or from its own stored phase, then
 * for each sample evaluates the shape, lets a smoothed angle follow it, and derives tone, level,
 * panning and ear delay from that angle. prepare must run first to size the delay lines; until
 * then process passes the input through. Filters, delays, angle and phase carry over between
 * blocks, and the end of each block repairs non-finite state.
 */
#pragma once

// A slow, literal rendering of the motion engine, one sample at a time in the documented order,
// with std::fmod wraps and separate sine and cosine calls. The real engine reorders its work for
// speed; the tests hold it to this one bit for bit.

#include "HostTiming.h"
#include "LinearRamp.h"
#include "MotionParams.h"
#include "MotionTables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace reference
{
// -90 leaves a remainder of -90 and becomes 270. A negative zero is not below zero and passes
// through unchanged.
inline float wrap360 (float x)
{
    const float r = std::fmod (x, 360.0f);
    return r < 0.0f ? r + 360.0f : r;
}

// Gives the shorter way round for a step between two angles: 190 becomes -170. Half turns in both
// directions come out as -180, which process has to untangle.
inline float wrap180 (float x)
{
    float r = std::fmod (x + 180.0f, 360.0f);
    if (r < 0.0f)
        r += 360.0f;
    return r - 180.0f;
}

// Multiplication wraps modulo 2^32, which is defined for unsigned types. The xor-shifts and the
// odd multipliers can each be undone, so different inputs never give the same output.
inline uint32_t hash (uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Finds a unit value u for the phase, nominally between -1 and 1, and scales it by half the range
// into degrees. SPIN is the exception: it returns its full turn early and ignores the range.
inline float shapeOffset (int shape, double phase, float range, bool ccw, int32_t cycle,
                          const std::atomic<float>* table, bool step)
{
    const double p = phase - std::floor (phase);
    // Must come first, because the last branch below takes whatever is left to be DRAW.
    if (shape < 1 || shape > 6)
        return 0.0f;

    if (shape == 1)
    {
        const float r = static_cast<float> (p * 360.0);
        return ccw ? -r : r;
    }

    // Stays 0 for DRAW without a table, so that case rests on the base angle.
    float u = 0.0f;
    if (shape == 2)
        u = static_cast<float> (std::sin (6.283185307179586 * p));
    else if (shape == 3)
    {
        u = p < 0.5 ? -1.0f : 1.0f;
        // +180 and -180 are the same direction, so an uncapped range of 360 would jump between two
        // equal positions.
        range = std::min (range, 180.0f);
    }
    else if (shape == 4)
        u = static_cast<float> (p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    else if (shape == 5)
    {
        // Casting to unsigned makes negative cycles wrap in a defined way. The added constant
        // keeps cycle 0 from hashing 0, which would stay 0.
        const uint32_t h = hash (12345u + static_cast<uint32_t> (cycle) * 0x9E3779B1u);
        // 24 bits fit a float exactly, so the division and subtraction do the only rounding.
        u = static_cast<float> (h & 0xFFFFFFu) / 8388607.0f - 1.0f;
    }
    else if (table != nullptr)
    {
        // The fraction is taken a second time because a tiny negative phase such as -1e-20 rounds
        // to exactly 1 in the first step; here that becomes 0.
        const double x = (p - std::floor (p)) * 128.0;
        const int i = static_cast<int> (x) % 128;
        const float here = table[i].load();
        if (step)
            u = here;
        else
        {
            // The index wraps, so after point 127 the curve runs back to point 0.
            const float next = table[(i + 1) % 128].load();
            u = here + (next - here) * static_cast<float> (x - std::floor (x));
        }
    }

    // Replaced before scaling, so a broken point leaves the sound on the base angle instead of
    // reaching the filters and delay lines.
    if (! std::isfinite (u))
        u = 0.0f;

    const float offset = u * (range * 0.5f);
    return ccw ? -offset : offset;
}

inline float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }

// State for one input channel. Each input is panned to both ears, so each has its own left and
// right line.
struct Channel
{
    float lowpass1 = 0, lowpass2 = 0;
    std::vector<float> lineL, lineR;
    // Index of the newest sample; it moves on before each write.
    int32_t writePos = 0;
    float delayL = 0, delayR = 0;

    // Zeroes the contents but keeps the line sizes, so it can run in the middle of playback
    // without allocating.
    void clear()
    {
        lowpass1 = lowpass2 = delayL = delayR = 0.0f;
        writePos = 0;
        std::fill (lineL.begin(), lineL.end(), 0.0f);
        std::fill (lineR.begin(), lineR.end(), 0.0f);
    }
};

struct Engine
{
    Channel channels[2];
    double sampleRate = 44100.0;
    // lineSize is a power of two once prepared, so "& lineMask" wraps an index. Zero means not
    // prepared yet.
    int32_t lineSize = 0, lineMask = 0, rampSamples = 1;
    // Where the last block ended. process continues from here unless it is locked to the host.
    double cyclePhase = 0.0;
    int32_t cycleIndex = 0;
    // The target is summed up without wrapping, so the smoothed angle can follow it across 360
    // without running backwards through a whole turn.
    double unwrappedTarget = 0.0, smoothedAngle = 0.0;
    float lastTarget = 0.0f, currentAngle = 0.0f;
    // While false, the next sample or block jumps straight to its values instead of gliding from
    // old ones.
    bool angleReady = false, rampsReady = false;
    LinearRamp ramps[5];  // half width, depth, rear tone, mix, gain
    float displayAngle = 0.0f, displayPhase = 0.0f;
    // Not owned. It must stay valid while process runs with DRAW; null means no curve.
    const std::atomic<float>* drawTable = nullptr;

    // For rates the documented steps handle; the engine's guards for the others are tested apart.
    void prepare (double rate)
    {
        // A NaN rate fails the comparison too and falls back to 44100.
        sampleRate = rate > 0.0 ? rate : 44100.0;
        lineSize = 64;
        // At 44100 Hz, 2 ms is 88.2 samples, rounded up to 89 plus 8 = 97, so the line doubles
        // once to 128.
        while (lineSize < std::ceil (sampleRate * 0.002) + 8.0)
            lineSize *= 2;
        lineMask = lineSize - 1;
        rampSamples = std::max (1, static_cast<int> (std::lround (sampleRate * 0.02)));
        for (auto& c : channels)
        {
            c.lineL.assign (static_cast<size_t> (lineSize), 0.0f);
            c.lineR.assign (static_cast<size_t> (lineSize), 0.0f);
            c.clear();
        }
        cyclePhase = 0.0;
        cycleIndex = 0;
        angleReady = rampsReady = false;
    }

    // Keeps the rate, the line sizes and the draw table. The next block starts at phase 0 and
    // jumps to its angle and parameters.
    void reset()
    {
        for (auto& c : channels)
            c.clear();
        cyclePhase = 0.0;
        cycleIndex = 0;
        angleReady = rampsReady = false;
    }

    // Reads between two samples: a delay of 2.25 takes 0.75 of the sample two back and 0.25 of the
    // one three back. The limit of lineSize - 4 keeps both reads clear of the wrap onto the newest
    // sample.
    float readDelay (const std::vector<float>& line, int writePos, float delay) const
    {
        const float d = std::clamp (delay, 0.0f, static_cast<float> (lineSize - 4));
        const int n = static_cast<int> (d);
        const int i0 = (writePos - n) & lineMask;
        const int i1 = (i0 - 1) & lineMask;
        return line[static_cast<size_t> (i0)] + (line[static_cast<size_t> (i1)] - line[static_cast<size_t> (i0)]) * (d - static_cast<float> (n));
    }

    void process (const float* inL, const float* inR, float* outL, float* outR, int numSamples,
                  const MotionParams& params, const HostTiming& timing)
    {
        if (numSamples < 1)
            return;

        // A null right input means mono: one channel is processed, and its width is forced to 0
        // below.
        const bool stereo = inR != nullptr;

        if (lineSize == 0)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                // Both inputs are read before either output is written, here and in the main loop,
                // so the outputs may share the input buffers.
                const float x = finiteOr (inL[i], 0.0f);
                if (stereo)
                {
                    const float y = finiteOr (inR[i], 0.0f);
                    outL[i] = x;
                    outR[i] = y;
                }
                else
                {
                    outL[i] = x * 0.70710677f;
                    outR[i] = x * 0.70710677f;
                }
            }
            return;
        }

        // Comparing with > also rejects NaN, and the second test rejects infinity.
        const double bpm = (timing.bpm > 1.0 && std::isfinite (timing.bpm)) ? timing.bpm : 120.0;
        const double cycleBeats = getCycleBeats (params.division, timing.beatsPerBar);
        const double phaseOffset = std::clamp (finiteOr (params.phase, 0.0f), 0.0f, 1.0f);
        // Without a playing host position, synced motion still runs at the host tempo, but from
        // the stored phase.
        const bool locked = params.sync && timing.hasPpq && timing.isPlaying && std::isfinite (timing.ppqPosition);

        double increment, phase;
        int32_t cycle;

        if (locked)
        {
            // Cycles per sample. 120 bpm is 2 beats a second; with 4 beats to a cycle that is half
            // a cycle a second, or 88200 samples per cycle at 44100 Hz.
            increment = bpm / 60.0 / sampleRate / cycleBeats;
            const double pos = timing.ppqPosition / cycleBeats;
            // floor, not truncation, so pre-roll works: position -1 in a cycle of 4 beats gives
            // -0.25, which is cycle -1 at phase 0.75.
            cycle = static_cast<int32_t> (std::floor (pos));
            phase = pos - std::floor (pos);
        }
        else if (params.sync)
        {
            increment = bpm / 60.0 / sampleRate / cycleBeats;
            phase = cyclePhase;
            cycle = cycleIndex;
        }
        else
        {
            const float rate = std::clamp (finiteOr (params.rate, 0.5f), 0.001f, 100.0f);
            increment = rate / sampleRate;
            phase = cyclePhase;
            cycle = cycleIndex;
        }

        // Share of the remaining distance covered per sample, with the smoothing time in
        // milliseconds and at least 1. At 1 ms and 44100 Hz it is 1 - exp(-1 / 44.1), about 0.022.
        const float a = static_cast<float> (1.0 - std::exp (-1.0 / (std::max (finiteOr (params.smooth, 0.0f), 1.0f) * 0.001 * sampleRate)));
        const float c = static_cast<float> (1.0 - std::exp (-13823.00767579509 / sampleRate));
        // 28.665 samples at 44100 Hz, well inside the 128 that prepare allots at that rate.
        const float maxDelay = static_cast<float> (sampleRate * 0.00065);
        const float g = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.005)));
        const float base = finiteOr (params.angle, 0.0f);
        const float range = finiteOr (params.range, 360.0f);

        // The order must match the ramps array, since process reads the ramps back by index.
        const float values[5] = {
            stereo ? std::clamp (finiteOr (params.width, 180.0f), 0.0f, 360.0f) * 0.5f : 0.0f,
            std::clamp (finiteOr (params.depth, 0.0f), 0.0f, 1.0f),
            std::max (finiteOr (params.rearTone, 0.0f), 0.0f) * 0.1151293f,
            std::clamp (finiteOr (params.mix, 1.0f), 0.0f, 1.0f),
            std::clamp (finiteOr (params.outputGain, 1.0f), 0.0f, 16.0f),
        };

        for (int r = 0; r < 5; ++r)
        {
            // The first block after prepare or reset starts at the target values, so nothing fades
            // in from zero.
            if (! rampsReady)
            {
                ramps[r].current = ramps[r].target = values[r];
                ramps[r].step = 0.0f;
                ramps[r].remaining = 0;
            }
            else
                ramps[r].setTarget (values[r], rampSamples);
        }
        rampsReady = true;

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = finiteOr (inL[i], 0.0f);
            const float y = stereo ? finiteOr (inR[i], 0.0f) : x;

            double p = phase + phaseOffset;
            int32_t pointCycle = cycle;
            // The phase offset can push a sample into the next cycle, and the cycle number has to
            // go with it or RANDOM would change at the wrong moment. Phase 0.75 plus 0.5 is 1.25:
            // p becomes 0.25 in the following cycle.
            if (p >= 1.0)
            {
                pointCycle += static_cast<int32_t> (std::floor (p));
                p -= std::floor (p);
            }

            float target = shapeOffset (params.shape, p, range, params.ccw, pointCycle, drawTable, params.drawStep) + base;
            if (! std::isfinite (target))
                target = base;

            // The first sample, or a step that cannot be measured, places the angle directly on
            // the target.
            if (! angleReady || std::isnan (wrap180 (target - lastTarget)))
            {
                angleReady = true;
                unwrappedTarget = smoothedAngle = target;
            }
            else
            {
                float d = wrap180 (target - lastTarget);
                // A half turn could go either way, so the side is picked by its midpoint: if that
                // lies behind the base angle, turn the other way. From -90 to 90 around base 0,
                // wrap180 gives -180 with midpoint -180, whose cosine is -1, so d becomes +180 and
                // the sound passes the base. On the way back the midpoint is 0 and -180 stays.
                if (std::fabs (d) > 179.99f && std::cos ((d * 0.5f + lastTarget - base) * 0.017453292f) < 0.0f)
                    d = -d;
                unwrappedTarget += static_cast<double> (d);
                smoothedAngle += (unwrappedTarget - smoothedAngle) * static_cast<double> (a);
            }
            // Keeps the raw target, not the smoothed angle, so the next step measures only how the
            // shape moved.
            lastTarget = target;
            currentAngle = wrap360 (static_cast<float> (smoothedAngle));

            for (auto& ramp : ramps)
                ramp.advance();

            const float halfWidth = ramps[0].current, depth = ramps[1].current, rearTone = ramps[2].current;
            const float mix = ramps[3].current, gain = ramps[4].current;

            const float theta = currentAngle * 0.017453292f;
            // 0 in front, 0.5 at the sides, 1 behind. side below peaks at the sides instead, so
            // the two steer separate effects.
            const float rear = (1.0f - std::cos (theta)) * 0.5f;
            const float side = std::fabs (std::sin (theta));
            const float shade = std::exp (-rearTone * rear);
            // At full depth a sound directly behind drops to 0.8 of its level.
            const float rearGain = 1.0f - rear * 0.2f * depth;
            const float narrow = 1.0f - depth * 0.3f * side;
            const float itd = params.monoSafe ? 0.0f : depth * maxDelay * side;

            float wetL = 0.0f, wetR = 0.0f;

            for (int k = 0; k < (stereo ? 2 : 1); ++k)
            {
                auto& ch = channels[k];
                const float u = k == 0 ? x : y;
                // Stereo inputs sit half the width to either side of the moving angle: at angle 0
                // and width 180 they are at -90 and 90.
                const float thetaK = (k == 0 ? currentAngle - halfWidth : currentAngle + halfWidth) * 0.017453292f;
                const float s = std::sin (thetaK);
                ch.lowpass1 += (u - ch.lowpass1) * c;
                // Uses lowpass1 as just updated. Swapping the two lines would delay the second
                // stage by a sample and break the bitwise match.
                ch.lowpass2 += (ch.lowpass1 - ch.lowpass2) * c;
                // A positive s is a sound on the right, so the left ear is the one delayed, and
                // the other way round. The delay glides towards its goal, since a sudden jump
                // would click.
                ch.delayL += (std::max (s, 0.0f) * itd - ch.delayL) * g;
                ch.delayR += (std::max (-s, 0.0f) * itd - ch.delayR) * g;
                ch.writePos = (ch.writePos + 1) & lineMask;
                // The lowpassed part keeps its level and only the rest is scaled by shade, which
                // darkens sounds towards the rear.
                const float v = (ch.lowpass2 + (u - ch.lowpass2) * shade) * rearGain;
                // Maps s to a pan angle between 0 and a quarter circle, so cosine and sine keep
                // the summed power constant. Straight ahead, s = 0 gives about 0.785 and 0.707 for
                // each ear.
                const float q = (s * 0.5f * narrow + 0.5f) * 1.5707964f;
                ch.lineL[static_cast<size_t> (ch.writePos)] = std::cos (q) * v;
                ch.lineR[static_cast<size_t> (ch.writePos)] = std::sin (q) * v;
                // Read after the write, so a delay of 0 returns the current sample.
                wetL += readDelay (ch.lineL, ch.writePos, ch.delayL);
                wetR += readDelay (ch.lineR, ch.writePos, ch.delayR);
            }

            // A mono input gets the same 0.707 per ear as a centred wet signal, so changing the
            // mix does not shift its level.
            const float dryL = stereo ? x : x * 0.70710677f;
            const float dryR = stereo ? y : x * 0.70710677f;
            outL[i] = ((wetL - dryL) * mix + dryL) * gain;
            outR[i] = ((wetR - dryR) * mix + dryR) * gain;

            phase += increment;
            if (phase >= 1.0)
            {
                phase -= std::floor (phase);
                cycle += 1;
            }
        }

        // Non-finite values would circulate in the filters for good, so such a channel is emptied.
        // In mono the second channel was not used and is left as it is.
        for (int k = 0; k < (stereo ? 2 : 1); ++k)
        {
            auto& ch = channels[k];
            bool finite = std::isfinite (ch.lowpass1) && std::isfinite (ch.lowpass2) && std::isfinite (ch.delayL)
                       && std::isfinite (ch.delayR);
            for (size_t i = 0; i < ch.lineL.size(); ++i)
                finite = finite && std::isfinite (ch.lineL[i]) && std::isfinite (ch.lineR[i]);
            if (! finite)
                ch.clear();
        }

        // Makes the next block jump to its target, as a smoothed NaN would never recover.
        if (! std::isfinite (unwrappedTarget) || ! std::isfinite (smoothedAngle))
            angleReady = false;

        // A long SPIN keeps adding turns, and the cast to float would lose precision. Whole turns
        // come off both values alike, so their distance survives: a target of 36090 becomes 90.
        if (std::fabs (unwrappedTarget) > 36000.0)
        {
            const double r = std::floor (unwrappedTarget / 360.0) * 360.0;
            unwrappedTarget -= r;
            smoothedAngle -= r;
        }

        // Saved in the locked case as well, so motion carries on from the same place when the host
        // stops.
        cyclePhase = phase;
        cycleIndex = cycle;
        displayAngle = currentAngle;
        const double shown = phase + phaseOffset;
        displayPhase = static_cast<float> (shown - std::floor (shown));
    }
};
}
