/*
 * Gives the engine tests repeatable input, one-call rendering and a curve table to draw in. A test
 * prepares an engine, builds input with noise() or a plain vector, and gets a new Stereo back from
 * render(), which the mono and stereo wrappers call. The engine is passed by reference and keeps
 * its state, so successive renders on it continue one another.
 */
#pragma once

#include "MotionEngine.h"
#include "MotionShapes.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engineTest
{
// Deterministic noise in -amplitude..+amplitude.
inline std::vector<float> noise (size_t n, uint32_t seed, float amplitude = 0.5f)
{
    std::vector<float> v (n);
    for (size_t i = 0; i < n; ++i)
    {
        const auto h = hashUint32 (seed * 0x9E3779B9u + static_cast<uint32_t> (i));
        // The shift keeps 24 bits, which a float holds exactly: 0 gives -amplitude, 8388608 gives
        // 0, and 16777215 stays just under +amplitude.
        v[i] = amplitude * (static_cast<float> (h >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

inline bool sameBits (float a, float b)
{
    // Comparing bit patterns tells +0 from -0 and lets a NaN equal an identical NaN, unlike == on
    // floats.
    uint32_t x, y;
    std::memcpy (&x, &a, 4);
    std::memcpy (&y, &b, 4);
    return x == y;
}

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0) : left (n), right (n) {}
    size_t size() const { return left.size(); }
};

// Renders a block: stereo when `right` is given, mono otherwise.
inline Stereo render (MotionEngine& engine, const std::vector<float>& left, const std::vector<float>* right,
                      const MotionParams& params, const HostTiming& timing = {})
{
    Stereo out (left.size());
    // The block length comes from left alone, so right must hold at least as many samples.
    engine.process (left.data(), right != nullptr ? right->data() : nullptr, out.left.data(), out.right.data(),
                    static_cast<int> (left.size()), params, timing);
    return out;
}

inline Stereo renderMono (MotionEngine& engine, const std::vector<float>& in, const MotionParams& params,
                          const HostTiming& timing = {})
{
    return render (engine, in, nullptr, params, timing);
}

inline Stereo renderStereo (MotionEngine& engine, const std::vector<float>& left, const std::vector<float>& right,
                            const MotionParams& params, const HostTiming& timing = {})
{
    return render (engine, left, &right, params, timing);
}

inline bool allFinite (const std::vector<float>& v)
{
    for (auto x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}

// A draw table that outlives the engines pointing at it.
struct DrawTable
{
    std::array<std::atomic<float>, drawTableSize> points;

    DrawTable()
    {
        // Stored explicitly so that a load before any set() has a defined value, 0.
        for (auto& p : points)
            p.store (0.0f);
    }

    template <typename Function>
    explicit DrawTable (Function pointAt) : DrawTable()
    {
        for (int i = 0; i < drawTableSize; ++i)
            points[static_cast<size_t> (i)].store (pointAt (i));
    }

    const std::atomic<float>* data() const { return points.data(); }
    void set (int i, float v) { points[static_cast<size_t> (i)].store (v); }
};

inline MotionEngine& prepared (MotionEngine& engine, double rate = 44100.0)
{
    engine.prepare (rate);
    return engine;
}

constexpr double rate44k = 44100.0;
}
