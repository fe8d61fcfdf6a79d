// Benchmarks of the document core: loading, resolving and saving a library with 10,000 magazine
// entries and 1,000 locations of seven settings each, and loading and saving a 10 MB tree file.
// The argument is the scale: 1 is that size, 10 ten times it. Time must grow linearly.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPWB_BENCH=ON -DPWB_TESTS=OFF
//   cmake --build build-bench --target documents_bench && build-bench/bench/documents_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "TestHost.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "documents/UTreeIniFile.h"
#include "platform/Strings.h"

namespace {

constexpr int kMagazines = 10000;
constexpr int kLocations = 1000;
constexpr int kTreeItems = 46000;

// The folder of the generated files, removed at the end of the program.
TempDir& Folder() {
  static TempDir folder;
  return folder;
}

std::string Number(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%06d", n);
  return buffer;
}

// The library of a scale, written once: its path.
const std::string& LibraryFile(int scale) {
  static std::map<int, std::string> made;
  auto found = made.find(scale);
  if (found != made.end()) return found->second;
  std::string dir = Folder().Path() + "library" + std::to_string(scale) + "/";
  std::filesystem::create_directories(dir + "magazine");
  TTreeIniFile tree;
  tree.WriteValue("Name", "Benchmark library");
  tree.WriteValue("Description", "Many magazines and locations");
  tree.WriteValue("Dir.Magazine", "magazine\\");
  tree.WriteValue("Dir.Skelton", "skelton\\");
  tree.WriteValue("Default.File.Dictionary", "dic\\dictionary.txt");
  tree.WriteValue("Default.File.Cover", "template\\cover.html");
  tree.WriteValue("Default.File.Page", "template\\page.html");
  tree.WriteValue("Default.Dir.Article", "article\\");
  tree.WriteValue("Default.Dir.Destination", "public\\");
  tree.WriteValue("Default.File.LayoutCSS", "layout.css");
  tree.WriteValue("Default.File.DesignCSS", "design.css");
  for (int l = 0; l < kLocations * scale; ++l) {
    std::string name = "Location" + Number(l);
    std::string key = "Location." + name + ".";
    tree.AddValue("Location", name);
    tree.WriteValue(key + "File.Dictionary", "dic\\" + name + ".txt");
    tree.WriteValue(key + "File.Cover", "template\\" + name + "_cover.html");
    tree.WriteValue(key + "File.Page", "template\\" + name + "_page.html");
    tree.WriteValue(key + "Dir.Article", "article\\" + name + "\\");
    tree.WriteValue(key + "Dir.Destination", "public\\" + name + "\\");
    tree.WriteValue(key + "File.LayoutCSS", name + "_layout.css");
    tree.WriteValue(key + "File.DesignCSS", name + "_design.css");
  }
  for (int m = 0; m < kMagazines * scale; ++m) {
    std::string name = "issue" + Number(m);
    tree.AddValue("File.Magazine", name + ".pmg");
    TTreeIniFile magazine;
    magazine.WriteValue("Name", "Issue " + Number(m));
    magazine.WriteValue("File.Article", name + ".txt");
    magazine.WriteValue("File.Destination", name + ".html");
    // Every third magazine overrides some settings; the rest inherit them all.
    if (m % 3 == 0) {
      magazine.WriteValue("File.Page", name + "_page.html");
      magazine.WriteValue("Dir.Destination", "special\\");
      magazine.WriteValue("File.DesignCSS", name + ".css");
    }
    magazine.SaveToFile(dir + "magazine/" + name + ".pmg");
  }
  tree.SaveToFile(dir + "library.plb");
  return made[scale] = dir + "library.plb";
}

// A tree file of about 10 MB times the scale, written once: its path.
const std::string& TreeFile(int scale) {
  static std::map<int, std::string> made;
  auto found = made.find(scale);
  if (found != made.end()) return found->second;
  TTreeIniFile tree;
  // Groups of 100 items with two keys each, and a long list of values: about 10 MB per 46,000
  // items when written.
  for (int i = 0; i < kTreeItems * scale; ++i) {
    std::string group = "Group" + Number(i / 100);
    std::string item = "Item" + Number(i);
    if (i % 100 == 0) tree.AddValue("Groups", group);
    tree.WriteValue(group + "." + item + ".Text", "value of item " + Number(i) + " in " + group);
    tree.WriteValue(group + "." + item + ".Path", "folder\\sub\\" + item + ".html");
    tree.AddValue("List.Entries", item);
  }
  std::string path = Folder().Path() + "tree" + std::to_string(scale) + ".txt";
  tree.SaveToFile(path);
  return made[scale] = path;
}

void SetCounters(benchmark::State& state, std::size_t bytes) {
  state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// ---------------------------------------------------------------------------------------------

void BM_LibraryLoadTree(benchmark::State& state) {
  const std::string& path = LibraryFile(static_cast<int>(state.range(0)));
  TLibraryReader library;
  for (auto _ : state) {
    library.LoadFromFile(path);
    benchmark::DoNotOptimize(library.Tree.Root.Count());
  }
  SetCounters(state, std::filesystem::file_size(path));
}

// What the main window does when it opens a library: the tree, the locations, the magazines
// (every magazine document read from its file).
void BM_LibraryOpen(benchmark::State& state) {
  const std::string& path = LibraryFile(static_cast<int>(state.range(0)));
  TestHost host;
  for (auto _ : state) {
    host.Open(path);
    benchmark::DoNotOptimize(host.magazines.Count());
  }
  state.counters["magazines"] = host.magazines.Count();
  state.counters["locations"] = host.locations.Count();
}

// The seven effective paths of every magazine, each magazine under another location, so that the
// lookups go through all locations.
void BM_LibraryResolve(benchmark::State& state) {
  const std::string& path = LibraryFile(static_cast<int>(state.range(0)));
  TestHost host;
  host.Open(path);
  const int locations = host.locations.Count();
  const int magazines = host.magazines.Count();
  std::size_t total = 0;
  auto pass = [&] {
    for (int m = 0; m < magazines; ++m) {
      host.CurrentLocation = &host.Library.GetLocation(host.locations.Get(m % locations));
      std::shared_ptr<TMagazineReader> magazine = host.Library.GetMagazine(m);
      total += magazine->DictionaryPath().size() + magazine->CoverPath().size() +
               magazine->PagePath().size() + magazine->ArticlePath().size() +
               magazine->DestinationPath().size() + magazine->LayoutCSSPath().size() +
               magazine->DesignCSSPath().size();
    }
  };
  // One pass before timing: reading a key that is not there creates its nodes, once, as the
  // first showing of each magazine does.
  pass();
  for (auto _ : state) pass();
  benchmark::DoNotOptimize(total);
  state.counters["resolutions"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * magazines * 7, benchmark::Counter::kIsRate);
}

void BM_LibrarySave(benchmark::State& state) {
  const std::string& path = LibraryFile(static_cast<int>(state.range(0)));
  TLibraryReader library;
  library.LoadFromFile(path);
  // Saved beside the original, so that the next benchmarks read the file as it was made.
  library.FileName = "saved.plb";
  for (auto _ : state) library.Save();
  SetCounters(state, std::filesystem::file_size(library.Dir + library.FileName));
}

void BM_TreeLoad(benchmark::State& state) {
  const std::string& path = TreeFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TTreeIniFile tree;
    tree.LoadFromFile(path);
    benchmark::DoNotOptimize(tree.Root.Count());
  }
  SetCounters(state, std::filesystem::file_size(path));
}

// Building the text that SaveToFile writes, without the file.
void BM_TreeSaveToText(benchmark::State& state) {
  const std::string& path = TreeFile(static_cast<int>(state.range(0)));
  TTreeIniFile tree;
  tree.LoadFromFile(path);
  std::size_t size = 0;
  for (auto _ : state) size = tree.SaveToText().size();
  SetCounters(state, size);
}

void BM_TreeCollectLines(benchmark::State& state) {
  const std::string& path = TreeFile(static_cast<int>(state.range(0)));
  TTreeIniFile tree;
  tree.LoadFromFile(path);
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text;
    tree.CollectLines(text, std::string(), tree.Root);
    size = text.size();
  }
  SetCounters(state, size);
}

