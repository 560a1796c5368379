// The saved state: the block a host stores with its project, and what a damaged one restores.
#include "StateBlocks.h"
#include "XmlInputGuard.h"

#include "FactoryPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>

namespace
{
using namespace StateBlocks;

// In juce::MemoryBlock's base-64 alphabet '.' stands for six zero bits, so a run of dots is a run
// of zero bytes. An all-zero drawing of 512 bytes has 4096 bits, and 4096 / 6 rounds up to 683
// dots.
std::string dots (size_t n) { return std::string (n, '.'); }

// Counts the calls to a host that saving and restoring are expected not to make. The processor
// keeps a plain pointer to its listeners, so a test has to remove this one before it goes out of
// scope.
class CountingHost : public juce::AudioProcessorListener
{
public:
    int displayUpdates = 0;
    int gestures = 0;
    // Pure virtual in the base class, so it must exist. It counts nothing, because a restore may
    // well report changed parameter values.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++displayUpdates; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
};

// EXPECT does not leave the function, so one call reports every differing parameter and point
// instead of only the first.
void expectSameSettings (const Settings& actual, const Settings& expected)
{
    // There is no tolerance here, so an expected value must already lie on its parameter's grid,
    // as one taken with capture does.
    for (size_t i = 0; i < ids().size(); ++i)
        EXPECT_EQ (actual.params[i], expected.params[i]) << "parameter " << ids()[i]->toStdString();
    // Points are compared by bit pattern, because == would take -0.0 and 0.0 for equal and a NaN
    // for different from itself.
    for (size_t i = 0; i < actual.draw.size(); ++i)
        EXPECT_EQ (bitsOf (actual.draw[i]), bitsOf (expected.draw[i])) << "draw point " << i;
    EXPECT_EQ (actual.preset, expected.preset);
}

// An untouched processor has known contents, so the frame, the XML header, the root's attributes
// and the parameters can all be compared with literal values.
TEST (ProcessorStateTest, NewProcessorWritesTheFrameworkLayoutOnOneLine)
{
    GyrelleProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    // The frame alone takes 9 bytes: 4 for the magic number, 4 for the length and 1 for the
    // closing 0. ASSERT ends the test on a shorter block, since the lines below index into it and
    // subtracting 9 would wrap around.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // These four are StateBlocks::magic, 0x21324356, stored lowest byte first.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field counts the text only, neither the 8 bytes in front of it nor the 0 behind
    // it.
    EXPECT_EQ (lengthField (block), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0) << "no terminating 0";

    const auto text = textOf (block);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find ('\n'), std::string::npos) << "the XML is not on one line";
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    // rfind with position 0 can match only at the start, so this is a starts-with test that does
    // not search the whole text.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <GYRELLE ", 0), 0u) << text.substr (0, 60);
    EXPECT_EQ (text.back(), '>');

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "GYRELLE");
    EXPECT_EQ (xml->getStringAttribute ("draw").toStdString(), "512." + dots (683));
    EXPECT_EQ (xml->getStringAttribute ("preset"), "-2");
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), "1.0.0");

    // One PARAM per parameter, carrying its default in its own units, exactly: the same text
    // whichever framework version wrote it.
    const std::pair<const char*, const char*> defaults[] = {
        { "angle", "0.0" },    { "shape", "0.0" },  { "sync", "1.0" },      { "division", "3.0" },
        { "rate", "0.5" },     { "range", "360.0" }, { "ccw", "0.0" },      { "phase", "0.0" },
        { "smooth", "8.0" },   { "drawStep", "0.0" }, { "width", "180.0" }, { "depth", "50.0" },
        { "rearTone", "6.0" }, { "mix", "100.0" },  { "output", "0.0" },    { "monoSafe", "1.0" },
    };
    // getChildByAttribute returns the first match, so a surplus or doubled PARAM would get past
    // the loop below; only this count notices it.
    EXPECT_EQ (xml->getNumChildElements(), 16);
    for (const auto& [id, value] : defaults)
    {
        auto* child = xml->getChildByAttribute ("id", id);
        ASSERT_NE (child, nullptr) << id;
        EXPECT_EQ (child->getTagName(), "PARAM");
        // The values are compared as text, so "8" in place of "8.0" fails even though the number
        // is equal.
        EXPECT_EQ (child->getStringAttribute ("value"), value) << id;
    }
}

