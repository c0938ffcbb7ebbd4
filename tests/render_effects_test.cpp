// The effects drawn into an offscreen Mesa context and read back: the black
// bars, the overlays' 1.5 x brightness and their order independence, the
// tunnel's colours and turn, where the sprites land, and the lattice's
// columns behind the viewer clipped away. Small synthetic textures stand in
// for the pictures, so every expected pixel follows from the geometry; one
// last test checks the show's own pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "scene/cube_lattice.h"
#include "scene/director.h"
#include "scene/overlays.h"
#include "scene/sprite_field.h"
#include "scene/textures.h"
#include "scene/tunnel.h"
#include "scene/scene_reset.h"
#include "platform/egl/offscreen_gl.h"
#include "tests/support/render_setup.h"

namespace {

const double kTanHalfFov = std::tan(22.5 * M_PI / 180.0);

// Where an eye-space point lands, in pixels (x right, y up from the bottom).
struct PixelPoint {
    double x, y;
};
PixelPoint Project(int width, int height, double x, double y, double z) {
    const double depth = -z;
    const double aspect = double(width) / height;
    const double ndcX = x / (depth * kTanHalfFov * aspect);
    const double ndcY = y / (depth * kTanHalfFov);
    return {(ndcX + 1.0) * 0.5 * width, (ndcY + 1.0) * 0.5 * height};
}

// Eye-space point of a pixel centre on the plane at eye depth `depth`.
void Unproject(int width, int height, int px, int py, double depth, double* x, double* y) {
    const double aspect = double(width) / height;
    *x = ((px + 0.5) / width * 2.0 - 1.0) * depth * kTanHalfFov * aspect;
    *y = ((py + 0.5) / height * 2.0 - 1.0) * depth * kTanHalfFov;
}

// Every effect back to program start, then a start-up's placements.
void StartEffects() {
    ResetScene();
    std::srand(1);
    SeedSpriteField();
    CreateTunnelQuadrics();
    PlaceOverlayAnchors();
    frameSeconds = 0.0f;
}

void PutEverySlot(GLuint texture) {
    for (GLuint& slot : sceneTextures) slot = texture;
}

void ClearFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

bool IsBlack(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

class RenderTest : public testing::Test {
protected:
    void Open(int width, int height) {
        ASSERT_TRUE(OpenShowContext(width, height)) << "no offscreen GL context";
        width_ = width;
        height_ = height;
        StartEffects();
    }
    void TearDown() override {
        ResetScene();
        CloseOffscreenGL();
        frameSeconds = 0.0f;
    }
    Frame Read() const { return ReadFrame(width_, height_); }

    int width_ = 0, height_ = 0;
};

TEST_F(RenderTest, BarsAreBlackInEveryPhase) {
    struct Case {
        int width, height;
        int barRows;  // rows hidden at the top and at the bottom
    };
    for (const Case& c : {Case{640, 480, 95}, Case{800, 600, 119}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Open(c.width, c.height);
        // White everywhere: every effect lights the whole picture it covers.
        PutEverySlot(MakeSolidTexture(8, 8, 255, 255, 255));
        for (int phase = 0; phase < kShowPhaseCount; ++phase) {
            SCOPED_TRACE(ShowPhaseName(phase));
            DrawShowFrame(phase);
            const Frame frame = Read();
            for (int x = 0; x < c.width; ++x) {
                for (int row = 0; row < c.barRows; ++row) {
                    ASSERT_TRUE(IsBlack(frame.At(x, row))) << "bottom bar, x " << x << " row " << row;
                    ASSERT_TRUE(IsBlack(frame.At(x, c.height - 1 - row))) << "top bar, x " << x << " row " << row;
                }
                // Just inside the picture band the collage shows at full white.
                ASSERT_EQ(frame.At(x, c.barRows)[1], 255) << "x " << x;
                ASSERT_EQ(frame.At(x, c.height - 1 - c.barRows)[1], 255) << "x " << x;
            }
        }
        TearDown();
    }
}

// A picture whose red grows to the right and green upwards, 4 per texel, so
// the colour of any texture coordinate is known; blue is flat.
std::vector<unsigned char> GradientPicture(int size, unsigned char blue) {
    std::vector<unsigned char> rgb(size_t(size) * size * 3);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            unsigned char* p = &rgb[3 * (size_t(row) * size + col)];
            p[0] = (unsigned char)(2 + 4 * col);
            p[1] = (unsigned char)(2 + 4 * row);
            p[2] = blue;
        }
    }
    return rgb;
}
// The gradient's linearly filtered value at texture coordinate u (0..1).
double GradientAt(double u, int size) { return 2.0 + 4.0 * (u * size - 0.5); }

TEST_F(RenderTest, CollageAddsOneAndAHalfTimesThePictureOverBlack) {
    const int kSize = 64;
    struct Case {
        int slot;
        void (*draw)();
    };
    for (const Case& c : {Case{kSlotCollageA, DrawCollageOverlayA}, Case{kSlotCollageB, DrawCollageOverlayB}}) {
        SCOPED_TRACE(c.slot);
        Open(640, 480);
        sceneTextures[c.slot] = MakeRgbTexture(kSize, kSize, GradientPicture(kSize, 100));
        ClearFrame();
        c.draw();
        const Frame frame = Read();
        // The quad lies at eye depth 0.7, x -0.4..0.4, y -0.45..0.35, with
        // (0, 0) of the picture at its bottom-left corner.
        for (int py = 2; py < height_; py += 19) {
            for (int px = 3; px < width_; px += 23) {
                double x, y;
                Unproject(width_, height_, px, py, 0.7, &x, &y);
                const double s = (x + 0.4) / 0.8, t = (y + 0.45) / 0.8;
                const double want[3] = {std::min(255.0, 1.5 * GradientAt(s, kSize)),
                                        std::min(255.0, 1.5 * GradientAt(t, kSize)), 150.0};
                const unsigned char* got = frame.At(px, py);
                for (int ch = 0; ch < 3; ++ch) {
                    ASSERT_NEAR(got[ch], want[ch], 4.0) << "pixel " << px << "," << py << " channel " << ch;
                }
            }
        }
        // Saturation: picture values of 170 and more show at full intensity.
        double x, y;
        Unproject(width_, height_, width_ - 2, 10, 0.7, &x, &y);
        ASSERT_GT(GradientAt((x + 0.4) / 0.8, kSize), 172.0);
        EXPECT_EQ(frame.At(width_ - 2, 10)[0], 255);
        TearDown();
    }
}

TEST_F(RenderTest, TitleCardAndCollageBAddInEitherOrder) {
    Open(640, 480);
    const int kSize = 32;
    std::vector<unsigned char> title(size_t(kSize) * kSize * 3), collage(title.size());
    for (int row = 0; row < kSize; ++row) {
        for (int col = 0; col < kSize; ++col) {
            const size_t i = 3 * (size_t(row) * kSize + col);
            title[i] = (unsigned char)(8 * col);
            title[i + 1] = (col / 4 + row / 4) % 2 ? 200 : 0;  // bright lettering-like checks
            title[i + 2] = (unsigned char)(8 * row);
            collage[i] = 90;
            collage[i + 1] = (unsigned char)(6 * row);
            collage[i + 2] = 60;
        }
    }
    sceneTextures[kSlotTitleCard] = MakeRgbTexture(kSize, kSize, title);
    sceneTextures[kSlotCollageB] = MakeRgbTexture(kSize, kSize, collage);

    auto draw = [&](std::initializer_list<void (*)()> routines) {
        ClearFrame();
        for (auto routine : routines) routine();
        return Read();
    };
    const Frame titleAlone = draw({DrawTitleOverlay});
    const Frame collageAlone = draw({DrawCollageOverlayB});
    const Frame titleFirst = draw({DrawTitleOverlay, DrawCollageOverlayB});
    const Frame collageFirst = draw({DrawCollageOverlayB, DrawTitleOverlay});

    EXPECT_TRUE(titleFirst.rgb == collageFirst.rgb);
    int saturated = 0;
    for (size_t i = 0; i < titleFirst.rgb.size(); i += 7) {
        const int sum = std::min(255, titleAlone.rgb[i] + collageAlone.rgb[i]);
        ASSERT_NEAR(titleFirst.rgb[i], sum, 1) << "byte " << i;
        saturated += sum == 255 && titleAlone.rgb[i] < 255;
    }
    EXPECT_GT(saturated, 100);  // the sums do reach the clamp somewhere
}

// A checkerboard of 8 x 8-texel cells, like the show's but coarser, so most
// of the tunnel shows pure checks.
GLuint MakeCheckerTexture() {
    const int kSize = 64;
    std::vector<unsigned char> rgb(size_t(kSize) * kSize * 3);
    for (int row = 0; row < kSize; ++row) {
        for (int col = 0; col < kSize; ++col) {
            const unsigned char v = (row / 8 + col / 8) % 2 ? 0 : 255;
            std::fill_n(&rgb[3 * (size_t(row) * kSize + col)], 3, v);
        }
    }
    return MakeRgbTexture(kSize, kSize, rgb);
}

Frame DrawTunnelAt(float angle, int width, int height) {
    tunnelState.angle = angle;
    ClearFrame();
    DrawTunnelBackdrop();
    return ReadFrame(width, height);
}

TEST_F(RenderTest, TunnelShowsGreyDarkRedAndTheirSum) {
    Open(640, 480);
    sceneTextures[kSlotCheckerboard] = MakeCheckerTexture();
    // At angle 0 both layers' checks coincide; turned, they part.
    const Frame frame = DrawTunnelAt(30.0f, width_, height_);

    auto near = [](const unsigned char* p, int r, int g, int b) {
        return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
    };
    int black = 0, grey = 0, red = 0, both = 0;
    const int pixels = width_ * height_;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const unsigned char* p = frame.At(x, y);
            // Only the grey layer adds green and blue, and in equal parts.
            ASSERT_EQ(p[1], p[2]) << x << "," << y;
            ASSERT_GE(p[0], p[1]) << x << "," << y;
            black += near(p, 0, 0, 0);
            grey += near(p, 128, 128, 128);
            red += near(p, 128, 0, 0);
            both += near(p, 255, 128, 128);
        }
    }
    for (int count : {black, grey, red, both}) EXPECT_GT(count, pixels / 20);
    EXPECT_GT(black + grey + red + both, pixels / 2);
}

