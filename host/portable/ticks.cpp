#include "host/portable/ticks.h"

namespace {

constexpr uint32_t kPeriodAtOnce = 0;
constexpr uint32_t kPeriodStop = 0xFFFFFFFFu;
constexpr uint32_t kMillisecondsPerSecond = 1000;

} // namespace

TickPlan PlanNextTick(uint32_t t0, uint32_t period, uint32_t t1)
{
    if (period == kPeriodAtOnce)
        return {NextTick::AskAtOnce, 0};
    if (period == kPeriodStop)
        return {NextTick::Stop, 0};
    // The time the tick took, right across a wrap of the counter; comparing
    // t0 + period with t1 instead would wait some 49 days after a wrap.
    const uint32_t taken = t1 - t0;
    if (taken >= period)
        return {NextTick::Yield, 0};
    return {NextTick::Wait, period - taken};
}

bool WithinPasswordDelay(uint32_t start_tick, uint32_t now_tick, uint32_t delay_seconds)
{
    return (now_tick - start_tick) / kMillisecondsPerSecond < delay_seconds;
}
