// SPDX-License-Identifier: GPL-3.0-or-later
// vorquell-close-window TITLE: closes the top-level window of that title as its title bar's
// close button does, with the system's close command, which the window may defer or refuse.
// For the scripts that drive the Windows programs where no window manager runs. Exits 0 once
// the command is sent, 1 when no window has the title, 2 on wrong arguments.
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    const HWND window = ::FindWindowW(nullptr, argv[1]);
    if (!window)
        return 1;
    return ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
}
