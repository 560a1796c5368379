/*
 * Draws the editor window into an image and checks its pixels at fixed window coordinates. A case
 * first puts the processor and its engine into some state, then renders, then compares chosen
 * points or counts pixels of a certain kind inside a rectangle. One editor serves all pictures of
 * a case, so a second picture shows what changed since the first. The editor's refresh runs only
 * where a case calls for it, which lets a case tell what is read at paint time from what waits for
 * a tick.
 */
#include "EditorFonts.h"
#include "EditorWindowTestTools.h"
#include "GyrelleEditor.h"
#include "LookTestTools.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using looktest::near;
using looktest::savePicture;

namespace
{
struct EditorWindowPicture : ::testing::Test
{
    GyrelleProcessor processor;
    // Empty until the first render, so a case can set up the processor before the editor is
    // constructed; using it earlier would dereference null. Declared after the processor, it is
    // destroyed first, while the processor it refers to still exists.
    std::unique_ptr<GyrelleEditor> editor;

    juce::Image render (const juce::String& name)
    {
        if (editor == nullptr)
            editor = std::make_unique<GyrelleEditor> (processor);

        // At scale 1.0 one image pixel is one unit of the editor's own coordinates, which is what
        // lets the cases use layout positions directly as pixel positions.
        auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        savePicture (image, name);
        return image;
    }

    // Called through the Timer base, where timerCallback is public, so one refresh runs at once
    // without a message loop.
    void tick() { static_cast<juce::Timer&> (*editor).timerCallback(); }

    // The right and bottom edges are exclusive, so an area 14 high starting at y 311 covers rows
    // 311 to 324.
    template <typename Predicate>
    static int countWhere (const juce::Image& image, juce::Rectangle<int> area, Predicate&& predicate)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += predicate (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    }

    // Text is anti-aliased, so its pixels are told by their hue and brightness, not exact colours.
    static bool isPinkish (juce::Colour c) { return (int) c.getRed() - (int) c.getGreen() > 60; }
    // All three channels must pass, which leaves out a strong pink whose green is low; a pale pink
    // can still count as both bright and pinkish.
    static bool isBright (juce::Colour c) { return c.getRed() > 90 && c.getGreen() > 90 && c.getBlue() > 90; }

    // The comparison is exact and one changed pixel is enough, so the area must hold nothing else
    // that may change between the two pictures.
    static bool differs (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    }
};

// The radar's live dot: the radar sits at (20, 72) and is 320 px square, so its centre is at
// (180, 232) and the dot runs on 0.78 of the 156 px ring.
juce::Point<int> liveDotAt (float degrees)
{
    // Degrees to radians, with 0 at the top and angles growing clockwise. For 200 degrees the sine
    // is about -0.342 and the cosine about -0.940, which gives (138, 346), at the lower left.
    const float radians = degrees * 0.017453292f;
    return { (int) std::floor (180.0f + 121.68f * std::sin (radians)), (int) std::floor (232.0f - 121.68f * std::cos (radians)) };
}
} // namespace

TEST_F (EditorWindowPicture, DefaultWindowShowsBackdropPanelsLiveDotAndAFaintFlatCurve)
{
    processor.engine.displayAngle.store (90.0f);
    processor.engine.displayPhase.store (0.1f);
    const auto image = render ("window-default");

    // These stop the case on a mismatch, because every position below assumes this window size.
    ASSERT_EQ (image.getWidth(), 860);
    ASSERT_EQ (image.getHeight(), 600);

    EXPECT_EQ (image.getPixelAt (5, 595), Palette::backdrop) << "below the panels, beyond the halo";
    EXPECT_EQ (image.getPixelAt (852, 300), Palette::backdrop) << "right of the panels";
    EXPECT_EQ (image.getPixelAt (366, 240), Palette::panelFill) << "MOTION panel below the knobs";
    EXPECT_EQ (image.getPixelAt (366, 446), Palette::panelFill) << "PATTERN panel beside the lane";
    EXPECT_EQ (image.getPixelAt (25, 580), Palette::panelFill) << "TONE panel left of the first knob";

    const auto dot = liveDotAt (90.0f);
    EXPECT_EQ (image.getPixelAt (dot.x, dot.y), Palette::pink) << "the live dot at the engine's angle, 90 degrees";
    EXPECT_NE (image.getPixelAt (liveDotAt (270.0f).x, liveDotAt (270.0f).y), Palette::pink) << "and not opposite";

    // The flat default curve runs along the lane's centre line (y 69 in the lane) in faint pink.
    const auto curve = image.getPixelAt (372 + 200, 302 + 69);
    // The line is blended with what lies under it, so the test asks for red leading green instead
    // of one exact colour.
    EXPECT_GT (curve.getRed(), curve.getGreen() + 40) << "pink over the gold centre line";
    EXPECT_NE (curve, Palette::pink) << "the shape is not DRAW, so the curve is drawn faint";

    // The hint of the lane is drawn in the upper right of the plot when the shape is not DRAW.
    EXPECT_GT (countWhere (image, { 372 + 250, 302 + 9, 140, 14 }, isBright), 20);
}

