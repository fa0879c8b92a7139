// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <utility>

namespace Vorquell {

// An error the system reported, as a value: the system's own words for it, taken where it
// happened, so they read right on every system. Nothing above system/ asks which error it was:
// the fault it comes with says that.
class SystemError
{
public:
    SystemError() = default; // none: nothing to say
    explicit SystemError(QString text) : m_text(std::move(text)) {}

    const QString& text() const { return m_text; }
    bool operator==(const SystemError& other) const { return m_text == other.m_text; }

private:
    QString m_text;
};

// Errors the layers above report on what they saw without asking the system, in the words the
// system has for them.
enum class CommonError
{
    NotFound,
    NotATerminal,
    AccessDenied,
    Busy,
    Exists,
};

SystemError commonSystemError(CommonError error);

} // namespace Vorquell
