// A build without prebuilt mipmap chains (the Windows build): every lookup
// misses, so the texture loader builds each chain with GLU at start-up.
#include "platform/mipmap_chains.h"

bool FindPrebuiltMipmapChain(int, const unsigned char*, MipmapChain*) { return false; }

void ReleasePrebuiltMipmapChain(const MipmapChain&) {}
