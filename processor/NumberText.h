#pragma once

#include <juce_core/juce_core.h>

// Reading numbers out of a saved state's texts the way the framework does, minus its undefined
// behaviour on texts that no writer produces.
struct NumberText
{
    // String::getIntValue: leading white space, an optional '-', the digits up to the first
    // non-digit, 0 when there are none, wrapping like unsigned 32-bit arithmetic. Unlike the
    // framework's own, it has no signed overflow when it negates 2147483648.
    static int leadingInteger (const juce::String& text) noexcept
    {
        auto s = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *s == '-';

        if (negative)
            ++s;

        juce::uint32 value = 0;

        for (;;)
        {
            const auto c = s.getAndAdvance();

            if (c < '0' || c > '9')
                break;

            value = value * 10 + (juce::uint32) (c - '0');
        }

        return (int) (negative ? 0u - value : value);
    }

    // Whether String::getDoubleValue can read `text` without overflowing its exponent: it
    // gathers the exponent's digits in an int, so more than nine of them (leading zeros aside)
    // overflow, and so does a mantissa of a billion digits next to a large exponent.
    static bool isReadableAsDouble (const juce::String& text) noexcept
    {
        if (text.length() > 1000000)
            return false;

        auto s = text.getCharPointer().findEndOfWhitespace();

        if (*s == '-' || *s == '+')
            ++s;

        bool anyDigit = false;
        bool decimalPoint = false;

        for (;; ++s)
        {
            const auto c = *s;

            if (c >= '0' && c <= '9')
                anyDigit = true;
            else if (c == '.' && ! decimalPoint)
                decimalPoint = true;
            else
                break;
        }

        // Without a digit the framework reads no exponent at all.
        if (! anyDigit || (*s != 'e' && *s != 'E'))
            return true;

        ++s;

        if (*s == '-' || *s == '+')
            ++s;

        int significantDigits = 0;

        for (; *s >= '0' && *s <= '9'; ++s)
            if (*s != '0' || significantDigits > 0)
                ++significantDigits;

        return significantDigits <= 9;
    }
};
