/*
 * Restyles JUCE buttons, text fields, menus, combo boxes, labels and rotary sliders through
 * virtual methods that the widgets call back when they paint, pick a font or lay out their parts.
 * Components hold only a pointer to a look-and-feel, so an instance has to outlive every component
 * it is set on, or be detached from it first.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's style for the framework's standard widgets: a dark flat face with gold and pink
// accents, monospaced capitals and a rotary knob with a glowing value arc. Everything not
// overridden here is LookAndFeel_V4's dark scheme.
class QuillLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuillLookAndFeel();
    ~QuillLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor) override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    // Places the label inside the box, so its bounds have to agree with what drawComboBox paints
    // around it.
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    juce::Font getLabelFont (juce::Label& label) override;

    // JUCE passes the value as a proportion from 0 to 1 and the angles in radians clockwise from
    // the top, so 0.5 lies midway between start and end.
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;
    // The slider takes ownership of the returned label, so each call has to hand over a new one.
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillLookAndFeel)
};
