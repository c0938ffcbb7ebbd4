// Puts every scene module back as the program found it. Each module's own
// reset is one assignment of its state (the tunnel deletes its quadrics
// first); the clock, the texture table and the music are the director's.
#include "scene/scene_reset.h"

#include "scene/cube_lattice.h"
#include "scene/director.h"
#include "scene/kept_layer.h"
#include "scene/overlays.h"
#include "scene/sprite_field.h"
#include "scene/textures.h"
#include "scene/tunnel.h"
#include "scene/warm_up.h"

void ResetScene() {
    ResetDirector();
    ResetSceneTextures();
    ResetSpriteField();
    ResetCubeLattice();
    ResetOverlays();
    ResetTunnel();
    ResetKeptLayers();
    ResetWarmUp();
}
