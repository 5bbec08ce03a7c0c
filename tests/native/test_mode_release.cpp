// Every catalogue row without its state: before the first init and after
// release, draw and the row's own or empty refresh do nothing; release draws
// nothing and leaves no drawing object behind; a later init allocates again.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "modes/mode.h"
#include "softgdi/softgdi.h"
#include "tests/native/toolkit/marks.h"
#include "tests/native/toolkit/mode_run.h"

namespace {

using namespace marks;

constexpr int kWidth = 200, kHeight = 150, kSeed = 1766361600;
constexpr int kTicksBefore = 30;   // into the run, past init's allocations and the first draws
// Long enough for every row to draw in it when not released (petal's next
// flower comes at tick 401, after the holds of helix and triangle and
// lightning's pauses), so that silence after a release says something.
constexpr int kTicksAfter = 400;
constexpr int kTicksToDraw = 200;  // a new init draws within this (lightning's first bolt comes at tick 119)

bool draws_more_than_clears(const std::vector<Mark>& marks)
{
    return std::any_of(marks.begin(), marks.end(), [](const Mark& m) { return m.kind != Kind::Clear; });
}

// A refresh of the mode's own, or the empty one, works on the state; a
// refresh that is init, or the shared clear, needs none.
bool refresh_needs_state(const ModeEntry& entry)
{
    return entry.refresh != entry.init && entry.refresh != clear_window_hook;
}

TEST(ModeRelease, BeforeTheFirstInitNothingDraws)
{
    for (int row = 0; row < kModeCount; ++row) {
        const ModeEntry& entry = mode_catalogue[row];
        SCOPED_TRACE(entry.name);
        ModeRun run(row, kWidth, kHeight, kSeed, Start::staged);
        run.tick();
        EXPECT_TRUE(run.calls().empty()) << "draw before init drew";
        if (refresh_needs_state(entry)) {
            run.refresh();
            run.tick();
            EXPECT_TRUE(run.calls().empty()) << "refresh before init drew";
        }
    }
}

TEST(ModeRelease, EveryRowReleasesItsStateAndDrawsNothingUntilTheNextInit)
{
    for (int row = 0; row < kModeCount; ++row) {
        const ModeEntry& entry = mode_catalogue[row];
        SCOPED_TRACE(entry.name);
        {
            ModeRun unreleased(row, kWidth, kHeight, kSeed);
            unreleased.ticks(kTicksBefore);
            bool drew = false;
            for (int t = 1; t <= kTicksAfter && !drew; ++t)
                drew = !unreleased.tick().empty();
            ASSERT_TRUE(drew) << "the row draws nothing in the ticks looked at, released or not";
        }
        const int before = softgdi::live_objects();
        {
            ModeRun run(row, kWidth, kHeight, kSeed);
            run.ticks(kTicksBefore);
            run.release();
            EXPECT_TRUE(run.calls().empty()) << "release drew";
            for (int t = 1; t <= kTicksAfter; ++t) {
                run.tick();
                ASSERT_TRUE(run.calls().empty()) << "tick " << t << " after release drew";
            }
            if (refresh_needs_state(entry)) {
                run.refresh();
                EXPECT_TRUE(run.calls().empty()) << "refresh after release drew";
                run.tick();
                EXPECT_TRUE(run.calls().empty()) << "the tick after that refresh drew";
            }
            bool drew = draws_more_than_clears(run.init());
            for (int t = 1; t <= kTicksToDraw && !drew; ++t)
                drew = draws_more_than_clears(run.tick());
            EXPECT_TRUE(drew) << "a later init allocates again and the mode draws";
        }
        EXPECT_EQ(softgdi::live_objects(), before) << "objects left behind";
    }
}

} // namespace
