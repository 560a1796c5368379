#pragma once

// Shared pieces of the window, radar and lane tests: a processor with a recorder of what a host
// would see (gestures, values, state notifications), synthetic mouse events, and a recorder of
// the areas a component asks to have repainted.
#include "GyrelleProcessor.h"
#include "MessageQueue.h"
#include "ParamIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace windowtest
{
using testmessages::deliverQueuedMessages;

// A knob's value box: the label its slider shows the value in.
inline juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// Types into a value box as a user does: the box opens a text field that takes the text at once,
// and Return in it posts a message that the message loop delivers later. False when the box would
// not open, as for a disabled knob.
inline bool typeIntoValueBox (juce::Slider& slider, const juce::String& text)
{
    slider.showTextBox();
    auto* box = valueBoxOf (slider);
    auto* field = box != nullptr ? box->getCurrentTextEditor() : nullptr;
    if (field == nullptr)
        return false;
    field->setText (text, true);
    field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    return true;
}

// Everything the processor tells its listeners, in order, as "begin shape", "set shape 6",
// "end shape" and "state" (a change outside the parameters).
struct HostRecorder : juce::AudioProcessorListener
{
    explicit HostRecorder (GyrelleProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        auto* parameter = processor.getParameters()[index];
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const float value = ranged != nullptr ? ranged->convertFrom0to1 (newValue) : newValue;
        events.push_back ("set " + idOf (index) + " " + juce::String (value, 1).toStdString());
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            events.push_back ("state");
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + idOf (index));
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + idOf (index));
    }

    std::string idOf (int index) const
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return withId->paramID.toStdString();
        return "?";
    }

    // The events with the given prefix, e.g. "set angle".
    std::vector<std::string> matching (const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const auto& e : events)
            if (e.rfind (prefix, 0) == 0)
                found.push_back (e);
        return found;
    }

    GyrelleProcessor& processor;
    std::vector<std::string> events;
};

inline float rawValue (GyrelleProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// Sets a parameter in its own units as the host would, outside any editor control.
inline void setParameter (GyrelleProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::Point<float> downPosition, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downPosition, now, 1, dragged);
}

// One press, drags through the given points, and a release at the last one.
inline void stroke (juce::Component& component, const std::vector<juce::Point<float>>& points)
{
    const auto down = points.front();
    component.mouseDown (mouseAt (component, down, down, false));
    for (size_t i = 1; i < points.size(); ++i)
        component.mouseDrag (mouseAt (component, points[i], down, true));
    component.mouseUp (mouseAt (component, points.back(), down, points.size() > 1));
}

// Installed on a component, it records every area the component or its children ask to have
// repainted; the component must be visible for repaints to reach it.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { everything = true; return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
    void releaseResources() override {}

    void clear() { areas.clear(); everything = false; }

    int count (juce::Rectangle<int> area) const
    {
        int n = 0;
        for (const auto& a : areas)
            n += a == area ? 1 : 0;
        return n;
    }

    std::vector<juce::Rectangle<int>> areas;
    bool everything = false;
};
} // namespace windowtest