// One point is set to a value with a known bit pattern, which pins down the byte order of the
// floats and the bit order of the encoding together.
TEST (ProcessorStateTest, DrawTextIsTheFrameworksOwnBase64OfLittleEndianFloats)
{
    GyrelleProcessor processor;
    processor.drawTable[0].store (-1.0f);   // bytes 00 00 80 BF

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    // The encoder takes six bits at a time from the lowest bit of the first byte. Bits 0 to 17 are
    // zero and give three dots; in bits 18 to 23 only bit 23 is set, worth 32, which is 'f'; bits
    // 24 to 29 are all set, 63, which is '+'; in bits 30 to 35 only bit 31 is set, worth 2, which
    // is 'B'. These six characters and 677 dots make 683. The first dot after 512 is the
    // separator.
    EXPECT_EQ (xmlOf (block)->getStringAttribute ("draw").toStdString(), "512....f+B" + dots (677));
}

// Saving has to be a pure read: a host may ask for the state at any time, and neither the settings
// nor the host's view of them may move because of it.
TEST (ProcessorStateTest, WritingTwiceGivesTheSameBytesAndChangesNothing)
{
    GyrelleProcessor processor;
    apply (processor, savedSettings());
    const auto before = capture (processor);
    CountingHost host;
    // The listener joins after apply, whose gestures would otherwise be counted.
    processor.addListener (&host);

    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    processor.getStateInformation (second);

    EXPECT_EQ (first, second);
    expectSameSettings (capture (processor), before);
    // Both counters only go up, so a sum of 0 means that each is 0.
    EXPECT_EQ (host.displayUpdates + host.gestures, 0);
    processor.removeListener (&host);

    // A destination that held something else is replaced, not appended to.
    juce::MemoryBlock reused (5000, true);
    processor.getStateInformation (reused);
    EXPECT_EQ (reused, first);
}

// Each variant starts from savedSettings and changes a little, then goes through one processor's
// save and a second processor's restore. The preset number is carried as stored: the -2 variant
// keeps it although its settings are not the defaults.
TEST (ProcessorStateTest, RoundTripRestoresEveryParameterPointAndPresetIntoAFreshInstance)
{
    struct Variant { const char* what; std::function<void (Settings&)> edit; };
    const Variant variants[] = {
        { "an edited factory preset", [] (Settings&) {} },
        { "the defaults marker", [] (Settings& s) { s.preset = -2; } },
        { "edited settings", [] (Settings& s) { s.preset = -1; } },
        { "the last preset with extreme points",
          [] (Settings& s)
          {
              // 19 is the highest number that restores as itself, and params[15] is Mono Safe,
              // which savedSettings has off.
              s.preset = 19;
              s.params[15] = 1.0f;
              // These points would show a loss on the way: -0.0f its sign, 1.0e-30f its size,
              // -0.999999940f, the float next to -1, its last bit, and 0.1f a rounding through
              // short decimal text.
              const float extremes[] = { -1.0f, 1.0f, -0.0f, 1.0e-30f, -0.999999940f, 0.1f };
              for (size_t i = 0; i < std::size (extremes); ++i)
                  s.draw[i] = extremes[i];
          } },
    };

    for (const auto& v : variants)
    {
        SCOPED_TRACE (v.what);
        auto settings = savedSettings();
        v.edit (settings);

        GyrelleProcessor source;
        apply (source, settings);
        // The comparison uses what the source really holds, not the settings passed to apply,
        // because a parameter may move a value onto its grid.
        const auto written = capture (source);
        juce::MemoryBlock block;
        source.getStateInformation (block);

        GyrelleProcessor restored;
        CountingHost host;
        // The listener is attached around the restore alone, so its counts belong to that one
        // call.
        restored.addListener (&host);
        restored.setStateInformation (block.getData(), (int) block.getSize());
        restored.removeListener (&host);

        expectSameSettings (capture (restored), written);
        EXPECT_EQ (host.displayUpdates, 0) << "the restore sent a display update of its own";
        EXPECT_EQ (host.gestures, 0) << "the restore wrapped its writes in gestures";
        // The flag must be down again after a restore, or later changes by the user would still
        // pass for part of a preset.
        EXPECT_FALSE (restored.applyingPreset.load());

        // And the restored instance writes back what it was given.
        juce::MemoryBlock again;
        restored.getStateInformation (again);
        // Equal bytes show more than equal settings do: the order of attributes and children and
        // the number texts survive as well.
        EXPECT_EQ (again, block);
    }
}

