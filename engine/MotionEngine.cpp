#include "MotionEngine.h"

#include "MotionShapes.h"
#include "MotionTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    constexpr float degreesToRadians = 0.017453292f;
    constexpr float quarterTurn = 1.5707964f;
    constexpr float monoLevel = 0.70710677f;
    constexpr float halfTurnLimit = 179.99f;
    constexpr float nepersPerDecibel = 0.1151293f;

    // Lines of 2^20 samples follow the 2 ms rule up to about 524 MHz; beyond that the doubling
    // would only run towards an overflow, and the delay read clamps to what the line holds.
    constexpr int32_t maxLineSize = 1 << 20;

    // glibc's sincosf runs the same reduction and polynomials as sinf and cosf, so the pair is
    // bit for bit what the two separate calls give.
    inline void sinCos (float x, float& s, float& c) noexcept
    {
       #if defined(__GLIBC__)
        ::sincosf (x, &s, &c);
       #else
        s = std::sin (x);
        c = std::cos (x);
       #endif
    }

    inline uint32_t bitsOf (float x) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    // A held position gives the same arguments sample after sample; the same bits always give
    // the same result, so the last one is reused. Bits, not ==, because sin (-0) is -0.
    struct SinCosMemo
    {
        bool held = false;
        uint32_t bits = 0;
        float s = 0.0f, c = 0.0f;

        void operator() (float x, float& sinX, float& cosX) noexcept
        {
            if (! held || bitsOf (x) != bits)
            {
                held = true;
                bits = bitsOf (x);
                sinCos (x, s, c);
            }
            sinX = s;
            cosX = c;
        }
    };

    template <float (*function) (float)>
    struct Memo
    {
        bool held = false;
        uint32_t bits = 0;
        float result = 0.0f;

        float operator() (float x) noexcept
        {
            if (! held || bitsOf (x) != bits)
            {
                held = true;
                bits = bitsOf (x);
                result = function (x);
            }
            return result;
        }
    };

    float sinOf (float x) noexcept { return std::sin (x); }
    float expOf (float x) noexcept { return std::exp (x); }

    // A cycle count or song position of any size, as its 32-bit two's complement.
    inline int32_t wrapToInt32 (double wholeNumber) noexcept
    {
        if (! std::isfinite (wholeNumber))
            return 0;

        auto m = std::fmod (wholeNumber, 4294967296.0);
        if (m < 0.0)
            m += 4294967296.0;
        if (m >= 2147483648.0)
            m -= 4294967296.0;
        return static_cast<int32_t> (m);
    }

    inline int32_t nextCycle (int32_t cycle, uint32_t by = 1) noexcept
    {
        return static_cast<int32_t> (static_cast<uint32_t> (cycle) + by);
    }

    // The delay read on raw storage; `delay` is a number, not NaN.
    inline float readLine (const float* line, int32_t writePos, float delay, float longest,
                           int32_t mask) noexcept
    {
        const auto d = std::clamp (delay, 0.0f, longest);
        const auto n = static_cast<int32_t> (d);
        const auto i0 = (writePos - n) & mask;
        const auto i1 = (i0 - 1) & mask;
        return line[i0] + (line[i1] - line[i0]) * (d - static_cast<float> (n));
    }

    void jumpTo (LinearRamp& ramp, float value) noexcept
    {
        ramp.current = value;
        ramp.target = value;
        ramp.step = 0.0f;
        ramp.remaining = 0;
    }

    // An exponent of all ones is an infinity or a NaN; the bit test runs on whole vectors.
    bool allFinite (const float* a, const float* b, int32_t n) noexcept
    {
        uint32_t broken = 0;
        for (int32_t i = 0; i < n; ++i)
            broken |= ((bitsOf (a[i]) & 0x7F800000u) == 0x7F800000u ? 1u : 0u)
                    | ((bitsOf (b[i]) & 0x7F800000u) == 0x7F800000u ? 1u : 0u);
        return broken == 0;
    }

    // The filter states, the delays and every line sample the block wrote. An infinity can sit
    // deeper than the newest sample (an overflow a few samples before the end) and reach the
    // output through the far-ear delay in the next block. Older samples need no look: the lines
    // start at zero and every block checks all that it wrote.
    bool isFinite (const MotionChannel& channel, int numWritten) noexcept
    {
        if (! (std::isfinite (channel.lowpass1) && std::isfinite (channel.lowpass2)
               && std::isfinite (channel.delayL) && std::isfinite (channel.delayR)))
            return false;

        const auto size = static_cast<int32_t> (channel.lineL.size());
        auto count = std::min<int32_t> (numWritten, size);
        auto first = channel.writePos + 1 - count;

        // A written run that wraps round the end of the lines: the whole lines, in one pass. On
        // average that is still about as many samples as the block wrote.
        if (first < 0)
        {
            first = 0;
            count = size;
        }

        return allFinite (channel.lineL.data() + first, channel.lineR.data() + first, count);
    }

    // The sample loop runs in chunks and in stages: first the clock, the shape, the smoother and
    // the ramps for every sample of the chunk, then the cues, then each channel. Every sample
    // still sees exactly the operations of the one-sample-at-a-time order, but the stages that
    // call the maths library keep few values alive across the calls, and the ones that do not
    // call it stay in registers.
    constexpr int chunkSize = 64;

    struct Chunk
    {
        float x[chunkSize], y[chunkSize];
        float angle[chunkSize];
        float halfWidth[chunkSize], depth[chunkSize], rearTone[chunkSize], mix[chunkSize], gain[chunkSize];
        float sinAngle[chunkSize], cosAngle[chunkSize];
        float shade[chunkSize], rearGain[chunkSize], narrow[chunkSize], itd[chunkSize];
        float sinPan[chunkSize], sinQ[chunkSize], cosQ[chunkSize];
        float wetL[chunkSize], wetR[chunkSize];
    };

    // wrapDegrees360 for an angle that moves little from one sample to the next: the last whole
    // number of turns is tried first, and the division only runs when the angle left that turn.
    struct TurnTracker
    {
        double turns = 0.0;

        float wrap (float x) noexcept
        {
            if (x >= 0.0f && x < 360.0f)
                return x;

            if (std::fabs (x) < 16777216.0f)
            {
                // Exact in double below 2^24; fmod's remainder is the only one with x's sign
                // and a size under a turn.
                const auto rest = static_cast<double> (x) - turns * 360.0;
                const bool inTurn = x > 0.0f ? (rest >= 0.0 && rest < 360.0) : (rest > -360.0 && rest <= 0.0);

                if (inTurn && rest != 0.0)
                {
                    const auto r = static_cast<float> (rest);
                    return r < 0.0f ? r + 360.0f : r;
                }

                turns = static_cast<double> (static_cast<int64_t> (static_cast<double> (x) / 360.0));
            }

            return wrapDegrees360 (x);
        }
    };

    struct ChannelConstants
    {
        float lowpass, delayGlide, longestDelay;
        int32_t mask;
    };

    // Filters, far-ear delays and lines of one channel over a chunk; the sines of its angle and
    // its pan are already in the chunk. The first channel starts the wet sums at 0.
    void renderChannel (MotionChannel& channel, const float* input, Chunk& chunk, int n, bool first,
                        const ChannelConstants& k) noexcept
    {
        auto lowpass1 = channel.lowpass1;
        auto lowpass2 = channel.lowpass2;
        auto delayL = channel.delayL;
        auto delayR = channel.delayR;
        auto writePos = channel.writePos;
        // The lines never overlap the chunk; saying so keeps the chunk's values and the
        // constants in registers across the line stores.
        float* __restrict const lineL = channel.lineL.data();
        float* __restrict const lineR = channel.lineR.data();
        const auto lowpass = k.lowpass;
        const auto delayGlide = k.delayGlide;
        const auto longestDelay = k.longestDelay;
        const auto mask = k.mask;

        for (int i = 0; i < n; ++i)
        {
            const auto u = input[i];
            const auto s = chunk.sinPan[i];
            const auto itd = chunk.itd[i];

            lowpass1 += (u - lowpass1) * lowpass;
            lowpass2 += (lowpass1 - lowpass2) * lowpass;

            delayL += (std::max (s, 0.0f) * itd - delayL) * delayGlide;
            delayR += (std::max (-s, 0.0f) * itd - delayR) * delayGlide;

            writePos = (writePos + 1) & mask;

            const auto v = (lowpass2 + (u - lowpass2) * chunk.shade[i]) * chunk.rearGain[i];
            lineL[writePos] = chunk.cosQ[i] * v;
            lineR[writePos] = chunk.sinQ[i] * v;

            // A NaN delay only comes from poisoned state, which the block's end clears; until
            // then it reads as no delay.
            const auto dL = delayL != delayL ? 0.0f : delayL;
            const auto dR = delayR != delayR ? 0.0f : delayR;
            const auto readL = readLine (lineL, writePos, dL, longestDelay, mask);
            const auto readR = readLine (lineR, writePos, dR, longestDelay, mask);

            chunk.wetL[i] = (first ? 0.0f : chunk.wetL[i]) + readL;
            chunk.wetR[i] = (first ? 0.0f : chunk.wetR[i]) + readR;
        }

        channel.lowpass1 = lowpass1;
        channel.lowpass2 = lowpass2;
        channel.delayL = delayL;
        channel.delayR = delayR;
        channel.writePos = writePos;
    }

    // The sine of a channel's angle, then the cosine and sine of its pan angle.
    void panChannel (Chunk& chunk, int n, float side) noexcept
    {
        Memo<sinOf> sine;
        for (int i = 0; i < n; ++i)
            chunk.sinPan[i] = sine ((chunk.angle[i] + side * chunk.halfWidth[i]) * degreesToRadians);

        SinCosMemo panLaw;
        for (int i = 0; i < n; ++i)
        {
            const auto q = (chunk.sinPan[i] * 0.5f * chunk.narrow[i] + 0.5f) * quarterTurn;
            panLaw (q, chunk.sinQ[i], chunk.cosQ[i]);
        }
    }
}

