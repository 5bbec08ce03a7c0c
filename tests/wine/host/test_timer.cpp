// The animation timer on real threads: the periods the application answers,
// the stop for good, the refused second start, the wake-up on a settings
// change, the stop of a thread that waits out a long period, a window that
// goes without its destruction reaching it, and no timer at all when the
// preferences turn timers off.

#include "host_test.h"

#include <algorithm>

using namespace host_test;

namespace {

constexpr DWORD kPatience = 10000;  // ms: how long something may take before it counts as not happening

class Timer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetApp();
        RegisterTestSaverClass();
        parent_ = CreateHostWindow(160, 120);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(parent_))
            DestroyWindow(parent_);
        PumpFor(20);
    }
    // A preview saver (no input closes it) whose timer has started.
    HWND StartSaver()
    {
        HWND window = CreatePreviewWindow(parent_);
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return GetTimerProperty(window) != nullptr; }, kPatience));
        return window;
    }
    // The thread handle of the window's timer, to wait for its end.
    static HANDLE ThreadOf(HWND window)
    {
        TimerRecord* record = GetTimerProperty(window);
        HANDLE copy = nullptr;
        if (record)
            DuplicateHandle(GetCurrentProcess(), record->thread, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0);
        return copy;
    }
    static bool Ends(HANDLE thread)
    {
        const bool ended = PumpUntil([&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, kPatience);
        CloseHandle(thread);
        return ended;
    }
    HWND parent_ = nullptr;
};

TEST_F(Timer, APeriodSpacesTheTicksCountedFromEachRequest)
{
    // Each tick works 80 ms of its 100 ms period, so the next request is due
    // some 20 ms after the answer; counted from the answer it would come a
    // whole period later. A loaded machine only makes a wait longer, so the
    // shortest wait of ten tells the two apart.
    constexpr DWORD kPeriod = 100, kWork = 80;
    app.tick_answer = kPeriod;
    app.tick_work_ms = kWork;
    auto answers = std::make_shared<std::vector<DWORD>>();
    app.on_tick = [answers](HWND) { answers->push_back(GetTickCount()); };
    StartSaver();
    ASSERT_TRUE(PumpUntil([] { return app.tick_times.size() >= 12; }, kPatience));
    const std::vector<DWORD>& t = app.tick_times;
    const std::vector<DWORD>& answered = *answers;
    DWORD shortest_wait = 0xFFFFFFFFu;
    for (size_t i = 1; i < 11; ++i)
        shortest_wait = std::min<DWORD>(shortest_wait, t[i + 1] - answered[i]);
    EXPECT_LT(shortest_wait, (kPeriod + (kPeriod - kWork)) / 2) << "the period counts from the request";
    // And never less than a period apart: a tick reaches the window some
    // milliseconds after its request, the first one later than the rest, so
    // ten periods are measured from the second tick on.
    EXPECT_GE(t[11] - t[1], 10 * kPeriod - 15);
}

TEST_F(Timer, ZeroAsksForTheNextTickAtOnce)
{
    app.tick_answer = 0;
    StartSaver();
    // With any wait between ticks these would take tens of seconds.
    EXPECT_TRUE(PumpUntil([] { return app.tick_times.size() >= 2000; }, kPatience));
}

TEST_F(Timer, MinusOneStopsForGoodAndTheTimerMayThenStartAgain)
{
    app.tick_answer = kStopTicking;
    HANDLE thread = nullptr;
    app.on_tick = [&](HWND ticking) {
        if (!thread)
            thread = ThreadOf(ticking);
    };
    HWND window = CreatePreviewWindow(parent_);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([] { return !app.tick_times.empty(); }, kPatience));
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return GetTimerProperty(window) == nullptr; }, kPatience));
    EXPECT_TRUE(Ends(thread));
    PumpFor(300);
    EXPECT_EQ(app.tick_times.size(), 1u);

    app.tick_answer = 20;
    ScrStartTimer(window);
    EXPECT_NE(GetTimerProperty(window), nullptr);
    EXPECT_TRUE(PumpUntil([] { return app.tick_times.size() >= 3; }, kPatience));
}

