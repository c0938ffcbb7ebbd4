// Reading 24-bit bottom-up bitmaps from memory.
