/*
 * Drives single Knob components bound to a real GyrelleProcessor and checks their values, texts,
 * host notifications, layout and pixels. The fixture supplies the processor and a parent component
 * whose look-and-feel the knobs inherit; most tests put a local knob into that parent, act on its
 * slider and take it out again. The value tests walk one table of expected units and defaults. The
 * picture tests render the parent through snapshot(), which works out the dial's geometry with its
 * own constants, so a change to the dial's layout has to be repeated there.
 */
#include "EditorFonts.h"
#include "EditorWindowTestTools.h"
#include "GyrelleProcessor.h"
#include "HangGuard.h"
#include "Knob.h"
#include "LookTestTools.h"
#include "Ornaments.h"
#include "Palette.h"
#include "ParamIds.h"
#include "QuillLookAndFeel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using looktest::near;
using looktest::pixelOnDial;
using looktest::savePicture;
using windowtest::typeIntoValueBox;
using windowtest::valueBoxOf;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Expected values are written out here instead of being read from the parameter, so a changed unit
// or default fails the test and has to be confirmed in this table.
struct KnobRow
{
    // A reference, so filling the table during static initialisation only binds to the id and does
    // not read it.
    const juce::String& paramID;
    const char* caption;
    // UTF-8 bytes. The tests wrap them in CharPointer_UTF8, because juce::String expects plain
    // ASCII from a bare char pointer.
    const char* suffix;
    // In the parameter's own units, not normalised.
    double defaultValue;
};

const KnobRow knobRows[] = {
    { ParamIds::rate, "RATE", " Hz", 0.5 },
    { ParamIds::range, "RANGE", "\xc2\xb0", 360.0 },
    { ParamIds::phase, "PHASE", "%", 0.0 },
    { ParamIds::smooth, "SMOOTH", " ms", 8.0 },
    { ParamIds::width, "WIDTH", "\xc2\xb0", 180.0 },
    { ParamIds::depth, "DEPTH", "%", 50.0 },
    { ParamIds::rearTone, "REAR TONE", " dB", 6.0 },
    { ParamIds::mix, "MIX", "%", 100.0 },
    { ParamIds::output, "OUTPUT", " dB", 0.0 },
};

// Calls the double-click handler alone, with a click count of 2 and none of the presses and
// releases that a real double-click brings. The gestures counted afterwards therefore come from
// the reset and from nothing else.
void doubleClick (juce::Component& target)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {},
                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                              juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                              juce::MouseInputSource::defaultTiltY, &target, &target, now, { 10.0f, 10.0f }, now, 2, false);
    target.mouseDoubleClick (e);
}

// What the host is told about one parameter.
struct HostWatcher : juce::AudioProcessorListener
{
    // Matches no parameter until it is set, so nothing is counted by accident.
    int parameterIndex = -1;
    int gestureBegins = 0, gestureEnds = 0, changes = 0;

    // Adds the comparison itself, which is 1 for the watched parameter and 0 for others.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changes += index == parameterIndex; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestureBegins += index == parameterIndex; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { gestureEnds += index == parameterIndex; }
};

struct KnobFixture : ::testing::Test
{
    // Declared first and so destroyed last: the host component that points to it is gone by then.
    // The processor likewise outlives the knobs, which are locals of the test bodies.
    QuillLookAndFeel lookAndFeel;
    GyrelleProcessor processor;

    // The editor's stand-in: owns the look-and-feel that its knobs inherit and the panel behind them.
    struct Host : juce::Component
    {
        // The panel starts 4 px in from the edge, so a knob placed at 10, 10 lies on it. The
        // picture tests depend on this, since they take the panel's fill as the background behind
        // a caption.
        void paint (juce::Graphics& g) override
        {
            g.fillAll (Palette::backdrop);
            drawPanelBackground (g, getLocalBounds().toFloat().reduced (4.0f), 41);
        }
    } host;

