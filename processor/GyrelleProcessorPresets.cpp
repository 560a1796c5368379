/*
 * Writes presets, curves, defaults and single values, and keeps the preset number in step with
 * them. The bulk writers raise applyingPreset, write the parameters, then the drawing, then the
 * number, and lower the flag last. While the flag is down, a reported parameter change or a marked
 * drawing edit sets the number to -1.
 */
#include "GyrelleProcessor.h"
#include "ParamIds.h"

#include "CurveTemplates.h"
#include "FactoryPresets.h"

namespace
{
// Only the non-parameter flag: the parameters report their own changes through their gestures.
juce::AudioProcessorListener::ChangeDetails drawTableChange()
{
    return juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true);
}

float flag (bool on) { return on ? 1.0f : 0.0f; }
} // namespace

void GyrelleProcessor::parameterChanged (const juce::String&, float)
{
    // May run on the audio thread (host automation): one load, at most one store.
    if (! applyingPreset.load())
        currentPreset.store (-1);
}

void GyrelleProcessor::setParameterWithGesture (const juce::String& parameterID, float value)
{
    auto* parameter = apvts.getParameter (parameterID);

    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    // The value comes in the parameter's own units, while the host call takes 0 to 1.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

void GyrelleProcessor::applyPreset (int index)
{
    const auto& presets = getFactoryPresets();

    // Checked before the flag goes up, so the markers -1 and -2 change nothing here.
    if (index < 0 || index >= (int) presets.size())
        return;

    // Must precede the first write, whose parameterChanged callback would otherwise store -1.
    applyingPreset.store (true);

    const auto& row = presets[(size_t) index];

    // Each write is its own gesture, so a host records fourteen separate edits.
    setParameterWithGesture (ParamIds::shape, (float) row.shape);
    setParameterWithGesture (ParamIds::sync, flag (row.sync));
    setParameterWithGesture (ParamIds::division, (float) row.division);
    setParameterWithGesture (ParamIds::rate, row.rate);
    setParameterWithGesture (ParamIds::range, row.range);
    setParameterWithGesture (ParamIds::ccw, flag (row.ccw));
    // The preset holds a fraction and the parameter takes a hundred times that: 0.25 is sent as
    // 25. Depth and mix work the same way.
    setParameterWithGesture (ParamIds::phase, row.phase * 100.0f);
    setParameterWithGesture (ParamIds::smooth, row.smooth);
    setParameterWithGesture (ParamIds::drawStep, flag (row.drawStep));
    setParameterWithGesture (ParamIds::angle, row.angle);
    setParameterWithGesture (ParamIds::width, row.width);
    setParameterWithGesture (ParamIds::depth, row.depth * 100.0f);
    setParameterWithGesture (ParamIds::rearTone, row.rearTone);
    setParameterWithGesture (ParamIds::mix, row.mix * 100.0f);
    // Output and Mono Safe stay as the user set them.

    if (row.curve != curveKeep)
    {
        // applyCurve tells the host nothing, so its callers report the change.
        applyCurve (row.curve);
        updateHostDisplay (drawTableChange());
    }

    currentPreset.store (index);
    applyingPreset.store (false);
}

void GyrelleProcessor::applyCurve (int curveTemplate)
{
    // Relies on the flat curve having the lowest number and the heartbeat the highest; a curve
    // numbered outside them would be ignored.
    if (curveTemplate < curveFlat || curveTemplate > curveHeartbeat)
        return;

    float points[drawTableSize];
    fillCurve (curveTemplate, points);

    for (int i = 0; i < drawTableSize; ++i)
        drawTable[(size_t) i].store (points[i]);
}

// Call after storing the new points, since this only updates the preset number and notifies the
// host.
void GyrelleProcessor::markDrawTableEdited()
{
    if (! applyingPreset.load())
        currentPreset.store (-1);

    updateHostDisplay (drawTableChange());
}

void GyrelleProcessor::resetToDefaults()
{
    applyingPreset.store (true);

    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            ranged->beginChangeGesture();
            // The default is already in the 0 to 1 form, so it needs no conversion.
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
            ranged->endChangeGesture();
        }
    }

    applyCurve (curveFlat);
    updateHostDisplay (drawTableChange());

    currentPreset.store (-2);
    applyingPreset.store (false);
}
