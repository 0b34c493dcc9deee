// The program from start to end: the engine bound before any window exists, the Qt
// application, the main window (with its album chooser), the event loop, and the
// engine released at the end.
#pragma once

#include <functional>

#include "app/window/MainWindow.h"

namespace qm::window {

// Runs the program; `on_shown`, when given, is called once the window is shown (the
// headless demo drives the window from there). Returns the event loop's exit code.
int RunProgram(int argc, char** argv, const std::function<void(TForm1&)>& on_shown = {});

}  // namespace qm::window
