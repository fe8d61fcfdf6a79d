// Runs the fuzz target without libFuzzer: over the files named on the command line, or over
// generated inputs (a count, default 100000): mutations of the target's seeds, plus enormous lines,
// thousands of dots and equals signs, NUL bytes and random bytes. Built with -DPWB_SANITIZE=ON
// every run is watched by AddressSanitizer and UndefinedBehaviorSanitizer, which abort on the
// first finding; reaching the end means every input ran clean.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

const std::vector<std::string> kSeeds = FuzzSeeds();
const std::vector<std::string> kTokens = FuzzTokens();

std::string Mutate(std::mt19937_64& random, std::string input) {
  int steps = 1 + static_cast<int>(random() % 8);
  for (int s = 0; s < steps; ++s) {
    std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
    switch (random() % 7) {
      case 0:  // flip a byte
        if (!input.empty()) input[random() % input.size()] = static_cast<char>(random());
        break;
      case 1:  // insert a token
        input.insert(at, kTokens[random() % kTokens.size()]);
        break;
      case 2:  // delete a stretch
        if (!input.empty()) input.erase(at, random() % 16);
        break;
      case 3: {  // duplicate a stretch
        if (input.empty()) break;
        std::size_t from = random() % input.size();
        std::string piece = input.substr(from, random() % 64);
        input.insert(at, piece);
        break;
      }
      case 4:  // splice another seed
        input.insert(at, kSeeds[random() % kSeeds.size()]);
        break;
      case 5:  // random bytes
        for (int i = static_cast<int>(random() % 16); i > 0; --i)
          input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                       static_cast<char>(random()));
        break;
      default:  // a run of one token
        input.insert(at, std::string(random() % 200, "..==\r\n\x1A"[random() % 7]));
        break;
    }
    if (input.size() > 65536) input.resize(65536);
  }
  return input;
}

// Inputs that no mutation reaches in reasonable time.
std::vector<std::string> Extremes(std::mt19937_64& random) {
  std::string bytes(1 << 20, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return {
      "k=" + std::string(8 << 20, 'v'),           // an 8 MB line
      std::string(1 << 20, '\0'),                 // NUL bytes
      "a" + std::string(200000, '.') + "=x\r\n",  // 200,000 levels
      std::string(5000, '.') + "b=x\r\n" + "a" + std::string(5000, '.') + "=y\r\n",
      std::string(200000, '=') + "\r\n" + "a" + std::string(200000, '=') + "\r\n",
      "Location=" + std::string(100000, '.') + "\r\nLocation.x" + std::string(3000, '.') + "=z",
      std::string(300000, '\r') + "a=b" + std::string(300000, '\n'),
      bytes,
  };
}

}  // namespace

int main(int argc, char** argv) {
  long count = 100000;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    long n = std::strtol(argv[i], &end, 10);
    if (end != nullptr && *end == '\0') {
      count = n;
    } else {
      files.push_back(argv[i]);
    }
  }
  if (!files.empty()) {
    for (const std::string& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      Run(bytes.str());
    }
    std::printf("%zu files ran clean\n", files.size());
    return 0;
  }
  std::mt19937_64 random(20240601);
  long ran = 0;
  for (const std::string& seed : kSeeds) Run(seed), ++ran;
  for (const std::string& extreme : Extremes(random)) Run(extreme), ++ran;
  std::string previous = kSeeds[0];
  for (; ran < count; ++ran) {
    std::string input =
        Mutate(random, random() % 4 == 0 ? previous : kSeeds[random() % kSeeds.size()]);
    Run(input);
    previous = std::move(input);
    if ((ran + 1) % 20000 == 0) std::fprintf(stderr, "%ld inputs\n", ran + 1);
  }
  std::printf("%ld inputs ran clean\n", ran);
  return 0;
}
