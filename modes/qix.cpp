// Qix: one line segment whose two end points fly across the window and bounce
// off its edges, leaving a trail of its last positions in successive hues
// while the oldest position is erased each frame.

#include <cstdlib>

#include "modes/modes.h"
#include "modes/screens.h"
#include "xdraw/utils.h"

namespace {

constexpr int kNarrowWidth = 100;  // windows narrower than this get a short, slow trail
constexpr int kSpeedChoices = 16;        // speeds a bounce can give: speed_range, a third of it and up
constexpr int kNarrowSpeedChoices = 4;   // the same in a narrow window
constexpr int kNarrowTrailDivisor = 4;   // a narrow window's trail is this much shorter

struct QixState {
    int32_t colour_slot;     // ramp slot of the next line drawn
    int32_t oldest;          // index in points of the line erased this frame
    int32_t next_point;      // index in points where the next end point goes
    int32_t dx1, dy1, dx2, dy2;  // velocities of the two end points, pixels per frame
    int32_t x1, y1, x2, y2;  // current end points
    int32_t min_speed;       // smallest speed a bounce gives
    int32_t speed_range;     // number of different speeds a bounce can give
    int32_t width, height;
    int32_t point_count;     // length of the ring of stored end points, always even
    int32_t redrawing;       // 1 while a refresh redraw is in progress
    int32_t redraw_pos;      // progress of that redraw, in end points
    XPoint* points;          // the ring: two consecutive entries per line
};

PerScreen<QixState> qixes;

int32_t random_speed(const QixState& q) { return random_below(q.speed_range) + q.min_speed; }

// A coordinate outside 0..limit gets a new velocity pointing back inside; the
// position itself stays where it is for this frame.
void bounce(const QixState& q, int32_t position, int32_t limit, int32_t& velocity)
{
    if (position < 0)
        velocity = random_speed(q);
    else if (position > limit)
        velocity = -random_speed(q);
}

void draw_stored_line(ModeInfo* mi, const QixState& q, int index)
{
    XDrawLine(mi->display, mi->window, mode_gc(mi), q.points[index].x, q.points[index].y, q.points[index + 1].x,
              q.points[index + 1].y);
}

} // namespace

void init_qix(ModeInfo* mi)
{
    QixState* q = qixes.acquire(mi);
    if (!q)
        return;

    q->point_count = 2 * mi->cycles + 2;
    std::free(q->points);
    q->points = static_cast<XPoint*>(std::calloc(static_cast<size_t>(q->point_count), sizeof(XPoint)));
    if (!q->points)
        return;  // draw does nothing without a ring

    q->width = mi->width;
    q->height = mi->height;
    q->speed_range = kSpeedChoices;
    q->redrawing = 0;
    if (q->width < kNarrowWidth) {
        q->speed_range = kNarrowSpeedChoices;
        q->point_count /= kNarrowTrailDivisor;  // the ring keeps its full allocation
    }
    q->next_point = 0;
    q->min_speed = q->speed_range / 3;

    if (has_colour(mi))
        q->colour_slot = random_below(mode_npixels(mi));

    q->dx1 = random_speed(*q);
    q->dy1 = random_speed(*q);
    q->dx2 = random_speed(*q);
    q->dy2 = random_speed(*q);

    q->x1 = random_below(q->width);
    q->y1 = random_below(q->height);
    q->x2 = random_below(q->width);
    q->y2 = random_below(q->height);

    XClearWindow(mi->display, mi->window);
}

void draw_qix(ModeInfo* mi)
{
    QixState* q = qixes.at(mi);
    if (!q || !q->points)
        return;

    q->oldest = (q->next_point + 2) % q->point_count;

    q->x1 += q->dx1;
    q->y1 += q->dy1;
    q->x2 += q->dx2;
    q->y2 += q->dy2;

    bounce(*q, q->x1, q->width, q->dx1);
    bounce(*q, q->y1, q->height, q->dy1);
    bounce(*q, q->x2, q->width, q->dx2);
    bounce(*q, q->y2, q->height, q->dy2);

    XSetForeground(mi->display, mode_gc(mi), mi->black_pixel);
    draw_stored_line(mi, *q, q->oldest);

    set_next_ramp_colour(mi, q->colour_slot);
    XDrawLine(mi->display, mi->window, mode_gc(mi), q->x1, q->y1, q->x2, q->y2);

    q->points[q->next_point] = {q->x1, q->y1};
    if (++q->next_point >= q->point_count)
        q->next_point = 0;
    q->points[q->next_point] = {q->x2, q->y2};
    if (++q->next_point >= q->point_count)
        q->next_point = 0;

    if (q->redrawing) {
        for (int i = 0; i < 3; ++i) {
            const int index = (q->point_count - q->redraw_pos + q->oldest - 2) % q->point_count;
            draw_stored_line(mi, *q, index);
            q->redraw_pos += 2;
            if (q->redraw_pos >= q->point_count - 2) {
                q->redrawing = 0;
                break;
            }
        }
    }
}

void release_qix(ModeInfo*)
{
    qixes.release([](QixState& q) { std::free(q.points); });
}

void refresh_qix(ModeInfo* mi)
{
    QixState* q = qixes.at(mi);
    if (!q)
        return;
    q->redrawing = 1;
    q->redraw_pos = 0;
}
