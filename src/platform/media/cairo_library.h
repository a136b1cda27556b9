#pragma once

#include "platform/foundation/ns_error.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <string>
#include <vector>

namespace sprout::platform {

// The drawing library (cairo), opened the first time something is drawn
// into pixels rather than when the program starts: it pulls in the font,
// X11 and pixel libraries, which the first screen does not need. Only the
// bitmap context reaches it; each pointer has the type of the function it
// stands for.
#define SPROUT_CAIRO_FUNCTIONS(X) \
    X(cairo_image_surface_create) \
    X(cairo_image_surface_get_data) \
    X(cairo_image_surface_get_stride) \
    X(cairo_image_surface_get_width) \
    X(cairo_image_surface_get_height) \
    X(cairo_surface_create_for_rectangle) \
    X(cairo_surface_status) \
    X(cairo_surface_flush) \
    X(cairo_surface_mark_dirty) \
    X(cairo_surface_destroy) \
    X(cairo_create) \
    X(cairo_destroy) \
    X(cairo_save) \
    X(cairo_restore) \
    X(cairo_push_group) \
    X(cairo_pop_group_to_source) \
    X(cairo_identity_matrix) \
    X(cairo_translate) \
    X(cairo_scale) \
    X(cairo_rotate) \
    X(cairo_set_operator) \
    X(cairo_set_source) \
    X(cairo_set_source_rgb) \
    X(cairo_set_source_rgba) \
    X(cairo_set_source_surface) \
    X(cairo_get_source) \
    X(cairo_set_line_width) \
    X(cairo_set_line_cap) \
    X(cairo_new_path) \
    X(cairo_new_sub_path) \
    X(cairo_copy_path) \
    X(cairo_append_path) \
    X(cairo_path_destroy) \
    X(cairo_move_to) \
    X(cairo_line_to) \
    X(cairo_curve_to) \
    X(cairo_arc) \
    X(cairo_arc_negative) \
    X(cairo_rectangle) \
    X(cairo_close_path) \
    X(cairo_clip) \
    X(cairo_fill) \
    X(cairo_stroke) \
    X(cairo_paint) \
    X(cairo_paint_with_alpha) \
    X(cairo_pattern_create_linear) \
    X(cairo_pattern_add_color_stop_rgba) \
    X(cairo_pattern_set_extend) \
    X(cairo_pattern_destroy) \
    X(cairo_select_font_face) \
    X(cairo_set_font_size) \
    X(cairo_font_extents) \
    X(cairo_show_text) \
    X(cairo_ft_font_face_create_for_pattern) \
    X(cairo_font_face_status) \
    X(cairo_set_font_face) \
    X(cairo_show_glyphs)

struct CairoLibrary {
#define SPROUT_CAIRO_POINTER(name) decltype(&::name) name { nullptr };
    SPROUT_CAIRO_FUNCTIONS(SPROUT_CAIRO_POINTER)
#undef SPROUT_CAIRO_POINTER
};

// The library of the version the program was built against, loaded on the
// first call (any thread; later calls wait for it and share the result).
// Null when it or one of its functions is missing: `error` then says which,
// as it does on every later call.
const CairoLibrary* cairoLibrary(NSError* error);

// The file cairoLibrary opens ("libcairo.so.2").
std::string cairoLibraryFile();

// Opens the given files and looks the functions up in them; used by
// cairoLibrary, and by tests to see a missing library reported.
bool loadCairoLibrary(const std::vector<std::string>& files, CairoLibrary& out, NSError* error);

}