TEST_F(RenderTest, GreyChecksSpinAboutTheLineOfSight) {
    Open(640, 480);
    sceneTextures[kSlotCheckerboard] = MakeCheckerTexture();
    const Frame still = DrawTunnelAt(0.0f, width_, height_);
    const Frame turned = DrawTunnelAt(30.0f, width_, height_);
    EXPECT_EQ(tunnelState.angle, 30.5f);

    // Green is the grey layer alone. A turn of the pattern about the view
    // axis turns the picture about its centre, counter-clockwise on screen
    // for a positive angle; pixels are square, so the turn is isotropic.
    auto lit = [](const Frame& f, int x, int y) { return f.At(x, y)[1] > 64; };
    const double cx = width_ / 2.0, cy = height_ / 2.0;
    int samples = 0, matchTurned = 0, matchOpposite = 0, matchStill = 0;
    for (int y = 0; y < height_; y += 3) {
        for (int x = 0; x < width_; x += 3) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double radius = std::hypot(dx, dy);
            if (radius < 40 || radius > 230) continue;
            auto source = [&](double degrees) {
                const double a = degrees * M_PI / 180.0;
                const int sx = int(std::floor(cx + dx * std::cos(a) - dy * std::sin(a)));
                const int sy = int(std::floor(cy + dx * std::sin(a) + dy * std::cos(a)));
                return lit(still, sx, sy);
            };
            ++samples;
            matchTurned += lit(turned, x, y) == source(-30.0);
            matchOpposite += lit(turned, x, y) == source(30.0);
            matchStill += lit(turned, x, y) == source(0.0);
        }
    }
    EXPECT_GT(matchTurned, samples * 95 / 100);
    EXPECT_LT(matchOpposite, samples * 80 / 100);
    EXPECT_LT(matchStill, samples * 80 / 100);
}

