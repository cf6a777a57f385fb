// The operations a row of the window's tables of controls names: one of the
// window's operations, whose outcome the caller reports. An operation that
// cannot fail succeeds.
#pragma once

#include "window/form1.h"

#include <type_traits>

namespace rowoperation {

template <auto Operation> Status run(form1 &window)
{
    if constexpr (std::is_same_v<decltype((window.*Operation)()), Status>) {
        return (window.*Operation)();
    } else {
        (window.*Operation)();
        return Status::success();
    }
}

} // namespace rowoperation
