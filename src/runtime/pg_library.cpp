#include "runtime/pg_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace rt {

bool loadPg(const char* soname, PgCalls& calls, std::string& why) {
  why.clear();
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = ::dlerror();
    why = std::string("PostgreSQL storage needs libpq: ") + (error ? error : soname);
    return false;
  }
  bool complete = true;
  auto find = [&](auto& call, const char* name) {
    void* symbol = ::dlsym(library, name);
    if (!symbol && complete) why = std::string("PostgreSQL storage needs libpq: ") + soname + " has no " + name;
    complete = complete && symbol;
    call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(symbol);
  };
#define ZEPH_PG_CALL_FIND(name) find(calls.name, #name);
  ZEPH_PG_CALLS(ZEPH_PG_CALL_FIND)
#undef ZEPH_PG_CALL_FIND
  if (!complete) {
    calls = {};
    ::dlclose(library);
  }
  return complete;
}

const PgCalls* pgCalls(std::string& why) {
  // Loaded once (thread-safe), never unloaded: connections may outlive any caller.
  static std::string failure;
  static const PgCalls* const loaded = [] {
    static PgCalls calls;
    return loadPg("libpq.so.5", calls, failure) ? &calls : nullptr;
  }();
  why = loaded ? std::string() : failure;
  return loaded;
}

const PgCalls& pq() {
  // Asked for at every value of every row read: looked up once.
  static const PgCalls* const calls = [] {
    std::string why;
    const PgCalls* loaded = pgCalls(why);
    if (!loaded) {  // no connection can exist without the library: a fault of the caller
      std::fprintf(stderr, "zeph: %s\n", why.c_str());
      std::abort();
    }
    return loaded;
  }();
  return *calls;
}

}  // namespace rt
