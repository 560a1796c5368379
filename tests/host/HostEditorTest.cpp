// The plug-in's own window as a DAW shows it, and the standalone program's window on screen.
// Both need the private X server (the program's cases run with a display).
#include "HostedPlugin.h"
#include "PluginWindow.h"
#include "ThreadSafeXlib.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

namespace
{
// Runs a command and gives back what it printed, or nothing when it could not run.
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (10000);
    return output;
}

// The standalone program beside the VST3 bundle in this build tree.
juce::File standaloneProgram()
{
    return juce::File (HostedPlugin::bundlePath()).getParentDirectory().getSiblingFile ("Standalone").getChildFile ("Gyrelle");
}

struct WindowInfo
{
    juce::String id;
    int width = 0, height = 0;
};

// The top-level window of that name, from the X server's window tree.
WindowInfo findWindow (const juce::String& name)
{
    WindowInfo info;

    for (const auto& line : juce::StringArray::fromLines (run ({ "xwininfo", "-root", "-children" })))
    {
        // e.g.   0x200006 "Gyrelle": ("Gyrelle" "Gyrelle")  862x658+209+183  +209+183
        const auto trimmed = line.trim();
        if (! trimmed.contains ("\"" + name + "\":"))
            continue;

        info.id = trimmed.upToFirstOccurrenceOf (" ", false, false);
        const auto size = trimmed.fromLastOccurrenceOf (")", false, false).trim().upToFirstOccurrenceOf ("+", false, false);
        info.width = size.upToFirstOccurrenceOf ("x", false, false).getIntValue();
        info.height = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();
        break;
    }

    return info;
}

// A home folder of its own, so the run neither reads nor writes the user's settings.
struct TemporaryHome
{
    TemporaryHome() { folder.createDirectory(); }
    ~TemporaryHome() { folder.deleteRecursively(); }
    const juce::File folder = juce::File::createTempFile ("home");
};

// The program under test, ended when the case ends however it ends.
struct RunningProgram
{
    ~RunningProgram()
    {
        process.kill();
        process.waitForProcessToFinish (5000);
    }

    juce::ChildProcess process;
};
} // namespace

TEST (HostStandaloneWindow, StandaloneProgramShowsTheWindowPaintedByTheEditor)
{
    const auto program = standaloneProgram();
    ASSERT_TRUE (program.existsAsFile()) << program.getFullPathName();

    TemporaryHome home;
    ASSERT_TRUE (home.folder.isDirectory());

    RunningProgram running;
    auto& app = running.process;
    ASSERT_TRUE (app.start ({ "env", "HOME=" + home.folder.getFullPathName(), program.getFullPathName() }));

    // The shell maps its window before it takes the editor's size, so wait for the size too.
    WindowInfo window;
    for (int i = 0; i < 100 && window.width < 860; ++i)
    {
        juce::Thread::sleep (200);
        window = findWindow ("Gyrelle");
    }

    ASSERT_TRUE (window.id.isNotEmpty()) << "no window named Gyrelle appeared; the program is "
                                         << (app.isRunning() ? "running" : "gone: " + app.readAllProcessOutput())
                                         << "\n" << run ({ "xwininfo", "-root", "-children" });
    EXPECT_GE (window.width, 860);
    EXPECT_GE (window.height, 600);
    EXPECT_LE (window.width, 860 + 8) << "the window is the editor and a thin frame";

    // The window's picture, taken from the X server: the editor's backdrop below the TONE panel.
    // (The program is a separate build of the editor; its colour is written out here.)
    const juce::Colour backdrop (0xff180d17);
    juce::Image shot;
    for (int i = 0; i < 25 && ! shot.isValid(); ++i)
    {
        juce::Thread::sleep (200);
        juce::TemporaryFile png (".png");
        run ({ "import", "-window", window.id, png.getFile().getFullPathName() });
        const auto image = juce::ImageFileFormat::loadFrom (png.getFile());
        if (image.isValid() && image.getPixelAt (image.getWidth() / 2, image.getHeight() - 4) == backdrop)
            shot = image;
    }

    EXPECT_TRUE (shot.isValid()) << "the editor's backdrop never showed at the window's bottom";
}
