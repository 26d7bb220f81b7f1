// Placeholder: replaced by the archive layer.
#include "archive/archive.h"
namespace archive {
int ArchiveError = 0;
ZipArchive* OpenArchive(const char*) { return nullptr; }
void OpenMember(ArchiveFile& f, const char* n) { f = ArchiveFile{}; f.name = n; ArchiveError = kErrNotFound; }
int32_t MemberSize(const ArchiveFile&) { return 0; }
void ReadMember(ArchiveFile&, void*, int32_t) {}
void CloseMember(ArchiveFile& f) { f.source = ArchiveFile::Source::Closed; }
std::string NormalizeMemberName(std::string_view n) { return std::string(n); }
void CloseAllArchives() {}
}
