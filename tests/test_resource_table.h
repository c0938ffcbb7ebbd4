// The bitmap lookup that the texture tests link in place of the
// executable's: it answers from the embedded bitmaps like the real one,
// except for the ids that a test hides or hands bytes of its own.
#pragma once

#include <cstddef>

// FindBitmapResource reports resourceId as missing until restored.
void HideBitmapResource(int resourceId);

// FindBitmapResource hands these bytes for resourceId until restored; they
// must stay alive that long.
void ReplaceBitmapResource(int resourceId, const unsigned char* bytes, size_t length);

// Every id answers from the embedded bitmaps again.
void RestoreBitmapResources();
