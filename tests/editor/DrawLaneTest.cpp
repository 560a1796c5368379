/*
 * Drives a draw lane with simulated pointer strokes and checks what reaches the processor's draw
 * table, its parameters and the host. Each case gets a fresh processor and lane from the fixture,
 * whose helpers turn table entries and values into lane pixels. Stroke cases copy the table before
 * the stroke and compare it afterwards, so stray writes show up as well as missing ones. The
 * drawing cases render the lane into an image and probe single pixels or text boxes, which ties
 * them to the fixture's fixed size.
 */
#include "DrawLane.h"
#include "EditorFonts.h"
#include "EditorWindowTestTools.h"
#include "LookTestTools.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <array>

using windowtest::HostRecorder;
using windowtest::rawValue;
using windowtest::setParameter;
using windowtest::stroke;

namespace
{
// The editor's lane: 456 x 138, so the plot is (35, 1, 420, 136) with the centre line at y 69
// and 3.28125 px per entry.
struct DrawLaneTest : ::testing::Test
{
    DrawLaneTest() { lane.setBounds (372, 302, 456, 138); }

    // The lane is constructed from the processor, so the processor must stay declared first:
    // members are built in this order and destroyed in reverse.
    GyrelleProcessor processor;
    DrawLane lane { processor };

    // Gives the middle of an entry's 3.28125 px cell, so rounding cannot tip a stroke into the
    // neighbour: entry 0 is at x 36.64 and entry 127 at x 453.36.
    static float xOf (float index) { return 35.0f + (index + 0.5f) * 420.0f / 128.0f; }
    // Value +1 lands on the plot's top edge at y 1, 0 on the centre line at y 69 and -1 on the
    // bottom edge at y 137.
    static float yOf (float value) { return 69.0f - 68.0f * value; }
    static juce::Point<float> at (float index, float value) { return { xOf (index), yOf (value) }; }

    std::array<float, drawTableSize> table() const
    {
        std::array<float, drawTableSize> values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = processor.drawTable[i].load();
        return values;
    }

    // Compares exactly, without a tolerance, so the smallest stray write is caught. An entry
    // rewritten with the value it already had is not listed, so a case must first make sure that
    // the old and new values differ.
    std::vector<int> changedEntries (const std::array<float, drawTableSize>& before) const
    {
        std::vector<int> changed;
        const auto now = table();
        for (int i = 0; i < drawTableSize; ++i)
            if (now[(size_t) i] != before[(size_t) i])
                changed.push_back (i);
        return changed;
    }

    // Paints in the lane's own coordinates, so its position in the editor plays no part and pixel
    // (35, 1) is the plot's corner. The software image makes the pixels readable without a window.
    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        lane.paintEntireComponent (g, true);
        return image;
    }
};
} // namespace

TEST_F (DrawLaneTest, PlotLeavesAStripForTheLabelsAndAOnePixelMargin)
{
    // The width loses 35 px for the labels and 1 px at the right, 456 - 36 = 420; the height loses
    // 1 px at each end, 138 - 2 = 136.
    EXPECT_EQ (lane.plotArea(), juce::Rectangle<float> (35.0f, 1.0f, 420.0f, 136.0f));

    // Plain subtraction would give 20 - 36 = -16 and 1 - 2 = -1 here.
    lane.setSize (20, 1);
    EXPECT_EQ (lane.plotArea(), juce::Rectangle<float> (35.0f, 1.0f, 0.0f, 0.0f)) << "never negative";
}

TEST_F (DrawLaneTest, AClickWritesOneEntryAndReportsOneEdit)
{
    // A preset must be current first, or the change to -1 at the end would prove nothing. The
    // recorder is attached after this call, so its list starts with the stroke. The single
    // expected event also relies on this preset leaving the shape on DRAW, as a press on another
    // shape adds a gesture.
    processor.applyPreset (2);
    ASSERT_EQ (processor.currentPreset.load(), 2);
    const auto before = table();
    HostRecorder host (processor);

    stroke (lane, { at (40.0f, 0.25f) });

    EXPECT_EQ (changedEntries (before), std::vector<int> { 40 });
    EXPECT_NEAR (processor.drawTable[40].load(), 0.25f, 1.0e-5f);
    EXPECT_EQ (host.events, std::vector<std::string> { "state" }) << "the stroke's end is reported once";
    EXPECT_EQ (processor.currentPreset.load(), -1);
}

