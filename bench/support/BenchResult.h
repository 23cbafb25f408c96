#pragma once

// How every benchmark reports a figure it is judged by: one machine-readable line that
// bench/run-all gathers into the table, printed beside the benchmark's own text. The ratio is
// always the figure over its baseline measured in the same run; the goal comes from BenchGoals.h,
// so the table and the benchmark never disagree.
//
//   @result <benchmark> | <row> | <figure> | <baseline> | <unit> | <ratio> | <goal> | <met>
//
// <goal> is ">=0.7" or "<=3" (empty for a row shown without a goal); <met> is "yes", "no" or "-".
#include <cmath>
#include <cstdio>

struct BenchGoal
{
    enum Direction
    {
        none,
        atLeast,
        atMost
    };
    const char* benchmark;
    const char* row;
    Direction direction;
    double ratio;
    // How the ratio reads: as a share of the baseline ("%") or as a multiple of it ("x").
    bool asPercent;

    [[nodiscard]] bool met(double measured) const
    {
        return direction == atLeast ? measured >= ratio : direction == atMost ? measured <= ratio : true;
    }
};

// Prints the result line of `goal` for `figure` against `baseline`, both in `unit`.
inline void reportResult(const BenchGoal& goal, double figure, double baseline, const char* unit)
{
    const double ratio = baseline != 0 ? figure / baseline : NAN;
    char target[32] = "";
    if (goal.direction != BenchGoal::none)
        std::snprintf(target, sizeof target, "%s%g",
                      goal.direction == BenchGoal::atLeast ? ">=" : "<=", goal.ratio);
    const char* met = goal.direction == BenchGoal::none ? "-" : goal.met(ratio) ? "yes" : "no";
    std::printf("@result %s | %s | %.6g | %.6g | %s | %.4f | %s | %s | %s\n", goal.benchmark, goal.row,
                figure, baseline, unit, ratio, target, met, goal.asPercent ? "%" : "x");
    std::fflush(stdout);
}
