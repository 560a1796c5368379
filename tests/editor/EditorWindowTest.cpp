/*
 * Checks the editor window as it is built and wired: the place, order and text of its controls,
 * the contents of its menus, and the path between each control and the processor. Controls are set
 * with synchronous notifications or have their click handlers called directly, so the effect can
 * be read from the processor in the next statement. Tests that care about what the host is told
 * install a HostRecorder after their preparations, so it holds only the events of the action under
 * test. The curve menu's result is passed straight to the function that handles it, with no menu
 * on the screen.
 */
#include "EditorWindowTestTools.h"
#include "GyrelleEditor.h"

#include "CurveTemplates.h"
#include "FactoryPresets.h"
#include "MotionTables.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using windowtest::HostRecorder;
using windowtest::rawValue;
using windowtest::setParameter;

namespace
{
// The processor comes first so that it outlives the editor. Tests may reset the editor to close
// the window and go on reading the processor.
struct EditorWindow : ::testing::Test
{
    GyrelleProcessor processor;
    std::unique_ptr<GyrelleEditor> editor = std::make_unique<GyrelleEditor> (processor);

    // Copies the processor's curve entry by entry, since each entry is loaded on its own. The copy
    // as a whole is consistent only while nothing writes to the table, as in these tests.
    std::array<float, drawTableSize> table() const
    {
        std::array<float, drawTableSize> values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = processor.drawTable[i].load();
        return values;
    }

    // The expected table comes from fillCurve itself, so the tests prove which template was
    // written, not what it looks like.
    static std::array<float, drawTableSize> curve (int curveTemplate)
    {
        std::array<float, drawTableSize> values {};
        fillCurve (curveTemplate, values.data());
        return values;
    }
};

struct BoundsRow
{
    const char* what;
    juce::Rectangle<int> actual;
    juce::Rectangle<int> expected;
};
} // namespace

TEST_F (EditorWindow, EveryChildAndPanelSitsAtItsFixedPlaceInThe860By600Window)
{
    auto& e = *editor;
    ASSERT_EQ (e.getWidth(), 860);
    ASSERT_EQ (e.getHeight(), 600);
    EXPECT_FALSE (e.isResizable());

    // The numbers are written out instead of being computed, so a change to a margin shows in each
    // control it moves. In the MOTION panel 12 px go off each side, and the 456 px left make four
    // knobs of 114.
    const BoundsRow rows[] = {
        { "INIT button", e.initButton.getBounds(), { 784, 17, 56, 24 } },
        { "preset box", e.presetBox.getBounds(), { 576, 17, 200, 24 } },
        { "radar", e.radar.getBounds(), { 20, 72, 320, 320 } },
        { "status block", e.statusArea, { 20, 400, 320, 52 } },
        { "MOTION panel", e.motionArea, { 360, 72, 480, 176 } },
        { "shape box", e.shapeBox.getBounds(), { 372, 106, 130, 24 } },
        { "SYNC toggle", e.syncButton.getBounds(), { 512, 106, 64, 24 } },
        { "division box", e.divisionBox.getBounds(), { 582, 106, 92, 24 } },
        { "REVERSE toggle", e.reverseButton.getBounds(), { 688, 106, 100, 24 } },
        { "RATE knob", e.rateKnob.getBounds(), { 372, 138, 114, 98 } },
        { "RANGE knob", e.rangeKnob.getBounds(), { 486, 138, 114, 98 } },
        { "PHASE knob", e.phaseKnob.getBounds(), { 600, 138, 114, 98 } },
        { "SMOOTH knob", e.smoothKnob.getBounds(), { 714, 138, 114, 98 } },
        { "PATTERN panel", e.patternArea, { 360, 260, 480, 192 } },
        { "CLEAR button", e.clearButton.getBounds(), { 768, 273, 60, 20 } },
        { "CURVE button", e.curveButton.getBounds(), { 682, 273, 80, 20 } },
        { "STEP toggle", e.stepButton.getBounds(), { 612, 272, 60, 22 } },
        { "drawing lane", e.lane.getBounds(), { 372, 302, 456, 138 } },
        { "TONE panel", e.toneArea, { 20, 464, 820, 124 } },
        { "MONO SAFE toggle", e.monoSafeButton.getBounds(), { 86, 468, 120, 18 } },
        { "WIDTH knob", e.widthKnob.getBounds(), { 32, 486, 159, 96 } },
        { "DEPTH knob", e.depthKnob.getBounds(), { 191, 486, 159, 96 } },
        { "REAR TONE knob", e.rearToneKnob.getBounds(), { 350, 486, 159, 96 } },
        { "MIX knob", e.mixKnob.getBounds(), { 509, 486, 159, 96 } },
        { "OUTPUT knob", e.outputKnob.getBounds(), { 668, 486, 159, 96 } },
    };

    // Expectations, not assertions, so one run names every control that is out of place.
    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.what;

    // A second layout must start again from the window's bounds. One that went on from areas
    // already trimmed would shrink the panels with each call.
    e.resized();
    EXPECT_EQ (e.toneArea, juce::Rectangle<int> (20, 464, 820, 124)) << "laying out again changes nothing";
}

