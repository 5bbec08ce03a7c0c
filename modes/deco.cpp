// Deco: the window is filled with a background colour and cut at random into
// ever smaller rectangles, each halved across its width or its height; every
// final rectangle is painted in the next ramp colour, inset by one pixel so the
// background shows between neighbours. A picture is drawn in one tick and
// stays for `cycles` + 1 ticks before a new one with new parameters follows.

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int32_t kSmallestSplitSide = 2;  // a side shorter than this is never split

struct DecoState {
    int32_t max_depth;    // bounds how deep the splitting may go
    int32_t min_height;   // a rectangle lower than this is not split
    int32_t min_width;    // a rectangle narrower than this is not split
    int32_t time;         // ticks since the picture was set up
    int32_t colour_slot;  // ramp slot of the next rectangle
    int32_t background;   // colour index the whole window is filled with first
};

PerScreen<DecoState> decos;

// The catalogue's size: a negative value asks for a random side in
// kSmallestSplitSide..-size, anything from -2 to 0 for the smallest side.
int32_t smallest_side(int32_t size)
{
    if (size < -kSmallestSplitSide)
        return kSmallestSplitSide + random_below(-size - kSmallestSplitSide + 1);
    if (size <= 0)
        return kSmallestSplitSide;
    return size;
}

void paint_leaf(ModeInfo* mi, DecoState& d, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 2 || h <= 2)
        return;  // no room inside the one-pixel inset
    set_next_ramp_colour(mi, d.colour_slot);
    XFillRectangle(mi->display, mi->window, mode_gc(mi), x + 1, y + 1, static_cast<unsigned>(w - 2),
                   static_cast<unsigned>(h - 2));
}

// Each visited rectangle draws its depth number first and, when it splits, the
// direction bit; the first half is finished before the second half draws.
void split(ModeInfo* mi, DecoState& d, int32_t x, int32_t y, int32_t w, int32_t h, int32_t depth)
{
    const int32_t chance = random_below(d.max_depth);
    if (chance + 1 >= depth && w >= d.min_width && h >= d.min_height) {
        if (next_random() & 1) {
            const int32_t half = w / 2;
            split(mi, d, x, y, half, h, depth + 1);
            split(mi, d, x + half, y, w - half, h, depth + 1);
        } else {
            const int32_t half = h / 2;
            split(mi, d, x, y, w, half, depth + 1);
            split(mi, d, x, y + half, w, h - half, depth + 1);
        }
        return;
    }
    paint_leaf(mi, d, x, y, w, h);
}

} // namespace

void init_deco(ModeInfo* mi)
{
    DecoState* d = decos.acquire(mi);
    if (!d)
        return;

    if (has_colour(mi)) {
        d->background = static_cast<int32_t>(mode_pixel(mi, random_below(mode_npixels(mi))));
        d->colour_slot = random_below(mode_npixels(mi));
    } else {
        d->background = static_cast<int32_t>(mi->black_pixel);
    }

    if (mi->batchcount < -1)
        d->max_depth = 1 + random_below(-mi->batchcount);
    else if (mi->batchcount <= 0)
        d->max_depth = 1;
    else
        d->max_depth = mi->batchcount;

    d->min_width = smallest_side(mi->size);
    d->min_height = smallest_side(mi->size);

    d->time = 0;
}

void draw_deco(ModeInfo* mi)
{
    DecoState* d = decos.at(mi);
    if (!d)
        return;

    if (d->time == 0) {
        XSetForeground(mi->display, mode_gc(mi), static_cast<unsigned long>(d->background));
        XFillRectangle(mi->display, mi->window, mode_gc(mi), 0, 0, static_cast<unsigned>(mi->width),
                       static_cast<unsigned>(mi->height));
        split(mi, *d, 0, 0, mi->width, mi->height, 0);
    }

    if (++d->time > mi->cycles)
        init_deco(mi);  // the next tick paints a new picture
}

void release_deco(ModeInfo*)
{
    decos.release();
}