void MotionEngine::prepare (double newSampleRate)
{
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 44100.0;

    const auto needed = std::ceil (sampleRate * 0.002) + 8.0;
    lineSize = 64;
    while (lineSize < needed && lineSize < maxLineSize)
        lineSize *= 2;

    lineMask = lineSize - 1;

    // round() is lround()'s rounding without its overflow at absurd rates.
    rampSamples = static_cast<int32_t> (std::clamp (std::round (sampleRate * 0.02), 1.0, 2147483647.0));

    for (auto& channel : channels)
    {
        channel.lineL.assign (static_cast<size_t> (lineSize), 0.0f);
        channel.lineR.assign (static_cast<size_t> (lineSize), 0.0f);
        clearChannel (channel);
    }

    cyclePhase = 0.0;
    cycleIndex = 0;
    angleReady = false;
    rampsReady = false;
}

void MotionEngine::reset() noexcept
{
    for (auto& channel : channels)
        clearChannel (channel);

    cyclePhase = 0.0;
    cycleIndex = 0;
    angleReady = false;
    rampsReady = false;
}

void MotionEngine::clearChannel (MotionChannel& channel) noexcept
{
    channel.lowpass1 = 0.0f;
    channel.lowpass2 = 0.0f;
    channel.writePos = 0;
    channel.delayL = 0.0f;
    channel.delayR = 0.0f;
    std::fill (channel.lineL.begin(), channel.lineL.end(), 0.0f);
    std::fill (channel.lineR.begin(), channel.lineR.end(), 0.0f);
}

