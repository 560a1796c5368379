#include "GyrelleEditor.h"

#include "CurveTemplates.h"
#include "EditorFonts.h"
#include "FactoryPresets.h"
#include "HandDrawn.h"
#include "MotionTables.h"
#include "Ornaments.h"
#include "Palette.h"
#include "ParamIds.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cmath>

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

const char* const lockedText = "LOCKED TO SONG POSITION";
constexpr int numCurveMenuItems = 14;
} // namespace

GyrelleEditor::GyrelleEditor (GyrelleProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processorRef (processorToUse),
      rateKnob (processorToUse.apvts, ParamIds::rate, "RATE"),
      rangeKnob (processorToUse.apvts, ParamIds::range, "RANGE"),
      phaseKnob (processorToUse.apvts, ParamIds::phase, "PHASE"),
      smoothKnob (processorToUse.apvts, ParamIds::smooth, "SMOOTH"),
      widthKnob (processorToUse.apvts, ParamIds::width, "WIDTH"),
      depthKnob (processorToUse.apvts, ParamIds::depth, "DEPTH"),
      rearToneKnob (processorToUse.apvts, ParamIds::rearTone, "REAR TONE"),
      mixKnob (processorToUse.apvts, ParamIds::mix, "MIX"),
      outputKnob (processorToUse.apvts, ParamIds::output, "OUTPUT")
{
    using Attachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using BoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    auto& apvts = processorRef.apvts;

    // Each addAndMakeVisible puts the child above the ones before it: this order is the z-order.
    setLookAndFeel (&lookAndFeel);

    // An item's id is its row in the preset table plus one, whichever section lists it.
    const auto& presets = getFactoryPresets();
    presetBox.addSectionHeading ("REALISTIC");
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].realistic)
            presetBox.addItem (presets[i].name, (int) i + 1);
    presetBox.addSectionHeading ("UNHINGED");
    for (size_t i = 0; i < presets.size(); ++i)
        if (! presets[i].realistic)
            presetBox.addItem (presets[i].name, (int) i + 1);
    presetBox.setTextWhenNothingSelected ("PRESETS");
    presetBox.onChange = [this]
    {
        const int id = presetBox.getSelectedId();
        if (id > 0)
        {
            processorRef.applyPreset (id - 1);
            // Applied, the id is the editor's own again: whatever changes the current preset
            // from here on, the next tick takes the box along.
            presetIdShown = id;
        }
    };
    addAndMakeVisible (presetBox);

    initButton.onClick = [this]
    {
        processorRef.resetToDefaults();
        presetBox.setSelectedId (0, juce::dontSendNotification);
        presetIdShown = 0;
        lane.repaint();
    };
    addAndMakeVisible (initButton);

    addAndMakeVisible (radar);

    // The boxes are filled before their attachments, so they show the current choice at once.
    for (int k = 0; k < numShapes; ++k)
        shapeBox.addItem (getShapeName (k), k + 1);
    addAndMakeVisible (shapeBox);
    shapeAttachment = std::make_unique<BoxAttachment> (apvts, ParamIds::shape, shapeBox);

    const auto& divisions = getDivisions();
    for (size_t j = 0; j < divisions.size(); ++j)
        divisionBox.addItem (divisions[j].name, (int) j + 1);
    addAndMakeVisible (divisionBox);
    divisionAttachment = std::make_unique<BoxAttachment> (apvts, ParamIds::division, divisionBox);

    addAndMakeVisible (syncButton);
    syncAttachment = std::make_unique<Attachment> (apvts, ParamIds::sync, syncButton);

    addAndMakeVisible (reverseButton);
    reverseAttachment = std::make_unique<Attachment> (apvts, ParamIds::ccw, reverseButton);

    addAndMakeVisible (rateKnob);
    addAndMakeVisible (rangeKnob);
    addAndMakeVisible (phaseKnob);
    addAndMakeVisible (smoothKnob);

    addAndMakeVisible (lane);

    addAndMakeVisible (stepButton);
    stepAttachment = std::make_unique<Attachment> (apvts, ParamIds::drawStep, stepButton);

    curveButton.onClick = [this] { showCurveMenu(); };
    addAndMakeVisible (curveButton);

    clearButton.onClick = [this]
    {
        processorRef.applyCurve (curveFlat);
        processorRef.markDrawTableEdited();
        lane.repaint();
    };
    addAndMakeVisible (clearButton);

    addAndMakeVisible (widthKnob);
    addAndMakeVisible (depthKnob);
    addAndMakeVisible (rearToneKnob);
    addAndMakeVisible (mixKnob);
    addAndMakeVisible (outputKnob);

    addAndMakeVisible (monoSafeButton);
    monoSafeAttachment = std::make_unique<Attachment> (apvts, ParamIds::monoSafe, monoSafeButton);

    // Each knob's slider made its value box in its own constructor, when it had no parent and so
    // only the framework's default look; adding a child tells it of no look-and-feel change.
    // Now that every child sits in the window, each one takes the window's look again.
    sendLookAndFeelChange();

    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (displayFont (42.0f).withExtraKerningFactor (0.03f), "GYRELLE", 0.0f, 0.0f);
        juce::Path text;
        glyphs.createPath (text);
        text.applyTransform (juce::AffineTransform::scale (1.18f, 1.0f).translated (20.0f, 47.0f));
        title = wobblePath (text, 5, 2.2f, 1.6f);
        titleShadow = title;
        titleShadow.applyTransform (juce::AffineTransform::translation (3.0f, 3.0f));
    }

    halo = makeHaloImage (500, 9, 3);

    setSize (860, 600);
    startTimerHz (30);
}

