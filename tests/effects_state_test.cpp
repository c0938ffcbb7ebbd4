// The effects' own state without a display: the sprite field's seeding and
// motion, the lattice and tunnel angles, and what survives a start-up.
// Without a current context the GL calls of the draw routines do nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "scene/cube_lattice.h"
#include "scene/director.h"
#include "scene/overlays.h"
#include "scene/sprite_field.h"
#include "scene/tunnel.h"
#include "scene/scene_reset.h"

namespace {

// Seeded before any test runs, as the first start-up of the program seeds
// it: from the generator no one has seeded yet.
const std::vector<SpriteParticle> firstStartField = [] {
    SeedSpriteField();
    return std::vector<SpriteParticle>(spriteState.particles, spriteState.particles + kSpriteCount);
}();

bool IsWhole(float value) { return value == std::floor(value); }

// Each test starts from program start and puts the scene back there after
// it, however it ended: an assertion that returns early leaves no frame
// time or angle behind for the next test.
class EffectsState : public testing::Test {
protected:
    void SetUp() override { ResetScene(); }
    void TearDown() override { ResetScene(); }
};
using SpriteSeeding = EffectsState;
using SpriteMotion = EffectsState;
using LatticeAngles = EffectsState;
using TunnelAngle = EffectsState;
using StartUp = EffectsState;

TEST_F(SpriteSeeding, ValuesAreWholeNumbersFillingTheirRanges) {
    for (unsigned seed : {1u, 77u, 1700000000u}) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        SeedSpriteField();
        float low[6] = {1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f};
        float high[6] = {-1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f};
        for (const SpriteParticle& sprite : spriteState.particles) {
            const float values[6] = {sprite.x, sprite.y, sprite.z, sprite.vx, sprite.vy, sprite.vz};
            for (int f = 0; f < 6; ++f) {
                ASSERT_TRUE(IsWhole(values[f])) << "field " << f << " = " << values[f];
                low[f] = std::fmin(low[f], values[f]);
                high[f] = std::fmax(high[f], values[f]);
            }
        }
        // 500 sprites reach both ends of every range (the chance of missing
        // one is far below 1e-9); velocities run -26..23, not -25..24.
        const float wantLow[6] = {0, 0, 0, -26, -26, -26};
        const float wantHigh[6] = {15, 7, 31, 23, 23, 23};
        for (int f = 0; f < 6; ++f) {
            EXPECT_EQ(low[f], wantLow[f]) << "field " << f;
            EXPECT_EQ(high[f], wantHigh[f]) << "field " << f;
        }
    }
}

TEST_F(SpriteMotion, EachSpriteMovesByItsVelocityOver160PerSecond) {
    struct Case {
        float frameSeconds;
        float velocity;
        float expectedStep;  // field units
    };
    const Case cases[] = {
        {0.5f, -26.0f, -0.08125f}, {0.5f, 0.0f, 0.0f},
        {0.5f, 23.0f, 0.071875f},  {0.0f, -26.0f, 0.0f},  // the first frame after program start
        {10.0f, -26.0f, -1.625f},                         // a frame spanning an inactive window: no clamp
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameSeconds << " s, velocity " << c.velocity);
        ResetScene();
        // Every axis of sprite 0 and the last sprite, the others at rest.
        for (int i : {0, kSpriteCount - 1}) {
            spriteState.particles[i] = {3.0f, 4.0f, 5.0f, c.velocity, c.velocity, c.velocity};
        }
        frameSeconds = c.frameSeconds;
        DrawSpriteField();
        for (int i : {0, kSpriteCount - 1}) {
            EXPECT_NEAR(spriteState.particles[i].x, 3.0f + c.expectedStep, 1e-6);
            EXPECT_NEAR(spriteState.particles[i].y, 4.0f + c.expectedStep, 1e-6);
            EXPECT_NEAR(spriteState.particles[i].z, 5.0f + c.expectedStep, 1e-6);
            EXPECT_EQ(spriteState.particles[i].vx, c.velocity);
        }
        if (c.expectedStep == 0.0f) {
            EXPECT_EQ(spriteState.particles[0].x, 3.0f);  // not even a rounding step
        }
        EXPECT_EQ(spriteState.particles[1].x, 0.0f);
    }
}

