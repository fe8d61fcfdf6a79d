#include "app/BuildCommand.h"
#include "forms/Application.h"
#include "platform/Paths.h"

// An option as the first argument asks for the command line, which runs without the window.
int main(int argc, char** argv) {
  if (IsBuildCommand(argc, argv)) return RunBuildCommand(argc, argv);
  return RunApplication(argc, argv, platform::NativeProgramFile());
}
