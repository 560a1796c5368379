/*
 * Gives the standard JUCE controls a flat dark look with gold and pink accents. The constructor
 * registers default colours; JUCE then calls the drawing, font and layout methods whenever a
 * control needs them, and several of these read the colours back through findColour, so a colour
 * set on a single control overrides the default. Other shades are taken directly from Palette and
 * cannot be changed per control. Font choices meet in getLabelFont, which has the final say on
 * text shown by labels, including those inside combo boxes and sliders.
 */
#include "QuillLookAndFeel.h"

#include "EditorFonts.h"
#include "Palette.h"

#include <cmath>

QuillLookAndFeel::QuillLookAndFeel()
{
    const auto transparent = juce::Colours::transparentBlack;

    setColour (juce::Label::textColourId, Palette::paper);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panelFill);
    setColour (juce::PopupMenu::textColourId, Palette::paper);
    setColour (juce::PopupMenu::headerTextColourId, Palette::gold);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::pink.withAlpha (0.22f));
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::paper);
    setColour (juce::Slider::rotarySliderFillColourId, Palette::gold);
    setColour (juce::Slider::textBoxTextColourId, Palette::paper);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::TextButton::textColourOffId, Palette::paper);
    setColour (juce::TextButton::textColourOnId, Palette::inkBlack);
    setColour (juce::ToggleButton::tickColourId, Palette::pink);
    setColour (juce::ComboBox::textColourId, Palette::paper);
    setColour (juce::TextEditor::backgroundColourId, Palette::inkBlack);
    setColour (juce::TextEditor::textColourId, Palette::paper);
    setColour (juce::TextEditor::outlineColourId, Palette::edge);
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::gold);
    setColour (juce::TextEditor::highlightColourId, Palette::pink.withAlpha (0.45f));
    setColour (juce::TextEditor::highlightedTextColourId, Palette::paper);
    setColour (juce::TextEditor::shadowColourId, transparent);
    setColour (juce::CaretComponent::caretColourId, Palette::gold);
    // The three editing colours apply while a label is being typed into. createSliderTextBox sets
    // the same ones on its own label, so a change here has to be repeated there.
    setColour (juce::Label::textWhenEditingColourId, Palette::paper);
    setColour (juce::Label::backgroundWhenEditingColourId, Palette::inkBlack);
    setColour (juce::Label::outlineWhenEditingColourId, Palette::gold);
}

QuillLookAndFeel::~QuillLookAndFeel() = default;

//==============================================================================
void QuillLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Multiplied into every colour below, so a disabled button fades as a whole.
    const float a = button.isEnabled() ? 1.0f : 0.4f;
    // jmax keeps the rectangle from turning negative when the button has no size yet.
    const juce::Rectangle<float> r { 0.5f, 0.5f,
                                     (float) juce::jmax (button.getWidth() - 1, 0),
                                     (float) juce::jmax (button.getHeight() - 1, 0) };
    juce::Colour outline;

    // Only the exact gold marks a primary button; a near miss stays flat.
    if (backgroundColour.getARGB() == Palette::gold.getARGB() || button.getToggleState())
    {
        // Hovering lightens the gold, and pressing takes the lightening away again, which is the
        // only sign of a press on a gold button.
        const float b = shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown ? 0.08f : 0.0f;
        g.setColour (Palette::gold.brighter (b).withMultipliedAlpha (a));
        g.fillRect (r);
        outline = Palette::deepGold;
    }
    else
    {
        // A plain button has no face at rest, so whatever lies behind it shows through until it is
        // hovered or pressed.
        const auto face = shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown ? Palette::raised
                                                                                   : juce::Colours::transparentBlack;
        g.setColour (face.withMultipliedAlpha (a));
        g.fillRect (r);
        outline = shouldDrawButtonAsHighlighted ? Palette::gold.withAlpha (0.8f) : Palette::softText.withAlpha (0.7f);
    }

    g.setColour (outline.withMultipliedAlpha (a));
    g.drawRect (r, 1.0f);
}

juce::Font QuillLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Scales with the button up to a cap of 11: a height of 20 gives 9.2, and from 24 upwards the
    // size stays at 11.
    return monoBoldFont (juce::jmin (0.46f * (float) buttonHeight, 11.0f)).withExtraKerningFactor (0.14f);
}

void QuillLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Asks the same method JUCE can use to measure the button, so measured and drawn text agree.
    g.setFont (getTextButtonFont (button, button.getHeight()));

    // Dark text goes with the gold face of a button that is switched on; the choice follows the
    // toggle state alone.
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.4f));
    g.drawText (button.getButtonText().toUpperCase(), button.getLocalBounds().reduced (2),
                juce::Justification::centred, false);
}

void QuillLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                         bool shouldDrawButtonAsHighlighted, bool)
{
    const auto tick = button.findColour (juce::ToggleButton::tickColourId);
    const auto bounds = button.getLocalBounds();
    const auto x = (float) bounds.getX();
    const float cy = (float) bounds.getY() + (float) bounds.getHeight() / 2.0f;

    juce::Path diamond;
    // A diamond 9 px wide and high, centred at x + 6.5 and on the button's vertical middle.
    diamond.addQuadrilateral (x + 6.5f, cy - 4.5f, x + 11.0f, cy, x + 6.5f, cy + 4.5f, x + 2.0f, cy);

    const bool on = button.getToggleState();

    if (on)
    {
        g.setColour (tick.withAlpha (0.3f));
        // Scaling about the diamond's own centre keeps the glow concentric. It reaches x + 14.15,
        // short of the text that starts at x + 18. The glow goes first so that the solid diamond
        // lies on top.
        g.fillPath (diamond, juce::AffineTransform::scale (1.7f, 1.7f, x + 6.5f, cy));
        g.setColour (tick);
        g.fillPath (diamond);
    }
    else
    {
        g.setColour ((shouldDrawButtonAsHighlighted ? Palette::softText : Palette::dimText).withAlpha (0.9f));
        g.strokePath (diamond, juce::PathStrokeType (1.1f));
    }

    // Being disabled fades the text only; the diamond keeps the colours of its state.
    g.setColour ((on ? Palette::paper : Palette::softText).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.setFont (monoFont (10.0f).withExtraKerningFactor (0.14f));
    g.drawText (button.getButtonText().toUpperCase(),
                juce::Rectangle<int> (bounds.getX() + 18, bounds.getY(),
                                      juce::jmax (bounds.getWidth() - 18, 0), bounds.getHeight()),
                juce::Justification::centredLeft, true);
}

//==============================================================================
void QuillLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor)
{
    g.setColour (textEditor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void QuillLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor)
{
    // A disabled editor gets no frame at all, just its background.
    if (! textEditor.isEnabled())
        return;

    // Passing true also counts focus held by a child component. A read-only editor keeps the thin
    // frame even when focused, since nothing can be typed into it.
    const bool focused = textEditor.hasKeyboardFocus (true) && ! textEditor.isReadOnly();
    g.setColour (textEditor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                                : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, focused ? 2 : 1);
}

//==============================================================================
juce::Font QuillLookAndFeel::getPopupMenuFont()
{
    return monoBoldFont (12.0f);
}

//==============================================================================
void QuillLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    // The pressed state, the button area and the box itself are ignored, so the box looks the same
    // whether it is idle, open or disabled.
    const juce::Rectangle<float> r { 0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0) };

    g.setColour (Palette::inkBlack);
    g.fillRect (r);
    g.setColour (Palette::edge);
    g.drawRect (r, 1.0f);

    // The arrow's centre line is 13 px from the right edge: in a box 160 wide the triangle spans
    // 143 to 151 with its point at 147, pointing down.
    const float ax = (float) width - 13.0f;
    const float ay = (float) height * 0.5f;
    juce::Path arrow;
    arrow.addTriangle (ax - 4.0f, ay - 2.5f, ax + 4.0f, ay - 2.5f, ax, ay + 3.5f);
    g.setColour (Palette::gold);
    g.fillPath (arrow);
}

juce::Font QuillLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return monoBoldFont (11.0f).withExtraKerningFactor (0.08f);
}

void QuillLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // One pixel is left free above and below for the frame. In a box 160 wide the label runs from
    // 8 to 146.
    label.setBounds (8, 1, box.getWidth() - 22, box.getHeight() - 2);
    // getLabelFont later rebuilds this font from its height and kerning; 11 is under the cap
    // there, so both come through unchanged.
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
juce::Font QuillLookAndFeel::getLabelFont (juce::Label& label)
{
    // The label's own font serves only as a request: slant, height and kerning are read from it,
    // and the typeface is replaced. Italic labels keep their full height but lose their kerning.
    // Upright ones are capped at 13, so a request for 10.5 stays and one for 16 becomes 13.
    const auto f = label.getFont();

    if (f.isItalic())
        return italicFont (f.getHeight());

    return monoBoldFont (juce::jmin (f.getHeight(), 13.0f)).withExtraKerningFactor (f.getExtraKerningFactor());
}

//==============================================================================
void QuillLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPosProportional, float rotaryStartAngle,
                                         float rotaryEndAngle, juce::Slider& slider)
{
    const float bw = (float) juce::jmax (width - 4, 0);
    const float bh = (float) juce::jmax (height - 4, 0);
    const float cx = (float) x + 2.0f + bw / 2.0f;
    const float cy = (float) y + 2.0f + bh / 2.0f;
    // The smaller side decides, so the knob stays round and centred in a wide or tall area. An
    // area of 60 x 60 gives size 56, radius 26, line width 3.64 and a body radius of about 20.2.
    const float size = juce::jmin (bw, bh);

    const float radius = size / 2.0f - 2.0f;
    const float lineW = juce::jmax (0.065f * size, 3.0f);
    // Linear between the two end angles. JUCE measures them clockwise from twelve o'clock, so with
    // 1.2 pi and 2.8 pi a position of 0.5 gives 2 pi, straight up.
    const float toAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);

    const auto strokeOf = [] (float w)
    {
        return juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    };

    juce::Path track;
    track.addCentredArc (cx, cy, radius, radius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (Palette::edge);
    g.strokePath (track, strokeOf (lineW));

    juce::Path value;
    value.addCentredArc (cx, cy, radius, radius, 0.0f, rotaryStartAngle, toAngle, true);
    g.setColour (fill.withAlpha (0.28f));
    // The wide translucent stroke is a glow and must come before the solid one, which covers its
    // middle. In the 60 x 60 case it reaches about 29.3 from the centre, just inside the 30
    // available.
    g.strokePath (value, strokeOf (lineW + 3.0f));
    g.setColour (fill);
    g.strokePath (value, strokeOf (lineW));

    const float bodyR = size / 2.0f * 0.72f;
    // A radial gradient centred above the middle of the body and darkest at its bottom edge, so
    // the knob seems lit from above.
    g.setGradientFill (juce::ColourGradient (Palette::raised, cx, cy - 0.5f * bodyR,
                                             Palette::inkBlack, cx, cy + bodyR, true));
    g.fillEllipse (cx - bodyR, cy - bodyR, 2.0f * bodyR, 2.0f * bodyR);
    g.setColour (Palette::edge);
    g.drawEllipse (cx - bodyR, cy - bodyR, 2.0f * bodyR, 2.0f * bodyR, 1.0f);

    // With zero at the top and clockwise angles, x goes with the sine and y with minus the cosine,
    // because y grows downwards on screen.
    const float s = std::sin (toAngle);
    const float c = std::cos (toAngle);
    // The pointer is the only part that fades when the slider is disabled.
    g.setColour (Palette::paper.withMultipliedAlpha (slider.isEnabled() ? 1.0f : 0.4f));
    g.drawLine (cx + s * 0.15f * bodyR, cy - c * 0.15f * bodyR, cx + s * 0.88f * bodyR, cy - c * 0.88f * bodyR, 2.0f);
}

juce::Label* QuillLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label and colours it from the slider's settings; the calls below
    // replace those colours, so they must come after it. The slider that asked for the label takes
    // ownership of it.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (monoFont (10.5f));
    label->setColour (juce::Label::textColourId, Palette::paper);
    label->setColour (juce::Label::backgroundColourId, Palette::inkBlack);
    label->setColour (juce::Label::outlineColourId, Palette::edge);
    label->setColour (juce::Label::textWhenEditingColourId, Palette::paper);
    label->setColour (juce::Label::backgroundWhenEditingColourId, Palette::inkBlack);
    label->setColour (juce::Label::outlineWhenEditingColourId, Palette::gold);
    label->setJustificationType (juce::Justification::centred);
    return label;
}
