/*
 * Prepares the settings file under a home folder before a start and reads back what a quit left in
 * it. Each set or kept method opens the file anew, so setState and setAudio leave each other's
 * keys alone, and the kept methods see what was last saved to disk.
 */
#include "StandaloneSettings.h"

StandaloneSettings::StandaloneSettings (const juce::File& home)
    : file (home.getChildFile (".config/Gyrelle.settings"))
{
    file.getParentDirectory().createDirectory();
}

void StandaloneSettings::setState (std::initializer_list<std::pair<const char*, float>> parameters)
{
    juce::XmlElement state ("GYRELLE");

    // Values are in the parameter's own units, not 0 to 1: { "angle", 90.0f } becomes a PARAM
    // element with id "angle" and value 90.
    for (const auto& [id, value] : parameters)
    {
        auto* parameter = state.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", id);
        parameter->setAttribute ("value", value);
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);

    juce::PropertiesFile settings (file, options);
    settings.setValue ("filterState", block.toBase64Encoding());
    settings.save();
}

void StandaloneSettings::setAudio (const juce::String& system, const juce::String& device, bool inputMuted)
{
    // What the shell writes once the system and device are chosen in Audio/MIDI Settings.
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", system);
    setup.setAttribute ("audioOutputDeviceName", device);
    setup.setAttribute ("audioInputDeviceName", device);
    // A system without a device gets no sample rate, as there is nothing for it to belong to.
    if (device.isNotEmpty())
        setup.setAttribute ("audioDeviceRate", 48000.0);

    juce::PropertiesFile settings (file, options);
    settings.setValue ("audioSetup", &setup);
    settings.setValue ("shouldMuteInput", inputMuted);
    settings.save();
}

std::optional<float> StandaloneSettings::keptParameter (const juce::String& id) const
{
    juce::PropertiesFile settings (file, options);
    juce::MemoryBlock block;

    // A missing state and one that is not valid Base64 both count as no state kept.
    if (! settings.containsKey ("filterState") || ! block.fromBase64Encoding (settings.getValue ("filterState")))
        return std::nullopt;

    const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (state == nullptr)
        return std::nullopt;

    // The first PARAM with this id wins; an id that is not in the state gives nothing rather than
    // a default.
    for (auto* parameter : state->getChildWithTagNameIterator ("PARAM"))
        if (parameter->getStringAttribute ("id") == id)
            return (float) parameter->getDoubleAttribute ("value");

    return std::nullopt;
}

juce::String StandaloneSettings::keptAudioSystem() const
{
    juce::PropertiesFile settings (file, options);

    if (const auto setup = settings.getXmlValue ("audioSetup"))
        return setup->getStringAttribute ("deviceType");

    return {};
}
