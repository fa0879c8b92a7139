// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/fileaccess.h"

#include <QFile>
#include <QFileInfo>

namespace Vorquell {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Assigning a handle to itself must leave it open, as close() would end it first.
    if (this != &other) {
        close();
        // The source is left Closed, so its destructor does not close what this handle now owns.
        m_native = std::exchange(other.m_native, Closed);
    }
    return *this;
}

FileHandle::~FileHandle()
{
    close();
}

std::optional<QString> fileNameAsText(QByteArrayView name)
{
    const QByteArray bytes = name.toByteArray();
    QString text = QFile::decodeName(bytes);
    // In UTF-8, a lone byte FF decodes to U+FFFD, which encodes as EF BF BD: the bytes differ, so
    // there is no text.
    if (QFile::encodeName(text) != bytes)
        return std::nullopt;
    return text;
}

Result<QByteArray, FileError> readRegularFile(const QString& path, qint64 limit)
{
    // The open sets no bound on size (-1): a longer file is cut at the limit below, not refused as
    // TooLarge.
    const Result<OpenedFile, FileError> file = openRegularFile(path, {FileAccess::Read, false, -1, true});
    if (!file.ok())
        return failure(file.fault());
    return readAtMost(file->handle, limit);
}

ExistingPart nearestExistingPart(const QString& folder)
{
    ExistingPart part{folder, inspectPath(folder)};
    while (part.facts.kind == PathKind::Missing || part.facts.kind == PathKind::PartNotFolder) {
        const QString parent = QFileInfo(part.path).absolutePath();
        // The root is its own parent; without this stop the loop could go on for ever.
        if (parent == part.path)
            break;
        part = {parent, inspectPath(parent)};
    }
    return part;
}

} // namespace Vorquell
