// The window against random orders of what a user, a host and the refresh timer do. Whatever the
// order, once every queued message is delivered and a few refreshes have run, each control shows
// the processor's state. The user's actions take the paths real input takes: a box's choice tells
// of itself later, a click and a typed Return arrive as messages, a drag and a stroke are mouse
// events delivered from the message loop.
#include "EditorWindowTestTools.h"
#include "GyrelleEditor.h"
#include "HangGuard.h"

#include "FactoryPresets.h"
#include "MotionShapes.h"
#include "MotionTables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using windowtest::deliverQueuedMessages;
using windowtest::rawValue;

namespace
{
// The parameters a factory preset writes, and the two it leaves to the user.
const juce::String* const presetParameters[] = {
    &ParamIds::shape, &ParamIds::sync,     &ParamIds::division, &ParamIds::rate,  &ParamIds::range,
    &ParamIds::ccw,   &ParamIds::phase,    &ParamIds::smooth,   &ParamIds::drawStep, &ParamIds::angle,
    &ParamIds::width, &ParamIds::depth,    &ParamIds::rearTone, &ParamIds::mix,
};
// The events table passes the lengths of these two lists as the literals 14 and 2. A name added
// here is never picked until its count grows with it, and a name taken out would let pick() reach
// past the end of the array.
const juce::String* const userParameters[] = { &ParamIds::output, &ParamIds::monoSafe };

// Normalised values outside 0..1 that a host may still hand over.
const std::vector<std::pair<float, const char*>> numbersNoHostShouldSend = {
    { std::numeric_limits<float>::quiet_NaN(), "NaN" }, { std::numeric_limits<float>::infinity(), "+inf" },
    { -std::numeric_limits<float>::infinity(), "-inf" }, { 1.0e30f, "1e30" }, { -5.0f, "-5" }, { 1.0e-40f, "1e-40" },
};

// The block is a copy owned by the caller, so it can be restored into another processor after the
// one that wrote it is gone. The fixture's constructor relies on this: its processor ends with the
// constructor, its saves do not.
juce::MemoryBlock saveProject (GyrelleProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

struct EditorWindowSequences : ::testing::Test
{
    EditorWindowSequences()
    {
        // Projects saved in an earlier session: at factory presets, edited after one, and at the
        // defaults with Mono Safe off.
        GyrelleProcessor earlier;
        // One processor makes all five saves in turn, so each save also carries whatever the steps
        // before it left in the parameters that the latest step did not write.
        for (int preset : { 2, 11, 16 })
        {
            earlier.applyPreset (preset);
            earlierProjects.push_back (saveProject (earlier));
        }
        earlier.applyPreset (5);
        windowtest::setParameter (earlier, ParamIds::mix, 30.0f);
        earlierProjects.push_back (saveProject (earlier));
        earlier.resetToDefaults();
        earlierProjects.push_back (saveProject (earlier));
    }

    // Holds references into the current editor, so a binding is good only until that editor is
    // replaced. The lists are built anew on each call for this reason and must not be kept from
    // one sequence to the next.
    struct KnobBinding
    {
        Knob& knob;
        const juce::String& id;
    };

    struct ToggleBinding
    {
        juce::ToggleButton& button;
        const juce::String& id;
    };

    // Nine entries: dragKnob() and typeValue() draw an index with pick (9), so the number there
    // has to follow the length of this list.
    std::vector<KnobBinding> knobs() const
    {
        auto& e = *editor;
        return { { e.rateKnob, ParamIds::rate },   { e.rangeKnob, ParamIds::range },       { e.phaseKnob, ParamIds::phase },
                 { e.smoothKnob, ParamIds::smooth }, { e.widthKnob, ParamIds::width },     { e.depthKnob, ParamIds::depth },
                 { e.rearToneKnob, ParamIds::rearTone }, { e.mixKnob, ParamIds::mix },      { e.outputKnob, ParamIds::output } };
    }

    // Four entries, matched by the pick (4) in the "a toggle" event.
    std::vector<ToggleBinding> toggles() const
    {
        auto& e = *editor;
        return { { e.syncButton, ParamIds::sync }, { e.reverseButton, ParamIds::ccw },
                 { e.stepButton, ParamIds::drawStep }, { e.monoSafeButton, ParamIds::monoSafe } };
    }

    // Gives 0 to count - 1, both ends included; pick (4) gives 0, 1, 2 or 3. The count must be at
    // least 1, because a distribution whose upper bound lies below its lower one is undefined.
    int pick (int count) { return std::uniform_int_distribution<int> (0, count - 1) (random); }
    float anyNormalised() { return std::uniform_real_distribution<float> (0.0f, 1.0f) (random); }

    // Runs one refresh by hand in place of the stopped timer. The call goes through juce::Timer,
    // where timerCallback() is public, so it compiles whatever access the editor gives its own
    // override.
    void tick() { static_cast<juce::Timer&> (*editor).timerCallback(); }

    // A choice from the box's own menu: the box shows it at once and tells its handler later.
    juce::String choose (juce::ComboBox& box, const char* name)
    {
        // setSelectedId() works on a disabled box too, so without this check the test would make
        // choices that no user could make, such as a division while sync is off.
        if (! box.isEnabled())
            return juce::String (name) + " box disabled";
        // Item ids run from 1, since JUCE keeps 0 for "nothing selected". With 3 items, pick (3)
        // gives 0 to 2 and the id is 1 to 3.
        const int id = 1 + pick (box.getNumItems());
        box.setSelectedId (id, juce::sendNotificationAsync);
        return juce::String (name) + " box " + juce::String (id);
    }

    // The host's value reaches the parameter through the wrapper as it came, from the message
    // thread (the controller) or from the host's own thread (the next block's changes).
    static void hostSends (juce::AudioProcessorParameter& parameter, float value, bool otherThread)
    {
        // The join keeps the order of events exact: the parameter has changed before the next step
        // starts. What the change posts for the message thread still waits for a later delivery,
        // which is the gap these events are meant to open. The message thread is blocked
        // meanwhile, so a listener that waited for it would never return.
        if (otherThread)
            std::thread ([&parameter, value] { parameter.setValueNotifyingHost (value); }).join();
        else
            parameter.setValueNotifyingHost (value);
    }

    // Draws a place on the parameter's normalised 0..1 scale, unlike typeValue(), which draws in
    // the knob's own units.
    juce::String hostSets (const juce::String* const* ids, int count, bool otherThread)
    {
        auto* parameter = processor->apvts.getParameter (*ids[pick (count)]);
        hostSends (*parameter, anyNormalised(), otherThread);
        return "host sets " + parameter->getName (100) + (otherThread ? " from its own thread" : "");
    }

    juce::String hostSendsNonsense (bool otherThread)
    {
        // Draws from all of the processor's parameters, not from the two lists above, so
        // parameters without a knob, box or button of their own get these numbers too.
        auto* parameter = processor->getParameters()[pick (processor->getParameters().size())];
        const auto& [value, name] = numbersNoHostShouldSend[(size_t) pick ((int) numbersNoHostShouldSend.size())];
        hostSends (*parameter, value, otherThread);
        return "host sends " + parameter->getName (100) + " " + name + (otherThread ? " from its own thread" : "");
    }

    // Mouse events reach a component from the message loop, one message each.
    void later (std::function<void()> f) { juce::MessageManager::callAsync (std::move (f)); }

    juce::String dragKnob()
    {
        // The binding dies when this function returns, but the slider it refers to belongs to the
        // editor. The raw pointer in the posted call stays good because each sequence delivers its
        // queue before the next one deletes the editor.
        auto binding = knobs()[(size_t) pick (9)];
        auto* slider = &binding.knob.knobSlider;
        // From -60 to 60 pixels. Zero is possible and makes a press and release whose drag goes
        // nowhere.
        const float dx = (float) (pick (121) - 60);
        later ([slider, dx]
               {
                   // The handlers are called directly, with no hit test, so the point need not
                   // match the layout. A slider that is disabled by the time the message arrives
                   // ignores the press by itself, which is why this function has no check like the
                   // one in typeValue().
                   const juce::Point<float> down (40.0f, 30.0f);
                   slider->mouseDown (windowtest::mouseAt (*slider, down, down, false));
                   slider->mouseDrag (windowtest::mouseAt (*slider, down + juce::Point<float> (dx, 0.0f), down, true));
                   slider->mouseUp (windowtest::mouseAt (*slider, down + juce::Point<float> (dx, 0.0f), down, true));
               });
        return "drag " + binding.knob.captionText;
    }

    // Typing goes into the box's field at once; its Return is a message of its own.
    juce::String typeValue()
    {
        auto binding = knobs()[(size_t) pick (9)];
        auto& slider = binding.knob.knobSlider;
        // A disabled knob's value box does not open, so the log says so instead of claiming that
        // something was typed.
        if (! slider.isEnabled())
            return binding.knob.captionText + " disabled";

        // Spread evenly over the knob's units, not over its travel. For RATE, which runs from 0.02
        // to 20, a draw of 0.5 gives 0.02 + 19.98 * 0.5 = 10.01. Rounding to two decimals can give
        // a number between the knob's steps, as a user's typing can.
        const double value = slider.getMinimum() + (slider.getMaximum() - slider.getMinimum()) * anyNormalised();
        windowtest::typeIntoValueBox (slider, juce::String (value, 2));
        return "type " + juce::String (value, 2) + " into " + binding.knob.captionText;
    }

    juce::String strokeLane()
    {
        std::vector<juce::Point<float>> points;
        // One to four points, drawn once in the loop's first clause so that the count stays fixed.
        // There is always at least one, which stroke() needs for its press; a single point makes a
        // click without a drag.
        for (int i = 0, n = 1 + pick (4); i < n; ++i)
            points.emplace_back ((float) (30 + pick (420)), (float) pick (138));
        auto* lane = &editor->lane;
        // The points are copied into the call, because the local vector is gone when the message
        // is delivered.
        later ([lane, points] { windowtest::stroke (*lane, points); });
        return "stroke on the lane";
    }

    juce::String chooseCurve()
    {
        // Hands over a menu result without opening the menu. Results start at 1, since JUCE
        // reports 0 for a menu closed without a choice.
        const int curve = 1 + pick (14);
        later ([safe = juce::Component::SafePointer<GyrelleEditor> (editor.get()), curve]
               { GyrelleEditor::applyCurveMenuResult (safe, curve); });
        return "CURVE " + juce::String (curve);
    }

    juce::String click (juce::Button& button)
    {
        // A disabled button drops the click when the message arrives, not here. STEP clicked now
        // may therefore act or not, depending on what the shape has become by the delivery.
        button.triggerClick(); // posted, as a real click's message is
        return "click " + button.getButtonText();
    }

    juce::String restore()
    {
        // The list starts with the five earlier projects, so it is never empty, and "host saves"
        // adds to it. A restore can thus go back to a moment within the same sequence, while
        // clicks and choices made before it still wait in the queue and act on the restored state.
        const auto& block = projects[(size_t) pick ((int) projects.size())];
        processor->setStateInformation (block.getData(), (int) block.getSize());
        return "host restores a project";
    }

    // Everything the window shows that the processor's state decides, where the two differ.
    std::vector<std::string> differences()
    {
        // Collects one text for each mismatch and returns an empty list when all agree. It does
        // not stop at the first, so a failure report shows which controls went wrong together.
        // Call it after messages and ticks have run; before that a control may rightly lag behind.
        std::vector<std::string> found;
        auto& e = *editor;
        const auto note = [&found] (const juce::String& what) { found.push_back (what.toStdString()); };

        for (auto& [knob, id] : knobs())
        {
            // Compared as the text the knob would show, because the parameter is a float and the
            // slider holds a double: 7.3 stored as a float is not exactly the double 7.3, yet both
            // print alike. A difference smaller than the shown decimals passes.
            const auto wanted = knob.knobSlider.getTextFromValue (rawValue (*processor, id));
            if (knob.knobSlider.getTextFromValue (knob.knobSlider.getValue()) != wanted)
                note (knob.captionText + " shows " + knob.knobSlider.getTextFromValue (knob.knobSlider.getValue())
                      + ", the parameter is " + wanted);
        }

        for (auto& [button, id] : toggles())
            if (button.getToggleState() != (rawValue (*processor, id) > 0.5f))
                note (button.getButtonText() + " shows " + (button.getToggleState() ? "on" : "off"));

        // The parameters count from 0 and the box ids from 1, so shape 1 must show as id 2.
        const int shape = (int) rawValue (*processor, ParamIds::shape);
        const int division = (int) rawValue (*processor, ParamIds::division);
        const bool sync = rawValue (*processor, ParamIds::sync) > 0.5f;
        if (e.shapeBox.getSelectedId() != shape + 1)
            note ("shape box shows " + e.shapeBox.getText() + ", the shape is " + juce::String (shape));
        if (e.divisionBox.getSelectedId() != division + 1)
            note ("division box shows " + e.divisionBox.getText() + ", the division is " + juce::String (division));

        // Sync decides between two controls: with it on, the division box is live and RATE is not;
        // with it off, the reverse. Exactly one of them should be enabled at a time.
        if (e.divisionBox.isEnabled() != sync) note ("division box enabled: " + juce::String ((int) e.divisionBox.isEnabled()));
        if (e.rateKnob.isEnabled() == sync) note ("RATE enabled: " + juce::String ((int) e.rateKnob.isEnabled()));
        if (e.rangeKnob.isEnabled() != (shape != shapeOff && shape != shapeSpin)) note ("RANGE enabled: " + juce::String ((int) e.rangeKnob.isEnabled()));
        if (e.stepButton.isEnabled() != (shape == shapeDraw)) note ("STEP enabled: " + juce::String ((int) e.stepButton.isEnabled()));
        if (e.lastMonoSafe != (rawValue (*processor, ParamIds::monoSafe) > 0.5f)) note ("TONE subtitle for the other MONO SAFE");

        // Zero and above is an index into the factory presets, -1 means the settings match no
        // preset by name and the box reads CUSTOM, and another negative value leaves the PRESETS
        // placeholder. Preset 5 must show as id 6 with its name; -1 must show as id 0 with an
        // empty text.
        const int preset = processor->currentPreset.load();
        const juce::String presetName = preset >= 0 ? juce::String (getFactoryPresets()[(size_t) preset].name) : juce::String();
        // Both are checked because a combo box can hold the right id or the right text without the
        // other.
        if (e.presetBox.getSelectedId() != (preset >= 0 ? preset + 1 : 0) || e.presetBox.getText() != presetName)
            note ("preset box shows \"" + e.presetBox.getText() + "\", the current preset is " + juce::String (preset));
        if (e.presetBox.getTextWhenNothingSelected() != (preset == -1 ? "CUSTOM" : "PRESETS"))
            note ("preset box placeholder " + e.presetBox.getTextWhenNothingSelected() + " at preset " + juce::String (preset));

        // The lane draws the table, shape and step as they are; a lane made now draws the same.
        DrawLane fresh (*processor);
        // Same size, so the two pictures can be compared pixel by pixel. A snapshot paints the
        // component anew, so this finds a lane that holds an old curve, not one that merely failed
        // to ask for a repaint.
        fresh.setBounds (e.lane.getBounds());
        const auto shown = e.lane.createComponentSnapshot (e.lane.getLocalBounds(), false);
        const auto wanted = fresh.createComponentSnapshot (fresh.getLocalBounds(), false);
        bool same = true;
        for (int y = 0; y < shown.getHeight() && same; ++y)
            for (int x = 0; x < shown.getWidth() && same; ++x)
                same = shown.getPixelAt (x, y) == wanted.getPixelAt (x, y);
        if (! same)
            note ("the lane draws another curve");

        return found;
    }

    // Declared before the editor and so destroyed after it, since the editor is built on a
    // reference to the processor.
    std::unique_ptr<GyrelleProcessor> processor;
    std::unique_ptr<GyrelleEditor> editor;
    // The fixed seed makes a run repeatable. The sequences share this one generator, so a sequence
    // depends on the draws made before it: a new event row or an extra pick() changes all that
    // follow.
    std::mt19937 random { 20261229 };
    // The first list is filled once in the constructor and left alone; the second is the working
    // copy that "host saves" extends.
    std::vector<juce::MemoryBlock> earlierProjects, projects;
};
} // namespace

// Each of the 80 sequences starts with a new processor and window, runs 4 to 33 random events,
// lets things settle and compares the window with the processor.
TEST_F (EditorWindowSequences, AfterAnyOrderOfUserHostAndTimerEventsTheWindowShowsTheProcessorsState)
{
    using Self = EditorWindowSequences;
    struct Event
    {
        const char* what;
        std::function<juce::String (Self&)> run;
    };

    // Rows are drawn with equal chance, so listing a row twice doubles its weight. "deliver" is an
    // event like the others: until it comes up, user actions pile up in the queue while the host
    // and the timer go on changing things.
    const Event events[] = {
        { "preset box", [] (Self& s) { return s.choose (s.editor->presetBox, "preset"); } },
        { "shape box", [] (Self& s) { return s.choose (s.editor->shapeBox, "shape"); } },
        { "division box", [] (Self& s) { return s.choose (s.editor->divisionBox, "division"); } },
        { "deliver", [] (Self&) { deliverQueuedMessages(); return juce::String ("deliver"); } },
        // Twice: the timer comes round far more often than anything else happens.
        { "tick", [] (Self& s) { s.tick(); return juce::String ("tick"); } },
        { "tick", [] (Self& s) { s.tick(); return juce::String ("tick"); } },
        { "host, a preset's parameter", [] (Self& s) { return s.hostSets (presetParameters, 14, false); } },
        { "host, output or mono safe", [] (Self& s) { return s.hostSets (userParameters, 2, false); } },
        { "host thread, a preset's parameter", [] (Self& s) { return s.hostSets (presetParameters, 14, true); } },
        { "host thread, output or mono safe", [] (Self& s) { return s.hostSets (userParameters, 2, true); } },
        { "host, a number no host should send", [] (Self& s) { return s.hostSendsNonsense (false); } },
        { "host thread, a number no host should send", [] (Self& s) { return s.hostSendsNonsense (true); } },
        { "host restores", [] (Self& s) { return s.restore(); } },
        { "host saves", [] (Self& s) { s.projects.push_back (saveProject (*s.processor)); return juce::String ("host saves"); } },
        { "INIT", [] (Self& s) { return s.click (s.editor->initButton); } },
        { "CLEAR", [] (Self& s) { return s.click (s.editor->clearButton); } },
        { "CURVE", [] (Self& s) { return s.chooseCurve(); } },
        { "a toggle", [] (Self& s) { return s.click (s.toggles()[(size_t) s.pick (4)].button); } },
        { "lane stroke", [] (Self& s) { return s.strokeLane(); } },
        { "knob drag", [] (Self& s) { return s.dragKnob(); } },
        { "typed value", [] (Self& s) { return s.typeValue(); } },
    };
    constexpr int numEvents = (int) (sizeof (events) / sizeof (events[0]));

    int failedSequences = 0;

    for (int sequence = 0; sequence < 80; ++sequence)
    {
        // The window has to go first. Assigning a new processor while the old window lives would
        // delete the processor under it.
        editor.reset();
        processor = std::make_unique<GyrelleProcessor>();
        editor = std::make_unique<GyrelleEditor> (*processor);
        editor->stopTimer(); // the ticks come only where the sequence puts them
        projects = earlierProjects;
        tick();

        juce::StringArray log;
        {
            // A window caught re-notifying a value would hang here; say which sequence did it.
            const HangGuard guard ("sequence " + std::to_string (sequence), std::chrono::seconds (60));
            // The length is drawn once, in the loop's first clause: 4 + 0 to 4 + 29 steps.
            for (int step = 0, length = 4 + pick (30); step < length; ++step)
                log.add (events[pick (numEvents)].run (*this));
        }

        // Everything delivered, and the refreshes that follow.
        for (int i = 0; i < 3; ++i)
        {
            // A delivered message may change the processor, and the tick after it shows that
            // change. What a tick posts is delivered in the next round, and what the last tick
            // posts by the delivery below the loop, which also runs any drag or stroke still
            // holding a pointer into this editor.
            deliverQueuedMessages();
            tick();
        }
        deliverQueuedMessages();

        const auto found = differences();
        // The counter goes up for each failing sequence, but only the first three are printed in
        // full. With ten failures the log shows three and the check at the end reports ten.
        if (! found.empty() && ++failedSequences <= 3)
        {
            std::string all;
            for (const auto& f : found)
                all += "\n  " + f;
            ADD_FAILURE() << "sequence " << sequence << ": " << log.joinIntoString (", ") << all;
        }
    }

    EXPECT_EQ (failedSequences, 0) << "sequences that left the window showing something else";
}

// Sends one odd number at a time, so a failure names the parameter, the number and the thread,
// which a random sequence cannot do so plainly.
TEST_F (EditorWindowSequences, NumbersNoHostShouldSendLeaveEveryControlOnItsParameter)
{
    for (const bool otherThread : { false, true })
    {
        editor.reset();
        processor = std::make_unique<GyrelleProcessor>();
        editor = std::make_unique<GyrelleEditor> (*processor);
        editor->stopTimer();

        for (auto* parameter : processor->getParameters())
        {
            for (const auto& [value, name] : numbersNoHostShouldSend)
            {
                const auto what = parameter->getName (100).toStdString() + " sent " + name
                                + (otherThread ? " from the host's own thread" : " from the message thread");
                {
                    // NaN is not equal even to itself, so a "has it changed?" test between knob
                    // and parameter could answer yes forever. The guard names the case instead of
                    // leaving a silent hang.
                    const HangGuard guard (what, std::chrono::seconds (20));
                    hostSends (*parameter, value, otherThread);
                    for (int i = 0; i < 2; ++i)
                    {
                        deliverQueuedMessages();
                        tick();
                    }
                }

                for (const auto& f : differences())
                    ADD_FAILURE() << what << ": " << f;
                // differences() compares texts, and a NaN held by both knob and parameter would
                // print the same on each side and pass. This check catches that case.
                for (auto& [knob, id] : knobs())
                    EXPECT_TRUE (std::isfinite (knob.knobSlider.getValue())) << what << ": " << knob.captionText;

                // Back to the default before the next number, so that each number arrives as a
                // change from an ordinary value and not from what the last one left.
                hostSends (*parameter, parameter->getDefaultValue(), otherThread);
                deliverQueuedMessages();
            }
        }
    }
}
