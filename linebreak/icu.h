#pragma once
// The few functions of ICU's C interface that the programs use, loaded from the system's ICU the
// first time one is asked for. A program that never cuts a line or seeks a chapter maps none of
// ICU (its data alone is 30 MB), so that it still starts under a tight address-space limit, and
// one that does gets a message, not a loader's failure, when ICU cannot be loaded.

#include <unicode/ubrk.h>
#include <unicode/uregex.h>
#include <unicode/utypes.h>

#include <string>

namespace linebreak {

struct IcuFunctions {
  decltype(&ubrk_open) breakOpen;
  decltype(&ubrk_setText) breakSetText;
  decltype(&ubrk_preceding) breakPreceding;
  decltype(&ubrk_isBoundary) breakIsBoundary;
  decltype(&ubrk_next) breakNext;
  decltype(&ubrk_close) breakClose;
  decltype(&uregex_open) regexOpen;
  decltype(&uregex_setText) regexSetText;
  decltype(&uregex_find) regexFind;
  decltype(&uregex_close) regexClose;
  decltype(&u_errorName) errorName;
};

// ICU's functions, loaded once for the whole process (from any thread); null when ICU could not
// be loaded, IcuFailure then saying why.
const IcuFunctions* Icu();
std::string IcuFailure();

}  // namespace linebreak