TEST_F (EditorWindowPicture, DrawPresetShowsItsCurveInFullPinkWithThePlayheadDotOnIt)
{
    processor.applyPreset (2); // WALK PAST: DRAW, the curve holds +0.5 over its last 30 %
    processor.engine.displayAngle.store (200.0f);
    processor.engine.displayPhase.store (0.9f);
    const auto image = render ("window-draw-preset");

    EXPECT_EQ (image.getPixelAt (5, 595), Palette::backdrop);
    EXPECT_EQ (image.getPixelAt (366, 240), Palette::panelFill);

    const auto dot = liveDotAt (200.0f);
    EXPECT_EQ (image.getPixelAt (dot.x, dot.y), Palette::pink);

    // Entry 100 holds +0.5: a quarter of the plot's 136 px above the centre line, at y 35.
    const int x = 372 + 35 + (int) (100.5f * 420.0f / 128.0f);
    // The half in 100.5 aims at the middle of entry 100 of 128. Across the 420 px plot that is 329
    // px, so x is 372 + 35 + 329 = 736 and y is 337.
    EXPECT_EQ (image.getPixelAt (x, 302 + 35), Palette::pink) << "the curve in full pink";
    EXPECT_FALSE (near (image.getPixelAt (x, 302 + 69), Palette::pink, 60)) << "nothing pink on the centre line there";

    // The playhead dot at phase 0.9 sits on the curve (+0.5), drawn in paper over the pink line.
    const int playheadX = 372 + 35 + (int) (420.0f * 0.9f);
    // Phase 0.9 falls in entry 115, still on the held +0.5, so the dot shares the height of entry
    // 100, at x 785.
    EXPECT_TRUE (near (image.getPixelAt (playheadX, 302 + 35), Palette::paper, 40));

    // No hint while the shape is DRAW.
    EXPECT_EQ (countWhere (image, { 372 + 250, 302 + 9, 140, 14 }, isBright), 0);
}

TEST_F (EditorWindowPicture, LockLineIsPinkOnlyWhileTheHostPlaysAtAKnownTempo)
{
    const juce::Rectangle<int> line2 (116, 417, 224, 14);

    processor.hostBpm.store (120.0);
    processor.hostPlaying.store (true);
    const auto playing = render ("window-status-locked");
    EXPECT_GT (countWhere (playing, line2, isPinkish), 20);

    processor.hostPlaying.store (false);
    // No tick comes between the two pictures, so the colour has to follow the playing flag without
    // a refresh; the tempo stays at 120.
    const auto stopped = render ("window-status-stopped");
    EXPECT_EQ (countWhere (stopped, line2, isPinkish), 0);
    EXPECT_GT (countWhere (stopped, line2, isBright), 20) << "the line is there, in the soft text colour";
}

TEST_F (EditorWindowPicture, ToneSubtitleFollowsMonoSafeFromTheTickThatNoticesIt)
{
    const juce::Rectangle<int> subtitle (32, 469, 796, 16);
    const auto before = render ("window-mono-safe-on");

    // The synchronous notification runs the button's listeners before this returns, so the next
    // picture is taken after the change but before any tick.
    editor->monoSafeButton.setToggleState (false, juce::sendNotificationSync);
    const auto unnoticed = render ("window-mono-safe-unnoticed");
    // Trimming 180 px leaves x 212 to 827, the part of the line compared both before and after the
    // tick.
    EXPECT_FALSE (differs (before, unnoticed, subtitle.withTrimmedLeft (180)))
        << "the subtitle follows what the refresh last saw, not the parameter at paint time";

    tick();
    const auto after = render ("window-mono-safe-off");
    EXPECT_TRUE (differs (before, after, subtitle.withTrimmedLeft (180)));
}

