#pragma once

#include <QString>
#include <stdexcept>

namespace Vorquell {

// An error raised by the serial line or the exchange log; its text is what the operator sees.
class LinkError : public std::runtime_error
{
public:
    explicit LinkError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}

    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace Vorquell
