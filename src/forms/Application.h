#pragma once

// Builds the windows and runs the event loop; returns the program's exit status.
int RunApplication(int argc, char** argv);
