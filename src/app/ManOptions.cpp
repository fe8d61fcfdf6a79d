// The build step that writes the manual page: its text with the line kMarker replaced by the
// section of the options, one paragraph per row of kOptions, so that the page names every
// option the program takes.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandOptions.h"

namespace {

constexpr const char* kMarker =
    ".\\\" OPTIONS: the build writes them here from the program's table";

// Plain text as roff: a "-" is a minus sign, as options need it, and no line may start a request.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// The heading of an option: its spellings in bold, each followed by its value in italics.
std::string Heading(const OptionRow& row) {
  std::vector<std::string> spellings;
  if (row.letter != 0) spellings.push_back(std::string("-") + row.letter);
  spellings.push_back(row.name);
  const std::string value = row.value;
  std::string heading = value.empty() ? ".B \"" : ".BI";
  for (std::size_t i = 0; i < spellings.size(); ++i) {
    const std::string comma = i == 0 ? "" : ", ";
    if (value.empty())
      heading += Roff(comma + spellings[i]);
    else
      heading += " \"" + Roff(comma + spellings[i]) + " \" " + Roff(value);
  }
  return value.empty() ? heading + "\"" : heading;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " PAGE.in PAGE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::ostringstream page;
  int markers = 0;
  for (std::string line; std::getline(in, line);) {
    if (line != kMarker) {
      page << line << '\n';
      continue;
    }
    ++markers;
    for (const OptionRow& row : kOptions)
      page << ".TP\n" << Heading(row) << '\n' << Roff(row.manual) << '\n';
  }
  if (!in.eof() || markers != 1) {
    std::cerr << argv[1] << ": not read, or not one line \"" << kMarker << "\"\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << page.str();
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": not written\n";
    return 1;
  }
  return 0;
}
