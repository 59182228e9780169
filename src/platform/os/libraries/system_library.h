// System libraries the program opens on first use instead of linking them (libcrypto for a
// server certificate, libarchive for an .xlsx file, libharu for a PDF, libjpeg, giflib and
// libtiff for a picture, libsecret for a secret kept in the keyring): a run that never needs
// one never maps it or binds its symbols, which the editor's start pays for every library it
// links.
//
// A library is looked for by its file name (its soname, e.g. "libcrypto.so.3") in the system's
// library folders only, as an absolute path: never the current folder, never LD_LIBRARY_PATH.
// A caller lists the entry points it calls in an X-macro list, declares their table with
// QUORVEX_LIBRARY_TABLE (one typed slot each), binds it once with QUORVEX_BIND_LIBRARY and
// treats the library as missing when any one is absent.
#pragma once

#include <string>
#include <vector>

namespace Platform_Libraries {

// The system's library folders, in the order they are searched: the folder the C library was
// loaded from (and its /usr twin), then the usual ones. Each absolute, none twice.
std::vector<std::string> SystemLibraryFolders();

// Opens `fileName` from the first of SystemLibraryFolders() that holds it as a regular file.
// A name holding a slash is refused. Null when none does or the loader refuses it, with a whole sentence in *why (when given).
// A library opened stays open for the life of the process.
void* OpenSystemLibrary(const char* fileName, std::string* why);

// The address of `name` in a library OpenSystemLibrary opened; null when it has none.
void* LibrarySymbol(void* library, const char* name);

// Sets `slot` to `name` in `library`; false, with the sentence in *why, when it is missing.
template <class F>
bool BindSymbol(void* library, const char* fileName, const char* name, F& slot, std::string* why) {
  slot = reinterpret_cast<F>(LibrarySymbol(library, name));
  if (!slot && why && why->empty()) *why = std::string(fileName) + " has no entry point " + name + ".";
  return slot != nullptr;
}

}  // namespace Platform_Libraries

// A slot typed from the library's own declaration of `name`.
#define QUORVEX_LIBRARY_SLOT(name) decltype(&::name) name = nullptr;
#define QUORVEX_LIBRARY_BIND(name) all &= Platform_Libraries::BindSymbol(library, fileName, #name, calls.name, why);

// `Table`: the entry points of LIST (`calls`), whether every one was found (`bound`) and, when
// not, the sentence why.
#define QUORVEX_LIBRARY_TABLE(Table, LIST) \
  struct Table {                           \
    struct Calls {                         \
      LIST(QUORVEX_LIBRARY_SLOT)           \
    } calls;                               \
    bool bound = false;                    \
    std::string why;                       \
  }

// A `Table` with every entry point of LIST bound from the system library `soname` (a name known
// at build time or a variable of the enclosing function).
#define QUORVEX_BIND_LIBRARY(Table, soname, LIST)                                \
  [&] {                                                                          \
    Table out;                                                                   \
    const char* fileName = soname;                                               \
    std::string* why = &out.why;                                                 \
    void* library = Platform_Libraries::OpenSystemLibrary(fileName, why);        \
    if (!library) return out;                                                    \
    auto& calls = out.calls;                                                     \
    bool all = true;                                                             \
    LIST(QUORVEX_LIBRARY_BIND)                                                   \
    out.bound = all;                                                             \
    return out;                                                                  \
  }()
