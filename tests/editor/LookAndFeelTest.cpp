/*
 * Checks the colours, fonts and drawing of QuillLookAndFeel by calling its methods directly and
 * reading back what they return or paint. Drawing tests go through the fixture's draw(), which
 * fills an off-screen canvas with a known background, runs one paint callback on it and returns
 * the image for pixel checks. Expected colours are worked out by laying palette colours over that
 * background, so a test that changes the background must do so before it draws. Many pictures are
 * drawn several times enlarged, and sample points then have to be multiplied by the same scale.
 * Knob tests use a derived fixture that adds a slider and turns positions into angles.
 */
#include "EditorFonts.h"
#include "LookTestTools.h"
#include "Palette.h"
#include "QuillLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

using looktest::makeCanvas;
using looktest::near;
using looktest::pixelOnDial;
using looktest::savePicture;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// GoogleTest builds a new fixture for each test, so a background or widget state changed in one
// test does not reach the next.
struct LookAndFeelFixture : ::testing::Test
{
    QuillLookAndFeel lookAndFeel; // first, so that it outlives every widget that uses it

    // The component only refers to the look and feel and does not own it. JUCE expects no
    // component to be using a look and feel when that is destroyed, hence the matching
    // setLookAndFeel (nullptr) at the end of tests that call this.
    template <typename ComponentType>
    void adopt (ComponentType& c) { c.setLookAndFeel (&lookAndFeel); }

    // The canvas colour that draw() starts from. Expected colours must be blended over the same
    // value.
    juce::Colour background = Palette::backdrop;

    // Enabled while the state is set: JUCE 8's buttons ignore a new toggle state while disabled.
    static void setStateAndEnablement (juce::Button& button, bool on, bool enabled)
    {
        button.setEnabled (true);
        button.setToggleState (on, juce::dontSendNotification);
        button.setEnabled (enabled);
        // Confirms that the toggle state really took hold, since otherwise a later pixel check
        // would be judging a different state from the one its row describes.
        EXPECT_EQ (button.getToggleState(), on);
    }

    // Width, height and the callback's coordinates are in unscaled units, while the returned image
    // is scale times larger: 200 x 24 at scale 4 gives 800 x 96 pixels. The callback runs before
    // draw() returns, so lambdas may capture locals by reference.
    juce::Image draw (int width, int height, std::function<void (juce::Graphics&)> paint, float scale = 1.0f)
    {
        auto image = makeCanvas ((int) ((float) width * scale), (int) ((float) height * scale), background);
        juce::Graphics g (image);
        // Scaling the graphics context makes shapes and text render at the higher resolution.
        // Enlarging a finished picture would only magnify its blurred edges.
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
        return image;
    }
};

// The longest run of radial distances (step 0.25 px) along angle where test holds.
juce::Range<float> radialRun (const juce::Image& image, float cx, float cy, float angle,
                              std::function<bool (juce::Colour)> test, float from, float to)
{
    // Distances are in image pixels, so callers multiply their limits by the scale and divide the
    // result by it. At scale 4 one step is 0.0625 unscaled px. If nothing matches, the result is
    // the empty range at 0.
    juce::Range<float> best, current;
    bool inRun = false;

    for (float r = from; r <= to; r += 0.25f)
    {
        if (test (pixelOnDial (image, cx, cy, angle, r)))
        {
            // A run starts with zero length and grows to the latest hit, so hits at 10, 10.25 and
            // 10.5 give the range 10 to 10.5 with length 0.5.
            current = inRun ? current.withEnd (r) : juce::Range<float> (r, r);
            inRun = true;
            // The isEmpty() part lets a run of a single sample replace the initial range, since
            // its length of 0 is not greater than 0. Among longer runs of equal length the
            // innermost is kept.
            if (current.getLength() > best.getLength() || best.isEmpty())
                best = current;
        }
        else
        {
            // The old range can stay in current, because the next hit starts a new one while inRun
            // is false.
            inRun = false;
        }
    }

    return best;
}

// Joins family and style, as in "Space Mono Bold", so that one comparison catches both a wrong
// family and a wrong weight.
juce::String faceOf (const juce::Font& f) { return f.getTypefaceName() + " " + f.getTypefaceStyle(); }
} // namespace

