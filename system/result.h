// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <utility>

namespace Vorquell {

// What went wrong, as a value: a fault enum, or a small struct of one with its facts (which
// port, which file, which error number). The layers return these; only the front ends turn a
// fault into words, each in its own language.
template <typename Fault> struct Failure
{
    Fault fault;
};

template <typename Fault> Failure<Fault> failure(Fault fault)
{
    return {std::move(fault)};
}

// The one way a layer says "this, or why not". Exceptions are kept for the event loop's edge.
template <typename T, typename Fault> class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure<Fault> failure) : m_fault(std::move(failure.fault)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    const T& operator*() const { return *m_value; }

    const Fault& fault() const { return *m_fault; }

private:
    std::optional<T> m_value;
    std::optional<Fault> m_fault;
};

// For steps that give nothing back but may fail.
template <typename Fault> class [[nodiscard]] Result<void, Fault>
{
public:
    Result() = default;
    Result(Failure<Fault> failure) : m_fault(std::move(failure.fault)) {}

    bool ok() const { return !m_fault.has_value(); }
    explicit operator bool() const { return ok(); }

    const Fault& fault() const { return *m_fault; }

private:
    std::optional<Fault> m_fault;
};

} // namespace Vorquell
