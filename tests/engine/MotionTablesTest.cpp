/*
 * Pins down the lookup tables behind the shape and division boxes: names by index, the length of
 * each division, and the way back from a name to its row. A division is either a number of bars,
 * which follows the host's bar length, or a fraction of a whole note, which does not.
 * getCycleBeats turns both kinds into quarter notes. Bad indices, bar lengths and names must land
 * on a defined row or value.
 */
#include "MotionTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Compares false with everything, so a check for a bar length of zero or less would not catch it.
const double nan = std::numeric_limits<double>::quiet_NaN();

struct NameCase
{
    int index;
    const char* expected;
    const char* whatTheUserSees;
};

// The indices are the same shape numbers that shapeOffset in the reference engine branches on, 1
// for SPIN up to 6 for DRAW, so reordering the names would label the wrong motion.
const NameCase shapeNames[] = {
    { 0, "OFF", "the shape box's first item" },
    { 1, "SPIN", "" },
    { 2, "SWING", "" },
    { 3, "PING-PONG", "the hyphenated name, as the box shows it" },
    { 4, "TRIANGLE", "" },
    { 5, "RANDOM", "" },
    { 6, "DRAW", "the last item" },
    { 7, "?", "an index past the end shows a question mark, not garbage" },
    { -1, "?", "a negative index shows a question mark" },
    { 1000, "?", "a far-off index shows a question mark" },
};

TEST (ShapeNames, EachIndexHasItsName)
{
    // EXPECT_STREQ compares the text, not the pointers.
    for (const auto& c : shapeNames)
        EXPECT_STREQ (getShapeName (c.index), c.expected) << "index " << c.index << ": " << c.whatTheUserSees;
}

struct DivisionRow
{
    const char* name;
    // Part of a whole note, and 0 in the bar rows; note rows have 0 bars instead. Four quarters
    // make a whole note, so 1/4D lasts 0.375 * 4 = 1.5 quarter notes.
    double noteFraction;
    int bars;
    double quarterNotesIn4_4;
};

// The table as the Division box lists it; the fractions 1/3, 1/6, 1/12, 1/24 are the nearest doubles.
const DivisionRow divisionRows[] = {
    { "8 BARS", 0.0, 8, 32.0 },     { "4 BARS", 0.0, 4, 16.0 },     { "2 BARS", 0.0, 2, 8.0 },
    { "1 BAR", 0.0, 1, 4.0 },       { "1/2", 0.5, 0, 2.0 },         { "1/2D", 0.75, 0, 3.0 },
    { "1/3", 1.0 / 3.0, 0, 4.0 / 3.0 }, { "1/4", 0.25, 0, 1.0 },    { "1/4D", 0.375, 0, 1.5 },
    { "1/6", 1.0 / 6.0, 0, 2.0 / 3.0 }, { "1/8", 0.125, 0, 0.5 },   { "1/8D", 0.1875, 0, 0.75 },
    { "1/12", 1.0 / 12.0, 0, 1.0 / 3.0 }, { "1/16", 0.0625, 0, 0.25 }, { "1/16D", 0.09375, 0, 0.375 },
    { "1/24", 1.0 / 24.0, 0, 1.0 / 6.0 }, { "1/32", 0.03125, 0, 0.125 },
};

TEST (Divisions, TableHoldsTheSeventeenRowsInBoxOrder)
{
    const auto& divisions = getDivisions();
    // Asserted before the loop, because the loop uses the same index on divisionRows, which holds
    // 17 rows.
    ASSERT_EQ (divisions.size(), 17u);
    ASSERT_EQ (numDivisions, 17);

    for (size_t i = 0; i < divisions.size(); ++i)
    {
        const auto& expected = divisionRows[i];
        EXPECT_STREQ (divisions[i].name, expected.name) << "row " << i;
        EXPECT_EQ (divisions[i].noteFraction, expected.noteFraction) << expected.name;
        EXPECT_EQ (divisions[i].bars, expected.bars) << expected.name;
        // Exact even for thirds, since multiplying a double by 4 changes only its exponent: 4
        // times the rounded 1/3 is the rounded 4/3.
        EXPECT_EQ (getCycleBeats (static_cast<int> (i), 4.0), expected.quarterNotesIn4_4)
            << expected.name << " lasts the wrong number of quarter notes in 4/4";
    }

    EXPECT_STREQ (divisions[defaultDivision].name, "1 BAR") << "the Division parameter's default row";
}

