// Braid: the closure of a random braid drawn as a ring around the window's
// centre. 3 to 15 concentric strands run once around the circle; at each letter
// of a random braid word two neighbouring strands swap places, one passing over
// the other, and the strand underneath is broken at the crossing. Every closed
// component of the resulting knot or link gets its own colour offset, and the
// colours flow along the ring from tick to tick. After `cycles` + 1 ticks a new
// braid is made on a cleared window.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kMaxWordLength = 50;
constexpr int kMinWordLength = 8;
constexpr int kMaxStrands = 15;
constexpr int kMinStrands = 3;
constexpr int kLettersPerStrand = 6;     // the word grows with the strand count up to this many letters each
constexpr int kComponentSpacing = 12;    // ramp slots between the colours of successive components
constexpr int kFlowFactor = 12;          // the colour flow per tick is this many times npixels x kFlowRate
constexpr float kFlowRate = 0.002f;
constexpr float kAngleStep = 0.012566370889544487f;  // 2 pi / 500: one segment's arc
constexpr double kGapHalfWidth = 0.14285714285714285;  // 1/7 of a letter's arc each side of the crossing
constexpr double kMinusSlotsPerRadian = -0.15915494309189535;  // -1 / (2 pi), per ramp slot
constexpr double kInnerRadius = 0.3;     // of the smaller half side
constexpr double kOuterRadius = 0.9;
constexpr double kStrandsPerPixel = 0.2;  // at most one strand per 5 pixels of ring width

struct BraidState {
    int32_t word[kMaxWordLength];     // the braid word: +-g crosses strands g - 1 and g; + puts the outward one on top
    int32_t components[kMaxStrands];  // per start position: its component's number, negated when even
    int32_t strand_count;             // 3..15
    int32_t word_length;              // 8..50: the used length of word
    float start_colour;               // colour position, in ramp slots, of angle 0 at this tick
    int32_t centre_x, centre_y;       // the ring's centre
    float min_radius, max_radius;     // the ring's inner and outer radius
    int32_t age;                      // ticks drawn since the braid was made
    int32_t colour_direction;         // +1 or -1: the sense in which the colours flow
};

PerScreen<BraidState> braids;

// Where the letter +-g moves the strand at position p: g and g - 1 swap places.
int32_t cross(int32_t p, int32_t letter)
{
    const int32_t g = std::abs(letter);
    if (p == g)
        return g - 1;
    if (p == g - 1)
        return g;
    return p;
}

// The position after the whole word, read from letter k round to letter k - 1.
int32_t apply_word(const BraidState& b, int32_t p, int32_t k)
{
    for (int32_t i = k; i < b.word_length; ++i)
        p = cross(p, b.word[i]);
    for (int32_t i = 0; i < k; ++i)
        p = cross(p, b.word[i]);
    return p;
}

// The position at the start of the word of the strand at position p just before letter k.
int32_t apply_word_back(const BraidState& b, int32_t p, int32_t k)
{
    for (int32_t i = k - 1; i >= 0; --i)
        p = cross(p, b.word[i]);
    return p;
}

// A generator 1..strand_count - 1, then its sign: an odd draw makes it positive.
int32_t random_letter(const BraidState& b)
{
    const int32_t g = 1 + random_below(b.strand_count - 1);
    return (next_random() & 1) ? g : -g;
}

bool uses_every_generator(const BraidState& b)
{
    bool seen[kMaxStrands] = {};
    for (int32_t k = 0; k < b.word_length; ++k)
        seen[std::abs(b.word[k])] = true;
    for (int32_t g = 1; g < b.strand_count; ++g)
        if (!seen[g])
            return false;
    return true;
}

// Numbers the cycles of the word's permutation 1, 2, 3 ... from the lowest
// start position, then negates the even numbers.
void label_components(BraidState& b)
{
    std::fill(std::begin(b.components), std::end(b.components), 0);
    int32_t number = 1;
    int32_t p0 = 0;
    b.components[p0] = number;
    for (;;) {
        int32_t p = p0;
        do {
            p = apply_word(b, p, 0);
            b.components[p] = b.components[p0];
        } while (p != p0);
        const int32_t* unlabelled = std::find(b.components, b.components + b.strand_count, 0);
        if (unlabelled == b.components + b.strand_count)
            break;
        p0 = static_cast<int32_t>(unlabelled - b.components);
        b.components[p0] = ++number;
    }
    for (int32_t p = 0; p < b.strand_count; ++p)
        if (b.components[p] % 2 == 0)
            b.components[p] = -b.components[p];
}

