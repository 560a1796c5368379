/*
 * Connects a host to the motion engine and holds the state they share. Parameter values live in
 * the tree; the drawing and the preset number are atomics beside it, added as properties when a
 * state is saved. Loading a preset, resetting and restoring a state each write many values while
 * applyingPreset is up, so that parameterChanged leaves the preset number alone.
 */
#pragma once

#include "MotionEngine.h"
#include "MotionParams.h"
#include "HostTiming.h"
#include "MotionShapes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The host-facing processor: buses, the parameter tree, the draw table and the engine.
class GyrelleProcessor : public juce::AudioProcessor,
                         public juce::AudioProcessorValueTreeState::Listener
{
public:
    GyrelleProcessor();
    ~GyrelleProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    // A block that is refused, does not parse or has another root tag changes nothing.
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    MotionParams readMotionParams() const;

    void applyPreset (int index);
    void applyCurve (int curveTemplate);
    void markDrawTableEdited();
    void resetToDefaults();
    void setParameterWithGesture (const juce::String& parameterID, float value);
    float getParameterValue (const juce::String& parameterID) const;

    // Each point is atomic but the table is not: a reader may see old and new points mixed during
    // a write. Restored points are limited to -1 to 1.
    std::array<std::atomic<float>, drawTableSize> drawTable {};
    juce::AudioProcessorValueTreeState apvts;
    MotionEngine engine;
    // From 0 up it is an index into the factory presets; -1 marks settings that match no known
    // preset, -2 the defaults.
    std::atomic<int> currentPreset { -2 };
    std::atomic<bool> applyingPreset { false };
    std::atomic<double> hostBpm { 0.0 };
    std::atomic<double> hostBeatsPerBar { 4.0 };
    std::atomic<bool> hostPlaying { false };

private:
    void readHostTiming (HostTiming& timing);
    void copyMonoToStereo (juce::AudioBuffer<float>& buffer, int numSamples);
    void keepValuesTheStateLacks (juce::ValueTree& tree);
    // The fallback for a save that the reader would refuse; the caller adds the drawing and preset
    // number.
    juce::ValueTree ownSettingsOnly();

    bool resetRequested = false;

    // The tree's raw values in layout order, kept from construction so that the audio thread's
    // snapshot does not search the tree sixteen times a block.
    std::array<const std::atomic<float>*, 16> rawValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GyrelleProcessor)
};
