#pragma once

// The draw-table templates of the CURVE menu, 0 KEEP to 14 HEARTBEAT.
enum CurveTemplate : int
{
    curveKeep = 0,
    curveFlat,
    curveRampUp,
    curveRampDown,
    curveSine,
    curveTriangle,
    curveSquare,
    curveStairs4,
    curveStairs8,
    curveRandom,
    curveFigure8,
    curveWalkPast,
    curveWhirlpool,
    curveBounce,
    curveHeartbeat
};

constexpr int numCurveTemplates = 15;

const char* getCurveName (int index) noexcept;

// Writes the 128 points of templates 1..14; KEEP and unknown codes write nothing.
void fillCurve (int curveTemplate, float* points) noexcept;