    // Set on the parent alone. A knob gets it by being added as a child, which is why tests that
    // look at drawing add the knob before anything is rendered.
    KnobFixture() { host.setLookAndFeel (&lookAndFeel); }
    ~KnobFixture() override { host.setLookAndFeel (nullptr); }
};
} // namespace

TEST_F (KnobFixture, EachKnobShowsItsUnitAndResetsToItsDefault)
{
    for (const auto& row : knobRows)
    {
        Knob knob (processor.apvts, row.paramID, row.caption);
        // Parented before it is given its bounds, so it is laid out under the same look-and-feel
        // as in the window.
        host.addAndMakeVisible (knob);
        knob.setBounds (0, 0, 114, 98);
        auto* parameter = processor.apvts.getParameter (row.paramID);
        ASSERT_NE (parameter, nullptr) << row.caption;

        EXPECT_EQ (knob.captionText, row.caption);
        EXPECT_EQ (knob.knobSlider.getTextValueSuffix(), juce::String (juce::CharPointer_UTF8 (row.suffix))) << row.caption;
        EXPECT_TRUE (knob.knobSlider.isDoubleClickReturnEnabled()) << row.caption;
        // The return value is compared in the parameter's units, so 0.5 for RATE means 0.5 Hz and
        // not half of the knob's travel.
        EXPECT_DOUBLE_EQ (knob.knobSlider.getDoubleClickReturnValue(), row.defaultValue) << row.caption;
        EXPECT_EQ (knob.knobSlider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob.knobSlider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (knob.knobSlider.isTextBoxEditable()) << "the value can be typed in";
        EXPECT_EQ (knob.knobSlider.getTextBoxWidth(), 70);
        // snapshot() takes these same 16 px off the slider to find the dial; the two numbers must
        // change together.
        EXPECT_EQ (knob.knobSlider.getTextBoxHeight(), 16);

        // The box shows the parameter's own text with the unit behind it.
        knob.knobSlider.setValue (parameter->convertFrom0to1 (0.37f), juce::sendNotificationSync);
        // Built from the parameter's text and not the slider's, so the box passes only if it
        // formats numbers as the parameter does. The synchronous setValue() above has already
        // updated the parameter when this is read.
        const auto expected = parameter->getCurrentValueAsText() + juce::String (juce::CharPointer_UTF8 (row.suffix));
        auto* box = valueBoxOf (knob.knobSlider);
        ASSERT_NE (box, nullptr) << row.caption;
        EXPECT_EQ (box->getText(), expected) << row.caption;

        // Double-click returns the parameter to its default as an ordinary host-visible change.
        HostWatcher watcher;
        // Set before the watcher is registered, so that no event is missed.
        watcher.parameterIndex = parameter->getParameterIndex();
        processor.addListener (&watcher);
        doubleClick (knob.knobSlider);
        // The watcher is a local, so it must leave the processor's listener list before it goes
        // out of scope.
        processor.removeListener (&watcher);

        // The value has been through a normalised float and back, so a small tolerance is needed.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), row.defaultValue, 1.0e-4) << row.caption;
        // One begin and one end let a host record the reset as a single edit. The number of value
        // changes between them is left open, as long as there is at least one.
        EXPECT_EQ (watcher.gestureBegins, 1) << row.caption;
        EXPECT_EQ (watcher.gestureEnds, 1) << row.caption;
        EXPECT_GE (watcher.changes, 1) << row.caption;

        host.removeChildComponent (&knob);
    }
}

// Checks each direction right after the call, without delivering messages, so on the message
// thread a change must pass between knob and parameter within the call itself.
TEST_F (KnobFixture, FollowsTheParameterBothWays)
{
    // Not added to the host: the binding needs no parent, only drawing does.
    Knob knob (processor.apvts, ParamIds::rate, "RATE");
    auto* rate = processor.apvts.getParameter (ParamIds::rate);

    rate->setValueNotifyingHost (rate->convertTo0to1 (7.5f));
    EXPECT_NEAR (knob.knobSlider.getValue(), 7.5, 1.0e-3) << "host automation reaches the knob";

    knob.knobSlider.setValue (2.0, juce::sendNotificationSync);
    EXPECT_NEAR (rate->convertFrom0to1 (rate->getValue()), 2.0, 1.0e-3) << "turning the knob sets the parameter";
    // The slider takes its range from the parameter, so these limits are in Hz.
    EXPECT_NEAR (knob.knobSlider.getMinimum(), 0.02, 1.0e-6);
    EXPECT_NEAR (knob.knobSlider.getMaximum(), 20.0, 1.0e-6);
}

// An id that the processor does not know must give a knob without unit or reset, not a crash. The
// layout still holds: of 50 px in height the caption strip takes 14 and the slider gets the other
// 36.
TEST_F (KnobFixture, AnUnknownParameterLeavesAnUnboundPlainSlider)
{
    Knob knob (processor.apvts, "nonsense", "NONE");
    EXPECT_TRUE (knob.knobSlider.getTextValueSuffix().isEmpty());
    EXPECT_FALSE (knob.knobSlider.isDoubleClickReturnEnabled());
    knob.setBounds (0, 0, 50, 50);
    EXPECT_EQ (knob.knobSlider.getBounds(), juce::Rectangle<int> (0, 14, 50, 36));
}

TEST_F (KnobFixture, TheSliderSitsBelowTheCaptionStrip)
{
    Knob knob (processor.apvts, ParamIds::mix, "MIX");
    // The strip takes 14 px or the whole height if that is less, and the slider gets the rest. At
    // height 98 the slider starts at 14 and is 84 high; at height 10 it starts at 10 and is 0
    // high, never negative.
    struct Case { int w, h; juce::Rectangle<int> slider; const char* what; };
    const Case cases[] = {
        { 114, 98, { 0, 14, 114, 84 }, "a motion knob" },
        { 159, 96, { 0, 14, 159, 82 }, "a tone knob" },
        { 60, 10, { 0, 10, 60, 0 }, "a knob too small for a slider" },
        { 60, 0, { 0, 0, 60, 0 }, "an empty knob" },
    };

    for (const auto& c : cases)
    {
        knob.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (knob.knobSlider.getBounds(), c.slider) << c.what;
        EXPECT_TRUE (knob.knobSlider.isVisible());
    }
}

//==============================================================================
TEST_F (KnobFixture, TypedTextThatIsNoNumberLeavesTheWindowResponsiveAndEveryValueFinite)
{
    // One typed text and the outcome it must have, whichever knob it is typed into.
    struct Row
    {
        const char* text;
        const char* what;
        // Names the outcome instead of a number, because the number differs from knob to knob; it
        // is worked out from each parameter's range below.
        enum { noNumber, rangeEnd, rangeStart } gives;
    };

    // A text without a number counts as 0, which the range then bounds; "nan" is one of them,
    // in any spelling the framework's number reader takes for it.
    const Row rows[] = {
        { "nan", "nan", Row::noNumber },
        { "NaN", "nan in capitals", Row::noNumber },
        { "-nan", "nan with a sign", Row::noNumber },
        { "  +NAN %", "nan with spaces, sign and unit", Row::noNumber },
        { "nanx", "nan followed by letters", Row::noNumber },
        { "abc", "letters", Row::noNumber },
        { "", "nothing", Row::noNumber },
        { "inf", "infinity", Row::rangeEnd },
        { "-inf", "minus infinity", Row::rangeStart },
        { "1e30", "a huge number", Row::rangeEnd },
        { "1e999", "a number past the float range", Row::rangeEnd },
    };

    // Nine knobs by eleven texts, so each parse result is tried against ranges that start at,
    // below or above zero as the parameters have it.
    for (const auto& knobRow : knobRows)
    {
        Knob knob (processor.apvts, knobRow.paramID, knobRow.caption);
        host.addAndMakeVisible (knob);
        knob.setBounds (0, 0, 114, 98);
        auto* parameter = processor.apvts.getParameter (knobRow.paramID);
        const auto& range = parameter->getNormalisableRange();

        for (const auto& row : rows)
        {
            const auto what = std::string (knobRow.caption) + ", typed " + row.what;
            // From a value away from every expected one, so that a text that changes nothing fails.
            knob.knobSlider.setValue (range.convertFrom0to1 (0.37f), juce::sendNotificationSync);

            {
                // A NaN that got through would differ from itself in each comparison, and knob and
                // parameter could go on notifying each other without end. Delivery belongs inside
                // the guard, because the typed Return takes effect only there.
                const HangGuard guard (what, std::chrono::seconds (20));
                ASSERT_TRUE (typeIntoValueBox (knob.knobSlider, row.text)) << what << ": the value box opens for typing";
                windowtest::deliverQueuedMessages();
            }

            // The parameter's value in its own units, as the processor's state holds it; the
            // normalised value is checked separately below.
            const float raw = processor.apvts.getRawParameterValue (knobRow.paramID)->load();
            // For RATE, from 0.02 to 20: "abc" counts as 0 and is bounded to 0.02, "1e30" gives 20
            // and "-inf" gives 0.02. A knob whose range includes 0 ends at 0 for "abc".
            const float expected = row.gives == Row::rangeEnd ? range.end
                                 : row.gives == Row::rangeStart ? range.start
                                 : range.snapToLegalValue (0.0f);
            // Stops the test at the first value that is not finite, since the comparisons after it
            // would say nothing useful.
            ASSERT_TRUE (std::isfinite (raw)) << what;
            EXPECT_FLOAT_EQ (raw, expected) << what;
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << what;
            EXPECT_FLOAT_EQ ((float) knob.knobSlider.getValue(), raw) << what << ": the knob shows the parameter";
            // The box must be rewritten with the accepted value. A box still reading "nan" over a
            // finite parameter fails here.
            EXPECT_EQ (valueBoxOf (knob.knobSlider)->getText(), knob.knobSlider.getTextFromValue (raw)) << what;
        }

        host.removeChildComponent (&knob);
    }

    // By now the last text in the table has left each knob at the end of its range. Reading the
    // whole set checks the values after the processor has converted them for the engine, not just
    // the stored parameters.
    const auto params = processor.readMotionParams();
    for (float v : { params.rate, params.range, params.phase, params.smooth, params.width, params.depth,
                     params.rearTone, params.mix, params.outputGain })
        EXPECT_TRUE (std::isfinite (v)) << "the engine is handed finite values";
}

namespace
{
// A rendered knob with the places on it that the tests sample, all in pixels of the image.
struct KnobPicture
{
    juce::Image image;
    // Centre of the dial, radius of the value arc, radius of the body, and the two ends of the arc
    // in radians, which JUCE measures clockwise from the top.
    float cx, cy, radius, bodyR, start, end;
};

// A knob in the host, as the editor lays it out, snapshotted with the software renderer.
KnobPicture snapshot (juce::Component& host, Knob& knob)
{
    // Leaves 30 px to the right and below, so the knob stays clear of the panel's edge and a test
    // can look at what lies under it.
    host.setBounds (0, 0, knob.getRight() + 30, knob.getBottom() + 30);
    KnobPicture p;
    // At scale 1 a pixel of the image is a point of the host, so component coordinates can be used
    // on it directly.
    p.image = host.createComponentSnapshot (host.getLocalBounds(), true, 1.0f);

    // The rotary area is the slider's bounds above its 16 px value box.
    const auto area = knob.knobSlider.getBounds().withHeight (knob.knobSlider.getHeight() - 16) + knob.getPosition();
    // The dial is the largest square that fits after a 2 px inset on each side. A 159 x 96 knob at
    // 10, 10 has its dial area at 10, 24, sized 159 x 66: bw is 155, bh is 62, so size is 62, the
    // centre is 89.5, 57, the arc radius 29 and the body radius 22.32.
    const float bw = (float) area.getWidth() - 4.0f, bh = (float) area.getHeight() - 4.0f;
    const float size = juce::jmin (bw, bh);
    p.cx = (float) area.getX() + 2.0f + bw / 2.0f;
    p.cy = (float) area.getY() + 2.0f + bh / 2.0f;
    p.radius = size / 2.0f - 2.0f;
    p.bodyR = size * 0.36f;
    // Asked of the slider, so the tests follow whatever sweep the knob is given.
    const auto params = knob.knobSlider.getRotaryParameters();
    p.start = params.startAngleRadians;
    p.end = params.endAngleRadians;
    return p;
}

bool isGold (juce::Colour c) { return near (c, Palette::gold, 10); }
bool isPaper (juce::Colour c) { return near (c, Palette::paper, 12); }

// Finds the highest brightness in the area, or 0 for an empty one. Thin text has no pixel whose
// place is known beforehand, so the tests ask whether anything bright is there at all.
float brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    float best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, image.getPixelAt (x, y).getPerceivedBrightness());
    return best;
}
} // namespace

