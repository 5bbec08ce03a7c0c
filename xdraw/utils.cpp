/*
 * Advances a multiplicative generator through a switchable pointer to its state word, which
 * seeding and drawing share.
 */
#include "xdraw/utils.h"

namespace {

constexpr int32_t kModulus = 2147483647;
constexpr int32_t kMultiplier = 48271;
// Schrage's decomposition of the modulus: kModulus = kMultiplier * kQuotient + kRemainder,
// which keeps every product below 2^31.
constexpr int32_t kQuotient = kModulus / kMultiplier;   // 44488
constexpr int32_t kRemainder = kModulus % kMultiplier;  // 3399

int32_t process_random_state = 1;
int32_t* random_state = &process_random_state;

} // namespace

int32_t* use_random_state(int32_t* state)
{
    int32_t* before = random_state;
    random_state = state ? state : &process_random_state;
    return before;
}

void seed_random(int32_t seed) { *random_state = seed; }

int32_t next_random()
{
    const int32_t previous = *random_state;
    // The state must lie in 1..kModulus - 1, as 0 would only yield 0 again. State 1 becomes 48271
    // and returns 48270.
    int32_t state = kMultiplier * (previous % kQuotient) - kRemainder * (previous / kQuotient);
    // The difference stays above -kModulus, so one addition brings it back into range.
    if (state < 0)
        state += kModulus;
    *random_state = state;
    return state - 1;
}
