#pragma once

#include "DrawLane.h"
#include "GyrelleProcessor.h"
#include "Knob.h"
#include "QuillLookAndFeel.h"
#include "Radar.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The plug-in's window: a fixed 860 x 600 layout of the radar, the MOTION, PATTERN and TONE
// panels and the status block, refreshed 30 times a second.
class GyrelleEditor : public juce::AudioProcessorEditor,
                      public juce::Timer
{
public:
    explicit GyrelleEditor (GyrelleProcessor& processorToUse);
    ~GyrelleEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The two lines beside the live angle, built from one set of values.
    struct StatusText
    {
        juce::String line1;
        juce::String line2;
        bool locked = false; // line 2 reads "LOCKED TO SONG POSITION"
    };

    static StatusText makeStatusText (const MotionParams& params, double bpm, double beatsPerBar, bool playing);
    static juce::String makeAngleText (float liveAngle);

    // The CURVE menu, and what its result does once it arrives: by then the window may have
    // been closed, which the safe pointer tells.
    static juce::PopupMenu makeCurveMenu();
    static void applyCurveMenuResult (juce::Component::SafePointer<GyrelleEditor> editor, int chosen);

    // Declared first so that it outlives every control that draws with it.
    QuillLookAndFeel lookAndFeel;
    GyrelleProcessor& processorRef;

    juce::ComboBox presetBox;
    juce::TextButton initButton { "INIT" };
    Radar radar { processorRef };
    juce::ComboBox shapeBox;
    juce::ComboBox divisionBox;
    juce::ToggleButton syncButton { "SYNC" };
    juce::ToggleButton reverseButton { "REVERSE" };
    juce::ToggleButton stepButton { "STEP" };
    Knob rateKnob;
    Knob rangeKnob;
    Knob phaseKnob;
    Knob smoothKnob;
    DrawLane lane { processorRef };
    juce::TextButton curveButton { "CURVE" };
    juce::TextButton clearButton { "CLEAR" };
    Knob widthKnob;
    Knob depthKnob;
    Knob rearToneKnob;
    Knob mixKnob;
    Knob outputKnob;
    juce::ToggleButton monoSafeButton { "MONO SAFE" };

    // The MONO SAFE state the TONE subtitle was last painted for; starts true whatever the
    // parameter says, and the first refresh brings it into line.
    bool lastMonoSafe = true;

    // The preset box's id as the editor itself last left it: the current preset's, or the one
    // its handler last applied. Any other id in the box is the user's choice, not yet applied.
    int presetIdShown = 0;

    // Each attachment is declared after the control it binds, so it is destroyed first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> shapeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> divisionAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> reverseAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> stepAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> monoSafeAttachment;

    juce::Rectangle<int> motionArea;
    juce::Rectangle<int> patternArea;
    juce::Rectangle<int> toneArea;
    juce::Rectangle<int> statusArea;

    juce::Path title;
    juce::Path titleShadow;
    juce::Image halo;

private:
    void timerCallback() override;

    void setChoice (const juce::String& parameterID, int index);
    void showCurveMenu();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GyrelleEditor)
};
