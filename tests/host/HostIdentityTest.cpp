// What a DAW's plug-in scanner and its parameter list show for the loaded module.
#include "HostedPlugin.h"

// The SDK headers would raise these warnings under the project's own flags, so they are silenced
// for the two includes and restored right after.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wextra-semi", "-Wpedantic", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
// One expected parameter as the host reads it. The unit stands apart from the value: Rear Tone
// shows "6.0" with the label "dB".
struct ParameterRow
{
    const char* name;
    const char* defaultText;
    const char* label;
};

// The rows stand in the module's parameter order, because the test pairs row i with parameter i.
// Moving a row, or a parameter in the plug-in, breaks the match.
const ParameterRow parameterRows[] = {
    { "Angle", "0.0", "\xc2\xb0" },   { "Shape", "OFF", "" },          { "Sync", "On", "" },
    { "Division", "1 BAR", "" },      { "Rate", "0.50", "Hz" },        { "Range", "360", "\xc2\xb0" },
    { "Reverse", "Off", "" },         { "Phase", "0", "%" },           { "Smooth", "8", "ms" },
    { "Draw Step", "Off", "" },       { "Width", "180", "\xc2\xb0" },  { "Depth", "50", "%" },
    { "Rear Tone", "6.0", "dB" },     { "Mix", "100", "%" },           { "Output", "0.0", "dB" },
    { "Mono Safe", "On", "" },
};

// VST3 strings are UTF-16. The cast only changes the name of the 16-bit unit, and reading stops at
// the terminating zero, so the text must have one.
juce::String fromString128 (const Steinberg::Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

class IdentityTest : public HostedPluginTest {};
} // namespace

TEST_F (IdentityTest, ScannerSeesNameVendorVersionAndCategory)
{
    const auto& d = plugin.description;
    EXPECT_EQ (d.name, "Gyrelle");
    EXPECT_EQ (d.manufacturerName, "Quillmark");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.category, "Fx|Spatial");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
#if JUCE_MAJOR_VERSION < 8
    // JUCE 7's scanner loads the module and asks it; JUCE 8's reads only the bundle's
    // moduleinfo.json, which has no field for channels, and leaves them 0 until the plug-in loads.
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
#endif

    auto& p = *plugin.instance;
    // Asked of the loaded instance, the channel counts are known under either JUCE version, so
    // these checks need no version switch.
    const auto loaded = p.getPluginDescription();
    EXPECT_EQ (loaded.numInputChannels, 2) << "stereo in by default";
    EXPECT_EQ (loaded.numOutputChannels, 2);
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getName(), "Gyrelle");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());

    // VST3 reports the tail in samples, so seconds need a sample rate first: at 48 kHz, 0.01 s is
    // 480 samples.
    plugin.prepare (48000.0, 512);
    EXPECT_NEAR (p.getTailLengthSeconds(), 0.01, 1.0e-9);
}

TEST_F (IdentityTest, ProgramListNamesItsOnlyProgram)
{
    // The wrapper publishes a program list for the one program; a host shows its name, and the
    // format's validator rejects a nameless one.
    struct Visitor : juce::ExtensionsVisitor
    {
        // Only a VST3 instance calls this override. For another format the pointer stays null and
        // the assertion after getExtensions stops the test.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        void* component = nullptr;
    } visitor;
    plugin.instance->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    // The void pointer has lost its type, so it is cast back to IComponent first. The unit
    // interface is then asked for with queryInterface, since a direct cast could point at the
    // wrong base.
    auto* component = static_cast<Steinberg::Vst::IComponent*> (visitor.component);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name {};
    // Names are looked up by the list's id, not its position, so the id comes from the info just
    // read.
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ (fromString128 (name), "Default");

    // Gives back the reference that queryInterface added. The component pointer was only borrowed
    // and is not released.
    units->release();
}

TEST_F (IdentityTest, SixteenParametersThenTheWrappersBypass)
{
    const auto& params = plugin.instance->getParameters();
    // Sixteen of the plug-in's own and one bypass. A wrong count ends the test here, before the
    // loop indexes the list.
    ASSERT_EQ (params.size(), 17);

    for (int i = 0; i < 16; ++i)
    {
        const auto& row = parameterRows[i];
        auto* p = params[i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (p->getName (100), row.name);
        // This converts the declared default to text; the next check reads the current value, so a
        // fresh instance must also start at that default.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), row.defaultText);
        EXPECT_EQ (p->getCurrentValueAsText(), row.defaultText);
        EXPECT_EQ (p->getLabel(), juce::String::fromUTF8 (row.label));
        EXPECT_TRUE (p->isAutomatable());
    }

    auto* bypass = plugin.instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, params.getLast()) << "the host's bypass is the wrapper's, listed after the plug-in's own";
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

TEST_F (IdentityTest, ParameterTextsRoundTripThroughTheModule)
{
    struct Case { const char* name; const char* typed; const char* shown; };
    // Typed text may come back changed: 12.34 is cut to one decimal, 6.3 lands on the half step
    // 6.5, and 999 is held to 180.
    const Case cases[] = {
        { "Angle", "12.34", "12.3" },  { "Rate", "1.234", "1.23" },   { "Rear Tone", "6.3", "6.5" },
        { "Shape", "DRAW", "DRAW" },   { "Division", "1/8D", "1/8D" }, { "Mono Safe", "Off", "Off" },
        { "Output", "-24", "-24.0" },  { "Width", "999", "180" },
    };

    for (const auto& c : cases)
    {
        auto* p = plugin.parameter (c.name);
        ASSERT_NE (p, nullptr) << c.name;
        // Text becomes a normalised value and then text again without setting the parameter, so no
        // case affects the next.
        EXPECT_EQ (p->getText (p->getValueForText (c.typed), 100), c.shown) << c.name << " typed as " << c.typed;
    }
}

TEST_F (IdentityTest, HostMayOfferMonoOrStereoInButOnlyStereoOut)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; const char* what; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(),       true,  "stereo in, stereo out" },
        { Set::mono(), Set::stereo(),         true,  "mono in, stereo out" },
        { Set::stereo(), Set::mono(),         false, "stereo in, mono out" },
        { Set::mono(), Set::mono(),           false, "mono in, mono out" },
        { Set::quadraphonic(), Set::stereo(), false, "four in" },
        { Set::stereo(), Set::create5point1(), false, "surround out" },
    };

    for (const auto& c : cases)
    {
        // All cases run on the same instance, so a layout accepted earlier is still in place when
        // the next one is offered.
        EXPECT_EQ (plugin.setLayout (c.in, c.out), c.accepted) << c.what;

        if (c.accepted)
        {
            // An accepted layout must also show in the buses: true picks the input side, false the
            // output. Refused layouts are checked only for the refusal.
            EXPECT_EQ (plugin.instance->getChannelCountOfBus (true, 0), c.in.size()) << c.what;
            EXPECT_EQ (plugin.instance->getChannelCountOfBus (false, 0), 2) << c.what;
        }
    }
}
