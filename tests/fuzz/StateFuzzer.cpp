// libFuzzer over GyrelleProcessor::setStateInformation, built with AddressSanitizer and
// UndefinedBehaviorSanitizer. Besides crashes, leaks and undefined behaviour, every input must
// leave the processor with settings a user could have made, and a block that the processor
// then writes must restore those same settings into another instance.
#include "GyrelleProcessor.h"
#include "XmlInputGuard.h"
#include "processor/StateBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    GyrelleProcessor target;
    GyrelleProcessor copy;
    juce::MemoryBlock baseline = StateBlocks::makeSaved().block;
};

Harness* harness = nullptr;

[[noreturn]] void fail (const char* what, int index, double value)
{
    std::fprintf (stderr, "\n*** state fuzzer: %s (index %d, value %.9g)\n", what, index, value);
    std::fflush (stderr);
    std::abort();
}

void checkSettings (GyrelleProcessor& p)
{
    const auto& parameters = p.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);

        if (ranged == nullptr)
            fail ("a parameter is not ranged", i, 0);

        const float normalised = ranged->getValue();

        if (! (normalised >= 0.0f && normalised <= 1.0f))
            fail ("normalised parameter value outside 0..1", i, normalised);

        const auto& range = ranged->getNormalisableRange();
        const float raw = p.apvts.getRawParameterValue (ranged->paramID)->load();

        if (! (raw >= range.start && raw <= range.end))
            fail ("parameter value outside its range", i, raw);

        if (range.snapToLegalValue (raw) != raw)
            fail ("parameter value off its grid", i, raw);
    }

    for (int i = 0; i < drawTableSize; ++i)
    {
        const float point = p.drawTable[(size_t) i].load();

        if (! (std::isfinite (point) && point >= -1.0f && point <= 1.0f))
            fail ("draw point not finite within -1..+1", i, point);
    }

    const int preset = p.currentPreset.load();

    if (preset < -2 || preset > 19)
        fail ("preset index outside -2..19", preset, preset);

    if (p.applyingPreset.load())
        fail ("the preset flag was left raised", 0, 1);
}

// Where the guard lets a text through and the parser builds a tree, the tree is exactly as deep
// as the guard said: the guard's walk and the parser agree.
int treeDepth (const juce::XmlElement& e, int level)
{
    int deepest = level;
    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, treeDepth (*child, level + 1));
    return deepest;
}

void checkGuardAgreesWithParser (const uint8_t* data, size_t size)
{
    if (size <= 8)
        return;

    const auto length = (int) juce::ByteOrder::littleEndianInt (data + 4);

    if (length <= 0)
        return;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data) + 8,
                                              juce::jmin ((int) size - 8, length));
    const int depth = XmlInputGuard::measureDepth (text, XmlInputGuard::defaultMaxDepth);

    if (depth < 0)
        return;

    if (auto xml = juce::parseXML (text))
        if (treeDepth (*xml, 1) != depth)
            fail ("the guard's depth differs from the parsed tree's", treeDepth (*xml, 1), depth);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness = new Harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& h = *harness;

    // Every input starts from the same settings, so a failure reproduces from the input alone.
    h.target.setStateInformation (h.baseline.getData(), (int) h.baseline.getSize());
    h.target.setStateInformation (data, (int) size);
    checkSettings (h.target);
    checkGuardAgreesWithParser (data, size);

    juce::MemoryBlock written;
    h.target.getStateInformation (written);
    h.copy.setStateInformation (written.getData(), (int) written.getSize());

    const auto a = StateBlocks::capture (h.target);
    const auto b = StateBlocks::capture (h.copy);

    for (size_t i = 0; i < a.params.size(); ++i)
        if (StateBlocks::bitsOf (a.params[i]) != StateBlocks::bitsOf (b.params[i]))
            fail ("a written state restores a different parameter", (int) i, b.params[i]);

    for (size_t i = 0; i < a.draw.size(); ++i)
        if (StateBlocks::bitsOf (a.draw[i]) != StateBlocks::bitsOf (b.draw[i]))
            fail ("a written state restores a different draw point", (int) i, b.draw[i]);

    if (a.preset != b.preset)
        fail ("a written state restores a different preset", b.preset, a.preset);

    return 0;
}