TEST_F (EditorWindowPicture, EveryValueBoxIsPaperOnInkWithAnEdgeFromTheStart)
{
    // Rendering comes first because it creates the editor that the next line dereferences.
    const auto image = render ("window-value-boxes");
    auto& e = *editor;

    for (auto* knob : { &e.rateKnob, &e.rangeKnob, &e.phaseKnob, &e.smoothKnob, &e.widthKnob, &e.depthKnob,
                        &e.rearToneKnob, &e.mixKnob, &e.outputKnob })
    {
        auto* box = windowtest::valueBoxOf (knob->knobSlider);
        ASSERT_NE (box, nullptr) << knob->captionText;

        const auto& name = knob->captionText;
        EXPECT_EQ (box->findColour (juce::Label::textColourId), Palette::paper) << name;
        EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), Palette::inkBlack) << name;
        EXPECT_EQ (box->findColour (juce::Label::outlineColourId), Palette::edge) << name;
        EXPECT_EQ (box->findColour (juce::Label::outlineWhenEditingColourId), Palette::gold) << name;
        EXPECT_EQ (box->getJustificationType(), juce::Justification::centred) << name;
        const auto drawn = e.lookAndFeel.getLabelFont (*box); // what the label is drawn in
        EXPECT_EQ (drawn.getTypefaceName() + " " + drawn.getTypefaceStyle(), "Space Mono Bold") << name;
        EXPECT_FLOAT_EQ (drawn.getHeight(), 10.5f) << name;

        // In the window: the outline at the box's left edge, ink inside it left of the value.
        const auto area = e.getLocalArea (box, box->getLocalBounds());
        // The area is already in the editor's coordinates, so it indexes the image directly.
        const int midY = area.getCentreY();
        EXPECT_EQ (image.getPixelAt (area.getX(), midY), Palette::edge) << name;
        EXPECT_EQ (image.getPixelAt (area.getX() + 3, midY), Palette::inkBlack) << name;
        // Taking one pixel off each side keeps the outline out of the count.
        EXPECT_GT (countWhere (image, area.reduced (1), isBright), 10) << name << ": the value in paper";
    }
}

TEST_F (EditorWindowPicture, VersionStandsClearOfTheSubtitle)
{
    const auto image = render ("window-header");

    // The subtitle as it is drawn alone, and where its ink ends.
    auto alone = looktest::makeCanvas (860, 600, Palette::backdrop);
    {
        juce::Graphics g (alone);
        g.setColour (Palette::softText);
        g.setFont (italicFont (15.0f));
        // The space after the degree sign's two UTF-8 bytes also ends the hex escape, which would
        // otherwise swallow a following hex digit.
        g.drawText (juce::String (juce::CharPointer_UTF8 ("360\xc2\xb0 motion panner")), 226, 16, 200, 30,
                    juce::Justification::centredLeft, true);
    }

    const juce::Rectangle<int> header (226, 16, 300, 30);
    const auto inkedColumns = [&header] (const juce::Image& picture)
    {
        std::vector<int> columns;
        for (int x = header.getX(); x < header.getRight(); ++x)
            for (int y = header.getY(); y < header.getBottom(); ++y)
                if (looktest::isInk (picture.getPixelAt (x, y)))
                {
                    columns.push_back (x);
                    // One inked pixel settles a column, so each is listed once and the list
                    // ascends from left to right.
                    break;
                }
        return columns;
    };

    const auto subtitle = inkedColumns (alone);
    // Calling back() on an empty vector is undefined, so the case must stop here if nothing was
    // drawn.
    ASSERT_FALSE (subtitle.empty());
    const int subtitleEnd = subtitle.back();

    int versionStart = -1;
    for (int x : inkedColumns (image))
        if (x > subtitleEnd)
        {
            // As the columns ascend, the first one past the subtitle is the left edge of what
            // follows it. With none, the start stays -1 and the assertion below fails.
            versionStart = x;
            break;
        }

    ASSERT_GT (versionStart, 0) << "the version is drawn after the subtitle";
    EXPECT_GE (versionStart - subtitleEnd, 5) << "with a clear gap";
    // Together the two bounds allow 5 to 19 px: a subtitle ending at x 350 needs the version to
    // start between 355 and 369.
    EXPECT_LT (versionStart - subtitleEnd, 20) << "close behind it";

    // Over the subtitle the window shows the subtitle's ink and nothing more.
    int extra = 0;
    // The last column of the subtitle is included. A pixel counts when it is inked in the window
    // but not in the subtitle drawn alone, which would reveal text laid over it.
    for (int x = header.getX(); x <= subtitleEnd; ++x)
        for (int y = header.getY(); y < header.getBottom(); ++y)
            extra += looktest::isInk (image.getPixelAt (x, y)) && ! looktest::isInk (alone.getPixelAt (x, y)) ? 1 : 0;
    EXPECT_LE (extra, 3) << "pixels inked over the subtitle that are not its own";
}
