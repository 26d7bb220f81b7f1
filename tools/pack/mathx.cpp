// Deterministic elementary functions: range reduction plus series, built
// from IEEE +, -, *, / and sqrt only, so the results do not depend on the
// C library the generator is linked against.
#include "tools/pack/common.h"

#include <cmath>

namespace pack {

namespace {

// sin on [-pi/2, pi/2] by its Taylor series (error below 1e-15).
double SinKernel(double r) {
    double r2 = r * r;
    double term = r;
    double sum = r;
    for (int n = 1; n <= 11; ++n) {
        // Each term comes from the one before, so no power or factorial is computed on its own: n
        // = 1 turns r into -r^3/6, and n = 11 ends at r^23/23!.
        term = -term * r2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

}  // namespace

double Sin(double x) {
    const double twoPi = 2.0 * kPi;
    // k is the nearest whole number of turns, which leaves r within half a turn of zero.
    double k = std::floor(x / twoPi + 0.5);
    double r = x - k * twoPi;               // -pi .. pi
    // sin(pi - r) equals sin(r), so the outer quarters fold back into the range SinKernel needs:
    // 2.0 becomes about 1.1416.
    if (r > kPi / 2) r = kPi - r;
    if (r < -kPi / 2) r = -kPi - r;
    return SinKernel(r);
}

double Cos(double x) { return Sin(x + kPi / 2); }

double Exp(double x) {
    if (x < -700) return 0.0;
    // Capping the input keeps the result finite.
    if (x > 700) x = 700;
    const double ln2 = 0.69314718055994530942;
    // Splits x into k ln2 + r, so that e^x = 2^k e^r and the series sees only a small r. For x =
    // 1, k is 1 and r is about 0.307; the series gives about 1.359, which ldexp doubles to 2.718.
    double k = std::floor(x / ln2 + 0.5);
    double r = x - k * ln2;                 // |r| <= 0.35
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 16; ++n) {
        term = term * r / n;
        sum += term;
    }
    return std::ldexp(sum, int(k));
}

// x must be positive; Pow filters out the rest before calling.
double Log(double x) {
    int e = 0;
    double m = std::frexp(x, &e);           // 0.5 <= m < 1
    // Moves m to about 0.707..1.414, centred on 1, so that s stays small. For x = 8, m = 0.5 and e
    // = 4 become 1 and 3, and the result is 3 ln2.
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        e -= 1;
    }
    double s = (m - 1.0) / (m + 1.0);       // |s| < 0.172
    double s2 = s * s;
    double term = s;
    double sum = 0.0;
    for (int n = 1; n <= 41; n += 2) {
        sum += term / n;
        term *= s2;
    }
    return 2.0 * sum + e * 0.69314718055994530942;
}

double Pow(double x, double y) {
    // A zero or negative base gives 0 whatever the exponent, even for y = 0.
    if (x <= 0.0) return 0.0;
    return Exp(y * Log(x));
}

double Atan2(double y, double x) {
    if (x == 0.0 && y == 0.0) return 0.0;
    double ax = std::fabs(x), ay = std::fabs(y);
    bool swap = ay > ax;
    double z = swap ? ax / ay : ay / ax;    // 0 .. 1
    // Halve the angle twice: atan(z) = 2 atan(z / (1 + sqrt(1 + z^2))).
    for (int i = 0; i < 2; ++i) z = z / (1.0 + std::sqrt(1.0 + z * z));
    double z2 = z * z, term = z, a = 0.0;
    for (int n = 1; n <= 41; n += 2) {
        a += term / n;
        term *= -z2;
    }
    a *= 4.0;
    // The reductions are undone in reverse order: first the swapped ratio, then the left
    // half-plane, then the sign of y. For y = 1, x = -1 the angle goes from pi/4 to 3pi/4.
    if (swap) a = kPi / 2 - a;
    if (x < 0) a = kPi - a;
    return y < 0 ? -a : a;
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
double Mix(double a, double b, double t) { return a + (b - a) * t; }
// e0 and e1 must differ; with e0 above e1 the ramp falls instead of rising.
double SmoothStep(double e0, double e1, double x) {
    double t = Clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
double Fract(double x) { return x - std::floor(x); }

uint64_t Rng::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// The top 53 bits fill a double's mantissa exactly, so the result can be 0 but never reaches 1.
double Rng::Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
// n must be positive. Each call uses up one draw, so adding or reordering calls changes every
// later value from the same generator.
int Rng::Below(int n) { return int(Next() % uint64_t(n)); }

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x8DA6B343u ^ b * 0xD8163841u ^ c * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double ValueNoise(double x, double y, int period, uint32_t seed) {
    double fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    double tx = x - fx, ty = y - fy;
    // The second modulo handles negative cells: with period 6, -1 becomes 5, so the pattern tiles
    // in both directions.
    auto wrap = [period](int v) { return uint32_t(((v % period) + period) % period); };
    auto lattice = [&](int a, int b) { return Hash(wrap(a), wrap(b), seed) * (1.0 / 4294967295.0); };
    // Quintic fade keeps the slope continuous across lattice lines.
    double sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    double sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    double a = Mix(lattice(ix, iy), lattice(ix + 1, iy), sx);
    double b = Mix(lattice(ix, iy + 1), lattice(ix + 1, iy + 1), sx);
    return Mix(a, b, sy);
}

double FractalNoise(double x, double y, int period, int octaves, uint32_t seed) {
    double sum = 0.0, amp = 1.0, norm = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // Shifting the seed gives each octave its own lattice values.
        sum += amp * ValueNoise(x, y, period, seed + 101u * o);
        norm += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
        // The period doubles along with the coordinates, so the sum still repeats after the
        // original period.
        period *= 2;
    }
    // Dividing by the total weight, 1.75 for three octaves, keeps the result within 0..1.
    return sum / norm;
}

}  // namespace pack
