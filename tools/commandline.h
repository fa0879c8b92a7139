// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/exitstatus.h"

#include <QString>
#include <cstdio>
#include <optional>
#include <utility>

class QCommandLineParser;

namespace Vorquell {

// Names the program for its messages and --version.
void setUpProgram(const char* name);

// One line in the locale's encoding.
void printLine(std::FILE* stream, const QString& line);
// "program: message" on standard error.
void printError(const QString& message);
// "program version" on standard output.
void printVersion();

// The text's words filled into lines of at most width characters, each begun with indent, for a
// paragraph of --help that holds a list taken from a table.
QString fillLines(const QString& text, int width, const QString& indent = QString());

// What reading the arguments gave: the options to run with, or the status to exit with at once
// (help or version printed, or a bad argument reported).
template <typename Options> class Parsed
{
public:
    Parsed(Options options) : m_options(std::move(options)) {}
    static Parsed exit(int status) { return Parsed(status); }

    bool runs() const { return m_options.has_value(); }
    const Options& options() const { return *m_options; }
    int exitStatus() const { return m_status; }

private:
    explicit Parsed(int status) : m_status(status) {}

    std::optional<Options> m_options;
    int m_status = ExitSuccess;
};

// Reports a bad argument and gives the status for it.
template <typename Options> Parsed<Options> badArguments(const QString& message)
{
    printError(message);
    return Parsed<Options>::exit(ExitBadArguments);
}

} // namespace Vorquell
