// The saved state as a DAW keeps it: through the VST3 wrapper, into the project and back into a
// new instance. The wrapper appends its own trailer (a private section, its size and the text
// "JUCEPrivateData") to the plug-in's block; damage goes only into the plug-in's own block, or
// drops the trailer whole, so these cases measure the plug-in's reader and not the wrapper's.
#include "HostProject.h"
#include "HostedPlugin.h"

#include <array>
#include <cmath>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Each name is looked up through the host's parameter list, so the order here does not matter. The
// list has one name for each of the 16 values in the plug-in's block, and the wrapper's bypass is
// not among them.
const char* const parameterNames[] = {
    "Angle", "Shape", "Sync", "Division", "Rate", "Range", "Reverse", "Phase", "Smooth",
    "Draw Step", "Width", "Depth", "Rear Tone", "Mix", "Output", "Mono Safe",
};

// A drawing no template makes, in the framework's base-64 text of 128 little-endian floats.
juce::String drawingText (std::array<float, 128>& points)
{
    // 128 floats of 4 bytes each make 512 bytes, cleared on creation.
    juce::MemoryBlock bytes (512, true);
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    for (int i = 0; i < 128; ++i)
    {
        // The phase grows with the square of i, so the wave gets faster along the table: i = 16
        // gives 0.8 * sin (0.8), about 0.57, and i = 127 is about 50 radians in. The points stay
        // within -0.8..0.8.
        points[(size_t) i] = 0.8f * std::sin (0.05f * (float) i * (float) i / 16.0f);
        juce::uint32 bits;
        // Copying the bits out and shifting them puts the lowest byte first whatever the machine's
        // byte order: 0.5f is 0x3f000000 and is stored as 00 00 00 3f.
        std::memcpy (&bits, &points[(size_t) i], 4);
        for (int k = 0; k < 4; ++k)
            b[4 * i + k] = (juce::uint8) (bits >> (8 * k));
    }
    // JUCE writes the byte count in front of the encoded data, so this text starts with "512.".
    // The damaged drawings further down alter that count.
    return bytes.toBase64Encoding();
}

// Whether the instance still works as an effect: a block of steady input comes out finite.
bool playsFinite (HostedPlugin& p)
{
    // Preparing here lets a test call this at any point: the block below has the prepared size,
    // whatever size was in use before.
    p.prepare (48000.0, 128);
    juce::AudioBuffer<float> buffer (2, 128);
    for (int i = 0; i < 128; ++i)
        buffer.setSample (0, i, 0.5f), buffer.setSample (1, i, -0.5f);
    p.process (buffer);
    return HostedPlugin::allFinite (buffer);
}

// The inherited plugin is the first session's instance. Tests that need a second one create their
// own HostedPlugin next to it, so both can be compared while alive.
class HostStateTest : public HostedPluginTest
{
protected:
    // What a user set up in the first session: knobs through the host, and a drawing with a
    // preset index that only the plug-in's own block can carry.
    void setUpSession()
    {
        // The knobs are set before the state is saved below, because the restore at the end writes
        // the whole block back, and a knob missing from the save would be lost.
        plugin.set ("Angle", "123.4");
        plugin.set ("Shape", "DRAW");
        plugin.set ("Sync", "0");
        plugin.set ("Division", "1/8");
        plugin.set ("Rate", "3.3");
        plugin.set ("Width", "75");
        plugin.set ("Depth", "80");
        plugin.set ("Output", "-6");
        plugin.set ("Mono Safe", "0");
        plugin.set ("Draw Step", "1");

        // The drawing and preset index are no host parameters, so they go in by way of the
        // project: save, split off the plug-in's block, edit its XML, rebuild the block with a
        // fitting length field, rejoin the untouched trailer and restore.
        auto host = saveState (plugin);
        auto component = componentStateOf (host);
        auto xml = pluginXml (component.pluginBlock);
        ASSERT_NE (xml, nullptr) << "no plug-in block in the wrapper's state";
        xml->setAttribute ("draw", drawingText (drawing));
        // In this file's cases -1 stands for edited settings, -2 for a new instance at its
        // defaults, and 0 or more for a factory preset.
        xml->setAttribute ("preset", "-1");
        component.pluginBlock = pluginBlockOf (*xml);
        restoreState (plugin, withComponentState (host, component.joined()));
    }

    std::array<float, 128> drawing {};
};
} // namespace

