// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace Vorquell {

// The window's control of that name, found as any tool that looks at a window finds it; a test
// that names one the window does not have stops there.
template <class T, class Form> T* control(const Form& form, const char* name)
{
    T* found = form->template findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("the window has no %s", name);
    return found;
}

// The window's dialog of that name while it is there, none otherwise.
template <class Form> QDialog* openDialog(const Form& form, const char* name)
{
    return form->template findChild<QDialog*>(QString::fromLatin1(name));
}

} // namespace Vorquell
