#pragma once

#include <functional>
#include <string>

// Builds the windows as the program file's folder sets them up, with the arguments that follow
// the program's name, and runs the event loop; returns the program's exit status, which is 128
// and the signal's number when a stop signal (SIGINT, SIGTERM, SIGHUP) ended it. `whenShown`,
// when given, runs once the main window is shown, and what it returns ends the program;
// `beforeWindows`, when given, runs once the application exists, before any window is made.
int RunApplication(int argc, char** argv, const std::string& programFile,
                   const std::function<int()>& whenShown = {},
                   const std::function<void()>& beforeWindows = {});
