#pragma once

#include <string>

// What a typed name may not hold once it becomes a key or a value of the library file, which
// cuts its lines at line ends, a line's key from its value at "=" and a key's parts at ".".

// The language key of the message that refuses the name of a location, or nullptr when none does.
// Being the built-in location's or another location's is left to the caller, which knows the
// list.
const char* LocationNameRefusal(const std::string& name);
// The same for the file name of a magazine, which is a value of the library's list: "." stays
// for its extension.
const char* MagazineNameRefusal(const std::string& name);