// Runs every entry of damagedCases against a processor that already holds other settings. A block
// that is refused must leave those in place, and one that is partly usable must replace just the
// parts the case names.
TEST (ProcessorStateTest, DamagedOrStrangeBlocksRestoreOnlyWhatIsUsable)
{
    const auto [saved, savedState] = makeSaved();

    for (const auto& c : damagedCases())
    {
        SCOPED_TRACE (c.noticed);

        GyrelleProcessor processor;
        apply (processor, beforeSettings());
        if (c.prepareBefore)
            c.prepareBefore (processor);
        // Taken after prepareBefore, so that a case's own preparation counts as part of the state
        // before the restore.
        const auto before = capture (processor);

        // A fault here has taken a minute; a sound reader takes milliseconds.
        const auto block = c.make (saved);
        // The clock starts once the block is built, so the time spent making a very large one is
        // not charged to the reader.
        auto start = std::chrono::steady_clock::now();
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5)) << "the restore hung";

        juce::MemoryBlock written;
        start = std::chrono::steady_clock::now();
        processor.getStateInformation (written);
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5)) << "saving what was restored hung";

        // The expected state is built in layers, and later ones win: all settings from one side,
        // then the drawing and the preset chosen separately, then single parameters, then edits to
        // the drawing. A state without parameters, for example, keeps the old ones, takes the
        // saved drawing and preset, and last gets Mono Safe set to 1.
        auto expected = c.expected.params == From::before ? before : savedState;
        expected.draw = c.expected.draw == From::before ? before.draw : savedState.draw;
        // The two marker values are replaced by the real numbers here; anything else is the
        // expected preset itself.
        expected.preset = c.expected.preset == presetBefore ? before.preset
                        : c.expected.preset == presetSaved ? savedState.preset
                        : c.expected.preset;
        // Parameters are matched by address, since both lists point at the strings in ParamIds.
        for (auto& [id, value] : c.expected.paramOverrides)
            for (size_t i = 0; i < ids().size(); ++i)
                if (ids()[i] == id)
                    expected.params[i] = value;
        // The edit works on the drawing chosen above, so a case can keep some saved points and
        // change the rest.
        if (c.expected.drawEdit)
            c.expected.drawEdit (expected.draw);

        expectSameSettings (capture (processor), expected);
        EXPECT_FALSE (processor.applyingPreset.load()) << "left marking every change as a preset";
    }
}

// A restore sets parameters too, and if that counted as editing, the preset would come back as -1
// instead of the saved 12. The gesture afterwards shows that edits are noticed again.
TEST (ProcessorStateTest, RestoringDoesNotCountAsAnEditButLaterChangesDo)
{
    const auto saved = makeSaved().block;
    GyrelleProcessor processor;
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (processor.currentPreset.load(), 12);

    processor.setParameterWithGesture (ParamIds::angle, 10.0f);
    EXPECT_EQ (processor.currentPreset.load(), -1);
}

