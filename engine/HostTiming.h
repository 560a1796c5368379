#pragma once

// The host's timing for one block; the defaults hold where the host reports nothing.
struct HostTiming
{
    double bpm = 120.0;
    double ppqPosition = 0.0;  // quarter notes at the block's first sample
    double beatsPerBar = 4.0;  // quarter notes per bar
    bool isPlaying = false;
    bool hasPpq = false;
};
