// Writes the archive with libzip: every member deflated, one fixed time
// stamp, sizes in the local headers (libzip patches them in place when it
// writes to a seekable file, so no data descriptors are used).
#include "tools/pack/common.h"

#include <zip.h>

#include <cstdio>
#include <ctime>

namespace pack {

namespace {

// 2026-01-01 12:00:00 as a DOS time stamp is stored; libzip converts from
// time_t with the local time zone, so the run pins TZ to UTC (see main).
constexpr time_t kMemberTime = 1767268800;

}  // namespace

bool WriteZip(const std::string& path, const MemberList& members) {
    std::remove(path.c_str());
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        std::fprintf(stderr, "quorvel-makepack: %s: cannot create archive (libzip error %d)\n", path.c_str(), error);
        return false;
    }
    for (const Member& m : members) {
        zip_source_t* src = zip_source_buffer(zip, m.bytes.data(), m.bytes.size(), 0);
        zip_int64_t index = src ? zip_file_add(zip, m.name.c_str(), src, ZIP_FL_ENC_CP437) : -1;
        if (index < 0) {
            if (src) zip_source_free(src);
            std::fprintf(stderr, "quorvel-makepack: %s: cannot add %s: %s\n", path.c_str(), m.name.c_str(), zip_strerror(zip));
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(zip, zip_uint64_t(index), kMemberTime, 0);
    }
    if (zip_close(zip) != 0) {
        std::fprintf(stderr, "quorvel-makepack: %s: cannot write archive: %s\n", path.c_str(), zip_strerror(zip));
        zip_discard(zip);
        return false;
    }
    return true;
}

}  // namespace pack
