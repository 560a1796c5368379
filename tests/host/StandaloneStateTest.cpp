// The standalone program keeps the effect's state in ~/.config/Gyrelle.settings and comes back
// with it on the next start, however a user ends it in order: the window's close button, a close
// the desktop asks for, or Ctrl+C in the terminal it was started from.
#include "StandaloneProgram.h"

#include <gtest/gtest.h>

namespace
{
// INIT's middle, in the editor.
constexpr int initX = 860 - 76 + 28;
constexpr int initY = 17 + 12;

enum class Change { none, init, resetToDefaultState };
enum class Ending { ctrlC, closeButton, desktopClose };

struct QuitCase
{
    const char* name;
    const char* whatTheUserNotices;
    Change change;
    Ending ending;
    float angleAtNextStart;
};

const QuitCase quitCases[] = {
    { "InitThenCtrlC", "INIT, then Ctrl+C: the next start is at the defaults", Change::init, Ending::ctrlC, 0.0f },
    { "InitThenCloseButton", "INIT, then the close button: the next start is at the defaults", Change::init, Ending::closeButton, 0.0f },
    { "InitThenDesktopClose", "INIT, then a close the desktop asks for: the next start is at the defaults", Change::init, Ending::desktopClose, 0.0f },
    { "ResetThenCtrlC", "Reset to default state, then Ctrl+C: the next start is at the defaults", Change::resetToDefaultState, Ending::ctrlC, 0.0f },
    { "NoChangeThenCtrlC", "no change, then Ctrl+C: the next start is where this one started", Change::none, Ending::ctrlC, 90.0f },
};

void PrintTo (const QuitCase& quit, std::ostream* out)
{
    *out << quit.whatTheUserNotices;
}

class StandaloneQuit : public ::testing::TestWithParam<QuitCase>
{
};

TEST_P (StandaloneQuit, KeepsTheStateOfTheWindowForTheNextStart)
{
    const auto& quit = GetParam();

    StandaloneProgram standalone;
    standalone.settings.setState ({ { "angle", 90.0f } });
    ASSERT_EQ (standalone.start(), juce::String());

    switch (quit.change)
    {
        case Change::none:
            break;
        case Change::init:
            ASSERT_TRUE (standalone.doAndWaitForRadar ([&] { standalone.clickInEditor (initX, initY); }))
                << "INIT did not move the aim on the radar";
            break;
        case Change::resetToDefaultState:
        {
            bool chosen = false;
            const auto reset = [&] { chosen = standalone.chooseFromOptionsMenu (StandaloneProgram::OptionsItem::resetToDefaultState); };
            ASSERT_TRUE (standalone.doAndWaitForRadar (reset))
                << (chosen ? "Reset to default state did not move the aim on the radar" : "the Options menu did not work");
            break;
        }
    }

    switch (quit.ending)
    {
        case Ending::ctrlC:
            standalone.pressCtrlC();
            break;
        case Ending::closeButton:
            standalone.clickCloseButton();
            break;
        case Ending::desktopClose:
            ASSERT_TRUE (standalone.askToCloseAsTheDesktopDoes());
            break;
    }

    const auto status = standalone.waitForExit();
    ASSERT_TRUE (status.has_value()) << "the program did not quit";
    EXPECT_EQ (*status, 0) << standalone.output();

    // A file without a state starts the program at the defaults.
    EXPECT_EQ (standalone.settings.keptParameter ("angle").value_or (0.0f), quit.angleAtNextStart);
}

INSTANTIATE_TEST_SUITE_P (Endings, StandaloneQuit, ::testing::ValuesIn (quitCases),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
