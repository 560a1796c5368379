// The window's menus as a user opens them: each is a window of its own on the screen, chosen
// from with the keys, its result reaching the editor through the framework's own callbacks.
#include "EditorOnScreenFixture.h"
#include "EditorWindowTestTools.h"
#include "LookTestTools.h"
#include "Palette.h"

#include "CurveTemplates.h"
#include "FactoryPresets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using windowtest::deliverQueuedMessages;
using windowtest::rawValue;
using windowtest::setParameter;

namespace
{
struct EditorMenusOnScreen : windowtest::EditorOnScreen
{
    EditorMenusOnScreen()
    {
        // A menu closes itself when no window of the program is active, as after a switch to
        // another program; the user's window is the active one.
        editor->toFront (true);
        // A menu follows the pointer when it lies over it; keep it out of the way.
        juce::Desktop::setMousePosition ({ 1270, 1010 });
        deliverQueuedMessages();
    }

    // The menu window the framework has opened, once the messages that open it are delivered.
    static juce::Component* openMenu()
    {
        deliverQueuedMessages();
        return juce::Component::getCurrentlyModalComponent();
    }

    // Moves down to the n-th item from the top and takes it.
    static void choose (juce::Component& menu, int n)
    {
        for (int i = 0; i < n; ++i)
            menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        deliverQueuedMessages();
    }
};

// Runs a refresh at the moment the box tells of a new choice, before its own handler reads it:
// the moment a 30 Hz tick can take in the running program.
struct TickOnChange : juce::ComboBox::Listener
{
    explicit TickOnChange (std::function<void()> t) : tick (std::move (t)) {}
    void comboBoxChanged (juce::ComboBox*) override { tick(); }
    std::function<void()> tick;
};
} // namespace

TEST_F (EditorMenusOnScreen, CurveMenuOpensInTheWindowsLookAndItsChoiceIsDrawn)
{
    editor->curveButton.triggerClick();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr) << "the CURVE button opens a menu";
    EXPECT_EQ (&menu->getLookAndFeel(), &editor->lookAndFeel);

    const auto picture = menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f);
    looktest::savePicture (picture, "curve-menu-open");
    EXPECT_EQ (picture.getPixelAt (4, menu->getHeight() / 2), Palette::panelFill) << "the menu's face";

    choose (*menu, curveSine);

    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "the menu closed";
    EXPECT_FLOAT_EQ (processor.drawTable[32].load(), 1.0f) << "the sine's crest a quarter into the cycle";
    EXPECT_EQ ((int) rawValue (processor, ParamIds::shape), (int) shapeDraw);
}

TEST_F (EditorMenusOnScreen, PresetChosenFromTheMenuIsAppliedWhenATickComesFirst)
{
    TickOnChange ticker ([this] { tick(); });
    editor->presetBox.addListener (&ticker);
    const auto& presets = getFactoryPresets();

    for (int id : { 8, 3 }) // under REALISTIC the n-th item is preset id n
    {
        const juce::String name (presets[(size_t) id - 1].name);
        setParameter (processor, ParamIds::mix, 40.0f);
        tick();
        ASSERT_EQ (editor->presetBox.getTextWhenNothingSelected(), "CUSTOM");

        editor->presetBox.showPopup();
        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (&menu->getLookAndFeel(), &editor->lookAndFeel);

        choose (*menu, id);

        EXPECT_EQ (processor.currentPreset.load(), id - 1) << name;
        EXPECT_FLOAT_EQ (rawValue (processor, ParamIds::angle), presets[(size_t) id - 1].angle) << name;
        tick();
        EXPECT_EQ (editor->presetBox.getText(), name);
    }

    editor->presetBox.removeListener (&ticker);
}

TEST_F (EditorMenusOnScreen, PresetChosenFromTheMenuGivesWayToWhateverChangesThePresetAfterIt)
{
    GyrelleProcessor earlier;
    const auto saved = [&earlier]
    {
        juce::MemoryBlock block;
        earlier.getStateInformation (block);
        return block;
    };
    earlier.applyPreset (11);
    const auto atAPreset = saved();
    earlier.resetToDefaults();
    const auto atTheDefaults = saved();

    struct Row
    {
        const char* what;
        std::function<void()> after;
        const char* shown;
        const char* placeholder;
    };

    const Row rows[] = {
        { "the host moves Output", [this] { setParameter (processor, ParamIds::output, -6.0f); }, "", "CUSTOM" },
        { "CLEAR is clicked", [this] { editor->clearButton.triggerClick(); }, "", "CUSTOM" },
        { "the host restores a project saved at another preset",
          [&] { processor.setStateInformation (atAPreset.getData(), (int) atAPreset.getSize()); },
          getFactoryPresets()[11].name, "PRESETS" },
        { "the host restores a project saved at the defaults",
          [&] { processor.setStateInformation (atTheDefaults.getData(), (int) atTheDefaults.getSize()); }, "", "PRESETS" },
    };

    for (const auto& row : rows)
    {
        // The menu opens at the item the box shows; from CUSTOM it opens at the top.
        setParameter (processor, ParamIds::mix, 40.0f);
        tick();
        editor->presetBox.showPopup();
        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr) << row.what;
        choose (*menu, 4); // HELICOPTER, the fourth item under REALISTIC
        ASSERT_EQ (processor.currentPreset.load(), 3) << row.what;

        // Before the next tick comes round.
        row.after();
        deliverQueuedMessages();
        tick();

        EXPECT_EQ (editor->presetBox.getText(), juce::String (row.shown)) << row.what;
        EXPECT_EQ (editor->presetBox.getTextWhenNothingSelected(), row.placeholder) << row.what;
    }
}
