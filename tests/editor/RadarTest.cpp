/*
 * Presses and drags on a radar control tied to a real processor, then reads back the aimed angle,
 * the events the host receives, or the pixels of a rendered picture. Two angles stay apart
 * throughout: the aimed one is a parameter that the mouse sets, and the live one is the engine's
 * displayAngle, which the tests store by hand. Positions are local to the radar, with the centre
 * at (160, 160), 0 degrees straight up and angles growing clockwise.
 */
#include "EditorFonts.h"
#include "EditorWindowTestTools.h"
#include "LookTestTools.h"
#include "Palette.h"
#include "Radar.h"

#include <gtest/gtest.h>

#include <cmath>

using windowtest::HostRecorder;
using windowtest::mouseAt;
using windowtest::rawValue;
using windowtest::setParameter;
using windowtest::stroke;

namespace
{
// The test library builds a new fixture for each test, so no angle, trail or bus layout carries
// over from one to the next.
struct RadarTest : ::testing::Test
{
    // The origin is deliberately not zero: a mix-up of parent and local coordinates would shift
    // the centre away from (160, 160).
    RadarTest() { radar.setBounds (20, 72, 320, 320); }

    // The processor must stay declared before the radar, which takes it in its constructor.
    // Members are destroyed in reverse order, so the radar goes first.
    GyrelleProcessor processor;
    Radar radar { processor };

    float aimedAfterPressAt (juce::Point<float> p)
    {
        stroke (radar, { p });
        return rawValue (processor, ParamIds::angle);
    }

    // Paints without a window onto a transparent image, so a pixel's alpha shows how much the
    // radar itself drew there.
    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, radar.getWidth(), radar.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        radar.paintEntireComponent (g, true);
        return image;
    }
};

struct AimCase
{
    juce::Point<float> position; // radar-local; the centre is (160, 160)
    float expected;
    const char* what;
};

// At 100 px above the centre, half a degree is 0.873 px sideways, so x is about 159.13. The case
// catches an angle that comes out as -0.5 or is wrapped to 0.
const float halfDegreeLeft = 160.0f - 100.0f * std::tan (0.5f * 0.017453292f);

const AimCase aimCases[] = {
    { { 160.0f, 160.0f }, 180.0f, "a press exactly on the centre aims behind" },
    { { 160.0f, 40.0f }, 0.0f, "straight above the centre is the front" },
    { { 280.0f, 160.0f }, 90.0f, "to the right" },
    { { 160.0f, 300.0f }, 180.0f, "below, behind" },
    { { 40.0f, 160.0f }, 270.0f, "to the left" },
    { { halfDegreeLeft, 60.0f }, 359.5f, "just left of straight up stays just under 360" },
    { { 260.0f, 60.0f }, 45.0f, "the diagonal" },
    { { 160.0f, -900.0f }, 0.0f, "far above the component still aims by direction" },
    { { -500.0f, 160.0f }, 270.0f, "far outside the ring to the left" },
    { { 2000.0f, 2000.0f }, 135.0f, "beyond the lower right corner" },
    { { 161.0f, 160.0f }, 90.0f, "one pixel from the centre: there is no dead zone" },
};
} // namespace

TEST_F (RadarTest, PressAimsTheAngleInTheDirectionOfThePointerFromTheCentre)
{
    // All presses go to the same radar one after another, so a result that depended on the
    // previous angle would show up here.
    for (const auto& c : aimCases)
        EXPECT_NEAR (aimedAfterPressAt (c.position), c.expected, 0.051f) << c.what;
}

