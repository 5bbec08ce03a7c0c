// The host's tick arithmetic: the timer's next wait after a tick, and the
// password delay. Tick counts are 32-bit milliseconds that wrap; every case
// gives the counter values, no clock is read.

#include <gtest/gtest.h>

#include "host/portable/ticks.h"

namespace {

// The period that means stop, the 32-bit form of -1. Just this one value is special: one less,
// 0xFFFFFFFE, is an ordinary, very long wait.
constexpr uint32_t kStop = 0xFFFFFFFFu;

// Text for the failure messages, as a bare enum value would say little; a value without a case
// reads "?".
const char* Name(NextTick n)
{
    switch (n) {
    case NextTick::AskAtOnce:
        return "AskAtOnce";
    case NextTick::Stop:
        return "Stop";
    case NextTick::Yield:
        return "Yield";
    case NextTick::Wait:
        return "Wait";
    }
    return "?";
}

// The wait is the period less the time already spent, t1 - t0 in unsigned arithmetic, which stays
// right across a wrap: 0x00000005 - 0xFFFFFFF0 is 21, leaving 9 of 30. Comparing t1 with t0 +
// period would fail in the last row, where that sum wraps to 0x0000000E and the period would seem
// long over.
TEST(HostTimerWait, ThePeriodCountsFromTheRequest)
{
    struct Case {
        const char* what;
        // In order: the counter at the request, the period asked for, and the counter once the
        // tick's work is done.
        uint32_t t0, period, t1;
        NextTick next;
        uint32_t wait;
    } cases[] = {
        {"period 0 asks again at once", 1000, 0, 1050, NextTick::AskAtOnce, 0},
        {"period -1 stops", 1000, kStop, 1001, NextTick::Stop, 0},
        {"a 30 ms period drawn in 5 ms waits 25", 1000, 30, 1005, NextTick::Wait, 25},
        {"drawn in no time waits the whole period", 1000, 30, 1000, NextTick::Wait, 30},
        {"drawn in 29 of 30 ms waits 1", 1000, 30, 1029, NextTick::Wait, 1},
        {"drawn in exactly the period yields", 1000, 30, 1030, NextTick::Yield, 0},
        {"drawn in 50 of 30 ms yields", 1000, 30, 1050, NextTick::Yield, 0},
        {"a 1 ms period", 1000, 1, 1000, NextTick::Wait, 1},
        {"-2 is a long unsigned period", 1000, 0xFFFFFFFEu, 1000, NextTick::Wait, 0xFFFFFFFEu},
        // the counter wraps between request and answer
        {"wrap during the tick, within the period", 0xFFFFFFF0u, 30, 0x00000005u, NextTick::Wait, 9},
        {"wrap during the tick, past the period", 0xFFFFFF00u, 30, 0x00000005u, NextTick::Yield, 0},
        // t0 + period wraps although the counter has not yet
        {"period ends past the wrap", 0xFFFFFFF0u, 30, 0xFFFFFFF5u, NextTick::Wait, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TickPlan plan = PlanNextTick(c.t0, c.period, c.t1);
        EXPECT_STREQ(Name(plan.next), Name(c.next));
        // The wait has a meaning only when the plan is to wait; for the other outcomes its content
        // is left unchecked.
        if (c.next == NextTick::Wait) {
            EXPECT_EQ(plan.wait_ms, c.wait);
        }
    }
}

// Elapsed milliseconds are cut to whole seconds and must be below the delay: 59900 ms count as 59,
// which is within 60, while 60000 ms count as 60 and are not.
TEST(HostPasswordDelay, WholeSecondsSinceTheStartAgainstTheDelay)
{
    struct Case {
        const char* what;
        // All unsigned. The wrapped rows let now overflow past zero, and now - start still yields
        // 59900 or 60000. In the last row 3600 seconds are below 0xFFFFFFFF, where a signed -1
        // would have ended the delay at once.
        uint32_t start, now, delay;
        bool within;
    } cases[] = {
        {"59.9 s of a 60 s delay", 5000, 5000 + 59900, 60, true},
        {"60.0 s of a 60 s delay", 5000, 5000 + 60000, 60, false},
        {"a delay of 0 is never within", 5000, 5000, 0, false},
        {"just started", 5000, 5000, 1, true},
        {"999 ms is 0 whole seconds", 5000, 5999, 1, true},
        {"1000 ms is 1 whole second", 5000, 6000, 1, false},
        {"the counter wrapped: 59.9 s", 0xFFFFF000u, 0xFFFFF000u + 59900, 60, true},
        {"the counter wrapped: 60.0 s", 0xFFFFF000u, 0xFFFFF000u + 60000, 60, false},
        {"a delay read as -1 is compared unsigned", 5000, 5000 + 3600000, 0xFFFFFFFFu, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WithinPasswordDelay(c.start, c.now, c.delay), c.within);
    }
}

} // namespace
