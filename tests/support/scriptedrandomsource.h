#pragma once

#include "randomsource.h"

#include <QQueue>

namespace vantor {

// Hands out queued fractions (then 0), recording the seeds, for tests.
class ScriptedRandomSource : public RandomSource
{
public:
    void seed(unsigned int value) override { seeds.enqueue(value); }
    double nextFraction() override { return fractions.isEmpty() ? 0.0 : fractions.dequeue(); }
    QQueue<double> fractions;
    QQueue<unsigned int> seeds;
};

} // namespace vantor
