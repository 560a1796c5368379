/*
 * Runs the motion engine as a JUCE audio processor with a mono or stereo input and a stereo
 * output. The constructor builds the parameter tree and caches a pointer to each raw value. From
 * then on, every non-empty block takes one snapshot of those values plus the host's tempo and
 * position, and hands both to the engine. prepareToPlay must come before audio, because the engine
 * allocates its delay lines there. Bypassed blocks skip the engine and leave a reset request that
 * the next processed block carries out. Tempo, bar length and play state are also stored in
 * members for the editor.
 */
#include "GyrelleProcessor.h"

#include "GyrelleEditor.h"
#include "MotionTables.h"
#include "NanSafeRange.h"
#include "ParamIds.h"
#include "SwitchParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace
{
// Layout order: the host's list, the listener registration and the snapshot all follow it.
const juce::String* const parameterIds[] = {
    &ParamIds::angle, &ParamIds::shape,  &ParamIds::sync,     &ParamIds::division,
    &ParamIds::rate,  &ParamIds::range,  &ParamIds::ccw,      &ParamIds::phase,
    &ParamIds::smooth, &ParamIds::drawStep, &ParamIds::width, &ParamIds::depth,
    &ParamIds::rearTone, &ParamIds::mix, &ParamIds::output,   &ParamIds::monoSafe,
};

// Positions in parameterIds, and so in rawValues too. A new parameter needs its entry at the same
// place in both lists.
enum ParameterIndex
{
    angleIndex, shapeIndex, syncIndex, divisionIndex, rateIndex, rangeIndex, ccwIndex, phaseIndex,
    smoothIndex, drawStepIndex, widthIndex, depthIndex, rearToneIndex, mixIndex, outputIndex, monoSafeIndex,
    numParameters
};

// Catches a missing or extra entry, but not two entries swapped, which would feed one parameter's
// value into another's field.
static_assert (sizeof (parameterIds) / sizeof (parameterIds[0]) == numParameters);

// One over the square root of two: a mono signal sent to both sides at this gain keeps its total
// power, 0.5 + 0.5 = 1.
constexpr float minusThreeDecibels = 0.70710677f;

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                      float start, float end, float interval, float skew,
                                                      float defaultValue, const juce::String& label)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        nanSafeRange (start, end, interval, skew),
                                                        defaultValue,
                                                        juce::AudioParameterFloatAttributes().withLabel (label));
}

std::unique_ptr<juce::AudioParameterBool> makeBool (const juce::String& id, const juce::String& name, bool defaultValue)
{
    return std::make_unique<SwitchParameter> (juce::ParameterID { id, 1 }, name, defaultValue);
}

// A choice's raw value is its index. Casting a NaN or an out-of-range float to int is undefined,
// so those become the nearest representable index (NaN a negative one); the consumers bound it.
int32_t truncateIndex (float raw) noexcept
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also takes
    // this branch.
    if (! (raw > -2147483648.0f))
        return std::numeric_limits<int32_t>::min();

    // 2147483648 is 2^31, the first float above the int32 maximum; 2147483647 itself has no exact
    // float.
    if (raw >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();

    return static_cast<int32_t> (raw);
}
} // namespace

GyrelleProcessor::GyrelleProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, juce::Identifier ("GYRELLE"), createParameterLayout())
{
    for (auto& point : drawTable)
        point.store (0.0f);

    // The engine only borrows this pointer, so the table's storage must stay in place for as long
    // as the engine can process. All-zero points make the DRAW shape hold the base angle.
    engine.drawTable = drawTable.data();

    // Looking the values up by ID once here spares the audio thread a string search per block.
    // Each ID must exist in the layout, since readMotionParams dereferences these pointers
    // unchecked.
    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = apvts.getRawParameterValue (*parameterIds[i]);

    for (auto* id : parameterIds)
        apvts.addParameterListener (*id, this);

#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8's tree starts each raw value at the default sent through the normalised range and
    // back, a few bits off 0.5 Hz and 8 ms on the skewed ranges, and it passes over a change to a
    // nearly equal value, in the raw values and in the saved state alike. Its listener lists also
    // make their iteration storage on their first call. So every parameter moves away and back,
    // the state taking both moves (copyState writes it), before a host or the audio thread sees
    // the processor.
    applyingPreset.store (true);
    const auto& parameters = getParameters();
    // The far end of the normalised range is at least half the range from the default, so the move
    // can't pass as nearly equal. Mix, with its default at 1, goes to 0 and back to 1.
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    // Without this write between the two moves, the state would only ever compare the final value
    // with the one it started from.
    apvts.copyState();
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    apvts.copyState();
    applyingPreset.store (false);
#endif
}

