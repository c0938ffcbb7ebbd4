// What the capture's platform backend tells the capture about the show:
// the music file the show asked to play (the capture muxes it itself).
#pragma once

#include <string>

// The file name the show's start-up opened as its music; empty before.
const std::string& ShowMusicFileName();
