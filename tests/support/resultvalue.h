// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/result.h"

#include <optional>

namespace Vorquell {

// What a step gave, none when it failed: one comparison checks both.
template <typename T, typename Fault> std::optional<T> valueOf(const Result<T, Fault>& result)
{
    return result.ok() ? std::optional<T>(result.value()) : std::nullopt;
}

} // namespace Vorquell