// The expected values are written out as numbers instead of being taken from Palette, so a changed
// palette entry that feeds one of these ids shows up here.
TEST_F (LookAndFeelFixture, SetsTheTwentyFiveColourDefaults)
{
    // argb holds the alpha in its top byte: 0x38ef45a0 is the colour ef45a0 at 0x38 = 56 of 255,
    // about 22 percent opaque.
    struct Row { int id; juce::uint32 argb; const char* what; };
    const Row rows[] = {
        { juce::Label::textColourId, 0xfff7f3eb, "label text" },
        { juce::PopupMenu::backgroundColourId, 0xff241a23, "menu background" },
        { juce::PopupMenu::textColourId, 0xfff7f3eb, "menu text" },
        { juce::PopupMenu::headerTextColourId, 0xffe9b94d, "menu header" },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x38ef45a0, "menu highlight" },
        { juce::PopupMenu::highlightedTextColourId, 0xfff7f3eb, "menu highlighted text" },
        { juce::Slider::rotarySliderFillColourId, 0xffe9b94d, "knob value arc" },
        { juce::Slider::textBoxTextColourId, 0xfff7f3eb, "value box text" },
        { juce::Slider::textBoxOutlineColourId, 0x00000000, "value box outline" },
        { juce::Slider::textBoxBackgroundColourId, 0x00000000, "value box background" },
        { juce::TextButton::textColourOffId, 0xfff7f3eb, "button text" },
        { juce::TextButton::textColourOnId, 0xff0f070e, "button text when on" },
        { juce::ToggleButton::tickColourId, 0xffef45a0, "toggle diamond" },
        { juce::ComboBox::textColourId, 0xfff7f3eb, "combo text" },
        { juce::TextEditor::backgroundColourId, 0xff0f070e, "text editor background" },
        { juce::TextEditor::textColourId, 0xfff7f3eb, "text editor text" },
        { juce::TextEditor::outlineColourId, 0xff31242f, "text editor outline" },
        { juce::TextEditor::focusedOutlineColourId, 0xffe9b94d, "focused outline" },
        { juce::TextEditor::highlightColourId, 0x73ef45a0, "selection" },
        { juce::TextEditor::highlightedTextColourId, 0xfff7f3eb, "selected text" },
        { juce::TextEditor::shadowColourId, 0x00000000, "text editor shadow" },
        { juce::CaretComponent::caretColourId, 0xffe9b94d, "caret" },
        { juce::Label::textWhenEditingColourId, 0xfff7f3eb, "label text while editing" },
        { juce::Label::backgroundWhenEditingColourId, 0xff0f070e, "label background while editing" },
        { juce::Label::outlineWhenEditingColourId, 0xffe9b94d, "label outline while editing" },
    };

    for (const auto& row : rows)
    {
        // LookAndFeel::findColour answers black for an id that was never registered, so this check
        // tells a missing entry from one with a wrong value.
        EXPECT_TRUE (lookAndFeel.isColourSpecified (row.id)) << row.what;
        EXPECT_EQ (lookAndFeel.findColour (row.id).getARGB(), row.argb) << row.what;
    }

    // Everything else keeps the framework's dark scheme.
    juce::LookAndFeel_V4 framework;
    // Two ids are sampled for the rest. Comparing with a live framework object, not with fixed
    // numbers, lets the check follow the JUCE release being built against.
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonColourId), framework.findColour (juce::TextButton::buttonColourId));
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::backgroundColourId), framework.findColour (juce::ComboBox::backgroundColourId));
}

TEST_F (LookAndFeelFixture, TextButtonsUseSpaceMonoBoldCappedAt11)
{
    juce::TextButton button;
    struct Case { int height; float expected; const char* what; };
    // The height is 0.46 times the button's, at most 11. For 24 that is 11.04, just over the cap;
    // 20 gives 9.2 and 10 gives 4.6, so the factor itself is checked at two sizes.
    const Case cases[] = { { 24, 11.0f, "INIT: 0.46 x 24 is capped" }, { 20, 9.2f, "CURVE and CLEAR" }, { 10, 4.6f, "a tiny button" } };

    for (const auto& c : cases)
    {
        const auto font = lookAndFeel.getTextButtonFont (button, c.height);
        EXPECT_FLOAT_EQ (font.getHeight(), c.expected) << c.what;
        EXPECT_EQ (faceOf (font), "Space Mono Bold") << c.what;
        // Extra kerning is a proportion of the font height, so 0.14 at height 11 adds 1.54 px
        // between letters, and the spacing shrinks along with a smaller button.
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.14f) << c.what;
    }
}