GyrelleEditor::~GyrelleEditor()
{
    // The standalone shell saves the state only from its close button; a quit by Ctrl+C in the
    // terminal takes the window down without it. The window deletes this editor while its plug-in
    // still lives, so the state is kept here. A plug-in in a host has no holder.
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->savePluginState();

    stopTimer();
    setLookAndFeel (nullptr);
}

void GyrelleEditor::resized()
{
    const int width = getWidth();

    initButton.setBounds (width - 76, 17, 56, 24);
    presetBox.setBounds (width - 284, 17, 200, 24);

    radar.setBounds (20, 72, 320, 320);
    statusArea = { 20, 400, 320, 52 };

    motionArea = { 360, 72, 480, 176 };
    const int mx = motionArea.getX();
    shapeBox.setBounds (mx + 12, 106, 130, 24);
    syncButton.setBounds (mx + 152, 106, 64, 24);
    divisionBox.setBounds (mx + 222, 106, 92, 24);
    reverseButton.setBounds (mx + 328, 106, 100, 24);
    rateKnob.setBounds (mx + 12, 138, 114, 98);
    rangeKnob.setBounds (mx + 12 + 114, 138, 114, 98);
    phaseKnob.setBounds (mx + 12 + 2 * 114, 138, 114, 98);
    smoothKnob.setBounds (mx + 12 + 3 * 114, 138, 114, 98);

    patternArea = { 360, 260, 480, 192 };
    const int px = patternArea.getX();
    clearButton.setBounds (px + 408, 273, 60, 20);
    curveButton.setBounds (px + 322, 273, 80, 20);
    stepButton.setBounds (px + 252, 272, 60, 22);
    lane.setBounds (px + 12, 302, 456, 138);

    toneArea = { 20, 464, 820, 124 };
    monoSafeButton.setBounds (toneArea.getX() + 66, toneArea.getY() + 4, 120, 18);

    auto row = toneArea.reduced (12, 6);
    row.removeFromTop (16);
    const int slot = row.getWidth() / 5;
    for (auto* knob : { &widthKnob, &depthKnob, &rearToneKnob, &mixKnob, &outputKnob })
        knob->setBounds (row.removeFromLeft (slot));
}

void GyrelleEditor::setChoice (const juce::String& parameterID, int index)
{
    auto* parameter = processorRef.apvts.getParameter (parameterID);
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    parameter->endChangeGesture();
}

juce::PopupMenu GyrelleEditor::makeCurveMenu()
{
    // KEEP is no choice here: the menu only offers templates that write the table.
    juce::PopupMenu menu;
    for (int i = 1; i <= numCurveMenuItems; ++i)
        menu.addItem (i, getCurveName (i), true, false);
    return menu;
}

void GyrelleEditor::applyCurveMenuResult (juce::Component::SafePointer<GyrelleEditor> editor, int chosen)
{
    if (chosen <= 0 || editor == nullptr)
        return;

    editor->processorRef.applyCurve (chosen);
    editor->processorRef.markDrawTableEdited();
    editor->setChoice (ParamIds::shape, shapeDraw);
    editor->lane.repaint();
}