TEST_F(RenderTest, SpriteShowsUprightWhereTheFieldPutsItThenMoves) {
    Open(640, 480);
    // Quadrants: red bottom-left, green bottom-right, blue top-left, white top-right.
    const unsigned char quadrant[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<unsigned char> rgb(4 * 4 * 3);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            std::copy_n(quadrant[(row / 2) * 2 + col / 2], 3, &rgb[3 * (row * 4 + col)]);
        }
    }
    sceneTextures[kSlotRingSprite] = MakeRgbTexture(4, 4, rgb);

    // Every sprite but one behind the camera; that one at eye (3, 2, -10),
    // fast enough to leave the view in one half-second frame.
    for (SpriteParticle& sprite : spriteState.particles) sprite = {0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0.0f};
    spriteState.particles[0] = {10.5f, 5.0f, 20.0f, 16000.0f, 0.0f, 0.0f};
    frameSeconds = 0.5f;

    ClearFrame();
    DrawSpriteField();
    const Frame first = Read();
    const PixelPoint centre = Project(width_, height_, 3.0, 2.0, -10.0);
    const double half = Project(width_, height_, 0.0, 0.5, -10.0).y - height_ / 2.0;  // ~29 px
    const int cx = int(centre.x), cy = int(centre.y);
    const int q = int(half / 2);  // middle of each quadrant
    const int corner[4][2] = {{-q, -q}, {q, -q}, {-q, q}, {q, q}};
    for (int i = 0; i < 4; ++i) {
        const unsigned char* p = first.At(cx + corner[i][0], cy + corner[i][1]);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(p[ch], quadrant[i][ch], 2) << "quadrant " << i;
    }
    const int outside = int(half) + 4;
    for (int d : {-outside, outside}) {
        EXPECT_TRUE(IsBlack(first.At(cx + d, cy)));
        EXPECT_TRUE(IsBlack(first.At(cx, cy + d)));
    }
    EXPECT_TRUE(IsBlack(first.At(width_ / 2, height_ / 2)));

    // Drawn before it moved: only the next frame shows it gone, 50 units on.
    EXPECT_NEAR(spriteState.particles[0].x, 60.5f, 1e-3);
    ClearFrame();
    DrawSpriteField();
    const Frame second = Read();
    EXPECT_TRUE(std::all_of(second.rgb.begin(), second.rgb.end(), [](unsigned char v) { return v == 0; }));
}