TEST_F (HostStateTest, WrapperStateCarriesThePluginBlockThenItsOwnTrailer)
{
    const auto component = componentStateOf (saveState (plugin));
    // Eight header bytes and the terminating 0 make 9, so anything larger holds some text.
    // componentStateOf returns an empty block when it finds no component, and the byte reads below
    // would then run outside it.
    ASSERT_GT (component.pluginBlock.getSize(), 9u);

    const auto* bytes = static_cast<const juce::uint8*> (component.pluginBlock.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The block was cut at the position its own length field gives, so a 0 in the last place shows
    // that the field agrees with the text.
    EXPECT_EQ (bytes[component.pluginBlock.getSize() - 1], 0);

    EXPECT_TRUE (endsWithTrailerMark (component.trailer)) << "the wrapper's trailer moved";

    auto xml = pluginXml (component.pluginBlock);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "GYRELLE");
    EXPECT_EQ (xml->getStringAttribute ("preset"), "-2") << "a new instance should be at the defaults";
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), "1.0.0");
    EXPECT_EQ (xml->getNumChildElements(), 16);
}

TEST_F (HostStateTest, ProjectReopensWithTheSameParametersCurveAndPreset)
{
    setUpSession();
    const auto project = saveState (plugin);
    const auto first = componentStateOf (project);

    {
        auto xml = pluginXml (first.pluginBlock);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("preset"), "-1");
        std::array<float, 128> ignored {};
        // drawingText gives the same text on every call, so the expected drawing can be built
        // again here. The match also shows that the plug-in returned all 128 floats bit for bit.
        EXPECT_EQ (xml->getStringAttribute ("draw"), drawingText (ignored)) << "the drawing did not reach the plug-in";
    }

    HostedPlugin reopened;
    ASSERT_TRUE (reopened.loaded()) << reopened.loadError;
    restoreState (reopened, project);

    // The vectors are compared exactly, without a tolerance, and include the wrapper's bypass.
    EXPECT_EQ (hostValues (reopened), hostValues (plugin)) << "the host sees other values after reopening";
    for (auto* name : parameterNames)
        EXPECT_EQ (reopened.parameter (name)->getText (reopened.parameter (name)->getValue(), 100),
                   plugin.parameter (name)->getText (plugin.parameter (name)->getValue(), 100)) << name;

    // The reopened instance saves exactly what it was given: values, drawing and preset.
    const auto second = componentStateOf (saveState (reopened));
    // Only the plug-in's own block is compared, byte for byte; the wrapper's trailer is left out.
    EXPECT_EQ (second.pluginBlock, first.pluginBlock);

    // And it plays the same: the DRAW shape follows the restored drawing.
    plugin.prepare (48000.0, 256);
    reopened.prepare (48000.0, 256);
    // Eight blocks of 256 samples are about 43 ms at 48 kHz. The sine runs on across block
    // borders, and the second channel is one radian ahead, so swapped channels would show.
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> a (2, 256), b (2, 256);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                a.setSample (ch, i, 0.3f * std::sin (0.02f * (float) (i + 256 * block) + (float) ch));
        // Processing overwrites its buffer, so each instance needs its own copy of the input.
        b.makeCopyOf (a);
        plugin.process (a);
        reopened.process (b);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "block " << block << " channel " << ch;
    }
}

TEST_F (HostStateTest, FactoryPresetRestoredIsSeenByTheHostUntilTheHostChangesSomething)
{
    // OVER SHOULDER as the plug-in stores it once the user picked it from the preset menu.
    struct Value { const char* name; const char* id; const char* stored; const char* hostText; };
    // id and stored go into the XML, name and hostText are for the host's side. A choice is stored
    // as its index, so Shape "2" must read as "SWING". Output and Mono Safe are not listed and
    // keep their defaults.
    const Value preset[] = {
        { "Shape", "shape", "2", "SWING" },     { "Sync", "sync", "1", "1" },
        { "Division", "division", "0", "8 BARS" }, { "Rate", "rate", "0.1", "0.1" },
        { "Range", "range", "120", "120" },    { "Reverse", "ccw", "0", "0" },
        { "Phase", "phase", "25", "25" },      { "Smooth", "smooth", "40", "40" },
        { "Draw Step", "drawStep", "0", "0" }, { "Angle", "angle", "150", "150" },
        { "Width", "width", "40", "40" },      { "Depth", "depth", "90", "90" },
        { "Rear Tone", "rearTone", "9", "9" }, { "Mix", "mix", "100", "100" },
    };

    auto host = saveState (plugin);
    auto component = componentStateOf (host);
    auto xml = pluginXml (component.pluginBlock);
    ASSERT_NE (xml, nullptr);
    for (const auto& v : preset)
        xml->getChildByAttribute ("id", v.id)->setAttribute ("value", v.stored);
    // The index goes in together with the values. Restoring them changes parameters too, and that
    // must not turn the 7 into -1.
    xml->setAttribute ("preset", "7");
    component.pluginBlock = pluginBlockOf (*xml);
    restoreState (plugin, withComponentState (host, component.joined()));

    for (const auto& v : preset)
    {
        auto* p = plugin.parameter (v.name);
        ASSERT_NE (p, nullptr) << v.name;
        // Both sides are normalised values. The expected one comes from the parameter's own text
        // conversion, so the table can hold plain units.
        EXPECT_FLOAT_EQ (p->getValue(), p->getValueForText (v.hostText)) << v.name << " as the host sees it";
    }

    auto saved = pluginXml (componentStateOf (saveState (plugin)).pluginBlock);
    EXPECT_EQ (saved->getStringAttribute ("preset"), "7") << "the restore counted as an edit";

    // The host moves one knob: the plug-in now reports edited settings.
    plugin.set ("Width", "41");
    saved = pluginXml (componentStateOf (saveState (plugin)).pluginBlock);
    EXPECT_EQ (saved->getStringAttribute ("preset"), "-1") << "host automation left the preset marked as untouched";
}