TEST_F (LookAndFeelFixture, MenusCombosAndLabelsPickTheirFaces)
{
    const auto popup = lookAndFeel.getPopupMenuFont();
    EXPECT_EQ (faceOf (popup), "Space Mono Bold");
    EXPECT_FLOAT_EQ (popup.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (popup.getExtraKerningFactor(), 0.0f);

    juce::ComboBox box;
    const auto combo = lookAndFeel.getComboBoxFont (box);
    EXPECT_EQ (faceOf (combo), "Space Mono Bold");
    EXPECT_FLOAT_EQ (combo.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (combo.getExtraKerningFactor(), 0.08f);

    struct Case { juce::Font given; const char* face; float height; float kerning; const char* what; };
    // The rows separate two paths. An italic font keeps its face and height but loses its kerning,
    // even at 15, above the other path's cap. The non-italic ones come back as Space Mono Bold
    // with their kerning kept and their height limited to 13, so 16 becomes 13 and 10.5 stays.
    const Case cases[] = {
        { italicFont (15.0f), "Barlow Condensed Italic", 15.0f, 0.0f, "an italic label stays italic at its own height" },
        { italicFont (15.0f).withExtraKerningFactor (0.2f), "Barlow Condensed Italic", 15.0f, 0.0f, "italic drops kerning" },
        { monoFont (16.0f).withExtraKerningFactor (0.1f), "Space Mono Bold", 13.0f, 0.1f, "a large plain label is capped at 13" },
        { monoFont (10.5f), "Space Mono Bold", 10.5f, 0.0f, "a small plain label keeps its height" },
        { juce::Label().getFont(), "Space Mono Bold", 13.0f, 0.0f, "the framework's default label font is never shown" },
    };

    for (const auto& c : cases)
    {
        juce::Label label;
        label.setFont (c.given);
        const auto font = lookAndFeel.getLabelFont (label);
        EXPECT_EQ (faceOf (font), c.face) << c.what;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.what;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.kerning) << c.what;
    }
}

TEST_F (LookAndFeelFixture, ComboTextSitsLeftOfTheArrow)
{
    juce::ComboBox box;
    box.setSize (200, 24);
    juce::Label label;
    lookAndFeel.positionComboBoxText (box, label);
    // The rectangle is x, y, width and height, so the label covers x 8 to 186 and y 1 to 23, which
    // leaves one pixel free above and below it. The same call also has to set the label's font, as
    // the next two checks show.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 1, 178, 22));
    EXPECT_EQ (faceOf (label.getFont()), "Space Mono Bold");
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 11.0f);

    // Drawn four times larger so that the arrow's corners can be read off exactly.
    const auto image = draw (200, 24, [&] (juce::Graphics& g)
                             { lookAndFeel.drawComboBox (g, 200, 24, false, 0, 0, 200, 24, box); }, 4.0f);
    savePicture (image, "combo-box-x4");

    // Takes box coordinates and converts them to the enlarged image, so the points below can be
    // read as positions in the 200 x 24 box.
    const auto gold = [&] (float x, float y) { return near (looktest::pixelAt (image, x * 4.0f, y * 4.0f), Palette::gold, 8); };
    EXPECT_TRUE (gold (187.0f, 15.0f)) << "the tip points down at (187, 15.5)";
    EXPECT_FALSE (gold (187.0f, 16.0f));
    // The arrow is 8 px wide at y 9.5 and narrows to its tip at (187, 15.5), so each side moves in
    // 4 px over a height of 6. At y 9.8 the left side is at 183 + 0.3 x 4 / 6 = 183.2, and the
    // sample at 183.5 lies just inside.
    EXPECT_TRUE (gold (183.5f, 9.8f)) << "top left corner";
    EXPECT_TRUE (gold (190.5f, 9.8f)) << "top right corner";
    EXPECT_FALSE (gold (187.0f, 9.2f)) << "6 px tall from 9.5";
    EXPECT_FALSE (gold (182.5f, 10.0f)) << "8 px wide";
    EXPECT_FALSE (gold (191.5f, 10.0f));
    EXPECT_TRUE (near (looktest::pixelAt (image, 50 * 4, 12 * 4), Palette::inkBlack, 0)) << "ink-black face";
    EXPECT_TRUE (near (looktest::pixelAt (image, 1 * 4, 12 * 4), Palette::edge, 0)) << "edge outline inside the box";
}

