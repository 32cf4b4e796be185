#pragma once

#include <benchmark/benchmark.h>

namespace stonemarch
{
// Runs subject and reference once each in every iteration of state, the order
// swapped every iteration, so that a ratio of the two comes from one run and
// a loaded machine slows both alike. Each returns the seconds it took; the
// iteration's time is the subject's. The totals are added to subjectSeconds
// and referenceSeconds.
template <typename Subject, typename Reference>
void timeAlternately(benchmark::State& state, Subject&& subject, Reference&& reference, double& subjectSeconds,
                     double& referenceSeconds)
{
    bool subjectFirst = true;

    for (auto _ : state)
    {
        double s = 0.0;
        double r = 0.0;
        if (subjectFirst)
        {
            s = subject();
            r = reference();
        }
        else
        {
            r = reference();
            s = subject();
        }
        subjectFirst = !subjectFirst;
        state.SetIterationTime(s);
        subjectSeconds += s;
        referenceSeconds += r;
    }
}
} // namespace stonemarch
