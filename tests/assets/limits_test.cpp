// Loads under the limits of the process: memory that cannot be had for the
// counts a file gives (memory_limit.cpp grants no allocation above 256 MiB),
// and loose files the user may not read (the loads run in a child process),
// so these tests run apart from the drawing tests.
#include "assets/scene_file.h"
#include "assets/tri_mesh.h"
#include "display/texture.h"
#include "effects/city_data.h"
#include "tests/support/scratch_dir.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A loose file of `size` bytes that starts with `head`; the rest is a hole,
// so a file of gigabytes costs no disk space.
void WriteSparseFile(const char* name, const std::vector<int32_t>& head, off_t size) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const auto bytes = static_cast<ssize_t>(head.size() * 4);
    EXPECT_EQ(write(fd, head.data(), size_t(bytes)), bytes);
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

// Counts that a 2 GiB file really holds but whose arrays cannot be had:
// refused in one line, the program goes on.
TEST(AssetLimits, CountsBeyondMemoryRefuseTheFile) {
    testsupport::ScratchDir dir;
    constexpr int32_t kVertices = (0x7FFFFFFF - 8) / 12;
    // One scene object of as many vertices (position, texture coordinates
    // and extras) as 2 GiB hold.
    constexpr int32_t kObjectVertices = (0x7FFFFFFF - 64) / 32;
    WriteSparseFile("big._3d", {kVertices, 0}, 8 + off_t{12} * kVertices);
    WriteSparseFile("big.p3d", {0, 0, 0, 1, kObjectVertices}, 20 + off_t{32} * kObjectVertices + 15);
    for (bool geometryOnly : {false, true}) {
        assets::TriMesh mesh;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(geometryOnly ? assets::LoadTriMeshGeometry(mesh, "big._3d") : assets::LoadTriMesh(mesh, "big._3d"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "quorvel: assets: big._3d: not enough memory for 178956969 vertices and 0 faces\n");
        EXPECT_EQ(mesh.vertexCount, 0);
        EXPECT_TRUE(mesh.vertices.empty() && mesh.vertexNormals.empty());
    }
    assets::SceneFile scene;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(assets::LoadSceneFile(scene, "big.p3d"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvel: assets: big.p3d: not enough memory for 67108861 vertices\n");
    EXPECT_TRUE(scene.objects.empty());
}

// Runs `load` in a child process that may not read other users' files (root
// reads everything, so as root the child becomes the user "nobody") and
// returns what it printed on standard error; exit status 77 when the child
// could not give up root.
int RunUnprivileged(const std::function<void()>& load, std::string& err) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], 2);
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                               setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(77);
        load();
        std::fflush(stderr);
        _exit(0);
    }
    close(out[1]);
    char buffer[512];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) err.append(buffer, size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A loose file that is there but may not be read is not "missing", and the
// archive's copy is not used instead.
TEST(AssetLimits, UnreadableLooseFilesSaySo) {
    testsupport::ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);   // the child may look inside
    const struct {
        const char* name;
        std::function<void()> load;
        const char* line;   // the first line printed
    } cases[] = {
        {"locked._3d", [] { assets::TriMesh mesh; (void)assets::LoadTriMesh(mesh, "locked._3d"); },
         "quorvel: assets: locked._3d: unreadable: Permission denied (archive error 13)\n"},
        {"locked.p3d", [] { assets::SceneFile scene; (void)assets::LoadSceneFile(scene, "locked.p3d"); },
         "quorvel: assets: locked.p3d: unreadable: Permission denied (archive error 13)\n"},
        {"locked.raw", [] { std::vector<uint8_t> pixels; (void)display::ReadRawPicture("locked.raw", 2, 2, 3, pixels); },
         "quorvel: assets: locked.raw: unreadable: Permission denied (archive error 13)\n"},
        {"cammap.map", [] { effects::LoadCityMaps(); },
         "quorvel: city: cammap.map: unreadable: Permission denied (archive error 13)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(c.name, std::string(64, '\1'));
        ASSERT_EQ(chmod(c.name, 0), 0);
        std::string err;
        const int status = RunUnprivileged(c.load, err);
        if (status == 77) GTEST_SKIP() << "running as root and cannot become another user to lose read access";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.line);
    }
}

}  // namespace