// The ring sprite reduced to a white dot in the middle of black, so each
// cube face shows a small dot at its centre.
GLuint MakeDotTexture() {
    const int kSize = 64;
    std::vector<unsigned char> rgb(size_t(kSize) * kSize * 3, 0);
    for (int row = 0; row < kSize; ++row) {
        for (int col = 0; col < kSize; ++col) {
            if (std::hypot(col + 0.5 - 32, row + 0.5 - 32) < 10) {
                std::fill_n(&rgb[3 * (size_t(row) * kSize + col)], 3, 255);
            }
        }
    }
    return MakeRgbTexture(kSize, kSize, rgb);
}

TEST_F(RenderTest, LatticeAtYawZeroShowsOnlyItsColumnsInFront) {
    Open(640, 480);
    sceneTextures[kSlotRingSprite] = MakeDotTexture();
    ClearFrame();
    DrawCubeLattice();
    const Frame lattice = Read();

    // Cube (i, j, k) sits at eye (5i, 5j - 10, 5k - 40): dots of front faces
    // of cubes ahead of the viewer land where they project.
    struct Cube {
        int i, j, k;
    };
    for (const Cube& c : {Cube{1, 2, 0}, Cube{2, 2, 2}, Cube{4, 3, 0}, Cube{2, 3, 1}}) {
        const PixelPoint p = Project(width_, height_, 5.0 * c.i, 5.0 * c.j - 10, 5.0 * c.k - 40 + 2);
        ASSERT_TRUE(p.x > 0 && p.x < width_ && p.y > 0 && p.y < height_) << c.i << "," << c.j << "," << c.k;
        EXPECT_GT(lattice.At(int(p.x), int(p.y))[0], 200) << c.i << "," << c.j << "," << c.k;
    }

    // The same cubes placed by hand with only columns 0 to 8 (8 straddles
    // the eye plane) give the very same picture: columns 9 to 24 lie wholly
    // behind the viewer and add nothing.
    ClearFrame();
    glTranslatef(0.0f, -10.0f, -40.0f);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 25; ++j) {
            for (int k = 0; k <= 8; ++k) {
                glPushMatrix();
                glTranslatef(5.0f * i, 5.0f * j, 5.0f * k);
                glEnable(GL_BLEND);
                glDisable(GL_DEPTH_TEST);
                glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                glBindTexture(GL_TEXTURE_2D, sceneTextures[kSlotRingSprite]);
                DrawRingCube();
                glPopMatrix();
            }
        }
    }
    const Frame inFront = Read();
    int differing = 0;
    for (size_t i = 0; i < lattice.rgb.size(); ++i) differing += lattice.rgb[i] != inFront.rgb[i];
    EXPECT_EQ(differing, 0);
    // ... and the columns in front do draw something: the block is there.
    EXPECT_GT(std::count_if(lattice.rgb.begin(), lattice.rgb.end(), [](unsigned char v) { return v > 0; }),
              long(lattice.rgb.size() / 50));
}

