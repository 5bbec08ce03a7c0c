// Lightning: storms of one to four jagged bolts from the top edge of the
// window to the bottom. Each bolt is a polyline made by recursive midpoint
// displacement with up to two side branches; it trembles from frame to frame
// with a shrinking amplitude, strikes at its own staggered moment, thickens,
// goes dark for a moment and comes back. Every strike frame is held for a
// few ticks and then wiped; when every bolt has died the next storm begins.

#include <cmath>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

// Also reached by the tests.
int lightning_bolt_count(int r);
int lightning_branch_depth(int root_index, XPoint root, XPoint end);

namespace {

constexpr int kMaxBolts = 4;
constexpr int kPathPoints = 15;     // interior vertices of a main stroke
constexpr int kPathDepth = 4;       // its subdivision emits 16 points; the last is dropped
constexpr int kMaxBranches = 2;
constexpr int kMaxBranchPoints = 9;  // root, up to 7 displaced points, end
constexpr int kBranchChance = 4;     // per cent, per vertex of the main stroke
constexpr int kStartJitter = 14;
constexpr int kHoldTicks = 7;  // ticks a strike frame stays before it is wiped

// Displacement of a midpoint: x by -15..+14, y by -7..+7.
constexpr int kShiftX = 30;
constexpr int kShiftY = 15;

enum : int32_t { kNewStorm = 0, kStrike = 1, kHold = 2, kClear = 3, kRestart = 4 };

struct SideBranch {
    XPoint points[kMaxBranchPoints];  // root on the main stroke first, the branch's bottom end last
    int32_t point_count;              // 3, 5 or 9
};

struct Bolt {
    int32_t top_x, top_y;        // the fixed top end; top_y is 0
    int32_t bottom_x, bottom_y;  // the bottom end; trembles with the rest
    XPoint path[kPathPoints];    // interior vertices of the main stroke, top to bottom
    int32_t branch_count;        // 0, 1 or 2
    int32_t branch_root[kMaxBranches];  // index into path where each branch starts
    SideBranch branches[kMaxBranches];
    int32_t energy;        // alive while above 0; also sizes the dark gap
    int32_t jitter;        // current trembling amplitude
    int32_t strike_frame;  // storm frame of the first strike
    int32_t dark_start, dark_end;  // offsets from strike_frame bounding the dark gap
    int32_t shown;         // 1: drawn at the next strike step
    int32_t thickness;     // 0 thin white core, 1 and 2 with coloured side lines
};

struct LightningState {
    Bolt bolts[kMaxBolts];  // the first bolt_count are used
    int32_t width, height;
    int32_t bolt_count;  // 1..4
    int32_t frame;       // storm frame, 0 at the start of a storm
    int32_t phase;       // new storm, strike, hold, clear or restart
    int32_t hold;        // ticks spent in the hold phase
    int32_t colour;      // ramp slot of this storm's side lines
};

PerScreen<LightningState> storms;

// The midpoint of a-b moved by a random offset, x drawn before y.
XPoint displaced_midpoint(XPoint a, XPoint b)
{
    const int32_t shift_x = random_below(kShiftX);
    const int32_t shift_y = random_below(kShiftY);
    return {(a.x + b.x) / 2 + shift_x - kShiftX / 2, (a.y + b.y) / 2 + shift_y - kShiftY / 2};
}

// Writes the 2^depth deepest displaced midpoints of a-b in order from `out`
// on (the split points above them are not emitted); returns the end.
XPoint* subdivide(XPoint a, XPoint b, int depth, XPoint* out)
{
    const XPoint middle = displaced_midpoint(a, b);
    if (depth == 0) {
        *out = middle;
        return out + 1;
    }
    out = subdivide(a, middle, depth - 1, out);
    return subdivide(middle, b, depth - 1, out);
}

void build_branch(const LightningState& s, SideBranch& branch, int root_index, XPoint root)
{
    const XPoint end = {random_below(s.width), s.height};
    const int depth = lightning_branch_depth(root_index, root, end);
    branch.points[0] = root;
    subdivide(root, end, depth, &branch.points[1]);
    branch.point_count = (1 << depth) + 1;
    branch.points[branch.point_count - 1] = end;
}

void create_bolt(const LightningState& s, Bolt& b, int index)
{
    b.top_x = random_below(s.width);
    b.top_y = 0;
    b.bottom_x = random_below(s.width);
    b.bottom_y = s.height;

    b.energy = 8 + random_below(16);
    const int32_t half = b.energy / 2;
    const int32_t d = random_below(half) / 2;
    b.dark_start = half - d;
    b.dark_end = half + d;

    b.jitter = kStartJitter;
    b.strike_frame = 5 * index + random_below(15);
    b.thickness = 0;

    XPoint emitted[1 << kPathDepth];
    subdivide({b.top_x, b.top_y}, {b.bottom_x, b.bottom_y}, kPathDepth, emitted);
    for (int j = 0; j < kPathPoints; ++j)
        b.path[j] = emitted[j];

    b.branch_count = 0;
    b.shown = 0;
    for (int j = 0; j < kPathPoints && b.branch_count < kMaxBranches; ++j) {
        if (random_below(100) < kBranchChance) {
            b.branch_root[b.branch_count] = j;
            build_branch(s, b.branches[b.branch_count], j, b.path[j]);
            ++b.branch_count;
        }
    }
}

// A random offset of -a/2 .. a - 1 - a/2.
int32_t tremor(int32_t amplitude) { return random_below(amplitude) - amplitude / 2; }

void tremble(XPoint* points, int count, int32_t amplitude)
{
    for (int i = 0; i < count; ++i) {
        points[i].x += tremor(amplitude);
        points[i].y += tremor(amplitude);
    }
}

// The bolt after it has been drawn at storm frame t: it trembles, its
// amplitude decays, and what it shows at the next strike step is settled.
void update_bolt(Bolt& b, int32_t t)
{
    const int32_t amplitude = b.jitter;
    tremble(b.path, kPathPoints, amplitude);
    b.bottom_x += tremor(amplitude);
    b.bottom_y += tremor(amplitude);
    for (int k = 0; k < b.branch_count; ++k) {
        SideBranch& branch = b.branches[k];
        tremble(branch.points, branch.point_count, amplitude);
        branch.points[0] = b.path[b.branch_root[k]];  // stays attached to the moved main stroke
    }

    b.jitter = b.jitter > 1 ? b.jitter - 1 : 0;
    if (b.jitter == 0 && b.energy > 2)
        b.energy = 0;
    if (t % 3 == 0)
        b.jitter += 1;

    const int32_t s = b.strike_frame;
    b.shown = (s <= t && t < s + b.dark_start) || t > s + b.dark_end;

    if (t == s)
        b.thickness = 0;
    else if (t == s + 1)
        b.thickness = 1;
    else if (s + 1 < t && t <= s + b.dark_start - 2)
        b.thickness = 2;
    else if (t == s + b.dark_start - 1)
        b.thickness = 1;
    else if (t == s + b.dark_end + 1)
        b.thickness = 1;
    else
        b.thickness = 2;
}

bool any_alive(const LightningState& s)
{
    for (int i = 0; i < s.bolt_count; ++i)
        if (s.bolts[i].energy > 0)
            return true;
    return false;
}

void draw_line(ModeInfo* mi, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    XDrawLine(mi->display, mi->window, mode_gc(mi), x1, y1, x2, y2);
}

// A segment moved sideways by o: down or level segments in x only, rising
// ones diagonally, mirrored in x when they rise to the left.
void draw_offset_segment(ModeInfo* mi, XPoint p, XPoint q, int o)
{
    if (p.y <= q.y)
        draw_line(mi, p.x + o, p.y, q.x + o, q.y);
    else if (p.x < q.x)
        draw_line(mi, p.x + o, p.y + o, q.x + o, q.y + o);
    else
        draw_line(mi, p.x - o, p.y + o, q.x - o, q.y + o);
}

void draw_polyline(ModeInfo* mi, const XPoint* points, int count, int o)
{
    for (int i = 0; i + 1 < count; ++i)
        draw_offset_segment(mi, points[i], points[i + 1], o);
}

// The main stroke; its two end segments move in x only.
void draw_main_stroke(ModeInfo* mi, const Bolt& b, int o)
{
    const XPoint& first = b.path[0];
    const XPoint& last = b.path[kPathPoints - 1];
    draw_line(mi, b.top_x + o, b.top_y, first.x + o, first.y);
    draw_polyline(mi, b.path, kPathPoints, o);
    draw_line(mi, last.x + o, last.y, b.bottom_x + o, b.bottom_y);
}

void draw_side_lines(ModeInfo* mi, const LightningState& s, const Bolt& b, int o)
{
    XSetForeground(mi->display, mode_gc(mi), has_colour(mi) ? mode_pixel(mi, s.colour) : mi->white_pixel);
    draw_main_stroke(mi, b, -o);
    draw_main_stroke(mi, b, o);
    for (int k = 0; k < b.branch_count; ++k) {
        draw_polyline(mi, b.branches[k].points, b.branches[k].point_count, -o);
        draw_polyline(mi, b.branches[k].points, b.branches[k].point_count, o);
    }
}

void draw_core(ModeInfo* mi, const Bolt& b)
{
    XSetForeground(mi->display, mode_gc(mi), mi->white_pixel);
    draw_main_stroke(mi, b, 0);
    for (int k = 0; k < b.branch_count; ++k)
        draw_polyline(mi, b.branches[k].points, b.branches[k].point_count, 0);
}

// Thicker bolts lay their outer side lines first and the white core last.
void draw_bolt(ModeInfo* mi, const LightningState& s, const Bolt& b)
{
    if (b.thickness >= 2)
        draw_side_lines(mi, s, b, 2);
    if (b.thickness >= 1)
        draw_side_lines(mi, s, b, 1);
    draw_core(mi, b);
}

void strike(ModeInfo* mi, LightningState& s)
{
    for (int i = 0; i < s.bolt_count; ++i) {
        Bolt& b = s.bolts[i];
        if (b.shown)
            draw_bolt(mi, s, b);
        update_bolt(b, s.frame);
    }
    ++s.frame;
    s.hold = 0;
}

} // namespace