void GyrelleEditor::showCurveMenu()
{
    juce::Component::SafePointer<GyrelleEditor> editor (this);
    // The menu opens in a window of its own, which inherits nothing from the editor: like the
    // combo boxes' menus, it is handed the editor's look.
    auto menu = makeCurveMenu();
    menu.setLookAndFeel (&lookAndFeel);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&curveButton),
                        [editor] (int chosen) { applyCurveMenuResult (editor, chosen); });
}

GyrelleEditor::StatusText GyrelleEditor::makeStatusText (const MotionParams& params, double bpm,
                                                         double beatsPerBar, bool playing)
{
    juce::String cycle ("CYCLE ");

    if (params.sync)
    {
        const auto& divisions = getDivisions();
        const int row = juce::jlimit (0, (int) divisions.size() - 1, (int) params.division);
        cycle << divisions[(size_t) row].name;

        if (bpm > 0.0)
        {
            const double seconds = getCycleBeats (params.division, beatsPerBar) * 60.0 / bpm;
            cycle << utf8 ("  \xc2\xb7  ") << juce::String (seconds, 2) << " s @ " << juce::String (bpm, 0) << " BPM";
        }
    }
    else
    {
        cycle << juce::String (params.rate, 2) << " Hz  =  " << juce::String (1.0 / (double) params.rate, 2) << " s";
    }

    StatusText status;
    status.line1 = juce::String (getShapeName (params.shape))
                   + (params.shape == shapeOff ? juce::String ("   STATIC") : "   " + cycle);

    if (! params.sync)
        status.line2 = "FREE RATE, NOT SYNCED";
    else if (bpm <= 0.0)
        status.line2 = "NO HOST TEMPO, ASSUMING 120 BPM";
    else if (playing)
        status.line2 = lockedText;
    else
        status.line2 = "HOST STOPPED, FREE-RUNNING AT HOST BPM";

    status.locked = status.line2 == lockedText;
    return status;
}

juce::String GyrelleEditor::makeAngleText (float liveAngle)
{
    return juce::String (juce::roundToInt (liveAngle)) + utf8 ("\xc2\xb0");
}

void GyrelleEditor::paint (juce::Graphics& g)
{
    const auto centred = juce::Justification::centredLeft;

    g.fillAll (Palette::backdrop);

    {
        const int left = (int) ((float) radar.getX() + (float) radar.getWidth() * 0.5f) - halo.getWidth() / 2;
        const int top = (int) ((float) radar.getY() + (float) radar.getHeight() * 0.5f) - halo.getHeight() / 2;
        g.setOpacity (0.085f);
        g.drawImageAt (halo, left, top, false);
        g.setOpacity (1.0f);
    }

    g.setColour (Palette::gold);
    g.fillPath (titleShadow);
    g.setColour (Palette::pink);
    g.fillPath (title);

    // The fixed texts beyond ASCII are converted once, not on every paint.
    static const juce::String subtitle = utf8 ("360\xc2\xb0 motion panner");
    static const juce::String motionSubtitle = utf8 ("shape \xc3\x97 cycle, locked to the song position");
    static const juce::String monoSafeSubtitle = utf8 ("what \xe2\x80\x9c" "behind you\xe2\x80\x9d sounds like; safe to sum to mono");
    static const juce::String farEarSubtitle = utf8 ("far-ear delay on: most real on headphones, combs when summed to mono");

    g.setColour (Palette::softText);
    g.setFont (italicFont (15.0f));
    g.drawText (subtitle, 226, 16, 200, 30, centred, true);

    {
        // The version follows the subtitle's measured width in the face actually used.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (italicFont (15.0f), subtitle, 0.0f, 0.0f);
        const float subtitleWidth = glyphs.getBoundingBox (0, -1, true).getWidth();

        g.setFont (monoFont (10.0f).withExtraKerningFactor (0.1f));
        g.drawText ("v1.0.0", 236 + (int) std::ceil (subtitleWidth), 17, 80, 30, centred, true);
    }

    g.setColour (Palette::gold.withAlpha (0.7f));
    g.strokePath (roughLine ({ 20.0f, 58.0f }, { (float) getWidth() - 20.0f, 58.0f }, 19, 0.9f, 12.0f),
                  juce::PathStrokeType (1.0f));

    drawDrip (g, 96.0f, 58.0f, 22.0f, Palette::pink);
    drawDrip (g, 131.0f, 58.0f, 38.0f, Palette::pink);

    int panelSeed = 100;
    const auto drawPanelHeader = [&g, &panelSeed] (juce::Rectangle<int> area, const juce::String& heading,
                                                   const juce::String& subheading)
    {
        panelSeed += 7;
        drawPanelBackground (g, area.toFloat(), panelSeed);

        g.setColour (Palette::gold);
        g.setFont (monoBoldFont (10.0f).withExtraKerningFactor (0.22f));
        g.drawText (heading, area.getX() + 12, area.getY() + 6, 200, 14, juce::Justification::centredLeft, true);

        g.setColour (Palette::softText);
        g.setFont (italicFont (13.0f));
        g.drawText (subheading, area.getX() + 12, area.getY() + 5, area.getWidth() - 24, 16,
                    juce::Justification::centredRight, true);
    };

    drawPanelHeader (motionArea, "MOTION", motionSubtitle);
    drawPanelHeader (patternArea, "PATTERN", {});
    drawPanelHeader (toneArea, "TONE", lastMonoSafe ? monoSafeSubtitle : farEarSubtitle);

    {
        const float live = processorRef.engine.displayAngle.load (std::memory_order_relaxed);
        const auto params = processorRef.readMotionParams();
        const int x = statusArea.getX(), y = statusArea.getY(), w = statusArea.getWidth();

        g.setColour (Palette::paper);
        g.setFont (displayFont (30.0f));
        g.drawText (makeAngleText (live), x, y - 2, 90, 34, centred, true);

        const auto status = makeStatusText (params, processorRef.hostBpm.load(), processorRef.hostBeatsPerBar.load(),
                                            processorRef.hostPlaying.load());

        g.setColour (Palette::softText);
        g.setFont (monoFont (9.5f).withExtraKerningFactor (0.1f));
        g.drawText (status.line1, x + 96, y + 2, w - 96, 14, centred, true);

        g.setColour (status.locked ? Palette::pink : Palette::softText);
        g.drawText (status.line2, x + 96, y + 17, w - 96, 14, centred, true);

        g.setColour (Palette::softText);
        g.setFont (italicFont (13.0f));
        g.drawText ("drag on the ring to aim", x, y + 36, w, 16, centred, true);
    }
}

