#pragma once

#include <juce_core/juce_core.h>

// Prepares a parsed saved state for juce::ValueTree::fromXml, which trusts its attributes.
//
// The conversion decodes every attribute named "base64:..." into a block of the size its text
// declares before decoding anything, so "-1." throws and "2000000000." allocates 2 GB; and it
// keeps repeated attribute names as repeated properties, of which reading takes the first and
// writing keeps the last, so a state saved after such a restore would reopen differently.
class XmlAttributeFilter
{
public:
    // Drops, in `root` and all its elements, every binary attribute whose declared size is
    // negative or larger than its text can hold, and every attribute whose property name
    // repeats an earlier one of the same element (the first one, which reading uses, stays).
    static void dropUnreadableAttributes (juce::XmlElement& root);

    // The byte count that a framework base-64 text declares before its full stop; -1 without one.
    static int declaredByteCount (const juce::String& base64Text) noexcept;
};
