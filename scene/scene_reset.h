// Every module of the scene back to its program-start state in one call,
// for tests and tools that start the show many times in one process: a
// suite that calls it first does not depend on what ran before it.
#pragma once

void ResetScene();