TEST_F (DrawLaneTest, PositionsOutsideThePlotAreClampedToItsEdges)
{
    struct Case
    {
        juce::Point<float> position;
        int index;
        float value;
        const char* what;
    };

    // For the rows at x 200 the entry is (200 - 35) / 3.28125 = 50.3, so 50. At x 455 the same sum
    // gives 128, one past the table, and must be clamped to 127.
    const Case cases[] = {
        { { 35.0f, 69.0f }, 0, 0.0f, "the far left of the plot is entry 0" },
        { { 5.0f, 69.0f }, 0, 0.0f, "over the labels is still entry 0" },
        { { -300.0f, 69.0f }, 0, 0.0f, "far beyond the left edge" },
        { { 455.0f, 69.0f }, 127, 0.0f, "the plot's right edge is the last entry" },
        { { 9000.0f, 69.0f }, 127, 0.0f, "far beyond the right edge" },
        { { 200.0f, -40.0f }, 50, 1.0f, "above the plot writes +1" },
        { { 200.0f, 400.0f }, 50, -1.0f, "below it writes -1" },
        { { 200.0f, 1.0f }, 50, 1.0f, "the plot's top edge is +1" },
    };

    for (const auto& c : cases)
    {
        // No case expects 0.5, so the stroke always changes the entry. Without this, the second
        // row would write 0 over the 0 left by the first and no change would be seen.
        processor.drawTable[(size_t) c.index].store (0.5f);
        const auto before = table();
        stroke (lane, { c.position });
        EXPECT_EQ (changedEntries (before), std::vector<int> { c.index }) << c.what;
        EXPECT_FLOAT_EQ (processor.drawTable[(size_t) c.index].load(), c.value) << c.what;
    }
}

TEST_F (DrawLaneTest, FastDragFillsTheSkippedEntriesOnTheStraightLineInEitherDirection)
{
    struct Case
    {
        int from, to;
        float fromValue, toValue;
        const char* what;
    };

    const Case cases[] = {
        { 10, 20, -0.5f, 0.5f, "left to right" },
        { 20, 10, 0.5f, -0.5f, "right to left fills the same way, downwards" },
        { 100, 60, 1.0f, -1.0f, "a long jump" },
    };

    for (const auto& c : cases)
    {
        // Clears the previous case's run, so that any entry outside the new run must read exactly
        // 0.
        for (auto& v : processor.drawTable)
            v.store (0.0f);

        stroke (lane, { at ((float) c.from, c.fromValue), at ((float) c.to, c.toValue) });

        const int lo = juce::jmin (c.from, c.to), hi = juce::jmax (c.from, c.to);
        for (int k = 0; k < drawTableSize; ++k)
        {
            const float v = processor.drawTable[(size_t) k].load();
            if (k < lo || k > hi)
            {
                EXPECT_EQ (v, 0.0f) << c.what << ": entry " << k << " lies outside the run";
                continue;
            }

            // Holds for both directions because the two differences change sign together. Going
            // from 20 to 10, entry 15 gives 0.5 + (-1) * (-5) / (-10) = 0.
            const float expected = c.fromValue + (c.toValue - c.fromValue) * (float) (k - c.from) / (float) (c.to - c.from);
            EXPECT_NEAR (v, expected, 1.0e-4f) << c.what << ": entry " << k;
        }
    }
}