// Hover and press are passed as arguments, so no mouse is needed, whereas the toggle and enabled
// states are read from the button and must be set on it before drawing.
TEST_F (LookAndFeelFixture, ButtonFacesFollowTheirState)
{
    juce::TextButton button ("init");
    adopt (button);
    button.setSize (60, 24);
    // This is the framework's own button colour, which the look and feel leaves unchanged. Passing
    // it as the background asks for a flat button.
    const auto flatIdle = button.findColour (juce::TextButton::buttonColourId);

    struct Case { juce::Colour background; bool on, enabled, highlighted, down; juce::Colour face, outline; const char* what; };
    const auto clear = juce::Colours::transparentBlack;
    // Gold is chosen by an exact match of the background or by the toggle state, and the second
    // row misses it by one step of blue. Disabling multiplies the alpha of face and outline by
    // 0.4, so the hovered outline goes from 0.8 to 0.8 x 0.4 = 0.32.
    const Case cases[] = {
        { Palette::gold, false, true, false, false, Palette::gold, Palette::deepGold, "a gold button shows the gold face" },
        { juce::Colour (0xffe9b94e), false, true, false, false, clear, Palette::softText.withAlpha (0.7f), "one bit off gold is flat" },
        { flatIdle, false, true, false, false, clear, Palette::softText.withAlpha (0.7f), "an idle flat button has no fill" },
        { flatIdle, false, true, true, false, Palette::raised, Palette::gold.withAlpha (0.8f), "hovering raises it and lights the outline" },
        { flatIdle, false, true, true, true, Palette::raised, Palette::gold.withAlpha (0.8f), "pressed while hovered" },
        { flatIdle, false, true, false, true, Palette::raised, Palette::softText.withAlpha (0.7f), "pressed keeps the soft outline" },
        { flatIdle, true, true, false, false, Palette::gold, Palette::deepGold, "a button toggled on is gold" },
        { Palette::gold, false, true, true, false, Palette::gold.brighter (0.08f), Palette::deepGold, "hovering brightens gold" },
        { Palette::gold, false, true, true, true, Palette::gold, Palette::deepGold, "pressing takes the brightening away" },
        { Palette::gold, false, false, false, false, Palette::gold.withMultipliedAlpha (0.4f), Palette::deepGold.withMultipliedAlpha (0.4f), "disabled gold is faded" },
        { flatIdle, false, false, true, false, Palette::raised.withMultipliedAlpha (0.4f), Palette::gold.withAlpha (0.32f), "disabled flat is faded" },
        { flatIdle, true, false, false, false, Palette::gold.withMultipliedAlpha (0.4f), Palette::deepGold.withMultipliedAlpha (0.4f), "a disabled button toggled on keeps its faded gold face" },
    };

    for (const auto& c : cases)
    {
        setStateAndEnablement (button, c.on, c.enabled);
        const auto image = draw (60, 24, [&] (juce::Graphics& g)
                                 { lookAndFeel.drawButtonBackground (g, button, c.background, c.highlighted, c.down); });

        // A clear face leaves the backdrop as it is, so rows without a fill expect plain backdrop
        // here.
        const auto face = Palette::backdrop.overlaidWith (c.face);
        EXPECT_TRUE (near (image.getPixelAt (30, 12), face, 2)) << c.what << ": face " << image.getPixelAt (30, 12).toDisplayString (true);
        // The 1 px outline lies on the half-pixel frame, covering half of pixels 0 and 1.
        const auto rim = face.overlaidWith (c.outline.withMultipliedAlpha (0.5f));
        // Two blends are rounded one after the other here, the face and then the half-covered
        // outline, and the tolerance of 4 leaves more room for that than the 2 used for the face.
        EXPECT_TRUE (near (image.getPixelAt (1, 12), rim, 4)) << c.what << ": outline " << image.getPixelAt (1, 12).toDisplayString (true);
    }

    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelFixture, ButtonAndToggleTextsAreDrawnInCapitals)
{
    // Both kinds of widget are drawn on a canvas of the same size, so that any two pictures can be
    // compared byte for byte.
    const auto textPicture = [&] (const juce::String& text, bool toggle)
    {
        juce::TextButton button (text);
        juce::ToggleButton toggleButton (text);
        adopt (button);
        adopt (toggleButton);
        button.setSize (80, 24);
        toggleButton.setSize (120, 20);
        auto image = draw (120, 24, [&] (juce::Graphics& g)
                           {
                               if (toggle)
                                   lookAndFeel.drawToggleButton (g, toggleButton, false, false);
                               else
                                   lookAndFeel.drawButtonText (g, button, false, false);
                           });
        button.setLookAndFeel (nullptr);
        toggleButton.setLookAndFeel (nullptr);
        return image;
    };

    for (bool toggle : { false, true })
    {
        const auto lower = textPicture (toggle ? "mono safe" : "init", toggle);
        const auto upper = textPicture (toggle ? "MONO SAFE" : "INIT", toggle);
        // Without this picture the test would also pass if no text were drawn, because two
        // textless images are equal too.
        const auto blank = textPicture ("", toggle);
        savePicture (lower, toggle ? "toggle-text" : "button-text");

        const juce::Image::BitmapData a (lower, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (upper, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData c (blank, juce::Image::BitmapData::readOnly);
        // The stride is the length in bytes of one stored row, so stride times height spans the
        // whole image. The comparison relies on the three images sharing one size and format,
        // which holds as they all come from the same draw() call. The data pointers are valid only
        // while the BitmapData objects exist.
        const auto bytes = (size_t) (a.lineStride * a.height);
        EXPECT_EQ (std::memcmp (a.data, b.data, bytes), 0) << (toggle ? "toggle" : "button") << " text must be upper case";
        EXPECT_NE (std::memcmp (a.data, c.data, bytes), 0) << (toggle ? "toggle" : "button") << " text must be drawn";
    }
}

TEST_F (LookAndFeelFixture, ButtonTextsTakeTheirColourFromTheStateAndFadeWhenDisabled)
{
    // A mid grey, so that ink-black, paper and soft text all stand out from it.
    background = juce::Colour (0xff808080);
    juce::TextButton button ("clear");
    juce::ToggleButton toggle ("reverse");
    adopt (button);
    adopt (toggle);
    button.setSize (80, 24);
    toggle.setSize (120, 24);

    struct Case { bool isToggle, on, enabled; juce::Colour text; const char* what; };
    // The fade differs by kind: disabled button text is multiplied by 0.4 and disabled toggle text
    // by 0.5.
    const Case cases[] = {
        { false, false, true, Palette::paper, "a button's text is paper" },
        { false, true, true, Palette::inkBlack, "a button toggled on has ink-black text on its gold face" },
        { false, false, false, Palette::paper.withMultipliedAlpha (0.4f), "a disabled button's text fades to 0.4" },
        { false, true, false, Palette::inkBlack.withMultipliedAlpha (0.4f), "a disabled button toggled on fades too" },
        { true, false, true, Palette::softText, "a toggle that is off has soft text" },
        { true, true, true, Palette::paper, "a toggle that is on has paper text" },
        { true, false, false, Palette::softText.withMultipliedAlpha (0.5f), "a disabled toggle's text fades to 0.5" },
        { true, true, false, Palette::paper.withMultipliedAlpha (0.5f), "a disabled toggle that is on fades too" },
    };

    constexpr float scale = 4.0f; // strokes several pixels wide, so that some pixels are fully covered

    for (const auto& c : cases)
    {
        // The cast is needed because the two branches of ?: are unrelated button classes. Once one
        // is a juce::Button&, the other converts to it.
        juce::Button& target = c.isToggle ? static_cast<juce::Button&> (toggle) : button;
        setStateAndEnablement (target, c.on, c.enabled);

        const auto image = draw (120, 24, [&] (juce::Graphics& g)
                                 {
                                     // For a button only the text is painted, without its face, so
                                     // the text blends straight onto the grey canvas, and so must
                                     // the expected colour. For a toggle the diamond is painted as
                                     // well, and the scan below has to avoid it.
                                     if (c.isToggle)
                                         lookAndFeel.drawToggleButton (g, toggle, false, false);
                                     else
                                         lookAndFeel.drawButtonText (g, button, false, false);
                                 }, scale);

        // The text's most strongly covered pixel, right of the toggle's diamond.
        juce::Colour strongest = background;
        // A partly covered pixel lies between the background and the text colour, so the pixel
        // farthest from the background shows the text colour at full coverage. Starting at x 18
        // skips the diamond, whose glow ends near 6.5 + 7.65 = 14.15.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = (int) (18 * scale); x < image.getWidth(); ++x)
                if (looktest::colourDistance (image.getPixelAt (x, y), background) > looktest::colourDistance (strongest, background))
                    strongest = image.getPixelAt (x, y);

        const auto expected = background.overlaidWith (c.text);
        EXPECT_TRUE (near (strongest, expected, 3)) << c.what << ": " << strongest.toDisplayString (true)
                                                    << " instead of " << expected.toDisplayString (true);
    }

    button.setLookAndFeel (nullptr);
    toggle.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelFixture, ToggleShowsAFilledDiamondWhenOn)
{
    juce::ToggleButton toggle ("sync");
    adopt (toggle);
    toggle.setSize (100, 20);

    const auto picture = [&] (bool on, bool highlighted)
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        return draw (100, 20, [&] (juce::Graphics& g) { lookAndFeel.drawToggleButton (g, toggle, highlighted, false); }, 4.0f);
    };

    const auto on = picture (true, false);
    savePicture (on, "toggle-on-x4");
    // The diamond's centre is (6.5, 10) and its left corner is at x 2, which makes its radius 4.5
    // and the glow's 1.7 x 4.5 = 7.65. The sample at x 12 is 5.5 from the centre, past the diamond
    // but within the glow, and the one at 14.5 is 8 away, beyond both.
    EXPECT_TRUE (near (looktest::pixelAt (on, 6.5f * 4, 10.0f * 4), Palette::pink, 0)) << "filled diamond";
    EXPECT_TRUE (near (looktest::pixelAt (on, 12.0f * 4, 10.0f * 4), Palette::backdrop.overlaidWith (Palette::pink.withAlpha (0.3f)), 3))
        << "a glow 1.7 times the diamond around it";
    EXPECT_TRUE (near (looktest::pixelAt (on, 14.5f * 4, 10.0f * 4), Palette::backdrop, 0)) << "the glow ends at 7.65 px";

    const auto off = picture (false, false);
    savePicture (off, "toggle-off-x4");
    EXPECT_TRUE (near (looktest::pixelAt (off, 6.5f * 4, 10.0f * 4), Palette::backdrop, 0)) << "an empty diamond when off";
    // The outline's left corner at (2, 10), 1.1 px wide.
    const auto dimEdge = looktest::pixelAt (off, 2.3f * 4, 10.0f * 4);
    // The sample sits close to a sharp corner where edges are blended, hence the wide tolerance of
    // 12.
    EXPECT_TRUE (near (dimEdge, Palette::backdrop.overlaidWith (Palette::dimText.withAlpha (0.9f)), 12)) << dimEdge.toDisplayString (true);

    // Hovering is tested on a toggle that is off, where it changes the outline from dim to soft
    // text colour.
    const auto hovered = picture (false, true);
    const auto softEdge = looktest::pixelAt (hovered, 2.3f * 4, 10.0f * 4);
    EXPECT_TRUE (near (softEdge, Palette::backdrop.overlaidWith (Palette::softText.withAlpha (0.9f)), 12)) << softEdge.toDisplayString (true);

    toggle.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelFixture, TextEditorsGetAFlatFaceAndAnOutlineOnlyWhenEnabled)
{
    juce::TextEditor editor;
    adopt (editor);
    editor.setSize (80, 20);

    const auto picture = [&]
    {
        return draw (80, 20, [&] (juce::Graphics& g)
                     {
                         // The order matters: the background fills the whole rectangle and would
                         // cover an outline drawn before it.
                         lookAndFeel.fillTextEditorBackground (g, 80, 20, editor);
                         lookAndFeel.drawTextEditorOutline (g, 80, 20, editor);
                     });
    };

    const auto enabled = picture();
    // The outline fills whole pixels, so nothing is blended and the colours can be compared
    // exactly at normal size. The editor has no keyboard focus here, so the ordinary outline
    // colour is expected and not the focused one.
    EXPECT_EQ (enabled.getPixelAt (0, 10), Palette::edge) << "a 1 px outline inside the rectangle";
    EXPECT_EQ (enabled.getPixelAt (1, 10), Palette::inkBlack);
    EXPECT_EQ (enabled.getPixelAt (40, 10), Palette::inkBlack);

    editor.setEnabled (false);
    const auto disabled = picture();
    EXPECT_EQ (disabled.getPixelAt (0, 10), Palette::inkBlack) << "no outline when disabled";

    editor.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelFixture, SliderValueBoxIsAMonoLabelOnInk)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    adopt (slider);
    // The method returns a new label that the caller must delete, so the unique_ptr takes it over
    // at once.
    std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
    ASSERT_NE (box, nullptr);

    EXPECT_EQ (faceOf (box->getFont()), "Space Mono Regular");
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 10.5f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

    struct Row { int id; juce::Colour colour; };
    // These differ from the look and feel's own slider defaults, where the value box's background
    // and outline are fully transparent. What is set on the label is what counts.
    const Row rows[] = { { juce::Label::textColourId, Palette::paper }, { juce::Label::backgroundColourId, Palette::inkBlack },
                         { juce::Label::outlineColourId, Palette::edge }, { juce::Label::textWhenEditingColourId, Palette::paper },
                         { juce::Label::backgroundWhenEditingColourId, Palette::inkBlack },
                         { juce::Label::outlineWhenEditingColourId, Palette::gold } };
    for (const auto& row : rows)
    {
        // Component::findColour falls back to a look and feel when the component has no colour of
        // its own, so a matching colour alone would not prove that it was set on this label.
        EXPECT_TRUE (box->isColourSpecified (row.id)) << "colour id " << row.id << " set on the label itself";
        EXPECT_EQ (box->findColour (row.id), row.colour) << "colour id " << row.id;
    }

    // The framework asks getLabelFont when drawing, so the value shows in the bold face.
    const auto drawn = lookAndFeel.getLabelFont (*box);
    EXPECT_EQ (faceOf (drawn), "Space Mono Bold");
    // 10.5 is below the cap of 13 that getLabelFont applies, so only the face changes.
    EXPECT_FLOAT_EQ (drawn.getHeight(), 10.5f);

    box.reset();
    slider.setLookAndFeel (nullptr);
}

