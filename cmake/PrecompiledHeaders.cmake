# SPDX-License-Identifier: GPL-3.0-or-later
# Most of each compile here is spent reading Qt's headers. The libraries share one precompiled
# set of Qt Core headers, made once in the lowest library; the window's library, the one that
# uses the widgets, makes its own. Programs keep none: gcc refuses a header precompiled for a
# library (-fPIC) in a program (-fPIE). CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without, as
# one of the test builds does so that every file keeps naming what it includes.

set(vorquellCoreHeaders
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
    <QObject> <QRegularExpression> <QString> <QStringList> <QTextStream>
    <functional> <memory> <optional> <vector>)
set(vorquellWidgetHeaders
    ${vorquellCoreHeaders}
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFileDialog> <QGridLayout>
    <QGroupBox> <QLabel> <QLineEdit> <QMessageBox> <QPushButton> <QRadioButton> <QVBoxLayout>
    <QWidget>)

# Gives every static library under DIR its precompiled headers, once all targets exist.
function(vorquell_precompile_headers dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "STATIC_LIBRARY")
            continue()
        endif()
        if(target STREQUAL "vorquellsystem")
            target_precompile_headers(${target} PRIVATE ${vorquellCoreHeaders})
        elseif(target STREQUAL "formcom")
            target_precompile_headers(${target} PRIVATE ${vorquellWidgetHeaders})
        else()
            target_precompile_headers(${target} REUSE_FROM vorquellsystem)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        vorquell_precompile_headers(${subdir})
    endforeach()
endfunction()
