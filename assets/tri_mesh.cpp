// Placeholder: replaced by the mesh loader.
#include "assets/tri_mesh.h"
namespace assets {
bool KeepCallerMatrices = false;
bool LoadTriMesh(TriMesh&, const char*) { return false; }
bool LoadTriMeshGeometry(TriMesh&, const char*) { return false; }
void ComputeMeshNormals(TriMesh&) {}
void DrawMeshEnvMapped(const TriMesh&, float, float, float, float, float, float, float, float, float, float, float, float, bool) {}
}
