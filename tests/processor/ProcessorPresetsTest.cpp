// Factory presets, curves, INIT and the bookkeeping of where the settings came from, as a host
// that records gestures and display updates sees them.
#include "GyrelleProcessor.h"
#include "ParamIds.h"

#include "CurveTemplates.h"
#include "FactoryPresets.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <thread>
#include <vector>

namespace
{
// What a host hears from the processor, in order.
struct HostEvent
{
    enum Kind { begin, change, end, display } kind;
    int index;                 // parameter index; -1 for a display update
    juce::AudioProcessorListener::ChangeDetails details {};
};

// Appends to one list without a lock, so notifications must not arrive from two threads at once.
// The test that automates from a second thread joins it before going on.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    std::vector<HostEvent> events;
    std::function<void (int)> onGestureBegin;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ({ HostEvent::change, index });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        events.push_back ({ HostEvent::display, -1, details });
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ HostEvent::begin, index });

        // Runs after the event is stored and while the gesture is open, which lets a test act in
        // the middle of the processor's writes.
        if (onGestureBegin)
            onGestureBegin (index);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ HostEvent::end, index });
    }

    int count (HostEvent::Kind kind) const
    {
        int n = 0;
        for (auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    // The parameter indexes of the gestures, provided every begin is closed by its own end
    // before anything else begins; an empty list with `ok` false otherwise.
    std::vector<int> gesturePairs (bool& ok) const
    {
        // Change events are skipped, so a write between begin and end does not matter here. The
        // list holds the index of each end in order of arrival. Begin 3, begin 4 turns ok false,
        // as does an end with another index or a gesture still open at the close, so callers check
        // both results.
        std::vector<int> pairs;
        int open = -1;
        ok = true;

        for (auto& e : events)
        {
            if (e.kind == HostEvent::begin)
            {
                ok = ok && open < 0;
                open = e.index;
            }
            else if (e.kind == HostEvent::end)
            {
                ok = ok && open == e.index;
                pairs.push_back (e.index);
                open = -1;
            }
        }

        ok = ok && open < 0;
        return pairs;
    }

    // Display updates carrying only "state outside the parameters changed".
    int drawTableNotifications() const
    {
        int n = 0;
        // A display update that also reports latency, parameter info or program changes is not
        // counted, so comparing this with count (display) shows whether other updates came along.
        for (auto& e : events)
            if (e.kind == HostEvent::display)
                n += (e.details.nonParameterStateChanged && ! e.details.latencyChanged
                      && ! e.details.parameterInfoChanged && ! e.details.programChanged) ? 1 : 0;
        return n;
    }
};

// Layout indexes, as the host numbers the parameters.
enum : int
{
    // The order has to match the order in which the processor adds its parameters: these numbers
    // are compared with the indexes that the host listener gets, and they index the table of IDs
    // below. numParams comes last and so equals 16.
    iAngle, iShape, iSync, iDivision, iRate, iRange, iCcw, iPhase, iSmooth, iDrawStep,
    iWidth, iDepth, iRearTone, iMix, iOutput, iMonoSafe, numParams
};

// Fourteen of the sixteen: output and mono safe are missing because a preset leaves them to the
// user. Angle comes after draw step here, although it is first in the layout.
const std::vector<int> presetWriteOrder { iShape, iSync, iDivision, iRate, iRange, iCcw, iPhase, iSmooth,
                                          iDrawStep, iAngle, iWidth, iDepth, iRearTone, iMix };

// Holds addresses and not copies, so it does not matter whether the ID strings have been
// constructed yet when this table is initialised.
const juce::String* const idsInLayoutOrder[numParams] = {
    &ParamIds::angle, &ParamIds::shape, &ParamIds::sync, &ParamIds::division, &ParamIds::rate,
    &ParamIds::range, &ParamIds::ccw, &ParamIds::phase, &ParamIds::smooth, &ParamIds::drawStep,
    &ParamIds::width, &ParamIds::depth, &ParamIds::rearTone, &ParamIds::mix, &ParamIds::output,
    &ParamIds::monoSafe,
};

using Table = std::array<float, drawTableSize>;

// The points are atomics, which cannot be copied or compared as a whole, so they are loaded one by
// one into a plain array that == can compare. A write during the loop could give a mix of two
// drawings; the tests call this when nothing is writing.
Table readTable (const GyrelleProcessor& p)
{
    Table t {};
    for (int i = 0; i < drawTableSize; ++i)
        t[(size_t) i] = p.drawTable[(size_t) i].load();
    return t;
}

// A drawing that no template produces, so "left alone" can be told from "redrawn".
void drawMarker (GyrelleProcessor& p)
{
    // Falls by 0.005 per point: 0.37, 0.365, 0.36 and so on. The check for presets that keep the
    // drawing repeats this formula, so the two have to change together.
    for (int i = 0; i < drawTableSize; ++i)
        p.drawTable[(size_t) i].store (0.37f - 0.005f * (float) i);
}

// The expected drawing comes from fillCurve itself, so comparing with it shows that the right
// curve arrived whole, not that the curve has the right shape; the square wave's points are
// checked by number further down.
Table curve (int code)
{
    Table t {};
    fillCurve (code, t.data());
    return t;
}

// What the parameter holds after being asked for `value` in its own units.
float snapped (GyrelleProcessor& p, const juce::String& id, float value)
{
    // Repeats the trip through the 0 to 1 form, with its snapping and rounding, so that values can
    // be compared exactly and not within a tolerance.
    auto* param = p.apvts.getParameter (id);
    return param->convertFrom0to1 (param->convertTo0to1 (value));
}

class ProcessorPresetsTest : public ::testing::Test
{
protected:
    GyrelleProcessor processor;
    HostRecorder host;

    void SetUp() override { processor.addListener (&host); }
    // host is declared after processor and so is destroyed first; without this the processor would
    // be left with a pointer to a dead listener.
    void TearDown() override { processor.removeListener (&host); }

    float value (const juce::String& id) { return processor.getParameterValue (id); }

    // A host writing a parameter as automation: no gesture, straight to the parameter.
    void automate (const juce::String& id, float plainValue)
    {
        // The recorder sees a change with no begin or end around it, so automation does not show
        // up in gesturePairs.
        auto* param = processor.apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }
};

TEST_F (ProcessorPresetsTest, EveryFactoryPresetArrivesAsFourteenSeparateGesturesAndKeepsOutputAndMonoSafe)
{
    const auto& presets = getFactoryPresets();
    ASSERT_EQ (presets.size(), 20u);

    for (int index = 0; index < (int) presets.size(); ++index)
    {
        SCOPED_TRACE ("preset " + std::to_string (index) + " " + presets[(size_t) index].name);
        const auto& row = presets[(size_t) index];

        // Start far from the row, with the user's own level and mono switch.
        processor.resetToDefaults();
        // Has to follow resetToDefaults, which would put the level back to 0 dB and mono safe back
        // on.
        automate (ParamIds::output, -7.5f);
        automate (ParamIds::monoSafe, 0.0f);
        drawMarker (processor);
        host.events.clear();

        processor.applyPreset (index);

        bool wellFormed = false;
        EXPECT_EQ (host.gesturePairs (wellFormed), presetWriteOrder) << "host sees the writes out of order";
        EXPECT_TRUE (wellFormed) << "a gesture opened inside another one";
        EXPECT_EQ (processor.currentPreset.load(), index);

        // Switches and list indexes are whole numbers and are compared directly; the rest go
        // through snapped. A row stores phase, depth and mix as fractions and the parameters hold
        // percent, so 0.25 becomes 25.
        EXPECT_EQ (value (ParamIds::shape), (float) row.shape);
        EXPECT_EQ (value (ParamIds::sync), row.sync ? 1.0f : 0.0f);
        EXPECT_EQ (value (ParamIds::division), (float) row.division);
        EXPECT_EQ (value (ParamIds::rate), snapped (processor, ParamIds::rate, row.rate));
        EXPECT_EQ (value (ParamIds::range), snapped (processor, ParamIds::range, row.range));
        EXPECT_EQ (value (ParamIds::ccw), row.ccw ? 1.0f : 0.0f);
        EXPECT_EQ (value (ParamIds::phase), snapped (processor, ParamIds::phase, row.phase * 100.0f));
        EXPECT_EQ (value (ParamIds::smooth), snapped (processor, ParamIds::smooth, row.smooth));
        EXPECT_EQ (value (ParamIds::drawStep), row.drawStep ? 1.0f : 0.0f);
        EXPECT_EQ (value (ParamIds::angle), snapped (processor, ParamIds::angle, row.angle));
        EXPECT_EQ (value (ParamIds::width), snapped (processor, ParamIds::width, row.width));
        EXPECT_EQ (value (ParamIds::depth), snapped (processor, ParamIds::depth, row.depth * 100.0f));
        EXPECT_EQ (value (ParamIds::rearTone), snapped (processor, ParamIds::rearTone, row.rearTone));
        EXPECT_EQ (value (ParamIds::mix), snapped (processor, ParamIds::mix, row.mix * 100.0f));

        EXPECT_FLOAT_EQ (value (ParamIds::output), -7.5f) << "a preset changed the user's output level";
        EXPECT_EQ (value (ParamIds::monoSafe), 0.0f) << "a preset switched Mono Safe back on";

        if (row.curve != curveKeep)
        {
            EXPECT_EQ (readTable (processor), curve (row.curve)) << "the preset's curve is not drawn";
            EXPECT_EQ (host.drawTableNotifications(), 1);
            // With the line above this means one display update in all, and it is the drawing's.
            // It has to come last, so that a host which reads the state when told finds the preset
            // complete.
            EXPECT_EQ (host.count (HostEvent::display), 1);
            EXPECT_EQ (host.events.back().kind, HostEvent::display) << "host told before the writes finished";
        }
        else
        {
            Table marker {};
            for (int i = 0; i < drawTableSize; ++i)
                marker[(size_t) i] = 0.37f - 0.005f * (float) i;
            EXPECT_EQ (readTable (processor), marker) << "a KEEP preset redrew the curve";
            EXPECT_EQ (host.count (HostEvent::display), 0);
        }
    }
}

TEST_F (ProcessorPresetsTest, PresetsTurnFractionsIntoPercentAndPassingCarRunsFree)
{
    struct Case { int preset; const juce::String* id; float expected; const char* noticed; };
    const Case cases[] = {
        { 7, &ParamIds::phase, 25.0f, "OVER SHOULDER starts a quarter cycle in" },
        { 7, &ParamIds::depth, 90.0f, "OVER SHOULDER has 90 % depth" },
        { 9, &ParamIds::phase, 0.0f, "STROBE has no phase offset" },
        { 9, &ParamIds::depth, 0.0f, "STROBE has no depth" },
        { 9, &ParamIds::mix, 100.0f, "STROBE is fully wet" },
        { 8, &ParamIds::sync, 0.0f, "PASSING CAR ignores the tempo" },
        { 8, &ParamIds::rate, 0.2f, "PASSING CAR passes at 0.2 Hz" },
        { 8, &ParamIds::shape, 6.0f, "PASSING CAR follows its drawing" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.noticed);
        processor.resetToDefaults();
        processor.applyPreset (c.preset);
        EXPECT_FLOAT_EQ (value (*c.id), c.expected);
    }

    processor.applyPreset (8);
    EXPECT_EQ (readTable (processor), curve (curveRampUp));
}

TEST_F (ProcessorPresetsTest, PresetIndexOutsideTheTableDoesNothingAtAll)
{
    // Starts from preset 4 so that an unwanted reset to -2 or a mark of -1 would show.
    processor.applyPreset (4);
    drawMarker (processor);
    const auto tableBefore = readTable (processor);
    std::array<float, numParams> before {};
    for (int i = 0; i < numParams; ++i)
        before[(size_t) i] = value (*idsInLayoutOrder[i]);
    host.events.clear();

    // 20 is the first index past the table of 20. -1 and -2 are also the codes that currentPreset
    // uses for edited and default settings, and must not act as such here.
    for (int bad : { -1, 20, 21, -2, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (bad);
        processor.applyPreset (bad);
        EXPECT_TRUE (host.events.empty()) << "the host saw a write or an update";
        EXPECT_EQ (processor.currentPreset.load(), 4);
        EXPECT_EQ (readTable (processor), tableBefore);
        for (int i = 0; i < numParams; ++i)
            EXPECT_EQ (value (*idsInLayoutOrder[i]), before[(size_t) i]) << idsInLayoutOrder[i]->toStdString();
    }
}

TEST_F (ProcessorPresetsTest, InitResetsAllSixteenInLayoutOrderAndClearsTheDrawing)
{
    processor.applyPreset (16);
    automate (ParamIds::output, 9.0f);
    automate (ParamIds::monoSafe, 0.0f);
    drawMarker (processor);

    // In the second round no parameter value changes, yet the sixteen gestures and the one display
    // update still have to come.
    for (int round = 0; round < 2; ++round)   // the second time from the defaults themselves
    {
        SCOPED_TRACE (round == 0 ? "from an edited preset" : "from the defaults");
        host.events.clear();

        processor.resetToDefaults();

        bool wellFormed = false;
        std::vector<int> layoutOrder;
        for (int i = 0; i < numParams; ++i)
            layoutOrder.push_back (i);
        EXPECT_EQ (host.gesturePairs (wellFormed), layoutOrder);
        EXPECT_TRUE (wellFormed);
        EXPECT_EQ (host.drawTableNotifications(), 1);
        EXPECT_EQ (host.count (HostEvent::display), 1);
        EXPECT_EQ (processor.currentPreset.load(), -2);
        EXPECT_EQ (readTable (processor), Table {}) << "INIT left a drawing behind";

        const auto& parameters = processor.getParameters();
        for (int i = 0; i < numParams; ++i)
        {
            auto* p = parameters[i];
            EXPECT_EQ (p->getValue(), p->getDefaultValue()) << idsInLayoutOrder[i]->toStdString();
        }
        EXPECT_EQ (value (ParamIds::output), 0.0f) << "INIT keeps the old output level";
        EXPECT_EQ (value (ParamIds::monoSafe), 1.0f) << "INIT leaves Mono Safe off";
    }
}

TEST_F (ProcessorPresetsTest, CurrentPresetFollowsEveryKindOfChange)
{
    struct Step { const char* what; std::function<void()> act; int expected; };
    // The steps share one processor and build on each other, so their order matters: a curve alone
    // leaves -2 at first and 3 after preset 3, because applyCurve does not touch the mark.
    // markDrawTableEdited is what turns it to -1, and the CLEAR step makes both calls.
    const std::vector<Step> steps = {
        { "new instance", [] {}, -2 },
        { "a curve alone", [&] { processor.applyCurve (curveSine); }, -2 },
        { "a factory preset", [&] { processor.applyPreset (3); }, 3 },
        { "a curve alone after a preset", [&] { processor.applyCurve (curveSquare); }, 3 },
        { "a preset index past the table", [&] { processor.applyPreset (20); }, 3 },
        { "a finished stroke on the lane", [&] { processor.markDrawTableEdited(); }, -1 },
        { "another preset", [&] { processor.applyPreset (9); }, 9 },
        { "a knob moved in the editor", [&] { processor.setParameterWithGesture (ParamIds::angle, 90.0f); }, -1 },
        { "INIT", [&] { processor.resetToDefaults(); }, -2 },
        { "host automation of the level", [&] { automate (ParamIds::output, -3.0f); }, -1 },
        { "a preset after automation", [&] { processor.applyPreset (0); }, 0 },
        { "host automation of a switch", [&] { automate (ParamIds::ccw, 1.0f); }, -1 },
        { "INIT after automation", [&] { processor.resetToDefaults(); }, -2 },
        { "a preset with a curve", [&] { processor.applyPreset (12); }, 12 },
        { "CLEAR on the lane", [&] { processor.applyCurve (curveFlat); processor.markDrawTableEdited(); }, -1 },
    };

    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (processor.currentPreset.load(), step.expected) << "after " << step.what;
    }
}

TEST_F (ProcessorPresetsTest, ChangesArrivingWhileAPresetIsAppliedDoNotMarkItEdited)
{
    // The host automates the level in the middle of the preset's writes.
    bool automated = false;
    host.onGestureBegin = [&] (int index)
    {
        // Range is the fifth write, so some settings are already in place and others are still to
        // come. The automated flag keeps this to one shot.
        if (index == iRange && ! automated)
        {
            automated = true;
            automate (ParamIds::output, -12.0f);
        }
    };

    processor.applyPreset (5);
    // The callback refers to a local of this test while host lives longer, so it is taken out once
    // the preset is done.
    host.onGestureBegin = nullptr;

    ASSERT_TRUE (automated);
    EXPECT_FLOAT_EQ (value (ParamIds::output), -12.0f);
    EXPECT_EQ (processor.currentPreset.load(), 5);

    // The same while the flag is up for any other reason: a restore, or a reset in progress.
    processor.applyingPreset.store (true);
    automate (ParamIds::angle, 200.0f);
    host.events.clear();
    // The flag holds back the edited mark but not the message: the host still has to hear that the
    // drawing changed.
    processor.markDrawTableEdited();
    EXPECT_EQ (processor.currentPreset.load(), 5);
    EXPECT_EQ (host.drawTableNotifications(), 1) << "the host was not told about the drawing";
    processor.applyingPreset.store (false);

    automate (ParamIds::angle, 201.0f);
    EXPECT_EQ (processor.currentPreset.load(), -1);
}

TEST_F (ProcessorPresetsTest, AutomationFromAnotherThreadMarksTheSettingsEdited)
{
    processor.applyPreset (2);

    std::thread audio ([this] { automate (ParamIds::mix, 40.0f); });
    // After the join the mark is read at once, with no message loop run in between, so it has to
    // be set on the thread that made the change.
    audio.join();

    EXPECT_EQ (processor.currentPreset.load(), -1);
}

TEST_F (ProcessorPresetsTest, CurvesFillTheWholeTableOrNothingAndTellNoOne)
{
    for (int code = curveFlat; code <= curveHeartbeat; ++code)
    {
        SCOPED_TRACE (getCurveName (code));
        drawMarker (processor);
        host.events.clear();
        processor.applyCurve (code);
        EXPECT_EQ (readTable (processor), curve (code));
        EXPECT_TRUE (host.events.empty()) << "applyCurve alone notified the host";
        EXPECT_EQ (processor.currentPreset.load(), -2);
    }

    processor.applyCurve (curveSquare);
    // Checked as plain numbers and not through fillCurve: the first 64 points are -1 and the rest
    // 1, with no zero or slope at the step.
    for (int i = 0; i < drawTableSize; ++i)
        EXPECT_EQ (processor.drawTable[(size_t) i].load(), i < 64 ? -1.0f : 1.0f) << "point " << i;

    drawMarker (processor);
    const auto marker = readTable (processor);
    // The cast gives the list one element type, which the loop needs. A code without a curve must
    // leave the drawing whole; a partly filled table would be as wrong as a cleared one.
    for (int code : { (int) curveKeep, 15, -1, INT_MIN, INT_MAX })
    {
        processor.applyCurve (code);
        EXPECT_EQ (readTable (processor), marker) << "code " << code << " changed the drawing";
    }
    EXPECT_TRUE (host.events.empty());
}

TEST_F (ProcessorPresetsTest, SingleWritesSnapToTheGridAndIgnoreUnknownIds)
{
    struct Case { const juce::String* id; float asked; float expected; const char* noticed; };
    // 6.3 lies 0.2 from 6.5 and 0.3 from 6.0, hence 6.5. Values out of range are pulled to the
    // nearest end and not refused, so 40 becomes division 16, the last of 17.
    const Case cases[] = {
        { &ParamIds::angle, 12.34f, 12.3f, "angle lands on its 0.1 degree grid" },
        { &ParamIds::rate, 1.234f, 1.23f, "rate lands on its 0.01 Hz grid" },
        { &ParamIds::rearTone, 6.3f, 6.5f, "rear tone lands on its half-dB grid" },
        { &ParamIds::mix, 150.0f, 100.0f, "mix beyond 100 % stays at 100 %" },
        { &ParamIds::output, -60.0f, -24.0f, "output below the range stays at -24 dB" },
        { &ParamIds::division, 40.0f, 16.0f, "a division past the list is the last one" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.noticed);
        host.events.clear();
        processor.setParameterWithGesture (*c.id, c.asked);
        EXPECT_NEAR (value (*c.id), c.expected, 1.0e-4f);
        bool wellFormed = false;
        EXPECT_EQ (host.gesturePairs (wellFormed).size(), 1u);
        EXPECT_TRUE (wellFormed);
    }

    host.events.clear();
    // IDs are matched with case, so this spelling does not find the angle parameter.
    processor.setParameterWithGesture ("Angle", 10.0f);
    processor.setParameterWithGesture ("", 10.0f);
    processor.setParameterWithGesture ("nonsense", 10.0f);
    EXPECT_TRUE (host.events.empty()) << "an unknown ID reached the host";
}
} // namespace
