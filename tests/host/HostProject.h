#pragma once

// The plug-in's part of a DAW's project, as the VST3 wrapper stores it: the host's XML holding the
// component's state, the plug-in's own block first and the wrapper's trailer after it.
#include "HostedPlugin.h"

#include <cstring>
#include <memory>
#include <vector>

// The wrapper's trailer ends with this text.
inline constexpr const char* trailerMark = "JUCEPrivateData";

// The component's state inside the host's project data, split where the plug-in's block ends.
struct ComponentState
{
    juce::MemoryBlock pluginBlock;
    juce::MemoryBlock trailer;

    juce::MemoryBlock joined() const
    {
        juce::MemoryBlock all (pluginBlock);
        all.append (trailer.getData(), trailer.getSize());
        return all;
    }
};

inline bool endsWithTrailerMark (const juce::MemoryBlock& trailer)
{
    const auto n = std::strlen (trailerMark);
    return trailer.getSize() >= n
        && std::memcmp (static_cast<const char*> (trailer.getData()) + trailer.getSize() - n, trailerMark, n) == 0;
}

inline std::unique_ptr<juce::XmlElement> hostXml (const juce::MemoryBlock& hostState)
{
    return juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
}

inline ComponentState componentStateOf (const juce::MemoryBlock& hostState)
{
    ComponentState state;
    auto xml = hostXml (hostState);
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return state;

    juce::MemoryBlock all;
    all.fromBase64Encoding (component->getAllSubText());

    // The plug-in's block: magic, length, text and its terminating 0.
    if (all.getSize() < 8)
        return state;
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (all.getData()) + 4);
    const auto blockSize = juce::jmin (all.getSize(), 8 + textLength + 1);
    state.pluginBlock = juce::MemoryBlock (all.getData(), blockSize);
    state.trailer = juce::MemoryBlock (static_cast<const char*> (all.getData()) + blockSize, all.getSize() - blockSize);
    return state;
}

inline juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto xml = hostXml (hostState);
    auto* child = xml->getChildByName ("IComponent");
    child->deleteAllTextElements();
    child->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    return out;
}

inline std::unique_ptr<juce::XmlElement> pluginXml (const juce::MemoryBlock& pluginBlock)
{
    return juce::AudioProcessor::getXmlFromBinary (pluginBlock.getData(), (int) pluginBlock.getSize());
}

inline juce::MemoryBlock pluginBlockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline juce::MemoryBlock saveState (HostedPlugin& p)
{
    juce::MemoryBlock block;
    p.instance->getStateInformation (block);
    return block;
}

inline void restoreState (HostedPlugin& p, const juce::MemoryBlock& hostState)
{
    p.instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// Every value the host can see, the wrapper's bypass included.
inline std::vector<float> hostValues (HostedPlugin& p)
{
    std::vector<float> values;
    for (auto* param : p.instance->getParameters())
        values.push_back (param->getValue());
    return values;
}

