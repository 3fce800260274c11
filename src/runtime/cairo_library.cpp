/*
 * Opens the cairo shared library at run time and fills a table of function pointers, looking each
 * one up by name. loadCairo is all or nothing: one missing function empties the table and closes
 * the library. cairoCalls runs it once and keeps the outcome, success or failure, so a failed load
 * is not tried again and later calls repeat the same reason.
 */
#include "runtime/cairo_library.h"

#include <dlfcn.h>

#include <type_traits>

namespace rt {

bool loadCairo(const char* soname, CairoCalls& calls, std::string& why) {
  why.clear();
  // RTLD_NOW binds the library's own undefined functions here, so a broken installation fails at
  // this line and not in the middle of a drawing call.
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = ::dlerror();
    why = std::string("PDF output needs libcairo: ") + (error ? error : soname);
    return false;
  }
  bool complete = true;
  auto find = [&](auto& call, const char* name) {
    void* symbol = ::dlsym(library, name);
    if (!symbol) {
      // Just the first missing name is reported; later lookups still run but leave `why` alone.
      if (complete) why = std::string("PDF output needs libcairo: ") + soname + " has no " + name;
      complete = false;
    }
    call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(symbol);
  };
  find(calls.pdf_surface_create_for_stream, "cairo_pdf_surface_create_for_stream");
  find(calls.pdf_surface_set_metadata, "cairo_pdf_surface_set_metadata");
  find(calls.surface_finish, "cairo_surface_finish");
  find(calls.surface_status, "cairo_surface_status");
  find(calls.surface_destroy, "cairo_surface_destroy");
  find(calls.create, "cairo_create");
  find(calls.status, "cairo_status");
  find(calls.destroy, "cairo_destroy");
  find(calls.status_to_string, "cairo_status_to_string");
  find(calls.toy_font_face_create, "cairo_toy_font_face_create");
  find(calls.font_face_destroy, "cairo_font_face_destroy");
  find(calls.set_font_face, "cairo_set_font_face");
  find(calls.set_font_size, "cairo_set_font_size");
  find(calls.font_extents, "cairo_font_extents");
  find(calls.text_extents, "cairo_text_extents");
  find(calls.set_source_rgb, "cairo_set_source_rgb");
  find(calls.move_to, "cairo_move_to");
  find(calls.show_text, "cairo_show_text");
  find(calls.show_page, "cairo_show_page");
  if (!complete) {
    // The pointers found so far lead into the library about to be closed, so none may stay behind.
    calls = {};
    ::dlclose(library);
  }
  return complete;
}

const CairoCalls* cairoCalls(std::string& why) {
  // Loaded once (thread-safe), never unloaded: fonts it caches live on.
  static std::string failure;
  static const CairoCalls* const loaded = [] {
    static CairoCalls calls;
    return loadCairo("libcairo.so.2", calls, failure) ? &calls : nullptr;
  }();
  why = loaded ? std::string() : failure;
  return loaded;
}

}  // namespace rt
