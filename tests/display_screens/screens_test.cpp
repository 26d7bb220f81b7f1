// The window on a wide screen, read back from the X server as a user sees
// it. Runs on an Xvfb screen of 1280 x 720 (with_xvfb.sh): a desktop full
// screen and a resized window keep the picture's shape, with black bars.
#include "display/saved_render_state.h"
#include "display/window.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace display {
void PrintTo(const PictureRect& r, std::ostream* out) {
    *out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}
}  // namespace display

namespace {

using Rgb = std::array<int, 3>;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kClear{51, 102, 153};  // the clear colour 0.2, 0.4, 0.6

// What a scene does: clear the whole window (bars included) to a colour,
// then draw in normalised device coordinates: red over the picture's top
// left quarter.
void DrawTestPicture() {
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
        glVertex2f(-1, 1), glVertex2f(0, 0), glVertex2f(0, 1);
        glVertex2f(-1, 1), glVertex2f(-1, 0), glVertex2f(0, 0);
    glEnd();
}

// The X screen's pixels.
class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr)) {}
    ~Screen() {
        if (image_) XDestroyImage(image_);
        if (display_) XCloseDisplay(display_);
    }
    bool Open() const { return display_ != nullptr; }
    void Grab() {
        if (image_) XDestroyImage(image_);
        const Window root = DefaultRootWindow(display_);
        XWindowAttributes a;
        XGetWindowAttributes(display_, root, &a);
        image_ = XGetImage(display_, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                           AllPlanes, ZPixmap);
    }
    Rgb At(int x, int y) const {
        const unsigned long p = XGetPixel(image_, x, y);
        return {static_cast<int>((p & image_->red_mask) >> 16), static_cast<int>((p & image_->green_mask) >> 8),
                static_cast<int>(p & image_->blue_mask)};
    }
    // Saves the grabbed screen as a PNG (for a look at what a test saw).
    void Save(const std::string& path) const {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(image_->width);
        png.height = static_cast<png_uint_32>(image_->height);
        png.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb;
        for (int y = 0; y < image_->height; ++y)
            for (int x = 0; x < image_->width; ++x)
                for (int c : At(x, y)) rgb.push_back(static_cast<uint8_t>(c));
        png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr);
    }
    // Grabs until `ready` holds (the swap reaches the server through GLX's
    // own connection), at most two seconds.
    bool GrabWhen(const std::function<bool(const Screen&)>& ready) {
        for (int i = 0; i < 100; ++i) {
            Grab();
            if (ready(*this)) return true;
            SDL_Delay(20);
        }
        return false;
    }

private:
    Display* display_;
    XImage* image_ = nullptr;
};

struct Point {
    const char* what;
    int x, y;  // screen pixels, from the top left
    Rgb colour;
};

// With QUORVEL_SCREENSHOTS=DIR the screens the tests check are kept there.
void KeepScreenshot(const Screen& screen, const char* name) {
    if (const char* dir = std::getenv("QUORVEL_SCREENSHOTS")) screen.Save(std::string(dir) + "/" + name + ".png");
}

void ExpectPoints(const Screen& screen, const std::vector<Point>& points) {
    for (const Point& p : points) {
        const Rgb got = screen.At(p.x, p.y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[static_cast<size_t>(c)], p.colour[static_cast<size_t>(c)], 2)
                << p.what << " at " << p.x << "," << p.y << " channel " << c;
    }
}

display::PictureRect Viewport() {
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

void PushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    display::PumpMessages();
}

// Pumps until the drawable has the size asked for and the size change has
// been taken, at most two seconds.
void PumpUntilDrawableIs(int width, int height) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    for (int i = 0; i < 100; ++i) {
        display::PumpMessages();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (w == width && h == height) break;
        SDL_Delay(20);
    }
    SDL_Delay(50);
    display::PumpMessages();
}

class ScreensTest : public testing::Test {
protected:
    static void SetUpTestSuite() { unsetenv("SDL_VIDEODRIVER"); }
    static void TearDownTestSuite() { testsupport::EndVideo(); }
    void SetUp() override { ASSERT_TRUE(screen.Open()) << "no X display"; }
    void TearDown() override { display::DestroyDisplayWindow(); }
    Screen screen;
};

