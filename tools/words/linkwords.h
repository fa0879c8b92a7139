// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/linkproblem.h"

#include <QString>

namespace Vorquell {

// The operator's words for what went wrong on the serial line or in the exchange log.
QString linkProblemText(const LinkProblem& problem);

// A log that could not be written, in English for the command-line tools' English lines, which
// the window's Chinese words must not break into: "cannot write the log file "FILE": reason".
QString logNotWrittenText(const LinkProblem& problem);

// Why the port went, and what brings the writer back.
QString portLossText(const LinkProblem& loss);

// A lost port's reason in the operator's words, also put on standard error as the port's
// warning, where either front end's operator or log collector finds it.
QString reportPortLoss(const LinkProblem& loss);

} // namespace Vorquell