TEST_F (EditorWindow, ToneKnobsShareTheRowInFiveEqualSlotsLeavingTheLastColumnEmpty)
{
    const Knob* knobs[] = { &editor->widthKnob, &editor->depthKnob, &editor->rearToneKnob,
                            &editor->mixKnob, &editor->outputKnob };
    // The inner margin of 12 px leaves 820 - 24 = 796 px for the row, from x 32 to x 828.
    int x = editor->toneArea.getX() + 12;

    for (const auto* knob : knobs)
    {
        EXPECT_EQ (knob->getX(), x) << knob->captionText << " starts where the previous one ends";
        // Integer division gives 159, and five times 159 is 795, one pixel short of the row.
        EXPECT_EQ (knob->getWidth(), 796 / 5) << knob->captionText;
        x = knob->getRight();
    }

    EXPECT_EQ (x, 827) << "the row is 796 px wide; the one column left over stays empty";
}

TEST_F (EditorWindow, ChildrenStackInTheOrderTheyAreAddedSoLaterOnesDrawOnTop)
{
    const auto& e = *editor;
    // The order matters where controls overlap, as a later child is painted over an earlier one.
    // Adding a control to the editor means adding it here at the same position.
    const juce::Component* expected[] = {
        &e.presetBox, &e.initButton, &e.radar, &e.shapeBox, &e.divisionBox, &e.syncButton, &e.reverseButton,
        &e.rateKnob, &e.rangeKnob, &e.phaseKnob, &e.smoothKnob, &e.lane, &e.stepButton, &e.curveButton,
        &e.clearButton, &e.widthKnob, &e.depthKnob, &e.rearToneKnob, &e.mixKnob, &e.outputKnob, &e.monoSafeButton,
    };

    // Checked first, so a missing child ends the test before the loop and an additional one cannot
    // go unnoticed.
    ASSERT_EQ (editor->getNumChildComponents(), (int) std::size (expected));
    for (int i = 0; i < (int) std::size (expected); ++i)
        EXPECT_EQ (editor->getChildComponent (i), expected[i]) << "child " << i;

    // This is each child's own flag, which holds even though the window itself is never put on the
    // screen here.
    for (auto* child : editor->getChildren())
        EXPECT_TRUE (child->isVisible());
}

TEST_F (EditorWindow, ControlsCarryTheirTextsAndTheWindowItsLookAndFeel)
{
    EXPECT_EQ (editor->initButton.getButtonText(), "INIT");
    EXPECT_EQ (editor->curveButton.getButtonText(), "CURVE");
    EXPECT_EQ (editor->clearButton.getButtonText(), "CLEAR");
    EXPECT_EQ (editor->syncButton.getButtonText(), "SYNC");
    EXPECT_EQ (editor->reverseButton.getButtonText(), "REVERSE");
    EXPECT_EQ (editor->stepButton.getButtonText(), "STEP");
    EXPECT_EQ (editor->monoSafeButton.getButtonText(), "MONO SAFE");
    // Addresses are compared, so it has to be the editor's own object and not merely one of the
    // same kind.
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->lookAndFeel);
    EXPECT_EQ (&editor->lane.getLookAndFeel(), &editor->lookAndFeel) << "children inherit it";
    EXPECT_FALSE (editor->title.isEmpty());
    EXPECT_EQ (editor->halo.getWidth(), 500);
}

