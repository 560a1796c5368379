#pragma once

#include <cstdint>

// One block's snapshot of the sixteen parameters, in engine units.
struct MotionParams
{
    float angle = 0.0f;        // degrees, 0 front, 90 right, 180 behind, 270 left
    int32_t shape = 0;         // MotionShape index
    bool sync = true;          // cycle in tempo divisions (true) or at the free rate
    int32_t division = 3;      // row of the tempo-division table
    float rate = 0.5f;         // Hz, used when sync is off
    float range = 360.0f;      // full swing in degrees
    bool ccw = false;          // shape offset negated
    float phase = 0.0f;        // offset as a fraction of a cycle
    float smooth = 8.0f;       // angle smoother time constant, ms
    bool drawStep = false;     // DRAW held per point instead of interpolated
    float width = 180.0f;      // stereo spread, degrees
    float depth = 0.5f;        // 0..1
    float rearTone = 6.0f;     // dB
    float mix = 1.0f;          // wet fraction
    float outputGain = 1.0f;   // linear
    bool monoSafe = true;      // far-ear delay off
};