TEST_F (HostStateTest, DamagedPluginBlockInsideTheWrapperStateIsIgnoredOrReadInPart)
{
    setUpSession();
    const auto project = saveState (plugin);
    const auto good = componentStateOf (project);
    ASSERT_TRUE (endsWithTrailerMark (good.trailer));

    enum class Expect { nothingChanged, valuesButNotDrawing };

    // Writes the block anew, so header and length fit the edited text and only the XML's content
    // is wrong. The next helper changes raw bytes instead and leaves the rest of the block, length
    // field included, as it was.
    const auto edited = [&good] (const std::function<void (juce::XmlElement&)>& edit)
    {
        auto xml = pluginXml (good.pluginBlock);
        edit (*xml);
        return pluginBlockOf (*xml);
    };
    const auto bytes = [&good] (const std::function<void (juce::MemoryBlock&)>& edit)
    {
        juce::MemoryBlock b (good.pluginBlock);
        edit (b);
        return b;
    };

    struct Case { const char* noticed; juce::MemoryBlock component; Expect expect; };
    std::vector<Case> cases;

    auto withTrailer = [&good] (const juce::MemoryBlock& pluginBlock)
    {
        ComponentState s { pluginBlock, good.trailer };
        return s.joined();
    };

    // Flips a single bit in the second byte, 0x43 to 0x63; the text behind it stays intact.
    cases.push_back ({ "a wrong magic number", withTrailer (bytes ([] (juce::MemoryBlock& b) { static_cast<char*> (b.getData())[1] ^= 0x20; })),
                       Expect::nothingChanged });
    cases.push_back ({ "a length field of 0", withTrailer (bytes ([] (juce::MemoryBlock& b) { std::memset (static_cast<char*> (b.getData()) + 4, 0, 4); })),
                       Expect::nothingChanged });
    // The length field still gives the full length, so the reader finds the trailer's bytes where
    // the second half of the text should be. In the next case the data simply ends there.
    cases.push_back ({ "the plug-in's text cut short", withTrailer (juce::MemoryBlock (good.pluginBlock.getData(), good.pluginBlock.getSize() / 2)),
                       Expect::nothingChanged });
    cases.push_back ({ "the trailer dropped by a cut through the plug-in's text",
                       juce::MemoryBlock (good.pluginBlock.getData(), good.pluginBlock.getSize() / 2), Expect::nothingChanged });
    cases.push_back ({ "another plug-in's root tag", withTrailer (edited ([] (juce::XmlElement& x) { x.setTagName ("SOMETHINGELSE"); })),
                       Expect::nothingChanged });

    const auto blockOfText = [] (const std::string& text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        // Trims the block to the bytes written. The stream may have grown it with room to spare,
        // and the return value is taken before the stream is destroyed.
        out.flush();
        return block;
    };
    {
        std::string deep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <GYRELLE>";
        // Every tag is closed again, so depth is the only thing unusual here. A reader that
        // recurses would need a stack frame for each level.
        for (int i = 0; i < 100000; ++i) deep += "<a>";
        for (int i = 0; i < 100000; ++i) deep += "</a>";
        deep += "</GYRELLE>";
        cases.push_back ({ "a text nested 100000 levels deep", withTrailer (blockOfText (deep)), Expect::nothingChanged });
    }
    {
        // Built as text: adding them one by one to an element would itself take minutes.
        std::string text (static_cast<const char*> (good.pluginBlock.getData()) + 8, good.pluginBlock.getSize() - 9);
        std::string attributes;
        // The numbers keep the names distinct, x0 to x119999, so the text is not refused for a
        // duplicate attribute.
        for (int i = 0; i < 120000; ++i)
            attributes += " x" + std::to_string (i) + "=\"\"";
        // "<GYRELLE" is 8 characters long, so the new attributes land right behind the tag name
        // and before the existing ones; each brings its own leading space.
        text.insert (text.find ("<GYRELLE") + 8, attributes);
        cases.push_back ({ "a root with 120000 attributes", withTrailer (blockOfText (text)), Expect::nothingChanged });
    }
    cases.push_back ({ "a drawing declaring -1 bytes", withTrailer (edited ([] (juce::XmlElement& x) { x.setAttribute ("draw", "-1."); })),
                       Expect::valuesButNotDrawing });
    // The count fits a signed 32-bit integer but no data follows it, so a reader that allocates by
    // the count alone would ask for 2 GB.
    cases.push_back ({ "a drawing declaring 2000000000 bytes", withTrailer (edited ([] (juce::XmlElement& x) { x.setAttribute ("draw", "2000000000."); })),
                       Expect::valuesButNotDrawing });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.noticed);

        // A second instance with its own settings, which the damaged project must not disturb.
        HostedPlugin other;
        ASSERT_TRUE (other.loaded()) << other.loadError;
        // Both settings differ from the session's 123.4 and 75, so a value taken over from the
        // damaged project shows up in the comparison.
        other.set ("Angle", "10");
        other.set ("Width", "150");
        const auto valuesBefore = hostValues (other);
        // The block is kept as well as the values, since the drawing and preset index do not
        // appear among the host's parameters.
        const auto blockBefore = componentStateOf (saveState (other)).pluginBlock;

        // A fault here has kept the host waiting for a minute; a sound reader takes milliseconds.
        const auto start = std::chrono::steady_clock::now();
        restoreState (other, withComponentState (project, c.component));
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5)) << "the host waited on the restore";

        const auto blockAfter = componentStateOf (saveState (other)).pluginBlock;
        if (c.expect == Expect::nothingChanged)
        {
            EXPECT_EQ (hostValues (other), valuesBefore);
            EXPECT_EQ (blockAfter, blockBefore);
        }
        else
        {
            // The first instance still holds the session the damaged block was made from, so it
            // serves as the reference.
            EXPECT_EQ (hostValues (other), hostValues (plugin)) << "the usable values were not restored";
            EXPECT_EQ (pluginXml (blockAfter)->getStringAttribute ("draw"), pluginXml (blockBefore)->getStringAttribute ("draw"))
                << "the drawing changed";
        }

        EXPECT_TRUE (playsFinite (other)) << "no longer a working effect";
    }
}