TEST (Divisions, TableIsBuiltOnceAndSharedByEveryCaller)
{
    // Compares addresses: a table returned by value or rebuilt for each call would fail. The name
    // pointers are compared as addresses as well.
    EXPECT_EQ (&getDivisions(), &getDivisions());
    EXPECT_EQ (getDivisions()[0].name, getDivisions()[0].name);
}

struct CycleCase
{
    int division;
    // Counted in quarter notes whatever the time signature's lower number, so 3/8 is 3 * 4 / 8 =
    // 1.5.
    double beatsPerBar;
    double expected;
    const char* whatTheUserSees;
};

// Bar rows multiply, as in 8 * 3 = 24 for 8 BARS in 3/4. The extreme ints check that the index is
// limited without arithmetic that could overflow.
const CycleCase cycleCases[] = {
    { 3, 4.0, 4.0, "1 BAR in 4/4 lasts four quarter notes" },
    { 3, 3.0, 3.0, "1 BAR follows a 3/4 host" },
    { 3, 1.5, 1.5, "1 BAR in 3/8 lasts one and a half quarter notes" },
    { 3, 0.0, 4.0, "a host that reports no bar counts as 4/4" },
    { 3, -3.0, 4.0, "a negative bar length counts as 4/4" },
    { 3, nan, 4.0, "a NaN bar length counts as 4/4" },
    { 0, 4.0, 32.0, "8 BARS in 4/4" },
    { 0, 3.0, 24.0, "8 BARS in 3/4" },
    { 16, 4.0, 0.125, "1/32 is a 32nd note" },
    { 16, 7.0, 0.125, "note rows ignore the time signature" },
    { 16, nan, 0.125, "note rows ignore even a NaN bar" },
    { 5, 3.0, 3.0, "a dotted half is three quarter notes whatever the bar" },
    { -5, 4.0, 32.0, "a division below the table uses its first row" },
    { 99, 4.0, 0.125, "a division past the table uses its last row" },
    { std::numeric_limits<int>::min(), 4.0, 32.0, "the lowest int still lands on the first row" },
    { std::numeric_limits<int>::max(), 4.0, 0.125, "the highest int still lands on the last row" },
};

TEST (Divisions, CycleLengthInQuarterNotes)
{
    for (const auto& c : cycleCases)
        EXPECT_EQ (getCycleBeats (c.division, c.beatsPerBar), c.expected)
            << "division " << c.division << ", " << c.beatsPerBar << " per bar: " << c.whatTheUserSees;
}

// The expected index refers to the row order of divisionRows, so inserting a row shifts these
// numbers too.
struct LookupCase
{
    const char* name;
    int expected;
    const char* whatTheUserSees;
};

const LookupCase lookups[] = {
    { "1/4D", 8, "a preset naming a dotted quarter gets row 8" },
    { "8 BARS", 0, "the first row is found" },
    { "1/32", 16, "the last row is found" },
    { "1 BAR", 3, "the default row by its own name" },
    { "1/5", 3, "an unknown division falls back to 1 BAR" },
    { "1 bar", 3, "the comparison is case-sensitive" },
    { "1/4D ", 3, "a trailing space is a different name" },
    { "1/4", 7, "the plain quarter, not the dotted one that starts the same" },
    { "", 3, "an empty name falls back to 1 BAR" },
    { nullptr, 3, "a missing name falls back to 1 BAR instead of crashing" },
};

TEST (Divisions, FindByName)
{
    // The message swaps a null name for a literal, since streaming a null char pointer is not
    // allowed.
    for (const auto& c : lookups)
        EXPECT_EQ (findDivisionIndex (c.name), c.expected)
            << "\"" << (c.name != nullptr ? c.name : "(null)") << "\": " << c.whatTheUserSees;
}

// Also shows that no name occurs twice: of two equal names, one would be found at the other's
// index and fail.
TEST (Divisions, EveryRowIsFoundByItsOwnName)
{
    const auto& divisions = getDivisions();
    for (size_t i = 0; i < divisions.size(); ++i)
    {
        const std::string copy = divisions[i].name;  // equal text at another address
        EXPECT_EQ (findDivisionIndex (copy.c_str()), static_cast<int> (i)) << copy;
    }
}
}