// The root gets an attribute and a child that this plug-in does not use, as a block from another
// release might carry. They must come out of the next save, while pluginVersion names the version
// that does the saving.
TEST (ProcessorStateTest, UnknownAttributesAndChildrenTravelOnAndTheVersionIsRewritten)
{
    const auto [saved, savedState] = makeSaved();
    const auto older = editXml (saved, [] (juce::XmlElement& x)
    {
        x.setAttribute ("pluginVersion", "0.9.0");
        x.setAttribute ("theme", "dark");
        x.createNewChildElement ("NOTE")->setAttribute ("text", "from a future version");
    });

    GyrelleProcessor processor;
    processor.setStateInformation (older.getData(), (int) older.getSize());
    expectSameSettings (capture (processor), savedState);

    juce::MemoryBlock written;
    processor.getStateInformation (written);
    const auto xml = xmlOf (written);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), "1.0.0");
    EXPECT_EQ (xml->getStringAttribute ("theme"), "dark");
    ASSERT_NE (xml->getChildByName ("NOTE"), nullptr);
    EXPECT_EQ (xml->getChildByName ("NOTE")->getStringAttribute ("text"), "from a future version");
}

TEST (ProcessorStateTest, WhatARestoredInstanceWritesReopensTheSame)
{
    // Blocks the reader accepts although no writer makes them: the next save must not differ.
    const auto saved = makeSaved().block;
    // Each of these makes a name occur more than once: blob and a with and without the base64:
    // prefix, a value written twice, a parameter listed twice. The occurrence that wins on the
    // first read must win again after a save.
    const std::string oddities[] = {
        "<NOTE base64:blob=\"3.AAAA\" blob=\"text\"/>",
        "<NOTE a=\"1\" a=\"2\" base64:a=\"1.AA\"/>",
        "<PARAM id=\"angle\" value=\"77\" value=\"88\"/>",
        "<PARAM id=\"mix\"/><PARAM id=\"mix\" value=\"nan\"/>",
    };

    // Both places are tried because the last PARAM of an id wins: inserted first, the odd angle is
    // followed by the saved one; appended, it comes last itself.
    for (const auto& odd : oddities)
    for (auto* place : { &insertedInRoot, &appendedInRoot })
    {
        SCOPED_TRACE (odd + (place == &insertedInRoot ? " before the saved parameters" : " after them"));
        const auto block = fromText (place (saved, odd));

        GyrelleProcessor first;
        first.setStateInformation (block.getData(), (int) block.getSize());
        juce::MemoryBlock written;
        first.getStateInformation (written);

        GyrelleProcessor second;
        second.setStateInformation (written.getData(), (int) written.getSize());
        expectSameSettings (capture (second), capture (first));

        juce::MemoryBlock again;
        second.getStateInformation (again);
        EXPECT_EQ (textOf (again), textOf (written));
    }
}

TEST (ProcessorStateTest, StatesTakenNearTheReadersBoundsSaveBlocksThatOpenAgain)
{
    // Saving adds this plug-in's own attributes and escapes characters, which would carry these
    // over the bounds; what they know of the settings must still reopen.
    const auto saved = makeSaved().block;
    // The root is left without attributes, so withRootAttributes can fill the whole allowance with
    // foreign ones.
    const auto withoutOwnAttributes = editXml (saved, [] (juce::XmlElement& x)
    {
        for (auto* name : { "draw", "preset", "pluginVersion" })
            x.removeAttribute (name);
    });

    struct Case { const char* noticed; juce::MemoryBlock block; bool savedAsRead; };
    // With draw, preset and pluginVersion present, 3 fewer extras bring the root exactly to the
    // bound, and saving adds nothing. Without them the root is full already and saving would go 3
    // over. In the last case 16384 quotes fit when read, but as &quot; they take 98304 characters,
    // more than the 65536 allowed.
    const Case cases[] = {
        { "a root at the attribute bound with the plug-in's own attributes",
          withRootAttributes (saved, XmlInputGuard::defaultMaxAttributes - 3), true },
        { "a text at the length bound", paddedTo (saved, largestText), true },
        { "a root at the attribute bound without the plug-in's own attributes",
          withRootAttributes (withoutOwnAttributes, XmlInputGuard::defaultMaxAttributes), false },
        { "a text whose quotes escaping makes six times longer",
          fromText (insertedInRoot (saved, "<NOTE text='" + std::string (largestText / 4, '"') + "'/>")), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.noticed);

        GyrelleProcessor first;
        first.setStateInformation (c.block.getData(), (int) c.block.getSize());
        // A fresh processor stands at -2. Reading a block gives 12, or -1 where the preset
        // attribute was removed, so -2 here means that nothing was taken.
        EXPECT_NE (first.currentPreset.load(), -2) << "the block was not read at all";
        juce::MemoryBlock written;
        first.getStateInformation (written);

        if (c.savedAsRead)
        {
            EXPECT_EQ (textOf (written), textOf (c.block));
        }
        else
        {
            // Only the settings: the three attributes of the root and one PARAM a parameter.
            const auto xml = xmlOf (written);
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getNumAttributes(), 3);
            // The count also shows that the foreign NOTE is gone.
            EXPECT_EQ (xml->getNumChildElements(), (int) ids().size());
        }

        GyrelleProcessor second;
        // Starting from other settings makes a refused block visible; a fresh processor could
        // agree with part of the expectation by chance.
        apply (second, beforeSettings());
        second.setStateInformation (written.getData(), (int) written.getSize());
        expectSameSettings (capture (second), capture (first));

        juce::MemoryBlock again;
        second.getStateInformation (again);
        EXPECT_EQ (textOf (again), textOf (written));
    }
}

