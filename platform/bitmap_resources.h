// The bitmaps carried inside the executable, found by resource id: the
// module's resources on Windows (win32/win32_bitmap_resources.cpp), the
// bitmaps the page carries on the web (web/web_bitmaps.cpp), and a table the
// build embeds on Linux (embedded/).
#pragma once

#include <cstddef>

// Sets bytes and length and returns true when the executable carries a
// bitmap under that id. The bytes are static: they live as long as the
// process and are never released.
bool FindBitmapResource(int resourceId, const unsigned char** bytes, size_t* length);
