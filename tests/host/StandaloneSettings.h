#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <optional>
#include <utility>

// The standalone program's ~/.config/Gyrelle.settings under a home folder: what the program reads
// when it starts and writes when it quits, in the framework's own formats.
class StandaloneSettings
{
public:
    explicit StandaloneSettings (const juce::File& home);

    // The effect's state as a host would keep it, with these parameters and the others at
    // their defaults.
    void setState (std::initializer_list<std::pair<const char*, float>> parameters);

    // The audio system and device chosen in Audio/MIDI Settings, both directions on the one
    // device; an empty device name is a system whose device is gone.
    void setAudio (const juce::String& system, const juce::String& device, bool inputMuted);

    // A parameter's value in the state kept in the file, or nothing when it keeps none.
    std::optional<float> keptParameter (const juce::String& id) const;

    // The audio system chosen in Audio/MIDI Settings, or an empty text while none was.
    juce::String keptAudioSystem() const;

private:
    juce::File file;
    juce::PropertiesFile::Options options;
};
