// The drawing tests' GL context on Windows: a window that is never shown,
// made through the platform seam.
#include "tests/support/gl_context.h"

#include "platform/window.h"

#include <windows.h>

#include <GL/gl.h>
#include <gtest/gtest.h>


namespace testsupport {

namespace {
bool ContextMade = false;
}

void EnsureGlContext() {
    if (ContextMade) return;
    ASSERT_TRUE(platform::StartWindowing(true)) << platform::LastWindowError();
    platform::WindowRequest request;
    request.width = kTestWidth;
    request.height = kTestHeight;
    request.fullScreen = true;  // no frame: the client area is the whole size
    ASSERT_TRUE(platform::CreateMainWindow(request)) << platform::LastWindowError();
    ASSERT_EQ(platform::CreateRenderContext(32), platform::ContextResult::Ok) << platform::LastWindowError();
    ContextMade = true;
    glViewport(0, 0, kTestWidth, kTestHeight);
    glReadBuffer(GL_BACK);
}

}  // namespace testsupport
