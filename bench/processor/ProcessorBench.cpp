// GyrelleProcessor::processBlock against MotionEngine::process on the same blocks, in one run,
// at 48 kHz: stereo, SPIN, Mono Safe off, with a playing host's play head.
//
//   build/bench/gyrelle_processor_bench --benchmark_min_time=0.5
//
// overhead_pct is the processor's time over the engine's for the same blocks: what the snapshot
// of the parameters and the host timing cost per block. Time is the processor's block.
// hostAutomationOfEveryParameter: what one parameter change from a host costs the plug-in.

#include "GyrelleProcessor.h"
#include "ParamIds.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int numBuffers = 16;  // a few distinct blocks, processed in place in turn

class PlayingHost : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setPpqPosition (ppq);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (true);
        return info;
    }

    double ppq = 0.0;
};

// The processor as a host leaves it, prepared, with a set of host buffers of one block size.
struct Rig
{
    explicit Rig (int blockSize)
    {
        set (ParamIds::shape, 1.0f);     // SPIN
        set (ParamIds::monoSafe, 0.0f);  // the far-ear delay on
        processor.setPlayHead (&host);
        processor.prepareToPlay (benchRate, blockSize);

        for (int b = 0; b < numBuffers; ++b)
        {
            buffers.emplace_back (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffers.back().setSample (ch, i, 0.5f * std::sin (0.01f * (float) (b * blockSize + i) * (float) (ch + 1)));
        }

        beatsPerBlock = 120.0 / 60.0 * blockSize / benchRate;
    }

    void set (const juce::String& id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    GyrelleProcessor processor;
    PlayingHost host;
    std::vector<juce::AudioBuffer<float>> buffers;
    juce::MidiBuffer midi;
    double beatsPerBlock = 0.0;
};

// Each iteration runs one block through the processor and the same block through a bare engine,
// in turn, so that both see the same machine at the same moment: the overhead stays readable on
// a busy machine where two separate rows would drift apart by more than the overhead itself.
void processorOverEngine (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;

    const int blockSize = static_cast<int> (state.range (0));
    Rig withProcessor (blockSize), bare (blockSize);
    const auto params = bare.processor.readMotionParams();

    HostTiming timing;
    timing.isPlaying = true;
    timing.hasPpq = true;

    Clock::duration processorTime {}, engineTime {};
    int b = 0;

    for (auto _ : state)
    {
        auto& buffer = withProcessor.buffers[(size_t) b];
        const auto t0 = Clock::now();
        withProcessor.processor.processBlock (buffer, withProcessor.midi);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();

        auto& same = bare.buffers[(size_t) b];
        {
            // The processor's own guard, so that the comparison leaves out nothing but the processor.
            juce::ScopedNoDenormals noDenormals;
            bare.processor.engine.process (same.getReadPointer (0), same.getReadPointer (1),
                                           same.getWritePointer (0), same.getWritePointer (1),
                                           blockSize, params, timing);
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();

        processorTime += t1 - t0;
        engineTime += t2 - t1;
        state.SetIterationTime (std::chrono::duration<double> (t1 - t0).count());

        withProcessor.host.ppq += withProcessor.beatsPerBlock;
        timing.ppqPosition += bare.beatsPerBlock;
        b = (b + 1) % numBuffers;
    }

    const auto blocks = static_cast<double> (state.iterations());
    const auto processorNs = std::chrono::duration<double, std::nano> (processorTime).count() / blocks;
    const auto engineNs = std::chrono::duration<double, std::nano> (engineTime).count() / blocks;

    state.counters["engine_ns"] = engineNs;
    state.counters["processor_ns"] = processorNs;
    state.counters["overhead_pct"] = (processorNs / engineNs - 1.0) * 100.0;
    state.counters["ns_per_sample"] = processorNs / blockSize;
    state.SetLabel ("stereo SPIN monoSafe off, 48 kHz");
}

// What a host's automation costs the plug-in's side: each iteration moves all sixteen parameters
// the way the wrapper does (normalised values, listeners told), between two grid values each, as
// an automation lane does while it plays. Time is per parameter change.
void hostAutomationOfEveryParameter (benchmark::State& state)
{
    Rig rig (64);
    const auto& parameters = rig.processor.getParameters();
    int flip = 0;

    for (auto _ : state)
    {
        const float value = flip == 0 ? 0.25f : 0.75f;
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (value);
        flip ^= 1;
    }

    state.SetItemsProcessed (state.iterations() * parameters.size());
    state.counters["ns_per_change"] = benchmark::Counter ((double) (state.iterations() * parameters.size()),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (processorOverEngine)->ArgName ("block")->Arg (64)->Arg (512)->Arg (2048)->UseManualTime();
BENCHMARK (hostAutomationOfEveryParameter);

int main (int argc, char** argv)
{
    // The parameter tree runs a message-thread timer, so the framework is set up as a host would.
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
