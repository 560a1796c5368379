/*
 * Checks the status block's two text lines, the flag that colours the lock line, and the radar's
 * angle text. The functions that make them are static, so neither a window nor a processor is
 * created; each case hands in motion parameters and a host state and compares the exact result.
 * The table covers synced and free cycles, a stopped host, a missing tempo, and indices outside
 * the shape and division tables.
 */
#include "GyrelleEditor.h"

#include <gtest/gtest.h>

namespace
{
// The texts hold two-byte characters such as the middle dot, which a juce::String built from a
// plain char pointer would not decode as UTF-8.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// Sets the four fields the cases vary; the others keep the defaults of MotionParams.
MotionParams params (int shape, bool sync, int division, float rate)
{
    MotionParams p;
    p.shape = shape;
    p.sync = sync;
    p.division = division;
    p.rate = rate;
    return p;
}

struct StatusCase
{
    const char* what;
    MotionParams params;
    // A bpm of 0 is how the cases say that the host gives no tempo.
    double bpm, beatsPerBar;
    bool playing;
    const char* line1; // UTF-8
    const char* line2;
    // True only with sync on, a known tempo and a playing host; a playing host without a tempo is
    // not enough.
    bool locked;
};

const char* const locked = "LOCKED TO SONG POSITION";
const char* const stopped = "HOST STOPPED, FREE-RUNNING AT HOST BPM";
const char* const noTempo = "NO HOST TEMPO, ASSUMING 120 BPM";
const char* const freeRate = "FREE RATE, NOT SYNCED";

// Synced seconds are beats times 60 over the tempo: a 4/4 bar at 128.5 BPM lasts 240 / 128.5 =
// 1.87 s. Free cycles show one over the rate, so 3 Hz gives 0.33 s. Division 3 is one bar and 0 is
// eight bars; an index out of range is clamped to the nearer end, while an unknown shape prints a
// question mark.
const StatusCase statusCases[] = {
    { "shape OFF is static whatever the cycle, and the lock line still reports the host",
      params (0, true, 3, 0.5f), 120.0, 4.0, true, "OFF   STATIC", locked, true },
    { "shape OFF with a free rate", params (0, false, 3, 3.0f), 0.0, 4.0, false, "OFF   STATIC", freeRate, false },
    { "SPIN over one bar at 120 BPM while the host plays",
      params (1, true, 3, 0.5f), 120.0, 4.0, true, "SPIN   CYCLE 1 BAR  \xc2\xb7  2.00 s @ 120 BPM", locked, true },
    { "the same with the host stopped",
      params (1, true, 3, 0.5f), 120.0, 4.0, false, "SPIN   CYCLE 1 BAR  \xc2\xb7  2.00 s @ 120 BPM", stopped, false },
    { "a fractional tempo prints as it is",
      params (2, true, 3, 0.5f), 128.5, 4.0, false, "SWING   CYCLE 1 BAR  \xc2\xb7  1.87 s @ 128.5 BPM", stopped, false },
    { "a bar of 3/4 is three quarter notes",
      params (1, true, 3, 0.5f), 90.0, 3.0, true, "SPIN   CYCLE 1 BAR  \xc2\xb7  2.00 s @ 90 BPM", locked, true },
    { "no tempo yet: the line ends after the division",
      params (1, true, 0, 0.5f), 0.0, 4.0, true, "SPIN   CYCLE 8 BARS", noTempo, false },
    { "free rate 0.5 Hz", params (1, false, 3, 0.5f), 120.0, 4.0, true, "SPIN   CYCLE 0.50 Hz  =  2.00 s", freeRate, false },
    { "free rate 3 Hz", params (3, false, 3, 3.0f), 120.0, 4.0, true, "PING-PONG   CYCLE 3.00 Hz  =  0.33 s", freeRate, false },
    { "the slowest rate", params (4, false, 3, 0.02f), 0.0, 4.0, false, "TRIANGLE   CYCLE 0.02 Hz  =  50.00 s", freeRate, false },
    { "the fastest rate", params (5, false, 3, 20.0f), 0.0, 4.0, false, "RANDOM   CYCLE 20.00 Hz  =  0.05 s", freeRate, false },
    { "a division below the table names the first row",
      params (6, true, -4, 0.5f), 0.0, 4.0, false, "DRAW   CYCLE 8 BARS", noTempo, false },
    { "a division above the table names the last row",
      params (6, true, 40, 0.5f), 0.0, 4.0, false, "DRAW   CYCLE 1/32", noTempo, false },
    { "a shape index outside the table", params (9, false, 3, 1.0f), 0.0, 4.0, false, "?   CYCLE 1.00 Hz  =  1.00 s", freeRate, false },
};
} // namespace

TEST (EditorWindowStatus, LinesDescribeTheShapeTheCycleAndTheHostsTempoState)
{
    for (const auto& c : statusCases)
    {
        const auto status = GyrelleEditor::makeStatusText (c.params, c.bpm, c.beatsPerBar, c.playing);
        EXPECT_EQ (status.line1, utf8 (c.line1)) << c.what;
        EXPECT_EQ (status.line2, juce::String (c.line2)) << c.what;
        EXPECT_EQ (status.locked, c.locked) << c.what << ": only the lock line is pink";
    }
}

TEST (EditorWindowStatus, LiveAngleIsRoundedToWholeDegrees)
{
    // 359.6 rounds up to 360 and is not wrapped to 0.
    const struct { float angle; const char* text; } cases[] = {
        { 359.6f, "360\xc2\xb0" }, { 44.4f, "44\xc2\xb0" }, { 0.0f, "0\xc2\xb0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GyrelleEditor::makeAngleText (c.angle), utf8 (c.text)) << c.angle;
}
