/*
 * Tests a name against an ordered list of forbidden characters and returns the message key of the
 * first rule it breaks, so a name with several faults gets a single message.
 */
#include "forms/settings/NameRules.h"

#include <initializer_list>

namespace {

struct Refusal {
  const char* characters;  // any one of them refuses the name
  const char* message;
};

// The order of the rules decides, not the place in the name: the location "a=b.c" is refused for
// its period.
const char* FirstRefusal(const std::string& name, std::initializer_list<Refusal> refusals) {
  for (const Refusal& refusal : refusals)
    if (name.find_first_of(refusal.characters) != std::string::npos) return refusal.message;
  return nullptr;
}

}  // namespace

const char* LocationNameRefusal(const std::string& name) {
  if (const char* refusal = FirstRefusal(name, {{".", "uploc_error_period"},
                                                {"=", "uploc_error_equals"},
                                                {"\r\n", "uploc_error_linebreak"}}))
    return refusal;
  // An empty name breaks no character rule, so it needs its own test.
  return name.empty() ? "uploc_error_empty" : nullptr;
}

const char* MagazineNameRefusal(const std::string& name) {
  // An empty name passes here, unlike a location's.
  return FirstRefusal(name, {{"=", "newmag_error_equals"}, {"\r\n", "newmag_error_linebreak"}});
}
