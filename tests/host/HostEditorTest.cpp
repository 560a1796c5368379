// The plug-in's own window as a DAW shows it, and the standalone program's window on screen, each
// on an X server of the case's own.
#include "HostedPlugin.h"
#include "PluginWindow.h"
#include "StandaloneProgram.h"
#include "ThreadSafeXlib.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace
{
class HostEditorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (plugin.loaded()) << plugin.loadError; }

    std::unique_ptr<juce::AudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<juce::AudioProcessorEditor> (plugin.instance->createEditorIfNeeded());
    }

    ThreadSafeXlib xlib; // before the plug-in is loaded
    HostedPlugin plugin;
};
} // namespace

TEST_F (HostEditorTest, PluginOffersItsOwnWindowAtTheFixedSize)
{
    ASSERT_TRUE (plugin.instance->hasEditor());
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 860);
    EXPECT_EQ (editor->getHeight(), 600);

    {
        PluginWindow shown (*editor);
        ASSERT_TRUE (editor->isShowing());
        EXPECT_EQ (editor->getWidth(), 860) << "attaching the view keeps the plug-in's size";
        EXPECT_EQ (editor->getHeight(), 600);
        EXPECT_EQ (shown.window.getContentComponent()->getBounds().getWidth(), 860);
    }

    EXPECT_EQ (plugin.instance->getActiveEditor(), editor.get());
}

TEST_F (HostEditorTest, WindowSurvivesAutomationWhileOpenAndReopensLikeNew)
{
    for (int round = 0; round < 2; ++round)
    {
        auto editor = openEditor();
        ASSERT_NE (editor, nullptr) << "round " << round;
        PluginWindow shown (*editor);

        // The host moves parameters the window shows: the preset box, the shape box, the knobs.
        plugin.set ("Shape", "DRAW");
        plugin.set ("Sync", "Off");
        plugin.set ("Width", "90");
        plugin.set ("Mono Safe", "Off");

        EXPECT_EQ (editor->getWidth(), 860) << "round " << round;
        EXPECT_EQ (editor->getHeight(), 600) << "round " << round;
    }

    EXPECT_EQ (plugin.instance->getActiveEditor(), nullptr) << "closing the window released the editor";
}

TEST (HostStandaloneWindow, StandaloneProgramShowsTheWindowPaintedByTheEditor)
{
    StandaloneProgram standalone;
    ASSERT_EQ (standalone.start(), juce::String());

    // The shell maps its window before it takes the editor's size, so wait for the size too.
    auto window = standalone.windowArea();
    for (int i = 0; i < 100 && window.width < 860; ++i)
    {
        juce::Thread::sleep (200);
        window = standalone.windowArea();
    }

    EXPECT_GE (window.width, 860);
    EXPECT_GE (window.height, 600);
    EXPECT_LE (window.width, 860 + 8) << "the window is the editor and a thin frame";

    // The window's picture, as the X server shows it: the editor's backdrop below the TONE panel.
    // (The program is a separate build of the editor; its colour is written out here.)
    const std::uint32_t backdrop = 0x180d17;
    bool shown = false;
    for (int i = 0; i < 25 && ! shown; ++i)
    {
        juce::Thread::sleep (200);
        shown = standalone.windowPixel (window.width / 2, window.height - 4) == backdrop;
    }

    EXPECT_TRUE (shown) << "the editor's backdrop never showed at the window's bottom";
}