TEST_F(Timer, AnApplicationThatDoesNotAnswerGetsOneTick)
{
    app.pass_ticks = true;
    HWND window = CreatePreviewWindow(parent_);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return GetTimerProperty(window) != nullptr || !app.tick_times.empty(); }, kPatience));
    HANDLE thread = ThreadOf(window);  // null when the one tick has already stopped it
    ASSERT_TRUE(PumpUntil([] { return !app.tick_times.empty(); }, kPatience));
    if (thread) {
        EXPECT_TRUE(Ends(thread));
    }
    PumpFor(300);
    EXPECT_EQ(app.tick_times.size(), 1u);
    EXPECT_EQ(GetTimerProperty(window), nullptr);
}

TEST_F(Timer, ASecondStartIsRefused)
{
    HWND window = StartSaver();
    TimerRecord* record = GetTimerProperty(window);
    const size_t threads = TimerThreadHandles().size();
    ScrStartTimer(window);
    EXPECT_EQ(GetTimerProperty(window), record);
    EXPECT_EQ(TimerThreadHandles().size(), threads);
}

TEST_F(Timer, ASettingsChangeCutsTheWaitShort)
{
    app.tick_answer = 600000;  // ten minutes
    HWND window = StartSaver();
    ASSERT_TRUE(PumpUntil([] { return app.tick_times.size() == 1; }, kPatience));
    // Only a full-screen saver takes settings; the wake-up is the timer's.
    TimerRecord* record = GetTimerProperty(window);
    ASSERT_NE(record, nullptr);
    SetEvent(record->wake_event);
    EXPECT_TRUE(PumpUntil([] { return app.tick_times.size() == 2; }, kPatience));
}

TEST_F(Timer, ASettingsChangeToTheFullScreenSaverWakesItsTimer)
{
    app.tick_answer = 600000;
    HWND window = CreateSaverWindow();
    ASSERT_NE(window, nullptr);
    SettleWithoutClosing(window, 10);
    ASSERT_TRUE(PumpUntil([] { return app.tick_times.size() == 1; }, kPatience));
    GeneralSettings settings = {sizeof(GeneralSettings), {0, 0, 0, 0}, 0, 0, 60, 0};
    SendMessageA(window, SCRM_SETTINGSCHANGED, SCRSETTINGS_LIVE | SCRSETTINGS_GENERAL,
                 reinterpret_cast<LPARAM>(&settings));
    EXPECT_TRUE(PumpUntil([] { return app.tick_times.size() == 2; }, kPatience));
    DestroyWindow(window);
}

TEST_F(Timer, StoppingEndsAThreadThatWaitsOutALongPeriod)
{
    app.tick_answer = 600000;
    HWND window = StartSaver();
    ASSERT_TRUE(PumpUntil([] { return app.tick_times.size() == 1; }, kPatience));
    HANDLE thread = ThreadOf(window);
    ScrStopTimer(window);
    EXPECT_EQ(GetTimerProperty(window), nullptr);
    EXPECT_TRUE(Ends(thread));
}

TEST_F(Timer, StoppingRightAfterTheStartEndsTheThread)
{
    // The thread may not have made its message queue yet when it is told to end.
    HWND window = CreatePreviewWindow(parent_);
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 20; ++i) {
        ScrStartTimer(window);
        HANDLE thread = ThreadOf(window);
        ASSERT_NE(thread, nullptr);
        ScrStopTimer(window);
        EXPECT_TRUE(Ends(thread)) << "start " << i;
    }
}

TEST_F(Timer, DestroyingTheWindowEndsItsThread)
{
    HWND window = StartSaver();
    HANDLE thread = ThreadOf(window);
    DestroyWindow(window);
    EXPECT_TRUE(Ends(thread));
}

TEST_F(Timer, OtherThreadMessagesAreIgnored)
{
    app.tick_answer = 10;
    HWND window = StartSaver();
    ASSERT_TRUE(PumpUntil([] { return app.tick_times.size() >= 1; }, kPatience));
    PostThreadMessageA(GetTimerProperty(window)->thread_id, WM_USER + 7, 1, 2);
    const size_t ticks = app.tick_times.size();
    EXPECT_TRUE(PumpUntil([&] { return app.tick_times.size() >= ticks + 5; }, kPatience));
}