GyrelleProcessor::~GyrelleProcessor()
{
    // The tree holds plain pointers to this listener, so they are taken back before the object
    // goes away.
    for (auto* id : parameterIds)
        apvts.removeParameterListener (*id, this);
}

// Called from the constructor's initialiser list while apvts is being built, so it must not use
// members that are initialised later.
juce::AudioProcessorValueTreeState::ParameterLayout GyrelleProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The degree sign as two UTF-8 bytes; the 2 counts bytes, not characters.
    const auto degrees = juce::String::fromUTF8 ("\xc2\xb0", 2);

    juce::StringArray shapeNames;
    for (int i = 0; i < numShapes; ++i)
        shapeNames.add (getShapeName (i));

    juce::StringArray divisionNames;
    for (const auto& division : getDivisions())
        divisionNames.add (division.name);

    layout.add (makeFloat (ParamIds::angle, "Angle", 0.0f, 360.0f, 0.1f, 1.0f, 0.0f, degrees));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIds::shape, 1 }, "Shape", shapeNames, 0));
    layout.add (makeBool (ParamIds::sync, "Sync", true));
    // Names were added in table order, so the chosen index is directly a row of getDivisions().
    // The 3 matches defaultDivision.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIds::division, 1 }, "Division", divisionNames, 3));
    layout.add (makeFloat (ParamIds::rate, "Rate", 0.02f, 20.0f, 0.01f, 0.35f, 0.5f, "Hz"));
    layout.add (makeFloat (ParamIds::range, "Range", 0.0f, 360.0f, 1.0f, 1.0f, 360.0f, degrees));
    layout.add (makeBool (ParamIds::ccw, "Reverse", false));
    layout.add (makeFloat (ParamIds::phase, "Phase", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, "%"));
    layout.add (makeFloat (ParamIds::smooth, "Smooth", 0.0f, 500.0f, 1.0f, 0.5f, 8.0f, "ms"));
    layout.add (makeBool (ParamIds::drawStep, "Draw Step", false));
    layout.add (makeFloat (ParamIds::width, "Width", 0.0f, 180.0f, 1.0f, 1.0f, 180.0f, degrees));
    layout.add (makeFloat (ParamIds::depth, "Depth", 0.0f, 100.0f, 1.0f, 1.0f, 50.0f, "%"));
    layout.add (makeFloat (ParamIds::rearTone, "Rear Tone", 0.0f, 18.0f, 0.5f, 1.0f, 6.0f, "dB"));
    layout.add (makeFloat (ParamIds::mix, "Mix", 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%"));
    layout.add (makeFloat (ParamIds::output, "Output", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"));
    layout.add (makeBool (ParamIds::monoSafe, "Mono Safe", true));

    return layout;
}

const juce::String GyrelleProcessor::getName() const
{
    return "Gyrelle";
}

void GyrelleProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
}

void GyrelleProcessor::releaseResources()
{
}

bool GyrelleProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input == juce::AudioChannelSet::stereo() || input == juce::AudioChannelSet::mono();
}

void GyrelleProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Read before any check, so that an empty block still keeps the editor's tempo readout current.
    HostTiming timing;
    readHostTiming (timing);

    const int numSamples = buffer.getNumSamples();

    // Returning before the reset check keeps a pending reset for the next block that has audio.
    if (numSamples <= 0 || buffer.getNumChannels() < 2)
        return;

    if (resetRequested)
        engine.reset();

    resetRequested = false;

    const float* inL = buffer.getReadPointer (0);
    // With mono input, channel 1 is output only and its contents are not input, so the engine gets
    // null instead.
    const float* inR = getTotalNumInputChannels() >= 2 ? buffer.getReadPointer (1) : nullptr;

    const auto params = readMotionParams();

    float* outL = buffer.getWritePointer (0);
    float* outR = buffer.getWritePointer (1);

    engine.process (inL, inR, outL, outR, numSamples, params, timing);
}

// Stereo input passes through untouched because the buffer already holds it; only mono input needs
// work.
void GyrelleProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    HostTiming timing;
    readHostTiming (timing);

    const int numSamples = buffer.getNumSamples();

    if (numSamples > 0)
        copyMonoToStereo (buffer, numSamples);

    // The effect resumes from a clean state rather than from where the bypass found it.
    resetRequested = true;
}