// This is the opposite direction to aiming, from an angle to a point. Screen y grows downwards, so
// the front has the smaller y.
TEST_F (RadarTest, PointsOnTheRingRunClockwiseFromTheFront)
{
    const struct { float degrees; juce::Point<float> expected; } cases[] = {
        { 0.0f, { 160.0f, 60.0f } }, { 90.0f, { 260.0f, 160.0f } }, { 180.0f, { 160.0f, 260.0f } }, { 270.0f, { 60.0f, 160.0f } },
    };

    for (const auto& c : cases)
    {
        const auto p = radar.pointOnRing (c.degrees, 100.0f);
        EXPECT_NEAR (p.x, c.expected.x, 1.0e-3f) << c.degrees;
        EXPECT_NEAR (p.y, c.expected.y, 1.0e-3f) << c.degrees;
    }
}

TEST_F (RadarTest, EachPressIsOneGestureAndEachMoveOneValue)
{
    HostRecorder host (processor);

    // The first point is the press and the others are moves. The whole list is compared, so a
    // doubled value or a gesture left open fails as well.
    stroke (radar, { { 280.0f, 160.0f }, { 160.0f, 300.0f }, { 40.0f, 160.0f } });
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin angle", "set angle 90.0", "set angle 180.0",
                                                        "set angle 270.0", "end angle" }));

    host.events.clear();
    stroke (radar, { { 160.0f, 40.0f } });
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin angle", "set angle 0.0", "end angle" }))
        << "a press and release without movement sends exactly one value";
}

TEST_F (RadarTest, AimingDoesNotRepaintButReleaseDoes)
{
    // A hidden component ignores repaint requests, and the check for no repaint would then pass
    // for the wrong reason.
    radar.setVisible (true);
    auto* repaints = new windowtest::RepaintRecorder();
    // The radar takes ownership of the recorder here. The pointer is good only until the image is
    // replaced at the end of the test, which deletes it.
    radar.setCachedComponentImage (repaints);
    // Drops whatever the setup itself asked to repaint, so only the mouse events count.
    repaints->clear();

    radar.mouseDown (mouseAt (radar, { 10.0f, 10.0f }, { 10.0f, 10.0f }, false));
    EXPECT_TRUE (radar.isDragging());
    radar.mouseDrag (mouseAt (radar, { 30.0f, 10.0f }, { 10.0f, 10.0f }, true));
    EXPECT_TRUE (repaints->areas.empty() && ! repaints->everything) << "the timer moves the marker";

    radar.mouseUp (mouseAt (radar, { 30.0f, 10.0f }, { 10.0f, 10.0f }, true));
    EXPECT_FALSE (radar.isDragging());
    EXPECT_TRUE (repaints->everything || ! repaints->areas.empty());

    radar.setCachedComponentImage (nullptr);
}

TEST_F (RadarTest, TrailKeepsTheNewest48LiveAngles)
{
    // Sixty pushes into 48 places drop the first twelve, so the trail ends up holding 12 to 59.
    // Checking the size after each push also covers the filling phase.
    for (int i = 0; i < 60; ++i)
    {
        processor.engine.displayAngle.store ((float) i);
        radar.pushTrail();
        EXPECT_EQ (radar.getTrail().size(), (size_t) juce::jmin (i + 1, 48));
    }

    EXPECT_EQ (radar.getTrail().front(), 12.0f) << "the oldest pushed first are the first dropped";
    EXPECT_EQ (radar.getTrail().back(), 59.0f);
}