TEST_F (DrawLaneTest, TheEntryUnderThePointerHoldsItsValueExactlyAfterAFastDrag)
{
    // From near the top to just below the centre line the straight line's own arrival at the far
    // entry rounds off the pointer's value; the entry must hold what a click there would write.
    const juce::Point<float> far (xOf (20.0f), 70.0f);
    // A single click first records the reference value, about (69 - 70) / 68 = -0.0147. The table
    // is then cleared so that the drag has to write the entry again.
    stroke (lane, { far });
    const float clicked = processor.drawTable[20].load();

    for (auto& v : processor.drawTable)
        v.store (0.0f);
    stroke (lane, { { xOf (10.0f), 1.25f }, far });

    EXPECT_EQ (processor.drawTable[20].load(), clicked);
    // Entry 15 is halfway between 10 and 20, so the line gives it the mean of the two ends.
    EXPECT_NEAR (processor.drawTable[15].load(), (processor.drawTable[10].load() + clicked) * 0.5f, 1.0e-6f)
        << "the entries between still lie on the line";
}

TEST_F (DrawLaneTest, ALaneWithNoPlotHeightStillClampsToTheTopAndBottom)
{
    // The plot's top and bottom now both lie at y 1, so there is no height to scale a position by
    // and only the side of that line can decide the value.
    lane.setSize (456, 2); // the plot is 0 px high

    const struct { float y; float value; const char* what; } cases[] = {
        { -5.0f, 1.0f, "above the plot is the top" },
        { 9.0f, -1.0f, "below it the bottom" },
        { 1.0f, 0.0f, "on it, with no direction, the centre line" },
    };

    for (const auto& c : cases)
    {
        processor.drawTable[50].store (0.5f);
        stroke (lane, { { xOf (50.0f), c.y } }); // the plot keeps its 420 px width
        EXPECT_EQ (processor.drawTable[50].load(), c.value) << c.what;
    }
}

TEST_F (DrawLaneTest, ANewStrokeIsNeverJoinedToTheLastOne)
{
    stroke (lane, { at (5.0f, 0.0f), at (10.0f, 0.8f) });
    const auto before = table();

    // If this press were joined to the last point at entry 10, entry 11 would be overwritten with
    // 0.8 - 1.6 / 10 = 0.64, and the rest up to 19 would follow the line down.
    stroke (lane, { at (20.0f, -0.8f) });

    EXPECT_EQ (changedEntries (before), std::vector<int> { 20 }) << "entries 11 to 19 keep their values";
}

TEST_F (DrawLaneTest, PressSwitchesTheShapeToDrawInItsOwnGestureBeforeTheFirstPoint)
{
    HostRecorder host (processor);

    // Two points show that the gesture and the state report each come once per stroke, not once
    // per point. The exact order matters: the shape's gesture is closed before the edit is
    // reported.
    stroke (lane, { at (3.0f, 0.5f), at (4.0f, 0.5f) });
    EXPECT_EQ ((int) rawValue (processor, ParamIds::shape), (int) shapeDraw);
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin shape", "set shape 6.0", "end shape", "state" }));

    host.events.clear();
    stroke (lane, { at (7.0f, 0.5f) });
    EXPECT_EQ (host.events, std::vector<std::string> { "state" }) << "already DRAW: no parameter change, no gesture";
}

