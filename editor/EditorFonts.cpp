#include "EditorFonts.h"

#include "BinaryData.h"

namespace
{
// A font needs a typeface with a name; should the platform ever refuse the compiled-in data,
// the framework's default face keeps the editor drawing instead of crashing.
juce::Font fontOver (const juce::Typeface::Ptr& typeface, float height)
{
#if JUCE_MAJOR_VERSION >= 8
    if (typeface == nullptr)
        return juce::Font (juce::FontOptions (height));
    return juce::Font (juce::FontOptions (typeface)).withHeight (height);
#else
    if (typeface == nullptr)
        return juce::Font (height);
    return juce::Font (typeface).withHeight (height);
#endif
}

juce::Typeface::Ptr typefaceFrom (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

// Each getter's function-local static gives the once-only, thread-safe set-up (a throw leaves
// the holder for the next call to try again) and releases the typefaces at exit in reverse order.
juce::Font displayFont (float height)
{
    static const juce::Typeface::Ptr typeface = typefaceFrom (BinaryData::AntonRegular_ttf,
                                                              BinaryData::AntonRegular_ttfSize);
    return fontOver (typeface, height);
}

juce::Font monoFont (float height)
{
    static const juce::Typeface::Ptr typeface = typefaceFrom (BinaryData::SpaceMonoRegular_ttf,
                                                              BinaryData::SpaceMonoRegular_ttfSize);
    return fontOver (typeface, height);
}

juce::Font monoBoldFont (float height)
{
    static const juce::Typeface::Ptr typeface = typefaceFrom (BinaryData::SpaceMonoBold_ttf,
                                                              BinaryData::SpaceMonoBold_ttfSize);
    return fontOver (typeface, height);
}

juce::Font italicFont (float height)
{
    static const juce::Typeface::Ptr typeface = typefaceFrom (BinaryData::BarlowCondensedItalic_ttf,
                                                              BinaryData::BarlowCondensedItalic_ttfSize);
    return fontOver (typeface, height);
}