//==============================================================================
namespace
{
// The slider belongs to the derived part and is therefore destroyed before the look and feel in
// the base.
struct LookAndFeelRotary : LookAndFeelFixture
{
    juce::Slider slider;
    // In radians, clockwise from the top, as JUCE measures rotary angles. SetUp() fills them from
    // the slider.
    float start = 0, end = 0;

    void SetUp() override
    {
        // A colour the knob never uses, so that every part of it stands out.
        background = juce::Colour (0xff00ff00);
        adopt (slider);
        const auto params = slider.getRotaryParameters();
        start = params.startAngleRadians;
        end = params.endAngleRadians;
    }

    // GoogleTest runs this even when a failed ASSERT has left the test body early, so the slider
    // is detached in that case too.
    void TearDown() override { slider.setLookAndFeel (nullptr); }

    // Draws a square knob whose pos runs from 0 to 1. Its centre in the image is at size / 2 x
    // scale on both axes, which is what callers pass to pixelOnDial and radialRun.
    juce::Image knob (int size, float pos, float scale)
    {
        return draw (size, size, [&] (juce::Graphics& g)
                     { lookAndFeel.drawRotarySlider (g, 0, 0, size, size, pos, start, end, slider); }, scale);
    }

    // With the default angles of 1.2 pi and 2.8 pi, position 0.5 is 1.2 pi + 0.5 x 1.6 pi = 2 pi,
    // straight up, and 0.25 is 1.6 pi.
    float angleAt (float pos) const { return start + pos * (end - start); }
};

bool isGold (juce::Colour c) { return near (c, Palette::gold, 10); }
bool isPaper (juce::Colour c) { return near (c, Palette::paper, 12); }
} // namespace

