// Coral: a reef grown by diffusion-limited aggregation. A few seed points are
// planted and a crowd of invisible walkers wanders over the window, one step
// per walker per tick. A walker that reaches a sticky cell (one next to the
// reef) is plotted, joins the reef and makes its own neighbourhood sticky. The
// colour steps through the ramp every 512 stuck walkers, so the reef shows
// growth rings. When the last walker has stuck a new reef starts.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int32_t kStuckBufferPoints = 202;  // room for one batch and a little over
constexpr int32_t kBatchPoints = 200;        // stuck walkers plotted per XDrawPoints
constexpr int32_t kWalkersPerColour = 512;   // stuck walkers per ramp colour
constexpr int32_t kSmallestGrid = 2;         // the grid is at least 2 x 2 cells
constexpr int32_t kSmallestBand = 3;         // a grid side needs 3 cells for the walkers' band 1..side-2
constexpr int32_t kMostDensity = 99;         // percent of cells with a walker
constexpr int64_t kMostBufferBytes = INT32_MAX;  // larger buffers count as failed allocations

struct CoralState {
    XPoint* walkers;          // positions of the walkers still moving
    XPoint* stuck_buffer;     // stuck walkers waiting to be plotted
    uint32_t* reef;           // one bit per cell, set for a sticky cell
    int32_t walker_count;     // walkers still moving
    int32_t width;            // grid width: the window width, at least 2
    int32_t words_per_row;    // 32-cell words per grid row
    int32_t height;           // grid height: the window height, at least 2
    int32_t colour_counter;   // 0..npixels*512-1; the colour is ramp slot colour_counter/512
    int32_t density;          // percent of cells that get a walker, 1..99
    int32_t seed_count;       // number of seed points
};

PerScreen<CoralState> corals;

// Shared by every screen: one random number gives sixteen two-bit directions.
struct DirectionSource {
    int32_t counter;     // directions left in spare_bits
    int32_t spare_bits;  // the rest of the last random number
};
DirectionSource directions;

enum Direction : int32_t { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

int32_t next_direction()
{
    if (directions.counter == 0) {
        directions.counter = 15;
        const int32_t r = next_random();
        directions.spare_bits = r >> 2;
        return r & 3;
    }
    --directions.counter;
    const int32_t d = directions.spare_bits & 3;
    directions.spare_bits >>= 2;
    return d;
}

bool is_set(const CoralState& c, int32_t x, int32_t y)
{
    return (c.reef[y * c.words_per_row + x / 32] >> (x % 32)) & 1u;
}

// Sets the cell and its eight neighbours, skipping those outside the grid;
// returns how many of them were not set before.
int32_t mark_neighbourhood(CoralState& c, int32_t x, int32_t y)
{
    int32_t newly_set = 0;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        const int32_t cy = y + dy;
        if (cy < 0 || cy >= c.height)
            continue;
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t cx = x + dx;
            if (cx < 0 || cx >= c.width)
                continue;
            uint32_t& word = c.reef[cy * c.words_per_row + cx / 32];
            const uint32_t bit = 1u << (cx % 32);
            if (!(word & bit)) {
                word |= bit;
                ++newly_set;
            }
        }
    }
    return newly_set;
}

// A zero-filled buffer of `count` items, or null when the allocation fails or
// its size would not fit in 31 bits (as on the 32-bit platform). An empty
// buffer still gets one item, so that null always means failure.
template <typename Item>
Item* allocate(int64_t count)
{
    count = std::max<int64_t>(count, 1);
    if (count > kMostBufferBytes / static_cast<int64_t>(sizeof(Item)))
        return nullptr;
    return static_cast<Item*>(std::calloc(static_cast<size_t>(count), sizeof(Item)));
}

void free_buffers(CoralState& c)
{
    std::free(c.reef);
    std::free(c.walkers);
    std::free(c.stuck_buffer);
    c.reef = nullptr;
    c.walkers = nullptr;
    c.stuck_buffer = nullptr;
}

void set_plot_colour(ModeInfo* mi, const CoralState& c)
{
    if (has_colour(mi))
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, c.colour_counter / kWalkersPerColour));
    else
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
}

} // namespace

