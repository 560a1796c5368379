#include "XmlAttributeFilter.h"
#include "NumberText.h"

#include <set>
#include <utility>
#include <vector>

namespace
{
const juce::String binaryPrefix { "base64:" };

// Six bits per character after the full stop, at most.
bool isDecodable (const juce::String& text)
{
    const auto declared = XmlAttributeFilter::declaredByteCount (text);

    if (declared < 0)
        return false;

    const auto characters = (juce::int64) text.length() - text.indexOfChar ('.') - 1;
    return (juce::int64) declared <= (characters * 6 + 7) / 8;
}

void filterElement (juce::XmlElement& element)
{
    std::vector<std::pair<juce::String, juce::String>> kept;
    std::set<juce::String> propertyNames;
    bool dropped = false;

    // Reading by index walks the element's attribute list each time; the input guard keeps
    // that list short.
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto& name = element.getAttributeName (i);
        const auto& value = element.getAttributeValue (i);
        auto propertyName = name;

        // The framework decodes it only when the text has a full stop; otherwise it stays text.
        if (name.startsWith (binaryPrefix) && value.containsChar ('.'))
        {
            propertyName = name.substring (binaryPrefix.length());

            if (propertyName.isEmpty() || ! isDecodable (value))
            {
                dropped = true;
                continue;
            }
        }

        if (! propertyNames.insert (propertyName).second)
        {
            dropped = true;
            continue;
        }

        kept.emplace_back (name, value);
    }

    if (dropped)
    {
        element.removeAllAttributes();

        for (auto& [name, value] : kept)
            element.setAttribute (name, value);
    }

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            filterElement (*child);
}
} // namespace

int XmlAttributeFilter::declaredByteCount (const juce::String& base64Text) noexcept
{
    const auto dot = base64Text.indexOfChar ('.');
    return dot < 0 ? -1 : NumberText::leadingInteger (base64Text.substring (0, dot));
}

void XmlAttributeFilter::dropUnreadableAttributes (juce::XmlElement& root)
{
    filterElement (root);
}