TEST_F (EditorWindow, EachKnobIsCaptionedAndBoundToItsOwnParameter)
{
    struct Row
    {
        Knob& knob;
        const char* caption;
        const juce::String& id;
    };

    auto& e = *editor;
    const Row rows[] = {
        { e.rateKnob, "RATE", ParamIds::rate },         { e.rangeKnob, "RANGE", ParamIds::range },
        { e.phaseKnob, "PHASE", ParamIds::phase },      { e.smoothKnob, "SMOOTH", ParamIds::smooth },
        { e.widthKnob, "WIDTH", ParamIds::width },      { e.depthKnob, "DEPTH", ParamIds::depth },
        { e.rearToneKnob, "REAR TONE", ParamIds::rearTone }, { e.mixKnob, "MIX", ParamIds::mix },
        { e.outputKnob, "OUTPUT", ParamIds::output },
    };

    // A knob wired to a neighbour's parameter would follow that one instead of its own.
    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        EXPECT_EQ (row.knob.captionText, row.caption);

        auto* parameter = processor.apvts.getParameter (row.id);
        ASSERT_NE (parameter, nullptr) << row.id;
        // A different value for each knob, from 0.10 for the first in steps of 0.08 to 0.74 for
        // the last, so two knobs with swapped parameters cannot both pass.
        const float normalised = 0.1f + 0.08f * (float) i;
        parameter->setValueNotifyingHost (normalised);

        // The tolerance is a thousandth of the knob's own range, as the ranges differ from knob to
        // knob.
        EXPECT_NEAR (row.knob.knobSlider.getValue(), parameter->convertFrom0to1 (normalised),
                     1.0e-3 * (row.knob.knobSlider.getMaximum() - row.knob.knobSlider.getMinimum()))
            << row.caption << " shows " << row.id;
    }
}

TEST_F (EditorWindow, TitleShadowIsTheTitleMovedThreePixelsDownAndRight)
{
    const auto a = editor->title.getBounds();
    const auto b = editor->titleShadow.getBounds();
    EXPECT_NEAR (b.getX() - a.getX(), 3.0f, 1.0e-3f);
    EXPECT_NEAR (b.getY() - a.getY(), 3.0f, 1.0e-3f);
    // An equal width shows that the shadow is moved and not scaled.
    EXPECT_NEAR (b.getWidth(), a.getWidth(), 1.0e-3f);

    // The glyphs start near x 20 and sit on the baseline at y 47, stretched sideways.
    EXPECT_NEAR (a.getX(), 20.0f, 6.0f);
    EXPECT_NEAR (a.getBottom(), 47.0f, 3.0f);
    EXPECT_GT (a.getWidth(), 80.0f);
}

TEST_F (EditorWindow, PresetMenuListsRealisticPresetsThenUnhingedOnesWithRowIdsPlusOne)
{
    const auto& presets = getFactoryPresets();
    // The lists below index rows 0 to 19, so any other number of presets ends the test first.
    ASSERT_EQ (presets.size(), 20u);

    // Items and section headers go into one list in menu order, headers marked with a hash, so an
    // item under the wrong heading fails as well as one with the wrong id.
    std::vector<std::string> seen;
    for (juce::PopupMenu::MenuItemIterator it (*editor->presetBox.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            seen.push_back ("# " + item.text.toStdString());
        else
            seen.push_back (std::to_string (item.itemID) + " " + item.text.toStdString());
    }

    std::vector<std::string> expected { "# REALISTIC" };
    // The id less one is the row: ids 1 to 9 take rows 0 to 8 and ids 10 to 20 take rows 9 to 19,
    // with no gap in the numbering at the second heading.
    for (int id = 1; id <= 9; ++id)
        expected.push_back (std::to_string (id) + " " + presets[(size_t) id - 1].name);
    expected.push_back ("# UNHINGED");
    for (int id = 10; id <= 20; ++id)
        expected.push_back (std::to_string (id) + " " + presets[(size_t) id - 1].name);

    EXPECT_EQ (seen, expected);
    EXPECT_EQ (editor->presetBox.getSelectedId(), 0);
    EXPECT_EQ (editor->presetBox.getTextWhenNothingSelected(), "PRESETS");
}

TEST_F (EditorWindow, ChoosingPresetItemKAppliesFactoryPresetKMinusOne)
{
    const auto& presets = getFactoryPresets();

    // Both ends of the list, the two ids on either side of the UNHINGED heading, and two from
    // within the sections.
    for (int id : { 1, 3, 9, 10, 17, 20 })
    {
        editor->presetBox.setSelectedId (id, juce::sendNotificationSync);
        const auto& row = presets[(size_t) id - 1];

        EXPECT_EQ (processor.currentPreset.load(), id - 1) << row.name;
        EXPECT_EQ ((int) rawValue (processor, ParamIds::shape), row.shape) << row.name;
        EXPECT_FLOAT_EQ (rawValue (processor, ParamIds::angle), row.angle) << row.name;
        EXPECT_FLOAT_EQ (rawValue (processor, ParamIds::width), row.width) << row.name;
    }
}

TEST_F (EditorWindow, ShapeAndDivisionBoxesListEveryChoiceAndShowTheCurrentOneAtOnce)
{
    // With no window open, the parameter changes reach no control, so the new editor has to read
    // the current values by itself when it is built.
    editor.reset();
    setParameter (processor, ParamIds::shape, 4.0f);
    setParameter (processor, ParamIds::division, 10.0f);
    editor = std::make_unique<GyrelleEditor> (processor);

    ASSERT_EQ (editor->shapeBox.getNumItems(), 7);
    // Ids start at 1 because a juce::ComboBox uses 0 for no selection.
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (editor->shapeBox.getItemId (i), i + 1);
        EXPECT_EQ (editor->shapeBox.getItemText (i), getShapeName (i));
    }

    const auto& divisions = getDivisions();
    ASSERT_EQ (editor->divisionBox.getNumItems(), 17);
    for (int j = 0; j < 17; ++j)
    {
        EXPECT_EQ (editor->divisionBox.getItemId (j), j + 1);
        EXPECT_EQ (editor->divisionBox.getItemText (j), divisions[(size_t) j].name);
    }

    // Shape 4 and division 10 were set before opening, and each box shows the id one higher. No
    // tick has run, so the values are there from construction.
    EXPECT_EQ (editor->shapeBox.getSelectedId(), 5) << "TRIANGLE";
    EXPECT_EQ (editor->shapeBox.getText(), "TRIANGLE");
    EXPECT_EQ (editor->divisionBox.getSelectedId(), 11);
    EXPECT_EQ (editor->divisionBox.getText(), divisions[10].name);

    setParameter (processor, ParamIds::shape, 6.0f);
    EXPECT_EQ (editor->shapeBox.getText(), "DRAW") << "host automation reaches the box";

    // The way back: id 2 has to arrive as value 1.
    editor->shapeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ ((int) rawValue (processor, ParamIds::shape), 1) << "and the box reaches the parameter";
}

