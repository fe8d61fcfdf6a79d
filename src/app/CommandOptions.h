#pragma once

// The command line's options, apart from what each one sets: the parser, the build step that
// writes the manual page's options and the tests of the texts that name them read these rows.

enum class Option {
  Build,
  Location,
  Magazine,
  Jobs,
  Shard,
  Changed,
  Watch,
  Report,
  List,
  Null,
  Edit,
  Help,
  Version,
};

// What follows an option: nothing, a value, or the library, which may also stand apart from it
// ("sample.plb --build --jobs 2").
enum class Takes { Nothing, Value, Library };

struct OptionRow {
  Option option;
  const char* name;
  char letter;  // 0: none
  Takes takes;
  const char* value;   // what the value stands for, as the manual page names it; "" for none
  const char* manual;  // its paragraph of the manual page, plain text
};

// In the order of the usage and of the manual page.
inline constexpr OptionRow kOptions[] = {
    {Option::Build, "--build", 0, Takes::Library, "LIBRARY.plb",
     "Builds every magazine of the library, which may also be given as the one argument that is "
     "no option."},
    {Option::Location, "--location", 0, Takes::Value, "NAME",
     "Builds under the location NAME of the library (default: Default)."},
    {Option::Magazine, "--magazine", 0, Takes::Value, "FILE",
     "Builds only the magazine of that file, as --list names it or by its file name, in any "
     "letter case; may be given more than once."},
    {Option::Jobs, "--jobs", 'j', Takes::Value, "N",
     "Runs up to N engines at once, from 1 to 64 (default 1); also --jobs=N and -jN."},
    {Option::Shard, "--shard", 0, Takes::Value, "K/N",
     "Builds only the magazines at places K, K+N, K+2N and so on of the library's list, "
     "counted from 1 as --list prints them, with 1 <= K <= N; of the magazines that --magazine "
     "names, when it is given. The N shards together build every magazine once; a shard that "
     "holds none builds nothing and exits with status 0."},
    {Option::Changed, "--changed", 0, Takes::Nothing, "",
     "Builds only the magazines whose inputs changed since their last successful build."},
    {Option::Watch, "--watch", 0, Takes::Nothing, "",
     "Builds what changed, then again whenever a file that a magazine depends on changes, until "
     "Ctrl+C."},
    {Option::Report, "--report", 0, Takes::Value, "FILE",
     "Writes one JSON line per magazine to FILE (-: standard output)."},
    {Option::List, "--list", 0, Takes::Library, "LIBRARY.plb",
     "Prints the library's magazine files, one a line, in list order, and builds nothing."},
    {Option::Null, "--null", 0, Takes::Nothing, "",
     "Ends each line of --list with a NUL byte instead."},
    {Option::Edit, "--edit", 0, Takes::Value, "FILE",
     "Opens FILE in the editor as the window's Edit buttons do (the one that EditorPath names, "
     "else the desktop's editor for plain text), and builds nothing; exits with status 0 when the "
     "editor was started, 1 when not, saying why."},
    // -h is what a user tries first.
    {Option::Help, "--help", 'h', Takes::Nothing, "", "Prints the usage on standard output."},
    {Option::Version, "--version", 0, Takes::Nothing, "",
     "Prints the program's name and version on standard output."},
};
