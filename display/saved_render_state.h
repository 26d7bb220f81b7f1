// Keeps the GL state the scenes change (every attribute group, the client
// attributes and the three matrices) so that it can be put back: a run starts
// over from the state start-up left, and a frame drawn aside leaves nothing
// behind for the frames after it.
#pragma once

namespace display {

// Saves the current state. Saves nest, each taken back by one restore (the
// attribute stack holds at least 16).
void SaveRenderState();
// Puts back the state of the latest save and forgets it.
void RestoreRenderState();

}  // namespace display
