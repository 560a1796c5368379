/*
 * Runs a JACK client that plays a sine from its process callback and takes the RMS of what returns
 * on its two inputs. The constructor opens, registers and activates; connectTo wires the ports,
 * and measure then starts a run. The test's thread and JACK's share the counters and sums, handed
 * over through the atomic state: measure moves it from idle to settling, the callback on to
 * measuring and done, and measure back to idle.
 */
#include "JackTestClient.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
constexpr double toneHz = 441.0;
// Peak, not RMS: the sine leaves at 0.25 / sqrt (2), about 0.177 RMS, the figure to hold returned
// levels against.
constexpr double toneLevel = 0.25;
} // namespace

JackTestClient::JackTestClient (const std::string& serverName)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    // A server just launched may not accept clients yet, so opening is retried; JackNoStartServer
    // makes an attempt fail instead of launching another server.
    while (client == nullptr && std::chrono::steady_clock::now() < end)
    {
        jack_status_t status {};
        client = jack_client_open ("GyrelleTest", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                                   serverName.c_str());
        if (client == nullptr)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    if (client == nullptr)
        return;

    const char* const names[2][2] = { { "out_L", "out_R" }, { "in_L", "in_R" } };

    for (int channel = 0; channel < 2; ++channel)
    {
        ourOutputs[channel] = jack_port_register (client, names[0][channel], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        ourInputs[channel] = jack_port_register (client, names[1][channel], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }

    // Callbacks can begin as soon as the client is active, so the ports and this function must be
    // in place first.
    jack_set_process_callback (client, process, this);

    if (jack_activate (client) != 0)
    {
        // A null client is how isOpen() reports failure, and it keeps the destructor from closing
        // twice.
        jack_client_close (client);
        client = nullptr;
    }
}

JackTestClient::~JackTestClient()
{
    if (client != nullptr)
        jack_client_close (client);
}

std::vector<std::string> JackTestClient::portsOf (const std::string& clientName) const
{
    std::vector<std::string> names;
    const auto pattern = "^" + clientName + ":";

    if (const char** ports = jack_get_ports (client, pattern.c_str(), nullptr, 0))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            names.emplace_back (*port);
        jack_free (ports);
    }

    std::sort (names.begin(), names.end());
    return names;
}

bool JackTestClient::connectTo (const std::string& clientName)
{
    bool connected = true;

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto number = std::to_string (channel + 1);
        // With connected tested last, channel 2 is still tried after channel 1 has failed.
        connected = jack_connect (client, jack_port_name (ourOutputs[channel]), (clientName + ":in_" + number).c_str()) == 0
                    && jack_connect (client, (clientName + ":out_" + number).c_str(), jack_port_name (ourInputs[channel])) == 0
                    && connected;
    }

    return connected;
}

std::optional<JackTestClient::Levels> JackTestClient::measure (std::chrono::milliseconds length)
{
    const auto frames = (long) (jack_get_sample_rate (client) * (double) length.count() / 1000.0);

    framesToSettle = frames;
    framesToMeasure = frames;
    sumOfSquares[0] = sumOfSquares[1] = 0.0;
    // The release store publishes the counts and cleared sums, so it must come after them.
    state.store (settling, std::memory_order_release);

    // Settling and measuring take one length each; 500 ms gives a limit of 31 s.
    const auto end = std::chrono::steady_clock::now() + 2 * length + std::chrono::seconds (30);

    while (state.load (std::memory_order_acquire) != done)
    {
        if (std::chrono::steady_clock::now() >= end)
        {
            // The server's thread may still write: this object keeps its client until it goes.
            return std::nullopt;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    state.store (idle, std::memory_order_relaxed);
    return Levels { std::sqrt (sumOfSquares[0] / (double) frames), std::sqrt (sumOfSquares[1] / (double) frames) };
}

int JackTestClient::process (jack_nframes_t numFrames, void* self)
{
    auto& owner = *static_cast<JackTestClient*> (self);
    const double step = 2.0 * M_PI * toneHz / jack_get_sample_rate (owner.client);

    auto* left = static_cast<float*> (jack_port_get_buffer (owner.ourOutputs[0], numFrames));
    auto* right = static_cast<float*> (jack_port_get_buffer (owner.ourOutputs[1], numFrames));

    for (jack_nframes_t i = 0; i < numFrames; ++i)
    {
        left[i] = right[i] = (float) (toneLevel * std::sin (owner.tonePhase));
        // The phase carries over between blocks, so the tone has no jumps, and wrapping keeps it
        // below 2 pi.
        owner.tonePhase = std::fmod (owner.tonePhase + step, 2.0 * M_PI);
    }

    const int current = owner.state.load (std::memory_order_acquire);

    if (current == settling)
    {
        // Settling ends on a whole block: 24000 frames in blocks of 256 take 94 blocks, and
        // measuring starts with the next.
        owner.framesToSettle -= (long) numFrames;
        if (owner.framesToSettle <= 0)
            owner.state.store (measuring, std::memory_order_release);
    }
    else if (current == measuring)
    {
        // The last block counts only in part: after 93 blocks of 256, 192 of 24000 frames remain,
        // so the sums cover exactly the frames measure divides by.
        const auto count = (jack_nframes_t) std::min<long> (numFrames, owner.framesToMeasure);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (owner.ourInputs[channel], numFrames));
            for (jack_nframes_t i = 0; i < count; ++i)
                owner.sumOfSquares[channel] += (double) in[i] * in[i];
        }

        owner.framesToMeasure -= (long) count;
        if (owner.framesToMeasure <= 0)
            owner.state.store (done, std::memory_order_release);
    }

    return 0;
}