TEST_F(ScreensTest, DesktopFullScreenDrawsA4x3PictureBetweenBlackBars) {
    display::WindowChoices desktop;
    desktop.desktopFullScreen = true;
    display::CreateDisplayWindow(640, 480, 32, true, desktop);
    PumpUntilDrawableIs(1280, 720);
    const display::PictureRect area{160, 0, 960, 720};
    EXPECT_EQ(display::PictureArea(), area);
    EXPECT_EQ(Viewport(), area);

    DrawTestPicture();
    display::PresentFrame();
    ASSERT_TRUE(screen.GrabWhen([](const Screen& s) { return s.At(400, 100) == kRed; }));
    KeepScreenshot(screen, "desktop-full-screen-test");
    ExpectPoints(screen, {
                             {"left bar, top", 0, 0, kBlack},
                             {"left bar, next to the picture", 159, 719, kBlack},
                             {"right bar, next to the picture", 1120, 0, kBlack},
                             {"right bar, bottom", 1279, 719, kBlack},
                             {"picture, top left", 160, 0, kRed},
                             {"picture, end of the red quarter", 639, 359, kRed},
                             {"picture, past the red quarter", 640, 360, kClear},
                             {"picture, top right", 1119, 0, kClear},
                             {"picture, bottom left", 160, 719, kClear},
                         });
    // The bars leave the scenes' state as it was.
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[2], 0.6f);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // The pointer is mapped onto the picture at the mode's size, and held
    // at its edge over the bars.
    PushMotion(160 + 480, 360);
    EXPECT_EQ(display::MouseX, 320u);
    EXPECT_EQ(display::MouseY, 240u);
    PushMotion(20, 719);
    EXPECT_EQ(display::MouseX, 0u);
    EXPECT_EQ(display::MouseY, 479u);
    PushMotion(1270, 0);
    EXPECT_EQ(display::MouseX, 639u);
    EXPECT_EQ(display::MouseY, 0u);
}

TEST_F(ScreensTest, AResizedWindowKeepsThePictureShape) {
    display::WindowChoices resizable;
    resizable.resizable = true;
    display::CreateDisplayWindow(640, 480, 32, false, resizable);
    EXPECT_EQ(display::PictureArea(), (display::PictureRect{0, 0, 640, 480}));

    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SetWindowSize(window, 1000, 500);
    PumpUntilDrawableIs(1000, 500);
    const display::PictureRect area{167, 0, 666, 500};
    EXPECT_EQ(display::PictureArea(), area);
    EXPECT_EQ(Viewport(), area);

    // The software rasteriser takes the window's new size at the next swap:
    // the first frame after a resize is drawn at the old size.
    DrawTestPicture();
    display::PresentFrame();
    DrawTestPicture();
    display::PresentFrame();
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    ASSERT_TRUE(screen.GrabWhen([&](const Screen& s) { return s.At(left + 200, top + 100) == kRed; }));
    KeepScreenshot(screen, "resized-window-test");
    ExpectPoints(screen, {
                             {"left bar", left + 166, top + 250, kBlack},
                             {"right bar", left + 833, top + 250, kBlack},
                             {"picture, top left", left + 167, top, kRed},
                             {"picture, past the red quarter", left + 167 + 340, top + 260, kClear},
                             {"picture, bottom right", left + 832, top + 499, kClear},
                         });

    // Taller than 4:3: the bars go above and below. A render state saved
    // before the resize and put back after it (a --loop cycle starting
    // over) does not bring the old viewport back.
    display::SaveRenderState();
    SDL_SetWindowSize(window, 400, 600);
    PumpUntilDrawableIs(400, 600);
    display::RestoreRenderState();
    display::PumpMessages();
    EXPECT_EQ(display::PictureArea(), (display::PictureRect{0, 150, 400, 300}));
    EXPECT_EQ(Viewport(), (display::PictureRect{0, 150, 400, 300}));
}

TEST_F(ScreensTest, AWindowOfTheDialogsModeKeepsItsViewport) {
    display::CreateDisplayWindow(640, 480, 32, false);
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1000, 500);
    PumpUntilDrawableIs(1000, 500);
    EXPECT_EQ(display::PictureArea(), (display::PictureRect{0, 0, 640, 480}));
    EXPECT_EQ(Viewport(), (display::PictureRect{0, 0, 640, 480}));
    PushMotion(700, 10);
    EXPECT_EQ(display::MouseX, 700u);  // window pixels, as ever
}

}  // namespace
