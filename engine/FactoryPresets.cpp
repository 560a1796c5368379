/*
 * Turns a table of readable rows into the list of factory presets. Each row names its division as
 * text, and buildFactoryPresets looks up the index while copying the other values across
 * unchanged. getFactoryPresets does this once and then hands out the same list on each call.
 */
#include "FactoryPresets.h"

#include "CurveTemplates.h"
#include "MotionShapes.h"
#include "MotionTables.h"

#include <iterator>

namespace
{
// A preset as written below: the division by its display name, so the rows stay
// right if the division table is ever reordered.
struct PresetRow
{
    // Only the pointer is copied into the preset, which works because the rows use string literals
    // that live as long as the program.
    const char* name;
    bool realistic;
    int32_t shape;
    bool sync;
    // Has to name an entry of the division table, since the lookup goes by this text.
    const char* division;
    // Cycles per second, which the engine uses only with sync off. Of these rows that is PASSING
    // CAR, where 0.2 means five seconds per cycle.
    float rate;
    float range;
    bool ccw;
    float phase;
    // The engine raises values below 1 ms to 1 ms, so a row with 0 still gets a very short glide.
    float smooth;
    // Rows with shapeDraw name a curve to load; the others use curveKeep and leave the draw table
    // as it is.
    int32_t curve;
    bool drawStep;
    float angle;
    // Total spread in degrees between the two input channels: 40 places them 20 to each side of
    // the position.
    float width;
    float depth;
    // Decibels taken off the treble directly behind the listener, where 12 leaves about a quarter
    // of its level.
    float rearTone;
    float mix;
};

// clang-format off
const PresetRow presetRows[] = {
    // name             real   shape          sync   division   rate   range  ccw    phase  smooth  curve           step   angle  width  depth rear  mix
    { "SLOW TORVEL",    true,  shapeSpin,     true,  "4 BARS",  0.25f, 360.f, false, 0.f,   10.f,  curveKeep,      false, 0.f,   40.f,  0.6f, 6.f,  1.f },
    { "ROOM SWAY",      true,  shapeSwing,    true,  "2 BARS",  0.25f, 50.f,  false, 0.f,   20.f,  curveKeep,      false, 0.f,   90.f,  0.4f, 4.f,  1.f },
    { "WALK PAST",      true,  shapeDraw,     true,  "2 BARS",  0.25f, 360.f, false, 0.f,   30.f,  curveWalkPast,  false, 0.f,   30.f,  0.8f, 6.f,  1.f },
    { "HELICOPTER",     true,  shapeSpin,     true,  "1/2",     2.f,   360.f, false, 0.f,   5.f,   curveKeep,      false, 0.f,   20.f,  1.f,  12.f, 1.f },
    { "BEHIND YOU",     true,  shapeOff,      true,  "1 BAR",   0.5f,  360.f, false, 0.f,   8.f,   curveKeep,      false, 180.f, 60.f,  1.f,  9.f,  1.f },
    { "WIDE STAGE",     true,  shapeOff,      true,  "1 BAR",   0.5f,  360.f, false, 0.f,   8.f,   curveKeep,      false, 0.f,   150.f, 0.3f, 0.f,  1.f },
    { "TAPE DRIFT",     true,  shapeRandom,   true,  "1 BAR",   0.5f,  30.f,  false, 0.f,   400.f, curveKeep,      false, 0.f,   60.f,  0.3f, 3.f,  1.f },
    { "OVER SHOULDER",  true,  shapeSwing,    true,  "8 BARS",  0.1f,  120.f, false, 0.25f, 40.f,  curveKeep,      false, 150.f, 40.f,  0.9f, 9.f,  1.f },
    { "PASSING CAR",    true,  shapeDraw,     false, "1 BAR",   0.2f,  360.f, false, 0.f,   30.f,  curveRampUp,    false, 180.f, 20.f,  1.f,  12.f, 1.f },
    { "STROBE",         false, shapePingPong, true,  "1/16",    8.f,   180.f, false, 0.f,   0.f,   curveKeep,      false, 0.f,   0.f,   0.f,  0.f,  1.f },
    { "GLITCH SCATTER", false, shapeRandom,   true,  "1/32",    12.f,  360.f, false, 0.f,   0.f,   curveKeep,      false, 0.f,   0.f,   0.5f, 6.f,  1.f },
    { "SPIRAL RUSH",    false, shapeSpin,     true,  "1/8",     4.f,   360.f, false, 0.f,   2.f,   curveKeep,      false, 0.f,   0.f,   1.f,  9.f,  1.f },
    { "FIGURE 8",       false, shapeDraw,     true,  "2 BARS",  0.25f, 360.f, false, 0.f,   10.f,  curveFigure8,   false, 0.f,   30.f,  0.8f, 9.f,  1.f },
    { "ZIGZAG",         false, shapeTriangle, true,  "1/4D",    3.f,   360.f, false, 0.f,   0.f,   curveKeep,      false, 0.f,   0.f,   0.4f, 6.f,  1.f },
    { "DRUNK",          false, shapeRandom,   true,  "1/2",     1.f,   360.f, false, 0.f,   250.f, curveKeep,      false, 0.f,   30.f,  0.8f, 9.f,  1.f },
    { "WHIRLPOOL",      false, shapeDraw,     true,  "1 BAR",   0.5f,  360.f, false, 0.f,   3.f,   curveWhirlpool, false, 0.f,   0.f,   1.f,  12.f, 1.f },
    { "STAIRCASE",      false, shapeDraw,     true,  "1 BAR",   0.5f,  360.f, false, 0.f,   5.f,   curveStairs8,   true,  0.f,   0.f,   0.5f, 6.f,  1.f },
    { "BOUNCE",         false, shapeDraw,     true,  "1 BAR",   0.5f,  360.f, false, 0.f,   5.f,   curveBounce,    false, 0.f,   20.f,  0.7f, 6.f,  1.f },
    { "HEARTBEAT",      false, shapeDraw,     true,  "1/2",     1.f,   360.f, false, 0.f,   4.f,   curveHeartbeat, true,  0.f,   0.f,   0.6f, 6.f,  1.f },
    { "PANIC ROOM",     false, shapeRandom,   true,  "1/16",    8.f,   360.f, false, 0.f,   10.f,  curveKeep,      false, 0.f,   120.f, 1.f,  12.f, 1.f },
};
// clang-format on
} // namespace

std::vector<FactoryPreset> buildFactoryPresets()
{
    std::vector<FactoryPreset> presets;
    presets.reserve (std::size (presetRows));

    for (const auto& row : presetRows)
    {
        // The values are matched by position, so this list has to follow the field order of
        // FactoryPreset. Swapping two neighbouring floats, such as width and depth, would still
        // compile and load wrong settings.
        presets.push_back ({ row.name, row.realistic, row.shape, row.sync, findDivisionIndex (row.division),
                             row.rate, row.range, row.ccw, row.phase, row.smooth, row.curve, row.drawStep,
                             row.angle, row.width, row.depth, row.rearTone, row.mix });
    }

    return presets;
}

const std::vector<FactoryPreset>& getFactoryPresets()
{
    // Built on the first call, which allocates; C++ makes that initialisation thread-safe. The
    // returned reference stays valid until the program shuts down.
    static const std::vector<FactoryPreset> presets = buildFactoryPresets();
    return presets;
}
