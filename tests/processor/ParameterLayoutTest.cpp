// The sixteen parameters as a host sees them: order, IDs, names, ranges, defaults and texts.
#include "GyrelleProcessor.h"
#include "MotionTables.h"
#include "ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Decides which type a row is checked against, and where the bounds of its own units come from:
// the row itself, the length of the choice list, or 0 and 1.
enum class Kind { floating, choice, boolean };

// What is expected of one parameter. The tests pair row i with the host's parameter i, so a row's
// place in the table is checked as well as its contents.
struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    // Choice and boolean rows fill these with zeros, which no test reads.
    float start, end, interval, skew;  // floats only
    float defaultValue;                // in the parameter's own units (a choice's index)
    const char* label;
    // The default as a host sees it, from 0 to 1. Division is entry 3 of 17, so 3 / 16 = 0.1875;
    // output is (0 + 24) / 36 = 2/3; smooth is skewed, so (8 / 500) ^ 0.5 = 0.12649.
    float normalisedDefault;
    const char* defaultText;           // what a host shows next to the knob at its default
};

// The UTF-8 bytes of U+00B0. They have to go through String::fromUTF8 before a comparison, or they
// would count as two characters.
const char* const degreeSign = "\xc2\xb0";

// A parameter that is added, removed or moved in the layout needs the same change here, and the
// count of 16 in the first test has to follow.
const ParameterRow parameterRows[] = {
    { "angle",    "Angle",     Kind::floating, 0.0f,   360.0f, 0.1f,  1.0f,  0.0f,   degreeSign, 0.0f,         "0.0" },
    { "shape",    "Shape",     Kind::choice,   0, 0, 0, 0,                   0.0f,   "",         0.0f,         "OFF" },
    { "sync",     "Sync",      Kind::boolean,  0, 0, 0, 0,                   1.0f,   "",         1.0f,         "On" },
    { "division", "Division",  Kind::choice,   0, 0, 0, 0,                   3.0f,   "",         0.1875f,      "1 BAR" },
    { "rate",     "Rate",      Kind::floating, 0.02f,  20.0f,  0.01f, 0.35f, 0.5f,   "Hz",       0.27120f,     "0.50" },
    { "range",    "Range",     Kind::floating, 0.0f,   360.0f, 1.0f,  1.0f,  360.0f, degreeSign, 1.0f,         "360" },
    { "ccw",      "Reverse",   Kind::boolean,  0, 0, 0, 0,                   0.0f,   "",         0.0f,         "Off" },
    { "phase",    "Phase",     Kind::floating, 0.0f,   100.0f, 1.0f,  1.0f,  0.0f,   "%",        0.0f,         "0" },
    { "smooth",   "Smooth",    Kind::floating, 0.0f,   500.0f, 1.0f,  0.5f,  8.0f,   "ms",       0.12649f,     "8" },
    { "drawStep", "Draw Step", Kind::boolean,  0, 0, 0, 0,                   0.0f,   "",         0.0f,         "Off" },
    { "width",    "Width",     Kind::floating, 0.0f,   180.0f, 1.0f,  1.0f,  180.0f, degreeSign, 1.0f,         "180" },
    { "depth",    "Depth",     Kind::floating, 0.0f,   100.0f, 1.0f,  1.0f,  50.0f,  "%",        0.5f,         "50" },
    { "rearTone", "Rear Tone", Kind::floating, 0.0f,   18.0f,  0.5f,  1.0f,  6.0f,   "dB",       1.0f / 3.0f,  "6.0" },
    { "mix",      "Mix",       Kind::floating, 0.0f,   100.0f, 1.0f,  1.0f,  100.0f, "%",        1.0f,         "100" },
    { "output",   "Output",    Kind::floating, -24.0f, 12.0f,  0.1f,  1.0f,  0.0f,   "dB",       2.0f / 3.0f,  "0.0" },
    { "monoSafe", "Mono Safe", Kind::boolean,  0, 0, 0, 0,                   1.0f,   "",         1.0f,         "On" },
};

