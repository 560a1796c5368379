/*
 * Runs the editor's timer callback by hand and checks what one refresh does: which areas it
 * repaints, which controls it enables, and how the STEP toggle and the preset box follow the
 * processor. Changes come in either through the controls, as from a user, or through the
 * processor's parameters and presets, as from a host. Some of them reach a control at once through
 * its attachment, others wait for the next tick, and the tests keep the two apart by checking
 * before and after it. Repaints are caught by a recorder installed as the editor's cached image.
 */
#include "EditorWindowTestTools.h"
#include "GyrelleEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using windowtest::deliverQueuedMessages;
using windowtest::rawValue;
using windowtest::RepaintRecorder;
using windowtest::setParameter;

namespace
{
// The editor is declared after the processor, so it is built on a finished processor and destroyed
// before it.
struct EditorWindowRefresh : ::testing::Test
{
    GyrelleProcessor processor;
    std::unique_ptr<GyrelleEditor> editor = std::make_unique<GyrelleEditor> (processor);

    // Runs one refresh as the window's 30 Hz timer would.
    void tick() { static_cast<juce::Timer&> (*editor).timerCallback(); }

    // Records repaint requests from here on; the window must be visible for them to arrive.
    RepaintRecorder& recordRepaints()
    {
        editor->setVisible (true);
        auto* recorder = new RepaintRecorder();
        // The component takes ownership of the recorder. Setting the cached image to nullptr at
        // the end of a test deletes it, so the returned reference must not be used after that.
        editor->setCachedComponentImage (recorder);
        recorder->clear(); // installing it repaints everything once
        return *recorder;
    }
};
} // namespace

TEST_F (EditorWindowRefresh, TimerRunsAtThirtyHertzFromConstructionAndStopsWithTheWindow)
{
    EXPECT_TRUE (editor->isTimerRunning());
    // Integer division: the interval is 33 ms.
    EXPECT_EQ (editor->getTimerInterval(), 1000 / 30);
}

TEST_F (EditorWindowRefresh, TickRepaintsOnlyTheRadarTheLaneAndTheStatusBlock)
{
    // An unrecorded first tick settles what changes only once after opening, so the recorded one
    // shows the steady state.
    tick();
    auto& repaints = recordRepaints();
    tick();

    EXPECT_FALSE (repaints.everything);
    EXPECT_EQ (repaints.count (editor->radar.getBounds()), 1);
    EXPECT_EQ (repaints.count (editor->lane.getBounds()), 1);
    EXPECT_EQ (repaints.count (editor->statusArea), 1);
    // The three areas counted above make up the whole list, so a fourth request of any size fails
    // here.
    EXPECT_EQ (repaints.areas.size(), 3u) << "nothing else of the window is redrawn";
    // Both ticks count, the one before recording as well.
    EXPECT_EQ (editor->radar.getTrail().size(), 2u) << "each tick feeds the trail once";

    editor->setCachedComponentImage (nullptr);
}

TEST_F (EditorWindowRefresh, MonoSafeChangeRepaintsTheTonePanelOnceOnTheNextTick)
{
    const juce::Rectangle<int> tonePanel (14, 458, 832, 136);
    // The panel (20, 464, 820, 124) grown by 6 px on each side gives (14, 458, 832, 136).
    ASSERT_EQ (editor->toneArea.expanded (6), tonePanel);

    tick();
    auto& repaints = recordRepaints();

    tick();
    EXPECT_EQ (repaints.count (tonePanel), 0) << "MONO SAFE is on and the subtitle already says so";

    editor->monoSafeButton.setToggleState (false, juce::sendNotificationSync);
    // The click may repaint the toggle itself. Clearing here leaves only what the tick asks for.
    repaints.clear();
    tick();
    EXPECT_EQ (repaints.count (tonePanel), 1);
    EXPECT_FALSE (editor->lastMonoSafe);

    repaints.clear();
    tick();
    tick();
    EXPECT_EQ (repaints.count (tonePanel), 0) << "not again until the next change";

    // The same change from the other side: the parameter moves without a click, and the tick has
    // to notice it by comparing with lastMonoSafe.
    setParameter (processor, ParamIds::monoSafe, 1.0f);
    repaints.clear();
    tick();
    EXPECT_EQ (repaints.count (tonePanel), 1) << "a change by the host counts the same";
    EXPECT_TRUE (editor->lastMonoSafe);

    editor->setCachedComponentImage (nullptr);
}

