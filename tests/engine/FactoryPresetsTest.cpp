/*
 * Checks the factory preset table against a second, hand-written copy of its rows. Rows are
 * matched by position, so the order of expectedPresets is part of the expectation, and numPresets
 * follows from its length. The first tests compare the fields, follow division indexes into
 * getDivisions(), and check the menu split and the pairing of curves with DRAW. The last two look
 * at the table's identity: repeated and concurrent calls must return the same object.
 */
#include "CurveTemplates.h"
#include "FactoryPresets.h"
#include "MotionShapes.h"
#include "MotionTables.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{
static_assert (std::is_trivially_copyable_v<FactoryPreset>, "presets are copied around as plain values");

// The inner braces fill row by position. Many neighbouring fields are floats, so a value in the
// wrong column can compile and land in another field.
struct ExpectedPreset
{
    FactoryPreset row;         // division given as the index the menu shows
    // Kept beside the index because a reordered division table would leave the index correct and
    // change its text. PASSING CAR has sync off, yet its division 3 is still checked as 1 BAR.
    const char* divisionName;  // the division box's text for that index
};

// The presets as the user hears them: every field written out with the numbers the
// preset menu promises.
// clang-format off
const ExpectedPreset expectedPresets[] = {
    //  name               real   shape sync   div  rate   range  ccw    phase  smooth  curve step   angle  width  depth rear  mix
    { { "SLOW TORVEL",    true,  1,    true,  1,   0.25f, 360.f, false, 0.f,   10.f,  0,    false, 0.f,   40.f,  0.6f, 6.f,  1.f }, "4 BARS" },
    { { "ROOM SWAY",      true,  2,    true,  2,   0.25f, 50.f,  false, 0.f,   20.f,  0,    false, 0.f,   90.f,  0.4f, 4.f,  1.f }, "2 BARS" },
    { { "WALK PAST",      true,  6,    true,  2,   0.25f, 360.f, false, 0.f,   30.f,  11,   false, 0.f,   30.f,  0.8f, 6.f,  1.f }, "2 BARS" },
    { { "HELICOPTER",     true,  1,    true,  4,   2.f,   360.f, false, 0.f,   5.f,   0,    false, 0.f,   20.f,  1.f,  12.f, 1.f }, "1/2" },
    { { "BEHIND YOU",     true,  0,    true,  3,   0.5f,  360.f, false, 0.f,   8.f,   0,    false, 180.f, 60.f,  1.f,  9.f,  1.f }, "1 BAR" },
    { { "WIDE STAGE",     true,  0,    true,  3,   0.5f,  360.f, false, 0.f,   8.f,   0,    false, 0.f,   150.f, 0.3f, 0.f,  1.f }, "1 BAR" },
    { { "TAPE DRIFT",     true,  5,    true,  3,   0.5f,  30.f,  false, 0.f,   400.f, 0,    false, 0.f,   60.f,  0.3f, 3.f,  1.f }, "1 BAR" },
    { { "OVER SHOULDER",  true,  2,    true,  0,   0.1f,  120.f, false, 0.25f, 40.f,  0,    false, 150.f, 40.f,  0.9f, 9.f,  1.f }, "8 BARS" },
    { { "PASSING CAR",    true,  6,    false, 3,   0.2f,  360.f, false, 0.f,   30.f,  2,    false, 180.f, 20.f,  1.f,  12.f, 1.f }, "1 BAR" },
    { { "STROBE",         false, 3,    true,  13,  8.f,   180.f, false, 0.f,   0.f,   0,    false, 0.f,   0.f,   0.f,  0.f,  1.f }, "1/16" },
    { { "GLITCH SCATTER", false, 5,    true,  16,  12.f,  360.f, false, 0.f,   0.f,   0,    false, 0.f,   0.f,   0.5f, 6.f,  1.f }, "1/32" },
    { { "SPIRAL RUSH",    false, 1,    true,  10,  4.f,   360.f, false, 0.f,   2.f,   0,    false, 0.f,   0.f,   1.f,  9.f,  1.f }, "1/8" },
    { { "FIGURE 8",       false, 6,    true,  2,   0.25f, 360.f, false, 0.f,   10.f,  10,   false, 0.f,   30.f,  0.8f, 9.f,  1.f }, "2 BARS" },
    { { "ZIGZAG",         false, 4,    true,  8,   3.f,   360.f, false, 0.f,   0.f,   0,    false, 0.f,   0.f,   0.4f, 6.f,  1.f }, "1/4D" },
    { { "DRUNK",          false, 5,    true,  4,   1.f,   360.f, false, 0.f,   250.f, 0,    false, 0.f,   30.f,  0.8f, 9.f,  1.f }, "1/2" },
    { { "WHIRLPOOL",      false, 6,    true,  3,   0.5f,  360.f, false, 0.f,   3.f,   12,   false, 0.f,   0.f,   1.f,  12.f, 1.f }, "1 BAR" },
    { { "STAIRCASE",      false, 6,    true,  3,   0.5f,  360.f, false, 0.f,   5.f,   8,    true,  0.f,   0.f,   0.5f, 6.f,  1.f }, "1 BAR" },
    { { "BOUNCE",         false, 6,    true,  3,   0.5f,  360.f, false, 0.f,   5.f,   13,   false, 0.f,   20.f,  0.7f, 6.f,  1.f }, "1 BAR" },
    { { "HEARTBEAT",      false, 6,    true,  4,   1.f,   360.f, false, 0.f,   4.f,   14,   true,  0.f,   0.f,   0.6f, 6.f,  1.f }, "1/2" },
    { { "PANIC ROOM",     false, 5,    true,  13,  8.f,   360.f, false, 0.f,   10.f,  0,    false, 0.f,   120.f, 1.f,  12.f, 1.f }, "1/16" },
};
// clang-format on

