// Stand-ins for the scene's texture loader and effects that only record
// which routine ran, so the director and the shell can be tested alone.
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& RecordedEffects();
// The platform double's call names and the recorded effects, in the order
// they happened.
std::vector<std::string> PlatformAndEffectCalls();
void Record(const char* name);
void ClearRecordedEffects();
