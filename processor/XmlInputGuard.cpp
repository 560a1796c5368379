#include "XmlInputGuard.h"

#include <algorithm>

namespace
{
using Text = juce::String::CharPointerType;

// Strict UTF-8 up to the first 0 byte. The parser's character stepping trusts the lead byte and
// skips that many bytes unchecked, so a cut-off sequence could carry it past the terminator, and
// an overlong form could hide a '<' from anything that reads the bytes.
bool isUtf8 (const char* text) noexcept
{
    auto* p = reinterpret_cast<const unsigned char*> (text);

    while (*p != 0)
    {
        const unsigned lead = *p++;

        if (lead < 0x80)
            continue;

        int extra;
        unsigned code, minimum;

        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; code = lead & 0x1fu; minimum = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; code = lead & 0x0fu; minimum = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; code = lead & 0x07u; minimum = 0x10000; }
        else return false;

        for (; extra > 0; --extra)
        {
            const unsigned next = *p;

            if ((next & 0xc0u) != 0x80u)
                return false;

            code = (code << 6) | (next & 0x3fu);
            ++p;
        }

        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }

    return true;
}

bool isIdentifierChar (juce::juce_wchar c) noexcept
{
    // The parser's own table of name characters below 160, then its rule for the rest.
    static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

    if (c >= 0 && c < 160)
        return (legalChars[c >> 5] & (1u << (c & 31))) != 0;

    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

Text findEndOfToken (Text p) noexcept
{
    while (isIdentifierChar (*p))
        ++p;

    return p;
}

// Follows the framework's XmlDocument step by step over the same characters, keeping only the
// nesting depth. Its recursion is bounded by the limit, since it stops as soon as that is passed.
class ParserWalk
{
public:
    ParserWalk (Text start, int maxDepthIn, int maxAttributesIn)
        : input (start), maxDepth (maxDepthIn), maxAttributes (maxAttributesIn) {}

    int run()
    {
        if (input.isEmpty())
            return 0;

        // The parser's own step for the header never finds one: skipping white space has
        // already stepped over it, as over any processing instruction.
        skipNextWhiteSpace();

        // A document type brings entities whose text the parser splices in unchecked.
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            return -1;

        readNextElement (1);
        return refused ? -1 : deepest;
    }

private:
    Text input;
    const int maxDepth;
    const int maxAttributes;
    int deepest = 0;
    bool outOfData = false;
    bool refused = false;

    juce::juce_wchar readNextChar() noexcept
    {
        auto c = input.getAndAdvance();

        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    void skipNextWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }

            if (*input == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                    if (closeComment < 0)
                    {
                        outOfData = true;
                        return;
                    }

                    input += closeComment + 3;
                    continue;
                }

                if (input[1] == '?')
                {
                    input += 2;
                    auto closeBracket = input.indexOf (juce::CharPointer_ASCII ("?>"));

                    if (closeBracket < 0)
                    {
                        outOfData = true;
                        return;
                    }

                    input += closeBracket + 2;
                    continue;
                }
            }

            return;
        }
    }

    // Steps over one reference starting at '&'. True when the parser would read its expansion
    // as markup.
    bool readEntity()
    {
        ++input;

        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("amp;"), 4) == 0)  { input += 4; return false; }
        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("quot;"), 5) == 0) { input += 5; return false; }
        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("apos;"), 5) == 0) { input += 5; return false; }
        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("lt;"), 3) == 0)   { input += 3; return false; }
        if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("gt;"), 3) == 0)   { input += 3; return false; }

        if (*input == '#')
        {
            // Only well-formed character references: the parser's recovery from a malformed one
            // differs between framework versions, and one of them steps past the terminator.
            ++input;
            const bool hex = *input == 'x' || *input == 'X';

            if (hex)
                ++input;

            const int maxDigits = hex ? 8 : 12;
            juce::int64 code = 0;
            int digits = 0;

            for (;; ++input)
            {
                const auto c = *input;

                if (c == ';')
                    break;

                const int value = hex ? juce::CharacterFunctions::getHexDigitValue (c)
                                      : (c >= '0' && c <= '9' ? (int) (c - '0') : -1);

                if (value < 0 || ++digits > maxDigits)
                {
                    refused = true;
                    return false;
                }

                code = code * (hex ? 16 : 10) + value;
            }

            if (digits == 0 || code > 0x10ffff)
            {
                refused = true;
                return false;
            }

            ++input;
            return false;
        }

        // Any other name runs to the next ';' and, without a document type, stands for itself.
        // Without a ';' the parser would search the rest of the text again for every later '&'.
        const auto closingSemiColon = input.indexOf ((juce::juce_wchar) ';');

        if (closingSemiColon < 0)
        {
            refused = true;
            return false;
        }

        const bool isMarkup = *input == '<' && closingSemiColon > 1;
        input += closingSemiColon + 1;
        return isMarkup;
    }

    void readQuotedString()
    {
        const auto quote = readNextChar();

        while (! outOfData && ! refused)
        {
            const auto c = readNextChar();

            if (c == quote)
                return;

            --input;

            if (c == '&')
            {
                readEntity();
                continue;
            }

            for (;;)
            {
                const auto character = *input;

                if (character == quote)
                {
                    ++input;
                    return;
                }

                if (character == '&')
                    break;

                if (character == 0)
                {
                    outOfData = true;
                    break;
                }

                ++input;
            }
        }
    }

    // True where the parser returns an element; `depth` is that element's level (the root's is 1).
    bool readNextElement (int depth)
    {
        skipNextWhiteSpace();

        if (outOfData || *input != '<')
            return false;

        ++input;
        auto endOfToken = findEndOfToken (input);

        if (endOfToken == input)
        {
            skipNextWhiteSpace();
            endOfToken = findEndOfToken (input);

            if (endOfToken == input)
                return false;
        }

        if (depth > maxDepth)
        {
            refused = true;
            return true;
        }

        deepest = std::max (deepest, depth);
        input = endOfToken;

        for (int attributes = 0;;)
        {
            skipNextWhiteSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return true;
            }

            if (c == '>')
            {
                ++input;
                readChildElements (depth);
                return true;
            }

            if (! isIdentifierChar (c))
                return true;

            input = findEndOfToken (input);
            skipNextWhiteSpace();

            if (readNextChar() != '=')
                return true;

            skipNextWhiteSpace();
            const auto nextChar = *input;

            if (nextChar != '"' && nextChar != '\'')
                return true;

            if (++attributes > maxAttributes)
            {
                refused = true;
                return true;
            }

            readQuotedString();

            if (refused)
                return true;
        }
    }

    void readChildElements (int depth)
    {
        while (! refused)
        {
            const auto preWhitespaceInput = input;
            skipNextWhiteSpace();

            if (outOfData)
                return;

            if (*input == '<')
            {
                const auto c1 = input[1];

                if (c1 == '/')
                {
                    const auto closeTag = input.indexOf ((juce::juce_wchar) '>');

                    if (closeTag >= 0)
                        input += closeTag + 1;

                    return;
                }

                if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    input += 9;

                    for (;;)
                    {
                        const auto c0 = *input;

                        if (c0 == 0)
                        {
                            outOfData = true;
                            break;
                        }

                        if (c0 == ']' && input[1] == ']' && input[2] == '>')
                        {
                            input += 3;
                            break;
                        }

                        ++input;
                    }
                }
                else if (! readNextElement (depth + 1))
                {
                    return;
                }

                continue;
            }

            // A run of text, which the parser reads from before the white space.
            input = preWhitespaceInput;

            for (;;)
            {
                const auto c = *input;

                if (c == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        input += 4;
                        const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                        if (closeComment < 0)
                        {
                            outOfData = true;
                            return;
                        }

                        input += closeComment + 3;
                        continue;
                    }

                    break;
                }

                if (c == 0)
                {
                    outOfData = true;
                    return;
                }

                if (c == '&')
                {
                    // The parser would parse the reference's name as elements of their own.
                    if (readEntity())
                        refused = true;

                    if (refused)
                        return;

                    continue;
                }

                for (;; ++input)
                {
                    auto nextChar = *input;

                    if (nextChar == '\r')
                    {
                        nextChar = '\n';

                        if (input[1] == '\n')
                            continue;
                    }

                    if (nextChar == '<' || nextChar == '&')
                        break;

                    if (nextChar == 0)
                    {
                        outOfData = true;
                        return;
                    }
                }
            }

            // Nothing read (a processing instruction followed by text): the parser would come
            // back to this same place for ever.
            if (input == preWhitespaceInput)
            {
                refused = true;
                return;
            }
        }
    }
};
} // namespace

int XmlInputGuard::measureDepth (const juce::String& text, int maxDepth, int maxAttributes)
{
    if (! isUtf8 (text.toRawUTF8()))
        return -1;

    return ParserWalk (text.getCharPointer(), maxDepth, maxAttributes).run();
}