constexpr size_t numPresets = std::size (expectedPresets);

// Uses EXPECT throughout, so one run reports all the differing fields of a row. A field added to
// FactoryPreset needs a line here, or a wrong value in it goes unnoticed.
void expectSamePreset (const FactoryPreset& actual, const FactoryPreset& expected, size_t index)
{
    SCOPED_TRACE ("preset " + std::to_string (index) + " \"" + expected.name + "\"");

    // With a std::string on one side the text is compared; two char pointers would be compared by
    // address.
    EXPECT_EQ (std::string (actual.name), expected.name) << "menu text";
    EXPECT_EQ (actual.realistic, expected.realistic) << "menu section";
    EXPECT_EQ (actual.shape, expected.shape) << "shape";
    EXPECT_EQ (actual.sync, expected.sync) << "sync";
    EXPECT_EQ (actual.division, expected.division) << "division";
    // The floats are compared without tolerance, so a preset that computes its rate instead of
    // using the same literal can fail on the last bit.
    EXPECT_EQ (actual.rate, expected.rate) << "rate";
    EXPECT_EQ (actual.range, expected.range) << "range";
    EXPECT_EQ (actual.ccw, expected.ccw) << "direction";
    EXPECT_EQ (actual.phase, expected.phase) << "phase offset";
    EXPECT_EQ (actual.smooth, expected.smooth) << "smoothing";
    EXPECT_EQ (actual.curve, expected.curve) << "curve";
    EXPECT_EQ (actual.drawStep, expected.drawStep) << "draw step";
    EXPECT_EQ (actual.angle, expected.angle) << "angle";
    EXPECT_EQ (actual.width, expected.width) << "width";
    EXPECT_EQ (actual.depth, expected.depth) << "depth";
    EXPECT_EQ (actual.rearTone, expected.rearTone) << "rear tone";
    EXPECT_EQ (actual.mix, expected.mix) << "mix";
}

TEST (FactoryPresets, EveryPresetSetsExactlyWhatTheMenuPromises)
{
    const auto& presets = getFactoryPresets();
    // Fatal, because the loop below would index past the end of a shorter table.
    ASSERT_EQ (presets.size(), numPresets);

    for (size_t i = 0; i < numPresets; ++i)
        expectSamePreset (presets[i], expectedPresets[i].row, i);
}

