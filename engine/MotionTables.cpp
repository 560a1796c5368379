/*
 * Holds the shape and tempo-division names and turns a division row into a cycle length in
 * quarter-note beats. A row's position doubles as the parameter's choice index, because the
 * processor builds its choice list by walking the same table, so reordering rows changes what a
 * stored index means.
 */
#include "MotionTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const char* getShapeName (int index) noexcept
{
    static const char* const names[numShapes] = { "OFF", "SPIN", "SWING", "PING-PONG",
                                                  "TRIANGLE", "RANDOM", "DRAW" };

    return index >= 0 && index < numShapes ? names[index] : "?";
}

const std::vector<DivisionInfo>& getDivisions()
{
    static const std::vector<DivisionInfo> divisions {
        { "8 BARS", 0.0,          8 },
        { "4 BARS", 0.0,          4 },
        { "2 BARS", 0.0,          2 },
        { "1 BAR",  0.0,          1 },
        { "1/2",    0.5,          0 },
        { "1/2D",   0.75,         0 },
        { "1/3",    1.0 / 3.0,    0 },
        { "1/4",    0.25,         0 },
        { "1/4D",   0.375,        0 },
        { "1/6",    1.0 / 6.0,    0 },
        { "1/8",    0.125,        0 },
        { "1/8D",   0.1875,       0 },
        { "1/12",   1.0 / 12.0,   0 },
        { "1/16",   0.0625,       0 },
        { "1/16D",  0.09375,      0 },
        { "1/24",   1.0 / 24.0,   0 },
        { "1/32",   0.03125,      0 },
    };

    return divisions;
}

double getCycleBeats (int divisionIndex, double beatsPerBar) noexcept
{
    // Out-of-range indices land on the end rows: -5 reads row 0, 99 reads row 16.
    const auto& row = getDivisions()[static_cast<size_t> (std::clamp (divisionIndex, 0, numDivisions - 1))];

    if (row.bars > 0)
    {
        // "> 0" is false for NaN as well, so a missing time signature counts as 4/4.
        const auto beats = beatsPerBar > 0.0 ? beatsPerBar : 4.0;
        // In 6/8 a bar is 3 beats, so "2 BARS" gives 6.
        return row.bars * beats;
    }

    // Four quarter notes make a whole note: "1/8D" gives 0.1875 * 4 = 0.75 beats.
    return row.noteFraction * 4.0;
}

int findDivisionIndex (const char* name) noexcept
{
    if (name == nullptr)
        return defaultDivision;

    const auto& divisions = getDivisions();

    for (size_t i = 0; i < divisions.size(); ++i)
        if (std::strcmp (divisions[i].name, name) == 0)
            return static_cast<int> (i);

    return defaultDivision;
}