// GoogleTest builds a new fixture for each test, so each starts with a new processor at its
// defaults and no test sees values another one set.
class ParameterLayoutTest : public ::testing::Test
{
protected:
    // The id must be one of the layout's. The check is an EXPECT because GoogleTest's ASSERT
    // macros only work in functions that return void.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Moves a parameter to a value in its own units, as a host's automation or the editor would.
    float setAndRead (const juce::String& id, float value)
    {
        // convertTo0to1 clamps the value to the range and snaps it to the grid before it
        // normalises it. The result is read back in the parameter's own units, so it can be
        // compared directly with what was written.
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        return processor.apvts.getRawParameterValue (id)->load();
    }

    GyrelleProcessor processor;
};
} // namespace

// Checks what a host can ask of a parameter that nobody has moved yet. The raw values are compared
// with the defaults too, so no test step may change a parameter before this loop.
TEST_F (ParameterLayoutTest, HostListsSixteenParametersInLayoutOrderWithNamesLabelsAndDefaults)
{
    const auto& params = processor.getParameters();
    // Fatal, because the loop below uses the host's count to index the table's sixteen rows.
    ASSERT_EQ (params.size(), 16);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = parameterRows[i];
        // Adds the parameter's id to each failure message from this pass of the loop.
        SCOPED_TRACE (row.id);

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getLabel(), juce::String::fromUTF8 (row.label));
        // JUCE's Audio Unit wrapper sorts parameters by this hint, so another number on one of
        // them could change the order there.
        EXPECT_EQ (ranged->getVersionHint(), 1);
        // The tolerance is for defaults that go through a skew's power function, and for the
        // table's rounded figures such as 0.27120.
        EXPECT_NEAR (ranged->getDefaultValue(), row.normalisedDefault, 1.0e-4f);
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue, 1.0e-4f);
        EXPECT_EQ (ranged->getText (ranged->getDefaultValue(), 100), row.defaultText);
        // Exact, unlike the two checks above: the raw value has to be the default itself, without
        // a rounding error from the trip through 0 to 1.
        EXPECT_EQ (processor.apvts.getRawParameterValue (row.id)->load(), row.defaultValue);

        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

        switch (row.kind)
        {
            case Kind::floating:
            {
                // The range is only reachable through the concrete type. Its numbers are stored as
                // they were given, not calculated, so they are compared exactly.
                auto* f = dynamic_cast<juce::AudioParameterFloat*> (ranged);
                ASSERT_NE (f, nullptr);
                EXPECT_EQ (f->range.start, row.start);
                EXPECT_EQ (f->range.end, row.end);
                EXPECT_EQ (f->range.interval, row.interval);
                EXPECT_EQ (f->range.skew, row.skew);
                // A symmetric skew would bend the travel around the middle of the range instead of
                // from its start.
                EXPECT_FALSE (f->range.symmetricSkew);
                break;
            }
            case Kind::choice:
                EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (ranged), nullptr);
                break;
            case Kind::boolean:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
                break;
        }
    }

    EXPECT_EQ (processor.getBypassParameter(), nullptr) << "the wrapper adds the bypass, not the layout";
}

// The literal lists pin the names and their order as the host sees them, and the loop ties the
// same order to the engine's table. A change in only one of the two places fails here.
TEST_F (ParameterLayoutTest, ChoiceListsAreTheEngineTablesNames)
{
    auto* shape = dynamic_cast<juce::AudioParameterChoice*> (&parameter (ParamIds::shape));
    auto* division = dynamic_cast<juce::AudioParameterChoice*> (&parameter (ParamIds::division));
    ASSERT_NE (shape, nullptr);
    ASSERT_NE (division, nullptr);

    // A choice's value is its index in this list, so moving an entry would give a stored or
    // automated value another meaning.
    const juce::StringArray shapes { "OFF", "SPIN", "SWING", "PING-PONG", "TRIANGLE", "RANDOM", "DRAW" };
    EXPECT_EQ (shape->choices, shapes);

    const juce::StringArray divisions { "8 BARS", "4 BARS", "2 BARS", "1 BAR", "1/2", "1/2D", "1/3", "1/4", "1/4D",
                                        "1/6", "1/8", "1/8D", "1/12", "1/16", "1/16D", "1/24", "1/32" };
    EXPECT_EQ (division->choices, divisions);

    // Fatal, so that the loop cannot index past the end of the engine's table.
    ASSERT_EQ (division->choices.size(), (int) getDivisions().size());
    for (int i = 0; i < division->choices.size(); ++i)
        EXPECT_EQ (division->choices[i], getDivisions()[(size_t) i].name);

    // From index to position to text: 3 becomes 3 / 16 = 0.1875 and reads "1 BAR"; 6, the last of
    // seven shapes, becomes 1.0 and reads "DRAW".
    EXPECT_EQ (parameter (ParamIds::division).getText (division->convertTo0to1 (3.0f), 100), "1 BAR");
    EXPECT_EQ (parameter (ParamIds::shape).getText (shape->convertTo0to1 (6.0f), 100), "DRAW");
}