// The one test on the show's own pictures, as the loader puts them in the
// table: the title card upright and unmirrored, collage B in its amber tones.
TEST_F(RenderTest, RealTitleCardShowsUprightAndCollageBInAmber) {
    Open(640, 480);
    LoadSceneTextures();

    ClearFrame();
    DrawTitleOverlay();
    const Frame title = Read();
    // Lit pixels per row, on the left and the right half of the picture.
    auto litIn = [&](int row, int fromX, int toX) {
        int lit = 0;
        for (int x = fromX; x < toX; ++x) lit += title.At(x, row)[0] > 128;
        return lit;
    };
    // The main line (picture rows 221 to 269 from the top) lands on screen
    // rows of about 224 to 282 from the bottom, across the width; the
    // smaller, right-aligned line (rows 271 to 295, columns 325 to 503) on
    // rows of about 193 to 222, right of x 403.
    for (int row = 232; row <= 274; row += 6) {
        EXPECT_GT(litIn(row, 40, 320), 10) << "main line, row " << row;
        EXPECT_GT(litIn(row, 320, 600), 10) << "main line, row " << row;
    }
    for (int row = 198; row <= 218; row += 5) {
        EXPECT_EQ(litIn(row, 0, 380), 0) << "second line, row " << row;
        EXPECT_GT(litIn(row, 420, 610), 5) << "second line, row " << row;
    }
    for (int row : {20, 150, 186, 292, 330, 460}) EXPECT_EQ(litIn(row, 0, width_), 0) << "row " << row;

    ClearFrame();
    DrawCollageOverlayB();
    const Frame collage = Read();
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < collage.rgb.size(); ++i) sum[i % 3] += collage.rgb[i];
    EXPECT_GT(sum[0], 1.2 * sum[1]);
    EXPECT_GT(sum[1], 1.5 * sum[2]);
    EXPECT_GT(sum[0] / (width_ * height_), 40.0);  // lit, not an empty slot
}

}  // namespace
