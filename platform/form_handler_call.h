// How every toolkit calls one of the form's handlers from an event: no exception ever leaves
// here into the toolkit's own frames. ProgramEnded is the program ending inside the handler; any
// other exception is a failed handler, given to the form (see FormEvents).
#pragma once

#include <cstring>
#include <exception>
#include <new>

#include "platform/window_toolkit.h"

namespace halvory {

enum class HandlerEnd { Returned, ProgramEnded, Failed };

namespace detail {
inline HandlerEnd TellFailure(FormEvents& form, const char* reason) noexcept {
    try {
        form.Form_HandlerFailed(reason);
    } catch (const ProgramEnded&) {
        return HandlerEnd::ProgramEnded;
    } catch (...) {
        // Telling failed as well (out of memory again): the run was stopped all the same.
    }
    return HandlerEnd::Failed;
}
}  // namespace detail

// The text a failure is told by: an allocation failure by what it means to the user.
inline const char* FailureReason(const std::exception& failure) noexcept {
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return "there is not enough memory.";
    return failure.what();
}

template <typename Handler>
HandlerEnd CallFormHandler(FormEvents& form, Handler&& handler) noexcept {
    try {
        handler();
        return HandlerEnd::Returned;
    } catch (const ProgramEnded&) {
        return HandlerEnd::ProgramEnded;
    } catch (const std::exception& failure) {
        return detail::TellFailure(form, FailureReason(failure));
    } catch (...) {
        return detail::TellFailure(form, "an unexpected error.");
    }
}

// Form_Load, which no form can recover from: false, with the reason it failed, when it did.
// The toolkit then says so and ends the program with exit code 1.
struct LoadFailure {
    char reason[256] = {};
};
template <typename Handler>
bool LoadForm(Handler&& load, LoadFailure& failure) noexcept {
    const auto keep = [&failure](const char* reason) {
        std::strncpy(failure.reason, reason, sizeof failure.reason - 1);
    };
    try {
        load();
        return true;
    } catch (const ProgramEnded&) {
        return true;  // closed while loading: the program ends as any close ends it
    } catch (const std::exception& error) {
        keep(FailureReason(error));
    } catch (...) {
        keep("an unexpected error.");
    }
    return false;
}

// The message of a failed load.
inline constexpr char kLoadFailedPrefix[] = "Halvory could not start: ";

}  // namespace halvory