TEST_F (EditorWindowRefresh, MonoSafeOffWhenTheWindowOpensIsNoticedOnTheFirstTick)
{
    // Closed first, because assigning over it would build the new window while the old one was
    // still open on the same processor.
    editor.reset();
    setParameter (processor, ParamIds::monoSafe, 0.0f);
    editor = std::make_unique<GyrelleEditor> (processor);

    // Starting from true makes a parameter that is off look like a change, so the first tick
    // repaints the panel and records the new state.
    EXPECT_TRUE (editor->lastMonoSafe) << "starts true whatever the parameter says";
    auto& repaints = recordRepaints();
    tick();
    EXPECT_FALSE (editor->lastMonoSafe);
    EXPECT_EQ (repaints.count (editor->toneArea.expanded (6)), 1);
    editor->setCachedComponentImage (nullptr);
}

TEST_F (EditorWindowRefresh, ControlsThatOnlyMatterInSomeModesAreEnabledFromTheControlsState)
{
    struct Row
    {
        const char* what;
        bool sync;
        // Box ids are the parameter's value plus one, so SWING, value 2, is id 3 here.
        int shapeId; // 0: the box shows nothing
        bool division, rate, range, step;
    };

    // SYNC alone decides between division and rate. The range is off for OFF and SPIN, and the
    // step toggle is on for DRAW only.
    const Row rows[] = {
        { "sync on, shape OFF", true, 1, true, false, false, false },
        { "sync off, shape OFF", false, 1, false, true, false, false },
        { "SPIN has no range", true, 2, true, false, false, false },
        { "SWING", true, 3, true, false, true, false },
        { "RANDOM", false, 6, false, true, true, false },
        { "DRAW enables the step toggle", true, 7, true, false, true, true },
        { "no shape selected", true, 0, true, false, true, false },
    };

    for (const auto& row : rows)
    {
        editor->syncButton.setToggleState (row.sync, juce::sendNotificationSync);
        // Id 0 empties the box without telling anyone, so the parameter still says DRAW from the
        // row before. The step toggle going off in that row shows that the box is read, not the
        // parameter.
        editor->shapeBox.setSelectedId (row.shapeId, row.shapeId == 0 ? juce::dontSendNotification : juce::sendNotificationSync);
        tick();

        EXPECT_EQ (editor->divisionBox.isEnabled(), row.division) << row.what;
        EXPECT_EQ (editor->rateKnob.isEnabled(), row.rate) << row.what;
        EXPECT_EQ (editor->rangeKnob.isEnabled(), row.range) << row.what;
        EXPECT_EQ (editor->stepButton.isEnabled(), row.step) << row.what;
    }
}

TEST_F (EditorWindowRefresh, StepToggleShowsDrawStepAlsoWhenItChangedWhileTheToggleWasDisabled)
{
    struct Step
    {
        const char* what;
        std::function<void (GyrelleProcessor&)> action;
        bool enabled, on;
    };

    // The steps build on each other, so their order matters: each starts from the shape and Draw
    // Step value the one before left behind. The expected values hold after the step's tick.
    const Step steps[] = {
        { "the host turns Draw Step on under shape OFF", [] (GyrelleProcessor& p) { setParameter (p, ParamIds::drawStep, 1.0f); }, false, true },
        { "and off again", [] (GyrelleProcessor& p) { setParameter (p, ParamIds::drawStep, 0.0f); }, false, false },
        { "STAIRCASE chosen under OFF: DRAW with STEP", [] (GyrelleProcessor& p) { p.applyPreset (16); }, true, true },
        { "SLOW TORVEL: SPIN without STEP", [] (GyrelleProcessor& p) { p.applyPreset (0); }, false, false },
        { "the host turns it on under SPIN", [] (GyrelleProcessor& p) { setParameter (p, ParamIds::drawStep, 1.0f); }, false, true },
        { "the shape becomes DRAW", [] (GyrelleProcessor& p) { setParameter (p, ParamIds::shape, 6.0f); }, true, true },
    };

    // The default shape is OFF, so the first tick disables the toggle.
    tick();
    ASSERT_FALSE (editor->stepButton.isEnabled());

    for (const auto& step : steps)
    {
        step.action (processor);
        tick();
        EXPECT_EQ (editor->stepButton.isEnabled(), step.enabled) << step.what;
        EXPECT_EQ (editor->stepButton.getToggleState(), step.on) << step.what;
    }

    // Enabled and on, the toggle still turns the parameter off when the user clicks it.
    editor->stepButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (rawValue (processor, ParamIds::drawStep), 0.0f);
}

TEST_F (EditorWindowRefresh, HostSwitchingSyncOffDisablesTheDivisionOnTheNextTick)
{
    tick();
    ASSERT_TRUE (editor->divisionBox.isEnabled());

    setParameter (processor, ParamIds::sync, 0.0f);
    // Checked before the tick: the toggle changes with the parameter, while the division box waits
    // for the refresh to be disabled.
    EXPECT_FALSE (editor->syncButton.getToggleState()) << "the toggle follows through its attachment";
    tick();
    EXPECT_FALSE (editor->divisionBox.isEnabled());
    EXPECT_TRUE (editor->rateKnob.isEnabled());
}

