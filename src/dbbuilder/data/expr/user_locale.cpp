// User name and locale separators of the value formats.
#include "dbbuilder/data/expr/user_locale.h"

#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/text/text_utf.h"

namespace Dbb {

namespace {

// Supplies the number separators and the user name behind the value formats. The separators sit in
// one shared state guarded by its mutex: a lookup takes the lock, returns an override if one is
// set, and otherwise loads the system pair on first need. Overrides are kept apart from the loaded
// pair, so an empty text brings the system value back.
struct Separators {
  std::mutex lock;
  bool loaded = false;
  std::u16string systemDecimal, systemThousands;
  std::u16string overrideDecimal, overrideThousands;
};

Separators& State() {
  static Separators s;
  return s;
}

// Called with the lock held.
void LoadSystem(Separators& s) {
  if (s.loaded) return;
  ReadLocaleSeparators("", s.systemDecimal, s.systemThousands);
  s.loaded = true;
}

}  // namespace

void ReadLocaleSeparators(const char* localeName, std::u16string& decimal, std::u16string& thousands) {
  // Stored before anything can fail, so the early return and an empty answer both leave these
  // values standing.
  decimal = u".";
  thousands = u",";
  locale_t loc = newlocale(LC_NUMERIC_MASK, localeName ? localeName : "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return;
  const char* dec = nl_langinfo_l(RADIXCHAR, loc);
  const char* thou = nl_langinfo_l(THOUSEP, loc);
  if (dec && *dec) decimal = Utf8ToUtf16(dec);
  if (thou && *thou) thousands = Utf8ToUtf16(thou);
  // The texts from nl_langinfo_l belong to the locale object, so they must be converted before it
  // is freed.
  freelocale(loc);
}

std::u16string LocaleDecimalSeparator() {
  Separators& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.overrideDecimal.empty()) return s.overrideDecimal;
  LoadSystem(s);
  return s.systemDecimal;
}

std::u16string LocaleThousandsSeparator() {
  Separators& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.overrideThousands.empty()) return s.overrideThousands;
  LoadSystem(s);
  return s.systemThousands;
}

void SetLocaleSeparators(const std::u16string& decimal, const std::u16string& thousands) {
  Separators& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.overrideDecimal = decimal;
  s.overrideThousands = thousands;
}

std::u16string CurrentUserName() {
  for (const char* var : {"USERNAME", "USER"}) {
    const char* value = std::getenv(var);
    if (value && *value) return Utf8ToUtf16(value);
  }
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit; the fixed size then serves. The name found points
  // into this buffer.
  std::vector<char> buf(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_name &&
      *found->pw_name)
    return Utf8ToUtf16(found->pw_name);
  return u"User";
}

}  // namespace Dbb
