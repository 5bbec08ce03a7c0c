// The per-screen state array every mode keeps: allocated zero-filled for
// num_screens screens at the mode's first init, freed by its release; and
// the buffers those records own.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "modes/mode.h"

template <typename State>
class PerScreen {
    static_assert(std::is_trivially_copyable<State>::value, "zero-filled state must be a plain record");

public:
    // The element for mi->screen, allocating the array first if there is none;
    // null if that allocation fails.
    State* acquire(ModeInfo* mi)
    {
        if (!states_) {
            states_ = static_cast<State*>(std::calloc(static_cast<size_t>(mi->num_screens), sizeof(State)));
            if (!states_)
                return nullptr;
            count_ = mi->num_screens;
        }
        return at(mi);
    }

    // The element for mi->screen, or null while there is no array (before the
    // first init, after a failed allocation or after release): draw then does nothing.
    State* at(ModeInfo* mi) const
    {
        return states_ && mi->screen >= 0 && mi->screen < count_ ? &states_[mi->screen] : nullptr;
    }

    // Calls free_owned on every element, for what the records own, then frees the array.
    template <typename FreeOwned>
    void release(FreeOwned free_owned)
    {
        if (!states_)
            return;
        for (int i = 0; i < count_; ++i)
            free_owned(states_[i]);
        std::free(states_);
        states_ = nullptr;
        count_ = 0;
    }
    void release()
    {
        release([](State&) {});
    }

private:
    State* states_ = nullptr;
    int count_ = 0;
};

// Makes *buffer hold at least count elements: a buffer kept from an earlier
// init is reused when it is big enough (as it stands, not cleared), else
// replaced by a zero-filled one of count elements. False, with the buffer
// null and the capacity 0, when that allocation fails.
template <typename T>
bool hold_buffer(T*& buffer, int32_t& capacity, int32_t count)
{
    if (buffer && capacity >= count)
        return true;
    std::free(buffer);
    buffer = static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
    capacity = buffer ? count : 0;
    return buffer != nullptr;
}