// The numbers fit a radius of 84 / 2 - 4 = 38 and a line of 0.065 x (84 - 4) = 5.2, which reaches
// 2.6 to either side of the radius.
TEST_F (LookAndFeelRotary, An84PixelKnobHasRadius38Line5Point2AndBody28Point8)
{
    ASSERT_FLOAT_EQ (start, 1.2f * pi) << "the framework's default rotary angles";
    ASSERT_FLOAT_EQ (end, 2.8f * pi);

    const float scale = 4.0f;
    const auto image = knob (84, 0.5f, scale);
    savePicture (image, "rotary-84-half-x4");
    const float c = 42.0f * scale;

    // A quarter of the sweep is inside the value arc, which ends at 0.5, and well away from the
    // pointer, so the ray crosses the gold line undisturbed.
    const float inArc = angleAt (0.25f);
    const auto line = radialRun (image, c, c, inArc, isGold, 0, 45 * scale);
    EXPECT_NEAR (line.getStart() / scale, 38.0f - 2.6f, 0.35f);
    EXPECT_NEAR (line.getEnd() / scale, 38.0f + 2.6f, 0.35f);

    const auto glow = background.overlaidWith (Palette::gold.withAlpha (0.28f));
    // The glow is 5.2 + 3 = 8.2 wide and so reaches 4.1 beyond the radius. The sample at 3.6 is
    // past the line's 2.6 but still in the glow, and the one at 4.5 is outside it.
    EXPECT_TRUE (near (pixelOnDial (image, c, c, inArc, (38.0f + 3.6f) * scale), glow, 3)) << "a glow 3 px wider than the line";
    EXPECT_TRUE (near (pixelOnDial (image, c, c, inArc, (38.0f + 4.5f) * scale), background, 0));

    // Looks the opposite way from the arc sample and takes anything that is not background as
    // body. The limit of 33 stops the ray before the ring, whose line begins at 38 - 2.6 = 35.4
    // and whose glow begins at 33.9.
    const auto body = radialRun (image, c, c, inArc + pi, [this] (juce::Colour p) { return ! near (p, background, 1); },
                                 0, 33 * scale);
    // The outline is centred on the body's edge, so half of its 1 px lies outside the radius.
    EXPECT_NEAR (body.getEnd() / scale, 28.8f + 0.5f, 0.4f) << "body radius 28.8 and its 1 px outline";
}