// Guards against the sign's two UTF-8 bytes being taken for one character each, which would put a
// stray letter before it.
TEST_F (ParameterLayoutTest, DegreeLabelIsOneCharacter)
{
    for (const auto* id : { &ParamIds::angle, &ParamIds::range, &ParamIds::width })
    {
        const auto label = parameter (*id).getLabel();
        EXPECT_EQ (label.length(), 1) << *id;
        EXPECT_EQ (label[0], (juce::juce_wchar) 0x00b0) << *id;
    }
}

TEST_F (ParameterLayoutTest, SkewedKnobsGiveTheirLowEndMoreTravel)
{
    // Halfway is 0.02 + 19.98 * 0.5 ^ (1 / 0.35) = 2.777, which snaps to 2.78 on the 0.01 grid;
    // without the skew it would be about 10.
    EXPECT_NEAR (parameter (ParamIds::rate).convertFrom0to1 (0.5f), 2.78f, 1.0e-4f);
    // A skew of 0.5 squares the position: 500 * 0.5 ^ 2 = 125, where a straight knob would give
    // 250.
    EXPECT_NEAR (parameter (ParamIds::smooth).convertFrom0to1 (0.5f), 125.0f, 1.0e-4f);
}

// Steps are counted from the range's start, not from zero, and values outside the range end at its
// nearest bound.
TEST_F (ParameterLayoutTest, ValuesBetweenGridStepsSnapToTheNearestStep)
{
    struct Case { const juce::String* id; float written, held; const char* what; };
    // Two of them traced: 6.3 dB is 12.6 steps of 0.5, rounded to 13, so 6.5; -23.96 dB is 0.4
    // steps of 0.1 above -24, rounded to 0, so -24.
    const Case cases[] = {
        { &ParamIds::angle,    12.34f,  12.3f,  "angle moves in tenths of a degree" },
        { &ParamIds::rate,     1.234f,  1.23f,  "rate moves in hundredths from 0.02" },
        { &ParamIds::rearTone, 6.3f,    6.5f,   "rear tone moves in half decibels" },
        { &ParamIds::output,   -23.96f, -24.0f, "output grid counts from -24 dB" },
        { &ParamIds::depth,    49.6f,   50.0f,  "depth moves in whole percent" },
        { &ParamIds::width,    400.0f,  180.0f, "width is clamped to its end" },
        { &ParamIds::rate,     0.0f,    0.02f,  "rate is clamped to its start" },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (setAndRead (*c.id, c.written), c.held, 1.0e-4f) << c.what;
}

TEST_F (ParameterLayoutTest, AnyCopyOfAnIdFindsTheSameParameter)
{
    // This file's copy of the IDs, a string built at run time, and the host's index all meet.
    const auto& params = processor.getParameters();
    // Compares addresses, so it has to be the very same object, at the same index as its row in
    // the table.
    for (int i = 0; i < params.size(); ++i)
    {
        const auto copied = juce::String (parameterRows[i].id);
        EXPECT_EQ (processor.apvts.getParameter (copied), params[i]) << copied;
    }

    EXPECT_EQ (processor.apvts.getParameter (ParamIds::monoSafe), params.getLast());
    // An unknown id gives a null pointer, so a caller with an id from elsewhere has to check.
    EXPECT_EQ (processor.apvts.getParameter ("nope"), nullptr);
}

TEST_F (ParameterLayoutTest, NumbersNoHostShouldSendLeaveEveryParameterAndTheProjectInRange)
{
    // The wrapper hands what a host's automation sends straight to setValueNotifyingHost, and the
    // framework's clamps let NaN through. NaN counts as 0 in the parameter's own units, as a text
    // without a number does; everything else is bounded by the range.
    enum class Gives { zero, rangeEnd, rangeStart };
    // The value as sent, on the host's 0 to 1 scale, and where it should land in the parameter's
    // own units.
    struct Sent { float normalised; const char* what; Gives gives; };
    // The last one is not zero but lies below the smallest normal float; it is still expected to
    // read as the start of the range.
    const Sent sent[] = {
        { std::numeric_limits<float>::quiet_NaN(), "NaN", Gives::zero },
        { std::numeric_limits<float>::infinity(), "+inf", Gives::rangeEnd },
        { -std::numeric_limits<float>::infinity(), "-inf", Gives::rangeStart },
        { 1.0e30f, "1e30", Gives::rangeEnd },
        { -5.0f, "-5", Gives::rangeStart },
        { 1.0e-40f, "a denormal 1e-40", Gives::rangeStart },
    };

    const auto& params = processor.getParameters();
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = parameterRows[i];
        auto& p = parameter (row.id);

        // The bounds in own units. A switch keeps 0 and 1, and a choice ends at its last index, so
        // 16 for the 17 divisions.
        float start = 0.0f, end = 1.0f;
        if (row.kind == Kind::floating)
            start = row.start, end = row.end;
        else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&p))
            end = (float) (choice->choices.size() - 1);

        for (const auto& s : sent)
        {
            const auto what = std::string (row.id) + " sent " + s.what;
            // Back to the default first, so that a value left by the previous round cannot pass
            // for the result of this one. If NaN were simply ignored, width would still read 180
            // instead of 0.
            p.setValueNotifyingHost (p.getDefaultValue());
            p.setValueNotifyingHost (s.normalised);

            const float value = p.getValue();
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << what << " reports " << value;
            // In range is not enough for a switch: it has to report exactly off or on.
            if (row.kind == Kind::boolean)
                EXPECT_TRUE (value == 0.0f || value == 1.0f) << what << ": a switch reports " << value;

            const float raw = processor.apvts.getRawParameterValue (row.id)->load();
            // Zero is not the same as the start: NaN puts output at 0 dB, inside its range of -24
            // to 12. Where the range leaves out zero, the nearest bound counts, so rate goes to
            // 0.02.
            const float expected = s.gives == Gives::rangeEnd ? end
                                 : s.gives == Gives::rangeStart ? start
                                 : juce::jlimit (start, end, 0.0f);
            EXPECT_NEAR (raw, expected, 1.0e-4f) << what;
            // The parameter's own value and the state tree's raw value are two separate readings,
            // and they have to agree exactly.
            EXPECT_EQ (p.convertFrom0to1 (value), raw) << what << ": the value and the raw value disagree";

            // Saved while the odd value is still in effect, so this shows what a project stored at
            // that moment would hold.
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
            ASSERT_NE (xml, nullptr) << what;
            for (auto* saved : xml->getChildWithTagNameIterator ("PARAM"))
            {
                const auto text = saved->getStringAttribute ("value");
                // Looks at all saved parameters, not only the one that was sent the value, and at
                // the text as well as the number parsed from it.
                EXPECT_TRUE (std::isfinite (text.getDoubleValue()) && ! text.containsIgnoreCase ("nan") && ! text.containsIgnoreCase ("inf"))
                    << what << ": the project holds " << saved->getStringAttribute ("id") << "=" << text;
                if (saved->getStringAttribute ("id") == row.id)
                    EXPECT_NEAR ((float) text.getDoubleValue(), raw, 1.0e-4f) << what << ": the project holds another value";
            }
        }

        // A finite value afterwards moves the parameter as it always did.
        p.setValueNotifyingHost (p.getDefaultValue());
        EXPECT_EQ (processor.apvts.getRawParameterValue (row.id)->load(), row.defaultValue) << row.id;
    }
}