TEST_F (EditorWindow, TogglesAreBoundToTheirParameters)
{
    struct Row { juce::ToggleButton& button; const juce::String& id; };
    const Row rows[] = { { editor->syncButton, ParamIds::sync }, { editor->reverseButton, ParamIds::ccw },
                         { editor->stepButton, ParamIds::drawStep }, { editor->monoSafeButton, ParamIds::monoSafe } };

    // Each toggle goes through both directions: a click flips the parameter, then the parameter is
    // set back and the toggle has to follow. This leaves each parameter where it started.
    for (const auto& row : rows)
    {
        const bool before = rawValue (processor, row.id) > 0.5f;
        EXPECT_EQ (row.button.getToggleState(), before) << row.id;

        row.button.setToggleState (! before, juce::sendNotificationSync);
        EXPECT_EQ (rawValue (processor, row.id) > 0.5f, ! before) << row.id << ": the click reaches the parameter";

        setParameter (processor, row.id, before ? 1.0f : 0.0f);
        EXPECT_EQ (row.button.getToggleState(), before) << row.id << ": automation reaches the toggle";
    }
}

TEST_F (EditorWindow, CurveMenuOffersTheFourteenTemplatesButNotKeep)
{
    // Static, so the menu can be built and read without being opened.
    const auto menu = GyrelleEditor::makeCurveMenu();
    std::vector<std::string> seen;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_TRUE (item.isEnabled) << item.text;
        EXPECT_FALSE (item.isTicked) << item.text;
        seen.push_back (std::to_string (item.itemID) + " " + item.text.toStdString());
    }

    // The item id is the template's own number. Starting at 1 leaves 0 free for a menu closed
    // without a choice.
    std::vector<std::string> expected;
    for (int i = 1; i <= 14; ++i)
        expected.push_back (std::to_string (i) + " " + getCurveName (i));
    EXPECT_EQ (seen, expected);
}

TEST_F (EditorWindow, ChosenCurveIsWrittenMarkedEditedAndSelectsDrawInOneGestureEvenWhenAlreadyDraw)
{
    // Gives the processor a current preset, so that the change to -1 below can be seen.
    processor.applyPreset (0);
    HostRecorder host (processor);

    // The same function the menu calls with its result, here with the window still open.
    GyrelleEditor::applyCurveMenuResult (editor.get(), curveSine);

    EXPECT_EQ (table(), curve (curveSine));
    EXPECT_EQ (processor.currentPreset.load(), -1) << "a chosen curve is an edit";
    EXPECT_EQ ((int) rawValue (processor, ParamIds::shape), (int) shapeDraw);
    // The order counts: the notice of changed state comes first, then one complete gesture on the
    // shape parameter. Value 6 is DRAW.
    EXPECT_EQ (host.events, (std::vector<std::string> { "state", "begin shape", "set shape 6.0", "end shape" }));

    // Leaves only the second choice's events, made while the shape is already 6.
    host.events.clear();
    GyrelleEditor::applyCurveMenuResult (editor.get(), curveHeartbeat);
    EXPECT_EQ (table(), curve (curveHeartbeat));
    EXPECT_EQ (host.events, (std::vector<std::string> { "state", "begin shape", "set shape 6.0", "end shape" }))
        << "the shape is already DRAW, and the host still sees a complete gesture";
}

