// Numbers no host should send, sent the way a DAW's automation sends them through the loaded
// module: to the controller from the message thread, and in the next process call's parameter
// changes. With the window closed, open, or opened afterwards, the project keeps only values in
// each parameter's range, the host reads them back in 0..1 and the window never hangs.
#include "HangGuard.h"
#include "HostProject.h"
#include "HostedPlugin.h"
#include "MessageQueue.h"
#include "PluginWindow.h"
#include "ThreadSafeXlib.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

namespace
{
// Each parameter's range in its own units, as the project stores it (a choice's index).
struct Stored { const char* id; float lowest, highest; bool isSwitch; };
const Stored storedRanges[] = {
    { "angle", 0.0f, 360.0f, false },   { "shape", 0.0f, 6.0f, false },     { "sync", 0.0f, 1.0f, true },
    { "division", 0.0f, 16.0f, false }, { "rate", 0.02f, 20.0f, false },    { "range", 0.0f, 360.0f, false },
    { "ccw", 0.0f, 1.0f, true },        { "phase", 0.0f, 100.0f, false },   { "smooth", 0.0f, 500.0f, false },
    { "drawStep", 0.0f, 1.0f, true },   { "width", 0.0f, 180.0f, false },   { "depth", 0.0f, 100.0f, false },
    { "rearTone", 0.0f, 18.0f, false }, { "mix", 0.0f, 100.0f, false },     { "output", -24.0f, 12.0f, false },
    { "monoSafe", 0.0f, 1.0f, true },
};

struct Sent { float normalised; const char* what; };
const Sent numbersNoHostShouldSend[] = {
    { std::numeric_limits<float>::quiet_NaN(), "NaN" },  { std::numeric_limits<float>::infinity(), "+inf" },
    { -std::numeric_limits<float>::infinity(), "-inf" }, { 1.0e30f, "1e30" },
    { -5.0f, "-5" },                                     { 1.0e-40f, "1e-40" },
};

enum class Window { closed, open, openedAfterwards };

class HostParameterNumbersTest : public ::testing::TestWithParam<Window>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (plugin.loaded()) << plugin.loadError;
        plugin.prepare (48000.0, 256);

        if (GetParam() == Window::open)
            openWindow();
    }

    void TearDown() override { closeWindow(); }

    void openWindow()
    {
        editor.reset (plugin.instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        shown = std::make_unique<PluginWindow> (*editor);
    }

    void closeWindow()
    {
        shown.reset();
        editor.reset();
    }

    // One block of steady input; whether it came out as numbers.
    bool playsFinite()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, 0.5f), buffer.setSample (1, i, -0.4f);
        plugin.process (buffer);
        return HostedPlugin::allFinite (buffer);
    }

    ThreadSafeXlib xlib; // before the plug-in is loaded
    HostedPlugin plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<PluginWindow> shown;
};

std::string windowName (Window w)
{
    return w == Window::closed ? "window closed" : w == Window::open ? "window open" : "window opened afterwards";
}

void PrintTo (Window w, std::ostream* out) { *out << windowName (w); }
} // namespace

TEST_P (HostParameterNumbersTest, ProjectKeepsOnlyValuesInRangeAndTheWindowNeverHangs)
{
    const auto& params = plugin.instance->getParameters();
    ASSERT_GE (params.size(), 16);

    for (int index = 0; index < 16; ++index)
    {
        auto* parameter = params[index];

        for (const auto& sent : numbersNoHostShouldSend)
        {
            const auto what = parameter->getName (100).toStdString() + " sent " + sent.what + ", " + windowName (GetParam());
            {
                // A window that re-notifies a value keeps the host's message thread forever.
                const HangGuard guard (what, std::chrono::seconds (20));
                parameter->setValue (sent.normalised);
                EXPECT_TRUE (playsFinite()) << what;

                if (GetParam() == Window::openedAfterwards)
                    openWindow();

                testmessages::deliverMessagesFor (GetParam() == Window::closed ? 0 : 40);

                if (GetParam() == Window::openedAfterwards)
                    closeWindow();
            }

            const auto project = saveState (plugin);
            auto xml = pluginXml (componentStateOf (project).pluginBlock);
            ASSERT_NE (xml, nullptr) << what;

            for (const auto& range : storedRanges)
            {
                auto* saved = xml->getChildByAttribute ("id", range.id);
                ASSERT_NE (saved, nullptr) << what << ": " << range.id;
                const auto text = saved->getStringAttribute ("value");
                const float value = (float) text.getDoubleValue();
                EXPECT_TRUE (! text.containsIgnoreCase ("nan") && ! text.containsIgnoreCase ("inf")
                             && value >= range.lowest && value <= range.highest)
                    << what << ": the project holds " << range.id << "=" << text;
            }

            // Reopened, the host reads every value back from the plug-in's parameters.
            restoreState (plugin, project);
            const auto values = hostValues (plugin);
            for (int i = 0; i < 16; ++i)
            {
                EXPECT_TRUE (values[(size_t) i] >= 0.0f && values[(size_t) i] <= 1.0f)
                    << what << ": the host reads " << params[i]->getName (100) << " as " << values[(size_t) i];
                if (storedRanges[i].isSwitch)
                    EXPECT_TRUE (values[(size_t) i] == 0.0f || values[(size_t) i] == 1.0f)
                        << what << ": the switch " << params[i]->getName (100) << " reads " << values[(size_t) i];
            }

            parameter->setValue (parameter->getDefaultValue());
            EXPECT_TRUE (playsFinite()) << what << ", then its default";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryWindowState, HostParameterNumbersTest,
                          ::testing::Values (Window::closed, Window::open, Window::openedAfterwards),
                          [] (const auto& info) { return info.param == Window::closed ? std::string ("WindowClosed")
                                                         : info.param == Window::open ? std::string ("WindowOpen")
                                                                                      : std::string ("WindowOpenedAfterwards"); });
