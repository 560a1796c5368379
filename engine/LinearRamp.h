#pragma once

#include <algorithm>
#include <cstdint>

// A value that glides linearly to its target; one addition per sample.
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int32_t remaining = 0;

    // A new target restarts a full glide from wherever the value stands; the same target
    // leaves a glide in progress alone.
    void setTarget (float value, int32_t length) noexcept
    {
        if (value != target)
        {
            target = value;
            remaining = std::max<int32_t> (1, length);
            step = (value - current) / static_cast<float> (remaining);
        }
    }

    void advance() noexcept
    {
        if (remaining > 0)
        {
            --remaining;
            // The last step lands exactly on the target, free of accumulated rounding.
            current = remaining == 0 ? target : current + step;
        }
    }
};
