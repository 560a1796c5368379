#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A JACK client of the test's own, as a user's player and recorder would be: it plays one tone
// into both of another client's inputs and measures what comes back from that client's outputs.
class JackTestClient
{
public:
    // Waits, within a bound, for the named server to take clients.
    explicit JackTestClient (const std::string& serverName);
    ~JackTestClient();

    bool isOpen() const { return client != nullptr; }

    // The full names of the other client's ports ("Gyrelle:in_1", ...), sorted.
    std::vector<std::string> portsOf (const std::string& clientName) const;

    // Our two outputs into its in_1 and in_2, its out_1 and out_2 into our two inputs.
    bool connectTo (const std::string& clientName);

    struct Levels
    {
        double left = 0.0, right = 0.0; // RMS
    };

    // What came back over about this long, once the tone has had the same time to settle;
    // nothing when the server stopped calling us.
    std::optional<Levels> measure (std::chrono::milliseconds length);

private:
    static int process (jack_nframes_t numFrames, void* self);

    jack_client_t* client = nullptr;
    jack_port_t* ourOutputs[2] {};
    jack_port_t* ourInputs[2] {};
    double tonePhase = 0.0;

    // The server's thread writes the counts and sums only between the test's start of a
    // measurement and its "done"; the test reads them after that.
    enum State { idle, settling, measuring, done };
    std::atomic<int> state { idle };
    long framesToSettle = 0;
    long framesToMeasure = 0;
    double sumOfSquares[2] {};

    JackTestClient (const JackTestClient&) = delete;
    JackTestClient& operator= (const JackTestClient&) = delete;
};
