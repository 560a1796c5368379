#pragma once

// The built standalone program, run as a user runs it from a terminal: on a display of its own,
// with a fresh home folder whose settings the case writes first, no sound card, and no JACK
// server but one the case starts.
#include "ChildProgram.h"
#include "PrivateDisplay.h"
#include "StandaloneSettings.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class StandaloneProgram
{
public:
    StandaloneProgram();
    ~StandaloneProgram();

    // Starts the program and waits for its window; an empty text, or what went wrong.
    juce::String start (const std::map<std::string, std::string>& environment = {});

    // At a point of the editor, which the window puts below its Options bar and the bar that
    // says the input is muted.
    void clickInEditor (int x, int y) const;
    void clickCloseButton() const;
    bool askToCloseAsTheDesktopDoes() const;

    // Each false when a menu or dialog did not open, or a menu did not close on the click.
    enum class OptionsItem { audioMidiSettings, resetToDefaultState };
    bool chooseFromOptionsMenu (OptionsItem item) const;

    // In the open Audio/MIDI Settings, the last audio system: JACK.
    bool chooseLastAudioSystem() const;

    // Once the radar's picture is steady (it is, with no audio running), does what a user does,
    // then waits until the radar's right half, where an aim at 90 degrees is drawn, changes:
    // only then has the program taken it in. False when nothing changed within a bound that a
    // working program never nears.
    bool doAndWaitForRadar (const std::function<void()>& action) const;

    bool isRunning() const { return program != nullptr && program->isRunning(); }

    // Ctrl+C in the program's terminal.
    void pressCtrlC();

    // The exit status, or nothing when the program still runs after a bound a hang would exceed.
    std::optional<int> waitForExit();

    juce::String output() const;

    // Where the window is on its screen, and one of its pixels as the screen shows it (0xRRGGBB).
    PrivateDisplay::Area windowArea() const;
    std::uint32_t windowPixel (int x, int y) const;

    const juce::File home;
    StandaloneSettings settings { home };

private:
    PrivateDisplay::Area waitForWindow (const std::string& title, std::chrono::milliseconds bound) const;
    PrivateDisplay::Area editorArea() const;
    void clickInWindow (int x, int y) const;

    enum class MenuEnd { first, last };
    bool chooseFromMenu (const std::function<void()>& openMenu, MenuEnd end) const;

    PrivateDisplay display;
    std::unique_ptr<ChildProgram> program;
};
