// MotionEngine::process at 48 kHz in 512-sample blocks, against a plain copy of the same buffers.
// Default settings (depth 50 %, rear tone 6 dB, width 180), one cycle per bar at 120 BPM with
// the host playing; denormals flushed as in the processor.
//
//   build-engine/bench/gyrelle_engine_bench --benchmark_min_time=0.2
//
// Counters, all per sample frame (a left and a right output sample):
//   time_per_sample     CPU time per frame
//   realtime_x          seconds of audio per second of CPU (shown as a rate, "/s")
//   copy_ns_per_sample  a plain copy of the same buffers, the floor
//   x_copy              how many times the copy's time the engine takes

#include "MotionEngine.h"
#include "MotionShapes.h"
#include "MotionTables.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace
{
constexpr double benchRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 64;  // a few distinct blocks, so the input is not one cached buffer

// The processor flushes denormals around every block; so does the benchmark.
void flushDenormals()
{
   #if defined(__SSE__) || defined(_M_X64)
    _mm_setcsr (_mm_getcsr() | 0x8040);  // FTZ | DAZ
   #endif
}

struct Buffers
{
    std::vector<float> inL, inR, outL, outR;

    Buffers()
        : inL (blockSize * numBlocks), inR (blockSize * numBlocks),
          outL (blockSize * numBlocks), outR (blockSize * numBlocks)
    {
        for (size_t i = 0; i < inL.size(); ++i)
        {
            inL[i] = static_cast<float> (hashUint32 (static_cast<uint32_t> (2 * i)) >> 8) / 16777216.0f - 0.5f;
            inR[i] = static_cast<float> (hashUint32 (static_cast<uint32_t> (2 * i + 1)) >> 8) / 16777216.0f - 0.5f;
        }
    }

    float* block (std::vector<float>& v, int b) { return v.data() + b * blockSize; }
};

void copyBlock (Buffers& buffers, int b, bool stereo)
{
    std::memcpy (buffers.block (buffers.outL, b), buffers.block (buffers.inL, b), blockSize * sizeof (float));
    if (stereo)
        std::memcpy (buffers.block (buffers.outR, b), buffers.block (buffers.inR, b), blockSize * sizeof (float));
    else
        std::memcpy (buffers.block (buffers.outR, b), buffers.block (buffers.inL, b), blockSize * sizeof (float));
    benchmark::ClobberMemory();
}

// The copy's time per frame, measured once per layout so that every row can show its ratio.
double copyNanosPerFrame (bool stereo)
{
    static double cached[2] = { 0.0, 0.0 };
    auto& result = cached[stereo ? 1 : 0];

    if (result == 0.0)
    {
        Buffers buffers;
        constexpr int rounds = 20000;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; ++r)
            copyBlock (buffers, r % numBlocks, stereo);
        const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        result = spent.count() / (static_cast<double> (rounds) * blockSize);
    }

    return result;
}

void addCounters (benchmark::State& state, bool stereo)
{
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["time_per_sample"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / benchRate, benchmark::Counter::kIsRate);
    state.counters["copy_ns_per_sample"] = copyNanosPerFrame (stereo);
}

void copyBench (benchmark::State& state)
{
    flushDenormals();
    const bool stereo = state.range (0) != 0;
    Buffers buffers;
    int b = 0;

    for (auto _ : state)
    {
        copyBlock (buffers, b, stereo);
        b = (b + 1) % numBlocks;
    }

    addCounters (state, stereo);
    state.SetLabel (stereo ? "copy stereo" : "copy mono");
}

void processBench (benchmark::State& state)
{
    flushDenormals();
    const bool stereo = state.range (0) != 0;
    const auto shape = static_cast<int32_t> (state.range (1));
    const bool monoSafe = state.range (2) != 0;

    std::array<std::atomic<float>, drawTableSize> table;
    for (int i = 0; i < drawTableSize; ++i)
        table[static_cast<size_t> (i)].store (static_cast<float> (std::sin (6.283185307179586 * i / drawTableSize)));

    MotionEngine engine;
    engine.drawTable = table.data();
    engine.prepare (benchRate);

    MotionParams params;
    params.shape = shape;
    params.monoSafe = monoSafe;

    HostTiming timing;
    timing.isPlaying = true;
    timing.hasPpq = true;
    const double beatsPerBlock = timing.bpm / 60.0 * blockSize / benchRate;

    Buffers buffers;
    int b = 0;
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        engine.process (buffers.block (buffers.inL, b), stereo ? buffers.block (buffers.inR, b) : nullptr,
                        buffers.block (buffers.outL, b), buffers.block (buffers.outR, b), blockSize, params, timing);
        benchmark::ClobberMemory();
        timing.ppqPosition += beatsPerBlock;
        b = (b + 1) % numBlocks;
    }

    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    addCounters (state, stereo);
    state.counters["x_copy"] = spent.count() / frames / copyNanosPerFrame (stereo);

    std::string label = stereo ? "stereo " : "mono ";
    label += getShapeName (shape);
    label += monoSafe ? " monoSafe on" : " monoSafe off";
    state.SetLabel (label);
}
}

BENCHMARK (copyBench)->ArgNames ({ "stereo" })->Arg (0)->Arg (1);

BENCHMARK (processBench)
    ->ArgNames ({ "stereo", "shape", "monoSafe" })
    ->ArgsProduct ({ { 0, 1 }, { shapeOff, shapeSpin, shapeDraw }, { 1, 0 } });
