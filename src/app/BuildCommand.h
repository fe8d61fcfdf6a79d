#pragma once

// The command line that builds a library without the window: `--build`, `--list`, `--help` and
// `--version`. It creates no QApplication, so it needs no display.

// Whether the arguments ask for the command line rather than the window: any of its options is
// given, wherever it stands, or the first argument starts with "-" and is none of Qt's window
// options, so that a mistyped option is reported, never opened as a library.
bool IsBuildCommand(int argc, char** argv);
// Runs it; the program's exit status: 0 when every magazine was built, 1 when any failed, the
// library lists none or an output could not be written, 2 for a usage error, a library that
// cannot be read or an unexpected error (the engines stopped, what was built kept), 128 and the
// signal's number when Ctrl+C, a hang-up or SIGTERM stopped the build.
int RunBuildCommand(int argc, char** argv);
