#pragma once

#include <juce_core/juce_core.h>

// Decides whether the framework's XML parser can be trusted with a saved state's text.
//
// A saved state may come from a damaged or hand-edited project file, and the parser has no
// defences of its own: it recurses once per nesting level (a deep enough text overflows the
// stack), expands the entities of a document type declaration, loops for ever on some processing
// instructions, and steps past the end of a text that is not UTF-8 or that ends inside a
// character reference. The guard walks the text the way the parser will, without building
// anything, and refuses it when any of that would happen. A state written by the framework's
// own XML writer nests two levels deep, is plain ASCII and never needs any of the refused forms.
//
// It also refuses an element with far more attributes than any state carries. The framework
// keeps an element's attributes, and a tree's properties, in lists that it searches for every
// one it reads or sets by name, so reading such an element and writing it back takes time that
// grows with the square of their number. This plug-in writes at most three on an element.
class XmlInputGuard
{
public:
    static constexpr int defaultMaxDepth = 32;
    static constexpr int defaultMaxAttributes = 256;

    // The deepest element nesting the parser reaches on `text` (0 when it finds no element),
    // or -1 when the text is refused: nesting beyond maxDepth, an element with more than
    // maxAttributes attributes, text that is not UTF-8, a document type declaration, a
    // malformed or unterminated character or entity reference, an entity reference that the
    // parser would read as markup, or input the parser would never finish.
    static int measureDepth (const juce::String& text, int maxDepth,
                             int maxAttributes = defaultMaxAttributes);

    static bool isSafeToParse (const juce::String& text, int maxDepth = defaultMaxDepth)
    {
        return measureDepth (text, maxDepth) >= 0;
    }
};
