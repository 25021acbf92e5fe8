#include "linebreak/icu.h"

#include <dlfcn.h>
#include <unicode/uvernum.h>


namespace linebreak {
namespace {

// ICU's names carry its version (ubrk_open is ubrk_open_72): the headers' own renaming spells
// them, as the library the headers belong to.
#define TESSIVEL_ICU_TEXT2(name) #name
#define TESSIVEL_ICU_TEXT(name) TESSIVEL_ICU_TEXT2(name)
constexpr const char* kLibrary = "libicui18n.so." TESSIVEL_ICU_TEXT(U_ICU_VERSION_MAJOR_NUM);

struct Loaded {
  IcuFunctions functions{};
  bool ok = false;
  std::string failure;
};

template <class Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

Loaded Load() {
  Loaded loaded;
  // Never closed: the functions are the process's from here on.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    loaded.failure = why != nullptr ? why : kLibrary;
    return loaded;
  }
  IcuFunctions& f = loaded.functions;
  // dlsym of the i18n library finds the common library's functions too, as it depends on it.
  loaded.ok = Find(library, TESSIVEL_ICU_TEXT(ubrk_open), f.breakOpen) &&
              Find(library, TESSIVEL_ICU_TEXT(ubrk_setText), f.breakSetText) &&
              Find(library, TESSIVEL_ICU_TEXT(ubrk_preceding), f.breakPreceding) &&
              Find(library, TESSIVEL_ICU_TEXT(ubrk_isBoundary), f.breakIsBoundary) &&
              Find(library, TESSIVEL_ICU_TEXT(ubrk_next), f.breakNext) &&
              Find(library, TESSIVEL_ICU_TEXT(ubrk_close), f.breakClose) &&
              Find(library, TESSIVEL_ICU_TEXT(uregex_open), f.regexOpen) &&
              Find(library, TESSIVEL_ICU_TEXT(uregex_setText), f.regexSetText) &&
              Find(library, TESSIVEL_ICU_TEXT(uregex_find), f.regexFind) &&
              Find(library, TESSIVEL_ICU_TEXT(uregex_close), f.regexClose) &&
              Find(library, TESSIVEL_ICU_TEXT(u_errorName), f.errorName);
  if (!loaded.ok) loaded.failure = std::string(kLibrary) + " lacks a function it should have";
  return loaded;
}

const Loaded& Once() {
  static const Loaded loaded = Load();
  return loaded;
}

}  // namespace

const IcuFunctions* Icu() { return Once().ok ? &Once().functions : nullptr; }

std::string IcuFailure() { return Once().failure; }

}  // namespace linebreak
