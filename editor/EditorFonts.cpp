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

enum class Face
{
    display,
    mono,
    monoBold,
    italic
};

juce::Typeface::Ptr typefaceFrom (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

juce::Typeface::Ptr createTypeface (Face face)
{
    switch (face)
    {
        case Face::display:  return typefaceFrom (BinaryData::AntonRegular_ttf, BinaryData::AntonRegular_ttfSize);
        case Face::mono:     return typefaceFrom (BinaryData::SpaceMonoRegular_ttf, BinaryData::SpaceMonoRegular_ttfSize);
        case Face::monoBold: return typefaceFrom (BinaryData::SpaceMonoBold_ttf, BinaryData::SpaceMonoBold_ttfSize);
        case Face::italic:   return typefaceFrom (BinaryData::BarlowCondensedItalic_ttf,
                                                  BinaryData::BarlowCondensedItalic_ttfSize);
    }

    return nullptr;
}

// One face, parsed on first use and shared by every font and editor for the rest of the run.
// A plain static would release it after the framework's leak counters are gone, so Debug builds
// would report its cached glyphs as leaked; the framework's shutdown releases it instead, newest
// face first. The first call is serialised, later ones only read an atomic pointer; a throw while
// parsing leaves nothing behind, and a framework started again in the same process (a host
// loading the plug-in anew) gets the face made afresh.
template <Face face>
struct SharedTypeface : private juce::DeletedAtShutdown
{
    SharedTypeface() : typeface (createTypeface (face)) {}
    ~SharedTypeface() override { holder.clear (this); }

    static juce::Typeface::Ptr get()
    {
        auto* shared = holder.get();
        return shared != nullptr ? shared->typeface : nullptr;
    }

    const juce::Typeface::Ptr typeface;

    static inline juce::SingletonHolder<SharedTypeface, juce::CriticalSection, false> holder;

    JUCE_DECLARE_NON_COPYABLE (SharedTypeface)
};
} // namespace

juce::Font displayFont (float height)  { return fontOver (SharedTypeface<Face::display>::get(), height); }
juce::Font monoFont (float height)     { return fontOver (SharedTypeface<Face::mono>::get(), height); }
juce::Font monoBoldFont (float height) { return fontOver (SharedTypeface<Face::monoBold>::get(), height); }
juce::Font italicFont (float height)   { return fontOver (SharedTypeface<Face::italic>::get(), height); }