TEST_F (KnobFixture, PicturesShowTheValueArcAndPointerAtTheParameterValue)
{
    Knob knob (processor.apvts, ParamIds::depth, "DEPTH");
    host.addAndMakeVisible (knob);
    knob.setBounds (10, 10, 159, 96);

    for (float value : { 0.0f, 25.0f, 50.0f, 80.0f, 100.0f })
    {
        knob.knobSlider.setValue (value, juce::sendNotificationSync);
        const auto p = snapshot (host, knob);
        savePicture (p.image, "knob-depth-" + juce::String ((int) value));

        // DEPTH runs from 0 to 100 and its arc is taken as linear, so 25 lies a quarter of the way
        // along.
        const float pos = value / 100.0f;
        const float to = p.start + pos * (p.end - p.start);

        // Nineteen places from 0.05 to 0.95, leaving out the two ends of the arc.
        for (float t = 0.05f; t < 0.96f; t += 0.05f)
        {
            const auto pixel = pixelOnDial (p.image, p.cx, p.cy, p.start + t * (p.end - p.start), p.radius);
            // Places within 0.03 of the value are skipped, because the arc's end is blended there.
            // At 50, the places up to 0.45 must be gold, those from 0.55 dark, and 0.50 is not
            // judged. At 0 all must be dark, at 100 all gold.
            if (t < pos - 0.03f)
            {
                EXPECT_TRUE (isGold (pixel)) << "value " << value << ": the arc should be gold at " << t;
            }
            else if (t > pos + 0.03f)
            {
                EXPECT_TRUE (near (pixel, Palette::edge, 3)) << "value " << value << ": the track should be dark at " << t;
            }
        }

        // Samples the body a little past half its radius: paper at the value's angle, not paper on
        // the opposite side or 0.7 radians (about 40 degrees) on. The last two fail a pointer
        // drawn the wrong way round and a body that is paper all over.
        EXPECT_TRUE (isPaper (pixelOnDial (p.image, p.cx, p.cy, to, 0.55f * p.bodyR))) << "pointer missing at value " << value;
        EXPECT_FALSE (isPaper (pixelOnDial (p.image, p.cx, p.cy, to + pi, 0.55f * p.bodyR))) << "pointer reversed at value " << value;
        EXPECT_FALSE (isPaper (pixelOnDial (p.image, p.cx, p.cy, to + 0.7f, 0.55f * p.bodyR))) << "pointer off its angle";
    }

    host.removeChildComponent (&knob);
}

