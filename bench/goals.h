#pragma once

// The goals the benchmarks hold their figures to, all in this one place;
// every other figure they print is shown without a verdict.

#include <QByteArray>

#include <cstdio>

namespace benchgoals {

// Bytes: each picture's button at or below what the peer writes for it. The
// peer deflates a lossless bitmap's pixels at level 9 and writes the movie
// CWS at level 9 where that is smaller; peerRuleBytes applies that to the
// same movie (see pictures.h).
inline constexpr const char *BytesGoal = "at or below the peer's rule";

// --batch of many small buttons against the floor that only replaces as
// many files with the picture's bytes.
inline constexpr double BatchCpuRatio = 1.5;
inline constexpr double BatchWallRatio = 1.3;
inline constexpr double BatchCallsPerLine = 16;

// The window's start to its first painted frame, against a minimal main
// window with a menu bar and a label.
inline constexpr double StartupRatio = 1.3;

[[nodiscard]] inline const char *verdict(bool met)
{
    return met ? "met" : "missed";
}

// "at most 1.5: met"
[[nodiscard]] inline QByteArray atMost(double figure, double goal)
{
    char text[64];
    std::snprintf(text, sizeof text, "at most %g: %s", goal, verdict(figure <= goal));
    return QByteArray(text);
}

} // namespace benchgoals