TEST (FactoryPresets, DivisionsPointAtTheNamedTempoRows)
{
    const auto& divisions = getDivisions();
    const auto& presets = getFactoryPresets();
    ASSERT_EQ (presets.size(), numPresets);

    for (size_t i = 0; i < numPresets; ++i)
    {
        const auto division = presets[i].division;
        // Both bounds must hold before the cast below, where -1 would become a huge index. A
        // failure here ends the test, so later presets are not looked at.
        ASSERT_GE (division, 0) << presets[i].name;
        ASSERT_LT (division, static_cast<int32_t> (divisions.size())) << presets[i].name;
        EXPECT_EQ (std::string (divisions[static_cast<size_t> (division)].name), expectedPresets[i].divisionName)
            << presets[i].name << " shows the wrong division in the division box";
    }
}

TEST (FactoryPresets, MenuHasNineRealisticThenElevenUnhingedPresets)
{
    const auto& presets = getFactoryPresets();
    // Also guards front() and back(), which are undefined on an empty vector.
    ASSERT_EQ (presets.size(), 20u);
    EXPECT_EQ (std::string (presets.front().name), "SLOW TORVEL");
    EXPECT_EQ (std::string (presets.back().name), "PANIC ROOM");

    // Indexes 0 to 8 must be realistic and 9 to 19 not, so STROBE at index 9 opens the second
    // section.
    for (size_t i = 0; i < presets.size(); ++i)
        EXPECT_EQ (presets[i].realistic, i < 9) << presets[i].name << " sits in the wrong menu section";
}

TEST (FactoryPresets, DrawPresetsAndOnlyThoseBringAValidCurve)
{
    int drawRows = 0;
    for (const auto& p : getFactoryPresets())
    {
        const bool isDraw = (p.shape == shapeDraw);
        drawRows += isDraw ? 1 : 0;

        // Comparing the two flags checks both directions at once: WALK PAST is DRAW and brings
        // curve 11, while ROOM SWAY has another shape and must hold curveKeep.
        EXPECT_EQ (isDraw, p.curve != curveKeep) << p.name << ": a curve without DRAW, or DRAW over a stale drawing";
        EXPECT_GE (p.curve, 0) << p.name;
        EXPECT_LT (p.curve, numCurveTemplates) << p.name;
        EXPECT_GE (p.shape, 0) << p.name;
        EXPECT_LT (p.shape, numShapes) << p.name;
    }
    // These are WALK PAST, PASSING CAR, FIGURE 8, WHIRLPOOL, STAIRCASE, BOUNCE and HEARTBEAT.
    // Adding or removing a DRAW preset changes this count.
    EXPECT_EQ (drawRows, 7);
}

TEST (FactoryPresets, EveryCallerSharesOneUnchangingTable)
{
    const auto* first = &getFactoryPresets();
    EXPECT_EQ (first, &getFactoryPresets()) << "each call built a fresh copy";
    // The same vector could still have reallocated, leaving pointers to its rows dangling, so the
    // address of the rows is compared too.
    EXPECT_EQ (first->data(), getFactoryPresets().data()) << "the rows moved between calls";

    // A freshly built table is a separate object with the same rows.
    const auto rebuilt = buildFactoryPresets();
    ASSERT_EQ (rebuilt.size(), first->size());
    EXPECT_NE (rebuilt.data(), first->data());
    for (size_t i = 0; i < rebuilt.size(); ++i)
        expectSamePreset (rebuilt[i], (*first)[i], i);
}

TEST (FactoryPresets, FirstUseFromSeveralThreadsBuildsOneTable)
{
    // Each test runs in its own process, so this may well be the table's first use.
    constexpr int numThreads = 8;
    // Sized before the threads start, so each thread writes its own element and no growth moves
    // the storage under them.
    std::vector<const std::vector<FactoryPreset>*> seen (numThreads, nullptr);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&seen, t] { seen[static_cast<size_t> (t)] = &getFactoryPresets(); });
    // Joining makes the writes to seen visible to the loop below. A thread object destroyed while
    // still joinable would terminate the program.
    for (auto& thread : threads)
        thread.join();

    for (const auto* table : seen)
    {
        EXPECT_EQ (table, seen.front());
        EXPECT_EQ (table->size(), numPresets);
    }
}
} // namespace