TEST_F (LookAndFeelRotary, ASmallKnobKeepsAThreePixelLine)
{
    const float scale = 10.0f;
    // At position 1 the value arc fills the whole sweep and the pointer is at its end, so the ray
    // at the middle meets only the arc. The radius is 40 / 2 - 4 = 16, and the line should run
    // from 14.5 to 17.5.
    const auto image = knob (40, 1.0f, scale);
    savePicture (image, "rotary-40-full-x10");
    const auto line = radialRun (image, 20 * scale, 20 * scale, angleAt (0.5f), isGold, 0, 20 * scale);
    EXPECT_NEAR (line.getLength() / scale, 3.0f, 0.2f) << "0.065 x 36 = 2.34 is raised to 3";
    EXPECT_NEAR (line.getStart() / scale, 16.0f - 1.5f, 0.2f) << "radius 16";
}

TEST_F (LookAndFeelRotary, TheValueArcAndPointerFollowThePosition)
{
    const float scale = 2.0f;
    const float c = 42.0f * scale, radius = 38.0f * scale, bodyR = 28.8f * scale;

    for (float pos : { 0.0f, 0.3f, 0.5f, 0.85f, 1.0f })
    {
        const auto image = knob (84, pos, scale);
        savePicture (image, "rotary-84-pos-" + juce::String (pos, 2) + "-x2");
        const float to = angleAt (pos);

        // Along the sweep: gold up to the value, the dark track after it.
        for (float t = 0.05f; t < 0.96f; t += 0.05f)
        {
            const float a = angleAt (t);
            const auto p = pixelOnDial (image, c, c, a, radius);
            // Samples within 0.02 of the value are skipped, because the arc's end falls there:
            // 0.02 x 1.6 pi x 38 is about 3.8 px along the ring. For position 0.3, samples up to
            // 0.25 must be gold, 0.3 is not judged, and those from 0.35 on must be track.
            if (t < pos - 0.02f)
            {
                EXPECT_TRUE (isGold (p)) << "pos " << pos << ": value arc missing at " << t;
            }
            else if (t > pos + 0.02f)
            {
                EXPECT_TRUE (near (p, Palette::edge, 3)) << "pos " << pos << ": track missing at " << t << " " << p.toDisplayString (true);
            }
        }

        // Angle pi points straight down. The sweep ends at 2.8 pi, the same direction as 0.8 pi,
        // and begins at 1.2 pi, so this is the middle of the gap.
        EXPECT_TRUE (near (pixelOnDial (image, c, c, pi, radius), background, 0)) << "the gap at the bottom stays open";

        // The pointer runs from 0.15 to 0.88 of the body radius along the value's angle.
        EXPECT_TRUE (isPaper (pixelOnDial (image, c, c, to, 0.5f * bodyR))) << "pointer missing at pos " << pos;
        EXPECT_TRUE (isPaper (pixelOnDial (image, c, c, to, 0.85f * bodyR)));
        // Looks to both sides and directly opposite; the last would catch a pointer drawn right
        // across the centre.
        for (float off : { 0.6f, pi, -0.6f })
            EXPECT_FALSE (isPaper (pixelOnDial (image, c, c, to + off, 0.5f * bodyR))) << "pointer in the wrong direction at pos " << pos;
        // 0.05 of the body radius is 1.44 px from the centre, while the pointer begins at 0.15 x
        // 28.8 = 4.32 px.
        EXPECT_FALSE (isPaper (pixelOnDial (image, c, c, to, 0.05f * bodyR))) << "the pointer starts off the centre";
    }
}

