// The user's choice of modes and pace: the stored text read and written, the
// pick over an allowed set with its one draw, and the period under each pace,
// alone and through the driver.

#include <gtest/gtest.h>

#include <string>

#include "driver/mode_choice.h"
#include "driver/velm.h"
#include "tools/canvas_run.h"
#include "xdraw/utils.h"

namespace {

// Rows by name, so that the tables read as the catalogue does.
constexpr int kBlot = 0, kBraid = 1, kClock = 2, kGalaxy = 10, kQix = 19, kVines = 28;

// Builds a set with bit n standing for catalogue row n, so {kBlot, kVines} is bit 0 plus bit 28. A
// row listed twice sets the same bit twice and counts once, and the order of listing is lost. Rows
// must be 0 to 31, or the shift is undefined.
constexpr ModeSet rows(std::initializer_list<int> list)
{
    ModeSet set = 0;
    for (int row : list)
        set |= 1u << row;
    return set;
}

// The pick divides the draw by the number of allowed rows and counts the remainder off over the
// set bits, from row 0 upwards. With braid, galaxy and qix allowed, draw 4 leaves 4 % 3 = 1, and
// the second of them is galaxy.
TEST(ModeChoice, PickTakesTheDrawModuloKthAllowedRowInCatalogueOrder)
{
    struct Case {
        const char* what;
        ModeSet allowed;
        int32_t draw;
        int row;
    } cases[] = {
        {"all, 0", kAllModes, 0, kBlot},
        {"all, 28", kAllModes, 28, kVines},
        {"all, 29 wraps", kAllModes, 29, kBlot},
        {"all, the largest draw", kAllModes, 2147483645, 2147483645 % 29},
        {"all, 1766361600's kind of draw", kAllModes, 1234567890, 1234567890 % 29},
        {"one row, any draw", rows({kGalaxy}), 987654321, kGalaxy},
        {"one row, draw 0", rows({kVines}), 0, kVines},
        {"the two ends, even", rows({kBlot, kVines}), 2, kBlot},
        {"the two ends, odd", rows({kBlot, kVines}), 7, kVines},
        {"three, remainder 0", rows({kBraid, kGalaxy, kQix}), 3, kBraid},
        {"three, remainder 1", rows({kBraid, kGalaxy, kQix}), 4, kGalaxy},
        {"three, remainder 2", rows({kBraid, kGalaxy, kQix}), 5, kQix},
        {"order is the catalogue's, not the listing's", rows({kQix, kClock}), 1, kQix},
        {"all but blot, 0", kAllModes & ~rows({kBlot}), 0, kBraid},
        {"all but blot, 27", kAllModes & ~rows({kBlot}), 27, kVines},
        {"all but blot, 28 wraps", kAllModes & ~rows({kBlot}), 28, kBraid},
        {"empty is every row", 0, 30, kBraid},
        {"bits beyond the catalogue are no rows", 1u << 31, 30, kBraid},
        {"bits beyond the catalogue beside a row", (1u << 30) | rows({kQix}), 30, kQix},
    };
    // The last cases fix what counts as a row. Bit 31 alone names no row, so it acts like an empty
    // set and draw 30 picks 30 % 29 = 1, braid. Beside a real row such a bit is ignored and the
    // real row is taken.
    for (const Case& c : cases)
        EXPECT_EQ(pick_allowed_row(c.draw, c.allowed), c.row) << c.what;
}

// With no row missing, the k-th allowed row is row k, so the general pick must agree with a plain
// modulo. Three full turns of 29 cover every remainder and the wraps at 29 and 58.
TEST(ModeChoice, WithEveryRowAllowedThePickIsTheDrawModulo29)
{
    for (int32_t draw = 0; draw < 29 * 3; ++draw)
        ASSERT_EQ(pick_allowed_row(draw, kAllModes), draw % 29) << draw;
}

// The text is split at commas, blanks and tabs around a name are dropped, and case is ignored. A
// name has to match whole: a blank inside it, a letter short or a letter over makes it unknown.
// Unknown and empty items are skipped, and a text that leaves no known name gives every row rather
// than none.
TEST(ModeChoice, StoredTextNamesTheAllowedRows)
{
    // For example " galaxy , qix " gives bits 10 and 19, which is 0x80400, and
    // "galaxy,nosuchmode,qix" gives the same set. A semicolon does not separate, so "galaxy;qix"
    // is one unknown name and falls back to every row.
    struct Case {
        const char* text;
        ModeSet set;
    } cases[] = {
        {nullptr, kAllModes},
        {"", kAllModes},
        {"galaxy", rows({kGalaxy})},
        {"qix,blot", rows({kBlot, kQix})},
        {"blot,blot", rows({kBlot})},
        {" galaxy , qix ", rows({kGalaxy, kQix})},
        {"\tvines\t", rows({kVines})},
        {"Galaxy,QIX", rows({kGalaxy, kQix})},
        {"galaxy,nosuchmode,qix", rows({kGalaxy, kQix})},
        {"nosuchmode", kAllModes},
        {",,,", kAllModes},
        {"galaxy,", rows({kGalaxy})},
        {",galaxy", rows({kGalaxy})},
        {"gal axy", kAllModes},
        {"galax", kAllModes},
        {"galaxyy", kAllModes},
        {"galaxy;qix", kAllModes},
        {"blot,braid,clock,coral,daisy,deco,drift,fadeplot,flame,forest,galaxy,geometry,grav,helix,hop,lightning,"
         "lisa,lissie,petal,qix,roll,rotor,sierpinski,sphere,spiral,spline,triangle,turtle,vines",
         kAllModes},
    };
    // The message puts a word in place of a null text, so that no null pointer is streamed.
    for (const Case& c : cases)
        EXPECT_EQ(parse_mode_set(c.text), c.set) << (c.text ? c.text : "(null)");
}

// Writing goes by row number, not by the order in which the set was built, and puts single commas
// between the names with no blanks and none at the end.
TEST(ModeChoice, WrittenTextIsTheNamesInCatalogueOrderAndReadsBack)
{
    EXPECT_EQ(format_mode_set(rows({kQix, kBlot, kGalaxy})), "blot,galaxy,qix");
    EXPECT_EQ(format_mode_set(rows({kVines})), "vines");
    EXPECT_EQ(format_mode_set(0), "");
    EXPECT_EQ(format_mode_set(kAllModes),
              "blot,braid,clock,coral,daisy,deco,drift,fadeplot,flame,forest,galaxy,geometry,grav,helix,hop,"
              "lightning,lisa,lissie,petal,qix,roll,rotor,sierpinski,sphere,spiral,spline,triangle,turtle,vines");
    // Set 0 is left out of the round trip. It is written as no names at all, and a text without
    // names reads as every row, so it could not come back as 0.
    for (ModeSet set : {kAllModes, rows({kBlot}), rows({kVines}), rows({kBraid, kGalaxy, kQix}),
                        kAllModes & ~rows({kClock})})
        EXPECT_EQ(parse_mode_set(format_mode_set(set).c_str()), set) << format_mode_set(set);
    // The size is the number of allowed rows, the divisor the pick uses.
    EXPECT_EQ(mode_set_size(kAllModes), 29);
    EXPECT_EQ(mode_set_size(rows({kBlot, kVines})), 2);
}

// The stored word is compared whole and only 1 means gentle. 0x101 has 1 in its low byte and must
// still read as designed, as does a value out of range.
TEST(ModeChoice, PaceWordAndPeriods)
{
    struct Word {
        uint32_t word;
        ModePace pace;
    } words[] = {{0, kPaceAsDesigned}, {1, kPaceGentle}, {2, kPaceAsDesigned}, {0xFFFFFFFFu, kPaceAsDesigned},
                 {0x101, kPaceAsDesigned}};
    for (const Word& w : words)
        EXPECT_EQ(pace_from_word(w.word), w.pace) << w.word;

    // Gentle pace is a floor of 16, not a factor: 0 to 15 rise to 16, while 16 and above stay as
    // they are. The floor must skip negative periods, or a stop would turn into another tick. As
    // designed, the period passes through unchanged.
    struct Period {
        int period;
        ModePace pace;
        int paced;
    } periods[] = {
        {0, kPaceAsDesigned, 0},    {0, kPaceGentle, 16},     {1, kPaceGentle, 16},
        {15, kPaceGentle, 16},      {16, kPaceGentle, 16},    {17, kPaceGentle, 17},
        {1000, kPaceGentle, 1000},  {1, kPaceAsDesigned, 1},  {-1, kPaceGentle, -1},  // a stop stays a stop
    };
    for (const Period& p : periods)
        EXPECT_EQ(paced_period(p.period, p.pace), p.paced) << p.period << " pace " << p.pace;
}

// One list of words goes through both readers, each with its own known values. Word 1 is a monitor
// choice and also a cycle of 1, while 5 is a cycle but no monitor choice and so gives black. A
// word unknown to a reader gives its default and is not rounded to a neighbour: 4 becomes cycle 0,
// not 5.
TEST(ModeChoice, MonitorsCycleAndRouteReadOnlyTheirKnownValues)
{
    struct Word {
        uint32_t word;
        OtherMonitors monitors;
        int32_t cycle;
    } words[] = {{0, kMonitorsBlack, 0},         {1, kMonitorsOwnMode, 1},  {2, kMonitorsSameMode, 2},
                 {3, kMonitorsBlack, 0},         {5, kMonitorsBlack, 5},    {10, kMonitorsBlack, 10},
                 {30, kMonitorsBlack, 30},       {4, kMonitorsBlack, 0},    {60, kMonitorsBlack, 0},
                 {0xFFFFFFFFu, kMonitorsBlack, 0}, {0x101, kMonitorsBlack, 0}};
    for (const Word& w : words) {
        EXPECT_EQ(monitors_from_word(w.word), w.monitors) << w.word;
        EXPECT_EQ(cycle_from_word(w.word), w.cycle) << w.word;
    }
    // Only the three letters of "gdi", in either case, choose that route. Unlike the mode names,
    // this text is not trimmed, so "gdi " falls back to the frame route.
    struct Text {
        const char* text;
        DrawingRoute route;
    } texts[] = {{nullptr, kRouteFrame}, {"", kRouteFrame},     {"gdi", kRouteGdi},   {"GDI", kRouteGdi},
                 {"Gdi", kRouteGdi},     {"gdi ", kRouteFrame}, {"gd", kRouteFrame},  {"frame", kRouteFrame},
                 {"gdix", kRouteFrame}};
    for (const Text& t : texts)
        EXPECT_EQ(route_from_text(t.text), t.route) << (t.text ? t.text : "(null)");
}

// ---- Through the driver ----

TEST(ModeChoice, APickAvoidingRowsTakesTheRestWhileAnyIsLeft)
{
    // The avoided rows are taken out first, and the draw is reduced by the number left. Braid,
    // galaxy and qix without galaxy leave two, and 31 % 2 = 1 gives qix. If nothing is left, the
    // avoided set is dropped and the allowed set used whole. An empty allowed set has to become
    // every row before the subtraction: the case that avoids all but vines would otherwise pick
    // row 7.
    struct Case {
        const char* what;
        ModeSet allowed, avoid;
        int32_t draw;
        int row;
    } cases[] = {
        {"nothing avoided is the plain pick", kAllModes, 0, 48270, 48270 % 29},
        {"the avoided row is skipped", kAllModes, rows({kBlot}), 0, kBraid},
        {"the rest, counted without the avoided", kAllModes, rows({kBlot}), 27, kVines},
        {"the rest wraps at its own size", kAllModes, rows({kBlot}), 28, kBraid},
        {"two left of three, remainder 0", rows({kBraid, kGalaxy, kQix}), rows({kGalaxy}), 30, kBraid},
        {"two left of three, remainder 1", rows({kBraid, kGalaxy, kQix}), rows({kGalaxy}), 31, kQix},
        {"one left of two", rows({kQix, kVines}), rows({kQix}), 12345, kVines},
        {"every allowed row avoided: the allowed set", rows({kQix, kVines}), rows({kQix, kVines}), 3, kVines},
        {"the one allowed row avoided: still that row", rows({kQix}), rows({kQix}), 4, kQix},
        {"avoided rows outside the allowed set change nothing", rows({kBraid, kQix}), rows({kBlot, kVines}), 3,
         kQix},
        {"an empty allowed set is every row", 0, kAllModes & ~rows({kVines}), 7, kVines},
        {"bits beyond the catalogue are no rows", kAllModes, 1u << 31, 30, kBraid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pick_allowed_row_avoiding(c.draw, c.allowed, c.avoid), c.row) << c.what;
}

// The driver's allowed set, required row and pace belong to the process, not to a test. Resetting
// them in TearDown keeps one test's choice from steering the next, also when an assertion has
// ended the test early.
class DriverChoice : public testing::Test {
protected:
    void TearDown() override { reset_mode_driver(); }
    // The row a saver started at `second` takes, and the generator's next
    // number after its start.
    struct Started {
        int row;
        int32_t after;
    };
    Started StartAt(int32_t second)
    {
        // The surface comes first because the start needs one to draw on, and it must outlive
        // stop_mode.
        SurfaceCanvas surface(64, 48);
        start_mode_for_second(second);
        // The braces evaluate left to right. The number is drawn before the stop, so it shows
        // where the pick and the mode's init left the generator. One draw too many or too few in
        // the start would change it.
        const Started started = {chosen_mode_index(), next_random()};
        stop_mode();
        return started;
    }
};

TEST_F(DriverChoice, TheSaverPicksFromTheAllowedSetWithOneDraw)
{
    const ModeSet sets[] = {rows({kQix}), rows({kBlot, kVines}), rows({kBraid, kGalaxy, kQix}),
                            kAllModes & ~rows({kBlot})};
    for (ModeSet allowed : sets) {
        for (int32_t second : {1, 1766361600, 1800000123}) {
            // The expected row is worked out by hand first: the same seed, one number, the plain
            // pick. The start below seeds again for itself, so this draw does not disturb it.
            seed_random(second);
            const int expected = pick_allowed_row(next_random(), allowed);
            reset_mode_driver();
            set_allowed_modes(allowed);
            const Started picked = StartAt(second);
            EXPECT_EQ(picked.row, expected) << format_mode_set(allowed) << " at " << second;
            // The same row started the way a saver whose pick fell on it is:
            // seed, one draw, init. The generator must stand at the same place.
            reset_mode_driver();
            {
                SurfaceCanvas surface(64, 48);
                start_mode_at(second, expected);
                EXPECT_EQ(next_random(), picked.after) << format_mode_set(allowed) << " at " << second;
                stop_mode();
            }
        }
    }
}

TEST_F(DriverChoice, EveryModeAllowedPicksAsBeforeAndAnEmptySetIsEveryMode)
{
    for (int32_t second : {1, 1766361600, 1800000123}) {
        seed_random(second);
        // The plain modulo is the yardstick here, not pick_allowed_row, so an error in the pick
        // cannot hide. Seed 1 draws 48270, and 48270 % 29 = 14.
        const int today = next_random() % kModeCount;
        reset_mode_driver();
        EXPECT_EQ(StartAt(second).row, today) << second;
        reset_mode_driver();
        set_allowed_modes(0);
        // An empty set given to the driver reads back as every row, so callers never see 0 here.
        EXPECT_EQ(allowed_mode_set(), kAllModes);
        EXPECT_EQ(StartAt(second).row, today) << second;
    }
}

TEST_F(DriverChoice, ARequiredRowIsTakenAfterThePicksDraw)
{
    // Only blot is allowed and yet qix is taken, so a requirement overrides the allowed set. The
    // pick's number is still drawn, which keeps the generator where a direct start of qix leaves
    // it.
    set_allowed_modes(rows({kBlot}));
    require_mode_row(kQix);
    const Started started = StartAt(1766361600);
    EXPECT_EQ(started.row, kQix);
    reset_mode_driver();
    SurfaceCanvas surface(64, 48);
    start_mode_at(1766361600, kQix);
    EXPECT_EQ(next_random(), started.after);
    stop_mode();
    // kModeCount is the first number past the last row. It is stored as -1, no requirement, and so
    // cannot index beyond the catalogue.
    require_mode_row(kModeCount);
    EXPECT_EQ(required_mode_row(), -1) << "a number that is no row lets the pick decide";
}

// The row's delay is in microseconds and becomes whole milliseconds before the floor applies.
// Galaxy's 100 gives 0 and is raised to 16, while qix's 30000 gives 30 and stays.
TEST_F(DriverChoice, GentlePaceKeepsTicksSixteenMillisecondsApart)
{
    struct Case {
        int row;
        ModePace pace;
        int period;
    } cases[] = {
        {kGalaxy, kPaceAsDesigned, 0}, {kGalaxy, kPaceGentle, 16}, {kBraid, kPaceAsDesigned, 1},
        {kBraid, kPaceGentle, 16},     {kQix, kPaceGentle, 30},    {kBlot, kPaceGentle, 200},
    };
    for (const Case& c : cases) {
        reset_mode_driver();
        set_mode_pace(c.pace);
        SurfaceCanvas surface(64, 48);
        start_mode_at(1766361600, c.row);
        EXPECT_EQ(draw_tick(), c.period) << mode_catalogue[c.row].name << " pace " << c.pace;
        // A second tick must answer the same, so the floor holds beyond the tick that follows
        // init.
        EXPECT_EQ(draw_tick(), c.period) << mode_catalogue[c.row].name << " pace " << c.pace;
        stop_mode();
    }
}

} // namespace
