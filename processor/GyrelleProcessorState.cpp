#include "GyrelleProcessor.h"
#include "ParamIds.h"
#include "NumberText.h"
#include "XmlAttributeFilter.h"
#include "XmlInputGuard.h"

#include "FactoryPresets.h"

#include <cmath>
#include <cstring>

namespace
{
// The framework's magic number for an XML state block (AudioProcessor::copyXmlToBinary).
constexpr juce::uint32 xmlStateMagic = 0x21324356;
constexpr int drawTableBytes = drawTableSize * 4;

// The text of a state is about 1.3 KB: sixteen parameters and the drawing. Building a tree from
// a text costs the framework more than the text's length (it keeps every distinct name in one
// sorted array), so a text fifty times longer than any state is refused before anything is built.
constexpr int maxTextBytes = 64 * 1024;

const juce::Identifier drawProperty { "draw" };
const juce::Identifier presetProperty { "preset" };
const juce::Identifier versionProperty { "pluginVersion" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// The text that AudioProcessor::getXmlFromBinary would parse, or an empty text where the block is
// refused before parsing: the guard sees exactly what the parser will.
juce::String takeStateText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (textLength <= 0)
        return {};

    const auto textBytes = juce::jmin (sizeInBytes - 8, textLength);

    if (textBytes > maxTextBytes)
        return {};

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, textBytes);
    return XmlInputGuard::isSafeToParse (text) ? text : juce::String();
}

juce::ValueTree parameterChild (const juce::String& id, float value)
{
    juce::ValueTree child ("PARAM");
    child.setProperty (idProperty, id, nullptr);
    child.setProperty (valueProperty, value, nullptr);
    return child;
}

// NaN passes the framework's clamping, and some texts overflow its number reader.
bool isUsableValue (const juce::var& value)
{
    if (value.isString() && ! NumberText::isReadableAsDouble (value.toString()))
        return false;

    return ! std::isnan ((float) value);
}

void storePoint (juce::uint8* bytes, float value) noexcept
{
    juce::uint32 bits;
    std::memcpy (&bits, &value, 4);

    for (int b = 0; b < 4; ++b)
        bytes[b] = (juce::uint8) (bits >> (8 * b));
}

float loadPoint (const juce::uint8* bytes) noexcept
{
    const auto bits = juce::ByteOrder::littleEndianInt (bytes);
    float value;
    std::memcpy (&value, &bits, 4);

    if (! std::isfinite (value))
        return 0.0f;

    return juce::jlimit (-1.0f, 1.0f, value);
}
} // namespace

void GyrelleProcessor::keepValuesTheStateLacks (juce::ValueTree& tree)
{
    // The framework gives a parameter whose child is missing, or has no "value", its default;
    // it lets a "value" that reads as NaN through its clamping, outside every range; and some
    // texts overflow its number reader. Such a parameter keeps its current value instead: its
    // child is given that value.
    for (auto* parameter : getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        auto* raw = withId != nullptr ? apvts.getRawParameterValue (withId->paramID) : nullptr;

        if (raw == nullptr)
            continue;

        bool found = false;

        for (auto child : tree)
        {
            if (child.getProperty (idProperty).toString() != withId->paramID)
                continue;

            found = true;

            if (! child.hasProperty (valueProperty) || ! isUsableValue (child.getProperty (valueProperty)))
                child.setProperty (valueProperty, raw->load(), nullptr);
        }

        if (! found)
            tree.appendChild (parameterChild (withId->paramID, raw->load()), nullptr);
    }
}

juce::ValueTree GyrelleProcessor::ownSettingsOnly()
{
    // An empty tree lacks every value, so each parameter gets its child with its current value.
    juce::ValueTree state (apvts.state.getType());
    keepValuesTheStateLacks (state);
    return state;
}

void GyrelleProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto write = [this, &destData] (juce::ValueTree state)
    {
        juce::MemoryBlock points ((size_t) drawTableBytes, false);
        auto* bytes = static_cast<juce::uint8*> (points.getData());

        for (int i = 0; i < drawTableSize; ++i)
            storePoint (bytes + 4 * i, drawTable[(size_t) i].load());

        state.setProperty (drawProperty, points.toBase64Encoding(), nullptr);
        state.setProperty (presetProperty, currentPreset.load(), nullptr);
        state.setProperty (versionProperty, "1.0.0", nullptr);

        if (auto xml = state.createXml())
            copyXmlToBinary (*xml, destData);
    };

    write (apvts.copyState());

    // Attributes and children this plug-in does not know travel on, but never into a block that
    // the reader refuses: from a state taken near the reader's bounds, the properties added here
    // and the escaping of characters can carry the block over them. Then the settings are saved
    // alone, so that the project still opens with them.
    if (takeStateText (destData.getData(), (int) destData.getSize()).isEmpty())
        write (ownSettingsOnly());
}

void GyrelleProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = juce::parseXML (takeStateText (data, sizeInBytes));

    // Compared without regard to case, as XmlElement::hasTagName does (minus its debug assertion).
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // The restored tree becomes the parameter tree, whose type every later save writes.
    xml->setTagName (apvts.state.getType());

    XmlAttributeFilter::dropUnreadableAttributes (*xml);
    auto tree = juce::ValueTree::fromXml (*xml);
    const bool hasMonoSafe = tree.getChildWithProperty (idProperty, ParamIds::monoSafe).isValid();

    keepValuesTheStateLacks (tree);

    applyingPreset.store (true);

    apvts.replaceState (tree);

    // A state that says nothing about Mono Safe gets the safe default, not whatever was set.
    if (! hasMonoSafe)
        if (auto* monoSafe = apvts.getParameter (ParamIds::monoSafe))
            monoSafe->setValueNotifyingHost (monoSafe->getDefaultValue());

    // Only a text that declares exactly the table's size is decoded: the framework sizes the
    // block from the declared count before decoding, so "-1." would throw and "2000000000."
    // would allocate 2 GB.
    const auto drawText = tree.getProperty (drawProperty).toString();

    if (XmlAttributeFilter::declaredByteCount (drawText) == drawTableBytes)
    {
        juce::MemoryBlock points;

        if (points.fromBase64Encoding (drawText) && points.getSize() == (size_t) drawTableBytes)
        {
            const auto* bytes = static_cast<const juce::uint8*> (points.getData());

            for (int i = 0; i < drawTableSize; ++i)
                drawTable[(size_t) i].store (loadPoint (bytes + 4 * i));
        }
    }

    int preset = -1;

    if (tree.hasProperty (presetProperty))
        preset = NumberText::leadingInteger (tree.getProperty (presetProperty).toString());

    if (preset < -2 || preset >= (int) getFactoryPresets().size())
        preset = -1;

    currentPreset.store (preset);
    applyingPreset.store (false);
}
