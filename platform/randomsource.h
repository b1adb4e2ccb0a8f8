#pragma once

#include <random>

namespace vantor {

// A seeded source of fractions in [0, 1), so tests can fix the draw.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual void seed(unsigned int value) = 0;
    virtual double nextFraction() = 0;
};

class StandardRandomSource : public RandomSource
{
public:
    void seed(unsigned int value) override { m_engine.seed(value); }
    double nextFraction() override { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }

private:
    std::mt19937 m_engine;
};

} // namespace vantor