TEST_F (EditorWindowRefresh, PresetBoxFollowsTheCurrentPresetWithoutApplyingIt)
{
    struct Step
    {
        const char* what;
        std::function<void (GyrelleProcessor&)> action;
        int id;
        const char* placeholder;
    };

    // The id is the preset's index plus one, so preset 4 shows as 5. Id 0 leaves the box empty,
    // and then only the placeholder tells untouched defaults from an edited state.
    const Step steps[] = {
        { "a new instance runs on the defaults", [] (GyrelleProcessor&) {}, 0, "PRESETS" },
        { "a preset applied elsewhere", [] (GyrelleProcessor& p) { p.applyPreset (4); }, 5, "PRESETS" },
        { "any parameter edit after it", [] (GyrelleProcessor& p) { setParameter (p, ParamIds::mix, 40.0f); }, 0, "CUSTOM" },
        { "an unhinged preset", [] (GyrelleProcessor& p) { p.applyPreset (19); }, 20, "PRESETS" },
        { "a drawn stroke", [] (GyrelleProcessor& p) { p.markDrawTableEdited(); }, 0, "CUSTOM" },
        { "back to the defaults", [] (GyrelleProcessor& p) { p.resetToDefaults(); }, 0, "PRESETS" },
    };

    int presetsApplied = 0;
    // Assigning onChange replaces the handler in place, so a stray call would be counted here and
    // apply no preset.
    editor->presetBox.onChange = [&presetsApplied] { ++presetsApplied; };

    for (const auto& step : steps)
    {
        step.action (processor);
        tick();
        EXPECT_EQ (editor->presetBox.getSelectedId(), step.id) << step.what;
        EXPECT_EQ (editor->presetBox.getTextWhenNothingSelected(), step.placeholder) << step.what;
    }

    EXPECT_EQ (presetsApplied, 0) << "following the processor never runs the box's handler";
}

TEST_F (EditorWindowRefresh, PresetChosenInTheBoxIsLeftAloneByTheNextTick)
{
    editor->presetBox.setSelectedId (8, juce::sendNotificationSync);
    // The synchronous notification has already applied the preset, so at the tick the box and the
    // processor agree.
    ASSERT_EQ (processor.currentPreset.load(), 7);
    tick();
    EXPECT_EQ (editor->presetBox.getSelectedId(), 8);
    EXPECT_EQ (editor->presetBox.getText(), "OVER SHOULDER");
}

TEST_F (EditorWindowRefresh, ChoiceInAnyBoxIsAppliedWhenATickComesBeforeTheBoxTellsOfIt)
{
    editor->stopTimer(); // the ticks come only where this case puts them
    // An edit leaves the processor without a current preset, so a tick that simply copied its
    // state would put the box back to 0 and lose the choice.
    setParameter (processor, ParamIds::mix, 40.0f);
    tick();
    ASSERT_EQ (editor->presetBox.getTextWhenNothingSelected(), "CUSTOM");

    struct Row
    {
        const char* what;
        juce::ComboBox& box;
        int id;
        std::function<bool()> applied;
    };

    // Box ids again stand one above the values they set: id 8 is preset 7, and id 5 in the shape
    // box is value 4. Each check reads the processor, not the box.
    const Row rows[] = {
        { "OVER SHOULDER chosen while the preset box reads CUSTOM", editor->presetBox, 8,
          [this] { return processor.currentPreset.load() == 7 && rawValue (processor, ParamIds::depth) == 90.0f; } },
        { "WALK PAST chosen while the box shows OVER SHOULDER", editor->presetBox, 3,
          [this] { return processor.currentPreset.load() == 2 && rawValue (processor, ParamIds::shape) == 6.0f; } },
        { "TRIANGLE in the shape box", editor->shapeBox, 5, [this] { return rawValue (processor, ParamIds::shape) == 4.0f; } },
        { "1/2 in the division box", editor->divisionBox, 5, [this] { return rawValue (processor, ParamIds::division) == 4.0f; } },
    };

    for (const auto& row : rows)
    {
        // A box's own menu sets the chosen id and tells of it later, from the message loop.
        row.box.setSelectedId (row.id, juce::sendNotificationAsync);
        // The box already holds the new id while the processor still has the old value, the one
        // moment when following the processor would be wrong.
        tick();
        EXPECT_EQ (row.box.getSelectedId(), row.id) << row.what << ": the box does not jump back over the choice";

        // Now the box's change message arrives and its handler applies the choice.
        deliverQueuedMessages();
        EXPECT_TRUE (row.applied()) << row.what;
        tick();
        EXPECT_EQ (row.box.getSelectedId(), row.id) << row.what;
    }

    setParameter (processor, ParamIds::rate, 3.0f);
    tick();
    EXPECT_EQ (editor->presetBox.getSelectedId(), 0) << "with no choice on its way the box follows the processor again";
}