TEST_F (LookAndFeelRotary, ADisabledKnobDimsOnlyItsPointer)
{
    const float scale = 2.0f;
    const float c = 42.0f * scale;
    // Has to be drawn before the slider is disabled, as both pictures use the same slider.
    const auto enabled = knob (84, 0.5f, scale);
    slider.setEnabled (false);
    const auto disabled = knob (84, 0.5f, scale);
    savePicture (disabled, "rotary-84-disabled-x2");

    const float to = angleAt (0.5f);
    const auto pointer = pixelOnDial (disabled, c, c, to, 0.5f * 28.8f * scale);
    // The bare body at the same distance from the centre, half a radian to the side, stands in for
    // what lies beneath the faded pointer.
    const auto under = pixelOnDial (disabled, c, c, to + 0.5f, 0.5f * 28.8f * scale);
    EXPECT_TRUE (near (pointer, under.overlaidWith (Palette::paper.withAlpha (0.4f)), 8)) << pointer.toDisplayString (true);

    // Two samples lie in the value arc and two in the track after 0.5. Both pictures are drawn the
    // same way, so unchanged parts must match exactly, without a tolerance.
    for (float t : { 0.2f, 0.4f, 0.7f, 0.9f })
        EXPECT_EQ (pixelOnDial (enabled, c, c, angleAt (t), 38.0f * scale), pixelOnDial (disabled, c, c, angleAt (t), 38.0f * scale))
            << "arcs keep their colours at " << t;
    // Measured opposite the pointer and about halfway out on the body, so the pointer's fading
    // cannot affect it.
    EXPECT_EQ (pixelOnDial (enabled, c, c, to + pi, 14.0f * scale), pixelOnDial (disabled, c, c, to + pi, 14.0f * scale))
        << "the body keeps its colours";
}
