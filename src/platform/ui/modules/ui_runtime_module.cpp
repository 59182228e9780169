// Opening the runtime's optional libraries; see ui_runtime_module.h.
#include "platform/ui/modules/ui_runtime_module.h"

#include <dlfcn.h>

namespace Ui {

namespace {

std::string RuntimeFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&OpenRuntimeModuleSymbol), &info) || !info.dli_fname) return {};
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void* OpenRuntimeModuleSymbol(const char* library, const char* symbol, std::string* why) {
  const std::string folder = RuntimeFolder();
  void* handle = nullptr;
  if (!folder.empty()) handle = dlopen((folder + "/" + library).c_str(), RTLD_NOW | RTLD_LOCAL);
  // The runtime built into the executable (bin/) finds its modules in the libraries' folder.
  if (!handle && !folder.empty()) handle = dlopen((folder + "/../lib/" + library).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  void* found = handle ? dlsym(handle, symbol) : nullptr;
  if (!found && why) {
    const char* reason = dlerror();
    *why = reason ? reason : library;
  }
  return found;
}

}  // namespace Ui