// Bolts in a storm for a draw r in 0..99.
int lightning_bolt_count(int r)
{
    if (r < 50)
        return 1;
    if (r == 50)
        return 4;
    if (r < 75)
        return 2;
    if (r == 75)
        return 4;
    if (r < 92)
        return 3;
    return 4;
}

// Subdivision depth of a side branch: deep near the top of the main stroke,
// and shallow for a short branch near its bottom.
int lightning_branch_depth(int root_index, XPoint root, XPoint end)
{
    if (root_index <= 6)
        return 3;
    if (root_index <= 11)
        return 2;
    const double dx = static_cast<double>(end.x) - root.x;
    const double dy = static_cast<double>(end.y) - root.y;
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy)) > 100 ? 2 : 1;
}

void init_lightning(ModeInfo* mi)
{
    LightningState* s = storms.acquire(mi);
    if (!s)
        return;

    s->width = mi->width;
    s->height = mi->height;
    s->bolt_count = lightning_bolt_count(random_below(100));
    for (int i = 0; i < s->bolt_count; ++i)
        create_bolt(*s, s->bolts[i], i);
    s->phase = kNewStorm;
}

void draw_lightning(ModeInfo* mi)
{
    LightningState* s = storms.at(mi);
    if (!s)
        return;

    switch (s->phase) {
    case kNewStorm:
        XClearWindow(mi->display, mi->window);
        s->colour = random_below(mode_npixels(mi));
        s->frame = 0;
        s->phase = any_alive(*s) ? kStrike : kRestart;
        break;
    case kStrike:
        strike(mi, *s);
        s->phase = kHold;
        break;
    case kHold:
        if (++s->hold >= kHoldTicks) {
            s->hold = 0;
            s->phase = kClear;
        }
        break;
    case kClear:
        XClearWindow(mi->display, mi->window);
        s->phase = any_alive(*s) ? kStrike : kRestart;
        break;
    case kRestart:
    default:
        init_lightning(mi);  // a new storm in the same record
        break;
    }
}

void release_lightning(ModeInfo*) { storms.release(); }