TEST_F(Timer, EveryStartedThreadIsListedForTheFinalWait)
{
    const std::vector<HANDLE> before = TimerThreadHandles();
    HWND window = StartSaver();
    TimerRecord* record = GetTimerProperty(window);
    ASSERT_NE(record, nullptr);
    const std::vector<HANDLE> after = TimerThreadHandles();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.front(), record->thread) << "the newest thread heads the list";
    DestroyWindow(window);
    EXPECT_TRUE(WaitForTimerThreads(kPatience));
    EXPECT_TRUE(TimerThreadHandles().empty());
}

// A parent window on a thread of its own, which the test can end as the
// system ends a program: the system then clears its windows away, the
// preview inside it too, without telling the preview's thread.
class VanishingParent {
public:
    VanishingParent() : ready_(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        thread_ = CreateThread(nullptr, 0, Body, this, 0, nullptr);
        WaitForSingleObject(ready_, kPatience);
    }
    ~VanishingParent()
    {
        if (WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT)
            Vanish();
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    HWND window() const { return window_; }
    void Vanish()
    {
        TerminateThread(thread_, 0);
        WaitForSingleObject(thread_, kPatience);
    }

private:
    static DWORD WINAPI Body(void* parameter)
    {
        VanishingParent* self = static_cast<VanishingParent*>(parameter);
        self->window_ = CreateHostWindow(160, 120);
        SetEvent(self->ready_);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        return 0;
    }
    HANDLE ready_;
    HANDLE thread_ = nullptr;
    HWND window_ = nullptr;
};

// Processor time a thread has used, in milliseconds.
ULONGLONG ProcessorMs(HANDLE thread)
{
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(thread, &created, &ended, &kernel, &user))
        return 0;
    const auto ms = [](const FILETIME& t) { return ((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000; };
    return ms(kernel) + ms(user);
}

TEST_F(Timer, AWindowThatGoesUnannouncedStopsTheTicksAndTheEndOfTheRunEndsTheThread)
{
    VanishingParent parent;
    ASSERT_NE(parent.window(), nullptr);
    app.tick_answer = 20;
    HWND window = CreatePreviewWindow(parent.window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return app.tick_times.size() >= 3; }, kPatience));
    HANDLE thread = ThreadOf(window);
    ASSERT_NE(thread, nullptr);
    HANDLE watched = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &watched, THREAD_QUERY_INFORMATION, FALSE, 0);

    parent.Vanish();
    // Every tick request now answers 0, as "at once" does: a thread that
    // kept asking would take a whole processor.
    PumpFor(500);
    const ULONGLONG before = ProcessorMs(watched);
    PumpFor(1000);
    const ULONGLONG used = ProcessorMs(watched) - before;
    EXPECT_LT(used, 100u) << "the timer thread used " << used << " ms of processor time in a second";
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT) << "nobody told the thread to end yet";

    EndTimerThreads();
    EXPECT_TRUE(Ends(thread));
    CloseHandle(watched);
}

TEST_F(Timer, NoTimersMeansNoThreadAndNoTick)
{
    PrefsChange off([](HostPrefs& p) { p.no_timers = 1; });
    const size_t threads = TimerThreadHandles().size();
    HWND window = CreatePreviewWindow(parent_);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(GetPropA(window, "PROP_QUILLONTIMERDATA"), nullptr) << "the property is still made";
    ScrStartTimer(window);
    PumpFor(300);
    EXPECT_EQ(GetTimerProperty(window), nullptr);
    EXPECT_TRUE(app.tick_times.empty());
    EXPECT_EQ(TimerThreadHandles().size(), threads);
}

TEST_F(Timer, AWindowWithoutTheTimerPropertyGetsNoTimer)
{
    const size_t threads = TimerThreadHandles().size();
    ScrStartTimer(parent_);
    EXPECT_EQ(TimerThreadHandles().size(), threads);
    ScrStopTimer(nullptr);  // reported only
}

} // namespace
