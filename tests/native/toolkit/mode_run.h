// A catalogue row run on a native canvas with the call log read as marks.
//
// Two starts, both through the driver's own set-up of a row:
//   Start::saver   a saver started at second `seed` whose pick fell on the
//                  row: the seed, the pick's one draw, the row's init. The
//                  marks of the start are there before the first tick.
//   Start::staged  the row set up as the driver sets it up, the generator
//                  seeded without the pick's draw, init not yet run: a test
//                  changes mi() (a batchcount, a size, a flag) and calls init().
// Ticks of a saver start go through the driver's tick; ticks of a staged start
// call the draw hook on the record as the test left it.
#pragma once

#include <string>
#include <vector>

#include "modes/mode.h"
#include "driver/velm.h"
#include "tests/native/toolkit/marks.h"
#include "tools/canvas_run.h"
#include "xdraw/Xapi.h"
#include "xdraw/utils.h"

enum class Start { saver, staged };

class ModeRun {
public:
    ModeRun(const char* mode, int width, int height, int seed, Start start = Start::saver)
        : ModeRun(row_named(mode), width, height, seed, start)
    {
    }
    ModeRun(int row, int width, int height, int seed, Start start = Start::saver)
        : attachment_(&log_), surface_(width, height), start_(start), entry_(&mode_catalogue[row])
    {
        reset_mode_driver();
        seed_random(seed);
        if (start == Start::saver)
            next_random();  // the pick's draw
        mi_ = set_up_mode_row(row);
        if (start == Start::saver)
            init();
        else
            take();
    }
    ~ModeRun()
    {
        run_release_hook(entry_, mi_);
        reset_mode_driver();
    }
    ModeRun(const ModeRun&) = delete;
    ModeRun& operator=(const ModeRun&) = delete;

    // The record every hook receives: the driver's own.
    ModeInfo& mi() { return *mi_; }

    // Each hook on an emptied log; each returns the marks it drew, which
    // drawn() keeps until the next hook runs.
    const std::vector<marks::Mark>& init()
    {
        run_init_hook(entry_, mi_);
        return take();
    }
    const std::vector<marks::Mark>& tick()
    {
        draw();
        return take();
    }
    // n ticks; drawn() holds what the last one drew.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tick();
    }
    // n ticks with the log off, for long runs whose marks a test does not
    // read; drawn() and calls() are then empty. The objects made meanwhile
    // are unknown to the reader: until the mode next sets its foreground,
    // pen() and brush() are unknown too, and so is the colour of a mark.
    void unread_ticks(int n)
    {
        xdraw::set_call_log(nullptr);
        for (int i = 0; i < n; ++i)
            draw();
        xdraw::set_call_log(&log_);  // numbers the objects from 1 again
        reader_ = marks::LogReader{};
        log_.clear();
        calls_.clear();
        drawn_.clear();
    }
    // The marks of each of the next n ticks.
    std::vector<std::vector<marks::Mark>> tick_marks(int n)
    {
        std::vector<std::vector<marks::Mark>> out;
        for (int i = 0; i < n; ++i)
            out.push_back(tick());
        return out;
    }
    const std::vector<marks::Mark>& refresh()
    {
        entry_->refresh(mi_);
        return take();
    }
    const std::vector<marks::Mark>& change()
    {
        entry_->change(mi_);
        return take();
    }
    const std::vector<marks::Mark>& release()
    {
        run_release_hook(entry_, mi_);
        return take();
    }

    // What the last hook drew, as marks and as the GDI calls the log holds.
    const std::vector<marks::Mark>& drawn() const { return drawn_; }
    const std::vector<std::string>& calls() const { return calls_; }
    const softgdi::Canvas& canvas() const { return surface_.canvas(); }
    // The pen selected when the last hook returned: what the next line would be drawn in.
    const marks::Pen& pen() const { return reader_.pen(); }
    // The brush selected when the last hook returned: what the next fill would be filled in.
    COLORREF brush() const { return reader_.brush(); }
    // Every pen the last hook selected, in order, drawn in or not.
    const std::vector<marks::Pen>& pens_selected() const { return reader_.pens_selected(); }

    static int row_named(const char* mode)
    {
        const int row = find_mode(mode);
        if (row < 0) {
            ADD_FAILURE() << "no catalogue row named " << mode;
            return 0;
        }
        return row;
    }

private:
    // Attaches the log before the surface is attached and detaches it after the surface is released.
    struct Attachment {
        explicit Attachment(std::vector<std::string>* log) { xdraw::set_call_log(log); }
        ~Attachment() { xdraw::set_call_log(nullptr); }
    };

    void draw()
    {
        if (start_ == Start::saver)
            draw_tick();
        else
            run_draw_hook(entry_, mi_);
    }

    // Reads what the log gathered since the last hook, then empties it.
    const std::vector<marks::Mark>& take()
    {
        calls_.swap(log_);
        log_.clear();
        drawn_ = reader_.read(calls_);
        return drawn_;
    }

    std::vector<std::string> log_;  // declared first: there before the start, still there after the end
    Attachment attachment_;
    SurfaceCanvas surface_;
    Start start_;
    ModeEntry* entry_;
    ModeInfo* mi_ = nullptr;
    marks::LogReader reader_;
    std::vector<std::string> calls_;
    std::vector<marks::Mark> drawn_;
};

// Where a replay of a start begins, without running anything: the colour table
// the driver builds for the row, and the generator as the start leaves it for
// init (for Start::saver: seeded with `seed` and the pick's draw spent; for
// Start::staged: seeded only). A test works out its prediction from here, then
// runs the real start with a ModeRun of the same row, seed and start, which
// seeds again.
inline void replay_start(const char* mode, int seed, Start start = Start::saver)
{
    reset_mode_driver();
    set_up_mode_row(ModeRun::row_named(mode));
    reset_mode_driver();
    seed_random(seed);
    if (start == Start::saver)
        next_random();  // the pick's draw
}