// A field the host doesn't supply keeps its HostTiming default. The stored tempo differs: hostBpm
// keeps the last reported value, while bar length and play state are overwritten on every call.
void GyrelleProcessor::readHostTiming (HostTiming& timing)
{
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                timing.bpm = *bpm;
                hostBpm.store (*bpm);
            }

            if (const auto ppq = position->getPpqPosition())
            {
                timing.ppqPosition = *ppq;
                timing.hasPpq = true;
            }

            // Bar length in quarter notes: 6/8 gives 6 * 4 / 8 = 3. The lower bound of 1 prevents
            // a division by zero.
            if (const auto signature = position->getTimeSignature())
                timing.beatsPerBar = static_cast<double> (signature->numerator) * 4.0
                                   / static_cast<double> (std::max (1, signature->denominator));

            timing.isPlaying = position->getIsPlaying();
        }
    }

    hostBeatsPerBar.store (timing.beatsPerBar);
    hostPlaying.store (timing.isPlaying);
}

void GyrelleProcessor::copyMonoToStereo (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (getTotalNumInputChannels() >= 2 || buffer.getNumChannels() < 2)
        return;

    // A buffer flagged as cleared is already silent in both channels.
    if (buffer.hasBeenCleared())
        return;

    // The gain goes on before the copy, so both sides get the same reduced level.
    buffer.applyGain (0, 0, numSamples, minusThreeDecibels);
    buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

double GyrelleProcessor::getTailLengthSeconds() const
{
    return 0.01;
}

bool GyrelleProcessor::acceptsMidi() const
{
    return false;
}

bool GyrelleProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* GyrelleProcessor::createEditor()
{
    return new GyrelleEditor (*this);
}

bool GyrelleProcessor::hasEditor() const
{
    return true;
}

int GyrelleProcessor::getNumPrograms()
{
    return 1;
}

int GyrelleProcessor::getCurrentProgram()
{
    return 0;
}

void GyrelleProcessor::setCurrentProgram (int)
{
}

const juce::String GyrelleProcessor::getProgramName (int)
{
    // The VST3 wrapper publishes a program list as soon as there is one program, and hosts
    // reject a program without a name.
    return "Default";
}

void GyrelleProcessor::changeProgramName (int, const juce::String&)
{
}

// Gives the value in the parameter's own units, not normalised, and 0 for an unknown ID.
float GyrelleProcessor::getParameterValue (const juce::String& parameterID) const
{
    if (const auto* raw = apvts.getRawParameterValue (parameterID))
        return raw->load();

    return 0.0f;
}

// Converts the raw values to engine units: percentages become fractions (25 % gives 0.25) and
// switches turn on above 0.5. Each value is loaded separately, so a change made during the read
// may show in some fields and not in others.
MotionParams GyrelleProcessor::readMotionParams() const
{
    const auto value = [this] (ParameterIndex index) { return rawValues[(size_t) index]->load(); };

    MotionParams p;
    p.angle = value (angleIndex);
    // An index outside the shape list is harmless to the motion: evaluateShapeAt returns an offset
    // of 0 for it.
    p.shape = truncateIndex (value (shapeIndex));
    p.sync = value (syncIndex) > 0.5f;
    p.division = truncateIndex (value (divisionIndex));
    p.rate = value (rateIndex);
    p.range = value (rangeIndex);
    p.ccw = value (ccwIndex) > 0.5f;
    p.phase = value (phaseIndex) * 0.01f;
    p.smooth = value (smoothIndex);
    p.drawStep = value (drawStepIndex) > 0.5f;
    p.width = value (widthIndex);
    p.depth = value (depthIndex) * 0.01f;
    p.rearTone = value (rearToneIndex);
    p.mix = value (mixIndex) * 0.01f;

    const float outputDb = value (outputIndex);
    // Decibels to linear gain: -6 dB gives 10^-0.3, about 0.5. NaN fails the comparison and so
    // gives silence instead of a NaN gain.
    p.outputGain = outputDb > -100.0f ? std::pow (10.0f, outputDb * 0.05f) : 0.0f;

    p.monoSafe = value (monoSafeIndex) > 0.5f;
    return p;
}

// The entry point through which JUCE's plug-in wrapper creates an instance; the caller takes
// ownership.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GyrelleProcessor();
}
