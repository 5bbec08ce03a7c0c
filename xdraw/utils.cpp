#include "xdraw/utils.h"

namespace {

constexpr int32_t kModulus = 2147483647;
constexpr int32_t kMultiplier = 48271;
// Schrage's decomposition of the modulus: kModulus = kMultiplier * kQuotient + kRemainder,
// which keeps every product below 2^31.
constexpr int32_t kQuotient = kModulus / kMultiplier;   // 44488
constexpr int32_t kRemainder = kModulus % kMultiplier;  // 3399

int32_t random_state = 1;

} // namespace

void seed_random(int32_t seed) { random_state = seed; }

int32_t next_random()
{
    int32_t state = kMultiplier * (random_state % kQuotient) - kRemainder * (random_state / kQuotient);
    if (state < 0)
        state += kModulus;
    random_state = state;
    return state - 1;
}
