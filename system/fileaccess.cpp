// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/fileaccess.h"

#include <QFile>
#include <QFileInfo>

namespace Vorquell {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        close();
        m_descriptor = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    close();
}

int FileDescriptor::release()
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return descriptor;
}

std::optional<QString> fileNameAsText(QByteArrayView name)
{
    const QByteArray bytes = name.toByteArray();
    QString text = QFile::decodeName(bytes);
    if (QFile::encodeName(text) != bytes)
        return std::nullopt;
    return text;
}

FileError systemFileError(int code)
{
    return {FileFault::System, code};
}

Result<QByteArray, FileError> readRegularFile(const QString& path, qint64 limit)
{
    const Result<OpenedFile, FileError> file = openRegularFile(path, {FileAccess::Read, false, -1, true});
    if (!file.ok())
        return failure(file.fault());
    return readAtMost(file->descriptor.get(), limit);
}

ExistingPart nearestExistingPart(const QString& folder)
{
    ExistingPart part{folder, inspectPath(folder)};
    while (part.facts.kind == PathKind::Missing || part.facts.kind == PathKind::PartNotFolder) {
        const QString parent = QFileInfo(part.path).absolutePath();
        if (parent == part.path)
            break;
        part = {parent, inspectPath(parent)};
    }
    return part;
}

} // namespace Vorquell