TEST_F (RadarTest, WidthArcIsDrawnOnlyForAStereoInputWithSomeWidth)
{
    struct Row
    {
        const char* what;
        bool stereo;
        float width;
        bool arcAt45, arcAt90;
    };

    const Row rows[] = {
        { "stereo, width 90: the ends at -45 and +45", true, 90.0f, true, false },
        { "stereo, width 180: half the circle", true, 180.0f, true, true },
        { "mono input has no spread to show", false, 180.0f, false, false },
        { "width 0 draws nothing", true, 0.0f, false, false },
    };

    // The arc is centred on the live angle, so with 0 it spreads equally to both sides of the
    // front. A width of 90 then ends at -45 and +45 and leaves the points at 90 degrees empty.
    processor.engine.displayAngle.store (0.0f);

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        // The layout is set anew for each row, since the row before may have left the processor in
        // mono. A refused layout stops the test, because the rows after it would prove nothing.
        ASSERT_TRUE (processor.setBusesLayout (layout));
        ASSERT_EQ (processor.getTotalNumInputChannels(), row.stereo ? 2 : 1);
        setParameter (processor, ParamIds::width, row.width);

        const auto image = render();
        // 121.68 is 0.78 of the ring's radius of 156, the circle on which the arc and the live dot
        // lie.
        const auto at = [&] (float degrees) { return image.getPixelAt ((int) radar.pointOnRing (degrees, 121.68f).x,
                                                                      (int) radar.pointOnRing (degrees, 121.68f).y); };

        EXPECT_EQ (at (45.0f).getAlpha() > 50, row.arcAt45) << row.what;
        EXPECT_EQ (at (-45.0f).getAlpha() > 50, row.arcAt45) << row.what;
        EXPECT_EQ (at (90.0f).getAlpha() > 50, row.arcAt90) << row.what;
        EXPECT_EQ (at (-90.0f).getAlpha() > 50, row.arcAt90) << row.what;
        EXPECT_EQ (at (0.0f), Palette::pink) << row.what << ": the live dot is drawn either way";
    }
}

TEST_F (RadarTest, AimMarkerFollowsTheParameterAndTheDotsFollowTheEngine)
{
    setParameter (processor, ParamIds::angle, 90.0f);
    processor.engine.displayAngle.store (270.0f);
    // All pushes hold the same angle, so the trail stays on the live side, half a turn from the
    // aimed angle, where it can't be mistaken for the marker.
    for (int i = 0; i < 3; ++i)
        radar.pushTrail();
    const auto image = render();
    looktest::savePicture (image, "radar");

    // The marker is a line across the ring at the aimed angle, from r + 3 to r - 12 (r = 156).
    const auto marker = radar.pointOnRing (90.0f, 151.0f);
    // 151 is between the marker's ends at 144 and 159. The tolerance is wide because a thin line
    // blends with what is around it.
    EXPECT_TRUE (looktest::near (image.getPixelAt ((int) marker.x, (int) marker.y), Palette::softText, 80));

    const auto live = radar.pointOnRing (270.0f, 121.68f);
    EXPECT_EQ (image.getPixelAt ((int) live.x, (int) live.y), Palette::pink);
    const auto notLive = radar.pointOnRing (90.0f, 121.68f);
    EXPECT_LT (image.getPixelAt ((int) notLive.x, (int) notLive.y).getAlpha(), 100)
        << "the aimed angle has no live dot while the engine is elsewhere";
}

TEST_F (RadarTest, RightIsLabelledOnTheRightAndLeftOnTheLeft)
{
    const auto image = render();
    looktest::savePicture (image, "radar-labels");
    // The font must match that of the labels in size and spacing, or even the right letter would
    // score low.
    const auto font = monoFont (9.0f).withExtraKerningFactor (0.18f);

    struct Row { juce::Rectangle<float> box; const char* label; const char* other; };
    // The box is centred on (296, 160), which is 156 - 20 = 136 px to the right of the centre. The
    // other box mirrors it around (24, 160).
    const Row rows[] = { { { 286.0f, 154.0f, 20.0f, 12.0f }, "R", "L" },   // 90 degrees, 20 px inside the ring
                         { { 14.0f, 154.0f, 20.0f, 12.0f }, "L", "R" } };  // 270 degrees

    for (const auto& row : rows)
    {
        const auto likeness = [&] (const char* text)
        {
            return looktest::textLikeness (image, row.box, text, font, juce::Justification::centred,
                                           Palette::softText, juce::Colours::transparentBlack);
        };
        EXPECT_GT (likeness (row.label), 0.7f) << row.label;
        // The lead over the other letter matters as much as the score: a blob of ink could
        // resemble both letters, but not one so much more than the other.
        EXPECT_GT (likeness (row.label), likeness (row.other) + 0.3f) << row.label << " and not " << row.other;
    }
}
