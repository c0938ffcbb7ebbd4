// Music the user named on the command line: the file the show opens in
// place of its own track, and the one line that tells the user when it is
// not heard. The show itself keeps no log and says nothing about a track
// it was not told of.
#pragma once

#include <string>

// The music every start-up opens from now on.
void NameMusicFile(const std::string& fileName);

// Called once, after the first start-up: when the user named a file and
// no stream came of it, says why in one line on standard error. The show
// then runs silent, as it does without a track; a restart by F1 tries the
// same file again without a word. Without a sound output it says nothing:
// the sound backend's own line ("no sound: ...") tells why.
void ReportUnplayedMusic();

// Forgets the named file (for tests).
void ResetNamedMusic();