TEST_F(LatticeAngles, GrowFiveStepsPerCall) {
    struct Case {
        float frameSeconds;
        float spin;  // degrees, each of the two spin angles after one call
        float yaw;   // degrees
    };
    const Case cases[] = {{0.0f, 0.0f, 0.0f}, {0.5f, 5.0f, 2.5f}, {0.02f, 0.2f, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameSeconds);
        ResetScene();
        frameSeconds = c.frameSeconds;
        DrawCubeLattice();
        EXPECT_NEAR(latticeState.spinA, c.spin, 1e-5);
        EXPECT_NEAR(latticeState.spinB, c.spin, 1e-5);
        EXPECT_NEAR(latticeState.yaw, c.yaw, 1e-5);
        // Never wrapped: a second call goes on from there.
        DrawCubeLattice();
        EXPECT_NEAR(latticeState.spinA, 2 * c.spin, 1e-5);
        EXPECT_NEAR(latticeState.yaw, 2 * c.yaw, 1e-5);
    }
}

TEST_F(TunnelAngle, GrowsHalfADegreePerDrawnFrame) {
    CreateTunnelQuadrics();
    ASSERT_NE(tunnelState.quadricA, nullptr);
    ASSERT_NE(tunnelState.quadricB, nullptr);
    EXPECT_EQ(tunnelState.angle, 0.0f);
    // Per frame, not per second: frame time plays no part.
    frameSeconds = 3.0f;
    for (int frame = 0; frame < 120; ++frame) DrawTunnelBackdrop();
    EXPECT_EQ(tunnelState.angle, 60.0f);
}

TEST_F(TunnelAngle, LayerWithoutQuadricIsLeftOutAndTheAngleStillTurns) {
    CreateTunnelQuadrics();
    gluDeleteQuadric(tunnelState.quadricA);
    tunnelState.quadricA = nullptr;
    DrawTunnelBackdrop();  // would crash in gluSphere on the missing quadric
    EXPECT_EQ(tunnelState.angle, 0.5f);
    ResetScene();
    DrawTunnelBackdrop();
    EXPECT_EQ(tunnelState.angle, 0.5f);
}

TEST_F(StartUp, AnglesSurviveAndTheFieldAndAnchorsArePlacedAgain) {
    CreateTunnelQuadrics();
    frameSeconds = 0.5f;
    DrawCubeLattice();
    DrawTunnelBackdrop();
    DrawSpriteField();

    // The effects' part of a start-up on a new context.
    std::srand(1);
    SeedSpriteField();
    CreateTunnelQuadrics();
    PlaceOverlayAnchors();

    EXPECT_EQ(latticeState.spinA, 5.0f);
    EXPECT_EQ(latticeState.spinB, 5.0f);
    EXPECT_EQ(latticeState.yaw, 2.5f);
    EXPECT_EQ(tunnelState.angle, 0.5f);
    EXPECT_NE(tunnelState.quadricA, nullptr);
    EXPECT_NE(tunnelState.quadricB, nullptr);
    EXPECT_EQ(spriteState.particles[0].x, firstStartField[0].x);
    EXPECT_EQ(spriteState.particles[kSpriteCount - 1].z, firstStartField[kSpriteCount - 1].z);
    for (const OverlayAnchor& anchor : overlayState.anchors) {
        EXPECT_EQ(anchor.x, 0.0f);
        EXPECT_EQ(anchor.y, 0.0f);
        EXPECT_EQ(anchor.z, 1.5f);
    }
}

}  // namespace
