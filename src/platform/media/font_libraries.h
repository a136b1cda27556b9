#pragma once

#include "platform/foundation/ns_error.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

#include <string>
#include <vector>

namespace sprout::platform {

// The font matching library (fontconfig) and the shaping library
// (HarfBuzz), opened the first time a text needs a face beyond the Latin
// and CJK ones the measure knows by heart, rather than when the program
// starts: most screens never show such a text, and the start stays free of
// them. Each pointer has the type of the function it stands for.
#define SPROUT_FONTCONFIG_FUNCTIONS(X) \
    X(FcInit) \
    X(FcConfigSubstitute) \
    X(FcDefaultSubstitute) \
    X(FcFontMatch) \
    X(FcPatternCreate) \
    X(FcPatternDestroy) \
    X(FcPatternAddString) \
    X(FcPatternAddInteger) \
    X(FcPatternAddCharSet) \
    X(FcPatternGetString) \
    X(FcPatternGetInteger) \
    X(FcPatternGetBool) \
    X(FcPatternGetCharSet) \
    X(FcCharSetCreate) \
    X(FcCharSetAddChar) \
    X(FcCharSetDestroy) \
    X(FcCharSetHasChar)

#define SPROUT_HARFBUZZ_FUNCTIONS(X) \
    X(hb_blob_create_from_file) \
    X(hb_blob_destroy) \
    X(hb_face_create) \
    X(hb_face_destroy) \
    X(hb_face_get_upem) \
    X(hb_font_create) \
    X(hb_font_set_scale) \
    X(hb_ot_font_set_funcs) \
    X(hb_font_make_immutable) \
    X(hb_buffer_create) \
    X(hb_buffer_destroy) \
    X(hb_buffer_reset) \
    X(hb_buffer_add_utf8) \
    X(hb_buffer_set_direction) \
    X(hb_buffer_guess_segment_properties) \
    X(hb_buffer_set_cluster_level) \
    X(hb_buffer_get_length) \
    X(hb_buffer_get_glyph_infos) \
    X(hb_buffer_get_glyph_positions) \
    X(hb_shape)

struct FontLibraries {
#define SPROUT_FONT_POINTER(name) decltype(&::name) name { nullptr };
    SPROUT_FONTCONFIG_FUNCTIONS(SPROUT_FONT_POINTER)
    SPROUT_HARFBUZZ_FUNCTIONS(SPROUT_FONT_POINTER)
#undef SPROUT_FONT_POINTER
};

// The libraries of the versions the program was built against, loaded on
// the first call (any thread; later calls wait for it and share the
// result). Null when one of them or one of their functions is missing:
// `error` then says which, as it does on every later call.
const FontLibraries* fontLibraries(NSError* error);

// The files fontLibraries opens ("libfontconfig.so.1", "libharfbuzz.so.0").
std::vector<std::string> fontLibraryFiles();

// Opens the given files and looks the functions up in them; used by
// fontLibraries, and by tests to see a missing library reported.
bool loadFontLibraries(const std::vector<std::string>& files, FontLibraries& out, NSError* error);

}
