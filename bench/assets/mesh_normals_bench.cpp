// ComputeMeshNormals on a mesh of the android's size (4056 vertices, 7500
// faces) against a plain loop that computes the face normals and sums them
// into the vertices directly. Prints both times and their ratio (goal <= 1.5).
#include "assets/tri_mesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kColumns = 78, kRows = 52;   // 4056 vertices
constexpr int kFaces = 7500;

// A wavy sheet written as a "._3d" file and loaded the normal way, so the
// using-face lists are the loader's.
assets::TriMesh& BenchMesh() {
    static assets::TriMesh mesh;
    if (mesh.vertexCount != 0) return mesh;
    std::vector<float> vertices;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            vertices.insert(vertices.end(), {float(c), float(r), std::sin(c * 0.3f) * std::cos(r * 0.2f) * 4});
    std::vector<int32_t> faces;
    for (int r = 0; r + 1 < kRows && int(faces.size()) < kFaces * 3; ++r) {
        for (int c = 0; c + 1 < kColumns && int(faces.size()) < kFaces * 3; ++c) {
            const int32_t a = r * kColumns + c, b = a + 1, d = a + kColumns, e = d + 1;
            faces.insert(faces.end(), {a, b, e});
            if (int(faces.size()) < kFaces * 3) faces.insert(faces.end(), {a, e, d});
        }
    }
    char dir[] = "/tmp/quorvel-bench-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    const std::string path = std::string(dir) + "/bench._3d";
    FILE* out = std::fopen(path.c_str(), "wb");
    const int32_t counts[2] = {kColumns * kRows, int32_t(faces.size() / 3)};
    std::fwrite(counts, 4, 2, out);
    std::fwrite(vertices.data(), 4, vertices.size(), out);
    std::fwrite(faces.data(), 4, faces.size(), out);
    std::fclose(out);
    if (chdir(dir) != 0 || !assets::LoadTriMesh(mesh, "bench._3d")) std::abort();
    std::remove(path.c_str());
    rmdir(dir);
    return mesh;
}

void BM_ComputeMeshNormals(benchmark::State& state) {
    assets::TriMesh& mesh = BenchMesh();
    for (auto _ : state) {
        assets::ComputeMeshNormals(mesh);
        benchmark::DoNotOptimize(mesh.vertexNormals.data());
    }
    state.counters["vertices"] = mesh.vertexCount;
    state.counters["faces"] = mesh.faceCount;
}
BENCHMARK(BM_ComputeMeshNormals);

// The plain loop: face normals summed straight into per-vertex sums, then
// each sum made unit length.
void BM_PlainFaceNormalSum(benchmark::State& state) {
    const assets::TriMesh& mesh = BenchMesh();
    std::vector<Vec3> sums(mesh.vertices.size());
    for (auto _ : state) {
        std::fill(sums.begin(), sums.end(), Vec3{});
        for (const Face& f : mesh.faces) {
            const Vec3 p0 = mesh.vertices[f.i0], p1 = mesh.vertices[f.i1], p2 = mesh.vertices[f.i2];
            const Vec3 u{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
            const Vec3 v{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
            const Vec3 n{u.y * v.z - v.y * u.z, u.z * v.x - v.z * u.x, u.x * v.y - v.x * u.y};
            for (int32_t k : {f.i0, f.i1, f.i2}) {
                sums[k].x += n.x;
                sums[k].y += n.y;
                sums[k].z += n.z;
            }
        }
        for (Vec3& s : sums) {
            const float len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
            if (len > 0) s = Vec3{s.x / len, s.y / len, s.z / len};
        }
        benchmark::DoNotOptimize(sums.data());
    }
}
BENCHMARK(BM_PlainFaceNormalSum);

// Keeps each benchmark's CPU time (the machine may be shared) for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const double ns = run.GetAdjustedCPUTime();
            if (run.benchmark_name().find("Compute") != std::string::npos) computed = ns;
            else plain = ns;
        }
    }
    double computed = 0, plain = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.plain > 0)
        std::printf("ComputeMeshNormals / plain loop = %.2f (goal <= 1.5)\n", reporter.computed / reporter.plain);
    benchmark::Shutdown();
}