void BM_TreeTextLength(benchmark::State& state) {
  const std::string& path = TreeFile(static_cast<int>(state.range(0)));
  TTreeIniFile tree;
  tree.LoadFromFile(path);
  std::size_t size = 0;
  for (auto _ : state) size = tree.TextLength();
  SetCounters(state, size);
}

void BM_TreeSave(benchmark::State& state) {
  const std::string& path = TreeFile(static_cast<int>(state.range(0)));
  TTreeIniFile tree;
  tree.LoadFromFile(path);
  std::string copy = path + ".saved";
  for (auto _ : state) tree.SaveToFile(copy);
  SetCounters(state, std::filesystem::file_size(copy));
}

// Reading every key of the 10 MB tree once, by its path, ignoring case.
void BM_TreeReadEveryKey(benchmark::State& state) {
  const std::string& path = TreeFile(static_cast<int>(state.range(0)));
  TTreeIniFile tree;
  tree.LoadFromFile(path);
  const TreeNodeList& groups = tree.GetValues("Groups");
  std::vector<std::string> keys;
  for (int g = 0; g < groups.Count(); ++g) {
    const std::string& group = groups[g].Name();
    const TreeNodeList& items = tree.GetValues(group);
    for (int i = 0; i < items.Count(); ++i)
      keys.push_back("group" + group.substr(5) + "." + items[i].Name() + ".TEXT");
  }
  std::size_t total = 0;
  for (auto _ : state)
    for (const std::string& key : keys) total += tree.ReadValue(key).size();
  benchmark::DoNotOptimize(total);
  state.counters["keys"] = static_cast<double>(keys.size());
}

}  // namespace

// The scales come from PWB_BENCH_SCALES ("1,10" unless set), so that the growth can also be
// seen between two sizes that both lie outside the processor's caches (such as "2,20").
int main(int argc, char** argv) {
  std::vector<int> scales;
  const char* text = std::getenv("PWB_BENCH_SCALES");
  std::string list = text != nullptr && *text != '\0' ? text : "1,10";
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    scales.push_back(std::stoi(list.substr(start, end - start)));
    start = end + 1;
  }
  const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
      {"BM_LibraryLoadTree", BM_LibraryLoadTree},
      {"BM_LibraryOpen", BM_LibraryOpen},
      {"BM_LibraryResolve", BM_LibraryResolve},
      {"BM_LibrarySave", BM_LibrarySave},
      {"BM_TreeLoad", BM_TreeLoad},
      {"BM_TreeSaveToText", BM_TreeSaveToText},
      {"BM_TreeCollectLines", BM_TreeCollectLines},
      {"BM_TreeTextLength", BM_TreeTextLength},
      {"BM_TreeSave", BM_TreeSave},
      {"BM_TreeReadEveryKey", BM_TreeReadEveryKey},
  };
  for (const auto& [name, function] : benchmarks) {
    auto* registered = benchmark::RegisterBenchmark(name, function);
    for (int scale : scales) registered->Arg(scale);
    registered->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
