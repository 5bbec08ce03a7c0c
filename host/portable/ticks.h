// Tick-count arithmetic of the host, kept free of the platform so that both
// builds test it. Tick counts are the platform's 32-bit millisecond counter,
// which wraps after about 49.7 days; every difference is taken modulo 2^32.
#pragma once

#include <cstdint>

// What the timer thread does after a tick whose request went out at t0 and
// whose answer (the period) came back at t1.
enum class NextTick {
    AskAtOnce,  // period 0: the next request goes out with no wait at all
    Stop,       // period -1: stop asking
    Yield,      // the tick took its whole period: give up the time slice once, then ask
    Wait,       // wait wait_ms (or until woken), then ask
};

struct TickPlan {
    NextTick next;
    uint32_t wait_ms;  // for Wait only
};

// The period is counted from t0, so the time spent drawing is part of it. A
// period other than 0 and -1 is taken as unsigned milliseconds.
TickPlan PlanNextTick(uint32_t t0, uint32_t period, uint32_t t1);

// True while fewer than delay_seconds whole seconds have passed between
// start_tick and now_tick; the delay is compared unsigned.
bool WithinPasswordDelay(uint32_t start_tick, uint32_t now_tick, uint32_t delay_seconds);
