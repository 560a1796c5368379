#pragma once

#include <cstdint>
#include <vector>

// The running state of one input channel: rear low-pass, far-ear delay lines and glides.
struct MotionChannel
{
    float lowpass1 = 0.0f;
    float lowpass2 = 0.0f;
    std::vector<float> lineL;
    std::vector<float> lineR;
    int32_t writePos = 0;
    float delayL = 0.0f;
    float delayR = 0.0f;
};
