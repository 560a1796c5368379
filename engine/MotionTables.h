#pragma once

#include <cstdint>
#include <vector>

constexpr int numShapes = 7;

// "OFF", "SPIN", ... "DRAW" for 0..6; "?" for any other index.
const char* getShapeName (int index) noexcept;

struct DivisionInfo
{
    const char* name;
    double noteFraction;  // of a whole note; 0 in the bar rows
    int32_t bars;         // 0 in the note rows
};

constexpr int numDivisions = 17;
constexpr int defaultDivision = 3;  // "1 BAR"

const std::vector<DivisionInfo>& getDivisions();
double getCycleBeats (int divisionIndex, double beatsPerBar) noexcept;
int findDivisionIndex (const char* name) noexcept;
