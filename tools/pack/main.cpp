// quorvel-makepack: writes the demo's asset archive "Quorvel.yip", its
// soundtrack "Quorvel.mp3" and, on request, a contact sheet of the pictures.
//
//   quorvel-makepack [--out DIR] [--sheet FILE.png] [--thumb PX] [--no-music]
//
// Everything is generated from fixed seeds, so every run writes the same bytes.
#include "tools/pack/common.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

namespace {

struct Options {
    std::string outDir = ".";
    std::string sheetPath;
    int thumbHeight = 96;
    bool music = true;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) options.outDir = argv[++i];
        else if (arg == "--sheet" && hasValue) options.sheetPath = argv[++i];
        else if (arg == "--thumb" && hasValue) options.thumbHeight = std::atoi(argv[++i]);
        else if (arg == "--no-music") options.music = false;
        else {
            std::fprintf(stderr, "usage: quorvel-makepack [--out DIR] [--sheet FILE.png] [--thumb PX] [--no-music]\n");
            return false;
        }
    }
    return options.thumbHeight >= 16;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes to a temporary name first, so an interrupted run never leaves a
// truncated file behind under the real name.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "quorvel-makepack: %s: cannot write\n", path.c_str());
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    // libzip converts member times through the local time zone: pin it.
    setenv("TZ", "UTC", 1);
    tzset();
    if (!pack::FontsAvailable()) return 1;

    auto start = std::chrono::steady_clock::now();
    // The soundtrack shares nothing with the pictures: make it meanwhile on a
    // second thread (the two results do not depend on the order of work).
    std::vector<uint8_t> mp3;
    double musicSeconds = 0, trackLength = 0;
    std::thread music;
    if (options.music) {
        music = std::thread([&] {
            mp3 = pack::MakeMusic(&trackLength);
            musicSeconds = SecondsSince(start);
        });
    }
    pack::MemberList members;
    pack::AddScreenPictures(members);
    pack::AddFramePictures(members);
    pack::AddTextPictures(members);
    pack::AddSurfaceTextures(members);
    pack::AddMeshes(members);
    pack::AddSceneFiles(members);
    pack::AddMaps(members);
    double assetSeconds = SecondsSince(start);

    std::string yip = options.outDir + "/Quorvel.yip";
    std::string yipTmp = yip + ".tmp";
    bool zipped = pack::WriteZip(yipTmp, members) && std::rename(yipTmp.c_str(), yip.c_str()) == 0;
    double zipSeconds = SecondsSince(start);
    if (music.joinable()) music.join();
    if (!zipped) {
        std::remove(yipTmp.c_str());
        return 1;
    }
    if (options.music && (mp3.empty() || !WriteFileAtomically(options.outDir + "/Quorvel.mp3", mp3))) return 1;
    if (!options.sheetPath.empty() && !pack::WriteContactSheet(options.sheetPath, members, options.thumbHeight)) return 1;

    size_t raw = 0;
    for (const auto& m : members) raw += m.bytes.size();
    std::printf("quorvel-makepack: %zu members, %zu bytes before compression\n", members.size(), raw);
    std::printf("quorvel-makepack: assets %.2f s, archive %.2f s, music (alongside) %.2f s for %.1f s of sound, total %.2f s\n",
                assetSeconds, zipSeconds - assetSeconds, musicSeconds, trackLength, SecondsSince(start));
    return 0;
}
