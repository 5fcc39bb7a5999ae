# Precompiled headers where they pay: the large header-only libraries (CLI11, nlohmann's JSON,
# GoogleTest) and Qt's widget headers are most of the compile time of the translation units that
# use them, and each is parsed once per target instead of once per source. Only targets that
# already use a library get its headers, so a plain-C++ room never sees Qt through its PCH.
option(VELMOR_PCH "Precompile the heavy library headers" ON)

set(VELMOR_PCH_STD <string> <string_view> <vector> <memory> <optional> <algorithm> <chrono> <functional> <map>)
set(VELMOR_PCH_CLI <CLI/CLI.hpp> <nlohmann/json.hpp> <filesystem> <thread> <mutex>)
set(VELMOR_PCH_GTEST <gtest/gtest.h>)
set(VELMOR_PCH_QT <QApplication> <QWidget> <QDialog> <QString> <QLabel> <QComboBox> <QPushButton> <QLineEdit>
    <QAbstractButton> <QListWidget> <QMenu> <QKeyEvent> <QTimer>)
set(VELMOR_PCH_QT_TEST <QTest> <QSignalSpy>)

# velmor_pch(TARGET KIND...): KIND is CLI, GTEST, QT or QT_TEST; a target that does not exist in
# this preset is skipped.
function(velmor_pch target)
  if(NOT VELMOR_PCH OR NOT TARGET ${target})
    return()
  endif()
  set(headers ${VELMOR_PCH_STD})
  foreach(kind ${ARGN})
    list(APPEND headers ${VELMOR_PCH_${kind}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(velmor_use_pch)
  foreach(target velmor_cli velmor_cli_commands velmor_cli_provision)
    velmor_pch(${target} CLI)
  endforeach()
  velmor_pch(cli_test CLI GTEST)
  foreach(target velmor_form velmor_tools velmor_dialog velmor_app)
    velmor_pch(${target} QT)
  endforeach()
  foreach(target dialog_test tools_test e2e_test)
    velmor_pch(${target} QT QT_TEST GTEST)
  endforeach()
endfunction()
