#pragma once

#include "HostTiming.h"
#include "LinearRamp.h"
#include "MotionChannel.h"
#include "MotionParams.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The signal-processing core: cycle clock, shape, angle smoother, rear shading, panning law
// and far-ear delay. Allocates only in prepare().
class MotionEngine
{
public:
    // A rate that is not a positive number counts as 44100. Lines grow to at most 2^20 samples
    // (2 ms and more up to about 524 MHz) and the ramp length stops at the int32 limit, so no
    // rate can hang or overflow the sizing.
    void prepare (double newSampleRate);
    void reset() noexcept;

    // inR is null for mono input. The outputs may alias the inputs: each sample's inputs are
    // read before its outputs are written. Song positions and cycle counts beyond the int32
    // range wrap as their 32-bit two's complement; a target angle beyond the float range counts
    // as the base angle.
    void process (const float* inL, const float* inR, float* outL, float* outR, int numSamples,
                  const MotionParams& params, const HostTiming& timing) noexcept;

    // A NaN delay counts as no delay. An unprepared engine, or a line shorter than lineSize,
    // reads 0.
    float readDelay (const std::vector<float>& line, int writePos, float delay) const noexcept;
    void clearChannel (MotionChannel& channel) noexcept;

    MotionChannel channels[2];
    double sampleRate = 44100.0;
    int32_t lineSize = 0;
    int32_t lineMask = 0;
    int32_t rampSamples = 1;
    double cyclePhase = 0.0;
    int32_t cycleIndex = 0;
    double unwrappedTarget = 0.0;
    double smoothedAngle = 0.0;
    float lastTarget = 0.0f;
    float currentAngle = 0.0f;
    bool angleReady = false;
    bool rampsReady = false;
    LinearRamp halfWidthRamp;
    LinearRamp depthRamp;
    LinearRamp rearToneRamp;
    LinearRamp mixRamp;
    LinearRamp outputGainRamp;
    std::atomic<float> displayAngle { 0.0f };
    std::atomic<float> displayPhase { 0.0f };
    const std::atomic<float>* drawTable = nullptr;
};
