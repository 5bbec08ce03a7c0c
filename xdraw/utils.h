// The one pseudo-random generator every mode and the mode driver draw from:
// Park-Miller "minimal standard" with multiplier 48271.
#pragma once

#include <cstdint>

// The generator's state lives in one word: the process's own, or another a
// caller makes current (a running mode keeps one of its own, so that what it
// draws does not depend on what other modes draw between its ticks).
// Makes `state` the word the generator reads and advances (null: the
// process's own) and returns the one current before.
int32_t* use_random_state(int32_t* state);

// Makes a state word current for a scope and the one before current again after it.
class ActiveRandomState {
public:
    explicit ActiveRandomState(int32_t* state) : before_(use_random_state(state)) {}
    ~ActiveRandomState() { use_random_state(before_); }
    ActiveRandomState(const ActiveRandomState&) = delete;
    ActiveRandomState& operator=(const ActiveRandomState&) = delete;

private:
    int32_t* before_;
};

// Sets the current state word.
void seed_random(int32_t seed);
// A number in 0..2147483645.
int32_t next_random();
// A random integer in 0..n-1: next_random modulo n. A range that is empty
// (n of 0 or less, from a window too small for it) spends the draw and gives 0
// instead of dividing by zero.
inline int32_t random_below(int32_t n)
{
    const int32_t r = next_random();
    return n > 0 ? r % n : 0;
}
// A random fraction in [0, 1): next_random times 2^-31.
inline double random_fraction() { return next_random() * (1.0 / 2147483648.0); }