float MotionEngine::readDelay (const std::vector<float>& line, int writePos, float delay) const noexcept
{
    if (lineSize < 64 || line.size() < static_cast<size_t> (lineSize))
        return 0.0f;

    // NaN must not reach the integer conversion; it reads as no delay.
    const auto d = delay != delay ? 0.0f : delay;
    return readLine (line.data(), writePos, d, static_cast<float> (lineSize - 4), lineMask);
}

void MotionEngine::process (const float* inL, const float* inR, float* outL, float* outR, int numSamples,
                            const MotionParams& params, const HostTiming& timing) noexcept
{
    if (numSamples < 1)
        return;

    const bool stereo = inR != nullptr;

    if (lineSize == 0)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = finiteOrZero (inL[i]);

            if (stereo)
            {
                const auto y = finiteOrZero (inR[i]);
                outL[i] = x;
                outR[i] = y;
            }
            else
            {
                outL[i] = x * monoLevel;
                outR[i] = x * monoLevel;
            }
        }

        return;
    }

    // The cycle clock.
    const auto bpm = std::isfinite (timing.bpm) && timing.bpm > 1.0 ? timing.bpm : 120.0;
    const auto cycleBeats = getCycleBeats (params.division, timing.beatsPerBar);
    const auto phaseOffset = static_cast<double> (std::clamp (finiteOrZero (params.phase), 0.0f, 1.0f));
    const bool locked = params.sync && timing.hasPpq && timing.isPlaying && std::isfinite (timing.ppqPosition);

    double increment;

    if (params.sync)
    {
        increment = bpm / 60.0 / sampleRate / cycleBeats;
    }
    else
    {
        const auto rate = std::clamp (finiteOr (params.rate, 0.5f), 0.001f, 100.0f);
        increment = static_cast<double> (rate) / sampleRate;
    }

    // Only a vanishing sample rate under an enormous tempo overflows; the clock then stands.
    if (! std::isfinite (increment))
        increment = 0.0;

    double phase = cyclePhase;
    int32_t cycle = cycleIndex;

    if (locked)
    {
        const auto pos = timing.ppqPosition / cycleBeats;
        const auto whole = std::floor (pos);

        if (std::isfinite (pos))
        {
            cycle = wrapToInt32 (whole);
            phase = pos - whole;
        }
        else
        {
            cycle = 0;
            phase = 0.0;
        }
    }

    // Coefficients of the block.
    const auto smoothMs = static_cast<double> (std::max (finiteOrZero (params.smooth), 1.0f));
    const auto smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (smoothMs * 0.001 * sampleRate)));
    const auto lowpass = static_cast<float> (1.0 - std::exp (-13823.00767579509 / sampleRate));
    const auto longestDelay = static_cast<float> (lineSize - 4);
    const auto maxDelay = std::min (static_cast<float> (sampleRate * 0.00065), longestDelay);
    const auto delayGlide = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.005)));
    const auto baseAngle = finiteOrZero (params.angle);
    const auto range = finiteOr (params.range, 360.0f);
    const auto monoSafe = params.monoSafe;

    // Ramp targets.
    const auto halfWidth = stereo ? std::clamp (finiteOr (params.width, 180.0f), 0.0f, 360.0f) * 0.5f : 0.0f;
    const auto depth = std::clamp (finiteOrZero (params.depth), 0.0f, 1.0f);
    const auto rearTone = std::max (finiteOrZero (params.rearTone), 0.0f) * nepersPerDecibel;
    const auto mix = std::clamp (finiteOr (params.mix, 1.0f), 0.0f, 1.0f);
    const auto gain = std::clamp (finiteOr (params.outputGain, 1.0f), 0.0f, 16.0f);

    if (! rampsReady)
    {
        jumpTo (halfWidthRamp, halfWidth);
        jumpTo (depthRamp, depth);
        jumpTo (rearToneRamp, rearTone);
        jumpTo (mixRamp, mix);
        jumpTo (outputGainRamp, gain);
        rampsReady = true;
    }
    else
    {
        halfWidthRamp.setTarget (halfWidth, rampSamples);
        depthRamp.setTarget (depth, rampSamples);
        rearToneRamp.setTarget (rearTone, rampSamples);
        mixRamp.setTarget (mix, rampSamples);
        outputGainRamp.setTarget (gain, rampSamples);
    }

    // The loop's state lives in locals: the float stores to the outputs could otherwise alias
    // any float member and force it back to memory at every sample.
    const int shape = params.shape;
    const auto ccw = params.ccw;
    const auto drawStep = params.drawStep;
    const auto* const table = drawTable;
    const auto a = static_cast<double> (smoothing);

    auto unwrapped = unwrappedTarget;
    auto smoothed = smoothedAngle;
    auto previousTarget = lastTarget;
    auto angle = currentAngle;
    auto ready = angleReady;
    TurnTracker turnTracker;

    auto hw = halfWidthRamp;
    auto dp = depthRamp;
    auto rt = rearToneRamp;
    auto mx = mixRamp;
    auto gn = outputGainRamp;

    const ChannelConstants constants { lowpass, delayGlide, longestDelay, lineMask };
    Chunk chunk;

    // The start steps by the chunk it just rendered, so it never passes numSamples: a step of a
    // whole chunk past the last one would overflow at the largest block sizes.
    for (int start = 0, n = 0; start < numSamples; start += n)
    {
        n = std::min (chunkSize, numSamples - start);

        // Inputs, clock, shape, smoother and ramps. The inputs are read here, before any output
        // of the chunk is written, so the buffers may be shared.
        for (int i = 0; i < n; ++i)
        {
            const auto x = finiteOrZero (inL[start + i]);
            chunk.x[i] = x;
            chunk.y[i] = stereo ? finiteOrZero (inR[start + i]) : x;

            // The evaluation point; phase and offset each lie in 0..1, so floor (p) is 1 or 2.
            auto p = phase + phaseOffset;
            auto pointCycle = cycle;

            if (p >= 1.0)
            {
                const auto whole = p < 2.0 ? 1.0 : std::floor (p);
                pointCycle = nextCycle (cycle, static_cast<uint32_t> (whole));
                p -= whole;
            }

            auto target = motionShapeDetail::evaluateShapeAt (shape, p, range, ccw, pointCycle, table, drawStep)
                        + baseAngle;

            auto d = wrapDegrees180 (target - previousTarget);

            // The offset and the previous target are finite, so only a sum or a difference past
            // the float range makes the step NaN; one test covers both. A target past the range
            // (a huge offset on a huge base angle) counts as the base angle. Two targets further
            // apart than the range (a huge base angle that changed sign) have no step between
            // them: the smoother starts again at the target, as when fresh.
            if (std::isnan (d))
            {
                if (! std::isfinite (target))
                {
                    target = baseAngle;
                    d = wrapDegrees180 (target - previousTarget);
                }

                if (std::isnan (d))
                    ready = false;
            }

            if (! ready)
            {
                ready = true;
                unwrapped = target;
                smoothed = target;
            }
            else
            {
                // A half turn goes the way whose midpoint lies on the base angle's side.
                if (std::fabs (d) > halfTurnLimit
                    && std::cos ((d * 0.5f + previousTarget - baseAngle) * degreesToRadians) < 0.0f)
                    d = -d;

                unwrapped += static_cast<double> (d);
                smoothed += (unwrapped - smoothed) * a;
            }

            previousTarget = target;
            angle = turnTracker.wrap (static_cast<float> (smoothed));
            chunk.angle[i] = angle;

            hw.advance();
            dp.advance();
            rt.advance();
            mx.advance();
            gn.advance();
            chunk.halfWidth[i] = hw.current;
            chunk.depth[i] = dp.current;
            chunk.rearTone[i] = rt.current;
            chunk.mix[i] = mx.current;
            chunk.gain[i] = gn.current;

            phase += increment;

            if (phase >= 1.0)
            {
                phase -= std::floor (phase);
                cycle = nextCycle (cycle);
            }
        }

        // Cues of the position.
        SinCosMemo position;
        for (int i = 0; i < n; ++i)
            position (chunk.angle[i] * degreesToRadians, chunk.sinAngle[i], chunk.cosAngle[i]);

        for (int i = 0; i < n; ++i)
        {
            const auto rear = (1.0f - chunk.cosAngle[i]) * 0.5f;
            const auto side = std::fabs (chunk.sinAngle[i]);
            const auto depthNow = chunk.depth[i];
            chunk.shade[i] = -chunk.rearTone[i] * rear;
            chunk.rearGain[i] = 1.0f - rear * 0.2f * depthNow;
            chunk.narrow[i] = 1.0f - depthNow * 0.3f * side;
            chunk.itd[i] = monoSafe ? 0.0f : depthNow * maxDelay * side;
        }

        Memo<expOf> exponential;
        for (int i = 0; i < n; ++i)
            chunk.shade[i] = exponential (chunk.shade[i]);

        // The channels: the left (or mono) input at the angle minus the half width, the right
        // input at the angle plus it.
        panChannel (chunk, n, -1.0f);
        renderChannel (channels[0], chunk.x, chunk, n, true, constants);

        if (stereo)
        {
            panChannel (chunk, n, 1.0f);
            renderChannel (channels[1], chunk.y, chunk, n, false, constants);
        }

        for (int i = 0; i < n; ++i)
        {
            const auto dryL = stereo ? chunk.x[i] : chunk.x[i] * monoLevel;
            const auto dryR = stereo ? chunk.y[i] : dryL;
            outL[start + i] = ((chunk.wetL[i] - dryL) * chunk.mix[i] + dryL) * chunk.gain[i];
            outR[start + i] = ((chunk.wetR[i] - dryR) * chunk.mix[i] + dryR) * chunk.gain[i];
        }
    }

    halfWidthRamp = hw;
    depthRamp = dp;
    rearToneRamp = rt;
    mixRamp = mx;
    outputGainRamp = gn;

    // The end of the block.
    if (! isFinite (channels[0], numSamples))
        clearChannel (channels[0]);
    if (stereo && ! isFinite (channels[1], numSamples))
        clearChannel (channels[1]);

    if (! std::isfinite (unwrapped) || ! std::isfinite (smoothed))
        ready = false;

    if (std::fabs (unwrapped) > 36000.0)
    {
        const auto turns = std::floor (unwrapped / 360.0) * 360.0;
        unwrapped -= turns;
        smoothed -= turns;
    }

    unwrappedTarget = unwrapped;
    smoothedAngle = smoothed;
    lastTarget = previousTarget;
    currentAngle = angle;
    angleReady = ready;

    cyclePhase = phase;
    cycleIndex = cycle;

    const auto shown = phase + phaseOffset;
    displayAngle.store (angle, std::memory_order_relaxed);
    displayPhase.store (static_cast<float> (shown - std::floor (shown)), std::memory_order_relaxed);
}
