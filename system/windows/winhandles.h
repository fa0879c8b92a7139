// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <windows.h>

namespace Vorquell {

// The user this process runs as, from its token: whom a file must belong to.
class CurrentUser
{
public:
    CurrentUser();
    CurrentUser(const CurrentUser&) = delete;
    CurrentUser& operator=(const CurrentUser&) = delete;

    bool isValid() const { return m_sid != nullptr; }
    PSID sid() const { return m_sid; }
    // As SDDL writes a SID: "S-1-5-21-…".
    QString sidText() const;

private:
    QByteArray m_token;
    PSID m_sid = nullptr;
};

} // namespace Vorquell
