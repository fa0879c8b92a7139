// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class QWidget;

namespace Vorquell {

class ShutdownRequest;

// SIGINT (Ctrl+C in its terminal), SIGTERM and SIGHUP (a shutdown, a logout, the terminal
// closed) close the window as the operator would: a card being written is finished and recorded first. Boxes
// waiting for an answer are closed unanswered, so nothing holds the program open. Heard while the request
// lives.
std::unique_ptr<ShutdownRequest> closeOnTerminationSignals(QWidget& window);

} // namespace Vorquell