// The tag is matched without regard to case but written in the usual spelling, so the saved text
// equals the original one again.
TEST (ProcessorStateTest, ARootTagInAnotherCaseIsSavedAsTheUsualOne)
{
    const auto [saved, savedState] = makeSaved();

    for (const char* tag : { "gyrelle", "GyRelle" })
    {
        SCOPED_TRACE (tag);
        const auto block = editXml (saved, [tag] (juce::XmlElement& x) { x.setTagName (tag); });

        GyrelleProcessor processor;
        processor.setStateInformation (block.getData(), (int) block.getSize());
        expectSameSettings (capture (processor), savedState);

        juce::MemoryBlock written;
        processor.getStateInformation (written);
        EXPECT_EQ (textOf (written), textOf (saved));
    }
}

TEST (ProcessorStateTest, GuardFollowsTheParserDepthAndRefusesWhatItCannotReadSafely)
{
    // Where a construct is read, elements follow it, so that a walk that reads it wrongly
    // counts a different depth.
    struct Case { std::string text; int depth; const char* noticed; };
    // A depth of 0 means no element was found, and -1 means the text is refused. The root counts
    // as level 1, so deeplyNested (30) measures 31, while deeplyNested (32) reaches 33 and passes
    // the limit. Number references are tried on both sides of their bounds: 8 hexadecimal digits
    // pass and 9 do not, 12 decimal digits pass and 13 do not, and 0x10FFFF passes while 0x110000,
    // or 1114112, does not.
    const Case cases[] = {
        { "", 0, "empty text" },
        { "<?xml version=\"1.0\"?> <A/>", 1, "one element" },
        { "<?xml version=\"1.0\" note=\"<B><B>\"?> <A><B/></A>", 2, "markup inside the header does not count" },
        { "<!-- <B> --> <?p <B> ?> <?xml version=\"1.0\"?> <A><B/></A>", 2, "comments and instructions before the header" },
        { "<?xml version=\"1.0\"", 0, "an unterminated header" },
        { "<A><B/><B><C x='1'/></B></A>", 3, "siblings and a grandchild" },
        { "<A><!-- <B><B><B> --><B/></A>", 2, "markup inside a comment does not count" },
        { "<A><![CDATA[<B><B><B>]]></A>", 1, "markup inside CDATA does not count" },
        { "<A><![CDATA[<B>]<B>]]<B>]>]]><B><C/></B></A>", 3, "elements after CDATA count" },
        { "<A>x<!-- <B> --><!-- <B> -->y<B><C/></B></A>", 3, "comments inside text, then elements" },
        { "<A x=\"<B><B>\"/>", 1, "markup inside an attribute does not count" },
        { "<A x='\"<B>' y=\"'<B>\"><B><C/></B></A>", 3, "each quote closes only its own kind" },
        { "<A x=\"&amp;<B>&#x3C;\"><B><C/></B></A>", 3, "references inside an attribute, then elements" },
        { "<R><A x=b \"<B><B>\" /></R>", 3, "an unquoted value ends the tag, so what follows is parsed as content" },
        { "<R><A x=b=\" <B><B> \" /></R>", 3, "an unquoted value is not an attribute name" },
        { "<A><B></A>", 2, "a close tag of the wrong name still closes" },
        { "<A><B></B><C><D/></C></A>", 3, "a close tag is stepped over, and its siblings count" },
        { "<A><B></C junk><C><D/></C></A>", 3, "a close tag runs to its '>'" },
        { "<A>&amp;&#60;&#x3C;</A>", 1, "references" },
        { "<A>&#x00000041;&#000000000065;&#x10FFFF;<B><C/></B></A>", 3, "the longest references and the last code point" },
        { "<A>&#x;<B/></A>", -1, "a hexadecimal reference with no digits before its semicolon" },
        { "<A>&#;<B/></A>", -1, "a decimal reference with no digits" },
        { "<A>&#x000000041;<B/></A>", -1, "nine hexadecimal digits" },
        { "<A>&#0000000000065;<B/></A>", -1, "thirteen decimal digits" },
        { "<A>&#x110000;<B/></A>", -1, "a hexadecimal reference past the last code point" },
        { deeplyNested (30), 31, "thirty levels under the root" },
        { deeplyNested (32), -1, "thirty-two levels under the root" },
        { "<!DOCTYPE A [<!ENTITY e \"x\">]><A>&e;</A>", -1, "a document type" },
        { "<A><?p?>x</A>", -1, "a processing instruction before text would never finish" },
        { "<A>&<B><B>;</A>", -1, "an entity read as elements" },
        { "<A>&x</A>", -1, "a reference without a semicolon" },
        { "<A x=\"&#x\"/>", -1, "a hexadecimal reference without digits" },
        { "<A>&#1x;</A>", -1, "a decimal reference with a letter" },
        { "<A>&#1114112;</A>", -1, "a reference past the last code point" },
        { "<A x=\"\xc3\"/>", -1, "a cut-off UTF-8 sequence" },
        { "<A x=\"\xf0\x9f\x98\x80\"/>", 1, "a four-byte UTF-8 character" },
        { "<A x=\"\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf\"><B/></A>", 2, "the characters either side of the surrogates, and the last" },
        { "<A x=\"\xc1\xbc\"><B/></A>", -1, "a two-byte overlong '<'" },
        { "<A x=\"\xe0\x80\xbc\"><B/></A>", -1, "a three-byte overlong '<'" },
        { "<A x=\"\xf0\x80\x80\xbc\"><B/></A>", -1, "a four-byte overlong '<'" },
        { "<A x=\"\xed\xa0\x80\"><B/></A>", -1, "the first surrogate" },
        { "<A x=\"\xed\xbf\xbf\"><B/></A>", -1, "the last surrogate" },
        { "<A x=\"\xf4\x90\x80\x80\"><B/></A>", -1, "past the last code point" },
        { "<A x=\"\xe2\x82\"><B/></A>", -1, "a sequence cut by a quote" },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());
        EXPECT_EQ (XmlInputGuard::measureDepth (text, 32), c.depth) << c.noticed;

        // Whatever the guard lets through, the parser builds to exactly that depth.
        if (c.depth > 0)
        {
            auto xml = juce::parseXML (text);
            int deepest = 0;
            // A std::function, because the lambda has to call itself by name.
            std::function<void (const juce::XmlElement&, int)> walk = [&] (const juce::XmlElement& e, int level)
            {
                // The parser keeps text as child elements of its own, which the guard does not
                // count as a level.
                if (e.isTextElement())
                    return;
                deepest = std::max (deepest, level);
                for (auto* child : e.getChildIterator())
                    walk (*child, level + 1);
            };
            // Some of the accepted texts are malformed, such as one with a wrong close tag, and
            // the parser may return null for them. Then there is no tree to compare.
            if (xml != nullptr)
            {
                walk (*xml, 1);
                EXPECT_EQ (deepest, c.depth) << c.noticed;
            }
        }
    }
}
} // namespace