TEST_F (EditorWindow, DismissedCurveMenuChangesNothing)
{
    // Puts a curve other than the flat default into the table, so that clearing it by mistake
    // would show.
    GyrelleEditor::applyCurveMenuResult (editor.get(), curveSine);
    const auto before = table();
    // The copy was taken before this call, so the comparison below also relies on preset 0 leaving
    // the drawn table as it is.
    processor.applyPreset (0);
    HostRecorder host (processor);

    // A juce::PopupMenu reports 0 when it is dismissed.
    GyrelleEditor::applyCurveMenuResult (editor.get(), 0);

    EXPECT_EQ (table(), before);
    EXPECT_EQ (processor.currentPreset.load(), 0);
    EXPECT_TRUE (host.events.empty());
}

TEST_F (EditorWindow, CurveChosenAfterTheWindowClosedIsIgnored)
{
    // A SafePointer turns null when its component is deleted, which is how a menu still open can
    // tell that its window has gone.
    juce::Component::SafePointer<GyrelleEditor> window (editor.get());
    editor.reset();
    ASSERT_EQ (window.getComponent(), nullptr);

    HostRecorder host (processor);
    GyrelleEditor::applyCurveMenuResult (window, curveSquare);

    EXPECT_EQ (table(), curve (curveFlat));
    // The value of an untouched processor; an edit would have made it -1.
    EXPECT_EQ (processor.currentPreset.load(), -2);
    EXPECT_TRUE (host.events.empty());
}

TEST_F (EditorWindow, InitResetsEverythingAndLeavesThePresetBoxEmptyWithoutApplyingAPreset)
{
    // Id 3 is preset 2, which brings a curve and the DRAW shape, so the reset has something to
    // undo in the table as well as in the parameters.
    editor->presetBox.setSelectedId (3, juce::sendNotificationSync);
    setParameter (processor, ParamIds::output, -6.0f);
    ASSERT_NE (table(), curve (curveFlat));

    HostRecorder host (processor);
    // Runs the handler at once, where a triggered click would wait for the message loop.
    editor->initButton.onClick();

    EXPECT_EQ (editor->presetBox.getSelectedId(), 0);
    EXPECT_EQ (processor.currentPreset.load(), -2);
    EXPECT_EQ (table(), curve (curveFlat));
    EXPECT_FLOAT_EQ (rawValue (processor, ParamIds::output), 0.0f);
    EXPECT_EQ ((int) rawValue (processor, ParamIds::shape), 0);
    // Emptying the box must not count as a choice: a preset applied on top would add gestures of
    // its own to the 16.
    EXPECT_EQ (host.matching ("begin").size(), 16u) << "one gesture per parameter, no preset applied on top";
}

TEST_F (EditorWindow, ClearFlattensTheCurveMarksItEditedAndLeavesTheShapeAlone)
{
    // Preset 2 is a DRAW preset with a curve that is not flat; the two assertions make sure of
    // both before CLEAR is tried.
    processor.applyPreset (2);
    ASSERT_EQ ((int) rawValue (processor, ParamIds::shape), (int) shapeDraw);
    ASSERT_NE (table(), curve (curveFlat));

    HostRecorder host (processor);
    editor->clearButton.onClick();

    EXPECT_EQ (table(), curve (curveFlat));
    EXPECT_EQ (processor.currentPreset.load(), -1);
    EXPECT_EQ ((int) rawValue (processor, ParamIds::shape), (int) shapeDraw);
    // One notice of changed state and no parameter gesture, in contrast to a curve chosen from the
    // menu, which also selects DRAW.
    EXPECT_EQ (host.events, (std::vector<std::string> { "state" }));
}

TEST_F (EditorWindow, ClosingAndReopeningTheWindowLeavesTheProcessorAsItWas)
{
    processor.applyPreset (12);
    // The window is then closed, opened and closed again, so both building and destroying it are
    // held against this copy.
    const auto before = table();
    editor.reset();
    editor = std::make_unique<GyrelleEditor> (processor);
    editor.reset();

    EXPECT_EQ (table(), before);
    // An attachment that wrote its value back while the window was being built would count as an
    // edit and turn this into -1.
    EXPECT_EQ (processor.currentPreset.load(), 12) << "opening the window is not an edit";
}