// How a strand runs through one letter's arc: at a constant radius, or
// crossing to the next position out or in.
enum class Path { kPlain, kOutward, kInward };

// The sines and cosines of one angle step, worked out once and shared by every
// strand: the directions of the step's two end points, and at the step's two
// parameters the rise (0 at v = 0, 2 at theta) and the fall (2 at v = 0, 0 at
// theta) of a crossing strand's radius.
struct StepTrig {
    double cos_start, sin_start, cos_end, sin_end;
    double rise_start, fall_start, rise_end, fall_end;
};

double rise_at(double v, float theta) { return 1 + std::sin((v / theta) * kPi - kHalfPi); }
double fall_at(double v, float theta) { return 1 + std::sin(((theta - v) / theta) * kPi - kHalfPi); }

// The step at parameter t of the letter whose arc begins at angle psi.
StepTrig step_trig(float t, float psi, float theta)
{
    const double t_next = static_cast<double>(t) + kAngleStep;
    const double angle = static_cast<double>(t) + psi;
    const double angle_next = angle + kAngleStep;
    return {std::cos(angle),   std::sin(angle),   std::cos(angle_next),   std::sin(angle_next),
            rise_at(t, theta), fall_at(t, theta), rise_at(t_next, theta), fall_at(t_next, theta)};
}

// Radius of a strand that runs between r1 and r2, where its curve has the given rise and fall.
double strand_radius(Path path, double rise, double fall, float r1, float r2)
{
    if (path == Path::kPlain)
        return r1;
    return path == Path::kOutward ? 0.5 * (rise * r2 + fall * r1) : 0.5 * (rise * r1 + fall * r2);
}

// A point's coordinate: worked out in double precision, stored in single, then truncated.
int32_t ring_coordinate(int32_t centre, double offset)
{
    return static_cast<int32_t>(static_cast<float>(centre + offset));
}

// One segment of a strand at parameter t of the letter whose arc begins at
// angle psi. The colour follows the angle around the ring, offset by the
// strand's component; a segment in the gap of an under-crossing is not drawn.
struct Segment {
    Path path;
    float r1, r2;       // the radii of the positions the strand runs between
    int32_t component;  // the strand's component number, negated when even
    bool shown;
};

// t, psi, colour and the radii are the single-precision quantities the draw
// keeps; everything worked out from them here, and in trig, is double precision.
void draw_segment(ModeInfo* mi, const BraidState& b, const Segment& seg, const StepTrig& trig, float t,
                  float psi, float colour)
{
    const int32_t npixels = mode_npixels(mi);
    uint32_t pen = mi->white_pixel;
    if (has_colour(mi)) {
        double colour_use = (static_cast<double>(colour) + kComponentSpacing * seg.component) -
                            ((static_cast<double>(t) + psi) * npixels) * kMinusSlotsPerRadian;
        while (colour_use >= npixels)
            colour_use -= npixels;
        while (colour_use < 0)
            colour_use += npixels;
        int32_t slot = static_cast<int32_t>(colour_use);
        // A tiny negative value wrapped up by npixels can round to npixels itself.
        if (slot >= npixels)
            slot -= npixels;
        pen = mode_pixel(mi, slot);
    }
    if (!seg.shown)
        return;

    const double radius = strand_radius(seg.path, trig.rise_start, trig.fall_start, seg.r1, seg.r2);
    const double radius_next = strand_radius(seg.path, trig.rise_end, trig.fall_end, seg.r1, seg.r2);
    const int32_t x1 = ring_coordinate(b.centre_x, radius * trig.cos_start);
    const int32_t y1 = ring_coordinate(b.centre_y, radius * trig.sin_start);
    const int32_t x2 = ring_coordinate(b.centre_x, radius_next * trig.cos_end);
    const int32_t y2 = ring_coordinate(b.centre_y, radius_next * trig.sin_end);
    XSetForeground(mi->display, mode_gc(mi), pen);
    XDrawLine(mi->display, mi->window, mode_gc(mi), x1, y1, x2, y2);
}

} // namespace