TEST_F (DrawLaneTest, StepModeHoldsEachEntryAndRisesToEntryZeroAtTheRightEdge)
{
    setParameter (processor, ParamIds::shape, 6.0f);
    setParameter (processor, ParamIds::drawStep, 1.0f);
    for (int i = 0; i < drawTableSize; ++i)
        processor.drawTable[(size_t) i].store (i < 64 ? -0.5f : 0.5f);
    // Puts the playhead at x 35 + 0.3 * 420 = 161, well away from the columns probed below.
    processor.engine.displayPhase.store (0.3f);

    const auto image = render();
    looktest::savePicture (image, "lane-step");

    // Entry 127 is held flat at +0.5 up to the right edge, where the curve falls back to entry 0.
    const auto pinkish = [&] (float x, float y)
    {
        // Accepts blended edge pixels: full pink has red 239 and green 69, a gap of 170, while the
        // paper, gold and violet colours stay below 100.
        const auto c = image.getPixelAt ((int) x, (int) y);
        return (int) c.getRed() - (int) c.getGreen() > 100;
    };
    // Entry 127 covers x 451.7 to 455, so column 452 lies inside its flat part.
    EXPECT_EQ (image.getPixelAt (452, (int) yOf (0.5f)), Palette::pink) << "entry 127 held up to the edge";
    EXPECT_TRUE (pinkish (454.0f, yOf (0.0f))) << "the riser at the right edge";
    EXPECT_FALSE (pinkish (xOf (126.0f), yOf (0.0f))) << "no riser before it";
    EXPECT_EQ (image.getPixelAt ((int) xOf (30.0f), (int) yOf (-0.5f)), Palette::pink);
    // Adding half a cell to the middle of entry 63 reaches the boundary at x 245. The held values
    // lie at y 35 and 103, so pink at y 69 can only come from a riser.
    EXPECT_TRUE (pinkish (xOf (63.0f) + 1.64f, yOf (0.0f))) << "the riser between entries 63 and 64";
}

TEST_F (DrawLaneTest, HintAndFaintPlayheadUnlessTheShapeIsDraw)
{
    // The playhead at x 266.5 covers pixel column 266 fully, clear of the grid lines.
    processor.engine.displayPhase.store (231.5f / 420.0f);
    const int playheadX = 266;

    const auto off = render();
    looktest::savePicture (off, "lane-shape-off");
    // Row 120 is far from the centre line, so this reads the playhead's line and not its dot. Both
    // renders keep the same phase, which leaves the shape as the only difference.
    const auto faint = off.getPixelAt (playheadX, 120);

    setParameter (processor, ParamIds::shape, 6.0f);
    const auto draw = render();
    looktest::savePicture (draw, "lane-shape-draw");
    const auto bright = draw.getPixelAt (playheadX, 120);

    EXPECT_GT (bright.getBrightness(), faint.getBrightness() + 0.2f) << "the playhead is brighter on DRAW";
    // The phase falls at 231.5 / 3.28125 = 70.55, almost the middle of entry 70, and row 69 is
    // where a value of 0 is drawn.
    EXPECT_TRUE (looktest::near (draw.getPixelAt (playheadX, 69), Palette::paper, 40)) << "the dot sits on the curve";

    // Smoothed text has few pixels of its exact colour, so near matches are counted over the
    // hint's area instead of probing one point.
    int hintPixels = 0;
    for (int y = 9; y < 23; ++y)
        for (int x = 200; x < 447; ++x)
            hintPixels += looktest::near (off.getPixelAt (x, y), Palette::softText, 70) ? 1 : 0;
    EXPECT_GT (hintPixels, 20) << "the hint in the plot's upper right";
}

TEST_F (DrawLaneTest, UpIsLabelledRightAndDownLeft)
{
    const auto image = render();
    looktest::savePicture (image, "lane-labels");
    const auto font = monoFont (8.5f);

    // An offset clockwise of the aim is towards the right: the upper quarter line says R.
    struct Row { float top; const char* label; const char* other; };
    // The 12 px boxes are centred on y 35 and y 103, which are the heights of +0.5 and -0.5.
    const Row rows[] = { { 29.0f, "R", "L" }, { 97.0f, "L", "R" } };

    for (const auto& row : rows)
    {
        const juce::Rectangle<float> box (0.0f, row.top, 32.0f, 12.0f);
        const auto likeness = [&] (const char* text)
        {
            return looktest::textLikeness (image, box, text, font, juce::Justification::centredRight,
                                           Palette::softText, Palette::inkBlack);
        };
        EXPECT_GT (likeness (row.label), 0.7f) << row.label;
        // The margin over the other letter is needed because any text of the same size and colour
        // could score a partial likeness.
        EXPECT_GT (likeness (row.label), likeness (row.other) + 0.3f) << row.label << " and not " << row.other;
    }
}
