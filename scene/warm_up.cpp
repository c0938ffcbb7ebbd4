// Warms the renderer up: every phase drawn once, into one pixel, so that
// each state combination of the show is compiled before the first frame.
// Leaves: the state the bars leave, the viewport as it was, colour and
// depth cleared.
#include "scene/warm_up.h"

#include <GL/gl.h>

#include "scene/frame_clock.h"
#include "scene/timeline.h"
#include "scene/tunnel.h"

void WarmUpRenderer() {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // With no frame time the sprites and the lattice stay exactly where they
    // are (each adds zero); only the tunnel steps per frame, so its angle is
    // put back.
    const float savedFrameSeconds = frameSeconds;
    const float savedTunnelAngle = tunnelAngle;
    frameSeconds = 0.0f;

    // One pixel: the renderer compiles what each phase draws with, but fills
    // next to nothing. The back buffer is not shown before the first frame,
    // which clears it again.
    glViewport(viewport[0], viewport[1], 1, 1);
    for (int phase = 0; phase < kScenePhaseCount; ++phase) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        DrawShowMoment(ScenePhaseStartMs(phase));
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

    frameSeconds = savedFrameSeconds;
    tunnelAngle = savedTunnelAngle;
}
