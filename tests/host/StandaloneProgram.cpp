#include "StandaloneProgram.h"

#include <csignal>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int editorWidth = 860;
constexpr int editorHeight = 600;
// The radar's right half, where the aim at 90 degrees is drawn; no menu or its shadow reaches it.
const PrivateDisplay::Area radarRightHalf { 180, 132, 160, 200 };

// Far beyond what starting, drawing or quitting takes even on a loaded machine.
constexpr auto patience = std::chrono::seconds (30);

bool waitUntil (const std::function<bool()>& condition, std::chrono::milliseconds bound = patience)
{
    const auto end = std::chrono::steady_clock::now() + bound;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    return true;
}

juce::File makeHome()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("gyrelle-home", {}, false);
    folder.createDirectory();
    return folder;
}
} // namespace

StandaloneProgram::StandaloneProgram()
    : home (makeHome())
{
}

StandaloneProgram::~StandaloneProgram()
{
    program.reset();
    home.deleteRecursively();
}

juce::String StandaloneProgram::start (const std::map<std::string, std::string>& environment)
{
    if (! display.isOpen())
        return "the test's own X server did not start";

    // No sound card and no JACK server of anyone else's, whatever this machine has.
    const auto alsaConfig = home.getChildFile ("asound.conf");
    alsaConfig.create();

    std::map<std::string, std::string> variables {
        { "HOME", home.getFullPathName().toStdString() },
        { "DISPLAY", display.name() },
        { "ALSA_CONFIG_PATH", alsaConfig.getFullPathName().toStdString() },
        { "JACK_NO_START_SERVER", "1" },
        { "JACK_DEFAULT_SERVER", "gyrelle-no-server-" + std::to_string (getpid()) },
    };

    for (const auto& [name, value] : environment)
        variables[name] = value;

    program = std::make_unique<ChildProgram> (std::vector<std::string> { GYRELLE_STANDALONE_PROGRAM }, variables,
                                              home.getChildFile ("output.log").getFullPathName().toStdString());

    // The shell maps its window before it gives it the editor's size.
    if (! waitUntil ([this] { return ! program->isRunning() || ! editorArea().isEmpty(); }))
        return "no window named Gyrelle appeared on " + juce::String (display.name()) + "; the program's output:\n" + output();

    if (! program->isRunning())
        return "the program ended by itself, status " + juce::String (*program->waitForExit ({})) + "; its output:\n" + output();

    return {};
}

PrivateDisplay::Area StandaloneProgram::waitForWindow (const std::string& title, std::chrono::milliseconds bound) const
{
    // The framework maps a window before it gives it its place and size: only an area that
    // stays put for a while is where it will be clicked.
    PrivateDisplay::Area window, last;
    int steadyReads = 0;

    waitUntil ([&]
    {
        window = display.findWindow (title);
        const bool same = ! window.isEmpty() && window.x == last.x && window.y == last.y
                          && window.width == last.width && window.height == last.height;
        steadyReads = same ? steadyReads + 1 : 0;
        last = window;
        return steadyReads >= 4;
    }, bound);

    return steadyReads >= 4 ? window : PrivateDisplay::Area();
}

PrivateDisplay::Area StandaloneProgram::windowArea() const
{
    return display.findWindow ("Gyrelle");
}

std::uint32_t StandaloneProgram::windowPixel (int x, int y) const
{
    const auto window = windowArea();
    const auto pixels = display.readPixels ({ window.x + x, window.y + y, 1, 1 });
    return pixels.empty() ? 0 : pixels.front();
}

void StandaloneProgram::clickInWindow (int x, int y) const
{
    const auto window = waitForWindow ("Gyrelle", patience);
    display.click (window.x + x, window.y + y);
}

PrivateDisplay::Area StandaloneProgram::editorArea() const
{
    // The editor fills the window's bottom, inside the same border as on its sides.
    const auto window = windowArea();
    const int border = (window.width - editorWidth) / 2;

    if (border < 0 || window.height < editorHeight + 2 * border)
        return {};

    return { window.x + border, window.y + window.height - border - editorHeight, editorWidth, editorHeight };
}

void StandaloneProgram::clickInEditor (int x, int y) const
{
    const auto editor = editorArea();
    display.click (editor.x + x, editor.y + y);
}

// The title bar's buttons, which the framework's window draws itself: Options at its left, the
// close button at its right.
void StandaloneProgram::clickCloseButton() const
{
    clickInWindow (windowArea().width - 14, 13);
}

bool StandaloneProgram::askToCloseAsTheDesktopDoes() const
{
    return display.askToClose ("Gyrelle");
}

bool StandaloneProgram::chooseFromOptionsMenu (OptionsItem item) const
{
    return chooseFromMenu ([this] { clickInWindow (38, 15); },
                           item == OptionsItem::resetToDefaultState ? MenuEnd::last : MenuEnd::first);
}

bool StandaloneProgram::chooseLastAudioSystem() const
{
    // The dialog's second row, below "Feedback Loop"; it lists ALSA, then JACK.
    const auto dialog = waitForWindow ("Audio/MIDI Settings", patience);
    if (dialog.isEmpty())
        return false;

    return chooseFromMenu ([&] { display.click (dialog.x + 325, dialog.y + 63); }, MenuEnd::last);
}

bool StandaloneProgram::chooseFromMenu (const std::function<void()>& openMenu, MenuEnd end) const
{
    openMenu();

    // A menu takes no choice in its first quarter second, against a click that opened it landing
    // on an item; the wait for it to stay put takes longer.
    const auto menu = waitForWindow ("menu", patience);
    if (menu.isEmpty())
        return false;

    display.click (menu.x + menu.width / 2, end == MenuEnd::first ? menu.y + 12 : menu.y + menu.height - 12);
    return waitUntil ([this] { return display.findWindow ("menu").isEmpty(); });
}

bool StandaloneProgram::doAndWaitForRadar (const std::function<void()>& action) const
{
    const auto readRadar = [this]
    {
        const auto editor = editorArea();
        auto area = radarRightHalf;
        area.x += editor.x;
        area.y += editor.y;
        return display.readPixels (area);
    };

    // The window shows before the editor has painted all of it: a change seen before the
    // picture settles would be taken for the effect of the action.
    std::vector<std::uint32_t> before;
    int steadyReads = 0;

    const auto settled = waitUntil ([&]
    {
        auto now = readRadar();
        steadyReads = (now == before && ! now.empty()) ? steadyReads + 1 : 0;
        before = std::move (now);
        return steadyReads >= 5;
    });

    if (! settled)
        return false;

    action();
    return waitUntil ([&] { return readRadar() != before; });
}

void StandaloneProgram::pressCtrlC()
{
    program->sendSignal (SIGINT);
}

std::optional<int> StandaloneProgram::waitForExit()
{
    return program->waitForExit (patience);
}

juce::String StandaloneProgram::output() const
{
    return program != nullptr ? juce::String (program->output()) : juce::String();
}
