// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/serialline.h"

#include "system/windows/winhandles.h"

namespace Vorquell {

Result<void, SystemError> switchRtsWhileSending(LineHandle line)
{
    // The line's own settings switch RTS around each write where the driver honours them; a
    // driver that does not leaves it to the adapter's own direction control.
    const HANDLE handle = reinterpret_cast<HANDLE>(line);
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!::GetCommState(handle, &settings))
        return {};
    settings.fRtsControl = RTS_CONTROL_TOGGLE;
    if (!::SetCommState(handle, &settings))
        return failure(systemErrorOf(::GetLastError()));
    return {};
}

bool lineHungUp(LineHandle line)
{
    // A removed adapter's handle fails every call with ERROR_BAD_COMMAND or similar.
    DWORD errors = 0;
    COMSTAT status{};
    return !::ClearCommError(reinterpret_cast<HANDLE>(line), &errors, &status);
}

} // namespace Vorquell