TEST_F (KnobFixture, ADisabledKnobDimsItsCaptionAndPointer)
{
    Knob knob (processor.apvts, ParamIds::rate, "RATE");
    host.addAndMakeVisible (knob);
    knob.setBounds (10, 10, 114, 98);
    knob.knobSlider.setValue (5.0, juce::sendNotificationSync);

    const auto on = snapshot (host, knob);
    // Disables the knob and not its slider. JUCE counts a child of a disabled component as
    // disabled, so the pointer has to dim as well.
    knob.setEnabled (false);
    const auto off = snapshot (host, knob);
    savePicture (on.image, "knob-rate-enabled");
    savePicture (off.image, "knob-rate-disabled");

    // The caption strip against the same text drawn in soft text and in dim text on the panel.
    const auto captionIn = [] (juce::Colour colour)
    {
        // Uses the software renderer, as the snapshot does, so equal text gives nearly equal
        // pixels. Font, spacing, size and justification must match what the knob draws, or both
        // comparisons below fail.
        juce::Image image (juce::Image::ARGB, 114, 13, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (Palette::panelFill);
        g.setColour (colour);
        g.setFont (monoFont (9.0f).withExtraKerningFactor (0.18f));
        g.drawText ("RATE", 0, 0, 114, 13, juce::Justification::centred, true);
        return image;
    };
    // Counts the pixels of the 114 x 13 caption strip that differ. The offset of 10 is the knob's
    // position in the host.
    const auto differences = [] (const juce::Image& picture, const juce::Image& expected)
    {
        int count = 0;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 114; ++x)
                count += looktest::near (picture.getPixelAt (x + 10, y + 10), expected.getPixelAt (x, y), 2) ? 0 : 1;
        return count;
    };
    const auto soft = captionIn (Palette::softText), dim = captionIn (Palette::dimText);
    // Checked first, because if the two colours looked alike the zero counts below would hold for
    // a caption that never dims.
    ASSERT_GT (differences (on.image, dim), 20) << "the two colours must be told apart";
    EXPECT_EQ (differences (on.image, soft), 0) << "an enabled caption is soft text";
    EXPECT_EQ (differences (off.image, dim), 0) << "a disabled caption is dim text";

    const auto params = knob.knobSlider.getRotaryParameters();
    // The slider converts 5 Hz to a place on the arc, since a knob's travel need not be linear in
    // its value; 5 of 20 may lie well away from a quarter.
    const float to = params.startAngleRadians
                   + (float) knob.knobSlider.valueToProportionOfLength (5.0) * (params.endAngleRadians - params.startAngleRadians);
    const auto pointerOn = pixelOnDial (on.image, on.cx, on.cy, to, 0.55f * on.bodyR);
    const auto pointerOff = pixelOnDial (off.image, off.cx, off.cy, to, 0.55f * off.bodyR);
    EXPECT_TRUE (isPaper (pointerOn));
    EXPECT_LT (pointerOff.getPerceivedBrightness(), pointerOn.getPerceivedBrightness() - 0.3f) << "the pointer dims with its knob";
    // Taken 0.1 radians past the start, on the part of the arc that the value has filled, and
    // compared exactly: disabling must leave this pixel untouched.
    EXPECT_EQ (pixelOnDial (on.image, on.cx, on.cy, params.startAngleRadians + 0.1f, on.radius),
               pixelOnDial (off.image, off.cx, off.cy, params.startAngleRadians + 0.1f, off.radius))
        << "the arc keeps its colour";

    host.removeChildComponent (&knob);
}

// At 10 px high the knob is shorter than its caption strip and its slider has no height, so the
// caption has to be cut to the knob. Only the image from snapshot() is used here; its dial
// measurements mean nothing at this size.
TEST_F (KnobFixture, ATinyKnobDrawsItsCaptionInTheTopTenPixelsOnly)
{
    Knob knob (processor.apvts, ParamIds::output, "OUTPUT");
    host.addAndMakeVisible (knob);
    knob.setBounds (10, 10, 80, 10);
    const auto p = snapshot (host, knob);
    savePicture (p.image, "knob-tiny");

    const float panel = Palette::panelFill.getPerceivedBrightness();
    EXPECT_GT (brightestIn (p.image, { 10, 10, 80, 10 }), panel + 0.2f) << "the caption is drawn";
    // The six rows right under the knob must look like bare panel. The allowance of 0.05 covers
    // slight variation in the panel's own drawing, well below the 0.2 that the caption has to
    // exceed.
    EXPECT_LT (brightestIn (p.image, { 10, 20, 80, 6 }), panel + 0.05f) << "nothing below the 10 px knob";
    host.removeChildComponent (&knob);
}
