#pragma once

#include <cstdint>
#include <vector>

// One factory preset: fourteen parameters (all but Output and Mono Safe) and a curve.
struct FactoryPreset
{
    const char* name;
    bool realistic;
    int32_t shape;
    bool sync;
    int32_t division;
    float rate;
    float range;
    bool ccw;
    float phase;   // fraction of a cycle
    float smooth;  // ms
    int32_t curve; // CurveTemplate; 0 keeps the draw table
    bool drawStep;
    float angle;
    float width;
    float depth;   // 0..1
    float rearTone;
    float mix;     // 0..1
};

std::vector<FactoryPreset> buildFactoryPresets();
const std::vector<FactoryPreset>& getFactoryPresets();
