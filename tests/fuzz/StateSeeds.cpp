// Writes the fuzzer's starting corpus: whole blocks of many settings, and every damaged block
// of the state tests.
#include "processor/StateBlocks.h"

#include "CurveTemplates.h"
#include "FactoryPresets.h"

#include <iostream>

namespace
{
// Seeds past this are cut by the fuzzer anyway; a shallower copy keeps the case.
constexpr size_t maxSeedSize = 16384;

int written = 0;

void writeSeed (const juce::File& dir, const juce::String& name, const juce::MemoryBlock& block)
{
    auto safeName = juce::String (written++).paddedLeft ('0', 3) + "-"
                  + name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -").replaceCharacter (' ', '-');
    dir.getChildFile (safeName).replaceWithData (block.getData(), block.getSize());
}

juce::MemoryBlock stateOf (GyrelleProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " SEED_DIR CORPUS_DIR\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File seeds (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File corpus (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    seeds.deleteRecursively();

    if (! seeds.createDirectory() || ! corpus.createDirectory())
    {
        std::cerr << "cannot create " << argv[1] << " or " << argv[2] << "\n";
        return 1;
    }

    {
        GyrelleProcessor p;
        writeSeed (seeds, "defaults", stateOf (p));

        for (int i = 0; i < (int) getFactoryPresets().size(); ++i)
        {
            p.applyPreset (i);
            writeSeed (seeds, juce::String ("preset ") + getFactoryPresets()[(size_t) i].name, stateOf (p));
        }

        for (int code = curveFlat; code <= curveHeartbeat; ++code)
        {
            p.applyCurve (code);
            p.markDrawTableEdited();
            writeSeed (seeds, juce::String ("curve ") + getCurveName (code), stateOf (p));
        }
    }

    const auto saved = StateBlocks::makeSaved().block;
    writeSeed (seeds, "saved", saved);

    for (const auto& c : StateBlocks::damagedCases())
    {
        auto block = c.make (saved);

        if (block.getSize() > maxSeedSize)
            block = StateBlocks::fromText (StateBlocks::deeplyNested (2000));

        writeSeed (seeds, c.noticed, block);
    }

    // An empty block is no file (the fuzzer tries the empty input by itself).
    std::cout << seeds.getNumberOfChildFiles (juce::File::findFiles) << " seeds in " << seeds.getFullPathName() << "\n";
    return 0;
}