void init_braid(ModeInfo* mi)
{
    BraidState* b = braids.acquire(mi);
    if (!b)
        return;

    b->centre_x = mi->width / 2;
    b->centre_y = mi->height / 2;
    b->age = 0;
    b->colour_direction = (next_random() & 1) ? 1 : -1;

    XClearWindow(mi->display, mi->window);

    const int32_t m = std::min(b->centre_x, b->centre_y);
    b->min_radius = static_cast<float>(m * kInnerRadius);
    b->max_radius = static_cast<float>(m * kOuterRadius);

    if (mi->batchcount < kMinStrands) {
        b->strand_count = kMinStrands;
    } else {
        const int32_t room = static_cast<int32_t>((m * kOuterRadius - m * kInnerRadius) * kStrandsPerPixel);
        int32_t most = std::min({mi->batchcount, kMaxStrands, room});
        if (most <= kMinStrands)
            most = kMinStrands;
        b->strand_count = kMinStrands + random_below(most - kMinStrands + 1);
    }

    const int32_t longest = std::min(kLettersPerStrand * b->strand_count, kMaxWordLength);
    b->word_length = kMinWordLength + random_below(longest - kMinWordLength + 1);

    // No letter is directly followed by its inverse.
    for (int32_t k = 0; k < b->word_length; ++k) {
        do
            b->word[k] = random_letter(*b);
        while (k > 0 && b->word[k] == -b->word[k - 1]);
    }
    // Nor, round the closure, is the last letter the inverse of the first.
    while (b->word[0] == -b->word[b->word_length - 1])
        b->word[b->word_length - 1] = random_letter(*b);

    // Every strand takes part in some crossing: append letters until every
    // generator occurs or the word is full.
    while (!uses_every_generator(*b) && b->word_length < kMaxWordLength) {
        int32_t letter;
        do
            letter = random_letter(*b);
        while (letter == -b->word[b->word_length - 1] && b->word[0] == -letter);
        b->word[b->word_length++] = letter;
    }

    b->start_colour = has_colour(mi) ? static_cast<float>(random_below(mode_npixels(mi))) : 0.0f;

    label_components(*b);
}

void draw_braid(ModeInfo* mi)
{
    BraidState* b = braids.at(mi);
    if (!b)
        return;

    const int32_t npixels = mode_npixels(mi);
    b->start_colour = static_cast<float>(
        b->start_colour + kFlowFactor * (npixels * static_cast<double>(kFlowRate) * b->colour_direction));
    if (!(b->start_colour < npixels))
        b->start_colour = 0;

    const float theta = static_cast<float>(2 * kPi / b->word_length);
    const float r_diff = static_cast<float>((static_cast<double>(b->max_radius) - b->min_radius) / b->strand_count);
    const float colour = b->start_colour;
    float psi = 0;

    // psi and t advance by float additions; the sum of two such floats is exact
    // in double, so rounding it once gives the same float.
    for (int32_t i = 0; i < b->word_length; ++i) {
        psi = psi + theta;
        const int32_t letter = b->word[i];
        const int32_t g = std::abs(letter);

        // The component of the strand at each position during this letter.
        int32_t component_at[kMaxStrands];
        for (int32_t p = 0; p < b->strand_count; ++p)
            component_at[p] = b->components[apply_word_back(*b, p, i)];

        for (float t = 0; t < theta; t += kAngleStep) {
            const bool outside_gap = std::fabs(static_cast<double>(t) - theta / 2.0) > theta * kGapHalfWidth;
            const StepTrig trig = step_trig(t, psi, theta);
            for (int32_t s = 0; s < b->strand_count; ++s) {
                if (s == g)
                    continue;  // drawn with s - 1 at the crossing
                const float r1 = static_cast<float>(b->min_radius + static_cast<double>(r_diff) * s);
                const float r2 = static_cast<float>(b->min_radius + static_cast<double>(r_diff) * (s + 1));
                if (s == g - 1) {
                    draw_segment(mi, *b, {Path::kOutward, r1, r2, component_at[s], letter > 0 || outside_gap},
                                 trig, t, psi, colour);
                    draw_segment(mi, *b, {Path::kInward, r1, r2, component_at[s + 1], letter < 0 || outside_gap},
                                 trig, t, psi, colour);
                } else {
                    draw_segment(mi, *b, {Path::kPlain, r1, r2, component_at[s], true}, trig, t, psi,
                                 colour);
                }
            }
        }
    }

    if (++b->age > mi->cycles)
        init_braid(mi);
}

void release_braid(ModeInfo*) { braids.release(); }
