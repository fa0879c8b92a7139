// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/result.h"
#include "system/systemerror.h"

#include <QString>

// Symbolic links a program makes for others to follow, and takes away again.
namespace Vorquell {

// What stands where a link is to go.
enum class LinkPlace
{
    Free,         // nothing
    DanglingLink, // a link whose target is gone
    LiveLink,     // a link whose target is there (or cannot be looked at)
    NotALink,     // anything else: somebody's file, folder or device
};

// The place, or the system's error when it cannot be looked at.
Result<LinkPlace, SystemError> lookAtLinkPlace(const QString& path);

// Makes `path` a symbolic link to `target`.
Result<void, SystemError> makeSymbolicLink(const QString& target, const QString& path);

// Takes away the name `path` itself, never what a link there leads to.
Result<void, SystemError> removeName(const QString& path);

// Where the link at `path` leads, as written in it; empty when there is no link.
QString symbolicLinkTarget(const QString& path);

} // namespace Vorquell