TEST_F (HostStateTest, TextThatIsNoNumberTypedInTheHostNeverReachesTheValuesOrTheProject)
{
    // A host's own parameter field hands the plug-in what its user types; "nan" is read as a
    // number by the framework, and the host applies whatever value comes back.
    for (const char* typed : { "nan", "-NaN", " nan dB" })
    {
        for (auto* name : parameterNames)
        {
            auto* p = plugin.parameter (name);
            ASSERT_NE (p, nullptr) << name;
            // A NaN fails both comparisons below, so the range check catches it as well as values
            // outside 0..1.
            const float value = p->getValueForText (typed);
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << name << " typed as " << typed << " gave " << value;
            // The value is applied even if the check above failed, as a host would do, so the
            // saved project below is tested with whatever came back.
            p->setValueNotifyingHost (value);
            EXPECT_TRUE (std::isfinite (p->getValue())) << name << " typed as " << typed;
            EXPECT_FALSE (p->getText (p->getValue(), 100).containsIgnoreCase ("nan")) << name << " typed as " << typed;
        }
    }

    auto xml = pluginXml (componentStateOf (saveState (plugin)).pluginBlock);
    ASSERT_NE (xml, nullptr);
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto text = param->getStringAttribute ("value");
        // The number and its text are both checked, so a "nan" left in the text fails whatever the
        // conversion makes of it.
        EXPECT_TRUE (std::isfinite (text.getDoubleValue()) && ! text.containsIgnoreCase ("nan"))
            << param->getStringAttribute ("id") << " saved as " << text;
    }

    EXPECT_TRUE (playsFinite (plugin));
}
