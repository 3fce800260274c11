// The drawing library behind PDF output (cairo), loaded when the first PDF is
// made instead of at every start of the program: it brings a dozen libraries of
// its own (fonts, images, X) whose loading costs milliseconds that nothing else
// needs. Its headers are still those of the development package, so the types
// and the functions' signatures are checked by the compiler.
#pragma once
#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

namespace rt {

// The functions PDF output uses, by the names cairo gives them.
struct CairoCalls {
  decltype(&::cairo_pdf_surface_create_for_stream) pdf_surface_create_for_stream;
  decltype(&::cairo_pdf_surface_set_metadata) pdf_surface_set_metadata;
  decltype(&::cairo_surface_finish) surface_finish;
  decltype(&::cairo_surface_status) surface_status;
  decltype(&::cairo_surface_destroy) surface_destroy;
  decltype(&::cairo_create) create;
  decltype(&::cairo_status) status;
  decltype(&::cairo_destroy) destroy;
  decltype(&::cairo_status_to_string) status_to_string;
  decltype(&::cairo_toy_font_face_create) toy_font_face_create;
  decltype(&::cairo_font_face_destroy) font_face_destroy;
  decltype(&::cairo_set_font_face) set_font_face;
  decltype(&::cairo_set_font_size) set_font_size;
  decltype(&::cairo_font_extents) font_extents;
  decltype(&::cairo_text_extents) text_extents;
  decltype(&::cairo_set_source_rgb) set_source_rgb;
  decltype(&::cairo_move_to) move_to;
  decltype(&::cairo_show_text) show_text;
  decltype(&::cairo_show_page) show_page;
};

// The system's cairo (libcairo.so.2), loaded on the first call and kept for
// the rest of the run. nullptr when it cannot be loaded or lacks a function;
// `why` then says so, starting "PDF output needs libcairo".
const CairoCalls* cairoCalls(std::string& why);

// Loads the library file `soname` into `calls` (what cairoCalls does, open to
// tests of its failures); false with `why` as above, nothing left loaded.
bool loadCairo(const char* soname, CairoCalls& calls, std::string& why);

}  // namespace rt