void GyrelleEditor::timerCallback()
{
    radar.pushTrail();
    lane.repaint();
    repaint (statusArea);

    // Taken from the controls, which their attachments keep in line with the parameters.
    const bool synced = syncButton.getToggleState();
    const int shapeId = shapeBox.getSelectedId();
    divisionBox.setEnabled (synced);
    rateKnob.setEnabled (! synced);
    rangeKnob.setEnabled (shapeId != shapeOff + 1 && shapeId != shapeSpin + 1);

#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8's buttons ignore a new toggle state while disabled, so a change of Draw Step that
    // reaches STEP while it is disabled (the host, a preset, a restored state) is lost on the way
    // through its attachment. The toggle takes it here, enabled for that moment.
    const bool drawStepOn = processorRef.getParameterValue (ParamIds::drawStep) > 0.5f;
    if (stepButton.getToggleState() != drawStepOn)
    {
        const bool wasEnabled = stepButton.isEnabled();
        stepButton.setEnabled (true);
        stepButton.setToggleState (drawStepOn, juce::dontSendNotification);
        stepButton.setEnabled (wasEnabled);
    }
#endif

    stepButton.setEnabled (shapeId == shapeDraw + 1);

    // The box tells its handler of a choice asynchronously, so a tick can come in between: an id
    // the editor did not put there is a choice on its way, and stays until the handler applies it.
    const int preset = processorRef.currentPreset.load();
    const int wantedId = preset >= 0 ? preset + 1 : 0;
    const int shownId = presetBox.getSelectedId();
    if (shownId == wantedId || shownId == presetIdShown)
    {
        if (shownId != wantedId)
            presetBox.setSelectedId (wantedId, juce::dontSendNotification);
        presetIdShown = wantedId;
    }
    // Made once: a tick builds no text of its own.
    static const juce::String customText ("CUSTOM"), presetsText ("PRESETS");
    presetBox.setTextWhenNothingSelected (preset == -1 ? customText : presetsText);

    const bool monoSafe = monoSafeButton.getToggleState();
    if (monoSafe != lastMonoSafe)
    {
        lastMonoSafe = monoSafe;
        repaint (toneArea.expanded (6));
    }
}