void init_coral(ModeInfo* mi)
{
    CoralState* c = corals.acquire(mi);
    if (!c)
        return;

    c->width = std::max(mi->width, kSmallestGrid);
    c->height = std::max(mi->height, kSmallestGrid);
    c->words_per_row = (c->width + 31) / 32;

    // Walkers live in the band 1..side-2, which a grid side under 3 cells does
    // not have: such a window shows nothing.
    if (c->width < kSmallestBand || c->height < kSmallestBand) {
        free_buffers(*c);
        return;
    }

    std::free(c->reef);
    c->reef = allocate<uint32_t>(static_cast<int64_t>(c->words_per_row) * c->height);
    if (!c->reef)
        return;

    if (mi->size < -1)
        c->density = 1 + random_below(std::min(-mi->size, kMostDensity));
    else if (mi->size <= 0)
        c->density = 1;
    else
        c->density = std::min(mi->size, kMostDensity);

    // Multiplied first, divided last; in 64 bits so that no window size overflows the product.
    const int64_t walkers = static_cast<int64_t>(c->width) * c->density * c->height / 100;
    std::free(c->walkers);
    c->walkers = allocate<XPoint>(walkers);
    if (!c->walkers)
        return;
    c->walker_count = static_cast<int32_t>(walkers);

    if (mi->batchcount < -1)
        c->seed_count = 1 + random_below(-mi->batchcount);
    else if (mi->batchcount <= 0)
        c->seed_count = 1;
    else
        c->seed_count = mi->batchcount;

    XClearWindow(mi->display, mi->window);

    if (has_colour(mi)) {
        c->colour_counter = random_below(mode_npixels(mi) * kWalkersPerColour);
        XSetForeground(mi->display, mode_gc(mi), mode_pixel(mi, c->colour_counter / kWalkersPerColour));
    } else {
        XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    }

    // A seed goes on a cell not yet sticky; once every cell is (a small grid
    // that the first seeds cover) no further seed can be placed.
    const int64_t cells = static_cast<int64_t>(c->width) * c->height;
    int64_t sticky = 0;
    for (int32_t i = 0; i < c->seed_count && sticky < cells; ++i) {
        int32_t x, y;
        do {
            x = random_below(c->width);
            y = random_below(c->height);
        } while (is_set(*c, x, y));
        sticky += mark_neighbourhood(*c, x, y);
        XDrawPoint(mi->display, mi->window, mode_gc(mi), x, y);
    }

    for (int32_t j = 0; j < c->walker_count; ++j) {
        c->walkers[j].x = 1 + random_below(c->width - 2);
        c->walkers[j].y = 1 + random_below(c->height - 2);
    }

    std::free(c->stuck_buffer);
    c->stuck_buffer = allocate<XPoint>(kStuckBufferPoints);
}

void draw_coral(ModeInfo* mi)
{
    CoralState* c = corals.at(mi);
    if (!c || !c->reef || !c->walkers || !c->stuck_buffer)
        return;

    const int32_t colour_cycle = mode_npixels(mi) * kWalkersPerColour;
    int32_t b = 0;  // stuck walkers waiting in stuck_buffer
    for (int32_t j = 0; j < c->walker_count; ++j) {
        XPoint& w = c->walkers[j];
        if (is_set(*c, w.x, w.y)) {
            c->stuck_buffer[b++] = w;
            mark_neighbourhood(*c, w.x, w.y);
            // The last walker takes this slot; it steps at the next tick.
            w = c->walkers[--c->walker_count];
            if (c->walker_count == 0 || b >= kBatchPoints) {
                XDrawPoints(mi->display, mi->window, mode_gc(mi), c->stuck_buffer, b, CoordModeOrigin);
                b = 0;
            }
            set_plot_colour(mi, *c);
            if (has_colour(mi) && ++c->colour_counter >= colour_cycle)
                c->colour_counter = 0;
            if (c->walker_count == 0) {
                std::free(c->stuck_buffer);
                c->stuck_buffer = nullptr;
                init_coral(mi);
                return;
            }
            continue;
        }
        switch (next_direction()) {
        case kLeft:
            if (w.x != 1)
                --w.x;
            break;
        case kRight:
            if (w.x != c->width - 2)
                ++w.x;
            break;
        case kUp:
            if (w.y != 1)
                --w.y;
            break;
        case kDown:
            if (w.y != c->height - 2)
                ++w.y;
            break;
        }
    }
    if (b > 0)
        XDrawPoints(mi->display, mi->window, mode_gc(mi), c->stuck_buffer, b, CoordModeOrigin);
}

void release_coral(ModeInfo*)
{
    corals.release(free_buffers);
    // The direction source starts afresh with the next saver window's mode.
    directions = DirectionSource{};
}
