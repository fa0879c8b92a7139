// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/windows/winhandles.h"

#include <sddl.h>

namespace Vorquell {

CurrentUser::CurrentUser()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    m_token.resize(int(size));
    if (size && ::GetTokenInformation(token, TokenUser, m_token.data(), size, &size))
        m_sid = reinterpret_cast<TOKEN_USER*>(m_token.data())->User.Sid;
    ::CloseHandle(token);
}

QString CurrentUser::sidText() const
{
    wchar_t* text = nullptr;
    if (!m_sid || !::ConvertSidToStringSidW(m_sid, &text))
        return QString();
    const QString sid = QString::fromWCharArray(text);
    ::LocalFree(text);
    return sid;
}

} // namespace Vorquell
