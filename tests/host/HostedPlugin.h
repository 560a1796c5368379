#pragma once

// Loads the built Gyrelle.vst3 through JUCE's own VST3 hosting, as a DAW would: the module's
// exported factory, its class information, its component and controller, and its parameters.
#include "RealtimeGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

class HostedPlugin
{
public:
    HostedPlugin()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundlePath());

        if (found.size() == 1)
        {
            description = *found.getFirst();
            juce::String error;
            instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
            loadError = error;

            // Allocations are counted only where the plug-in's own code, or the parameter tree its
            // processor owns, is on the stack: JUCE's hosting side and its VST3 wrapper allocate
            // in every block by themselves.
            if (instance != nullptr
                && RealtimeGuard::attributeTo ("/Gyrelle.so", { "_ZN16GyrelleProcessor", "_ZNK16GyrelleProcessor",
                                                                "_ZN12MotionEngine", "_ZNK12MotionEngine",
                                                                "_ZN4juce28AudioProcessorValueTreeState" }) < 4)
            {
                instance.reset();
                loadError = "the plug-in's own functions were not found in the loaded module's symbol table";
            }
        }
        else
        {
            loadError = "expected one plug-in class in " + bundlePath() + ", found " + juce::String (found.size());
        }
    }

    ~HostedPlugin()
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    // The bundle in this build tree; GYRELLE_VST3 points elsewhere, for a bundle built or installed apart.
    static juce::String bundlePath()
    {
        if (const char* overridden = std::getenv ("GYRELLE_VST3"))
            return overridden;
        return GYRELLE_VST3_BUNDLE;
    }

    bool loaded() const { return instance != nullptr; }

    // A host may only change the buses while the plug-in is inactive.
    bool setLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        instance->releaseResources();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return instance->setBusesLayout (layout);
    }

    void prepare (double sampleRate, int blockSize)
    {
        instance->releaseResources();
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    // The hosted parameter whose name the plug-in reports, as a host's automation lane finds it.
    juce::AudioProcessorParameter* parameter (const juce::String& name) const
    {
        for (auto* p : instance->getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    // Sets a parameter from a value in its own units, through the text the plug-in parses, so
    // the test needs no copy of the plug-in's ranges.
    void set (const juce::String& name, const juce::String& valueText)
    {
        auto* p = parameter (name);
        ASSERT_NE (p, nullptr) << name;
        p->setValueNotifyingHost (p->getValueForText (valueText));
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
    }

    static bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String loadError;
};

// A fixture that fails the case at once when the bundle cannot be loaded.
class HostedPluginTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (plugin.loaded()) << plugin.loadError; }

    HostedPlugin plugin;
};
