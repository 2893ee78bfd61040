#pragma once
// Passing a failure up: `ZV_TRY(save_registry(home, registry));` returns the error of a failed
// step from the enclosing function, which must return a Result (or an Expected of the same error).

#include <utility>

#define ZV_TRY(expression)                                       \
    do {                                                         \
        if (auto zv_try_outcome = (expression); !zv_try_outcome) \
            return std::move(zv_try_outcome).error();            \
    } while (false)
